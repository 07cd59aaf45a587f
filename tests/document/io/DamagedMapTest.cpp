// Damaged map files: what can be read is read, and the warning names at
// least as many objects as were lost. The fixtures in damaged/ are copies
// of whole.tvd (ten records, identities 1 to 10) with one fault each,
// written by make_map_fixtures.py.
#include "document/Globals.h"
#include "document/io/MapInsert.h"
#include "document/io/Storage.h"
#include "document/io/TextFile.h"
#include "document/Tlayer.h"
#include "document/Tltlist.h"
#include "document/Tstlist.h"
#include "document/objects/Tnode.h"
#include "document/Tobjlist.h"
#include "platform/UserPrompt.h"
#include "support/TestSupport.h"
#include "document/DocumentFixtures.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<int> IdsRead(const T_Object_List& list)
{
    std::vector<int> ids;
    for (const T_Node* node : list)
        ids.push_back(node->NodeID);
    return ids;
}

// What reading the bytes as a map gave: the objects' identities and the
// messages shown.
struct T_Read {
    bool ok = false;
    std::vector<int> ids;
    QStringList shown;
    long long told = 0;
};

T_Read ReadBytesAsMap(const QByteArray& bytes)
{
    T_Read r;
    QByteArray copy = bytes;
    QBuffer device(&copy);
    device.open(QIODevice::ReadOnly);
    ScriptedPrompt prompt;
    ScopedPrompt scoped(prompt);
    T_Map_Document doc;
    r.ok = ReadMapStream(device, doc);
    if (r.ok) {
        ReportUnreadObjects(doc);
        r.ids = IdsRead(*doc.Objects);
        r.told = doc.UnreadObjects;
    }
    r.shown = prompt.Shown();
    return r;
}

// The byte offsets where the object records of a map written with CR LF
// line ends begin: after "[OBJECTS]" and after every line "~".
std::vector<qsizetype> RecordStarts(const QByteArray& map)
{
    std::vector<qsizetype> starts;
    qsizetype at = map.indexOf("[OBJECTS]\r\n");
    if (at < 0)
        return starts;
    at += 11;
    while (at < map.size()) {
        starts.push_back(at);
        const qsizetype end = map.indexOf("\r\n~\r\n", at);
        if (end < 0)
            break;
        at = end + 5;
    }
    return starts;
}

class DamagedMapSaysLoss : public GlobalStateTest {};

} // namespace

// Each fault of the table, read as an open reads it: the records the fault
// did not touch are read whole, and the message names the loss.
TEST_F(DamagedMapSaysLoss, EveryFaultOfTheTable)
{
    struct Case {
        const char* file;
        std::vector<int> ids;
        const char* message; // nullptr: nothing said
    };
    const char* const one = "Mapa jest uszkodzona: nie udało się odczytać 1 obiektu.";
    const std::vector<int> all{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const Case cases[] = {
        {"whole.tvd", all, nullptr},
        // A count that runs past its record loses that record alone.
        {"vertex-count-huge.tvd", {1, 3, 4, 5, 6, 7, 8, 9, 10}, one},
        {"vertex-flag-negative.tvd", {1, 3, 4, 5, 6, 7, 8, 9, 10}, one},
        {"memo-count-huge.tvd", {1, 2, 3, 4, 5, 7, 8, 9, 10}, one},
        // The record whose end is gone is read; the one it ran into is
        // lost and said.
        {"record-end-flipped.tvd", {1, 2, 4, 5, 6, 7, 8, 9, 10}, one},
        {"record-start-flipped.tvd", {1, 2, 3, 5, 6, 7, 8, 9, 10}, one},
        {"field-no-number.tvd", {1, 2, 3, 4, 6, 7, 8, 9, 10}, one},
        // A record no class reads is no damage.
        {"unknown-type.tvd", {1, 2, 3, 5, 6, 7, 8, 9, 10}, "Nie udało się odczytać 1 obiektu mapy."},
        // Records 2 to 8 are broken or zeroed. The smallest common part
        // of a record read whole (67 bytes from its "`" to its end) and
        // the fewest bytes of a record's own (7) measure how many the
        // 1,029 NUL bytes can have held: 13, with record 2, in which they
        // begin, and the record they end in.
        {"zeroed-block.tvd", {1, 9, 10}, "Mapa jest uszkodzona: część pliku jest wyzerowana, utracono do 15 obiektów."},
        // A cut inside a record is said as the cut (more in CutMapSaysCut);
        // one at a record's end cannot be.
        {"cut-inside-record.tvd", {1, 2, 3, 4, 5, 6, 7, 8},
         "Mapa jest uszkodzona: plik kończy się przedwcześnie w linii 247, wewnątrz obiektu; "
         "odczytano 8 obiektów, a wszystko, co zapisano dalej, jest utracone."},
        {"cut-at-record-end.tvd", {1, 2, 3, 4, 5, 6, 7, 8, 9}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const T_Read r = ReadBytesAsMap(FixtureBytes(QStringLiteral("damaged/") + QString::fromLatin1(c.file)));
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.ids, c.ids);
        EXPECT_EQ(r.shown, c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{})
            << r.shown.join(QStringLiteral(" | ")).toStdString();
    }
}

// A block of lines repeated reads the records it repeats twice; none is
// lost, and the record the repetition broke into is said.
TEST_F(DamagedMapSaysLoss, RepeatedLinesLoseNothingUnsaid)
{
    const T_Read r = ReadBytesAsMap(FixtureBytes(QStringLiteral("damaged/lines-repeated.tvd")));
    ASSERT_TRUE(r.ok);
    for (int id = 1; id <= 10; ++id)
        EXPECT_NE(std::find(r.ids.begin(), r.ids.end(), id), r.ids.end()) << id;
    EXPECT_GE(r.told, 1);
    ASSERT_EQ(r.shown.size(), 1);
    EXPECT_TRUE(r.shown[0].startsWith(QStringLiteral("Mapa jest uszkodzona"))) << r.shown[0].toStdString();
}

// The count takes the noun form its number needs, in every wording.
TEST_F(DamagedMapSaysLoss, CountsSaidInTheirPolishForm)
{
    struct Case {
        long long count;
        T_Map_Loss loss;
        const char* text;
    };
    const Case cases[] = {
        {1, T_Map_Loss::Unread, "Nie udało się odczytać 1 obiektu mapy."},
        {2, T_Map_Loss::Unread, "Nie udało się odczytać 2 obiektów mapy."},
        {5, T_Map_Loss::Unread, "Nie udało się odczytać 5 obiektów mapy."},
        {1, T_Map_Loss::Damaged, "Mapa jest uszkodzona: nie udało się odczytać 1 obiektu."},
        {22, T_Map_Loss::Damaged, "Mapa jest uszkodzona: nie udało się odczytać 22 obiektów."},
        {12, T_Map_Loss::Damaged, "Mapa jest uszkodzona: nie udało się odczytać 12 obiektów."},
        {1, T_Map_Loss::Zeroed, "Mapa jest uszkodzona: część pliku jest wyzerowana, utracono do 1 obiektu."},
        {3, T_Map_Loss::Zeroed, "Mapa jest uszkodzona: część pliku jest wyzerowana, utracono do 3 obiektów."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnreadObjectsMessage(c.count, c.loss), QString::fromUtf8(c.text));
}

namespace {

// Copies of the map damaged at random (cut, bytes changed, a block zeroed,
// a number line made huge, lines repeated), read: whenever records the
// copy still holds are not read, the message names at least as many.
// Returns how many copies lost records.
int CheckRandomDamage(const QByteArray& whole, int copies, unsigned seed)
{
    const std::vector<qsizetype> starts = RecordStarts(whole);
    EXPECT_GT(starts.size(), 1u);
    if (starts.empty())
        return 0;
    const qsizetype objects = starts.front();
    std::mt19937 random(seed);
    const auto below = [&random](qsizetype n) { return qsizetype(random() % std::uint32_t(n)); };
    int said = 0;
    for (int copy = 0; copy < copies; ++copy) {
        QByteArray bytes = whole;
        // Records the copy holds at least in part.
        long long held = qsizetype(starts.size());
        const int kind = copy % 5;
        if (kind == 0) {
            const qsizetype cut = objects + below(whole.size() - objects);
            bytes.truncate(cut);
            held = std::count_if(starts.begin(), starts.end(), [cut](qsizetype s) { return s < cut; });
        } else if (kind == 1) {
            for (int i = 0; i < 3; ++i)
                bytes[objects + below(whole.size() - objects)] = char(random() % 256);
        } else if (kind == 2) {
            const qsizetype sizes[] = {16, 64, 512, 4096};
            const qsizetype length = sizes[below(4)];
            const qsizetype at = objects + below(whole.size() - objects);
            for (qsizetype i = at; i < std::min(at + length, bytes.size()); ++i)
                bytes[i] = '\0';
        } else {
            // Whole lines: one made a huge number, or a run of them repeated.
            QList<QByteArray> lines = whole.sliced(objects).split('\n');
            lines.removeLast();
            const qsizetype at = below(lines.size());
            if (kind == 3) {
                lines[at] = "1000000000\r";
            } else {
                const QList<QByteArray> run = lines.mid(at, 1 + below(40));
                for (qsizetype i = 0; i < run.size(); ++i)
                    lines.insert(at + run.size() + i, run[i]);
            }
            bytes = whole.left(objects) + lines.join('\n') + '\n';
        }
        const T_Read r = ReadBytesAsMap(bytes);
        SCOPED_TRACE(copy);
        EXPECT_TRUE(r.ok);
        const long long lost = held - qsizetype(r.ids.size());
        // A cut says that all after it is lost, which no number counts;
        // the record it is in, at least, is.
        const bool cutSaid = !r.shown.isEmpty() && r.shown.back().contains(QStringLiteral("kończy się przedwcześnie"));
        EXPECT_GE(r.told + (cutSaid ? 1 : 0), lost);
        if (kind == 0 && lost > r.told) {
            EXPECT_TRUE(cutSaid) << r.shown.join(QStringLiteral(" | ")).toStdString();
        }
        // A record reader may say what it met first (a font size).
        if (lost > 0) {
            EXPECT_FALSE(r.shown.isEmpty());
            ++said;
        }
        if (r.told > 0) {
            EXPECT_TRUE(!r.shown.isEmpty() && r.shown.back().contains(QStringLiteral(" %1 obiekt").arg(r.told)))
                << r.shown.join(QStringLiteral(" | ")).toStdString();
        }
        if (::testing::Test::HasFailure())
            return said;
    }
    return said;
}

} // namespace

// The small map of the fixtures and the shipped sample map: in both, most
// copies lost records, so the check checked something.
TEST_F(DamagedMapSaysLoss, RandomDamageIsNeverToldAsLess)
{
    EXPECT_GT(CheckRandomDamage(FixtureBytes(QStringLiteral("damaged/whole.tvd")), 400, 20261215), 150);
    EXPECT_GT(CheckRandomDamage(ReadBytes(BinaryPath(QStringLiteral("bin/MAPY/sample.tvd"))), 300, 1215), 100);
}

namespace {

// The lines of a file as an editor numbers them: the last one is the line
// the file ends in, with or without its line end.
long long LastLine(const QByteArray& bytes)
{
    return bytes.count('\n') + (bytes.isEmpty() || bytes.endsWith('\n') ? 0 : 1);
}

// What opening the fixture as a file gave: the message names the file.
struct T_File_Read {
    bool ok = false;
    long long objects = 0;
    std::vector<int> ids;
    QStringList shown;
    long long layers = 0, symbols = 0, lineTypes = 0;
};

T_File_Read ReadFileAsMap(const QString& path)
{
    T_File_Read r;
    ScriptedPrompt prompt;
    ScopedPrompt scoped(prompt);
    T_Map_Document doc;
    r.ok = ReadMapFile(path, doc);
    if (r.ok) {
        ReportUnreadObjects(doc);
        r.objects = doc.Objects->Count();
        r.ids = IdsRead(*doc.Objects);
        r.layers = doc.Layers->Count();
        r.symbols = doc.SymbolTypes->Count();
        r.lineTypes = doc.LineTypes->Count();
    }
    r.shown = prompt.Shown();
    return r;
}

QString FileLine(const QString& path)
{
    return QStringLiteral("\nPlik: ") + QDir::toNativeSeparators(path);
}

class CutMapSaysCut : public GlobalStateTest {};
class HeaderDamageSaid : public GlobalStateTest {};
class WrittenMapReadsBack : public GlobalStateTest {};

} // namespace

// A map cut inside a record says that the file ends early, in which line,
// how many objects were read, and that all after it is lost; losses before
// the cut are counted before that. A cut at a record's end cannot be told.
TEST_F(CutMapSaysCut, EveryCutOfTheTable)
{
    struct Case {
        const char* file;
        long long objects;
        std::vector<int> ids; // empty: not checked (no identities before version 45)
        const char* message;  // %1: the file's last line; nullptr: nothing said
    };
    const char* const eight = "Mapa jest uszkodzona: plik kończy się przedwcześnie w linii %1, wewnątrz obiektu; "
                              "odczytano 8 obiektów, a wszystko, co zapisano dalej, jest utracone.";
    const Case cases[] = {
        {"cut-inside-record.tvd", 8, {1, 2, 3, 4, 5, 6, 7, 8}, eight},
        {"cut-mid-line.tvd", 4, {1, 2, 3, 4},
         "Mapa jest uszkodzona: plik kończy się przedwcześnie w linii %1, wewnątrz obiektu; "
         "odczytano 4 obiekty, a wszystko, co zapisano dalej, jest utracone."},
        {"cut-before-last-end.tvd", 9, {1, 2, 3, 4, 5, 6, 7, 8, 9},
         "Mapa jest uszkodzona: plik kończy się przedwcześnie w linii %1, wewnątrz obiektu; "
         "odczytano 9 obiektów, a wszystko, co zapisano dalej, jest utracone."},
        {"cut-after-damage.tvd", 7, {1, 2, 3, 4, 6, 7, 8},
         "Mapa jest uszkodzona: nie udało się odczytać 1 obiektu; plik kończy się przedwcześnie w linii %1, "
         "wewnątrz obiektu; odczytano 7 obiektów, a wszystko, co zapisano dalej, jest utracone."},
        {"cut-v30.tvd", 3, {},
         "Mapa jest uszkodzona: plik kończy się przedwcześnie w linii %1, wewnątrz obiektu; "
         "odczytano 3 obiekty, a wszystko, co zapisano dalej, jest utracone."},
        {"cut-at-record-end.tvd", 9, {1, 2, 3, 4, 5, 6, 7, 8, 9}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = Fixture(QStringLiteral("damaged/") + QString::fromLatin1(c.file));
        const T_File_Read r = ReadFileAsMap(path);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.objects, c.objects);
        if (!c.ids.empty()) {
            EXPECT_EQ(r.ids, c.ids);
        }
        const QStringList expected =
            c.message ? QStringList{QString::fromUtf8(c.message).arg(LastLine(ReadBytes(path))) + FileLine(path)}
                      : QStringList{};
        EXPECT_EQ(r.shown, expected) << r.shown.join(QStringLiteral(" | ")).toStdString();
    }
}

// A map cut inside its header is refused by the message of the section it
// ends in, which names the file and the line.
TEST_F(CutMapSaysCut, CutInsideTheHeaderNamesFileAndLine)
{
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"header-layers-cut.tvd", MapLayersError},
        {"header-symbols-cut.tvd", MapSymbolsError},
        {"header-lines-cut.tvd", MapLinesError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = Fixture(QStringLiteral("damaged/") + QString::fromLatin1(c.file));
        const T_File_Read r = ReadFileAsMap(path);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.shown, QStringList{QString::fromUtf8(c.message) + QStringLiteral("\nPlik: %1, linia %2.")
                                                                         .arg(QDir::toNativeSeparators(path))
                                                                         .arg(LastLine(ReadBytes(path)))});
    }
}

// 128 zeroed bytes in a catalogue section: what is left is read, and the
// box says at most how many entries of which kind were lost, never fewer
// than were.
TEST_F(HeaderDamageSaid, ZeroedCataloguesCounted)
{
    const struct {
        const char* file;
        const char* message; // nullptr: nothing said
    } cases[] = {
        {"header-whole.tvd", nullptr},
        {"header-layers-zeroed.tvd", "Mapa jest uszkodzona: część nagłówka jest wyzerowana, utracono do 5 warstw."},
        {"header-symbols-zeroed.tvd",
         "Mapa jest uszkodzona: część nagłówka jest wyzerowana, utracono do 8 definicji symboli."},
        {"header-lines-zeroed.tvd", "Mapa jest uszkodzona: część nagłówka jest wyzerowana, utracono do 13 typów linii."},
    };
    const T_File_Read whole = ReadFileAsMap(Fixture(QStringLiteral("damaged/header-whole.tvd")));
    ASSERT_EQ(whole.layers, 6);
    ASSERT_EQ(whole.symbols, 8);
    ASSERT_EQ(whole.lineTypes, 4);
    static const QRegularExpression told(QStringLiteral("do (\\d+) "));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = Fixture(QStringLiteral("damaged/") + QString::fromLatin1(c.file));
        const T_File_Read r = ReadFileAsMap(path);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.ids, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(r.shown, c.message ? QStringList{QString::fromUtf8(c.message) + FileLine(path)} : QStringList{})
            << r.shown.join(QStringLiteral(" | ")).toStdString();
        const long long lost = (6 - r.layers) + (8 - r.symbols) + (4 - r.lineTypes);
        if (c.message) {
            EXPECT_GT(lost, 0);
            const auto m = told.match(r.shown.value(0));
            ASSERT_TRUE(m.hasMatch());
            EXPECT_GE(m.captured(1).toLongLong(), lost);
        } else {
            EXPECT_EQ(lost, 0);
        }
    }
}

// A field that cannot be what its place says is damage (a number beyond
// its field's 32 bits, a trailer line repeated so that the fields after it
// shift); what the format allows is not (lines before a record's end, a
// "`" among them, and the maps of every version).
TEST_F(HeaderDamageSaid, FieldsOutOfPlaceAndNoFalseAlarm)
{
    struct Case {
        const char* file;
        std::vector<int> ids; // empty: not checked
        const char* message;  // nullptr: nothing said
    };
    const char* const one = "Mapa jest uszkodzona: nie udało się odczytać 1 obiektu.";
    const Case cases[] = {
        {"damaged/field-overflow.tvd", {1, 2, 3, 4, 5, 6, 8, 9, 10}, one},
        {"damaged/trailer-line-repeated.tvd", {1, 2, 3, 5, 6, 7, 8, 9, 10}, one},
        {"damaged/stray-lines-before-end.tvd", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, nullptr},
        {"map_v30.tvd", {}, nullptr},
        {"map_v40.tvd", {}, nullptr},
        // Written without its last line end: it may be cut there.
        {"map_v45.tvd", {},
         "Mapa jest uszkodzona: plik kończy się w linii 60 bez znaku końca linii, więc może być ucięty; "
         "odczytano 2 obiekty."},
        {"map_v50.tvd", {}, nullptr},
        {"map_v60.tvd", {}, nullptr},
        {"map_v50_arc.tvd", {}, nullptr},
        {"map_symbols.tvd", {}, nullptr},
        {"map_v50_objects.tvd", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const T_Read r = ReadBytesAsMap(FixtureBytes(QString::fromLatin1(c.file)));
        ASSERT_TRUE(r.ok);
        if (!c.ids.empty()) {
            EXPECT_EQ(r.ids, c.ids);
        }
        EXPECT_EQ(r.shown, c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{})
            << r.shown.join(QStringLiteral(" | ")).toStdString();
    }
}

namespace {

// The open map written in the version, as a save writes it.
QByteArray WrittenMap(int version)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    MapWriteVersion = version;
    TTextFile F(&buffer, 1 << 16);
    EXPECT_TRUE(WriteMapSections(F, 1, 1, 1) && F.Flush());
    return buffer.data();
}

bool Install(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer device(&copy);
    device.open(QIODevice::ReadOnly);
    T_Map_Document doc;
    if (!ReadMapStream(device, doc))
        return false;
    InstallMapDocument(doc);
    return true;
}

// The bytes below 32 in the file but the line ends, tabs and 26.
int ControlBytes(const QByteArray& bytes)
{
    return int(std::count_if(bytes.begin(), bytes.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 32 && b != '\r' && b != '\n' && b != '\t' && b != 26;
    }));
}

} // namespace

// Control characters in texts are passed over and counted, never taken
// for a zeroed part (one NUL in a long line); what the reader passes over
// the writer never writes, in any version, so the saved map reads back
// whole without a word.
TEST_F(WrittenMapReadsBack, ControlCharactersPassedOverAndNeverWritten)
{
    const T_Read r = ReadBytesAsMap(FixtureBytes(QStringLiteral("damaged/text-controls.tvd")));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.ids, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(r.shown, QStringList{QStringLiteral("Mapa jest uszkodzona: pominięto 3 znaki sterujące w tekstach.")});
    for (const int version : {30, 40, 45, 50}) {
        SCOPED_TRACE(version);
        InitGlobalState();
        ASSERT_TRUE(Install(FixtureBytes(QStringLiteral("damaged/text-controls.tvd"))));
        const QByteArray first = WrittenMap(version);
        EXPECT_EQ(ControlBytes(first), 0);
        const T_Read again = ReadBytesAsMap(first);
        ASSERT_TRUE(again.ok);
        EXPECT_EQ(again.shown, QStringList{});
        // "Łąka" in Windows-1250, its NUL and byte 1 gone.
        EXPECT_TRUE(first.contains(QByteArray("\r\n\xa3\xb9ka\r\n")));
        EXPECT_TRUE(first.contains(QByteArray(40, '1') + QByteArray(30, '2')));
        InitGlobalState();
        ASSERT_TRUE(Install(first));
        EXPECT_EQ(WrittenMap(version), first);
    }
}

// The maps fuzzing found (version 30, a text of NUL bytes): written, they
// read back whole and without a word, and written again they are the same
// bytes, in every version.
TEST_F(WrittenMapReadsBack, FuzzFindingsReadBackWhole)
{
    for (const char* name : {"fuzz/text-of-nul-bytes-behind-a-damaged-version.tvd", "fuzz/text-of-nul-bytes-in-an-old-map.tvd"}) {
        for (const int version : {30, 40, 45, 50}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(version));
            InitGlobalState();
            {
                ScriptedPrompt prompt;
                ScopedPrompt scoped(prompt);
                ASSERT_TRUE(Install(FixtureBytes(QString::fromLatin1(name))));
            }
            const long long objects = MapObjects->Count();
            const QByteArray first = WrittenMap(version);
            EXPECT_EQ(ControlBytes(first), 0);
            const T_Read again = ReadBytesAsMap(first);
            ASSERT_TRUE(again.ok);
            EXPECT_EQ(again.shown, QStringList{});
            EXPECT_EQ(qsizetype(again.ids.size()), objects);
            InitGlobalState();
            ASSERT_TRUE(Install(first));
            EXPECT_EQ(WrittenMap(version), first);
        }
    }
}
