// The SHP export read by GDAL (ogrinfo) and its table header by python3;
// the SHP import of shapefiles made by GDAL (ogr2ogr) from WKT. The oracle
// tests skip when the tools are missing.
#include "document/Globals.h"
#include "document/io/Storage.h"
#include "document/objects/Tfreept.h"
#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "formats/shp/ShpReader.h"
#include "formats/shp/ShpWriter.h"
#include "platform/UserPrompt.h"
#include "platform/NearlyFullDisk.h"
#include "support/TestSupport.h"
#include "support/ObjectsOf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The vector holds the same pointers as MapObjects, in list order, so it is good for the moment
// only: the tests call this again for each export, after their changes to the map.
std::vector<T_Node*> AllObjects()
{
    return std::vector<T_Node*>(MapObjects->begin(), MapObjects->end());
}

// Points are given as map X (north), then Y (east), the reverse of a shapefile's own order. The
// line goes to the end of MapObjects, so the order of the calls is the order of the records an
// export writes.
T_Line* AddLine(std::initializer_list<std::pair<double, double>> points)
{
    auto* line = new T_Line(0, 0, 0, clBlack, 5, 2.5);
    for (auto [x, y] : points)
        line->AddPoint(x, y);
    MapObjects->Add(line);
    return line;
}

// The column names, types, widths and decimals of a .dbf, read by python3
// from the header's field descriptors; the record count first.
const char* const DbfHeaderScript = R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
count, header_len = struct.unpack('<IH', data[4:10])
print(count)
pos = 32
while data[pos] != 0x0D:
    name, kind, width, decimals = struct.unpack('<11sc4xBB14x', data[pos:pos + 32])
    print(name.rstrip(b'\0').decode(), kind.decode(), width, decimals)
    pos += 32
)";

// Name, type and width as the python3 script prints them, without the decimals, which are 0
// throughout: "IDG N 11" is compared as "IDG N 11 0". The whole list is compared at once, so the
// order of the entries counts.
const char* const Columns[] = {
    "IDG N 11",     "Nr C 32",       "KODK1 C 32",    "IDW C 50",     "IDP C 50",     "IDWOJ N 3",
    "IDPOW N 4",    "IDGMI N 4",     "IDMIA N 9",     "IDOUL N 9",    "IDUNR N 9",    "OUL C 250",
    "OBR C 250",    "DNR C 250",     "UNR C 50",      "ROKBUDOW N 4", "IDSTA N 5",    "IDZRD N 5",
    "IDMAT N 5",    "IDWYH N 19",    "IDWYV N 19",    "IDSRED N 4",   "RAG N 19",     "RAD N 19",
    "GPOS N 19",    "IDFUN C 25",    "IDOBU N 4",     "IDPRZ N 4",    "KODK1CYF N 5", "KODK1LIT C 3",
    "KODG7CYF N 3", "KODG7LIT C 3",  "KERG C 50",     "IDNAZ N 5",    "KATOBR N 19",  "LIC N 4",
    "DATAUO N 32",  "DATAOM N 32",   "DLUGOSC N 19",  "UWAGI C 250",  "IDOWL N 5",    "IDOAD N 5",
    "IDSIEC C 2",
};

// Fixture for the export and import tests: its helpers work on the global map and on files under
// home. Those that return a value check with EXPECT, as ASSERT needs a void function, so a test
// goes on after a helper has failed.
class Shp : public GlobalStateTest {
protected:
    // Exports what MapObjects holds at the call. The path comes back even when the export failed;
    // the failure is recorded with the export's own reason.
    QString Export(const QString& name = QStringLiteral("out.shp"))
    {
        const QString path = home->File(name);
        QString error;
        EXPECT_TRUE(ExportShp(path, AllObjects(), &error)) << error.toStdString();
        return path;
    }
    // Gives the record count first and then one text per column, in file order. The caller makes
    // sure beforehand that python3 is there.
    QStringList DbfHeader(const QString& dbf)
    {
        // Starting from -1 keeps a program that did not run from passing for one that ended with
        // 0.
        int code = -1;
        const QByteArray out = RunCommand(QStringLiteral("python3"), {QStringLiteral("-c"), QLatin1String(DbfHeaderScript), dbf},
                                          QByteArray(), &code);
        EXPECT_EQ(code, 0);
        return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // A shapefile made by ogr2ogr from one WKT geometry a feature.
    QString FromWkt(const QString& name, const QString& type, const QStringList& wkts)
    {
        // The name serves both files, and as the import names its layer after the .shp, it also
        // decides the layer the tests look for.
        const QString csv = home->File(name + QStringLiteral(".csv"));
        QFile f(csv);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // GDAL's CSV driver takes a column called WKT as the geometry.
        f.write("id,WKT\n");
        // The geometry stands in quotes because its commas would otherwise split it into several
        // columns: LINESTRING (0 0,1 1) has one already.
        for (int i = 0; i < wkts.size(); ++i)
            f.write(QStringLiteral("%1,\"%2\"\n").arg(i + 1).arg(wkts[i]).toUtf8());
        // Closing flushes the text to disk before ogr2ogr, another process, opens it.
        f.close();
        const QString shp = home->File(name + QStringLiteral(".shp"));
        int code = -1;
        // The type is forced with -nlt, so the Z, M and ZM kinds of shapefile are made as asked
        // and not as GDAL would choose from the data.
        RunCommand(QStringLiteral("ogr2ogr"), {QStringLiteral("-f"), QStringLiteral("ESRI Shapefile"), shp, csv,
                                               QStringLiteral("-nlt"), type},
                   QByteArray(), &code);
        EXPECT_EQ(code, 0) << name.toStdString();
        return shp;
    }
    // For imports that should go through in silence: no message is scripted, and the prompt must
    // have no failure to report afterwards.
    void Import(const QString& path)
    {
        ScriptedPrompt quiet;
        ScopedPrompt scope(quiet);
        EXPECT_TRUE(ImportShp(path));
        EXPECT_TRUE(quiet.Failures().isEmpty()) << quiet.Failures().join(QLatin1Char('\n')).toStdString();
    }
    // The ASSERT inside leaves this helper alone; the calling test runs on with its next check.
    static void ExpectVertices(const T_Line* line, std::vector<std::pair<double, double>> expected)
    {
        // The counts must agree first, since the loop indexes the expected vertices by the line's
        // own count.
        ASSERT_EQ(line->Count(), int(expected.size()));
        for (int i = 0; i < line->Count(); ++i) {
            EXPECT_DOUBLE_EQ(line->GetPoint(i).X, expected[std::size_t(i)].first) << "vertex " << i;
            EXPECT_DOUBLE_EQ(line->GetPoint(i).Y, expected[std::size_t(i)].second) << "vertex " << i;
        }
    }
};

} // namespace

TEST_F(Shp, GdalReadsOnePolylinePerLineEastFirstWithItsRecordNumber)
{
    if (!HaveProgram(QStringLiteral("ogrinfo")))
        GTEST_SKIP() << "GDAL missing";
    // A free point is put between the two lines to show that the record numbers count lines and
    // not map objects: the second line is the third object, yet its IDG must be 2.
    AddLine({{5000, 3000}, {5010, 3000}});
    MapObjects->Add(new T_Free_Point(QStringLiteral("1"), 1, 1, 0, QString(), 0, clBlack));
    AddLine({{5000.25, 3000.5}, {5001, 3002}, {5003, 3001}});
    Export(QStringLiteral("drogi.shp"));
    const QString text = QString::fromUtf8(
        RunCommand(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), home->File(QStringLiteral("drogi.shp"))}));
    EXPECT_TRUE(text.contains(QStringLiteral("Geometry: Line String"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Feature Count: 2"))) << text.toStdString();
    // MultilineOption lets ^ and $ match at every line of the ogrinfo listing, so each geometry is
    // caught by itself.
    const QRegularExpression geometry(QStringLiteral("^\\s+(LINESTRING \\(.*\\))$"), QRegularExpression::MultilineOption);
    QStringList geometries;
    for (auto it = geometry.globalMatch(text); it.hasNext();)
        geometries << it.next().captured(1);
    // East comes first in the file: the map point X 5000, Y 3000 is listed as "3000 5000".
    EXPECT_EQ(geometries, (QStringList{QStringLiteral("LINESTRING (3000 5000,3000 5010)"),
                                       QStringLiteral("LINESTRING (3000.5 5000.25,3002 5001,3001 5003)")}));
    // GDAL reports a whole-number column as Integer or Integer64 depending on its width, and
    // either will do here.
    const QRegularExpression idg(QStringLiteral("IDG \\(Integer(?:64)?\\) = (\\d+)"));
    QStringList ids;
    for (auto it = idg.globalMatch(text); it.hasNext();)
        ids << it.next().captured(1);
    EXPECT_EQ(ids, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // The other columns stay empty.
    EXPECT_TRUE(text.contains(QStringLiteral("KODK1 (String) = (null)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("DATAUO (Real) = (null)"))) << text.toStdString();
}

TEST_F(Shp, TheTableHasTheFortyThreeColumnsInOrder)
{
    if (!HaveProgram(QStringLiteral("python3")))
        GTEST_SKIP() << "python3 missing";
    // Two sizes of map show that the record count follows the lines while the columns stay the
    // same.
    for (int lines : {1, 3}) {
        // Without this the second round would still hold the first round's line and export four
        // instead of three.
        MapObjects->RemoveList();
        for (int i = 0; i < lines; ++i)
            AddLine({{double(i), 0}, {double(i), 1}});
        Export();
        const QStringList header = DbfHeader(home->File(QStringLiteral("out.dbf")));
        // The count is read with front() next, which needs a list that is not empty.
        ASSERT_FALSE(header.isEmpty());
        EXPECT_EQ(header.front(), QString::number(lines));
        QStringList expected;
        for (const char* c : Columns)
            expected << QLatin1String(c) + QStringLiteral(" 0");
        EXPECT_EQ(header.mid(1), expected);
    }
}

// A shapefile of no shape is no export: a map without lines writes none of
// the three files, says so, and the files of an earlier export stay.
TEST_F(Shp, AMapWithoutLinesWritesNoShapefile)
{
    // The map is not empty: a point alone must be refused in the same way as nothing at all,
    // because only lines become shapes.
    MapObjects->Add(new T_Free_Point(QStringLiteral("1"), 1, 1, 0, QString(), 0, clBlack));
    QString error;
    EXPECT_FALSE(ExportShp(home->File(QStringLiteral("out.shp")), AllObjects(), &error));
    EXPECT_EQ(error, QStringLiteral("Nie zapisano pliku ") + home->File(QStringLiteral("out.shp"))
                         + QStringLiteral(": mapa nie zawiera linii"));
    for (const char* ext : {"shp", "shx", "dbf"})
        EXPECT_FALSE(QFile::exists(home->File(QStringLiteral("out.") + QLatin1String(ext)))) << ext;

    // Now a good export comes first, so that the refused one after it has files it could damage.
    AddLine({{0, 0}, {1, 1}});
    Export();
    // The table's bytes are kept for comparison; that the file still exists would not show whether
    // it had been rewritten.
    const QByteArray dbf = ReadBytes(home->File(QStringLiteral("out.dbf")));
    MapObjects->RemoveList();
    MapObjects->Add(new T_Free_Point(QStringLiteral("1"), 1, 1, 0, QString(), 0, clBlack));
    EXPECT_FALSE(ExportShp(home->File(QStringLiteral("out.shp")), AllObjects()));
    EXPECT_EQ(ReadBytes(home->File(QStringLiteral("out.dbf"))), dbf);
    EXPECT_TRUE(QFile::exists(home->File(QStringLiteral("out.shx"))));
}

// Every ring and every part is a line of its own, with all its vertices:
// joined, the rings of a polygon would draw sides that bound nothing.
TEST_F(Shp, ShpRingsAndPartsAreLinesOfTheirOwn)
{
    if (!HaveProgram(QStringLiteral("ogr2ogr")))
        GTEST_SKIP() << "GDAL missing";
    using Ring = std::vector<std::pair<double, double>>; // map X (north), Y (east)
    // The WKT gives east before north, while the expected vertices are in map order: the WKT point
    // 3 4 is expected as {4, 3}. Heights and measures of the Z, M and ZM cases are dropped, so
    // LINESTRING Z (1 2 3,4 5 6) gives {2, 1} and {5, 4}.
    struct Case {
        const char* name;
        const char* type;
        const char* wkt;
        std::vector<Ring> lines;
    } cases[] = {
        {"multi", "MULTILINESTRING", "MULTILINESTRING ((0 0,1 1),(2 2,3 4,5 6))", {{{0, 0}, {1, 1}}, {{2, 2}, {4, 3}, {6, 5}}}},
        // The outer ring clockwise and the hole anticlockwise, as the
        // format keeps them.
        {"hole", "POLYGON", "POLYGON ((0 0,0 10,10 10,10 0,0 0),(2 2,4 2,4 4,2 4,2 2))",
         {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, {{2, 2}, {2, 4}, {4, 4}, {4, 2}, {2, 2}}}},
        {"twoparcels", "MULTIPOLYGON",
         "MULTIPOLYGON (((0 0,0 10,10 10,10 0,0 0)),((20 0,20 10,30 10,30 0,20 0),(22 2,24 2,24 4,22 4,22 2)))",
         {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
          {{0, 20}, {10, 20}, {10, 30}, {0, 30}, {0, 20}},
          {{2, 22}, {2, 24}, {4, 24}, {4, 22}, {2, 22}}}},
        {"z", "LINESTRING25D", "LINESTRING Z (1 2 3,4 5 6)", {{{2, 1}, {5, 4}}}},
        {"m", "LINESTRINGM", "LINESTRING M (1 2 3,4 5 6)", {{{2, 1}, {5, 4}}}},
        {"zm", "POLYGONZM", "POLYGON ZM ((0 0 1 2,0 10 1 2,10 10 1 2,0 0 1 2))", {{{0, 0}, {10, 0}, {10, 10}, {0, 0}}}},
    };
    // Imported lines take the active colour, which is set here to a known value to be compared
    // below.
    ActiveColor = RGBColor(0, 0, 255);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ObjectsOf collects from the whole map, so lines left from the case before would spoil
        // the count.
        MapObjects->RemoveList();
        Import(FromWkt(QLatin1String(c.name), QLatin1String(c.type), {QLatin1String(c.wkt)}));
        const auto lines = ObjectsOf<T_Line>();
        // A wrong number of lines stops the test here, before c.lines is indexed by the lines
        // found.
        ASSERT_EQ(lines.size(), c.lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            ExpectVertices(lines[i], c.lines[i]);
            // The layer is checked through its name, since its number depends on the layers
            // already in the map.
            EXPECT_EQ(LayerNameByNumber(lines[i]->LayerNumber), QLatin1String(c.name));
            // A shapefile carries neither a line width nor a line code, so these are the import's
            // own fixed values.
            EXPECT_DOUBLE_EQ(lines[i]->Width, 1.3);
            EXPECT_EQ(lines[i]->LineCode, 0);
            EXPECT_EQ(lines[i]->Color(), RGBColor(0, 0, 255));
        }
    }
}

TEST_F(Shp, PointsArePassedOverAndTheLayerIsTheNameUpToItsFirstDot)
{
    if (!HaveProgram(QStringLiteral("ogr2ogr")))
        GTEST_SKIP() << "GDAL missing";
    // Points only: nothing read, refused naming the file, and no layer made.
    const QString points = FromWkt(QStringLiteral("my.roads"), QStringLiteral("POINT"), {QStringLiteral("POINT (1 2)")});
    {
        // The refusal is scripted with its full path; Done() then shows that the message really
        // came, and Failures() that nothing unexpected did.
        ScriptedPrompt prompt;
        prompt.ExpectMessage(QStringLiteral("W pliku %1 nie ma niczego, co można wczytać")
                                 .arg(QDir::toNativeSeparators(points)));
        ScopedPrompt scope(prompt);
        EXPECT_FALSE(ImportShp(points));
        EXPECT_TRUE(prompt.Done());
        EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(MapObjects->Count(), 0);
    // Counted after the refused import and before the good one, so the later "before + 1" measures
    // the good one alone.
    const int before = MapLayers->Count();
    // A result below 1 means that there is no layer "my": the file of points has left none behind.
    EXPECT_LT(FindOrAddLayer(QStringLiteral("my"), false, 0), 1);
    // Two features, and a name that gives "my" again: both lines must land in one new layer, not
    // in one apiece.
    Import(FromWkt(QStringLiteral("my.paths"), QStringLiteral("LINESTRING"),
                   {QStringLiteral("LINESTRING (0 0,1 1)"), QStringLiteral("LINESTRING (2 2,3 3)")}));
    ASSERT_EQ(ObjectsOf<T_Line>().size(), 2u);
    EXPECT_EQ(LayerNameByNumber(ObjectsOf<T_Line>()[1]->LayerNumber), QStringLiteral("my"));
    EXPECT_EQ(LayerNameByNumber(ObjectsOf<T_Line>()[0]->LayerNumber), QStringLiteral("my"));
    EXPECT_EQ(MapLayers->Count(), before + 1);
}

TEST_F(Shp, OurExportReadsBackThroughAPolishPathAsOneUndoStep)
{
    AddLine({{5000, 3000}, {5010, 3000}, {5010, 3020}});
    AddLine({{1, 2}, {3, 4}});
    // The folder has Polish letters and a blank in its name, which must survive both the export
    // and the import.
    ASSERT_TRUE(QDir(home->Path()).mkdir(QStringLiteral("mapy łąk")));
    const QString path = Export(QStringLiteral("mapy łąk/drogi gminne.shp"));
    EXPECT_TRUE(QFile::exists(home->File(QStringLiteral("mapy łąk/drogi gminne.dbf"))));
    MapObjects->RemoveList();
    // The lines added above are forgotten here, so that the single Undo below can only be about
    // the import.
    UndoList->Clear();
    Import(path);
    const auto lines = ObjectsOf<T_Line>();
    ASSERT_EQ(lines.size(), 2u);
    ExpectVertices(lines[0], {{5000, 3000}, {5010, 3000}, {5010, 3020}});
    ExpectVertices(lines[1], {{1, 2}, {3, 4}});
    EXPECT_EQ(LayerNameByNumber(lines[0]->LayerNumber), QStringLiteral("drogi gminne"));
    // One step takes back both lines together; undone one at a time, a line would remain.
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), 0);
}

TEST_F(Shp, ShapesTheFilesCannotHoldAreCountedAndTold)
{
    AddLine({{0, 0}, {1, 1}});
    AddLine({{2, 2}, {3, 3}});
    AddLine({{4, 4}, {5, 5}});
    const QString path = Export();
    // The second record's offset points far past the end of the .shp.
    QFile shx(home->File(QStringLiteral("out.shx")));
    // ReadWrite keeps the rest of the index in place; WriteOnly alone would empty the file on
    // opening.
    ASSERT_TRUE(shx.open(QIODevice::ReadWrite));
    // The index has a 100-byte header and then 8 bytes a record, so the second record starts at
    // byte 108, with its offset in the first four.
    ASSERT_TRUE(shx.seek(100 + 8));
    // Offsets are big-endian counts of 16-bit words: 0x10000000 is 268435456 words, or 536870912
    // bytes.
    shx.write(QByteArray("\x10\x00\x00\x00", 4));
    shx.close();
    MapObjects->RemoveList();
    ScriptedPrompt prompt;
    prompt.ExpectMessage(QStringLiteral("Nie udało się odczytać 1 obiektu pliku SHP ") + path + QStringLiteral("."));
    {
        ScopedPrompt scope(prompt);
        // One unreadable shape does not fail the import, as the others have been read.
        EXPECT_TRUE(ImportShp(path));
    }
    EXPECT_TRUE(prompt.Done());
    EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
    const auto lines = ObjectsOf<T_Line>();
    ASSERT_EQ(lines.size(), 2u);
    // The middle line is left out, so the second line found is the third one written.
    ExpectVertices(lines[1], {{4, 4}, {5, 5}});
}

// A .shp cut short (a copy broken off) beside its whole index: the records
// the index finds whole in it are read, and the file is said to be cut,
// with how many records it lacks; a cut before the first whole record
// gives nothing, said with the cut.
TEST_F(Shp, CutShpWithItsIndexWholeReadsItsWholeRecords)
{
    AddLine({{0, 0}, {1, 1}});
    AddLine({{2, 2}, {3, 3}});
    AddLine({{4, 4}, {5, 5}});
    const QString path = Export();
    const QByteArray whole = ReadBytes(path);
    // Each record: 8 bytes of head, the type, the box, the counts, one part
    // start and two points.
    const qsizetype record = 8 + 4 + 32 + 4 + 4 + 4 + 2 * 16;
    // A record comes to 88 bytes, and three with the 100-byte header to 364. The sizes in the
    // messages below rest on this sum.
    ASSERT_EQ(whole.size(), 100 + 3 * record);
    // The three cuts fall in different records: 363 bytes lack the last byte of the third, 238
    // (100 + 88 + 50) end inside the second, and 150 end inside the first.
    const struct {
        qsizetype size;
        int lines;
        const char* told; // after the file's name
    } cases[] = {
        {whole.size() - 1, 2, " jest niepełny (ma 363 z 364 B, brak w nim 1 z 3 rekordów). Wczytano tylko to, co w nim całe: 2 obiekty."},
        {100 + record + 50, 1, " jest niepełny (ma 238 z 364 B, brak w nim 2 z 3 rekordów). Wczytano tylko to, co w nim całe: 1 obiekt."},
        {150, 0, " jest niepełny (ma 150 z 364 B, brak w nim 3 z 3 rekordów). Wczytano tylko to, co w nim całe: 0 obiektów."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        MapObjects->RemoveList();
        // Each case is cut from the whole bytes in memory, not from the file the last case
        // shortened. The index beside it is left alone.
        QFile shp(path);
        ASSERT_TRUE(shp.open(QIODevice::WriteOnly | QIODevice::Truncate));
        shp.write(whole.left(c.size));
        shp.close();
        ScriptedPrompt prompt;
        const QString told = QStringLiteral("Plik ") + QDir::toNativeSeparators(path) + QString::fromUtf8(c.told);
        prompt.ExpectMessage(told);
        {
            ScopedPrompt scope(prompt);
            EXPECT_EQ(ImportShp(path), c.lines > 0);
        }
        EXPECT_TRUE(prompt.Done());
        // One message must tell everything: with no line read, the notice of the cut and that of
        // nothing to read come together in a single text.
        ASSERT_EQ(prompt.Shown().size(), 1);
        if (c.lines > 0)
            EXPECT_EQ(prompt.Shown()[0], told);
        else
            EXPECT_TRUE(prompt.Shown()[0].contains(QStringLiteral("nie ma niczego, co można wczytać")))
                << prompt.Shown()[0].toStdString();
        const auto lines = ObjectsOf<T_Line>();
        ASSERT_EQ(lines.size(), std::size_t(c.lines));
        // The last line read tells where reading stopped: (2,2) to (3,3) when two records were
        // whole, (0,0) to (1,1) when one was.
        if (c.lines > 0)
            ExpectVertices(lines.back(), {{c.lines == 2 ? 2.0 : 0.0, c.lines == 2 ? 2.0 : 0.0},
                                          {c.lines == 2 ? 3.0 : 1.0, c.lines == 2 ? 3.0 : 1.0}});
    }
}

TEST_F(Shp, AFileThatCannotBeOpenedOrWhoseIndexClaimsTooMuchIsTold)
{
    AddLine({{0, 0}, {1, 1}});
    const QString path = Export();
    // The index claims a billion records.
    QFile shx(home->File(QStringLiteral("out.shx")));
    ASSERT_TRUE(shx.open(QIODevice::ReadWrite));
    // Byte 24 of the header holds the file's length, big-endian and in 16-bit words. 0x7fffffff
    // words are 4294967294 bytes, the figure the message must quote.
    ASSERT_TRUE(shx.seek(24));
    shx.write(QByteArray("\x7f\xff\xff\xff", 4));
    shx.close();
    MapObjects->RemoveList();
    const QString missing = home->File(QStringLiteral("brak.shp"));
    // The message gives the reason, naming the file of the pair at fault.
    const QString reasons[] = {
        QStringLiteral("Nie można otworzyć pliku SHP ") + path + QStringLiteral(": nagłówek pliku ")
            + home->File(QStringLiteral("out.shx")) + QStringLiteral(" podaje długość 4294967294 B, a plik ma "),
        QStringLiteral("Nie można otworzyć pliku SHP ") + missing + QStringLiteral(": ") + missing + QStringLiteral(": "),
    };
    for (const QString& name : {path, missing}) {
        ScriptedPrompt prompt;
        // The expected texts stop where the rest varies: at the true size of the index, or at the
        // reason for the missing file.
        prompt.ExpectMessage(reasons[name == path ? 0 : 1]);
        {
            ScopedPrompt scope(prompt);
            EXPECT_FALSE(ImportShp(name));
        }
        EXPECT_TRUE(prompt.Done()) << name.toStdString();
    }
    EXPECT_EQ(MapObjects->Count(), 0);
}

TEST_F(Shp, AnExportThatCannotCompleteLeavesTheOldFilesAndNamesTheShapefile)
{
    // Each old file holds its own extension after "stare", so a file put in another's place would
    // be noticed as well as a changed one.
    for (const char* ext : {".shp", ".shx", ".dbf"}) {
        QFile f(home->File(QStringLiteral("stare") + QLatin1String(ext)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("stare") + ext);
    }
    // The table cannot be replaced: none of the three is.
    QFile::setPermissions(home->File(QStringLiteral("stare.dbf")), QFileDevice::ReadOwner);
    AddLine({{0, 0}, {1, 1}});
    ScriptedPrompt prompt;
    prompt.ExpectMessage(QStringLiteral("Nie można utworzyć pliku SHP ") + QDir::toNativeSeparators(home->File(QStringLiteral("stare.shp"))));
    {
        ScopedPrompt scope(prompt);
        EXPECT_FALSE(ExportShp(home->File(QStringLiteral("stare.shp")), AllObjects()));
    }
    EXPECT_TRUE(prompt.Done());
    EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
    for (const char* ext : {".shp", ".shx", ".dbf"}) {
        QFile f(home->File(QStringLiteral("stare") + QLatin1String(ext)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("stare") + ext);
    }
    // Hidden files are counted too, so a temporary file left by the failed export would make more
    // than three.
    EXPECT_EQ(QDir(home->Path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

// Known extensions are dropped in either case of letters, but any other ending belongs to the
// name: "my.roads" stays whole here, although the import cuts its layer name at the first dot. A
// dot in a folder's name does not count.
TEST(ShpNames, TheThreeFilesShareTheNameWithoutItsShapefileExtension)
{
    EXPECT_EQ(ShapefileBaseName(QStringLiteral("/a/drogi.shp")), QStringLiteral("/a/drogi"));
    EXPECT_EQ(ShapefileBaseName(QStringLiteral("/a/drogi.SHP")), QStringLiteral("/a/drogi"));
    EXPECT_EQ(ShapefileBaseName(QStringLiteral("/a/drogi.dbf")), QStringLiteral("/a/drogi"));
    EXPECT_EQ(ShapefileBaseName(QStringLiteral("/a/my.roads")), QStringLiteral("/a/my.roads"));
    EXPECT_EQ(ShapefileBaseName(QStringLiteral("/a.b/drogi")), QStringLiteral("/a.b/drogi"));
}

// The tool on the sample map: GDAL lists the 43 fields and one feature per
// line; the SWDE export read back by the tool keeps every point and line.
TEST_F(Shp, TheSampleMapThroughTheTool)
{
    if (!HaveProgram(QStringLiteral("ogrinfo")))
        GTEST_SKIP() << "GDAL missing";
    const QString tool = BinaryPath(QStringLiteral("bin/tvdtool"));
    const QString sample = BinaryPath(QStringLiteral("bin/MAPY/sample.tvd"));
    // The sample is loaded here as well, to learn how many lines and points the tool's files
    // should hold.
    ASSERT_TRUE(LoadMapFile(sample));
    const std::size_t lines = ObjectsOf<T_Line>().size(), points = ObjectsOf<T_Free_Point>().size();
    ASSERT_GT(lines, 0u);
    ASSERT_GT(points, 0u);
    int rc = -1;
    RunCommand(tool, {QStringLiteral("export-shp"), sample, home->File(QStringLiteral("sample.shp"))}, QByteArray(), &rc);
    ASSERT_EQ(rc, 0);
    const QString info = QString::fromUtf8(RunCommand(
        QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-so"), QStringLiteral("-al"), home->File(QStringLiteral("sample.shp"))}));
    // The line end is part of the search, so that a count of 15 is not found in 150.
    EXPECT_TRUE(info.contains(QStringLiteral("Feature Count: %1\n").arg(lines))) << info.toStdString();
    // Field lines are told from the rest of the summary by their shape: a name, a colon, a type
    // and an opening bracket.
    EXPECT_EQ(info.count(QRegularExpression(QStringLiteral("\\n[A-Z0-9a-z]+: (?:Integer|Integer64|Real|String) \\("))), 43)
        << info.toStdString();

    RunCommand(tool, {QStringLiteral("export-swde"), sample, home->File(QStringLiteral("sample.swd"))}, QByteArray(), &rc);
    ASSERT_EQ(rc, 0);
    RunCommand(tool, {QStringLiteral("import-swde"), home->File(QStringLiteral("sample.swd")), home->File(QStringLiteral("back.tvd"))},
               QByteArray(), &rc);
    ASSERT_EQ(rc, 0);
    // The equal counts below also need this load to replace the sample map, not add to it.
    ASSERT_TRUE(LoadMapFile(home->File(QStringLiteral("back.tvd"))));
    EXPECT_EQ(ObjectsOf<T_Free_Point>().size(), points);
    EXPECT_EQ(ObjectsOf<T_Line>().size(), lines);
}

// shapelib writes the table's header and the index when it closes the
// files: a disk that fills there, or anywhere before, fails the export with
// its reason, and the three old files stay byte for byte, through the
// function and through the tool.
TEST_F(Shp, ShpCloseCheckedOnANearlyFullDisk)
{
    const QString tool = BinaryPath(QStringLiteral("bin/tvdtool"));
    // The map is made as a file and then loaded, so the function and the tool export the same
    // lines.
    const QString map = home->File(QStringLiteral("lines.tvd"));
    int rc = -1;
    RunCommand(tool, {QStringLiteral("gen"), QStringLiteral("1500"), map, QStringLiteral("--lines")}, QByteArray(), &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_TRUE(LoadMapFile(map));
    // What the whole export takes, in pages and per file.
    const QString probe = Export(QStringLiteral("probe.shp"));
    qint64 pages = 0, largest = 0;
    for (const char* ext : {".shp", ".shx", ".dbf"}) {
        const qint64 size = QFileInfo(home->File(QStringLiteral("probe") + QLatin1String(ext))).size();
        // Each size is rounded up to whole 4096-byte pages, as a disk gives out its room: 4097
        // bytes take 8192.
        pages += (size + 4095) / 4096 * 4096;
        largest = std::max(largest, size);
    }
    // The files must be large enough for the three amounts of room tried below to lie well apart.
    ASSERT_GT(largest, 1000000);
    QTemporaryDir disk;
    // Inside, checks are gathered in fulldisk::Checks instead of gtest, and the number of failures
    // is returned, so a status of 0 means that all held.
    const int status = fulldisk::InChild(disk.path(), [&](const fulldisk::Disk& d) {
        fulldisk::Checks check;
        const QString base = QDir(d.dir).filePath(QStringLiteral("stare"));
        for (const char* ext : {".shp", ".shx", ".dbf"})
            check(fulldisk::WriteAll(base + QLatin1String(ext), QByteArray("stare") + ext), "old files");
        // Unchanged means two things: the three files have their old bytes, and no temporary file
        // is left beside them.
        auto unchanged = [&] {
            bool same = fulldisk::Temporaries(d.dir).isEmpty();
            for (const char* ext : {".shp", ".shx", ".dbf"})
                same = same && fulldisk::ReadAll(base + QLatin1String(ext)) == QByteArray("stare") + ext;
            return same;
        };
        // Full from the start, half way, and only for the writes of the
        // closes (the last pages).
        const qint64 late = d.mounted ? pages - 4096 - 1 : largest - 600;
        // On a mounted disk the room is shared, so the last amount is one page and one byte short
        // of the total. Under a file size limit each file is held to it separately, so there it is
        // 600 bytes short of the largest file.
        for (const qint64 room : {qint64(1000), late / 2, late}) {
            check(d.LeaveRoom(room), "filling the disk");
            ScriptedPrompt prompt;
            // The scripted text ends after the colon, where the reason follows; that there is one
            // is checked through error.
            prompt.ExpectMessage(QStringLiteral("Nie można utworzyć pliku SHP ") + QDir::toNativeSeparators(base)
                                 + QStringLiteral(".shp: "));
            QString error;
            {
                ScopedPrompt scope(prompt);
                check(!ExportShp(base + QStringLiteral(".shp"), AllObjects(), &error), "the export fails",
                      QByteArray::number(room));
            }
            check(!error.isEmpty(), "the reason is given");
            check(prompt.Failures().isEmpty(), "the message", prompt.Failures().join(QLatin1Char('\n')).toUtf8());
            check(unchanged(), "the old files stay", QByteArray::number(room));
        }
        QByteArray errors;
        // The tool runs with the last amount of room still in force, so it meets the fullness that
        // comes latest in the writing.
        const int code = fulldisk::RunProgram(tool, {QStringLiteral("export-shp"), map, base + QStringLiteral(".shp")},
                                              &errors);
        // The code must be 1 exactly, so a crash does not pass for an orderly failure.
        check(code == 1, "the tool fails", errors);
        // A message that ends at its colon would give no reason, hence the second condition.
        check(errors.contains("cannot write " + QFile::encodeName(base) + ".shp: ") && !errors.trimmed().endsWith(':'),
              "the tool says why", errors);
        check(unchanged(), "the old files stay after the tool");
        std::fprintf(stderr, "%s\n", d.mounted ? "on a small tmpfs" : "under a file size limit");
        return check.failures;
    });
    EXPECT_EQ(status, 0);
    // With room the same export goes through and GDAL reads it whole.
    if (HaveProgram(QStringLiteral("ogrinfo"))) {
        // The probe was written to home before the disk was filled, so it stands for the same
        // export with enough room.
        const QString info = QString::fromUtf8(RunCommand(
            QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-so"), QStringLiteral("-al"), probe}));
        EXPECT_TRUE(info.contains(QStringLiteral("Feature Count: 1500\n"))) << info.toStdString();
    }
}
