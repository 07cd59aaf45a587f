// File > Import > "&DXF": the file dialog on its DXF filter, the recoding
// tables, the import itself, and the recode editor for unknown line types.
#include "ui/commands/RecodeParamsFixture.h"

#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "formats/recode/RecodeTable.h"
#include "formats/recode/dialogs/RecodeDlg.h"
#include "formats/recode/dialogs/RecodeParamsDlg.h"
#include "ui/tools/Cursors.h"
#include "ui/FileDialog.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"
#include "ui/commands/ImportExportCommands.h"

#include <QComboBox>
#include <QDialog>
#include <QPushButton>

namespace {

class DxfImportCommandTest : public RecodeParamsCommandTest {
protected:
    void TearDown() override
    {
        FreeRecodeDlg();
        RecodeParamsCommandTest::TearDown();
    }
    QString Drawing()
    {
        const QString path = home->File(QStringLiteral("rys.dxf"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("0\r\nSECTION\r\n2\r\nENTITIES\r\n"
                "0\r\nLINE\r\n8\r\nOgrodzenia\r\n6\r\nZYGZAK\r\n10\r\n1\r\n20\r\n2\r\n11\r\n3\r\n21\r\n4\r\n"
                "0\r\nENDSEC\r\n0\r\nEOF\r\n");
        return path;
    }
};

} // namespace

TEST_F(DxfImportCommandTest, ImportsIntoTheMapAndOffersATableForUnknownLineTypes)
{
    home->CopyShippedData();
    Start();
    const QString path = Drawing();
    prompt.ExpectOpenFile(path);
    Params(true);
    prompt.ExpectYesNo(QStringLiteral("nieznane typy linii"), true);
    form->SetPaperCursor(crCross);
    form->Menus->Click(QStringLiteral("DXF1"));
    ASSERT_FALSE(prompt.FileDialogs().empty());
    EXPECT_EQ(prompt.FileDialogs().front().filterIndex, 2);
    EXPECT_EQ(ImportDialog().FilterIndex, 1);
    EXPECT_EQ(form->PaperCursor(), crCross);
    ASSERT_EQ(MapObjects->Count(), 1);
    EXPECT_GE(form->LayerCombo->findText(QStringLiteral("Ogrodzenia"), Qt::MatchContains), 0);
    TRecodeDlg* editor = RecodeDlgIfCreated();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(editor->isModal());
    EXPECT_EQ(editor->Cell(0, 0), QStringLiteral("ZYGZAK"));
    EXPECT_EQ(editor->Cell(0, 1), QStringLiteral("1"));
    editor->hide();
}

TEST_F(DxfImportCommandTest, CancelledDialogsImportNothingAndRestoreTheFilter)
{
    home->CopyShippedData();
    Start();
    prompt.ExpectOpenFile(QString());
    form->Menus->Click(QStringLiteral("DXF1"));
    EXPECT_EQ(ImportDialog().FilterIndex, 1);
    prompt.ExpectOpenFile(Drawing());
    Params(false);
    form->Menus->Click(QStringLiteral("DXF1"));
    EXPECT_EQ(ImportDialog().FilterIndex, 1);
    EXPECT_EQ(MapObjects->Count(), 0);
}
