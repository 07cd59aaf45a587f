// File > Import "&GEOMAP" and "T&ANGO" and the hidden exports "&GEO-MAP"
// and "&TANGO": the file dialogs, the recoding tables each proposes, the
// files written and read, the map refreshed and one undo per import; and
// the dialogs of the attribute texts and of the GEO-MAP line table, which
// stand ready though nothing opens them.
#include "ui/commands/RecodeParamsFixture.h"

#include "document/Tlayer.h"
#include "document/Tobjlist.h"
#include "document/objects/Tsymbol.h"
#include "document/Tundo.h"
#include "formats/attributes/window/DEditAttr.h"
#include "formats/attributes/window/GmlDlg.h"
#include "formats/geomap/window/DlgGeomapCd.h"
#include "formats/recode/RecodeTable.h"
#include "formats/recode/window/RecodeParamsDlg.h"
#include "ui/FileDialog.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

using GeoMapTangoCommandTest = RecodeParamsCommandTest;

} // namespace

// Each export runs twice, first with the parameters refused and then accepted, so the same row
// proves both that a refusal writes nothing and that an acceptance writes the file.
TEST_F(GeoMapTangoCommandTest, ExportsWriteTheMapWithTheirTables)
{
    home->CopyShippedData();
    Start();
    // This single symbol is what the GEO-MAP row looks for: X 100 and Y 200 have to come out as
    // "100.000 200.000 0.000".
    MapObjects->Add(new T_Symbol(QStringLiteral("5"), 100, 200, 0, 0, QStringLiteral("1101"), 0, clBlack));
    const struct {
        const char* item;
        // The name given to the save dialog. The TANGO row leaves out the extension, so "mapa" has
        // to end up on disk as mapa.tng.
        const char* name;
        const char* written; // the file the command writes
        const char* sym;
        const char* lin;
        const char* content;
    } cases[] = {
        {"GEOMAPMn", "mapa.gmp", "mapa.gmp", "Sym2Gmap.tkd", "Lin2Gmap.tkd", "             100.000 200.000 0.000\r\n"},
        {"TANGOMn", "mapa", "mapa.tng", "Num2Lit.tkd", "Lin2Lit.tkd", "[OBIEKTY]\r\n"},
    };
    for (const auto& c : cases) {
        for (bool ok : {false, true}) {
            const QString file = home->File(QLatin1String(c.written));
            // Removed before each pass, since a file left from an earlier one would make the
            // existence check below meaningless.
            QFile::remove(file);
            // The answers are set up before the click, because the click runs the whole command,
            // dialogs included.
            prompt.ExpectSaveFile(home->File(QLatin1String(c.name)));
            Params(ok);
            form->Menus->Click(QLatin1String(c.item));
            // An ASSERT, not an EXPECT, because the next lines index both entries.
            ASSERT_EQ(proposed.size(), 2);
            // Just the end is compared, so the directory in front of the table's name does not
            // matter.
            EXPECT_TRUE(proposed[0].endsWith(QLatin1String(c.sym))) << proposed[0].toStdString();
            EXPECT_TRUE(proposed[1].endsWith(QLatin1String(c.lin))) << proposed[1].toStdString();
            EXPECT_TRUE(ExportDlg().DefaultExt.isEmpty());
            QFile written(file);
            EXPECT_EQ(written.exists(), ok) << c.item;
            if (ok) {
                ASSERT_TRUE(written.open(QIODevice::ReadOnly));
                EXPECT_TRUE(written.readAll().contains(c.content)) << c.item;
            }
        }
    }
    EXPECT_TRUE(prompt.Done());
}

// The count before the import is the reference for both halves: it must rise after the click and
// be back at the same value after one undo, which also gives the second row a clean start.
TEST_F(GeoMapTangoCommandTest, ImportsAddOneUndoStepAndShowTheNewLayers)
{
    home->CopyShippedData();
    Start();
    const struct {
        const char* item;
        const char* name;
        // The smallest input that yields an object and the layer named in the same row: code 1101
        // in the GEO-MAP text, KODT in the TANGO one.
        const char* content;
        const char* sym;
        bool line; // a line table is proposed
        const char* layer;
    } cases[] = {
        {"GEOMAP1", "a.gmp", "*1101 0 0 0 1 0 0\r\n 5           1.0 2.0 3.0\r\n", "Gmap2num.tkd", true, "1101"},
        {"TANGO1", "a.tng", "[OPCJE]\r\n[OBIEKTY]\r\nA,KODT,1,,0,\r\nB,5,1,2,3\r\n", "Lit2Num.tkd", true, "KODT"},
    };
    for (const auto& c : cases) {
        const QString path = home->File(QLatin1String(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        // Closed before the import so that the buffered text is on disk when the command opens the
        // file.
        f.close();
        const int before = MapObjects->Count();
        prompt.ExpectOpenFile(path);
        Params(true);
        form->Menus->Click(QLatin1String(c.item));
        ASSERT_EQ(proposed.size(), 2);
        EXPECT_TRUE(proposed[0].endsWith(QLatin1String(c.sym))) << proposed[0].toStdString();
        // Compares two truths: with line set, the second proposal must not be empty.
        EXPECT_EQ(proposed[1].isEmpty(), !c.line);
        EXPECT_GT(MapObjects->Count(), before) << c.item;
        // findText gives -1 when nothing matches, so 0 or more means found. The layer is looked up
        // before the undo, while the import still stands.
        EXPECT_GE(form->LayerCombo->findText(QLatin1String(c.layer), Qt::MatchContains), 0) << c.item;
        UndoList->Undo();
        EXPECT_EQ(MapObjects->Count(), before) << c.item;
    }
    EXPECT_TRUE(prompt.Done());
}

// The dialogs are built and read without being shown. Each reference is left alone once its Free
// function has been called.
TEST_F(GeoMapTangoCommandTest, DialogsStandReadyWithTheirCaptionsAndControls)
{
    Start();
    TDlgEditAttr& edit = DlgEditAttr();
    EXPECT_EQ(edit.windowTitle(), QStringLiteral("Edycja atrybutów GML"));
    EXPECT_EQ(edit.ValueListEditor->horizontalHeaderItem(0)->text(), QStringLiteral("Atrybut"));
    EXPECT_EQ(edit.ValueListEditor->horizontalHeaderItem(1)->text(), QStringLiteral("Wartość"));
    EXPECT_EQ(edit.CancelBtn->text(), QStringLiteral("&Anuluj"));
    FreeDlgEditAttr();

    TGMLDlg& gml = GMLDlg();
    EXPECT_EQ(gml.windowTitle(), QStringLiteral("Eksport GML - wybór danych do eksportu"));
    for (QCheckBox* b : {gml.GesutCB, gml.BdotCB, gml.EgibCB})
        EXPECT_TRUE(b->isChecked()) << b->text().toStdString();
    EXPECT_EQ(gml.EgibCB->text(), QStringLiteral("EGiB"));
    EXPECT_EQ(gml.BdotEd->text(), QStringLiteral("0"));
    EXPECT_EQ(gml.DateTimePicker->displayFormat(), QStringLiteral("dd-MM-yyyy HH:mm"));
    EXPECT_FALSE(gml.DateTimePicker->isEnabled());
    // Ticking the box is enough to enable the picker, so the link between them works without the
    // dialog being open.
    gml.SinceDateCB->setChecked(true);
    EXPECT_TRUE(gml.DateTimePicker->isEnabled());
    FreeGMLDlg();

    TDlgRecodeLines& lines = DlgRecodeLines();
    EXPECT_EQ(lines.windowTitle(), QStringLiteral("Tabela przekodowania linii"));
    EXPECT_EQ(lines.SkipEmpty->text(), QStringLiteral("Gdy brak kodu GeoMap pomiń linię"));
    EXPECT_EQ(lines.StringGridRecodeLines->columnCount(), 4);
    EXPECT_EQ(lines.StringGridRecodeLines->columnWidth(0), 123);
    // Row 0 gets a code in column 3 and row 1 stays without items. Setting the row count
    // afterwards keeps row 0 and its text.
    lines.StringGridRecodeLines->setItem(0, 3, new QTableWidgetItem(QStringLiteral("4216")));
    lines.StringGridRecodeLines->setRowCount(2);
    // An invalid colour means the cell has none of its own. Only the empty cell in column 3 turns
    // red: (0, 3) is filled, and (1, 2) is empty but in another column.
    EXPECT_FALSE(lines.StringGridRecodeLinesDrawCell(0, 3).isValid());
    EXPECT_EQ(lines.StringGridRecodeLinesDrawCell(1, 3), QColor(255, 0, 0));
    EXPECT_FALSE(lines.StringGridRecodeLinesDrawCell(1, 2).isValid());
    FreeDlgRecodeLines();
}
