// Damaged map files: what can be read is read, and the warning names at
// least as many objects as were lost. The fixtures in damaged/ are copies
// of whole.tvd (ten records, identities 1 to 10) with one fault each,
// written by make_map_fixtures.py.
#include "document/Globals.h"
#include "document/io/MapInsert.h"
#include "document/io/Storage.h"
#include "document/objects/Tnode.h"
#include "document/Tobjlist.h"
#include "platform/UserPrompt.h"
#include "support/TestSupport.h"
#include "document/DocumentFixtures.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <random>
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
        // A cut inside a record is said; one at a record's end cannot be.
        {"cut-inside-record.tvd", {1, 2, 3, 4, 5, 6, 7, 8}, one},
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
        EXPECT_GE(r.told, lost);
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
