// File > Import > "&SWDE" and "S&HP (ArcInfo)", and the hidden File >
// Export > "&SWING", "SWD&E" and "SHP (ArcInfo)": the dialogs, the cursors
// back however the work ends, the layer list and the undo step.
#include "ui/MainFormFixture.h"

#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "ui/picking/Cursors.h"
#include "ui/FileDialog.h"
#include "ui/Menus.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>

namespace {

class SwdeShpSwingCommandTest : public MainFormTest {
protected:
    void AddSampleObjects()
    {
        // One line and one point: the tests below count on these two objects, so their expected
        // counts change with this sample.
        auto* line = new T_Line(0, 0, 0, clBlack, 0, 1.3);
        line->AddPoint(5000, 3000);
        line->AddPoint(5010, 3000);
        MapObjects->Add(line);
        MapObjects->Add(new T_Free_Point(QStringLiteral("7"), 5001, 3001, 0, QString(), 0, clBlack));
    }
    static QByteArray Bytes(const QString& path)
    {
        QFile f(path);
        // A file that cannot be opened gives an empty array, which fails a startsWith check
        // against a non-empty header instead of stopping the test.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(SwdeShpSwingCommandTest, ExportsWriteTheirFilesUnderTheHourglass)
{
    Start();
    AddSampleObjects();
    const struct {
        const char* item;
        const char* file;
        // Held as a QByteArray because the SHP header begins with zero bytes: it is built with an
        // explicit length of 4, as a plain C string would end at the first zero and match every
        // file.
        QByteArray start;
    } cases[] = {
        {"SwingMn", "mapa.swg", "SWING.w.1.01.KORDABPOL(C)1993\r\n"},
        {"ExportSWDEMn", "mapa.swd", "SWDE.w.2.00.(C) GUGiK 2000;\r\n"},
        {"SHPMn", "mapa.shp", QByteArray("\x00\x00\x27\x0a", 4)},
    };
    for (const auto& c : cases) {
        const QString path = home->File(QLatin1String(c.file));
        // Cancelled first: nothing is written.
        prompt.ExpectSaveFile(QString());
        form->Menus->Click(QLatin1String(c.item));
        EXPECT_FALSE(QFile::exists(path)) << c.item;
        prompt.ExpectSaveFile(path);
        form->Menus->Click(QLatin1String(c.item));
        EXPECT_TRUE(Bytes(path).startsWith(c.start)) << c.item;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.item;
    }
    // The SHP export also writes these two companions beside mapa.shp; the loop looks only at the
    // file named in the dialog.
    EXPECT_TRUE(QFile::exists(home->File(QStringLiteral("mapa.dbf"))));
    EXPECT_TRUE(QFile::exists(home->File(QStringLiteral("mapa.shx"))));
}

TEST_F(SwdeShpSwingCommandTest, SwdeImportIsOneStepAndThePaperCursorComesBackAfterAnError)
{
    Start();
    AddSampleObjects();
    const QString path = home->File(QStringLiteral("mapa.swd"));
    prompt.ExpectSaveFile(path);
    form->Menus->Click(QStringLiteral("ExportSWDEMn"));
    // The map is emptied so that the objects counted after the import come from the file alone,
    // and the undo list so that the Undo below meets the import's step.
    MapObjects->RemoveList();
    UndoList->Clear();
    form->SetPaperCursor(crCross);
    prompt.ExpectOpenFile(path);
    form->Menus->Click(QStringLiteral("SWDE1"));
    EXPECT_EQ(form->PaperCursor(), crCross);
    EXPECT_EQ(MapObjects->Count(), 2);
    EXPECT_GE(form->LayerCombo->findText(QStringLiteral("G5DZE"), Qt::MatchContains), 0);
    // A single Undo must take the count from 2 to 0, which shows that both objects arrived in one
    // step.
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), 0);

    // No test step creates brak.swd, so the import fails on opening; the cross set before the
    // first import must survive this path too.
    prompt.ExpectOpenFile(home->File(QStringLiteral("brak.swd")));
    prompt.ExpectMessage(QStringLiteral("Nie można otworzyć pliku"));
    form->Menus->Click(QStringLiteral("SWDE1"));
    EXPECT_EQ(form->PaperCursor(), crCross);
}

TEST_F(SwdeShpSwingCommandTest, ShpImportOnTheFirstFilterIntoALayerNamedAfterTheFile)
{
    Start();
    AddSampleObjects();
    const QString path = home->File(QStringLiteral("drogi.shp"));
    prompt.ExpectSaveFile(path);
    form->Menus->Click(QStringLiteral("SHPMn"));
    MapObjects->RemoveList();
    UndoList->Clear();
    // Starts on the second filter so that the 1 expected below, both in the dialog as shown and in
    // the index kept afterwards, proves a reset.
    ImportDialog().FilterIndex = 2;
    prompt.ExpectOpenFile(path);
    form->Menus->Click(QStringLiteral("SHPArcInfo2"));
    ASSERT_FALSE(prompt.FileDialogs().empty());
    EXPECT_EQ(prompt.FileDialogs().back().filterIndex, 1);
    EXPECT_EQ(ImportDialog().FilterIndex, 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Two objects were exported but one comes back: a shapefile holds shapes of a single type.
    ASSERT_EQ(MapObjects->Count(), 1);
    EXPECT_GE(form->LayerCombo->findText(QStringLiteral("drogi"), Qt::MatchContains), 0);
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), 0);
}
