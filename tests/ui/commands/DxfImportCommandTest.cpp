// File > Import > "&DXF": the file dialog on its DXF filter, the recoding
// tables, the import itself, and the recode editor for unknown line types.
#include "ui/commands/RecodeParamsFixture.h"

#include "document/Tlayer.h"
#include "document/io/Storage.h"
#include "document/objects/TBlocks.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "formats/recode/RecodeTable.h"
#include "formats/recode/window/RecodeDlg.h"
#include "formats/recode/window/RecodeParamsDlg.h"
#include "ui/picking/Cursors.h"
#include "ui/FileDialog.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"
#include "ui/commands/ImportExportCommands.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QPushButton>

namespace {

// Imports small hand-written DXF drawings through the menu and checks the map, the layer box, the
// messages and the undo. The tests write a drawing to the temporary home, queue the answers for
// the file and parameters dialogs, and then click the import item. One drawing has an unknown line
// type, which opens the recode editor; another has an entity the import skips; a third brings
// blocks and a layer. The undo test compares saved maps byte for byte, so it also notices
// leftovers that the counts would miss.
class DxfImportCommandTest : public RecodeParamsCommandTest {
protected:
    void TearDown() override
    {
        // The recode editor can outlive the command that opened it, so it is freed before the base
        // fixture is taken down.
        FreeRecodeDlg();
        RecodeParamsCommandTest::TearDown();
    }
    QString Drawing()
    {
        const QString path = home->File(QStringLiteral("rys.dxf"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // DXF text is pairs of a group code and a value. This is one line from (1, 2) to (3, 4) on
        // layer Ogrodzenia, with a line type name that is expected to be missing from the recoding
        // table.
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
    // Answering yes to the question about unknown line types is what leads to the editor checked
    // below.
    prompt.ExpectYesNo(QStringLiteral("nieznane typy linii"), true);
    form->SetPaperCursor(crCross);
    form->Menus->Click(QStringLiteral("DXF1"));
    ASSERT_FALSE(prompt.FileDialogs().empty());
    EXPECT_EQ(prompt.FileDialogs().front().filterIndex, 2);
    EXPECT_EQ(ImportDialog().FilterIndex, 1);
    EXPECT_EQ(form->PaperCursor(), crCross);
    ASSERT_EQ(MapObjects->Count(), 1);
    EXPECT_GE(form->LayerCombo->findText(QStringLiteral("Ogrodzenia"), Qt::MatchContains), 0);
    // Asks for the editor without creating one, so a null here means the import never opened it.
    TRecodeDlg* editor = RecodeDlgIfCreated();
    ASSERT_NE(editor, nullptr);
    // The editor is still open after the click has returned, which a modal dialog would not be.
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(editor->isModal());
    // The first row pairs the unknown name from the drawing with the value "1" in the next column.
    EXPECT_EQ(editor->Cell(0, 0), QStringLiteral("ZYGZAK"));
    EXPECT_EQ(editor->Cell(0, 1), QStringLiteral("1"));
    editor->hide();
}

// The window says what the drawing held that the import left out.
TEST_F(DxfImportCommandTest, SaysWhatTheImportLeftOut)
{
    home->CopyShippedData();
    Start();
    const QString path = home->File(QStringLiteral("slady.dxf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The LINE is imported and the TRACE is skipped, which gives one object on the map and "1
    // TRACE" in the message.
    f.write("0\r\nSECTION\r\n2\r\nENTITIES\r\n"
            "0\r\nLINE\r\n8\r\nA\r\n10\r\n1\r\n20\r\n2\r\n11\r\n3\r\n21\r\n4\r\n"
            "0\r\nTRACE\r\n8\r\nA\r\n10\r\n0\r\n20\r\n0\r\n"
            "0\r\nENDSEC\r\n0\r\nEOF\r\n");
    // The file object stays in scope until the test ends, so it is closed by hand to get the
    // buffered text to disk before the import reads it.
    f.close();
    prompt.ExpectOpenFile(path);
    Params(true);
    prompt.ExpectMessage(QStringLiteral("pominięto: 1 TRACE."));
    form->Menus->Click(QStringLiteral("DXF1"));
    EXPECT_EQ(MapObjects->Count(), 1);
    EXPECT_TRUE(prompt.Done());
}

TEST_F(DxfImportCommandTest, CancelledDialogsImportNothingAndRestoreTheFilter)
{
    home->CopyShippedData();
    Start();
    // An empty name stands for a cancelled file dialog. No answer is set for the parameters
    // dialog, since the command should end before it.
    prompt.ExpectOpenFile(QString());
    form->Menus->Click(QStringLiteral("DXF1"));
    EXPECT_EQ(ImportDialog().FilterIndex, 1);
    prompt.ExpectOpenFile(Drawing());
    // The second round gets one step further: a file is chosen and the parameters are refused. The
    // map must still be empty and the filter restored.
    Params(false);
    form->Menus->Click(QStringLiteral("DXF1"));
    EXPECT_EQ(ImportDialog().FilterIndex, 1);
    EXPECT_EQ(MapObjects->Count(), 0);
}

namespace {

// A DXF drawing of blocks (one nesting another), a layer of its own and
// entities: what an import brings beside its objects.
QByteArray DxfUndoBlocksDrawing(const char* Layer)
{
    // STUDNIA holds a circle and a line, ZESPOL inserts STUDNIA and adds a line, and the entities
    // insert ZESPOL and add one more line. An import therefore brings two blocks, one of them
    // reached only through the other.
    QByteArray d = "0\r\nSECTION\r\n2\r\nTABLES\r\n"
                   "0\r\nTABLE\r\n2\r\nLAYER\r\n70\r\n1\r\n"
                   "0\r\nLAYER\r\n2\r\n@\r\n70\r\n0\r\n62\r\n3\r\n6\r\nCONTINUOUS\r\n"
                   "0\r\nENDTAB\r\n0\r\nENDSEC\r\n"
                   "0\r\nSECTION\r\n2\r\nBLOCKS\r\n"
                   "0\r\nBLOCK\r\n8\r\n0\r\n2\r\nSTUDNIA\r\n70\r\n0\r\n10\r\n0\r\n20\r\n0\r\n30\r\n0\r\n"
                   "0\r\nCIRCLE\r\n8\r\n0\r\n10\r\n0\r\n20\r\n0\r\n30\r\n0\r\n40\r\n0.5\r\n"
                   "0\r\nLINE\r\n8\r\n0\r\n10\r\n-0.5\r\n20\r\n0\r\n11\r\n0.5\r\n21\r\n0\r\n"
                   "0\r\nENDBLK\r\n8\r\n0\r\n"
                   "0\r\nBLOCK\r\n8\r\n0\r\n2\r\nZESPOL\r\n70\r\n0\r\n10\r\n0\r\n20\r\n0\r\n30\r\n0\r\n"
                   "0\r\nINSERT\r\n8\r\n0\r\n2\r\nSTUDNIA\r\n10\r\n1\r\n20\r\n1\r\n"
                   "0\r\nLINE\r\n8\r\n0\r\n10\r\n0\r\n20\r\n0\r\n11\r\n2\r\n21\r\n2\r\n"
                   "0\r\nENDBLK\r\n8\r\n0\r\n"
                   "0\r\nENDSEC\r\n"
                   "0\r\nSECTION\r\n2\r\nENTITIES\r\n"
                   "0\r\nINSERT\r\n8\r\n@\r\n2\r\nZESPOL\r\n10\r\n5\r\n20\r\n5\r\n"
                   "0\r\nLINE\r\n8\r\n@\r\n10\r\n1\r\n20\r\n2\r\n11\r\n3\r\n21\r\n4\r\n"
                   "0\r\nENDSEC\r\n0\r\nEOF\r\n";
    // The mark stands for the layer name in three places: the layer table, the outer INSERT and
    // the last LINE. The text must not use it for anything else, because every occurrence is
    // replaced.
    d.replace("@", Layer);
    return d;
}

// Saves the map and returns the bytes of the file. An empty array means that saving or reading
// back failed, so the caller checks the first snapshot for emptiness before comparing others with
// it.
QByteArray SavedDxfUndoMap(const QString& Path)
{
    QFile::remove(Path);
    if (!SaveMapFile(Path, MapFileVersion))
        return {};
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int DxfUndoBlockCount()
{
    // A map without a block list counts as having no blocks, so the numbers can be compared before
    // and after the first import.
    return MapBlocks ? MapBlocks->Count() : 0;
}

} // namespace

// Ctrl+Z after File > Import > DXF takes back all the import brought: its
// objects, and its blocks and layers beside them, from the map and from
// the layer box. The map then saves byte for byte as before the import.
TEST_F(DxfImportCommandTest, UndoImportWholeTable)
{
    StartOnSampleMap(QSize(800, 600));
    ASSERT_GT(MapObjects->Count(), 0);
    const QByteArray before = SavedDxfUndoMap(home->File(QStringLiteral("przed.tvd")));
    ASSERT_FALSE(before.isEmpty());
    // The sample map has content of its own, so the later checks are relative to these counts and
    // not to zero.
    const int objects = MapObjects->Count(), layers = MapLayers->Count(), blocks = DxfUndoBlockCount();
    const struct {
        const char* name;
        const char* layer;
    } cases[] = {
        {"blocks and a layer of the drawing", "STUDNIE"},
        {"the same again: the first undo left no block behind", "STUDNIE"},
        {"another layer", "SIECI"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = home->File(QStringLiteral("bloki.dxf"));
        {
            // The inner scope destroys the file object, which writes out and closes the drawing
            // before the import opens it.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(DxfUndoBlocksDrawing(c.layer));
        }
        prompt.ExpectOpenFile(path);
        Params(true);
        form->Menus->Click(QStringLiteral("DXF1"));
        ASSERT_TRUE(prompt.Done());
        EXPECT_GT(MapObjects->Count(), objects);
        // Both definitions count, the nested one too.
        EXPECT_EQ(DxfUndoBlockCount(), blocks + 2);
        EXPECT_GT(MapLayers->Count(), layers);
        EXPECT_GE(form->LayerCombo->findText(QLatin1String(c.layer), Qt::MatchContains), 0);

        // The scripted dialog answers are dropped first, since the undo is not expected to ask
        // anything.
        ModalDialogRunner() = nullptr;
        form->Menus->Click(QStringLiteral("UndoMnItem"));
        EXPECT_EQ(MapObjects->Count(), objects);
        EXPECT_EQ(DxfUndoBlockCount(), blocks);
        EXPECT_EQ(MapLayers->Count(), layers);
        EXPECT_EQ(form->LayerCombo->findText(QLatin1String(c.layer), Qt::MatchContains), -1);
        // Equal bytes cover whatever the map file stores, beyond the objects, blocks and layers
        // counted above.
        EXPECT_EQ(SavedDxfUndoMap(home->File(QStringLiteral("po.tvd"))), before);
    }
}
