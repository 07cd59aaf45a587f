// The DXF export's file: its frame byte for byte, the symbol blocks from
// the catalogue's definitions, the line types, the layers of each mode, the
// atomic write; read back by GDAL and ezdxf.
#include "formats/dxf/DxfExportSupport.h"

#include "document/objects/TBlocks.h"
#include "document/objects/Tfreept.h"
#include "document/Tlayer.h"
#include "document/Tltlist.h"
#include "document/Tstlist.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"
#include "document/io/TextFile.h"
#include "platform/DecimalSeparator.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

class DxfExport : public DxfExportTestBase {
protected:
    static QByteArray Written(const std::function<void(TTextFile&)>& write)
    {
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        {
            // The inner block destroys the text file before the buffer is read, so anything its
            // destructor still writes out is part of the returned bytes.
            TTextFile f(&buf);
            write(f);
        }
        return buf.data();
    }
    // The "  0" values (entity and table names) of written groups.
    static QStringList Names(const QByteArray& bytes)
    {
        QStringList out;
        for (const auto& [c, v] : Groups(bytes)) {
            // Both paddings of code 0 are accepted, since the writer's own spacing is compared
            // elsewhere, group by group.
            if (c == QLatin1String("  0") || c == QLatin1String(" 0"))
                out << v;
        }
        return out;
    }
    static T_Layer* AddLayer(unsigned number, const char* name, bool shown = true)
    {
        // The fixed arguments give a black layer, line code 0 and width 1.3. A hidden layer is
        // hidden before it joins MapLayers, so the list holds it in its final state.
        auto* l = new T_Layer(number, QString::fromUtf8(name), clBlack, 0, 1.3, 0, false);
        if (!shown)
            l->Hide();
        MapLayers->Add(l);
        return l;
    }
};

// The frame every drawing has; an empty map is that alone, which the export
// does not write as a file (an export of nothing says so instead).
TEST_F(DxfExport, EmptyMapGivesTheCompleteFrame)
{
    // The view's extents are set to fixed numbers, so whatever the frame takes from the view is
    // the same in each run and can be compared with the stored file.
    MapViewport->minx = 100;
    MapViewport->maxx = 300;
    MapViewport->miny = 1000;
    MapViewport->maxy = 1400;
    QFile golden(SourcePath(QStringLiteral("tests/formats/dxfexport/empty.dxf")));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // Starts as true, so the false expected below has to come from the writer itself.
    bool wrote = true;
    const QByteArray frame = Written([&wrote](TTextFile& f) {
        // WriteMapDxf is called directly here, without ExportMapToDxf around it, so the test sets
        // the decimal point for the writing itself.
        const DotSeparatorScope dot;
        wrote = WriteMapDxf(f, dxfAll);
    });
    // False means that the map gave no objects, not that writing failed: the complete frame is in
    // the buffer all the same.
    EXPECT_FALSE(wrote);
    EXPECT_EQ(frame.toStdString(), golden.readAll().toStdString());
    const QString path = home->File(QStringLiteral("empty.dxf"));
    // The file-level export turns that false into a failure of its own and leaves no file under
    // the name.
    EXPECT_FALSE(ExportMapToDxf(path, dxfAll));
    EXPECT_FALSE(QFile::exists(path));
}

// Each definition as the entities it gives: the definition stops at an
// unknown keyword, a command with a bad point writes nothing and goes on.
TEST_F(DxfExport, DefinitionTranslation)
{
    // Each row pairs a definition with its entity names in order. In the first, "kreska" is
    // unknown, so the "punkt" behind it is not reached and one LINE remains; in the second, the
    // bad point "x,10" costs the line alone and the CIRCLE of "punkt" follows. An arc whose start
    // and end points coincide becomes a full CIRCLE, with different ones an ARC. The filled "włuk"
    // gives ten circles and "tłuk" nothing.
    const struct {
        const char* def;
        QStringList names;
    } cases[] = {
        {"linia 0,0 10,10;kreska 1,1;punkt 5,5", {"LINE"}},
        {"linia 0,0 x,10;punkt 5,5", {"CIRCLE"}},
        {"wpoly 3 0,0 10,0 10,10", {"SOLID"}},
        {"wpoly 5 0,0 10,0 10,10 5,15 0,10", {"POLYLINE", "VERTEX", "VERTEX", "VERTEX", "VERTEX", "VERTEX", "SEQEND"}},
        {"tpoly 4 0,0 10,0 10,10 0,10", {"POLYLINE", "VERTEX", "VERTEX", "VERTEX", "VERTEX", "SEQEND"}},
        {"łuk -10,-10 10,10 0,20 0,20", {"CIRCLE"}},
        {"włuk -10,-10 10,10 0,20 0,20", QStringList(10, QStringLiteral("CIRCLE"))},
        {"tłuk -10,-10 10,10 0,20 0,20", {}},
        {"łuk -10,-10 10,10 0,20 20,0", {"ARC"}},
        {"linia 0,0 1,1", {"LINE"}},
        {"", {}},
        {"linia", {}},
    };
    for (const auto& c : cases) {
        const QByteArray bytes =
            Written([&](TTextFile& f) { WriteSymbolDefinitionDxf(QString::fromUtf8(c.def), 1000, f); });
        EXPECT_EQ(Names(bytes), c.names) << c.def;
    }
    // The SOLID's fourth corner repeats the third; points are scaled.
    const auto g = Groups(Written([&](TTextFile& f) { WriteSymbolCommandDxf(QStringLiteral("wpoly 3 0,0 10,0 10,20"), 1000, f); }));
    // At 1:1000 the definition's 10 and 20 tenths of a millimetre become 1 m and 2 m. The first
    // number of a point is north and goes to the y codes, the second is east and goes to the x
    // codes: "10,20" is written as 12 = 2.0000 and 22 = 1.0000. Corners three and four, codes
    // 12/22 and 13/23, are therefore equal.
    const QList<std::pair<QString, QString>> want = {
        {"  0", "SOLID"}, {"  8", "0"}, {" 62", "0"}, {" 10", "0.0000"}, {" 20", "0.0000"}, {" 11", "0.0000"},
        {" 21", "1.0000"}, {" 12", "2.0000"}, {" 22", "1.0000"}, {" 13", "2.0000"}, {" 23", "1.0000"}};
    EXPECT_EQ(g, want);
}

// A polygon of more points than a command may hold writes nothing and the
// definition goes on.
TEST_F(DxfExport, OverlongPolygonWritesNothing)
{
    QString points;
    // Gives 102 points, one above the limit, each with a leading space so the text can be put
    // straight behind the count.
    for (int i = 0; i < 102; ++i)
        points += QStringLiteral(" %1,%2").arg(i).arg(i % 7);
    for (const char* kw : {"poly", "wpoly", "tpoly"}) {
        const QString def = QStringLiteral("%1 102%2;punkt 1,1").arg(QLatin1String(kw), points);
        // The single CIRCLE comes from the "punkt" after the polygon. It shows both halves of the
        // rule: nothing of the polygon is written, and the next command is still carried out.
        EXPECT_EQ(Names(Written([&](TTextFile& f) { WriteSymbolDefinitionDxf(def, 500, f); })),
                  QStringList{QStringLiteral("CIRCLE")})
            << kw;
    }
    // The text starts with a space, so its field 0 is empty and fields 0 to 101 hold exactly 101
    // points, the largest number accepted.
    const QString def101 = QStringLiteral("poly 101%1").arg(points.section(QLatin1Char(' '), 0, 101));
    // 103 names are one POLYLINE, 101 VERTEX and one SEQEND.
    EXPECT_EQ(Names(Written([&](TTextFile& f) { WriteSymbolDefinitionDxf(def101, 500, f); })).size(), 103);
}

// Lengths in a line type's description are tenths of a millimetre on paper, turned into metres at
// the given scale. At 1:500 the dash 40 becomes 2.0000 and the gap -20 becomes -1.0000, the minus
// sign marking the gap. Code 40 holds the sum of the lengths without their signs, 3.0000, and code
// 73 the number of elements.
TEST_F(DxfExport, LineTypeEntries)
{
    // Leading blanks are skipped, and reading ends at the first word that is no number: the 60
    // behind "x" is neither counted nor added. An empty description still gives a complete entry,
    // with zero elements and no code 49.
    const struct {
        const char* desc;
        QList<std::pair<QString, QString>> tail;
    } cases[] = {
        {"", {{" 73", "0"}, {" 40", "0.0000"}}},
        {"  40 -20", {{" 73", "2"}, {" 40", "3.0000"}, {" 49", "2.0000"}, {" 49", "-1.0000"}}},
        {"40 -20 x 60", {{" 73", "2"}, {" 40", "3.0000"}, {" 49", "2.0000"}, {" 49", "-1.0000"}}},
    };
    for (const auto& c : cases) {
        const auto g = Groups(Written([&](TTextFile& f) { WriteLineTypeDxf(12, QStringLiteral("Płot"), QString::fromUtf8(c.desc), f, 500); }));
        // The type's number serves as the DXF name in code 2, and the readable name goes to code
        // 3. Entities can therefore refer to a line type by number.
        QList<std::pair<QString, QString>> want = {{"  0", "LTYPE"}, {"  2", "12"}, {"  3", "Płot"}, {" 72", "65"}, {" 70", "0"}};
        want += c.tail;
        EXPECT_EQ(g, want) << c.desc;
    }
}

// Blocks share one list of names regardless of case: of two codes whose
// DXF-safe names differ only in case the first in catalogue order wins, a map block of a taken name gets none, a blank
// code none at all. ezdxf reads the blocks, their contents and the tables.
TEST_F(DxfExport, BlocksAndTablesReadByEzdxf)
{
    if (!HaveEzdxf())
        GTEST_SKIP() << "ezdxf not installed";
    // In a block's name the space becomes an underscore and the Polish letter loses its mark,
    // giving "Ab_z". The next entry gives "aB_z", equal to it but for case, so it gets no block.
    SymbolTypes->Add(new T_Symbol_Type(QStringLiteral("Ab ż"), QStringLiteral("first"), QStringLiteral("linia 0,0 10,20"), false, 1));
    SymbolTypes->Add(new T_Symbol_Type(QStringLiteral("aB_z"), QStringLiteral("second"), QStringLiteral("punkt 0,0"), false, 1));
    SymbolTypes->Add(new T_Symbol_Type(QStringLiteral(" \t "), QStringLiteral("blank"), QStringLiteral("punkt 0,0"), false, 1));
    SymbolTypes->Add(new T_Symbol_Type(QStringLiteral("W"), QStringLiteral("pie"), QStringLiteral("włuk -10,-10 10,10 0,20 0,20"), false, 1));
    // This map block would be named "AB_Z", already taken by the catalogue's symbol. Its free
    // point must not turn up in the block read back.
    MapBlocks->Add(new T_Block(QStringLiteral("AB Ż"), 0, 0, {new T_Free_Point(QStringLiteral("9"), 1, 1, 0, QString(), 0, clBlack)}));
    // The line's coordinates are terrain ones, and the block's base is its first point. The checks
    // further down expect both to be written unshifted: base at 100, 200 and the second vertex at
    // 110, 200.
    auto* line = new T_Line(0, 0, 0, clBlack, 0, 1.3);
    line->AddPoint(100, 200);
    line->AddPoint(110, 200);
    MapBlocks->Add(new T_Block(QStringLiteral("Dom"), 100, 200, {line}));
    LineTypes->Add(new T_Line_Type(5, QStringLiteral("kreskowa"), QStringLiteral("40 -20")));
    AddLayer(1, "Budynki");
    MapObjects->Add(new T_Text(100, 200, 0, HideBackgroundOff, TFont{}, QStringLiteral("Źródło"), 1, clBlack));

    const QJsonObject o = Ezdxf(Export());
    const QJsonObject blocks = o[QStringLiteral("blocks")].toObject();
    // QJsonObject returns its keys sorted, so this compares which blocks exist, not the order they
    // have in the file.
    EXPECT_EQ(blocks.keys(), (QStringList{QStringLiteral("Ab_z"), QStringLiteral("Dom"), QStringLiteral("W")}));
    // One LINE shows that the first catalogue entry won, as the second would have given a CIRCLE.
    const QJsonArray ab = blocks[QStringLiteral("Ab_z")].toObject()[QStringLiteral("entities")].toArray();
    ASSERT_EQ(ab.size(), 1);
    EXPECT_EQ(ab[0].toObject()[QStringLiteral("type")].toString(), QStringLiteral("LINE"));
    // a = 10 (north) and b = 20 (east) tenths of a millimetre at 1:1000.
    EXPECT_TRUE(NearTerrain(ab[0].toObject()[QStringLiteral("e")], 1.0, 2.0));
    // The ten circles of the filled arc are all kept inside one block.
    EXPECT_EQ(blocks[QStringLiteral("W")].toObject()[QStringLiteral("entities")].toArray().size(), 10);
    const QJsonObject dom = blocks[QStringLiteral("Dom")].toObject();
    EXPECT_TRUE(NearTerrain(dom[QStringLiteral("base")], 100, 200));
    const QJsonArray domLine = dom[QStringLiteral("entities")].toArray();
    ASSERT_EQ(domLine.size(), 1);
    EXPECT_TRUE(NearTerrain(domLine[0].toObject()[QStringLiteral("v")].toArray()[1], 110, 200));

    const QJsonArray ltTags = o[QStringLiteral("ltypes")].toObject()[QStringLiteral("5")].toObject()[QStringLiteral("tags")].toArray();
    QList<std::pair<int, double>> tags;
    for (const auto& t : ltTags)
        tags.append({t.toArray()[0].toInt(), t.toArray()[1].toDouble()});
    // At 1:1000 the dash of 40 is 4 m and the gap of 20 is 2 m, so the pattern's length in code 40
    // is 6.
    const QList<std::pair<int, double>> wantTags = {{72, 65}, {73, 2}, {40, 6}, {49, 4}, {49, -2}};
    EXPECT_EQ(tags, wantTags);
    const QJsonObject layer = o[QStringLiteral("layers")].toObject()[QStringLiteral("Budynki")].toObject();
    // The map's black is written as colour 7, the index the import turns back into black.
    EXPECT_EQ(layer[QStringLiteral("color")].toInt(), 7);
    EXPECT_EQ(layer[QStringLiteral("linetype")].toString(), QStringLiteral("CONTINUOUS"));
    EXPECT_NEAR(o[QStringLiteral("styles")].toObject()[QStringLiteral("STYL_ARIAL")].toObject()[QStringLiteral("width")].toDouble(), 0.75, 1e-9);
    const QJsonArray texts = OfType(Entities(o), "TEXT");
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0].toObject()[QStringLiteral("text")].toString(), QStringLiteral("Źródło"));
}

// Mode 2 keeps the shown layers and only the objects of the active layer;
// mode 1 the shown layers and shown objects; mode 0 everything.
TEST_F(DxfExport, Modes)
{
    // Three layers with one line each, the third hidden and the second active, so each mode gives
    // a different pair of lists.
    AddLayer(1, "jeden");
    AddLayer(2, "dwa");
    AddLayer(3, "trzy", false);
    for (unsigned layer = 1; layer <= 3; ++layer)
        AddLine(0, {{100.0 * layer, 0}, {100.0 * layer, 10}}, 1.3, layer);
    ActiveLayer = 2;
    // Each call exports over the same out.dxf and reads it back at once, so one mode's file is not
    // needed after the next call.
    const auto layersAndLines = [&](int mode) {
        QStringList layers, lines;
        const auto g = Groups(Bytes(Export(mode)));
        for (qsizetype i = 0; i + 1 < g.size(); ++i) {
            // The code is checked as well as the value, because the layer table also carries the
            // word LAYER as its own name in code 2. After a real entry the next group is the
            // layer's name.
            if (g[i].second == QLatin1String("LAYER") && g[i].first == QLatin1String("  0"))
                layers << g[i + 1].second;
            if (g[i].second == QLatin1String("POLYLINE"))
                lines << g[i + 1].second; // the "  8" group after the name
        }
        return std::pair{layers, lines};
    };
    using L = QStringList;
    // Layer "0" comes first in each mode, though the map has no such layer here.
    EXPECT_EQ(layersAndLines(0), std::pair(L{"0", "jeden", "dwa", "trzy"}, L{"jeden", "dwa", "trzy"}));
    EXPECT_EQ(layersAndLines(1), std::pair(L{"0", "jeden", "dwa"}, L{"jeden", "dwa"}));
    // Mode 2 differs from mode 1 in the objects alone: the table still lists the shown layer
    // "jeden", whose line is left out.
    EXPECT_EQ(layersAndLines(2), std::pair(L{"0", "jeden", "dwa"}, L{"dwa"}));
}

// A file that cannot be replaced stays whole, the user hears of it, and the
// decimal separator is the user's again.
TEST_F(DxfExport, FailedWriteKeepsTheOldFile)
{
    // An object is needed, because an empty map fails the export before the old file is at stake.
    AddLine(0, {{100, 200}, {110, 200}});
    const QString path = home->File(QStringLiteral("old.dxf"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old content\r\n");
    }
    // Readable but not writable: the export has to refuse to replace it, while the test can still
    // read its content afterwards.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
    // The comma is set before the export, so the check after the failure can tell a restored
    // separator from a point left behind.
    SeparatorGuard comma(QLatin1Char(','));
    QString error;
    EXPECT_FALSE(ExportMapToDxf(path, 0, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(GetDecimalSeparator(), QLatin1Char(','));
    EXPECT_EQ(Bytes(path), QByteArray("old content\r\n"));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

// The numbers are written with '.' whatever separator the user has.
TEST_F(DxfExport, DotSeparatorUnderACommaLocale)
{
    SeparatorGuard comma(QLatin1Char(','));
    // 200.5 is the east coordinate, which is written first as the x value, with four decimals.
    AddLine(0, {{100.25, 200.5}, {110, 200}});
    const QByteArray bytes = Bytes(Export());
    // The line ends on both sides demand that the whole value is this text, not a part of a longer
    // number.
    EXPECT_TRUE(bytes.contains("\r\n200.5000\r\n"));
    EXPECT_FALSE(bytes.contains("200,5"));
}

// GDAL reads the layers, the vertices (x = map Y, y = map X), the Polish
// texts and the symbols' inserts expanded.
TEST_F(DxfExport, GdalReadsTheExport)
{
    if (!HaveProgram(QStringLiteral("ogrinfo")))
        GTEST_SKIP() << "ogrinfo not installed";
    AddLayer(1, "Drogi żwirowe");
    // Coordinates of seven digits with a fraction show that precision survives at the size of
    // national grid values.
    AddLine(0, {{5600000.5, 7400000.25}, {5600010, 7400020.75}}, 1.3, 1);
    MapObjects->Add(new T_Text(5600005, 7400005, 0, HideBackgroundOff, TFont{}, QStringLiteral("Łąka"), 1, clBlack));
    // A symbol whose block is one line 2 m north of its point (1:1000).
    SymbolTypes->Add(new T_Symbol_Type(QStringLiteral("S1"), QStringLiteral("słup"), QStringLiteral("linia 0,0 20,0"), false, 1));
    // The symbol stands at 5600100 north, 7400100 east. Its block's line runs 20 tenths of a
    // millimetre north, 2 m at 1:1000, so GDAL should give a line from 5600100 to 5600102 with x
    // unchanged.
    MapObjects->Add(new T_Symbol(QStringLiteral("7"), 5600100, 7400100, 0, 0, QStringLiteral("S1"), 1, clBlack));
    int rc = -1;
    // The encoding is given on the command line here, so this test does not depend on the code
    // page in the file's header.
    const QString info = QString::fromUtf8(RunCommand(
        QStringLiteral("ogrinfo"),
        {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("--config"), QStringLiteral("DXF_ENCODING"),
         QStringLiteral("CP1250"), Export()},
        QByteArray(), &rc));
    ASSERT_EQ(rc, 0) << info.toStdString();
    // In layer names the space becomes an underscore, but the Polish letter stays, unlike in block
    // names.
    EXPECT_TRUE(info.contains(QStringLiteral("Layer (String) = Drogi_żwirowe"))) << info.toStdString();
    // Either form is accepted, with or without the Z value and with or without a trailing ".0",
    // since that is a matter of how GDAL prints.
    EXPECT_TRUE(info.contains(QStringLiteral("LINESTRING Z (7400000.25 5600000.5 0,7400020.75 5600010.0 0)"))
                || info.contains(QStringLiteral("LINESTRING (7400000.25 5600000.5,7400020.75 5600010")))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Text (String) = Łąka"))) << info.toStdString();
    // GDAL expands the INSERT into its block's line at the symbol's place.
    EXPECT_TRUE(info.contains(QStringLiteral("(7400100 5600100 0,7400100 5600102 0)"))
                || info.contains(QStringLiteral("(7400100 5600100,7400100 5600102)")))
        << info.toStdString();
}

// The header says the version and the code page, so GDAL and ezdxf read
// every Polish letter of texts and layer names without being told.
TEST_F(DxfExport, DxfHeaderCodePageReadByGdalAndEzdxf)
{
    // All the Polish letters but a few in one case or the other, with spaces. Text content must
    // come back exactly, while layer names have their spaces replaced.
    const QString letters = QStringLiteral("Zażółć gęślą jaźń ĄĆĘŁŃÓŚŹŻ");
    AddLayer(1, "Działki");
    AddLayer(2, "Użytki leśne");
    AddLine(0, {{100, 200}, {110, 220}}, 1.3, 1);
    MapObjects->Add(new T_Text(100, 200, 0, HideBackgroundOff, TFont{}, letters, 2, clBlack));
    const QString path = Export();

    const QString header = QStringLiteral("  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1009\r\n"
                                          "  9\r\n$DWGCODEPAGE\r\n  3\r\nANSI_1250\r\n  0\r\nENDSEC\r\n");
    // Latin-1 gives one character per byte, so the search works although the rest of the file
    // holds CP1250 letters. The header is matched as one run: a variable put between these two
    // would fail the test.
    EXPECT_TRUE(QString::fromLatin1(Bytes(path)).contains(header));

    // Each reader is tried if it is installed. Without either, the test still checks the header's
    // bytes above and is not reported as skipped.
    if (HaveProgram(QStringLiteral("ogrinfo"))) {
        int rc = -1;
        // No encoding option this time: GDAL has to take CP1250 from the header.
        const QString info = QString::fromUtf8(
            RunCommand(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), path}, QByteArray(), &rc));
        ASSERT_EQ(rc, 0) << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("Layer (String) = Działki"))) << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("Layer (String) = Użytki_leśne"))) << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("Text (String) = ") + letters)) << info.toStdString();
    }
    if (HaveEzdxf()) {
        int rc = -1;
        // A script of its own is used because the check needs the version and encoding that ezdxf
        // found, and the layer of each text and line.
        const QByteArray out = RunCommand(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import ezdxf, json, sys\n"
                            "doc = ezdxf.readfile(sys.argv[1])\n"
                            "json.dump({'version': doc.dxfversion, 'encoding': doc.encoding,\n"
                            "           'layers': [l.dxf.name for l in doc.layers],\n"
                            "           'texts': [[t.dxf.text, t.dxf.layer] for t in doc.modelspace().query('TEXT')],\n"
                            "           'lines': [e.dxf.layer for e in doc.modelspace().query('POLYLINE LINE')]},\n"
                            "          sys.stdout, ensure_ascii=False)\n"),
             path},
            QByteArray(), &rc);
        ASSERT_EQ(rc, 0) << out.toStdString();
        const QJsonObject o = QJsonDocument::fromJson(out).object();
        EXPECT_EQ(o.value(QStringLiteral("version")).toString(), QStringLiteral("AC1009"));
        EXPECT_EQ(o.value(QStringLiteral("encoding")).toString(), QStringLiteral("cp1250"));
        const QJsonArray layers = o.value(QStringLiteral("layers")).toArray();
        EXPECT_TRUE(layers.contains(QStringLiteral("Działki"))) << out.toStdString();
        EXPECT_TRUE(layers.contains(QStringLiteral("Użytki_leśne"))) << out.toStdString();
        // The text must come back whole and still be tied to layer 2 by that layer's changed name,
        // so entities and the layer table use the same spelling.
        EXPECT_EQ(o.value(QStringLiteral("texts")).toArray(),
                  (QJsonArray{QJsonArray{letters, QStringLiteral("Użytki_leśne")}}));
        EXPECT_EQ(o.value(QStringLiteral("lines")).toArray(), (QJsonArray{QStringLiteral("Działki")}));
    }
}

} // namespace

namespace {

// The tool's export of the sample map: GDAL lists a geometry through every
// vertex of every line and every text of the map.
TEST(DxfExportTool, SampleMapReadByGdal)
{
    // No fixture is used: the map is loaded, exported and dumped by the tool in processes of its
    // own, and this process keeps no map state.
    if (!HaveProgram(QStringLiteral("ogrinfo")))
        GTEST_SKIP() << "ogrinfo not installed";
    const QString tool = BinaryPath(QStringLiteral("bin/tvdtool"));
    const QString sample = BinaryPath(QStringLiteral("bin/MAPY/sample.tvd"));
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("sample.dxf"));
    int rc = -1;
    RunCommand(tool, {QStringLiteral("export-dxf"), sample, out}, QByteArray(), &rc);
    ASSERT_EQ(rc, 0);
    const QString info = QString::fromUtf8(RunCommand(
        QStringLiteral("ogrinfo"),
        {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-q"), QStringLiteral("--config"),
         QStringLiteral("DXF_ENCODING"), QStringLiteral("CP1250"), out},
        QByteArray(), &rc));
    ASSERT_EQ(rc, 0);
    // Every coordinate pair of the geometries GDAL gives.
    QList<std::pair<double, double>> pairs;
    // GDAL prints each geometry on one indented line, so a match runs up to the line's end and
    // takes the coordinates with it.
    const QRegularExpression geom(QStringLiteral("\\n\\s+(?:MULTI)?(?:LINESTRING|POLYGON|POINT)[^\\n]*"));
    // A pair is two numbers with a single space between them. In "7400000.25 5600000.5
    // 0,7400020.75 5600010.0 0" each Z value is followed by a comma or the end, so it cannot begin
    // a pair, and two pairs are found.
    const QRegularExpression num(QStringLiteral("(-?\\d+(?:\\.\\d+)?) (-?\\d+(?:\\.\\d+)?)"));
    for (auto g = geom.globalMatch(info); g.hasNext();) {
        const QString line = g.next().captured(0);
        for (auto m = num.globalMatch(line); m.hasNext();) {
            const auto n = m.next();
            pairs.append({n.captured(1).toDouble(), n.captured(2).toDouble()});
        }
    }
    const QString dump = QString::fromUtf8(RunCommand(tool, {QStringLiteral("dump"), sample, QStringLiteral("--objects")}));
    int lines = 0, texts = 0;
    // The dump gives an object's own position once and its vertices relative to it, so the last
    // position seen is kept for the vertex lines that follow.
    double x0 = 0, y0 = 0;
    bool inLine = false;
    for (const QString& l : dump.split(QLatin1Char('\n'))) {
        const auto obj = QRegularExpression(QStringLiteral("^object \\d+ .* x=(\\S+) y=(\\S+) class=(\\S+)")).match(l);
        if (obj.hasMatch()) {
            x0 = obj.captured(1).toDouble();
            y0 = obj.captured(2).toDouble();
            // Set again for each object line, so vertices that belong to another class are not
            // looked for among the geometries.
            inLine = obj.captured(3) == QLatin1String("T_Line");
            lines += inLine;
            const auto text = QRegularExpression(QStringLiteral("class=T_Text text=\"([^\"]*)\"")).match(l);
            if (text.hasMatch()) {
                ++texts;
                EXPECT_TRUE(info.contains(QStringLiteral("Text (String) = ") + text.captured(1))) << l.toStdString();
            }
            continue;
        }
        const auto v = QRegularExpression(QStringLiteral("^\\s+vertex \\d+ (\\S+) (\\S+)")).match(l);
        if (inLine && v.hasMatch()) {
            // The offsets are added to the object's position: an object at x=100 with a vertex
            // offset of 5 lies at north 105. The pairs from GDAL hold east first, hence the order
            // in the loop below.
            const double north = x0 + v.captured(1).toDouble(), east = y0 + v.captured(2).toDouble();
            bool found = false;
            // Any geometry may supply the vertex. The tolerance of 1e-4 equals the last decimal
            // written to the file.
            for (const auto& [e, n] : pairs)
                found = found || (std::fabs(e - east) <= 1e-4 && std::fabs(n - north) <= 1e-4);
            EXPECT_TRUE(found) << l.toStdString();
        }
    }
    // With an empty dump the loop would check nothing and pass; these minimums rule that out.
    EXPECT_GT(lines, 10);
    EXPECT_GT(texts, 10);
}

} // namespace

namespace {

// Exported and imported again, the sample map has its lines (and the
// underlines of its texts as lines too), its layers (under their DXF-safe
// names) and its texts back.
TEST(DxfExportTool, SampleMapRoundTripsThroughTheImport)
{
    const QString tool = BinaryPath(QStringLiteral("bin/tvdtool"));
    const QString sample = BinaryPath(QStringLiteral("bin/MAPY/sample.tvd"));
    QTemporaryDir dir;
    const QString dxf = dir.filePath(QStringLiteral("sample.dxf"));
    const QString back = dir.filePath(QStringLiteral("back.tvd"));
    int rc = -1;
    RunCommand(tool, {QStringLiteral("export-dxf"), sample, dxf}, QByteArray(), &rc);
    ASSERT_EQ(rc, 0);
    RunCommand(tool, {QStringLiteral("import-dxf"), dxf, back}, QByteArray(), &rc);
    ASSERT_EQ(rc, 0);
    // What the two maps are compared by: the number of lines, the texts and the layer names.
    struct Summary {
        int lines = 0;
        QStringList texts, layers;
    };
    const auto summary = [&](const QString& map) {
        Summary s;
        const QString dump =
            QString::fromUtf8(RunCommand(tool, {QStringLiteral("dump"), map, QStringLiteral("--objects")}));
        for (const QString& l : dump.split(QLatin1Char('\n'))) {
            // The space after the class name keeps out classes whose names merely begin with
            // T_Line.
            if (l.contains(QStringLiteral("class=T_Line ")))
                ++s.lines;
            const auto t = QRegularExpression(QStringLiteral("class=T_Text text=\"([^\"]*)\"")).match(l);
            if (t.hasMatch())
                s.texts << t.captured(1);
            const auto layer = QRegularExpression(QStringLiteral("^layer number=\\d+ name=\"([^\"]*)\"")).match(l);
            if (layer.hasMatch())
                s.layers << layer.captured(1);
        }
        // Sorted, because the import need not keep the order of the texts. Layers are left as
        // read, since they are just searched by name.
        s.texts.sort();
        return s;
    };
    // Both maps go through the same dump and the same patterns, so a peculiarity of the dump
    // affects both sides alike.
    const Summary before = summary(sample), after = summary(back);
    EXPECT_GT(before.lines, 10);
    // Underlines of multi-line texts are written as lines and come back so.
    EXPECT_GE(after.lines, before.lines);
    EXPECT_EQ(after.texts, before.texts);
    // These names have no spaces, so their DXF-safe form is the name itself. Further layers in the
    // imported map are allowed.
    for (const QString& name : {QStringLiteral("Działki"), QStringLiteral("Budynki"), QStringLiteral("Drogi"),
                                QStringLiteral("Użytki"), QStringLiteral("Uzbrojenie"), QStringLiteral("Projekt")})
        EXPECT_TRUE(after.layers.contains(name)) << name.toStdString() << " in " << after.layers.join(',').toStdString();
}

} // namespace
