// The table wizard: the grid and its commands, the table file (.tvb) read
// back by us and by python3's configparser, the Zentrix report import, the
// drawing onto the map (also in the Kraków system), and tvdtool draw-table.
#include "ui/MainFormFixture.h"
#include "ui/PaperEvents.h"

#include "document/Settings.h"
#include "document/Tabelka.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "platform/IniFile.h"
#include "ui/dialogs/Dlgtabel.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"
#include "ui/picking/PickServices.h"

#include <QDialog>
#include <QFile>
#include <QProcess>
#include <QSpinBox>
#include <QTableWidget>
#include <array>
#include <cmath>

using namespace paper;

namespace {

// Frees the wizard after each test and offers helpers to write input files, run outside programs
// and read back what was drawn. The tests address cells in two ways: Grid counts rows and columns
// from 0, Table from 1, so Grid item (1, 2) is Table cell (2, 3).
class TableWizard : public MainFormTest {
protected:
    void TearDown() override
    {
        // A runner may hold references to locals of the test body, which are gone by now, so it is
        // dropped before the dialog is freed.
        ModalDialogRunner() = nullptr;
        FreeTabelDlg();
        MainFormTest::TearDown();
    }

    void WriteFile(const QString& name, const QByteArray& bytes)
    {
        // The bytes go out unconverted, so a test can spell cp1250 text itself, and an existing
        // file is replaced. The file is closed when f goes out of scope, before the wizard reads
        // it. A failed ASSERT here leaves only this helper, not the calling test.
        QFile f(home->File(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    static QString Run(const QString& program, const QStringList& args, int* code = nullptr)
    {
        QProcess p;
        p.start(program, args);
        // Waits two minutes at most.
        p.waitForFinished(120000);
        // A crash is reported as -1, which no check here takes for an expected code. Callers that
        // don't need the code pass nothing.
        if (code)
            *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        // Standard output comes first and errors after it, whatever order they were written in, so
        // a failing run's message can be shown by the caller.
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    }

    // Lines and texts of the map: (x1 y1 x2 y2) and (x y text).
    void Collect(std::vector<std::array<double, 4>>& lines, std::vector<std::pair<QPointF, QString>>& texts)
    {
        // Objects that are neither lines nor texts are passed over. The order of the map's list is
        // kept, which lets a test speak of the first and the second text.
        for (T_Node* n : *MapObjects) {
            if (auto* l = dynamic_cast<T_Line*>(n)) {
                ASSERT_EQ(l->Vertices().size(), 2u);
                const auto& v = l->Vertices();
                // Vertices are stored relative to the line's own X and Y, so both are added to get
                // map coordinates.
                lines.push_back({l->X + v[0].x, l->Y + v[0].y, l->X + v[1].x, l->Y + v[1].y});
            } else if (auto* t = dynamic_cast<T_Text*>(n)) {
                texts.push_back({QPointF(t->X, t->Y), t->Text});
            }
        }
    }
};

} // namespace

TEST_F(TableWizard, SavedTableReadsBackAndPythonReadsTheFile)
{
    Start();
    TTabelDlg& dlg = TabelDlg();
    // Compares addresses: the settings must refer to the font inside the dialog's table, not to a
    // copy of it.
    EXPECT_EQ(GetSettingsHooks().TabelWizardFont, &dlg.Table.Font);
    dlg.IleKolumn->setValue(3);
    dlg.IleWierszy->setValue(2);
    EXPECT_EQ(dlg.Grid->columnCount(), 3);
    EXPECT_EQ(dlg.Grid->rowCount(), 2);
    dlg.Grid->item(0, 0)->setText(QStringLiteral("Nr"));
    dlg.Grid->item(1, 2)->setText(QStringLiteral("Łąka żółta"));
    // Column 1 of the grid is column 2 of the table; ColWidth(2) below must give the same 151
    // pixels.
    dlg.Grid->setColumnWidth(1, 151);
    // The alignment command works on the column of the current cell, so the cell is set before
    // each call.
    dlg.Grid->setCurrentCell(0, 2);
    dlg.PmnPClick(T_Tabel::alRight);
    dlg.Grid->setCurrentCell(0, 1);
    dlg.PmnPClick(T_Tabel::alCentre);
    EXPECT_TRUE(dlg.changed);
    const int width = dlg.Table.ColWidth(2);
    EXPECT_EQ(width, 151);

    // Given without an extension: saving has to add .tvb.
    const QString file = home->File(QStringLiteral("tab"));
    prompt.ExpectSaveFile(file);
    EXPECT_TRUE(dlg.SaveBtnClick());
    EXPECT_FALSE(dlg.changed);
    const QString tvb = file + QStringLiteral(".tvb");
    ASSERT_TRUE(QFile::exists(tvb));

    // An independent reader of the file.
    const QString script = QStringLiteral(
        "import configparser,sys\n"
        "c=configparser.ConfigParser(interpolation=None)\n"
        "c.optionxform=str\n"
        "c.read_file(open(sys.argv[1],encoding='cp1250',newline=''))\n"
        "print(c['Rozmiar']['Kolumn'],c['Rozmiar']['Wierszy'])\n"
        "print(c['Wyrownanie']['Kol1'],c['Wyrownanie']['Kol2'],c['Wyrownanie']['Kol3'])\n"
        "print(c['SzerKolumn']['Kol2'])\n"
        "print(c['Elementy']['(1,1)']+'|'+c['Elementy']['(2,3)']+'|'+c['Elementy']['(1,2)']+'|')\n");
    int code = -1;
    // The script switches off interpolation, so that a percent sign would be plain text, and keeps
    // the case of keys, which configparser would otherwise lower. It decodes the file as cp1250. A
    // missing section or key raises an error and shows up as a non-zero exit code.
    const QString out = Run(OraclePython(), {QStringLiteral("-c"), script, tvb}, &code);
    ASSERT_EQ(code, 0) << out.toStdString();
    const QStringList rows = out.trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(rows.size(), 4) << out.toStdString();
    EXPECT_EQ(rows[0].trimmed(), QStringLiteral("3 2"));
    // Left, centre and right are stored as 0, 1 and 2. Column 1 was never aligned and is written
    // as left all the same.
    EXPECT_EQ(rows[1].trimmed(), QStringLiteral("0 1 2"));
    // Widths are stored in tenths of a millimetre, not in pixels: pixels times PixelSizeY gives
    // metres, and 10000 turns metres into tenths of a millimetre. A column of 26 mm is thus 260.
    EXPECT_EQ(rows[2].trimmed().toInt(), int(std::lround(151 * MapViewport->PixelSizeY * 10000)));
    // Cell (1,2) is empty but still has its key; without it the script would have failed.
    EXPECT_EQ(rows[3].trimmed(), QStringLiteral("Nr|Łąka żółta||"));
    QFile raw(tvb);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_TRUE(raw.readAll().contains("\r\n"));

    // Changed, then read back: the question first, then the saved table.
    dlg.Grid->item(0, 0)->setText(QStringLiteral("zmiana"));
    // Each of these changes tests something different on reading: the alignment must come back
    // from the file, while the row height has nothing to come back from.
    dlg.Table.SetAlign(3, T_Tabel::alLeft);
    dlg.Grid->setRowHeight(0, 33);
    prompt.ExpectOpenFile(tvb);
    // No drops the edit, so "zmiana" must be gone after the read.
    prompt.ExpectYesNoCancel(QStringLiteral("Tabela była zmieniona. Zapisać na dysk ?"), UserPrompt::Answer::No);
    dlg.ReadBtnClick();
    EXPECT_EQ(dlg.Table.Cell(1, 1), QStringLiteral("Nr"));
    EXPECT_EQ(dlg.Table.Cell(2, 3), QStringLiteral("Łąka żółta"));
    EXPECT_EQ(dlg.Table.Align(2), T_Tabel::alCentre);
    EXPECT_EQ(dlg.Table.Align(3), T_Tabel::alRight);
    // The width was rounded to tenths of a millimetre on saving and to whole pixels on reading, so
    // it may be one pixel off.
    EXPECT_NEAR(dlg.Table.ColWidth(2), width, 1);
    // Row heights are not in the file: they stay.
    EXPECT_EQ(dlg.Table.RowHeight(1), 33);
    EXPECT_EQ(dlg.Grid->item(1, 2)->text(), QStringLiteral("Łąka żółta"));
    EXPECT_EQ(dlg.IleKolumn->value(), 3);
    EXPECT_FALSE(dlg.changed);
}

TEST_F(TableWizard, CountsReadFromAFileAreBoundedAndMissingKeysGiveDefaults)
{
    Start();
    TTabelDlg& dlg = TabelDlg();
    // The column count is cut to 500. Cell (1,500) is then the last one that fits and is kept,
    // while (2,600) lies outside and must be ignored without harm to the rest.
    WriteFile(QStringLiteral("duza.tvb"), "[Rozmiar]\r\nKolumn=2000000000\r\nWierszy=2\r\n"
                                          "[Elementy]\r\n(2,600)=poza\r\n(1,500)=ostatnia\r\n");
    prompt.ExpectOpenFile(home->File(QStringLiteral("duza.tvb")));
    prompt.ExpectMessage(QStringLiteral("500"));
    dlg.ReadBtnClick();
    EXPECT_EQ(dlg.Table.Cols(), T_Tabel::MaxColumns);
    EXPECT_EQ(dlg.Table.Rows(), 2);
    EXPECT_EQ(dlg.Table.Cell(1, 500), QStringLiteral("ostatnia"));
    EXPECT_EQ(dlg.Grid->columnCount(), 500);

    // With no [Rozmiar] section, both counts fall back to 1 and the column gets the default width.
    WriteFile(QStringLiteral("pusta.tvb"), "[Inna]\r\nx=1\r\n");
    prompt.ExpectOpenFile(home->File(QStringLiteral("pusta.tvb")));
    dlg.ReadBtnClick();
    EXPECT_EQ(dlg.Table.Cols(), 1);
    EXPECT_EQ(dlg.Table.Rows(), 1);
    EXPECT_TRUE(dlg.Table.Cell(1, 1).isEmpty());
    // 26 mm.
    EXPECT_NEAR(dlg.Table.ColWidth(1) * MapViewport->PixelSizeY * 1000, 26, 0.3);

    // Each count is limited at its own end: -4 columns become 1, and too many rows become MaxRows.
    // Only the rows have a message queued; the raised column count passes silently.
    WriteFile(QStringLiteral("ujemna.tvb"), "[Rozmiar]\r\nKolumn=-4\r\nWierszy=99999999\r\n");
    prompt.ExpectOpenFile(home->File(QStringLiteral("ujemna.tvb")));
    prompt.ExpectMessage(QStringLiteral("wierszy"));
    dlg.ReadBtnClick();
    EXPECT_EQ(dlg.Table.Cols(), 1);
    EXPECT_EQ(dlg.Table.Rows(), T_Tabel::MaxRows);
}

TEST_F(TableWizard, ZentrixReportImport)
{
    Start();
    TTabelDlg& dlg = TabelDlg();
    // Table lines count only after the first "+---" line, so the heading above it is skipped, as
    // are the later rule and the line without a bar. Three lines are left: "A 1" loses its space
    // and becomes "A1", the line with an empty first piece uses up row 2 and drops its "x", and
    // "p\tq" loses its tab.
    WriteFile(QStringLiteral("raport.txt"), "Raport\r\n| naglowek | pominiety |\r\n+-----+-----+\r\n"
                                            "| A 1 | 2 |\r\n"
                                            "tekst bez kreski\r\n"
                                            "+-----+-----+\r\n"
                                            "|  | x |\r\n"
                                            "| p\tq | r | s |\r\n");
    prompt.ExpectOpenFile(home->File(QStringLiteral("raport.txt")));
    dlg.ImportBtnClick();
    // The import dialog starts on the reports' filter.
    ASSERT_FALSE(prompt.FileDialogs().empty());
    EXPECT_EQ(prompt.FileDialogs().back().filterIndex, 2);
    EXPECT_EQ(dlg.Table.Cell(1, 1), QStringLiteral("A1"));
    EXPECT_EQ(dlg.Table.Cell(1, 2), QStringLiteral("2"));
    // A row whose first piece is empty fills nothing but is used.
    EXPECT_TRUE(dlg.Table.Cell(2, 1).isEmpty());
    EXPECT_TRUE(dlg.Table.Cell(2, 2).isEmpty());
    EXPECT_EQ(dlg.Table.Cell(3, 1), QStringLiteral("pq"));
    EXPECT_EQ(dlg.Table.Cell(3, 3), QStringLiteral("s"));
    // One more than the three lines used, so the table ends with an empty row.
    EXPECT_EQ(dlg.Table.Rows(), 4);
    // The widest line, with p q, r and s, sets the number of columns.
    EXPECT_EQ(dlg.Table.Cols(), 3);
    EXPECT_EQ(dlg.IleWierszy->value(), 4);

    // With no "+---" line the import never reaches its data, so the result is a single empty cell
    // and nothing remains of the previous import.
    WriteFile(QStringLiteral("bez.txt"), "| a | b |\r\n| c | d |\r\n");
    prompt.ExpectOpenFile(home->File(QStringLiteral("bez.txt")));
    prompt.ExpectYesNoCancel(QStringLiteral("Zapisać"), UserPrompt::Answer::No);
    // Set by hand so that the question is certain to be asked.
    dlg.changed = true;
    dlg.ImportBtnClick();
    EXPECT_EQ(dlg.Table.Rows(), 1);
    EXPECT_EQ(dlg.Table.Cols(), 1);
    EXPECT_TRUE(dlg.Table.Cell(1, 1).isEmpty());
}

TEST_F(TableWizard, ColumnCommandsCarryAlignmentsAndTheSpinEditFollows)
{
    Start();
    TTabelDlg& dlg = TabelDlg();
    dlg.IleKolumn->setValue(3);
    for (int c = 0; c < 3; ++c)
        dlg.Grid->item(0, c)->setText(QStringLiteral("k%1").arg(c + 1));
    // Gives the columns k1, k2 and k3 the alignments left, centre and right, so that each can be
    // followed as columns move.
    dlg.Grid->setCurrentCell(0, 2);
    dlg.PmnPClick(T_Tabel::alRight);
    dlg.Grid->setCurrentCell(0, 1);
    dlg.PmnPClick(T_Tabel::alCentre);

    dlg.Grid->setCurrentCell(0, 0);
    // k1 goes, and k2 and k3 move left together with their alignments. An alignment that stayed
    // with its position would leave column 1 left-aligned.
    dlg.DeleteColumnClick();
    EXPECT_EQ(dlg.Table.Cols(), 2);
    EXPECT_EQ(dlg.IleKolumn->value(), 2);
    EXPECT_EQ(dlg.Table.Cell(1, 1), QStringLiteral("k2"));
    EXPECT_EQ(dlg.Table.Align(1), T_Tabel::alCentre);
    EXPECT_EQ(dlg.Table.Align(2), T_Tabel::alRight);

    dlg.Grid->setCurrentCell(0, 0);
    // The new column goes in before the current one, empty and left-aligned, and pushes centre and
    // right back to columns 2 and 3.
    dlg.InsertColumnClick();
    EXPECT_EQ(dlg.Table.Cols(), 3);
    EXPECT_EQ(dlg.IleKolumn->value(), 3);
    EXPECT_TRUE(dlg.Table.Cell(1, 1).isEmpty());
    EXPECT_EQ(dlg.Table.Align(1), T_Tabel::alLeft);
    EXPECT_EQ(dlg.Table.Align(2), T_Tabel::alCentre);
    EXPECT_EQ(dlg.Table.Align(3), T_Tabel::alRight);
    // The mask removes any vertical flags, so only the horizontal alignment is compared.
    EXPECT_EQ(dlg.Grid->item(0, 2)->textAlignment() & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));

    // Rows likewise; the only row and the only column stay.
    dlg.IleWierszy->setValue(1);
    dlg.Grid->setCurrentCell(0, 1);
    dlg.DeleteRowClick();
    EXPECT_EQ(dlg.Table.Rows(), 1);
    EXPECT_EQ(dlg.IleWierszy->value(), 1);
    dlg.IleKolumn->setValue(1);
    dlg.Grid->item(0, 0)->setText(QStringLiteral("sam"));
    dlg.Grid->setCurrentCell(0, 0);
    // Deleting the only column empties its cell in place of removing it, so "sam" is gone but the
    // count is still 1.
    dlg.DeleteColumnClick();
    EXPECT_EQ(dlg.Table.Cols(), 1);
    EXPECT_EQ(dlg.Grid->columnCount(), 1);
    EXPECT_TRUE(dlg.Table.Cell(1, 1).isEmpty());
    dlg.InsertRowClick();
    EXPECT_EQ(dlg.Table.Rows(), 2);
    EXPECT_EQ(dlg.IleWierszy->value(), 2);
}

TEST_F(TableWizard, SizesInMillimetresAndSizesThatAreNoPositiveNumber)
{
    Start();
    TTabelDlg& dlg = TabelDlg();
    // Row 2 and column 2 of the table. This relies on a fresh wizard having at least two of each.
    dlg.Grid->setCurrentCell(1, 1);
    prompt.ExpectInput(QStringLiteral("Podaj szerokość (w mm)"), QStringLiteral("30"));
    dlg.SetWidthClick();
    // Widths are measured with PixelSizeY and heights with PixelSizeX, because the map's Y runs
    // across the sheet and its X along it. 30 mm is 0.030 m; with a pixel of 0.25 mm that would be
    // 120 pixels.
    EXPECT_EQ(dlg.Table.ColWidth(2), int(std::lround(0.030 / MapViewport->PixelSizeY)));
    EXPECT_EQ(dlg.Grid->columnWidth(1), dlg.Table.ColWidth(2));
    prompt.ExpectInput(QStringLiteral("Podaj wysokość (w mm)"), QStringLiteral("8"));
    dlg.SetHeightClick();
    EXPECT_EQ(dlg.Table.RowHeight(2), int(std::lround(0.008 / MapViewport->PixelSizeX)));
    const int w = dlg.Table.ColWidth(2), h = dlg.Table.RowHeight(2);
    // A negative number, zero and a text without digits: each brings the message and leaves the
    // size as it was.
    for (const char* bad : {"-3", "0", "szeroko"}) {
        prompt.ExpectInput(QStringLiteral("Podaj szerokość (w mm)"), QLatin1String(bad));
        prompt.ExpectMessage(QStringLiteral("Nieprawidłowa liczba dodatnia"));
        dlg.SetWidthClick();
        prompt.ExpectInput(QStringLiteral("Podaj wysokość (w mm)"), QLatin1String(bad));
        prompt.ExpectMessage(QStringLiteral("Nieprawidłowa liczba dodatnia"));
        dlg.SetHeightClick();
    }
    EXPECT_EQ(dlg.Table.ColWidth(2), w);
    EXPECT_EQ(dlg.Table.RowHeight(2), h);

    // Closing a changed table asks; Cancel keeps the dialog.
    dlg.changed = true;
    prompt.ExpectYesNoCancel(QStringLiteral("Tabela była zmieniona"), UserPrompt::Answer::Cancel);
    EXPECT_FALSE(dlg.SaveChanged());
    EXPECT_TRUE(dlg.changed);
    prompt.ExpectYesNoCancel(QStringLiteral("Tabela była zmieniona"), UserPrompt::Answer::No);
    // No lets the caller go on and clears the flag without saving, so the question is not asked
    // again for the same change.
    EXPECT_TRUE(dlg.SaveChanged());
    EXPECT_FALSE(dlg.changed);
}

// Two rows of 20 and 30 pixels, columns of 50 and 80 pixels at 1:500, texts
// aligned left and right; then the same in the Kraków system.
TEST_F(TableWizard, DrawnAt500WithItsCountsAndPlacesAndMirroredInKrakow)
{
    Start();
    MapViewport->SetNewWindow(0, 0, 200, 200);
    ASSERT_EQ(MapViewport->Scale, 500);
    // The size of one screen pixel on the map in metres: its size on the screen times the scale.
    const double dx = MapViewport->PixelSizeX * 500, dy = MapViewport->PixelSizeY * 500;
    // Stands in for font measurement with 7 pixels a character, so the right-aligned position is
    // known exactly: "PRAWY" is 35 pixels wide.
    const auto width = [](const QString& s) { return s.size() * 7.0; };
    for (int system : {0, 9}) {
        // Clears what the first pass drew; otherwise the second would count 24 lines.
        MapObjects->RemoveList();
        Cfg.Strefa65 = system;
        T_Tabel t;
        t.Resize(2, 2);
        t.SetRowHeight(1, 20);
        t.SetRowHeight(2, 30);
        t.SetColWidth(1, 50);
        t.SetColWidth(2, 80);
        t.SetCell(1, 1, QStringLiteral("L"));
        t.SetCell(2, 2, QStringLiteral("PRAWY"));
        t.SetAlign(2, T_Tabel::alRight);
        t.Draw(100, 50, *MapViewport, width);
        std::vector<std::array<double, 4>> lines;
        std::vector<std::pair<QPointF, QString>> texts;
        Collect(lines, texts);
        // 2RC + R + C borders.
        ASSERT_EQ(lines.size(), 12u) << system;
        ASSERT_EQ(texts.size(), 2u);
        // The directions in which rows and columns grow from the click. Normally X falls down the
        // sheet and Y rises to the right; in system 9 both are reversed.
        const double sx = system == 9 ? 1 : -1, sy = system == 9 ? -1 : 1;
        // The outer corner opposite the click.
        double farX = 100, farY = 50;
        // Starts from the click and moves outwards in the drawing direction, so the result is the
        // corner farthest from it.
        for (const auto& l : lines) {
            for (double x : {l[0], l[2]})
                farX = sx > 0 ? std::max(farX, x) : std::min(farX, x);
            for (double y : {l[1], l[3]})
                farY = sy > 0 ? std::max(farY, y) : std::min(farY, y);
        }
        // Rows add up along X, 20 + 30 = 50 pixels, and columns along Y, 50 + 80 = 130.
        EXPECT_NEAR(farX, 100 + sx * 50 * dx, 1e-9) << system;
        EXPECT_NEAR(farY, 50 + sy * 130 * dy, 1e-9) << system;
        // The first text 2 pixels inside the top left corner; the second
        // ends 2 pixels before its cell's right border.
        EXPECT_NEAR(texts[0].first.x(), 100 + sx * 2 * dx, 1e-9);
        EXPECT_NEAR(texts[0].first.y(), 50 + sy * 2 * dy, 1e-9);
        // Row 2 starts 20 pixels down, and the text sits 2 below that. Across, 130 - 35 - 2 puts
        // its start at pixel 93.
        EXPECT_NEAR(texts[1].first.x(), 100 + sx * 22 * dx, 1e-9);
        EXPECT_NEAR(texts[1].first.y(), 50 + sy * (130 - 35 - 2) * dy, 1e-9);
        EXPECT_EQ(texts[1].second, QStringLiteral("PRAWY"));
    }
    Cfg.Strefa65 = 0;
}

TEST_F(TableWizard, DrawButtonPlacesTheTableAtTheClickAsOneUndoStep)
{
    Start();
    MapViewport->SetNewWindow(0, 0, 200, 200);
    form->ValidateObjects();
    int shown = 0;
    ModalDialogRunner() = [&shown](QDialog& d) {
        EXPECT_EQ(&d, static_cast<QDialog*>(&TabelDlg()));
        ++shown;
        // The dialog is closed at once; the wizard object lives on and is filled in below through
        // TabelDlg.
        return int(QDialog::Rejected);
    };
    form->Menus->Click(QStringLiteral("Tabelka1"));
    EXPECT_EQ(shown, 1);
    TTabelDlg& dlg = TabelDlg();
    dlg.IleWierszy->setValue(2);
    dlg.IleKolumn->setValue(2);
    dlg.Grid->item(0, 0)->setText(QStringLiteral("A"));
    // Drawing is only armed here. The table appears when the mouse is pressed and released on the
    // map, after which the tool returns to the arrow.
    dlg.RysujBtnClick();
    EXPECT_EQ(ToolMode, tmPlaceRect);
    Press(form->Paper, QPoint(100, 100));
    Release(form->Paper, QPoint(100, 100));
    EXPECT_EQ(ToolMode, tmArrow);
    // Twelve border lines and one text: the three empty cells add no text object.
    EXPECT_EQ(MapObjects->Count(), 12 + 1);
    // A single undo has to remove all 13 objects.
    form->UndoButtonClick();
    EXPECT_EQ(MapObjects->Count(), 0);
}

TEST_F(TableWizard, ToolDrawsATableHeadlessly)
{
    home->CopyShippedData();
    // The escapes are the cp1250 bytes of "Ł" and "ą", so this also tests the decoding. Kol1 is 20
    // mm wide; column 2 has no width and must take the default.
    WriteFile(QStringLiteral("t.tvb"), "[Rozmiar]\r\nKolumn=2\r\nWierszy=3\r\n[SzerKolumn]\r\nKol1=200\r\n"
                                       "[Elementy]\r\n(1,1)=Nazwa\r\n(3,2)=\xA3\xB9ka\r\n");
    const QString tool = BinaryPath(QStringLiteral("bin/tvdtool"));
    const QString in = BinaryPath(QStringLiteral("bin/MAPY/sample.tvd"));
    const QString out = home->File(QStringLiteral("out.tvd"));
    int code = -1;
    const QString said = Run(tool, {QStringLiteral("draw-table"), home->File(QStringLiteral("t.tvb")), in,
                                    QStringLiteral("5000"), QStringLiteral("6000"), out},
                             &code);
    ASSERT_EQ(code, 0) << said.toStdString();
    // Counts the dump lines of one class. The space at the end of the class name keeps out classes
    // whose names merely begin with it.
    const auto count = [](const QString& dump, const char* cls) {
        int n = 0;
        for (const QString& line : dump.split(QLatin1Char('\n')))
            n += line.startsWith(QStringLiteral("object ")) && line.contains(QLatin1String(cls));
        return n;
    };
    // The sample has objects of its own, so only the difference counts: 2 * 3 * 2 + 3 + 2 = 17
    // lines for three rows and two columns, and two texts.
    const QString before = Run(tool, {QStringLiteral("dump"), in, QStringLiteral("--objects")});
    const QString after = Run(tool, {QStringLiteral("dump"), out, QStringLiteral("--objects")});
    EXPECT_EQ(count(after, "class=T_Line "), count(before, "class=T_Line ") + 2 * 3 * 2 + 3 + 2);
    EXPECT_EQ(count(after, "class=T_Text "), count(before, "class=T_Text ") + 2);
    EXPECT_TRUE(after.contains(QStringLiteral("\"Nazwa\"")));
    EXPECT_TRUE(after.contains(QStringLiteral("\"Łąka\"")));
    // Bad input: a usage error, and a table file that is not there.
    EXPECT_FALSE(Run(tool, {QStringLiteral("draw-table"), home->File(QStringLiteral("t.tvb")), in,
                            QStringLiteral("x"), QStringLiteral("1"), out},
                     &code)
                     .isEmpty());
    // The exit codes differ: 2 for arguments that cannot be read, such as "x" as a coordinate, and
    // 1 for a job that fails.
    EXPECT_EQ(code, 2);
    Run(tool, {QStringLiteral("draw-table"), home->File(QStringLiteral("brak.tvb")), in, QStringLiteral("1"),
               QStringLiteral("1"), out},
        &code);
    EXPECT_EQ(code, 1);
}
