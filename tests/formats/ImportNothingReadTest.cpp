// Every import refuses a file it reads nothing from, naming the file and
// leaving the open map as it was; lines of numbers that are not finite or
// lie beyond every coordinate system, or of texts with control characters,
// are passed over and counted; DXF lines may end in CR alone.
#include "formats/ExchangeSupport.h"

#include "document/io/ExchangeFile.h"
#include "formats/dgn/DgnImport.h"
#include "formats/dgn/DgnWriter.h"
#include "formats/dxf/DxfReader.h"
#include "formats/ewmapa/EwmapaPointReader.h"
#include "formats/ewmapa/EwmapaReader.h"
#include "formats/geomap/GeoMapReader.h"
#include "formats/pointfiles/P89Reader.h"
#include "formats/pointfiles/TextPointReader.h"
#include "formats/shp/ShpReader.h"
#include "formats/swde/SwdeReader.h"
#include "formats/tango/TangoReader.h"
#include "document/objects/TBlocks.h"
#include "platform/AtomicFile.h"
#include "support/ObjectsOf.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

struct TImport {
    const char* name;
    const char* extension;
    bool (*run)(const QString&);
};

// The imports as File > Import and tvdtool call them.
const TImport Imports[] = {
    {"DXF", "dxf", [](const QString& F) { return ImportDxf(F); }},
    {"tekst XYH", "txt", [](const QString& F) { return ImportTextPoints(F, QStringLiteral("nxyhk")); }},
    {"EWMAPA", "ewm", [](const QString& F) { return ImportEwmapa(F); }},
    {"EWMAPA punkty", "txt", [](const QString& F) { return ImportEwmapaPoints(F); }},
    {"EWMAPA działki", "txt", [](const QString& F) { return ImportEwmapaParcels(F); }},
    {"P89", "p89", [](const QString& F) { return ImportP89Points(F) >= 0; }},
    {"GEO-MAP", "gmp", [](const QString& F) { return ImportGeoMap(F); }},
    {"TANGO", "tng", [](const QString& F) { return ImportTango(F); }},
    {"SWDE", "swd", [](const QString& F) { return ImportSwde(F); }},
    {"SHP", "shp", [](const QString& F) { return ImportShp(F); }},
    {"DGN", "dgn", [](const QString& F) { return ImportDgn(F); }},
};

QByteArray RandomBytes(int count, unsigned seed)
{
    std::mt19937 random(seed);
    QByteArray bytes(count, '\0');
    for (char& c : bytes)
        c = char(random() & 0xFF);
    return bytes;
}

// One P89 record: the number, then X, Y and the height.
QByteArray P89Record(const QByteArray& number, double x, double y)
{
    QByteArray r(P89RecordSize, '\0');
    r[0] = char(number.size());
    std::memcpy(r.data() + 1, number.constData(), std::size_t(std::min<qsizetype>(number.size(), 10)));
    const double v[3] = {x, y, 0};
    std::memcpy(r.data() + 11, v, sizeof v);
    return r;
}

QByteArray Crlf(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& l : lines)
        bytes += cp1250::encode(l) + "\r\n";
    return bytes;
}

// The extent of the map's objects.
struct TExtent {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
};
TExtent MapExtent()
{
    TExtent e;
    for (T_Node* n : *MapObjects)
        n->GetMax(e.minX, e.minY, e.maxX, e.maxY);
    return e;
}

// The map's extent is still Before.
void ExpectExtent(const TExtent& Before)
{
    const TExtent after = MapExtent();
    EXPECT_EQ(after.minX, Before.minX);
    EXPECT_EQ(after.maxX, Before.maxX);
    EXPECT_EQ(after.minY, Before.minY);
    EXPECT_EQ(after.maxY, Before.maxY);
}

} // namespace

class ImportSaysNothingRead : public ExchangeTest {};

// Empty, random and plain-text files, each through every import: refused,
// the file named in the message, the open map (its objects, layers and
// extent) as it was.
TEST_F(ImportSaysNothingRead, EveryImportRefusesEmptyRandomAndPlainTextNamingTheFile)
{
    const QByteArray plain = cp1250::encode(QStringLiteral(
        "Zażółć gęślą jaźń.\r\nTo jest zwykły tekst, nie mapa: ani punktów, ani linii.\r\nKoniec.\r\n"));
    const struct {
        const char* kind;
        QByteArray bytes;
    } files[] = {{"pusty", QByteArray()}, {"losowy", RandomBytes(2000, 66)}, {"tekst", plain}};
    for (const TImport& import : Imports) {
        for (const auto& file : files) {
            SCOPED_TRACE(std::string(import.name) + " " + file.kind);
            MapObjects->RemoveList();
            ClearLayerList();
            MapLayers->Add(new T_Layer(1, QStringLiteral("ISTNIEJĄCA"), 255, 0, 1.3, 0, false));
            MapObjects->Add(new T_Free_Point(QStringLiteral("1"), 5500000, 7500000, 0, QString(), 1, clBlack));
            MapObjects->Add(new T_Free_Point(QStringLiteral("2"), 5500100, 7500100, 0, QString(), 1, clBlack));
            const TExtent before = MapExtent();
            const QString in = Write(QStringLiteral("%1.%2").arg(QLatin1String(file.kind), QLatin1String(import.extension)),
                                     file.bytes);
            KeepingPrompt prompt;
            bool read = true;
            {
                ScopedPrompt scope(prompt);
                read = import.run(in);
            }
            EXPECT_FALSE(read);
            const QString told = prompt.Messages.join(QLatin1Char('\n'));
            EXPECT_TRUE(told.contains(QDir::toNativeSeparators(in))) << told.toStdString();
            EXPECT_EQ(MapObjects->Count(), 2);
            EXPECT_EQ(MapLayers->Count(), 1);
            ExpectExtent(before);
        }
    }
}

// The DXF keeps its own words, with the file's name.
TEST_F(ImportSaysNothingRead, DxfWithoutEntitiesKeepsItsMessageWithTheFile)
{
    const QString in = Write(QStringLiteral("naglowek.dxf"), "0\r\nSECTION\r\n2\r\nHEADER\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n");
    KeepingPrompt prompt;
    {
        ScopedPrompt scope(prompt);
        EXPECT_FALSE(ImportDxf(in));
    }
    ASSERT_EQ(prompt.Messages.size(), 1);
    EXPECT_EQ(prompt.Messages[0],
              QStringLiteral("Brak zawartości sekcji ENTITIES w pliku ") + QDir::toNativeSeparators(in));
}

// tvdtool: exit 1, the file named on standard error, no map written; the
// terrain model of an empty file says that nothing was read.
TEST_F(ImportSaysNothingRead, ToolExitsOneNamingTheFile)
{
    const struct {
        const char* verb;
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"import-dxf", "pusty.dxf", QByteArray()},
        {"import-dxf", "losowy.dxf", RandomBytes(2000, 7)},
        {"import-dxf", "tekst.dxf", "Ala ma kota\nkot ma Ale\n"},
        {"import-text-points", "pusty.txt", QByteArray()},
        {"import-text-points", "smieci.txt", "nr x y\nto nie punkty\nani to\n" + RandomBytes(500, 3)},
        {"import-ewmapa", "pusty.ewm", QByteArray()},
        {"import-ewmapa", "tekst.ewm", "Ala ma kota\r\n"},
        {"import-p89", "losowy.p89", RandomBytes(2000, 66)},
        {"import-tango", "pusty.tng", QByteArray()},
        {"import-ewmapa-parcels", "tekst.txt", "Ala ma kota\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString in = Write(QString::fromLatin1(c.name), c.bytes);
        const QString out = home->File(QStringLiteral("out.tvd"));
        QFile::remove(out);
        const TToolRun run = RunTool({QLatin1String(c.verb), in, out});
        EXPECT_EQ(run.Code, 1) << run.Errors.toStdString();
        EXPECT_TRUE(run.Errors.contains(QDir::toNativeSeparators(in))) << run.Errors.toStdString();
        // Garbage asks no question per line.
        EXPECT_FALSE(run.Errors.contains(QStringLiteral("[ok]"))) << run.Errors.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
    }
    const QString empty = Write(QStringLiteral("pusty.xyz"), QByteArray());
    const TToolRun run = RunTool({QStringLiteral("triangulate"), empty, home->File(QStringLiteral("t.txt"))});
    EXPECT_EQ(run.Code, 1);
    EXPECT_TRUE(run.Errors.contains(QStringLiteral("nie ma niczego, co można wczytać"))) << run.Errors.toStdString();
    EXPECT_TRUE(run.Errors.contains(empty)) << run.Errors.toStdString();
}

class ImportPassesOverWildLines : public ExchangeTest {
protected:
    // Runs an import of In that must succeed, saying only that Count of
    // its lines were passed over, the first FirstLine (0: not named), and
    // ask nothing.
    template <class Import>
    void ExpectOnlyPassedOver(const QString& In, int Count, long FirstLine, Import&& Run)
    {
        ScriptedPrompt prompt;
        prompt.ExpectMessage(PassedOverText(In, Count, FirstLine));
        {
            ScopedPrompt scope(prompt);
            EXPECT_TRUE(Run(In));
        }
        EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(prompt.Shown(), QStringList{PassedOverText(In, Count, FirstLine)});
    }
};

// Two good points among lines of "nan", "inf", 1e281, a number beyond
// 1e8 m and texts with control characters: the two points are read, the
// rest passed over, and their count told naming the file.
TEST_F(ImportPassesOverWildLines, CountedAndToldForEveryTextImport)
{
    const struct {
        const char* name;
        bool (*run)(const QString&);
        QByteArray bytes;
        int points;     // free points read
        int passedOver; // lines told
        long first;     // the first of them (0: not named)
    } cases[] = {
        {"punkty.txt", [](const QString& F) { return ImportTextPoints(F, QStringLiteral("nxyhk")); },
         Crlf({"1 5500000 7500000 1", "2 nan 7500000 1", "3 5500000 inf 1", "4 1e281 7500000 1",
               "5 5500000 100000000 1", QStringLiteral("6\x01 5500000 7500000 1"), "7 5500010 7500010 2"}),
         2, 5, 2},
        {"ewmapa.txt", [](const QString& F) { return ImportEwmapaPoints(F); },
         Crlf({"1 5500000 7500000", "2 nan 7500000", "3 5500000 -inf", "4 1e281 7500000", "5 -1e8 7500000",
               QStringLiteral("6\x7f 5500000 7500000"), "7 5500010 7500010"}),
         2, 5, 2},
        {"mapa.gmp", [](const QString& F) { return ImportGeoMap(F); },
         Crlf({"*1101 0 0 0 1 0 0", " 1           5500000.000 7500000.000", "*1101 0 0 0 1 0 0",
               " 2           nan 7500000.000", "*1101 0 0 0 1 0 0", " 3           5500000.000 1e281",
               "*1101 0 0 0 1 0 0", QStringLiteral(" 4\x02          5500000.000 7500000.000"), "*1101 0 0 0 1 0 0",
               " 5           5500010.000 7500010.000"}),
         2, 3, 4},
        {"mapa.tng", [](const QString& F) { return ImportTango(F); },
         Crlf({"[OPCJE]", "[OBIEKTY]", "A,S,1,,0,", "B,1,5500000,7500000,0", "A,S,1,,0,", "B,2,inf,7500000,0",
               "A,S,1,,0,", "B,3,5500000,1e281,0", "A,S,1,,0,", QStringLiteral("B,4\x03,5500000,7500000,0"),
               "A,S,1,,0,", "B,5,5500010,7500010,0"}),
         0, 3, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MapObjects->RemoveList();
        const QString in = Write(QString::fromLatin1(c.name), c.bytes);
        KeepingPrompt prompt;
        {
            ScopedPrompt scope(prompt);
            EXPECT_TRUE(c.run(in));
        }
        if (c.points > 0) {
            EXPECT_EQ(ObjectsOf<T_Free_Point>().size(), std::size_t(c.points));
        }
        const TExtent e = MapExtent();
        EXPECT_TRUE(e.minX >= 5499000 && e.maxX <= 5501000 && e.minY >= 7499000 && e.maxY <= 7501000)
            << e.minX << " " << e.minY << " " << e.maxX << " " << e.maxY;
        ASSERT_EQ(prompt.Messages.size(), 1) << prompt.Messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(prompt.Messages[0], PassedOverText(in, c.passedOver, c.first));
    }
    // TANGO: the two good symbols.
    EXPECT_EQ(ObjectsOf<T_Symbol>().size(), 2u);
}

// An EWMAPA drawing: the segment of wild ends and the text with a control
// character are passed over, the rest read.
TEST_F(ImportPassesOverWildLines, EwmapaDrawingRecords)
{
    const QString in = Write(QStringLiteral("rys.ewm"),
                             Crlf({"****", "LINIE 151", "0 0 16 100.0 200.0 110.0 200.0 0 0.50",
                                   "0 0 16 100.0 1e281 110.0 200.0 0 0.50", "0 0 16 nan 200.0 110.0 200.0 0 0.50",
                                   "0 0 16 110.0 200.0 110.0 215.5 0 0.50", "**", "TEKSTY 249",
                                   "0 0 100.0 200.0 2.5 0 0 \"dobry\"", QStringLiteral("0 0 100.0 200.0 2.5 0 0 \"z\x01y\"")}));
    KeepingPrompt prompt;
    {
        ScopedPrompt scope(prompt);
        EXPECT_TRUE(ImportEwmapa(in));
    }
    EXPECT_EQ(ObjectsOf<T_Line>().size(), 2u);
    EXPECT_EQ(ObjectsOf<T_Text>().size(), 1u);
    EXPECT_EQ(prompt.Messages, QStringList{PassedOverText(in, 3, 4)});
}

// A DXF entity reaching 1e281 is passed over, the others read.
TEST_F(ImportPassesOverWildLines, DxfEntityBeyondEveryCoordinateSystem)
{
    const QString in = Write(QStringLiteral("daleko.dxf"),
                             Crlf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "8", "A", "10", "5500000", "20",
                                   "7500000", "11", "5500010", "21", "7500010", "0", "LINE", "8", "A", "10", "5500000",
                                   "20", "7500000", "11", "1e281", "21", "7500010", "0", "POINT", "8", "A", "10",
                                   "-2e8", "20", "0", "0", "ENDSEC", "0", "EOF"}));
    KeepingPrompt prompt;
    {
        ScopedPrompt scope(prompt);
        EXPECT_TRUE(ImportDxf(in));
    }
    EXPECT_EQ(MapObjects->Count(), 1);
    EXPECT_EQ(prompt.Messages, QStringList{PassedOverText(in, 2)});
}

namespace {

// A DXF drawing in Windows-1250 of the block PKT (a line) and these
// blocks and entities, each given as its lines (group code, value, ...).
QByteArray DxfDrawing(const QStringList& Blocks, const QStringList& Entities)
{
    QStringList lines{"0", "SECTION", "2", "HEADER", "9", "$DWGCODEPAGE", "3", "ANSI_1250", "0", "ENDSEC",
                      "0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "8", "0", "2", "PKT", "10", "0", "20", "0",
                      "0", "LINE", "8", "0", "10", "0", "20", "0", "11", "1", "21", "1", "0", "ENDBLK", "8", "0"};
    lines << Blocks << QStringList{"0", "ENDSEC", "0", "SECTION", "2", "ENTITIES"} << Entities
          << QStringList{"0", "ENDSEC", "0", "EOF"};
    return Crlf(lines);
}

// Six good objects: a line, a text, a two-line multi-line text (its "\P"
// is a formatting code, no control character), a point, and a symbol with
// its attribute's text.
const QStringList GoodDxfEntities{
    "0", "LINE", "8", "A", "10", "5500000", "20", "7500000", "11", "5500010", "21", "7500010",
    "0", "TEXT", "8", "A", "10", "5500001", "20", "7500001", "40", "2.5", "1", QStringLiteral("Działka 12"),
    "0", "MTEXT", "8", "A", "10", "5500002", "20", "7500002", "40", "2.5", "1", "Wiersz 1\\PWiersz 2",
    "0", "POINT", "8", "A", "10", "5500003", "20", "7500003",
    "0", "INSERT", "8", "A", "66", "1", "2", "PKT", "10", "5500004", "20", "7500004",
    "0", "ATTRIB", "8", "A", "10", "5500004", "20", "7500004", "40", "2.5", "2", "NR", "1", "12",
    "0", "SEQEND", "8", "A"};

} // namespace

// DXF entities whose text holds control characters or whose numbers are
// not finite ("nan", "inf", one beyond a double), beside the good ones:
// the good ones are read, the others passed over and counted in the one
// message, and no question is asked.
TEST_F(ImportPassesOverWildLines, DxfTextsWithControlCharactersAndNumbersNotFinite)
{
    const struct {
        const char* name;
        QStringList blocks;
        QStringList bad;
        int objects;    // read besides the good ones
        int passedOver; // entities told
        long first;     // the line of the first of them
    } cases[] = {
        {"sterujace.dxf", {},
         {"0", "TEXT", "8", "A", "10", "5500005", "20", "7500005", "40", "2.5", "1", QStringLiteral("zły\x01tekst"),
          "0", "MTEXT", "8", "A", "10", "5500005", "20", "7500005", "40", "2.5", "1", QStringLiteral("Wiersz\\Pz\x7f"),
          "0", "DIMENSION", "8", "A", "10", "5500005", "20", "7500005", "11", "5500006", "21", "7500006", "13",
          "5500000", "23", "7500000", "14", "5500010", "24", "7500000", "70", "1", "1", QStringLiteral("\x04")},
         0, 3, 121},
        {"atrybut.dxf", {},
         {"0", "INSERT", "8", "A", "66", "1", "2", "PKT", "10", "5500006", "20", "7500006", "0", "ATTRIB", "8", "A",
          "10", "5500006", "20", "7500006", "40", "2.5", "2", "NR", "1", "7", "0", "ATTRIB", "8", "A", "10", "5500006",
          "20", "7500006", "40", "2.5", "2", "OPIS", "1", QStringLiteral("a\x02"), "0", "SEQEND", "8", "A"},
         2, 1, 147},
        {"nan.dxf", {},
         {"0", "LINE", "8", "A", "10", "nan", "20", "7500000", "11", "5500010", "21", "7500010", "0", "POINT", "8", "A",
          "10", "5500003", "20", "-NaN"},
         0, 2, 121},
        {"inf.dxf", {},
         {"0", "POINT", "8", "A", "10", "5500003", "20", "inf", "0", "LINE", "8", "A", "10", "5500000", "20", "7500000",
          "11", "5500010", "21", "-inf", "0", "CIRCLE", "8", "A", "10", "5500000", "20", "7500000", "40", "1e999"},
         0, 3, 121},
        {"wysokosc.dxf", {},
         {"0", "TEXT", "8", "A", "10", "5500005", "20", "7500005", "40", "nan", "1", "wysoki", "0", "ARC", "8", "A",
          "10", "5500000", "20", "7500000", "40", "5", "50", "0", "51", "+INF"},
         0, 2, 121},
        {"wierzcholki.dxf", {},
         {"0", "LWPOLYLINE", "8", "A", "90", "2", "10", "5500000", "20", "7500000", "10", "5500005", "20", "nan", "0",
          "POLYLINE", "8", "A", "66", "1", "0", "VERTEX", "8", "A", "10", "5500000", "20", "7500000", "0", "VERTEX", "8",
          "A", "10", "-1e400", "20", "7500001", "0", "SEQEND", "8", "A"},
         0, 2, 121},
        {"bloki.dxf",
         {"0", "BLOCK", "8", "0", "2", "B1", "10", "0", "20", "0", "0", "LINE", "8", "0", "10", "0", "20", "0", "11", "1",
          "21", "1", "0", "TEXT", "8", "0", "10", "0", "20", "0", "40", "1", "1", QStringLiteral("\x03"), "0", "ENDBLK",
          "8", "0", "0", "BLOCK", "8", "0", "2", "B2", "10", "nan", "20", "0", "0", "LINE", "8", "0", "10", "0", "20",
          "0", "11", "1", "21", "1", "0", "ENDBLK", "8", "0"},
         {"0", "INSERT", "8", "A", "2", "B1", "10", "5500006", "20", "7500006"},
         1, 2, 63},
    };
    // The good part alone: GDAL's reader finds its six features, the text
    // in its letters, and so does the import, telling nothing.
    const QString good = Write(QStringLiteral("dobry.dxf"), DxfDrawing({}, GoodDxfEntities));
    if (HaveProgram(QStringLiteral("ogrinfo"))) {
        const QByteArray out = RunCommand(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), good});
        EXPECT_EQ(out.count("OGRFeature("), 6) << out.constData();
        EXPECT_TRUE(QString::fromUtf8(out).contains(QStringLiteral("Text (String) = Działka 12"))) << out.constData();
    }
    {
        ScriptedPrompt prompt;
        ScopedPrompt scope(prompt);
        EXPECT_TRUE(ImportDxf(good));
        EXPECT_TRUE(prompt.Shown().isEmpty()) << prompt.Shown().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(MapObjects->Count(), 6);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MapObjects->RemoveList();
        MapBlocks->RemoveList();
        const QString in = Write(QString::fromLatin1(c.name), DxfDrawing(c.blocks, GoodDxfEntities + c.bad));
        ExpectOnlyPassedOver(in, c.passedOver, c.first, [](const QString& f) { return ImportDxf(f); });
        EXPECT_EQ(MapObjects->Count(), 6 + c.objects);
        EXPECT_EQ(ObjectsOf<T_Line>().size(), 1u);
        EXPECT_EQ(ObjectsOf<T_Free_Point>().size(), 1u);
        for (T_Text* t : ObjectsOf<T_Text>())
            EXPECT_FALSE(HasControlCharacters(t->Text)) << t->Text.toStdString();
        // The map's X is the drawing's y (north).
        const TExtent e = MapExtent();
        EXPECT_TRUE(e.minX >= 7499000 && e.maxX <= 7501000 && e.minY >= 5499000 && e.maxY <= 5501000)
            << e.minX << " " << e.minY << " " << e.maxX << " " << e.maxY;
        if (!c.blocks.isEmpty()) {
            // The block keeps its good line; the block of no base point is
            // not defined.
            const T_Block* b1 = MapBlocks->GetBlock(RecodeSymbolCode(QStringLiteral("B1")));
            ASSERT_NE(b1, nullptr);
            EXPECT_EQ(b1->Entities.size(), 1u);
            EXPECT_EQ(MapBlocks->GetBlock(RecodeSymbolCode(QStringLiteral("B2"))), nullptr);
        }
    }
}

// A value that is no number at all is damage: its entity is passed over
// and said with its lines, no question asked, and the rest is read.
TEST_F(ImportPassesOverWildLines, DxfTextThatIsNoNumberIsDamageSaid)
{
    const QString in = Write(QStringLiteral("litery.dxf"),
                             DxfDrawing({}, GoodDxfEntities + QStringList{"0", "LINE", "8", "A", "10", "abc", "20",
                                                                          "7500000", "11", "5500010", "21", "7500010"}));
    ScriptedPrompt prompt;
    prompt.ExpectMessage(QStringLiteral("Plik %1 jest uszkodzony: pominięto linie ").arg(QDir::toNativeSeparators(in)));
    {
        ScopedPrompt scope(prompt);
        EXPECT_TRUE(ImportDxf(in));
    }
    EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(prompt.Done());
    EXPECT_EQ(MapObjects->Count(), 6);
}

// DGN text elements of C0 control characters or DEL are passed over, in a
// cell too; the good texts and the line stay, one holding a byte that
// Windows-1250 has no letter for (a letter of another code page).
TEST_F(ImportPassesOverWildLines, DgnTextsWithControlCharacters)
{
    const QString seed = home->File(QStringLiteral("Template.dgn"));
    ASSERT_TRUE(WriteFileAtomically(seed, MakeSeedDgn()));
    const QString in = home->File(QStringLiteral("teksty.dgn"));
    ASSERT_TRUE(CreateDgnFromSeed(seed, in, 100, 0, 0, 0, 1, "m", "cm"));
    TDgnWriterState& w = *DgnWriter();
    const auto text = [&w](const QByteArray& chars, double x, bool inCell) {
        w.text->origin_x = x;
        w.text->origin_y = 7500000;
        w.text->height_mult = w.text->length_mult = 0.5;
        w.text->rotation = 0;
        SetElementComplex(*w.text, inCell);
        w.textBuffer = chars;
        WriteDgnText();
    };
    w.DgnPoints[0] = {5500000, 7500000, 0};
    w.DgnPoints[1] = {5500010, 7500010, 0};
    w.lineString->num_vertices = 2;
    SetElementComplex(*w.lineString, false);
    WriteDgnLineString();
    text("Abc", 5500001, false);
    text("A\x01" "c", 5500002, false);
    text("A\x7f" "c", 5500003, false);
    text("A\x88" "c", 5500004, false);
    w.cellHeader->name = "CEL";
    w.cellHeader->origin_x = 5500005;
    w.cellHeader->origin_y = 7500005;
    w.cellHeader->rotation = 0;
    WriteDgnCellHeader();
    text("Dobry", 5500005, true);
    text("Z\x1f", 5500006, true);
    FinishDgnCell();
    ASSERT_TRUE(CloseDgn());

    ExpectOnlyPassedOver(in, 3, 0, [](const QString& f) { return ImportDgn(f); });
    EXPECT_EQ(ObjectsOf<T_Line>().size(), 1u);
    ASSERT_EQ(Objects<T_Text>().size(), 2u);
    EXPECT_EQ(Objects<T_Text>()[0]->Text, QStringLiteral("Abc"));
    EXPECT_EQ(Objects<T_Text>()[1]->Text, cp1250::decode("A\x88" "c"));
    EXPECT_EQ(ObjectsOf<T_Symbol>().size(), 1u);
    const T_Block* cell = MapBlocks->GetBlock(RecodeSymbolCode(QStringLiteral("CEL")));
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->Entities.size(), 1u);
    EXPECT_EQ(static_cast<T_Text*>(cell->Entities[0])->Text, QStringLiteral("Dobry"));
    // GDAL's reader finds all six texts in the file.
    if (HaveProgram(QStringLiteral("ogrinfo"))) {
        const QByteArray out = RunCommand(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), in});
        EXPECT_EQ(out.count("Type (Integer) = 17"), 6) << out.constData();
    }
}

// EWMAPA parcels: the parcel whose name holds a control character is
// passed over whole (its new point and its missing one too, with no
// question); one with a vertex whose number holds one is not kept either
// (short of that vertex it would pass for the parcel), and is named.
TEST_F(ImportPassesOverWildLines, EwmapaParcelNamesAndVertexNumbers)
{
    MapObjects->Add(new T_Free_Point(QStringLiteral("7"), 5500000, 7500000, 0, QString(), 0, clBlack));
    const QString in = Write(QStringLiteral("dzialki.txt"),
                             Crlf({"A", "0 0", "2", "7", "1 5500010 7500000", "",
                                   QStringLiteral("B\x01"), "0 0", "2", "8 5500020 7500020", "99", "",
                                   "C", "5500005 7500005", "2", "7", QStringLiteral("9\x02"), ""}));
    ScriptedPrompt prompt;
    const QString told = QStringLiteral("Plik %1 jest uszkodzony: pominięto działkę C (błędny wierzchołek w linii 17).")
                             .arg(QDir::toNativeSeparators(in))
                         + QStringLiteral("\r\n") + PassedOverText(in, 2, 7);
    prompt.ExpectMessage(told);
    {
        ScopedPrompt scope(prompt);
        EXPECT_TRUE(ImportEwmapaParcels(in));
    }
    EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(prompt.Shown(), QStringList{told});
    const auto parcels = ObjectsOf<T_Line>();
    ASSERT_EQ(parcels.size(), 1u);
    EXPECT_EQ(parcels[0]->Name, QStringLiteral("A"));
    EXPECT_EQ(parcels[0]->Count(), 2);
    QStringList numbers;
    for (T_Free_Point* p : ObjectsOf<T_Free_Point>())
        numbers << p->Number;
    EXPECT_EQ(numbers, (QStringList{"7", "1"}));
    QStringList names;
    for (T_Text* t : ObjectsOf<T_Text>())
        names << t->Text;
    EXPECT_EQ(names, (QStringList{"A"}));
}

// P89 records of wild coordinates or numbers of bytes that are no
// Windows-1250 text are passed over; merged into an open map, the map's
// extent stays that of its survey.
TEST_F(ImportPassesOverWildLines, P89RecordsKeepTheOpenMapsExtent)
{
    MapObjects->Add(new T_Free_Point(QStringLiteral("a"), 5500000, 7500000, 0, QString(), 0, clBlack));
    MapObjects->Add(new T_Free_Point(QStringLiteral("b"), 5500500, 7500500, 0, QString(), 0, clBlack));
    const TExtent before = MapExtent();
    const double inf = std::numeric_limits<double>::infinity();
    const QString in = Write(QStringLiteral("mix.p89"),
                             P89Record("12", 5500100, 7500100) + P89Record("13", 1e281, -1e281)
                                 + P89Record("14", inf, 7500000) + P89Record("15", 5500000, 1e8)
                                 + P89Record(QByteArray("\x81\x90\x01", 3), 5500200, 7500200)
                                 + P89Record("16", 5500300, 7500300));
    KeepingPrompt prompt;
    {
        ScopedPrompt scope(prompt);
        EXPECT_EQ(ImportP89Points(in), 2);
    }
    EXPECT_EQ(prompt.Messages, QStringList{DamagedText(in, {QStringLiteral("pominięto rekordy 2–5 (od bajtu 35)")})});
    EXPECT_EQ(MapObjects->Count(), 4);
    ExpectExtent(before);
    for (T_Free_Point* p : ObjectsOf<T_Free_Point>())
        EXPECT_FALSE(HasControlCharacters(p->Number)) << p->Number.toStdString();
}

// Through the tool: 2,000 random bytes merged --into a map are refused,
// exit 1, and no map is written over the open one.
TEST_F(ImportPassesOverWildLines, RandomP89IntoAMapIsRefusedByTheTool)
{
    const QString base = home->File(QStringLiteral("base.tvd"));
    const QString good = Write(QStringLiteral("good.p89"), P89Record("1", 5500000, 7500000));
    const TToolRun made = RunTool({QStringLiteral("import-p89"), good, base});
    ASSERT_EQ(made.Code, 0) << made.Errors.toStdString();
    const QByteArray map = ReadBytes(base);
    const QString random = Write(QStringLiteral("random.p89"), RandomBytes(2000, 66));
    const QString out = home->File(QStringLiteral("merged.tvd"));
    const TToolRun run = RunTool({QStringLiteral("import-p89"), random, out, QStringLiteral("--into"), base});
    EXPECT_EQ(run.Code, 1);
    EXPECT_TRUE(run.Errors.contains(random)) << run.Errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_EQ(ReadBytes(base), map);
}

class DxfCrLineEnds : public ExchangeTest {
protected:
    // The objects the import makes of the bytes.
    int Objects(const QString& name, const QByteArray& bytes)
    {
        MapObjects->RemoveList();
        KeepingPrompt prompt;
        ScopedPrompt scope(prompt);
        EXPECT_TRUE(ImportDxf(Write(name, bytes))) << prompt.Messages.join(QLatin1Char('\n')).toStdString();
        return MapObjects->Count();
    }
};

static QByteArray WithLineEnd(QByteArray bytes, const char* end)
{
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', "\n");
    return bytes.replace("\n", end);
}

// The fixture is a drawing with CR alone at its line ends: it reads as
// the same drawing with LF and with CR LF.
TEST_F(DxfCrLineEnds, ReadAsManyEntitiesAsWithLf)
{
    const QByteArray cr = ReadBytes(SourcePath(QStringLiteral("tests/formats/dxf/texts_cr.dxf")));
    ASSERT_FALSE(cr.isEmpty());
    ASSERT_FALSE(cr.contains('\n'));
    const int lf = Objects(QStringLiteral("lf.dxf"), WithLineEnd(cr, "\n"));
    EXPECT_GT(lf, 0);
    EXPECT_EQ(Objects(QStringLiteral("crlf.dxf"), WithLineEnd(cr, "\r\n")), lf);
    EXPECT_EQ(Objects(QStringLiteral("cr.dxf"), cr), lf);
}

// A drawing of many lines, read through pieces of the file: a CR LF that
// the end of a piece cuts in two is one line end, a CR alone one too. The
// count is the number of LINE entities written, and GDAL's reader (where
// there is one) counts as many in the LF file.
TEST_F(DxfCrLineEnds, LineEndsAcrossTheReadersPiecesCountEveryEntity)
{
    const int entities = 3000;
    QByteArray body = "0\r\nSECTION\r\n2\r\nENTITIES\r\n";
    for (int i = 0; i < entities; ++i)
        body += QStringLiteral("0\r\nLINE\r\n8\r\nL\r\n10\r\n%1\r\n20\r\n%2\r\n11\r\n%3\r\n21\r\n%4\r\n")
                    .arg(5500000 + i)
                    .arg(7500000 + i % 7)
                    .arg(5500001 + i)
                    .arg(7500002)
                    .toLatin1();
    body += "0\r\nENDSEC\r\n0\r\nEOF\r\n";
    // A comment first, so long that a CR ends the reader's first piece of
    // 65536 bytes and its LF begins the second.
    const qsizetype cut = body.lastIndexOf('\r', 65536 - 1 - 8);
    ASSERT_GT(cut, 0);
    const QByteArray comment = "999\r\n" + QByteArray(65535 - cut - 7, 'x') + "\r\n";
    const QByteArray crlf = comment + body;
    ASSERT_EQ(crlf.at(65535), '\r');
    ASSERT_EQ(crlf.at(65536), '\n');
    EXPECT_EQ(Objects(QStringLiteral("crlf.dxf"), crlf), entities);
    const QByteArray lf = WithLineEnd(crlf, "\n");
    EXPECT_EQ(Objects(QStringLiteral("lf.dxf"), lf), entities);
    // CR alone, with a CR at the end of the first piece too.
    QByteArray cr = WithLineEnd(crlf, "\r");
    const qsizetype at = cr.lastIndexOf('\r', 65535);
    cr.insert(4, QByteArray(65535 - at, 'x')); // into the comment
    ASSERT_EQ(cr.at(65535), '\r');
    EXPECT_EQ(Objects(QStringLiteral("cr.dxf"), cr), entities);
    if (HaveProgram(QStringLiteral("ogrinfo"))) {
        int code = -1;
        const QByteArray summary = RunCommand(
            QStringLiteral("ogrinfo"), {QStringLiteral("-so"), QStringLiteral("-al"), home->File(QStringLiteral("lf.dxf"))},
            QByteArray(), &code);
        ASSERT_EQ(code, 0);
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("Feature Count: (\\d+)")).match(QString::fromLatin1(summary));
        ASSERT_TRUE(m.hasMatch()) << summary.constData();
        EXPECT_EQ(m.captured(1).toInt(), entities);
    }
}
