// A map damaged in its header: cut there it is refused with the message
// of the section it ends in, the file and the line; a last line without
// its line end says that the file may be cut; a zeroed part that runs from
// the header into the objects names every kind of entry it can have taken,
// never fewer than it took; a header out of its shape is refused.
#include "document/Globals.h"
#include "document/io/Storage.h"
#include "document/io/TextFile.h"
#include "document/Tlayer.h"
#include "document/Tltlist.h"
#include "document/Tstlist.h"
#include "document/objects/TBlocks.h"
#include "document/objects/Tnode.h"
#include "document/Tobjlist.h"
#include "platform/UserPrompt.h"
#include "support/TestSupport.h"
#include "document/DocumentFixtures.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// What a map's lists hold, each object as its record is written.
struct T_Contents {
    long long layers = 0, blocks = 0, symbols = 0, lineTypes = 0;
    std::vector<QByteArray> records;
};

QByteArray RecordOf(T_Node* node)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const int version = MapWriteVersion;
    MapWriteVersion = MapFileVersion;
    {
        TTextFile F(&buffer, 1 << 12);
        node->Serialize(F, true);
        F.Flush();
    }
    MapWriteVersion = version;
    return buffer.data();
}

// What opening the bytes as the file Path gave: the lists and the messages.
struct T_Opened {
    bool ok = false;
    T_Contents contents;
    QStringList shown;
};

T_Opened OpenAsFile(const QString& path, const QByteArray& bytes)
{
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    T_Opened r;
    ScriptedPrompt prompt;
    ScopedPrompt scoped(prompt);
    T_Map_Document doc;
    r.ok = ReadMapFile(path, doc);
    if (r.ok) {
        ReportUnreadObjects(doc);
        r.contents.layers = doc.Layers->Count();
        r.contents.blocks = doc.Blocks->Count();
        r.contents.symbols = doc.SymbolTypes->Count();
        r.contents.lineTypes = doc.LineTypes->Count();
        for (T_Node* node : *doc.Objects)
            r.contents.records.push_back(RecordOf(node));
    }
    r.shown = prompt.Shown();
    return r;
}

// The number of the line the byte at Offset lies in.
long long LineAt(const QByteArray& bytes, qsizetype offset)
{
    return bytes.left(offset).count('\n') + 1;
}

// The lines of a file as an editor numbers them (at least 1).
long long LastLine(const QByteArray& bytes)
{
    return std::max<long long>(1, bytes.count('\n') + (bytes.isEmpty() || bytes.endsWith('\n') ? 0 : 1));
}

QString Refusal(const char* message, const QString& path, long long line)
{
    return QString::fromUtf8(message)
        + QStringLiteral("\nPlik: %1, linia %2.").arg(QDir::toNativeSeparators(path)).arg(line);
}

// The counts a damage message names ("do 12 warstw", "3 definicji
// symboli", ...); -1 for a kind it does not name.
struct T_Told {
    long long objects = -1, layers = -1, blocks = -1, symbols = -1, lineTypes = -1;
};

T_Told ToldIn(const QString& message)
{
    T_Told t;
    const auto number = [&message](const char* pattern) {
        const QRegularExpressionMatch m = QRegularExpression(QString::fromUtf8(pattern)).match(message);
        return m.hasMatch() ? m.captured(1).toLongLong() : -1;
    };
    t.objects = number("(?:utracono do|odczytać) (\\d+) obiekt");
    t.layers = number("(\\d+) warstw");
    t.blocks = number("(\\d+) blok");
    t.symbols = number("(\\d+) definicji symbol");
    t.lineTypes = number("(\\d+) typ(?:u|ów) linii");
    return t;
}

// The byte offsets just after each "~" line end of a map (record ends).
std::vector<qsizetype> RecordEnds(const QByteArray& map)
{
    std::vector<qsizetype> ends;
    const qsizetype objects = map.indexOf("[OBJECTS]\r\n");
    for (qsizetype at = map.indexOf("\r\n~\r\n", objects); at >= 0; at = map.indexOf("\r\n~\r\n", at + 3))
        ends.push_back(at + 5);
    return ends;
}

// "1 obiekt", "2 obiekty", "5 obiektów", "22 obiekty", "112 obiektów".
QString Objects(long long n)
{
    const bool few = n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14);
    return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? QStringLiteral("obiekt")
                                              : few  ? QStringLiteral("obiekty")
                                                     : QStringLiteral("obiektów"));
}

class HeaderCutRefusedTest : public GlobalStateTest {};
class UnendedLastLineSaidTest : public GlobalStateTest {};
class ZeroedHeaderSaysAllTest : public GlobalStateTest {};

QByteArray SampleMap()
{
    return ReadBytes(BinaryPath(QStringLiteral("bin/MAPY/sample.tvd")));
}

// The message of the section whose reading the end of the file met, for a
// map written with CR LF cut at Cut (not between a CR and its LF): the
// header up to its closing empty line, then the section of the last tag
// wholly before the cut.
const char* SectionCutAt(const QByteArray& map, qsizetype cut)
{
    // The header's last line that must be there: the empty line from
    // version 45 on (line 15), the point-table folder from 40 on (line
    // 13), the last number of the extent before (line 6).
    const int version = map.startsWith("[VERSION]") ? map.mid(11, 2).toInt() : 30;
    const int last = version >= 45 ? 15 : version >= 40 ? 13 : 6;
    qsizetype headerEnd = 0;
    for (int line = 1; line < last; ++line)
        headerEnd = map.indexOf('\n', headerEnd) + 1;
    if (cut <= headerEnd)
        return MapHeaderError;
    const struct {
        const char* tag;
        const char* message;
    } tags[] = {
        {"[LINES]", MapLinesError},
        {"[SYMBOLS]", MapSymbolsError},
        {"[BLOCKS]", MapObjectsError},
    };
    for (const auto& t : tags) {
        const qsizetype at = map.indexOf(QByteArray("\r\n") + t.tag + "\r\n");
        if (at >= 0 && at + 2 + qsizetype(qstrlen(t.tag)) <= cut)
            return t.message;
    }
    return MapLayersError;
}

} // namespace

// Every cut of a map from its first byte to its "[OBJECTS]" tag, at every
// byte of the sample (but between a CR and its LF) and of maps of the
// older versions and with blocks: refused with the message of the section
// it ends in, the file and the last line; never opened as a smaller map.
TEST_F(HeaderCutRefusedTest, EveryCutUpToTheObjectsTag)
{
    const QString path = home->File(QStringLiteral("cut.tvd"));
    const struct {
        QString name;
        QByteArray bytes;
    } maps[] = {
        {QStringLiteral("sample"), SampleMap()},
        {QStringLiteral("map_v30.tvd"), FixtureBytes(QStringLiteral("map_v30.tvd"))},
        {QStringLiteral("map_v40.tvd"), FixtureBytes(QStringLiteral("map_v40.tvd"))},
        {QStringLiteral("map_v45.tvd"), FixtureBytes(QStringLiteral("map_v45.tvd"))},
        {QStringLiteral("map_v50.tvd"), FixtureBytes(QStringLiteral("map_v50.tvd"))},
        {QStringLiteral("map_v60.tvd"), FixtureBytes(QStringLiteral("map_v60.tvd"))},
    };
    for (const auto& m : maps) {
        SCOPED_TRACE(m.name.toStdString());
        const qsizetype objects = m.bytes.indexOf("\r\n[OBJECTS]\r\n") + 2;
        ASSERT_GT(objects, 2);
        int checked = 0;
        for (qsizetype cut = 0; cut < objects + 9; ++cut) {
            if (cut > 0 && m.bytes[cut - 1] == '\r')
                continue;
            SCOPED_TRACE(cut);
            const QByteArray bytes = m.bytes.left(cut);
            const T_Opened r = OpenAsFile(path, bytes);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.shown, QStringList{Refusal(SectionCutAt(m.bytes, cut), path, LastLine(bytes))});
            ++checked;
            if (::testing::Test::HasFailure())
                return;
        }
        EXPECT_GT(checked, 100);
    }
}

// The cuts the sample was found opening as a smaller map, each with its
// own section's message.
TEST_F(HeaderCutRefusedTest, CutsJustAfterASectionTag)
{
    const QString path = home->File(QStringLiteral("cut.tvd"));
    const QByteArray map = SampleMap();
    const struct {
        const char* after;
        const char* message;
    } cases[] = {
        {"[LAYERS]\r\n", MapLayersError},
        {"[BLOCKS]\r\n", MapObjectsError},
        {"[SYMBOLS]\r\n", MapSymbolsError},
        {"[LINES]\r\n", MapLinesError},
        // The tag before "[SYMBOLS]" is the blocks' own.
        {"[BLOCKS]", MapObjectsError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        const qsizetype at = map.indexOf(c.after);
        ASSERT_GT(at, 0);
        const QByteArray bytes = map.left(at + qsizetype(qstrlen(c.after)));
        const T_Opened r = OpenAsFile(path, bytes);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.shown, QStringList{Refusal(c.message, path, LastLine(bytes))});
    }
}

// A file that ends right after "[OBJECTS]" and its line end is a whole
// empty map: read with its header and no word. Without that line end it
// may be cut: said.
TEST_F(HeaderCutRefusedTest, EndAfterTheObjectsTagIsAnEmptyMap)
{
    const QString path = home->File(QStringLiteral("empty.tvd"));
    const QByteArray map = SampleMap();
    const qsizetype end = map.indexOf("[OBJECTS]\r\n") + 11;
    const T_Opened whole = OpenAsFile(path, map.left(end));
    ASSERT_TRUE(whole.ok);
    EXPECT_EQ(whole.shown, QStringList{});
    EXPECT_EQ(whole.contents.layers, 6);
    EXPECT_EQ(whole.contents.symbols, 8);
    EXPECT_EQ(whole.contents.lineTypes, 4);
    EXPECT_TRUE(whole.contents.records.empty());

    const QByteArray unended = map.left(end - 2);
    const T_Opened cut = OpenAsFile(path, unended);
    ASSERT_TRUE(cut.ok);
    EXPECT_EQ(cut.shown, QStringList{QStringLiteral("Mapa jest uszkodzona: plik kończy się w linii %1 bez znaku końca "
                                                    "linii, więc może być ucięty; odczytano 0 obiektów.\nPlik: %2")
                                         .arg(LastLine(unended))
                                         .arg(QDir::toNativeSeparators(path))});
}

// Cut right after a record's closing "~": every record is read, and the
// message says that the file ends without its line end, where, and how
// many objects were read. With the line end the cut cannot be seen.
TEST_F(UnendedLastLineSaidTest, EveryRecordEndOfTheSample)
{
    const QString path = home->File(QStringLiteral("unended.tvd"));
    const QByteArray map = SampleMap();
    const std::vector<qsizetype> ends = RecordEnds(map);
    ASSERT_EQ(ends.size(), 101u);
    const T_Opened whole = OpenAsFile(path, map);
    ASSERT_TRUE(whole.ok);
    ASSERT_EQ(whole.contents.records.size(), 101u);
    for (std::size_t i = 0; i < ends.size(); ++i) {
        SCOPED_TRACE(i);
        const QByteArray bytes = map.left(ends[i] - 2);
        const T_Opened r = OpenAsFile(path, bytes);
        ASSERT_TRUE(r.ok);
        const std::vector<QByteArray> first(whole.contents.records.begin(),
                                            whole.contents.records.begin() + std::ptrdiff_t(i + 1));
        EXPECT_EQ(r.contents.records, first);
        EXPECT_EQ(r.shown, QStringList{QStringLiteral("Mapa jest uszkodzona: plik kończy się w linii %1 bez znaku końca "
                                                      "linii, więc może być ucięty; odczytano %2.\nPlik: %3")
                                           .arg(LastLine(bytes))
                                           .arg(Objects(i + 1))
                                           .arg(QDir::toNativeSeparators(path))});
        // With its line end the file is whole as far as anything can tell.
        const T_Opened ended = OpenAsFile(path, map.left(ends[i]));
        ASSERT_TRUE(ended.ok);
        EXPECT_EQ(ended.shown, QStringList{});
        if (::testing::Test::HasFailure())
            return;
    }
}

// The same in a map of the old version, whose records have no closing
// line, and with LF line ends; a file ending in the DOS end-of-file byte
// after its last line end is not cut there.
TEST_F(UnendedLastLineSaidTest, OldVersionAndLineFeedsAlike)
{
    const QString path = home->File(QStringLiteral("unended.tvd"));
    QByteArray v30 = FixtureBytes(QStringLiteral("map_v30.tvd"));
    ASSERT_TRUE(v30.endsWith("\r\n"));
    const T_Opened whole = OpenAsFile(path, v30);
    ASSERT_TRUE(whole.ok);
    EXPECT_EQ(whole.shown, QStringList{});
    const T_Opened cut = OpenAsFile(path, v30.chopped(2));
    ASSERT_TRUE(cut.ok);
    // Records of this version get their identity when read.
    EXPECT_EQ(cut.contents.records.size(), whole.contents.records.size());
    ASSERT_EQ(cut.shown.size(), 1);
    EXPECT_TRUE(cut.shown[0].contains(QStringLiteral("bez znaku końca linii, więc może być ucięty"))) << cut.shown[0].toStdString();

    QByteArray lf = SampleMap();
    lf.replace("\r\n", "\n");
    const T_Opened lfWhole = OpenAsFile(path, lf);
    ASSERT_TRUE(lfWhole.ok);
    EXPECT_EQ(lfWhole.shown, QStringList{});
    const T_Opened lfCut = OpenAsFile(path, lf.chopped(1));
    ASSERT_TRUE(lfCut.ok);
    EXPECT_EQ(lfCut.contents.records.size(), 101u);
    EXPECT_EQ(lfCut.shown,
              QStringList{QStringLiteral("Mapa jest uszkodzona: plik kończy się w linii %1 bez znaku końca linii, więc "
                                         "może być ucięty; odczytano 101 obiektów.\nPlik: %2")
                              .arg(LastLine(lf))
                              .arg(QDir::toNativeSeparators(path))});
}

namespace {

// Zeroes Length bytes at Offset (within the file) and opens the copy:
// opened, it holds nothing the whole map does not, and its message names
// every kind of entry it holds fewer of, at least as many; refused, the
// message names the line the zeroed part begins in. Returns whether it
// opened.
bool CheckZeroed(const QString& path, const QByteArray& map, const T_Contents& whole, qsizetype offset, qsizetype length)
{
    QByteArray bytes = map;
    const qsizetype end = std::min(offset + length, bytes.size());
    for (qsizetype i = offset; i < end; ++i)
        bytes[i] = '\0';
    const T_Opened r = OpenAsFile(path, bytes);
    if (!r.ok) {
        EXPECT_EQ(r.shown.size(), 1);
        const QString expected = QStringLiteral("\nPlik: %1, linia %2.").arg(QDir::toNativeSeparators(path)).arg(LineAt(bytes, offset));
        EXPECT_TRUE(r.shown.value(0).endsWith(expected)) << r.shown.join(QStringLiteral(" | ")).toStdString();
        return false;
    }
    // Nothing but the map's own records: no entity of a block, no record
    // read from shifted lines.
    std::map<QByteArray, int> left;
    for (const QByteArray& record : whole.records)
        ++left[record];
    for (const QByteArray& record : r.contents.records)
        EXPECT_GE(--left[record], 0) << record.toStdString();
    const QString said = r.shown.join(QStringLiteral(" | "));
    const T_Told told = ToldIn(said);
    const auto atLeast = [&said](long long lost, long long toldCount, const char* what) {
        if (lost > 0) {
            EXPECT_GE(toldCount, lost) << what << ": " << said.toStdString();
        }
    };
    // A zeroed part that took a record's closing line in the last record
    // reads as a cut there: that record is said as lost with the cut.
    const bool cut = said.contains(QStringLiteral("kończy się przedwcześnie"));
    atLeast(qsizetype(whole.records.size()) - qsizetype(r.contents.records.size()) - (cut ? 1 : 0),
            std::max<long long>(0, told.objects), "objects");
    atLeast(whole.layers - r.contents.layers, told.layers, "layers");
    atLeast(whole.blocks - r.contents.blocks, told.blocks, "blocks");
    atLeast(whole.symbols - r.contents.symbols, told.symbols, "symbol types");
    atLeast(whole.lineTypes - r.contents.lineTypes, told.lineTypes, "line types");
    EXPECT_TRUE(said.startsWith(QStringLiteral("Mapa jest uszkodzona: "))) << said.toStdString();
    return true;
}

} // namespace

// Zeroed parts of many lengths at many places from the header into the
// objects, of the sample and of maps with blocks: every kind of entry the
// copy holds fewer of is named with at least as many, and nothing read is
// anything but the map's own.
TEST_F(ZeroedHeaderSaysAllTest, ZeroedPartsFromTheHeaderIntoTheObjects)
{
    const QString path = home->File(QStringLiteral("zeroed.tvd"));
    const struct {
        QString name;
        QByteArray bytes;
    } maps[] = {
        {QStringLiteral("sample"), SampleMap()},
        {QStringLiteral("nested-blocks.tvd"), FixtureBytes(QStringLiteral("nested-blocks.tvd"))},
        {QStringLiteral("map_v50.tvd"), FixtureBytes(QStringLiteral("map_v50.tvd"))},
        {QStringLiteral("map_symbols.tvd"), FixtureBytes(QStringLiteral("map_symbols.tvd"))},
    };
    for (const auto& m : maps) {
        SCOPED_TRACE(m.name.toStdString());
        const T_Opened whole = OpenAsFile(path, m.bytes);
        ASSERT_TRUE(whole.ok);
        ASSERT_EQ(whole.shown, QStringList{});
        const qsizetype layers = m.bytes.indexOf("[LAYERS]");
        const qsizetype objects = m.bytes.indexOf("[OBJECTS]");
        int opened = 0, cases = 0;
        for (const qsizetype length : {16, 64, 128, 512, 1024, 1500, 2048}) {
            for (qsizetype offset = layers; offset < std::min(m.bytes.size(), objects + 600); offset += 23) {
                SCOPED_TRACE(QStringLiteral("%1 zero bytes at %2").arg(length).arg(offset).toStdString());
                opened += CheckZeroed(path, m.bytes, whole.contents, offset, length);
                ++cases;
                if (::testing::Test::HasFailure())
                    return;
            }
        }
        // Most copies open with what the zeroed part left.
        EXPECT_GT(opened, cases / 2);
    }
}

// The places the sample was found saying less than was lost.
TEST_F(ZeroedHeaderSaysAllTest, TheSamplesZeroedParts)
{
    const QString path = home->File(QStringLiteral("zeroed.tvd"));
    const QByteArray map = SampleMap();
    const T_Opened whole = OpenAsFile(path, map);
    ASSERT_TRUE(whole.ok);
    ASSERT_EQ(whole.contents.layers, 6);
    ASSERT_EQ(whole.contents.symbols, 8);
    ASSERT_EQ(whole.contents.lineTypes, 4);
    const struct {
        qsizetype offset, length;
        // Kinds the message must name.
        bool layers, symbols, lineTypes, objects;
    } cases[] = {
        // The line types and the first records.
        {1652, 512, false, false, true, true},
        {1652, 2048, false, false, true, true},
        // The layers into the symbol and line types.
        {166, 1024, true, true, false, false},
        // The symbol types, line types and the first records.
        {700, 1500, false, true, true, true},
        // The last layer, "[BLOCKS]", "[SYMBOLS]" and the first symbol type.
        {591, 128, true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 zero bytes at %2").arg(c.length).arg(c.offset).toStdString());
        ASSERT_TRUE(CheckZeroed(path, map, whole.contents, c.offset, c.length));
        QByteArray bytes = map;
        bytes.replace(c.offset, c.length, QByteArray(c.length, '\0'));
        const T_Opened r = OpenAsFile(path, bytes);
        ASSERT_EQ(r.shown.size(), 1);
        const T_Told told = ToldIn(r.shown[0]);
        EXPECT_EQ(told.layers > 0, c.layers) << r.shown[0].toStdString();
        EXPECT_EQ(told.symbols > 0, c.symbols) << r.shown[0].toStdString();
        if (c.lineTypes) {
            EXPECT_GT(told.lineTypes, 0) << r.shown[0].toStdString();
        }
        EXPECT_EQ(told.objects > 0, c.objects) << r.shown[0].toStdString();
    }
}

// A zeroed part that runs to the end of the file from inside the header
// leaves nothing to go on at: refused, naming the line it begins in, not
// the last line the reading ran on to.
TEST_F(ZeroedHeaderSaysAllTest, RefusalNamesTheZeroedLine)
{
    const QString path = home->File(QStringLiteral("zeroed.tvd"));
    const QByteArray map = SampleMap();
    for (const char* tag : {"[Layer]\r\n6", "[Symbol]\r\n607", "[Line]\r\n1"}) {
        SCOPED_TRACE(tag);
        const qsizetype offset = map.indexOf(tag) + 3;
        QByteArray bytes = map.left(offset) + QByteArray(map.size() - offset, '\0');
        const T_Opened r = OpenAsFile(path, bytes);
        EXPECT_FALSE(r.ok);
        ASSERT_EQ(r.shown.size(), 1);
        EXPECT_TRUE(r.shown[0].endsWith(QStringLiteral(", linia %1.").arg(LineAt(map, offset)))) << r.shown[0].toStdString();
    }
}

// From version 45 the header closes with an empty line: a line of it
// repeated or lost shifts the fields after it, which is refused with the
// header's message, the file and the line where the shape breaks, and not
// read as another extent, window or folder. A repeated empty line shifts
// nothing. Older versions have no such line.
TEST_F(ZeroedHeaderSaysAllTest, HeaderOutOfItsShapeRefused)
{
    const QString path = home->File(QStringLiteral("shifted.tvd"));
    const QByteArray map = SampleMap();
    QList<QByteArray> lines = map.split('\n');
    // "[VERSION]", "50", "[PARAMETERS]", the scale, 4 + 4 numbers, the
    // folder, the system and the empty line.
    ASSERT_EQ(lines[14], QByteArray("\r"));
    ASSERT_EQ(lines[15], QByteArray("[LAYERS]\r"));
    for (int i = 3; i <= 14; ++i) {
        for (const bool repeated : {true, false}) {
            SCOPED_TRACE((repeated ? "repeated line " : "lost line ") + std::to_string(i + 1));
            QList<QByteArray> changed = lines;
            if (repeated)
                changed.insert(i, lines[i]);
            else
                changed.removeAt(i);
            const T_Opened r = OpenAsFile(path, changed.join('\n'));
            if (repeated && i == 14) {
                EXPECT_TRUE(r.ok);
                EXPECT_EQ(r.shown, QStringList{});
                continue;
            }
            EXPECT_FALSE(r.ok);
            // The line read where the empty one belongs; a lost line shifts
            // the empty folder into the window, which is no number, and
            // the first number into the scale.
            const int line = repeated || i >= 12 ? 15 : i == 3 ? 4 : 12;
            EXPECT_EQ(r.shown, QStringList{Refusal(MapHeaderError, path, line)});
        }
    }
    const T_Opened v40 = OpenAsFile(path, FixtureBytes(QStringLiteral("map_v40.tvd")));
    EXPECT_TRUE(v40.ok);
    EXPECT_EQ(v40.shown, QStringList{});
}
