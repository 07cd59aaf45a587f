// File > Import > "D&GN" and the hidden File > Export > "DG&N": the file
// dialogs on their DGN filters, no recoding tables proposed, the global
// origin asked for the export, and the map redrawn after an import.
#include "ui/commands/RecodeParamsFixture.h"

#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "formats/dgn/DgnWriter.h"
#include "formats/recode/RecodeTable.h"
#include "formats/recode/window/RecodeParamsDlg.h"
#include "platform/AtomicFile.h"
#include "ui/FileDialog.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"
#include "ui/dialogs/SmallDialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Runs the DGN export and import through the menu items, with the dialogs answered by script. A
// test puts a seed file in place, starts the window, queues the file dialog's answer in prompt and
// installs the answers to the modal dialogs with Answer. All of that has to come before the click,
// because the dialogs open and close inside it. Afterwards the test compares the values the
// dialogs offered, the filter indexes, the files on disk and the map's objects.
class DgnCommandTest : public RecodeParamsCommandTest {
protected:
    // The parameters dialog answered OK (its proposals kept), then the
    // origin dialog with the values given (Cancel when empty).
    void Answer(const QString& x, const QString& y)
    {
        // AnswerParams is tried first; when it returns true the dialog is already dealt with and
        // its result goes back. Otherwise the dialog has to be the shared two-string one that asks
        // for the origin.
        ModalDialogRunner() = [this, x, y](QDialog& d) {
            if (AnswerParams(d, true))
                return d.result();
            TGetTwoStringsDlg& two = GetTwoStringsDlg();
            EXPECT_EQ(&d, static_cast<QDialog*>(&two));
            // The offered texts are read before the new ones overwrite them, so origin holds the
            // command's proposal and not the test's input.
            origin = {two.Edit1->text(), two.Edit2->text()};
            if (x.isEmpty()) {
                two.CancelBtn->click();
            } else {
                two.Edit1->setText(x);
                two.Edit2->setText(y);
                two.OkBtn->click();
            }
            return d.result();
        };
    }
    QStringList origin;
};

} // namespace

TEST_F(DgnCommandTest, ExportAsksTheOriginAndWritesTheFile)
{
    home->CopyShippedData();
    ASSERT_TRUE(WriteFileAtomically(home->File(QStringLiteral("Template.dgn")), MakeSeedDgn()));
    Start();
    auto* line = new T_Line(0, 0, 0, clBlack, 0, 1.3);
    line->AddPoint(100, 200);
    line->AddPoint(110, 220);
    MapObjects->Add(line);
    // Cancelling and the non-number "1x" both leave no file, but the second also shows a message.
    // The pair 10 and 20 is accepted.
    const struct {
        QString name, x, y;
        bool written;
        QString message;
    } cases[] = {
        {QStringLiteral("anulowana"), QString(), QString(), false, QString()},
        {QStringLiteral("zla"), QStringLiteral("1x"), QStringLiteral("0"), false,
         QStringLiteral("Nieprawidłowa liczba rzeczywista")},
        {QStringLiteral("mapa"), QStringLiteral("10"), QStringLiteral("20"), true, QString()},
    };
    for (const auto& c : cases) {
        const QString base = home->File(c.name);
        prompt.ExpectSaveFile(base);
        if (!c.message.isEmpty())
            prompt.ExpectMessage(c.message);
        Answer(c.x, c.y);
        form->Menus->Click(QStringLiteral("DGNMn"));
        ASSERT_FALSE(prompt.FileDialogs().empty());
        EXPECT_EQ(prompt.FileDialogs().back().filterIndex, 4);
        EXPECT_EQ(proposed, (QStringList{QString(), QString()}));
        EXPECT_EQ(origin, (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
        EXPECT_EQ(ExportDlg().FilterIndex, 1);
        EXPECT_TRUE(ExportDlg().DefaultExt.isEmpty());
        // The base name has no extension, so this also checks that the export adds ".dgn" itself.
        EXPECT_EQ(QFile::exists(base + QStringLiteral(".dgn")), c.written) << c.name.toStdString();
    }
    DGNHandle h = DGNOpen(home->File(QStringLiteral("mapa.dgn")), 0);
    ASSERT_NE(h, nullptr);
    // The header holds the origin typed in the third case, 10 and 20, instead of the proposed
    // zeros.
    EXPECT_DOUBLE_EQ(h->origin_x, 10);
    EXPECT_DOUBLE_EQ(h->origin_y, 20);
    DGNClose(h);
}

TEST_F(DgnCommandTest, ImportAddsOneUndoStepAndRedraws)
{
    home->CopyShippedData();
    ASSERT_TRUE(WriteFileAtomically(home->File(QStringLiteral("Template.dgn")), MakeSeedDgn()));
    const QString path = home->File(QStringLiteral("rys.dgn"));
    ASSERT_TRUE(CreateDgnFromSeed(home->File(QStringLiteral("Template.dgn")), path, 100, 0, 0, 0, 1, "m", "cm"));
    TDgnWriterState& w = *DgnWriter();
    w.DgnPoints[0] = {10, 20, 0};
    w.DgnPoints[1] = {30, 40, 0};
    w.lineString->num_vertices = 2;
    // The level turns up as a layer after the import: level 9 here is the "9" looked for in the
    // layer box below.
    SetElementLevel(*w.lineString, 9);
    WriteDgnLineString();
    // The drawing has to be closed before the import opens the same path.
    ASSERT_TRUE(CloseDgn());
    Start();
    const int before = MapObjects->Count();
    prompt.ExpectOpenFile(path);
    // Empty values would cancel an origin dialog; the parameters dialog is still accepted.
    Answer(QString(), QString());
    form->Menus->Click(QStringLiteral("DGNMicrostattion1"));
    ASSERT_FALSE(prompt.FileDialogs().empty());
    // The dialog was shown on filter 6, while ImportDialog is back at 1 once the command ends.
    EXPECT_EQ(prompt.FileDialogs().back().filterIndex, 6);
    EXPECT_EQ(proposed, (QStringList{QString(), QString()}));
    EXPECT_EQ(ImportDialog().FilterIndex, 1);
    ASSERT_EQ(MapObjects->Count(), before + 1);
    EXPECT_GE(form->LayerCombo->findText(QStringLiteral("9"), Qt::MatchContains), 0);
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), before);
}
