// The sample map's GEO-MAP, TANGO and EWMAPA exports with a block of 512
// bytes zeroed (a sector never written): the import goes through, says
// what it lost naming the file, and keeps every record the zeroed bytes
// did not touch, as it was. What it keeps is checked against python's
// reading of the same bytes: the import of a copy without the records the
// block touched (and, TANGO and EWMAPA, without what depends on a line the
// block may have taken: the texts after it up to the next record naming a
// layer, the records after it up to the next group header) gives the same
// objects on the same layers.
#include "formats/ExchangeSupport.h"

#include "document/io/ExchangeFile.h"
#include "document/Tlayer.h"
#include "formats/geomap/GeoMapReader.h"
#include "formats/tango/TangoReader.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The objects of a map as the tool lists them, each with the name of its
// layer in place of the layer's number: a layer none of whose records came
// back is not made, and the layers after it take lower numbers.
QStringList NamedObjects(const QString& Map)
{
    int code = -1;
    const QString dump = QString::fromUtf8(
        RunCommand(ToolPath(), {QStringLiteral("dump"), Map, QStringLiteral("--objects")}, QByteArray(), &code));
    EXPECT_EQ(code, 0) << Map.toStdString();
    static const QRegularExpression layer(QStringLiteral("^  layer (\\d+) (\".*\") sublayer"));
    static const QRegularExpression layerOf(QStringLiteral(" layer=(\\d+)"));
    QHash<QString, QString> names;
    for (const QString& line : dump.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = layer.match(line);
        if (m.hasMatch())
            names.insert(m.captured(1), m.captured(2));
    }
    QStringList objects;
    for (QString o : DumpedObjects(Map)) {
        const QRegularExpressionMatch m = layerOf.match(o);
        if (m.hasMatch())
            o.replace(m.capturedStart(1), m.capturedLength(1), names.value(m.captured(1), m.captured(1)));
        objects << o;
    }
    objects.sort();
    return objects;
}

// python's copy of a drawing without what a zeroed block of [off, off +
// 512) touched: GEO-MAP records run from a "*" line to the next, TANGO
// records from an "A" line to the next (a text record after a touched one
// goes with it up to the next symbol or line record, which names a layer
// again), EWMAPA lines are records and a touched one takes the records
// after it up to the next header ("**", "***", "****"); a touched
// "mtTypExportu=2" or "****" stays, as the import finds them again (from the
// groups with change flags, from the drawing's first lines). A record is
// touched when a zeroed byte lies in it before its last LF (a CR alone
// still ends a line) or is the line end before it (its first line then
// merges into the damaged one).
const char* const WithoutTouched = R"PY(
import sys
fmt, src, off, dst = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
end = off + 512
data = open(src, 'rb').read()
lines = []
pos = 0
for l in data.split(b'\r\n')[:-1]:
    lines.append((pos, pos + len(l) + 2, l))
    pos += len(l) + 2
def touched(a, b):
    return a - 1 < end and b - 1 > off
out = []
if fmt == 'ewmapa':
    skipping = False
    for a, b, l in lines:
        if l in (b'**', b'***', b'****') and not touched(a, b):
            skipping = False
        if touched(a, b):
            skipping = True
            if l in (b'mtTypExportu=2', b'****'):
                out.append(l)
        if not skipping:
            out.append(l)
else:
    mark = b'*' if fmt == 'geomap' else b'A'
    recs = []
    for a, b, l in lines:
        if l.startswith(mark) or not recs:
            recs.append([a, b, [l]])
        else:
            recs[-1][1] = b
            recs[-1][2].append(l)
    textsLost = False
    for i, (a, b, ls) in enumerate(recs):
        if i == 0 and not ls[0].startswith(mark):
            out += ls
            continue
        text = fmt == 'tango' and ls[0].startswith(b'A,TXT,4,')
        if touched(a, b):
            textsLost = True
            continue
        if fmt == 'tango' and not text:
            textsLost = False
        if text and textsLost:
            continue
        out += ls
open(dst, 'wb').write(b''.join(l + b'\r\n' for l in out))
)PY";

struct TDrawing {
    const char* format; // the tool's verbs' suffix
    const char* ext;
    std::vector<qsizetype> offsets;
    QStringList exportOptions = {};
    QStringList importOptions = {};
};

class ExchangeDrawingKeepsWhole : public ::testing::Test {
protected:
    // Exports the sample map, zeroes 512 bytes at each offset and at each
    // tenth of the file, and checks each import against the python copy.
    // Returns the messages said, one an offset.
    void Check(const TDrawing& D)
    {
        if (!HaveProgram(QStringLiteral("python3")))
            GTEST_SKIP() << "python3 is needed for the reading to compare with";
        const QString format = QLatin1String(D.format);
        const QString whole = home.File(QStringLiteral("caly.") + QLatin1String(D.ext));
        const TToolRun exported =
            RunTool(QStringList{QStringLiteral("export-") + format, BinaryPath(QStringLiteral("bin/MAPY/sample.tvd")),
                                whole}
                    + D.exportOptions);
        ASSERT_EQ(exported.Code, 0) << exported.Errors.toStdString();
        const QString wholeMap = home.File(QStringLiteral("caly.tvd"));
        const TToolRun read = RunTool(QStringList{QStringLiteral("import-") + format, whole, wholeMap} + D.importOptions);
        ASSERT_EQ(read.Code, 0) << read.Errors.toStdString();
        ASSERT_FALSE(read.Errors.contains(QLatin1String(D.ext))) << read.Errors.toStdString();
        const QStringList all = NamedObjects(wholeMap);
        const QByteArray bytes = ReadBytes(whole);
        ASSERT_GT(bytes.size(), 8192);
        // EWMAPA layer definitions come before the drawing: a block in them
        // loses no object.
        const qsizetype drawing = bytes.indexOf("\r\n****\r\n");
        std::vector<qsizetype> offsets = D.offsets;
        for (int k = 1; k < 10; ++k)
            offsets.push_back(bytes.size() * k / 10 - 256);
        for (const qsizetype off : offsets) {
            SCOPED_TRACE(off);
            QByteArray damaged = bytes;
            ASSERT_LE(off + 512, damaged.size());
            std::memset(damaged.data() + off, 0, 512);
            const QString in = home.File(QStringLiteral("uszkodzony.") + QLatin1String(D.ext));
            QFile f(in);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(damaged);
            f.close();
            const QString map = home.File(QStringLiteral("uszkodzony.tvd"));
            QFile::remove(map);
            const TToolRun run = RunTool(QStringList{QStringLiteral("import-") + format, in, map} + D.importOptions);
            ASSERT_EQ(run.Code, 0) << run.Errors.toStdString();
            const QStringList kept = NamedObjects(map);
            if (off + 512 <= drawing)
                EXPECT_EQ(kept.size(), all.size());
            else
                EXPECT_LT(kept.size(), all.size());
            // The loss is said, naming the file and where.
            EXPECT_TRUE(run.Errors.contains(QDir::toNativeSeparators(in))) << run.Errors.toStdString();
            EXPECT_TRUE(run.Errors.contains(QRegularExpression(QStringLiteral("lini[aie]+ \\d+"))))
                << run.Errors.toStdString();
            said << run.Errors;

            const QString copy = home.File(QStringLiteral("bez.") + QLatin1String(D.ext));
            int code = -1;
            RunCommand(QStringLiteral("python3"),
                       {QStringLiteral("-c"), QString::fromLatin1(WithoutTouched), format, whole, QString::number(off),
                        copy},
                       {}, &code);
            ASSERT_EQ(code, 0);
            const QString copyMap = home.File(QStringLiteral("bez.tvd"));
            QFile::remove(copyMap);
            const TToolRun clean = RunTool(QStringList{QStringLiteral("import-") + format, copy, copyMap} + D.importOptions);
            ASSERT_EQ(clean.Code, 0) << clean.Errors.toStdString();
            EXPECT_EQ(kept, NamedObjects(copyMap));
        }
    }
    TempHome home;
    QStringList said;
};

} // namespace

// Zeroed blocks at the places where records used to be lost without a word
// or kept short of a vertex as if whole.
TEST_F(ExchangeDrawingKeepsWhole, GeoMapZeroedBlocksOfTheSampleExport)
{
    // And blocks that begin with a record's first byte: the record before
    // ended whole (a line with all its points, a text with its layer
    // attribute, written last) and is kept. 46, 161: after a line record,
    // 626: after a text record, in the sample's export.
    Check({"geomap", "gmp", {1893, 3786, 6566, 9465, 46, 161, 626}});
    for (const QString& s : said)
        EXPECT_TRUE(s.contains(QRegularExpression(QStringLiteral("jest uszkodzony: pominięto linie \\d+–\\d+ "
                                                                 "\\(co najmniej 1 obiekt\\)"))))
            << s.toStdString();
}

// Zeroed blocks that took the first record naming a layer (the layers
// after it come back with lower numbers, the records on theirs), the record
// that set the layer of the texts after it, and "[OBIEKTY]" itself; 1649
// begins inside a text and takes the record naming the next text's layer.
TEST_F(ExchangeDrawingKeepsWhole, TangoZeroedBlocksOfTheSampleExport)
{
    Check({"tango", "tng", {7438, 8002, 11157, 100, 1649}});
}

// Zeroed blocks that took a group's header (16563: from its first byte):
// the records after it are not read under the group before, nor is the
// whole import refused.
TEST_F(ExchangeDrawingKeepsWhole, EwmapaZeroedBlocksOfTheSampleExport)
{
    Check({"ewmapa", "ewm", {16490, 16563, 10000, 0}});
    for (const QString& s : said)
        EXPECT_FALSE(s.contains(QStringLiteral("Błędna liczba"))) << s.toStdString();
}

// With layer definitions: zeroes over the drawing's first line keep the
// changed records red, zeroes in the definitions leave the records whole
// and no definition's settings go to another layer, zeroes over the "****"
// closing them keep the drawing after the group they took.
TEST_F(ExchangeDrawingKeepsWhole, EwmapaZeroedDefinitionsOfTheSampleExport)
{
    Check({"ewmapa", "ewm", {0, 500, 24700, 25000, 25100},
           {QStringLiteral("--layers")},
           {QStringLiteral("--answers"), QStringLiteral("yes")}});
    ASSERT_GE(said.size(), 5);
    EXPECT_TRUE(said[0].contains(QStringLiteral("znacznik „mtTypExportu=2” mógł być w linii 1"))) << said[0].toStdString();
    EXPECT_TRUE(said[1].contains(QStringLiteral("(reszta definicji warstwy), utracono co najmniej 1 definicję warstwy.")))
        << said[1].toStdString();
    for (const QString& s : said.mid(3, 2))
        EXPECT_TRUE(s.contains(QStringLiteral("utracono co najmniej 1 definicję warstwy i co najmniej ")))
            << s.toStdString();
}

namespace {

class ExchangeDrawingKeepsWholeFiles : public ExchangeTest {
protected:
    QStringList Import(bool (*Run)(const QString&), const QString& In)
    {
        MapObjects->RemoveList();
        KeepingPrompt prompt;
        {
            ScopedPrompt scope(prompt);
            EXPECT_TRUE(Run(In));
        }
        return prompt.Messages;
    }
    static bool GeoMap(const QString& F) { return ImportGeoMap(F); }
    static bool Tango(const QString& F) { return ImportTango(F); }
};

// Bytes of a string literal, its NULs included.
template <std::size_t N>
QByteArray Raw(const char (&S)[N])
{
    return QByteArray(S, qsizetype(N - 1));
}

} // namespace

// A GEO-MAP record the damage touched is passed over whole: a line never
// comes back short of a vertex, a damaged object line takes its point lines
// along (not read as another record's), and the records around are read.
TEST_F(ExchangeDrawingKeepsWholeFiles, GeoMapRecordTouchedPassedOverWhole)
{
    const QByteArray before = "*4216 0 0 0 2 0 0\r\n             5500000.000 7500000.000\r\n"
                              "             5500010.000 7500010.000\r\n";
    const QByteArray after = "*1101 0 0 0 1 0 0\r\n 7           5500005.000 7500005.000\r\n";
    const struct {
        const char* what;
        QByteArray record; // lines 5 on
        int lines, symbols;
        QString told; // %1: the file
    } cases[] = {
        {"a vertex of nan", "*4216 0 0 0 3 0 0\r\n             5500000.000 7500000.000\r\n"
                            "             nan 7500010.000\r\n             5500020.000 7500020.000\r\n",
         1, 1, QStringLiteral("Pominięto linie z błędnymi liczbami lub znakami sterującymi w pliku %1: 1 (pierwsza w linii 7)")},
        {"a control byte in a vertex", "*4216 0 0 0 3 0 0\r\n             5500000.000 7500000.000\r\n"
                                       "             55000\x01" "10.000 7500010.000\r\n             5500020.000 7500020.000\r\n",
         1, 1, QStringLiteral("Pominięto linie z błędnymi liczbami lub znakami sterującymi w pliku %1: 1 (pierwsza w linii 7)")},
        // Its three point lines are not a fourth vertex of the line before.
        {"a damaged object line", "*42\x02" "6 0 0 0 3 0 0\r\n             5500000.000 7500000.000\r\n"
                                  "             5500010.000 7500010.000\r\n             5500020.000 7500020.000\r\n",
         1, 1, QStringLiteral("Pominięto linie z błędnymi liczbami lub znakami sterującymi w pliku %1: 1 (pierwsza w linii 5)")},
        // Zeros from the line's second vertex into a record that followed:
        // the line and what the zeros took, said with the lines.
        {"a zeroed block", Raw("*4216 0 0 0 3 0 0\r\n             5500000.000 7500000.000\r\n"
                               "             55000\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"
                               "0 7500020.000\r\n             5500030.000 7500030.000\r\n"),
         1, 1, QStringLiteral("Plik %1 jest uszkodzony: pominięto linie 5–8 (co najmniej 1 obiekt).")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString in = Write(QStringLiteral("mapa.gmp"), ";# GEO-MAP\r\n" + before + c.record + after);
        EXPECT_EQ(Import(&GeoMap, in), QStringList{c.told.arg(QDir::toNativeSeparators(in))});
        const auto lines = Objects<T_Line>();
        ASSERT_EQ(int(lines.size()), c.lines);
        EXPECT_EQ(lines[0]->Count(), 2);
        EXPECT_EQ(int(Objects<T_Symbol>().size()), c.symbols);
    }
}

// TANGO: a point height of 1e15 or more (no height a writer means) passes
// its record over, counted; a damaged line takes the texts after it up to
// the next record that names a layer (it may have been the one whose layer
// they take), and the attribute records after it (they may be a lost
// object's), each text counted.
TEST_F(ExchangeDrawingKeepsWholeFiles, TangoHeightAndLayerLineLost)
{
    const QByteArray head = "[OPCJE]\r\nSkala=500\r\n[OBIEKTY]\r\n";
    const QByteArray text = "A,TXT,4,,0.00000,\r\nB,,5500005,7500005,,1\r\nD,1,\"ul. Lipowa\",5500005,7500005,0,7,2.5,,,1\r\n";
    const struct {
        const char* what;
        QByteArray bytes;
        int symbols, texts;
        long passedOver, first;
    } cases[] = {
        {"height 1e15", head + "A,203,1,,0,\r\nB,1,5500000,7500000,1e15\r\nA,203,1,,0,\r\nB,2,5500000,7500000,-2e15\r\n"
                            "A,203,1,,0,\r\nB,3,5500000,7500000,999999.5\r\n",
         1, 0, 2, 5},
        {"the layer's record damaged", head + "A,203,1,,0,\r\nB,1,5500000,7500000,1\r\n" + Raw("A,20\0" "2,1,,0,\r\n")
                                           + "B,2,5500000,7500000,1\r\nC,GNT=x\r\n" + text + text
                                           + "A,203,1,,0,\r\nB,3,5500000,7500000,1\r\n" + text,
         2, 1, 3, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString in = Write(QStringLiteral("mapa.tng"), c.bytes);
        EXPECT_EQ(Import(&Tango, in), QStringList{PassedOverText(in, c.passedOver, c.first)});
        EXPECT_EQ(int(Objects<T_Symbol>().size()), c.symbols);
        EXPECT_EQ(int(Objects<T_Text>().size()), c.texts);
        for (const T_Free_Point* p : Objects<T_Free_Point>())
            EXPECT_LT(std::fabs(p->Height), 1e6) << p->Number.toStdString();
        for (const T_Symbol* s : Objects<T_Symbol>())
            EXPECT_LT(std::fabs(s->Height), 1e6) << s->Number.toStdString();
        // The text kept is on the layer of the symbol before it.
        for (const T_Text* t : Objects<T_Text>())
            EXPECT_EQ(LayerNameByNumber(t->LayerNumber), QStringLiteral("203"));
    }
}
