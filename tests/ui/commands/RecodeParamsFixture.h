#pragma once
// The commands that propose their recoding tables in the parameters dialog:
// the dialog is answered with OK or Cancel, and the tables it proposed are
// kept for the test.
#include "ui/MainFormFixture.h"

#include "formats/recode/RecodeTable.h"
#include "formats/recode/window/RecodeParamsDlg.h"
#include "ui/ModalDialog.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

class RecodeParamsCommandTest : public MainFormTest {
protected:
    void TearDown() override
    {
        ModalDialogRunner() = nullptr;
        FreeRecodeParamsDlg();
        ClearTables();
        MainFormTest::TearDown();
    }
    // When d is the parameters dialog: its tables kept in proposed, and
    // OK (or Cancel) pressed; false for any other dialog.
    bool AnswerParams(QDialog& d, bool ok)
    {
        TRecodeParamsDlg& p = RecodeParamsDlg();
        if (&d != static_cast<QDialog*>(&p))
            return false;
        proposed = {p.SymbolTable->text(), p.LineTable->text()};
        (ok ? p.OKBtn : p.CancelBtn)->click();
        return true;
    }
    // Every dialog shown is the parameters dialog, answered so.
    void Params(bool ok)
    {
        ModalDialogRunner() = [this, ok](QDialog& d) {
            EXPECT_TRUE(AnswerParams(d, ok)) << d.windowTitle().toStdString();
            return d.result();
        };
    }
    QStringList proposed;
};
