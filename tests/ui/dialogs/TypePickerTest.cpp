/*
 * Checks the pickers for symbols and line types and the file dialog, with the user's part played
 * by a function in ModalDialogRunner or by a scripted prompt. The symbol picker returns a code and
 * the line picker an index, with an empty string or -1 on Cancel. Callers, such as the two-value
 * dialog and the main form's line button, must keep their old value in that case. The pickers are
 * shared objects that outlive a call, so they are freed after each test that uses them.
 */
#include "ui/MainFormFixture.h"
#include "document/Globals.h"
#include "document/Tltlist.h"
#include "document/Tstlist.h"
#include "platform/UserPrompt.h"
#include "support/TestSupport.h"
#include "ui/FileDialog.h"
#include "ui/dialogs/LineTypesDlg.h"
#include "ui/ModalDialog.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/dialogs/SymbolTypesDlg.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <functional>

namespace {

class TypePickerTest : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        // The lists must be empty at first, because the tests take a row number for the order of
        // adding.
        ASSERT_EQ(SymbolTypes->Count(), 0);
        // "K01" stands before "K0" on purpose: a search by prefix would stop at row 0 when asked
        // for "K0".
        for (const char* code : {"K01", "K0", "Z12", "Ab"})
            ASSERT_GE(SymbolTypes->Add(new T_Symbol_Type(QString::fromUtf8(code), QStringLiteral("n ") + code,
                                                         QStringLiteral("linia -5,0 5,0"), false, 1.3)),
                      0);
        ASSERT_EQ(LineTypes->Count(), 0);
        for (int code : {1, 5, 2005})
            LineTypes->Add(new T_Line_Type(code, QStringLiteral("linia %1").arg(code), QString()));
        // Draws the previews once all types are in the list; a test below expects an icon in the
        // line picker.
        LineTypes->FillBitmaps();
    }
    void TearDown() override
    {
        // Without the runner no scripted answer can reach into a picker that is about to be freed.
        ModalDialogRunner() = nullptr;
        FreeSymbolTypesDlg();
        FreeLineTypesDlg();
        GlobalStateTest::TearDown();
    }
    // The user's part in the next modal dialog.
    void Answer(std::function<int(QDialog&)> f) { ModalDialogRunner() = std::move(f); }
};

QString CodeAt(const TSymbolTypesDlg& dlg, int row)
{
    // A cell that was never filled has no item, and neither has a row out of range; both give an
    // empty code.
    const QTableWidgetItem* item = dlg.StringGrid->item(row, 0);
    return item ? item->text() : QString();
}

} // namespace

// Positioning: the first exact match, letter case included, never a prefix.
TEST_F(TypePickerTest, TypePickerSymbolGridRowExactMatch)
{
    // With no dialog to position, the call must do nothing, and above all not create one.
    SelectSymbolGridRow(nullptr, QStringLiteral("K01")); // no picker: nothing
    EXPECT_EQ(SymbolTypesDlgIfCreated(), nullptr);
    TSymbolTypesDlg& dlg = SymbolTypesDlg();
    ASSERT_EQ(dlg.StringGrid->rowCount(), 4);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Tabela symboli"));
    struct Case {
        const char* code;
        int row;
    };
    // A code that is not found leaves the current row alone, so each expected row depends on the
    // case before it. "Z1" stays on row 1 from "K0", "ab" on row 2 from "Z12", and the last three
    // on row 3 from "Ab". Reordering the cases changes the expected rows.
    const Case cases[] = {{"K01", 0}, {"K0", 1}, {"k0", 1}, {"Z1", 1},  {"Z12", 2},
                          {"ab", 2},  {"Ab", 3}, {"", 3},   {"K", 3}, {"K01 ", 3}};
    for (const Case& c : cases) {
        SelectSymbolGridRow(&dlg, QString::fromUtf8(c.code));
        EXPECT_EQ(dlg.StringGrid->currentRow(), c.row) << c.code;
    }
    EXPECT_EQ(CodeAt(dlg, 1), QStringLiteral("K0"));
    // Each row carries a drawn preview.
    EXPECT_FALSE(dlg.StringGrid->item(0, 1)->data(Qt::DecorationRole).value<QImage>().isNull());
}

TEST_F(TypePickerTest, TypePickerSymbolChosenOrEmpty)
{
    Answer([](QDialog& d) {
        auto& dlg = static_cast<TSymbolTypesDlg&>(d);
        EXPECT_EQ(dlg.CurrentCode(), QStringLiteral("Ab")); // positioned on the code given
        dlg.StringGrid->setCurrentCell(2, 0);
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(PickSymbolType(QStringLiteral("Ab")), QStringLiteral("Z12"));
    Answer([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_EQ(PickSymbolType(QStringLiteral("K0")), QString());
    // The code from the accepted call must not survive in the shared dialog.
    EXPECT_EQ(SymbolTypesDlg().Code, QString());

    // The two-value dialog's button puts a chosen code into its second edit.
    TGetTwoStringsDlg two;
    two.Edit2->setText(QStringLiteral("K0"));
    Answer([](QDialog& d) {
        auto& dlg = static_cast<TSymbolTypesDlg&>(d);
        EXPECT_EQ(dlg.CurrentCode(), QStringLiteral("K0"));
        dlg.StringGrid->setCurrentCell(0, 0);
        return int(QDialog::Accepted);
    });
    two.PickSymbolCBClick();
    EXPECT_EQ(two.Edit2->text(), QStringLiteral("K01"));
    Answer([](QDialog&) { return int(QDialog::Rejected); });
    // The empty result of a cancelled pick must not be written over "K01".
    two.PickSymbolCBClick();
    EXPECT_EQ(two.Edit2->text(), QStringLiteral("K01"));
}

TEST_F(TypePickerTest, TypePickerLineIndexOrMinusOne)
{
    Answer([](QDialog& d) {
        auto& dlg = static_cast<TLineTypesDlg&>(d);
        EXPECT_EQ(dlg.List->count(), 3);
        EXPECT_EQ(dlg.List->currentRow(), 1);
        EXPECT_TRUE(dlg.List->item(2)->text().startsWith(QStringLiteral("2005")));
        EXPECT_FALSE(dlg.List->item(0)->icon().isNull());
        dlg.List->setCurrentRow(2);
        return int(QDialog::Accepted);
    });
    // Both the argument and the result are positions in the list: 1 preselects code 5, and the
    // result 2 stands for code 2005.
    EXPECT_EQ(LineTypesDlg().Execute(1), 2);
    Answer([](QDialog& d) {
        static_cast<TLineTypesDlg&>(d).List->setCurrentRow(2);
        return int(QDialog::Rejected);
    });
    // The row was moved before Cancel and must still not be returned.
    EXPECT_EQ(LineTypesDlg().Execute(), -1);
    EXPECT_EQ(LineTypesDlg().ItemIndex, -1);
}

TEST(TypePickerFileDialog, TypePickerFileDialogFiltersIndexExtensionOverwrite)
{
    TempHome home;
    // The Windows form of a filter, with pairs split by bars, becomes one Qt filter per pair:
    // "*.*" turns into "*", and the patterns are separated by spaces.
    EXPECT_EQ(DialogFilters(QStringLiteral("Wszystkie pliki (*.*)|*.*|Rastry (*.bmp,*.jpg)|*.bmp;*.jpg")),
              (QStringList{QStringLiteral("Wszystkie pliki (*)"), QStringLiteral("Rastry (*.bmp *.jpg)")}));
    EXPECT_EQ(DialogFilters(ImportDialog().Filter).size(), 6);
    EXPECT_EQ(DialogFilters(ExportDlg().Filter).size(), 4);
    EXPECT_TRUE(ExportDlg().OverwritePrompt);
    EXPECT_FALSE(ImportDialog().OverwritePrompt);

    const QString existing = home.File(QStringLiteral("a.dxf"));
    QFile f(existing);
    // An empty file is enough to bring up the overwrite question.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    TFileDialog save(TFileDialog::fdSave, ExportDlg().Filter);
    save.OverwritePrompt = true;
    save.DefaultExt = QStringLiteral("dxf");
    save.FilterIndex = 2;
    ScriptedPrompt prompt;
    ScopedPrompt scoped(prompt);
    // "a" gets the default extension, exists, No: the dialog comes again.
    prompt.ExpectSaveFile(home.File(QStringLiteral("a")))
        .ExpectYesNo(QStringLiteral("już istnieje"), false)
        .ExpectSaveFile(home.File(QStringLiteral("b")))
        .ChooseFilter(4);
    // "a" becomes "a.dxf", which exists, so No brings the dialog back, now showing that name. "b"
    // becomes "b.dxf", which is free, and filter 4 is taken over from the second round.
    ASSERT_TRUE(save.Execute());
    EXPECT_EQ(save.FileName, home.File(QStringLiteral("b.dxf")));
    EXPECT_EQ(save.FilterIndex, 4);
    ASSERT_EQ(prompt.FileDialogs().size(), 2u);
    EXPECT_EQ(prompt.FileDialogs().at(0).filterIndex, 2);
    // FilterIndex counts from 1, so 2 means the filter at position 0 + 1 of the list.
    EXPECT_EQ(prompt.FileDialogs().at(0).filters.at(1), QStringLiteral("Pliki DXF (*.dxf)"));
    EXPECT_EQ(prompt.FileDialogs().at(1).fileName, existing);

    // Yes overwrites; a name with an extension keeps it; Cancel keeps all.
    prompt.ExpectSaveFile(existing).ExpectYesNo(QStringLiteral("a.dxf"), true);
    ASSERT_TRUE(save.Execute());
    EXPECT_EQ(save.FileName, existing);
    // An empty name stands for Cancel: the file name and the filter keep their values from the
    // last accepted run.
    prompt.ExpectSaveFile(QString());
    EXPECT_FALSE(save.Execute());
    EXPECT_EQ(save.FileName, existing);
    EXPECT_EQ(save.FilterIndex, 4);

    // An open dialog never asks about existing files.
    TFileDialog open(TFileDialog::fdOpen, ImportDialog().Filter);
    open.FilterIndex = 2;
    // No yes/no answer is queued, so a question about the existing file would show up among the
    // failures checked below.
    prompt.ExpectOpenFile(existing);
    ASSERT_TRUE(open.Execute());
    EXPECT_EQ(open.FileName, existing);
    EXPECT_EQ(prompt.FileDialogs().back().caption, QStringLiteral("Otwórz"));
    EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(prompt.Done());
}

// The layer panel's button takes the line style from the picker.
TEST_F(MainFormTest, TypePickerPickCodeBtnSetsActiveLineCode)
{
    Start();
    LineTypes->RemoveList();
    for (int code : {0, 5, 2005})
        LineTypes->Add(new T_Line_Type(code, QStringLiteral("linia %1").arg(code), QString()));
    // The box has to be refilled after the line types are replaced, so that its entries match the
    // new list.
    form->ValidateLines();
    ASSERT_EQ(form->LineCb->count(), 3);
    ActiveLineCode = 0;
    ModalDialogRunner() = [](QDialog& d) {
        auto& dlg = static_cast<TLineTypesDlg&>(d);
        EXPECT_EQ(dlg.List->currentRow(), 0); // on the box's current entry
        dlg.List->setCurrentRow(2);
        return int(QDialog::Accepted);
    };
    form->PickCodeBtn->click();
    EXPECT_EQ(form->LineCb->currentIndex(), 2);
    // The code of the chosen type, where the box holds its position, 2.
    EXPECT_EQ(ActiveLineCode, 2005);
    ModalDialogRunner() = [](QDialog& d) {
        static_cast<TLineTypesDlg&>(d).List->setCurrentRow(1);
        return int(QDialog::Rejected);
    };
    // Cancel changes neither the box nor the active code, although row 1 was selected in the
    // picker.
    form->PickCodeBtn->click();
    EXPECT_EQ(form->LineCb->currentIndex(), 2);
    EXPECT_EQ(ActiveLineCode, 2005);
    // This test runs on MainFormTest and does not get the teardown of TypePickerTest, so it drops
    // the runner and frees the picker itself.
    ModalDialogRunner() = nullptr;
    FreeLineTypesDlg();
}
