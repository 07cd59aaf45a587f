// Exports of a map that holds nothing the export writes: each says which
// file it did not write and what the map lacks, in the hint panel (on
// standard error in the map tool, which ends with 1), and leaves no file,
// neither an empty one nor one of the format's frame alone; an earlier file
// stays as it was.
#include "formats/ExchangeSupport.h"

#include "document/io/ExchangeFile.h"
#include "formats/dgn/DgnExport.h"
#include "formats/dgn/DgnWriter.h"
#include "formats/dxf/DxfWriter.h"
#include "formats/ewmapa/EwmapaParcelWriter.h"
#include "formats/ewmapa/EwmapaWriter.h"
#include "formats/geomap/GeoMapWriter.h"
#include "formats/shp/ShpWriter.h"
#include "formats/swde/SwdeWriter.h"
#include "formats/swing/SwingWriter.h"
#include "formats/tango/TangoWriter.h"
#include "platform/AtomicFile.h"
#include "platform/NearlyFullDisk.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <string_view>

namespace {

// Fixture for exports that run inside the test process. It collects what the program says through
// the HintPanelText hook in hints, and its Add functions each put one object of a single kind into
// the global MapObjects, so a test can build a map that holds objects and still lacks what a given
// format writes. A test fills the map, calls the export, then compares three things: the error
// text, the hints and the files in the home folder. SetUp and TearDown bracket this, since the
// hook is global and outlives a single test.
class ExportOfNothingSays : public ExchangeTest {
protected:
    void SetUp() override
    {
        // The base goes first because home, used on the next line, has to exist by then.
        ExchangeTest::SetUp();
        // The seed drawing is in the home folder before a test lists its files, so it appears in
        // the listings from before and after an export alike and does not count as something left
        // behind.
        ASSERT_TRUE(WriteFileAtomically(home->File(QStringLiteral("Template.dgn")), MakeSeedDgn()));
        // The lambda holds this fixture's address, so the hook must not stay set once the test is
        // over.
        DocumentHooks().HintPanelText = [this](const QString& Text) { hints << Text; };
    }
    void TearDown() override
    {
        // Cleared before the base tears down, so a hint given from there on cannot reach the hints
        // of a fixture that is going away.
        DocumentHooks().HintPanelText = nullptr;
        ExchangeTest::TearDown();
    }
    // The files of the test's home.
    QStringList Files() const { return QDir(home->Path()).entryList(QDir::Files | QDir::Hidden); }
    static void AddFreePoint() { MapObjects->Add(new T_Free_Point(QStringLiteral("1"), 100, 200, 5, QString(), 0, clBlack)); }
    // X can be chosen so that several symbols in one map stand at different places; Y stays at
    // 230.
    static void AddSymbol(const char* Code, double X = 120)
    {
        MapObjects->Add(new T_Symbol(QString(), X, 230, 0, 0, QString::fromLatin1(Code), 0, clBlack));
    }
    // Returns the line after adding it, so a caller can still change the object the map holds, as
    // the parcel case does when it sets Name. Without that the line has no name and is no parcel.
    static T_Line* AddLine(unsigned Layer = 0)
    {
        auto* line = new T_Line(0, 0, Layer, clBlack, 0, 1.3);
        // The last point repeats the first, which closes the triangle. The first element is
        // spelled std::pair because the bare braces after it give the compiler no type to deduce.
        for (const auto& [x, y] : {std::pair{0.0, 0.0}, {0.0, 10.0}, {10.0, 10.0}, {0.0, 0.0}})
            line->AddPoint(x, y);
        MapObjects->Add(line);
        return line;
    }
    static void AddText()
    {
        TFont font;
        font.Size = 10;
        // The word has letters outside Latin-1, so it is built as a UTF-16 literal.
        MapObjects->Add(new T_Text(130, 240, 0, HideBackgroundOff, font, QStringLiteral("Żółw"), 0, clBlack));
    }
    // The two points (110, 300) and (100, 310) both lie 10 from (100, 300), the middle of the
    // square given by the first four numbers.
    static void AddArc() { MapObjects->Add(new T_Arc(90, 290, 110, 310, 110, 300, 100, 310, 1.3, 0, 0, clBlack)); }

    QStringList hints;
};

using TExport = std::function<bool(const QString& File, QString* Error)>;

// The tool's last line on standard error.
QByteArray LastLineOf(const QByteArray& Errors)
{
    // Trimming first matters: "a\nb\n" split as it stands would end in an empty piece, and the
    // last line would come out empty instead of "b".
    const QList<QByteArray> lines = Errors.trimmed().split('\n');
    return lines.isEmpty() ? QByteArray() : lines.last();
}

// The list of kinds shared by the SWING and TANGO messages in both the in-process and the tool
// test; it follows "mapa nie zawiera ".
const QString EveryKind = QStringLiteral("punktów, symboli, linii, łuków ani tekstów");

} // namespace

// Runs a table of maps and exports through the same checks. Some maps are empty, others hold
// objects of kinds the format passes over, which must count as nothing too. The last two cases
// choose no parcels and differ in the line's name: without a name the map has no parcel to offer,
// with "12/3" it has one and the message blames the choice instead.
TEST_F(ExportOfNothingSays, EveryExportSaysWhatTheMapLacksAndWritesNoFile)
{
    const struct {
        const char* name;
        // A plain function pointer, so the fill lambdas must capture nothing; they reach the map
        // through the fixture's static functions.
        void (*Fill)();
        TExport Export;
        const char* file;
        QString why;
    } cases[] = {
        {"DXF of an empty map", [] {}, [](const QString& f, QString* e) { return ExportMapToDxf(f, dxfAll, e); },
         "out.dxf", QStringLiteral("mapa nie zawiera punktów, linii, łuków, symboli ani tekstów")},
        {"DXF of the active layer, the line on another",
         [] {
             // The line goes on layer 1 while the active layer stays empty, so the message must
             // speak of the layer and not of the map. The loop below empties MapObjects but does
             // not touch MapLayers.
             MapLayers->Add(new T_Layer(1, QStringLiteral("DROGI"), clBlack, 0, 1.3, 0, false));
             AddLine(1);
         },
         [](const QString& f, QString* e) { return ExportMapToDxf(f, dxfActiveLayer, e); }, "out.dxf",
         QStringLiteral("warstwa aktywna nie zawiera punktów, linii, łuków, symboli ani tekstów")},
        {"DGN of a free point and an arc",
         [] {
             AddFreePoint();
             AddArc();
         },
         [](const QString& f, QString* e) { return ExportDgn(f, 0, 0, e); }, "out.dgn",
         QStringLiteral("mapa nie zawiera linii, symboli ani tekstów")},
        {"SHP of a point, a symbol and a text",
         [] {
             AddFreePoint();
             AddSymbol("101");
             AddText();
         },
         [](const QString& f, QString* e) {
             // Passes all objects of the map, so the missing line cannot be put down to a narrow
             // selection.
             return ExportShp(f, std::vector<T_Node*>(MapObjects->begin(), MapObjects->end()), e);
         },
         "out.shp", QStringLiteral("mapa nie zawiera linii")},
        {"SWING of an empty map", [] {}, [](const QString& f, QString* e) { return ExportSwing(f, e); }, "out.swg",
         QStringLiteral("mapa nie zawiera ") + EveryKind},
        {"SWDE of a symbol, a text and an arc",
         [] {
             AddSymbol("101");
             AddText();
             AddArc();
         },
         [](const QString& f, QString* e) { return ExportSwde(f, e); }, "out.swd",
         QStringLiteral("mapa nie zawiera punktów ani linii")},
        {"TANGO of an empty map", [] {}, [](const QString& f, QString* e) { return ExportTango(f, e); }, "out.tng",
         QStringLiteral("mapa nie zawiera ") + EveryKind},
        {"GEO-MAP of a free point and K-1 symbols without a table",
         [] {
             // Neither 515 nor 203 begins with 1, so both symbols fail the rule the message
             // quotes, and the free point does not count as content either.
             AddFreePoint();
             AddSymbol("515");
             AddSymbol("203");
         },
         [](const QString& f, QString* e) { return ExportGeoMap(f, e); }, "out.gmp",
         QStringLiteral("mapa nie zawiera linii ani tekstów, a żaden jej symbol nie ma kodu punktu GEO-MAP (liczby "
                        "zaczynającej się od 1; kody K-1 przekodowuje tabela symboli Sym2Gmap.tkd)")},
        {"EWMAPA of a free point", [] { AddFreePoint(); },
         [](const QString& f, QString* e) {
             return ExportEwmapa(f, QStringLiteral("LINIE"), QStringLiteral("TEKSTY"), false, -1, e);
         },
         "out.ewm", QStringLiteral("mapa nie zawiera linii, łuków, symboli ani tekstów")},
        {"EWMAPA parcels of a map without a named line", [] { AddLine(); },
         [](const QString& f, QString* e) { return ExportEwmapaParcels(f, QString(), QString(), {}, e); }, "out.dzk",
         QStringLiteral("mapa nie zawiera działek (linii z nazwą)")},
        {"EWMAPA parcels, none chosen", [] { AddLine()->Name = QStringLiteral("12/3"); },
         [](const QString& f, QString* e) { return ExportEwmapaParcels(f, QString(), QString(), {}, e); }, "out.dzk",
         QStringLiteral("nie wybrano żadnej działki")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one global map; objects left from the case before could give the export
        // something to write.
        MapObjects->RemoveList();
        hints.clear();
        c.Fill();
        const QString file = home->File(QLatin1String(c.file));
        // Taken after the map is filled and right before the export, so a difference later can
        // come from the export alone.
        const QStringList before = Files();
        QString error;
        EXPECT_FALSE(c.Export(file, &error));
        const QString said = QStringLiteral("Nie zapisano pliku ") + file + QStringLiteral(": ") + c.why;
        EXPECT_EQ(error, said);
        // Comparing the whole list also catches a message given twice or a second one beside it.
        EXPECT_EQ(hints, QStringList{said});
        // The helper must recognise the finished sentence, file name and reason included, as one
        // of this kind.
        EXPECT_TRUE(IsNothingToWriteText(error));
        // Files() lists hidden entries too, so a temporary whose name begins with a dot would show
        // up here.
        EXPECT_EQ(Files(), before) << "no file, no temporary";
    }
}

// Nothing to write leaves an earlier file of the name as it was.
TEST_F(ExportOfNothingSays, AnEarlierFileStaysAsItWas)
{
    // A text is something SWDE does not write, so the map is not empty and yet the export has
    // nothing to put in the file.
    AddText();
    // The old content is no SWDE data; if the export opened the file for writing before finding
    // nothing, these bytes would be gone.
    const QString file = Write(QStringLiteral("out.swd"), "old\r\n");
    QString error;
    EXPECT_FALSE(ExportSwde(file, &error));
    EXPECT_EQ(Bytes(file), QByteArray("old\r\n"));
    EXPECT_TRUE(fulldisk::Temporaries(home->Path()).isEmpty());
}

// A GEO-MAP export that writes other objects leaves out the symbols whose
// codes are no point codes of the format and says how many, with the noun
// form the number takes.
TEST_F(ExportOfNothingSays, GeoMapSaysHowManySymbolsItLeftOut)
{
    // The second case leaves out one symbol and expects the singular wording; the third keeps
    // 1101, leaves out 203 and 515a, and so expects the number 2 with 203 named as the first.
    const struct {
        std::vector<const char*> codes;
        // Empty means that no hint at all is expected.
        QString said; // after "Plik FILE zapisano bez "
    } cases[] = {
        {{"1101"}, QString()},
        {{"515"},
         QStringLiteral("1 symbolu: jego kod („515”) nie jest kodem punktu GEO-MAP (liczbą zaczynającą się od 1)")},
        {{"1101", "203", "515a"},
         QStringLiteral("2 symboli: ich kody (pierwszy: „203”) nie są kodami punktów GEO-MAP (liczbami zaczynającymi "
                        "się od 1)")},
    };
    // The cases write to the same name, so from the second on the export replaces the file of the
    // case before.
    const QString file = home->File(QStringLiteral("out.gmp"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codes.size());
        MapObjects->RemoveList();
        hints.clear();
        // The line gives the export something to write even when no symbol qualifies; without it
        // the 515 case would end as an export of nothing.
        AddLine();
        double x = 100;
        // x grows before it is passed, so three codes land at 110, 120 and 130.
        for (const char* code : c.codes)
            AddSymbol(code, x += 10);
        QString error;
        // Stops here on failure, since the checks below read the file.
        ASSERT_TRUE(ExportGeoMap(file, &error)) << error.toStdString();
        const QByteArray written = Bytes(file);
        // The string_view makes the comparison go by characters; two const char pointers would be
        // compared by address.
        const auto kept = std::count(c.codes.begin(), c.codes.end(), std::string_view("1101"));
        // The line break before the star and the space after the code tie the match to a whole
        // code at the start of a line. In the third case one such record is expected out of three
        // symbols.
        EXPECT_EQ(written.count("\r\n*1101 "), qsizetype(kept));
        if (c.said.isEmpty())
            EXPECT_EQ(hints, QStringList());
        else
            EXPECT_EQ(hints, QStringList{QStringLiteral("Plik ") + file + QStringLiteral(" zapisano bez ") + c.said
                                         + QStringLiteral("; kody K-1 przekodowuje tabela symboli Sym2Gmap.tkd")});
    }
}

// The map tool: every export verb of a map holding nothing it writes ends
// with 1 and says, on its last line, which file was not written and why;
// nothing is left where the file would have gone.
TEST(ExportOfNothingSaysTool, TheToolEndsWithOneAndLeavesNoFile)
{
    QTemporaryDir dir;
    const QString tool = ToolPath();
    // Starts at a value that is not success, so a first run that never set it would fail the
    // check.
    int rc = -1;
    const QString empty = dir.filePath(QStringLiteral("empty.tvd")), lines = dir.filePath(QStringLiteral("lines.tvd")),
                  points = dir.filePath(QStringLiteral("points.tvd")), mixed = dir.filePath(QStringLiteral("mixed.tvd"));
    // Zero objects give the empty map; the runs below make one of lines, a mixed one and one of
    // points, and each must succeed before the exports can mean anything.
    RunCommand(tool, {QStringLiteral("gen"), QStringLiteral("0"), empty}, QByteArray(), &rc);
    ASSERT_EQ(rc, 0);
    RunCommand(tool, {QStringLiteral("gen"), QStringLiteral("10"), lines, QStringLiteral("--lines")}, QByteArray(), &rc);
    ASSERT_EQ(rc, 0);
    RunCommand(tool, {QStringLiteral("gen"), QStringLiteral("200"), mixed}, QByteArray(), &rc);
    ASSERT_EQ(rc, 0);
    const QString pointFile = dir.filePath(QStringLiteral("points.txt"));
    // The numbers are 1 and 2, which is why the range "7 9" in the table below selects no point.
    ASSERT_TRUE(fulldisk::WriteAll(pointFile, "1 5000.00 6000.00 10.0\r\n2 5010.00 6000.00 11.0\r\n"));
    RunCommand(tool, {QStringLiteral("import-text-points"), pointFile, points, QStringLiteral("--template"), QStringLiteral("nxyh")},
               QByteArray(), &rc);
    ASSERT_EQ(rc, 0);

    const QString out = dir.filePath(QStringLiteral("out"));
    // The maps are chosen to lack what the verb writes: points for formats that want lines, lines
    // for those that want numbered points, named parcels or a raster.
    const struct {
        const char* verb;
        QString map;
        const char* target; // in the folder "out"
        QStringList options;
        QString said; // the last line, after "tvdtool: "; "FILE" stands for the target
        QStringList none; // what must not be there afterwards
    } cases[] = {
        {"export-dxf", empty, "a.dxf", {},
         QStringLiteral("Nie zapisano pliku FILE: mapa nie zawiera punktów, linii, łuków, symboli ani tekstów"), {"a.dxf"}},
        {"export-dgn", points, "a.dgn", {},
         QStringLiteral("Nie zapisano pliku FILE: mapa nie zawiera linii, symboli ani tekstów"), {"a.dgn"}},
        {"export-shp", points, "a.shp", {}, QStringLiteral("Nie zapisano pliku FILE: mapa nie zawiera linii"),
         {"a.shp", "a.shx", "a.dbf"}},
        {"export-swing", empty, "a.swg", {}, QStringLiteral("Nie zapisano pliku FILE: mapa nie zawiera ") + EveryKind,
         {"a.swg"}},
        {"export-swde", empty, "a.swd", {}, QStringLiteral("Nie zapisano pliku FILE: mapa nie zawiera punktów ani linii"),
         {"a.swd"}},
        {"export-tango", empty, "a.tng", {}, QStringLiteral("Nie zapisano pliku FILE: mapa nie zawiera ") + EveryKind,
         {"a.tng"}},
        {"export-geomap", points, "a.gmp", {},
         QStringLiteral("Nie zapisano pliku FILE: mapa nie zawiera linii ani tekstów, a żaden jej symbol nie ma kodu "
                        "punktu GEO-MAP (liczby zaczynającej się od 1; kody K-1 przekodowuje tabela symboli "
                        "Sym2Gmap.tkd)"),
         {"a.gmp"}},
        {"export-ewmapa", points, "a.ewm", {QStringLiteral("--layers")},
         QStringLiteral("Nie zapisano pliku FILE: mapa nie zawiera linii, łuków, symboli ani tekstów"),
         {"a.ewm", "a.wrs"}},
        {"export-ewmapa-parcels", lines, "a.dzk", {},
         QStringLiteral("Nie zapisano pliku FILE: mapa nie zawiera działek (linii z nazwą)"), {"a.dzk"}},
        {"export-points", lines, "a.txt", {},
         QStringLiteral("Nie zapisano pliku FILE: nie wybrano żadnego punktu z numerem"), {"a.txt"}},
        {"export-points", points, "a.txt", {QStringLiteral("--range"), QStringLiteral("7 9")},
         QStringLiteral("Nie zapisano pliku FILE: nie wybrano żadnego punktu z numerem"), {"a.txt"}},
        {"export-zentrix", lines, "", {},
         QStringLiteral("Nie zapisano punktów do tabeli FILE: nie wybrano żadnego punktu z numerem"), {"POINTS.DB"}},
        {"export-bmp", lines, "a", {}, QStringLiteral("Nie zapisano pliku FILE.bmp: mapa nie zawiera rastra"),
         {"a.bmp", "a.bpw"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.verb) + " " + QFileInfo(c.map).fileName().toStdString());
        // A fresh folder for each case, so what is found in it afterwards comes from this run.
        QDir(out).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(out));
        // An empty target stands for the folder itself, as export-zentrix is given a folder and
        // names its table in it.
        const QString target = c.target[0] ? QDir(out).filePath(QLatin1String(c.target)) : out;
        QByteArray errors;
        EXPECT_EQ(fulldisk::RunProgram(tool, QStringList{QLatin1String(c.verb), c.map, target} + c.options, &errors), 1);
        QString said = c.said;
        // Done on a copy because the table is const. For export-bmp the target has no extension,
        // so "FILE.bmp" becomes the path of "a" followed by ".bmp".
        said.replace(QStringLiteral("FILE"), target);
        // The tool's output is bytes in the local encoding, so it is decoded before the Polish
        // letters are compared.
        EXPECT_EQ(QString::fromLocal8Bit(LastLineOf(errors)), QStringLiteral("tvdtool: ") + said) << errors.constData();
        for (const QString& name : c.none)
            EXPECT_FALSE(QFileInfo::exists(QDir(out).filePath(name))) << name.toStdString();
        // Wider than the names above: it also finds temporaries, hidden files and subfolders.
        EXPECT_TRUE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }

    // What was left out of a file that was written is said too: the K-1
    // symbols of the mixed map without the table of GEO-MAP codes.
    QByteArray errors;
    // The folder is still there, as the last pass of the loop made it anew and found it empty.
    const QString gmp = QDir(out).filePath(QStringLiteral("mixed.gmp"));
    // Leaving some symbols out is no failure: the file is written and the tool ends with 0.
    EXPECT_EQ(fulldisk::RunProgram(tool, {QStringLiteral("export-geomap"), mixed, gmp}, &errors), 0);
    // Looks for the beginning of the sentence anywhere in the output, since the number of symbols
    // left out depends on what gen put into the map.
    EXPECT_TRUE(QString::fromLocal8Bit(errors).contains(QStringLiteral("tvdtool: Plik ") + gmp + QStringLiteral(" zapisano bez ")))
        << errors.constData();
    EXPECT_FALSE(ReadBytes(gmp).isEmpty());
}
