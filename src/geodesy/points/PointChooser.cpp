/*
 * Builds an ordered choice of points by moving entries between a source and a chosen list. Fill
 * comes first and again after the map changes, since rows and stored addresses refer to the lists
 * it made. The selection methods mostly work alike: they set one flag per source position and let
 * MoveFlagged carry the flagged entries over. Where the chosen order must differ from the list
 * order, they copy the entries aside, sort or collect them, and let MoveFlagged empty the
 * originals into a throwaway list. Sorting and range filters share one key, so both agree on what
 * lies between two numbers.
 */
#include "geodesy/points/PointChooser.h"

#include "document/io/Format.h"
#include "document/Globals.h"
#include "document/objects/Tfreept.h"
#include "document/Tobjlist.h"
#include "document/Utils.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1250.h"

#include <QFile>
#include <algorithm>
#include <deque>
#include <unordered_map>
#include <unordered_set>

namespace {

// The free points of the open map in map order.
std::vector<T_Free_Point*> MapFreePoints()
{
    std::vector<T_Free_Point*> points;
    if (!MapObjects)
        return points;
    const int n = MapObjects->Count();
    points.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        T_Node* node = MapObjects->GetItems(i);
        // The tag test is what makes the unchecked downcast valid; objects of other kinds are
        // passed over.
        if (node->TypeTag() == otFreePoint)
            points.push_back(static_cast<T_Free_Point*>(node));
    }
    return points;
}

// The sort key of a point number, worked out once per entry: comparing
// leading numbers and Windows-1250 bytes is what ComparePointNumbers does
// for every pair.
struct TNumberKey {
    int Leading = 0;
    QByteArray Bytes;
    QString Text; // ties between characters with no byte of their own
};

TNumberKey KeyOf(const QString& Number)
{
    return {LeadingNumber(Number), cp1250::encode(Number), Number};
}

// A strict order in three steps. 2 goes before 10 by leading number, although as bytes "10" would
// come first; "10" goes before "10a" at the second step, being its prefix. Two keys tie only when
// their texts are equal.
bool KeyLess(const TNumberKey& a, const TNumberKey& b)
{
    if (a.Leading != b.Leading)
        return a.Leading < b.Leading;
    if (a.Bytes != b.Bytes)
        return a.Bytes < b.Bytes;
    return a.Text < b.Text;
}

// One item of a range filter, read as PointNumberMatches reads it.
struct TFilterItem {
    QString From;
    QString To; // empty: a single number
    TNumberKey FromKey, ToKey;
};

// Splits at commas, then at the first space: "1 10,7" gives the range 1 to 10 and the single
// number 7 with an empty To. Blank items are skipped, so a filter of commas alone gives an empty
// list.
std::vector<TFilterItem> ParseFilter(const QString& Filter)
{
    std::vector<TFilterItem> items;
    for (const QString& raw : Filter.split(QLatin1Char(','))) {
        const QString item = raw.trimmed();
        if (item.isEmpty())
            continue;
        // The trim above guarantees that a space found here has text on both sides of it.
        const qsizetype blank = item.indexOf(QLatin1Char(' '));
        TFilterItem f;
        f.From = StripSpacesAndTabs(blank < 0 ? item : item.left(blank));
        f.To = blank < 0 ? QString() : StripSpacesAndTabs(item.mid(blank + 1));
        f.FromKey = KeyOf(f.From);
        f.ToKey = KeyOf(f.To);
        items.push_back(std::move(f));
    }
    return items;
}

// The position of the first item the number fits, -1 for none.
int FirstFittingItem(const std::vector<TFilterItem>& Items, const QString& Number, const TNumberKey& Key)
{
    // The first fit wins, and its position later decides the group: with "5,1 10" the number 5
    // belongs to item 0, not to the range.
    for (std::size_t i = 0; i < Items.size(); ++i) {
        const TFilterItem& f = Items[i];
        // A single number must be the same text, so "7" does not fit "07". A range includes both
        // ends by key: "1 10" takes "10" but not "10a", which sorts after it. A range written
        // downwards, such as "10 1", fits nothing.
        if (f.To.isEmpty()) {
            if (f.From == Number)
                return int(i);
        } else if (!KeyLess(Key, f.FromKey) && !KeyLess(f.ToKey, Key)) {
            return int(i);
        }
    }
    return -1;
}

} // namespace

// Closes the gaps in From as it goes: kept is the next free place and never passes i. With A, B, C
// and only B flagged, B goes to To, C moves to place 1 and From is cut to two. Entries beyond the
// end of Take stay. From and To must be different lists.
int TPointChooser::MoveFlagged(TPointEntries& From, TPointEntries& To, const std::vector<char>& Take)
{
    std::size_t kept = 0;
    int moved = 0;
    for (std::size_t i = 0; i < From.size(); ++i) {
        if (i < Take.size() && Take[i]) {
            To.push_back(std::move(From[i]));
            ++moved;
        } else {
            // Until the first entry is taken, both positions are equal and the entry would be
            // moved onto itself.
            if (kept != i)
                From[kept] = std::move(From[i]);
            ++kept;
        }
    }
    From.resize(kept);
    return moved;
}

void TPointChooser::Fill()
{
    const std::vector<T_Free_Point*> points = MapFreePoints();
    SrcList.clear();
    SrcList.reserve(points.size());
    for (T_Free_Point* p : points)
        if (!ShownOnly || p->Showed())
            SrcList.push_back({p->Number, p});
    if (DstList.empty())
        return;
    // Built from SrcList, not from all the points, so with ShownOnly a chosen point that has since
    // been hidden is not found and leaves DstList.
    std::unordered_map<const T_Free_Point*, std::size_t> at;
    at.reserve(points.size());
    for (std::size_t i = 0; i < SrcList.size(); ++i)
        at.emplace(SrcList[i].Point, i);
    // The chosen entries are matched by address first; only a point the
    // map holds is ever asked for its number.
    std::vector<char> taken(SrcList.size(), 0);
    TPointEntries kept;
    kept.reserve(DstList.size());
    for (TPointEntry& e : DstList) {
        const auto it = at.find(e.Point);
        // The lookup has to come first, as the address may belong to a freed point. The flag
        // refuses a second entry for the same point, and the number test refuses a renamed point
        // or a new one at a reused address. A refused point that is listed stays in SrcList under
        // its present number.
        if (it == at.end() || taken[it->second] || e.Point->Number != e.Number)
            continue;
        taken[it->second] = 1;
        kept.push_back(std::move(e));
    }
    DstList = std::move(kept);
    // The kept entries are already in DstList; their doubles from SrcList end here and are
    // discarded.
    TPointEntries dropped;
    MoveFlagged(SrcList, dropped, taken);
}

std::vector<T_Free_Point*> TPointChooser::Chosen() const
{
    std::vector<T_Free_Point*> out;
    if (DstList.empty())
        return out;
    const std::vector<T_Free_Point*> points = MapFreePoints();
    const std::unordered_set<const T_Free_Point*> onMap(points.begin(), points.end());
    // The result can be shorter than DstList: entries that fail the check are left out, but not
    // removed from the list.
    out.reserve(DstList.size());
    for (const TPointEntry& e : DstList)
        if (onMap.count(e.Point) && e.Point->Number == e.Number)
            out.push_back(e.Point);
    return out;
}

void TPointChooser::Include(const std::vector<int>& Rows)
{
    // Turning rows into flags removes repeats and restores list order: rows 4, 1, 4 move entry 1
    // and then entry 4.
    std::vector<char> take(SrcList.size(), 0);
    for (int r : Rows)
        if (r >= 0 && std::size_t(r) < take.size())
            take[std::size_t(r)] = 1;
    MoveFlagged(SrcList, DstList, take);
}

void TPointChooser::IncludeAll()
{
    DstList.insert(DstList.end(), std::make_move_iterator(SrcList.begin()), std::make_move_iterator(SrcList.end()));
    // After the insert SrcList still holds moved-from entries, so it must be cleared.
    SrcList.clear();
}

void TPointChooser::Exclude(const std::vector<int>& Rows)
{
    // Returned entries go to the end of SrcList, not to their former places; the next Fill brings
    // back map order.
    std::vector<char> take(DstList.size(), 0);
    for (int r : Rows)
        if (r >= 0 && std::size_t(r) < take.size())
            take[std::size_t(r)] = 1;
    MoveFlagged(DstList, SrcList, take);
}

void TPointChooser::ExcludeAll()
{
    SrcList.insert(SrcList.end(), std::make_move_iterator(DstList.begin()), std::make_move_iterator(DstList.end()));
    DstList.clear();
}

void TPointChooser::MoveChosen(int From, int To)
{
    const int n = int(DstList.size());
    // Refusing a bad From also refuses an empty list, for which the clamp below would have no
    // valid bounds.
    if (From < 0 || From >= n || From == To)
        return;
    To = std::clamp(To, 0, n - 1);
    TPointEntry e = std::move(DstList[std::size_t(From)]);
    // To is the position in the finished list, counted after the removal: in A, B, C, D, moving 1
    // to 3 leaves A, C, D and then gives A, C, D, B.
    DstList.erase(DstList.begin() + From);
    DstList.insert(DstList.begin() + To, std::move(e));
}

int TPointChooser::SelectRange(const QString& Filter, bool SourceOrder)
{
    const std::vector<TFilterItem> items = ParseFilter(Filter);
    if (items.empty())
        return 0;
    if (SourceOrder) {
        std::vector<char> take(SrcList.size(), 0);
        for (std::size_t i = 0; i < SrcList.size(); ++i) {
            const TNumberKey key = KeyOf(SrcList[i].Number);
            take[i] = FirstFittingItem(items, SrcList[i].Number, key) >= 0;
        }
        return MoveFlagged(SrcList, DstList, take);
    }
    // With the filter "30 60,5" and the list 5, 40, 31 the result is 31, 40, 5; with SourceOrder
    // it would be 5, 40, 31.
    struct Taken {
        int Item;
        TNumberKey Key;
        TPointEntry Entry;
    };
    std::vector<Taken> taken;
    std::vector<char> take(SrcList.size(), 0);
    for (std::size_t i = 0; i < SrcList.size(); ++i) {
        TNumberKey key = KeyOf(SrcList[i].Number);
        const int item = FirstFittingItem(items, SrcList[i].Number, key);
        if (item < 0)
            continue;
        take[i] = 1;
        // The entry is copied, because MoveFlagged still has to find SrcList whole when it removes
        // the flagged positions.
        taken.push_back({item, std::move(key), SrcList[i]});
    }
    // Grouped by item in filter order; a range lists its points upwards, a
    // single number keeps the list's order of its points.
    std::stable_sort(taken.begin(), taken.end(), [](const Taken& a, const Taken& b) {
        if (a.Item != b.Item)
            return a.Item < b.Item;
        return KeyLess(a.Key, b.Key);
    });
    TPointEntries dropped;
    MoveFlagged(SrcList, dropped, take);
    for (Taken& t : taken)
        DstList.push_back(std::move(t.Entry));
    return int(taken.size());
}

int TPointChooser::SelectPattern(const QString& Pattern)
{
    std::vector<char> take(SrcList.size(), 0);
    for (std::size_t i = 0; i < SrcList.size(); ++i)
        take[i] = WildcardMatch(SrcList[i].Number, Pattern);
    return MoveFlagged(SrcList, DstList, take);
}

int TPointChooser::SelectCode(const QString& Pattern)
{
    // Only a point the map still holds is asked for its code.
    const std::vector<T_Free_Point*> points = MapFreePoints();
    const std::unordered_set<const T_Free_Point*> onMap(points.begin(), points.end());
    std::vector<char> take(SrcList.size(), 0);
    for (std::size_t i = 0; i < SrcList.size(); ++i)
        take[i] = onMap.count(SrcList[i].Point) && WildcardMatch(SrcList[i].Point->Code, Pattern);
    return MoveFlagged(SrcList, DstList, take);
}

int TPointChooser::SelectMarked()
{
    // Must come before the index is built: it adds entries to SrcList, and points already chosen
    // have to be found as well.
    ExcludeAll();
    std::unordered_map<const T_Free_Point*, std::size_t> at;
    at.reserve(SrcList.size());
    for (std::size_t i = 0; i < SrcList.size(); ++i)
        at.emplace(SrcList[i].Point, i);
    // Each marked point goes before the first chosen one marked no earlier
    // than itself: the marking order, and among equal counts the later
    // point of the map first.
    std::vector<std::size_t> marked;
    for (T_Free_Point* p : MapFreePoints()) {
        if (!p->Selected)
            continue;
        const auto it = at.find(p);
        // A marked point missing from SrcList, or renamed since it was listed, is passed over.
        if (it != at.end() && SrcList[it->second].Number == p->Number)
            marked.push_back(it->second);
    }
    // Reversing first makes the stable sort leave equal counts in reverse map order: A, B, C with
    // counts 2, 1, 1 become C, B, A.
    std::reverse(marked.begin(), marked.end());
    std::stable_sort(marked.begin(), marked.end(), [this](std::size_t a, std::size_t b) {
        // These addresses may be followed, since each index in marked was found through a point
        // just read from the map.
        return SrcList[a].Point->ClickCount < SrcList[b].Point->ClickCount;
    });
    std::vector<char> take(SrcList.size(), 0);
    TPointEntries chosen;
    chosen.reserve(marked.size());
    for (std::size_t i : marked) {
        take[i] = 1;
        chosen.push_back(SrcList[i]);
    }
    TPointEntries dropped;
    MoveFlagged(SrcList, dropped, take);
    DstList = std::move(chosen);
    return int(DstList.size());
}

void TPointChooser::Sort(TPointEntries& List)
{
    std::vector<std::pair<TNumberKey, std::size_t>> keys;
    keys.reserve(List.size());
    for (std::size_t i = 0; i < List.size(); ++i)
        keys.emplace_back(KeyOf(List[i].Number), i);
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
        if (KeyLess(a.first, b.first))
            return true;
        if (KeyLess(b.first, a.first))
            return false;
        // The original position breaks ties, so entries with equal numbers keep their order even
        // though std::sort is not stable.
        return a.second < b.second;
    });
    TPointEntries sorted;
    sorted.reserve(List.size());
    for (const auto& k : keys)
        sorted.push_back(std::move(List[k.second]));
    List = std::move(sorted);
}

bool TPointChooser::SaveSelection(const QString& FileName, QString& Error) const
{
    // Only numbers are stored, so points sharing a number are told apart on loading by their order
    // in SrcList alone.
    QByteArray bytes;
    for (const TPointEntry& e : DstList) {
        bytes += cp1250::encode(e.Number);
        bytes += "\r\n";
    }
    return WriteFileAtomically(FileName, bytes, &Error);
}

bool TPointChooser::LoadSelection(const QString& FileName, QString& Error)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly)) {
        Error = f.errorString();
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        Error = f.errorString();
        return false;
    }
    // The file has been read completely by now; a failure above leaves both lists as they were.
    ExcludeAll();
    // Each number has a queue of its positions, so a number written twice in the file takes two
    // different entries; once the queue is empty, further lines with it are ignored.
    std::unordered_map<QString, std::deque<std::size_t>> byNumber;
    byNumber.reserve(SrcList.size());
    for (std::size_t i = 0; i < SrcList.size(); ++i)
        byNumber[SrcList[i].Number].push_back(i);
    std::vector<char> take(SrcList.size(), 0);
    TPointEntries chosen;
    // "7\r\n12\r\n" splits into "7\r", "12\r" and an empty piece, and only that last piece is
    // dropped. An empty line elsewhere stands for an entry with an empty number, as SaveSelection
    // writes it.
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast(); // the end of the last line, not a line
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        const auto it = byNumber.find(cp1250::decode(line));
        if (it == byNumber.end() || it->second.empty())
            continue;
        const std::size_t i = it->second.front();
        it->second.pop_front();
        take[i] = 1;
        chosen.push_back(SrcList[i]);
    }
    TPointEntries dropped;
    MoveFlagged(SrcList, dropped, take);
    DstList = std::move(chosen);
    return true;
}
