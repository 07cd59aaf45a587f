/*
 * Reads the point table into memory and uses that copy to fill the dialog's lists, insert points,
 * refresh the map and filter entries by area, code or type. Read must come first: it stores the
 * records and chains those with equal numbers, and the later functions look numbers up there
 * without going back to the table. Entries are matched to records by number alone, and Find
 * answers with the first record when a number repeats. The functions that change the map work on
 * the global MapObjects, each within one undo step. A refresh also uses a sorted index of old
 * point places to find the line vertices lying on them.
 */
#include "geodesy/points/TablePoints.h"

#include "document/Globals.h"
#include "document/tables/PointTable.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/objects/Tsymbol.h"
#include "document/Tundo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The same place for the map's free points (AddFreePointSafe1's rule and
// the vertices a refresh drags).
constexpr double SamePlace = 0.001;

// The tolerance is a square, not a circle, and its edge is outside: a difference of 0.0009 in both
// axes is near, one of 0.001 in either is not. NaN is near nothing.
bool Near(double X1, double Y1, double X2, double Y2)
{
    return std::fabs(X1 - X2) < SamePlace && std::fabs(Y1 - Y2) < SamePlace;
}

// Moves the entries of From that Take answers true for to the end of To,
// both in order.
template <class Pred>
int MoveWhere(TPointEntries& From, TPointEntries& To, Pred Take)
{
    // From and To must be different lists, since To grows while From is being walked. Take sees
    // each entry before it is moved away.
    TPointEntries kept;
    kept.reserve(From.size());
    int moved = 0;
    for (TPointEntry& e : From) {
        if (Take(e)) {
            To.push_back(std::move(e));
            ++moved;
        } else {
            kept.push_back(std::move(e));
        }
    }
    From = std::move(kept);
    return moved;
}

// Floor, not a plain cast: -0.5 belongs to cell -1, while truncation would put it in cell 0
// together with 0.5. The value must be finite, which Add and First check before calling.
std::int64_t Cell(double V)
{
    return std::int64_t(std::floor(V));
}

// Two cells may share a key. That costs some extra comparisons but gives no wrong match, as First
// still tests the real distance. The arithmetic is unsigned, so negative cells and overflow wrap
// in a defined way.
std::uint64_t CellKey(std::int64_t X, std::int64_t Y)
{
    return (std::uint64_t(X) * 0x9E3779B97F4A7C15ull) ^ std::uint64_t(Y);
}

// The places of the refreshed free points before the refresh, by cells of
// one metre: a vertex finds the first point (in the order of the refresh)
// lying within the tolerance of it.
class TPlaceIndex {
public:
    struct Place {
        std::uint64_t Key;
        int Order; // in the order of the refresh
        double X, Y;
    };

    void Add(int Order, double X, double Y)
    {
        if (std::isfinite(X) && std::isfinite(Y))
            places_.push_back({CellKey(Cell(X), Cell(Y)), Order, X, Y});
    }
    // Must run after the last Add and before the first call of First, whose binary search relies
    // on this order.
    void Sort()
    {
        std::sort(places_.begin(), places_.end(), [](const Place& a, const Place& b) {
            return a.Key != b.Key ? a.Key < b.Key : a.Order < b.Order;
        });
    }
    bool Empty() const { return places_.empty(); }
    // The first place in order near (X, Y); -1 for none.
    int First(double X, double Y) const
    {
        if (!std::isfinite(X) || !std::isfinite(Y))
            return -1;
        int best = -1;
        // The tolerance can reach over a cell border, so up to four cells are searched. For X =
        // 99.9995 the range is 99.9985 to 100.0005, which gives cells 99 and 100.
        const std::int64_t x0 = Cell(X - SamePlace), x1 = Cell(X + SamePlace);
        const std::int64_t y0 = Cell(Y - SamePlace), y1 = Cell(Y + SamePlace);
        for (std::int64_t cx = x0; cx <= x1; ++cx) {
            for (std::int64_t cy = y0; cy <= y1; ++cy) {
                const std::uint64_t key = CellKey(cx, cy);
                // Stands on the first place with this key, or past it when there is none. The walk
                // that follows also stops once it reaches an order no better than the best from
                // the cells already searched.
                auto it = std::lower_bound(places_.begin(), places_.end(), key,
                                           [](const Place& p, std::uint64_t k) { return p.Key < k; });
                // A cell's places rise in order: the first near one is its
                // earliest.
                for (; it != places_.end() && it->Key == key && (best < 0 || it->Order < best); ++it) {
                    if (Near(it->X, it->Y, X, Y)) {
                        best = it->Order;
                        break;
                    }
                }
            }
        }
        return best;
    }

private:
    std::vector<Place> places_;
};

} // namespace

void TTablePoints::Read(const T_Point_Table& Tb)
{
    // Cleared before the check, so reading a table that is not active leaves an empty index, not
    // the old records.
    Clear();
    if (!Tb.Active())
        return;
    const ParadoxTable& t = Tb.Table();
    const int nr = t.FieldIndex(QStringLiteral("NR"));
    const int fx = t.FieldIndex(QStringLiteral("X"));
    const int fy = t.FieldIndex(QStringLiteral("Y"));
    const int fh = t.FieldIndex(QStringLiteral("H"));
    const int fcode = t.FieldIndex(QStringLiteral("CODE"));
    const int ftype = t.FieldIndex(QStringLiteral("TYPE"));
    // A field the table lacks has a negative index and reads as 0, the same as a null value.
    const auto real = [&t](int Rec, int Field) {
        if (Field < 0)
            return 0.0;
        const QVariant v = t.Value(Rec, Field);
        return v.isNull() ? 0.0 : v.toDouble();
    };
    const int n = t.RecordCount();
    Records.reserve(std::size_t(n));
    ends_.reserve(std::size_t(n));
    next_.assign(std::size_t(n), -1);
    for (int r = 0; r < n; ++r) {
        TTableRecord rec;
        rec.Number = nr < 0 ? QString() : t.Value(r, nr).toString();
        rec.X = real(r, fx);
        rec.Y = real(r, fy);
        rec.H = real(r, fh);
        rec.Code = fcode < 0 ? QString() : t.Value(r, fcode).toString();
        rec.Type = ftype < 0 ? 0 : t.Value(r, ftype).toInt();
        // Each number keeps its first and last record, and a repeated number is linked behind the
        // last one. For the numbers A, B, A, A, ends_ holds (0,3) for A and (1,1) for B, and next_
        // becomes 2, -1, 3, -1.
        const auto [at, added] = ends_.try_emplace(rec.Number, r, r);
        if (!added) {
            next_[std::size_t(at->second.second)] = r;
            at->second.second = r;
        }
        Records.push_back(std::move(rec));
    }
}

void TTablePoints::Clear()
{
    Records.clear();
    ends_.clear();
    next_.clear();
}

int TTablePoints::FindIndex(const QString& Number) const
{
    const auto it = ends_.find(Number);
    return it == ends_.end() ? -1 : it->second.first;
}

const TTableRecord* TTablePoints::Find(const QString& Number) const
{
    const int at = FindIndex(Number);
    // The pointer leads into Records, so it is good only until the next Read or Clear.
    return at < 0 ? nullptr : &Records[std::size_t(at)];
}

void FillTableLists(const TTablePoints& Table, TPointEntries& SrcList, TPointEntries& DstList)
{
    SrcList.clear();
    DstList.clear();
    // SrcList starts as the table, entry i being record i.
    SrcList.reserve(Table.Records.size());
    for (const TTableRecord& r : Table.Records)
        SrcList.push_back({r.Number, nullptr});
    // Without a map the whole table stays in SrcList and DstList is empty.
    if (!MapObjects)
        return;
    std::vector<char> taken(SrcList.size(), 0);
    for (const T_Node* node : *MapObjects) {
        if (node->TypeTag() != otFreePoint)
            continue;
        const QString& number = static_cast<const T_Free_Point*>(node)->Number;
        // Each map point uses up one record of its number. With two records of number 7 and three
        // such points on the map, the first two points take one record each and the third finds
        // none left, so DstList gets 7 twice.
        int at = Table.FindIndex(number);
        while (at >= 0 && taken[std::size_t(at)])
            at = Table.NextSame(at);
        if (at < 0)
            continue;
        taken[std::size_t(at)] = 1;
        DstList.push_back({number, nullptr});
    }
    // Closes the gaps in place. It relies on SrcList still matching Records index for index, so
    // nothing may be removed from it before this.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < SrcList.size(); ++i) {
        if (!taken[i])
            SrcList[kept++] = std::move(SrcList[i]);
    }
    SrcList.resize(kept);
}

// Each entry is looked up by number, so two entries of the same number both stand for the table's
// first record of it.
int GetPkt(const TTablePoints& Table, const TPointEntries& Chosen)
{
    if (!MapObjects)
        return 0;
    // The first free point of every number, as FindPoint finds it.
    std::unordered_map<QString, const T_Free_Point*> first;
    for (const T_Node* node : *MapObjects) {
        if (node->TypeTag() == otFreePoint) {
            const auto* p = static_cast<const T_Free_Point*>(node);
            // Emplace does not replace, so the earliest point in map order stays.
            first.emplace(p->Number, p);
        }
    }
    const TUndoStep step;
    int added = 0;
    for (const TPointEntry& e : Chosen) {
        const TTableRecord* r = Table.Find(e.Number);
        if (!r)
            continue;
        auto* p = new T_Free_Point(r->Number, r->X, r->Y, r->H, r->Code, ActiveLayer, ActiveColor);
        const auto it = first.find(p->Number);
        if (it != first.end() && Near(it->second->X, it->second->Y, p->X, p->Y)) {
            // The point is not yet drawn or on the map, so deleting it is all there is to undo.
            delete p;
            continue;
        }
        DrawOnScreen(*p, false);
        MapObjects->Add(p);
        // Has an effect only for a number new to the map. Otherwise later entries are still
        // compared with the map's first point, not with the one just added.
        first.emplace(p->Number, p);
        ++added;
    }
    return added;
}

// Works in three passes: the chosen numbers get their order, the map objects with those numbers
// are collected with their old places, and then the lines are changed before the points and
// symbols. Both returns for having nothing to refresh come before the undo step is opened.
TRefreshCount RefreshPkt(const TTablePoints& Table, const TPointEntries& Chosen, TRefreshWhat What)
{
    TRefreshCount count;
    if (!MapObjects || Chosen.empty())
        return count;
    // The place of each chosen number the table knows in the order of the
    // refresh (a number chosen twice refreshes from its first entry; the
    // second would find everything in place already).
    std::unordered_map<QString, int> order;
    std::vector<const TTableRecord*> records;
    order.reserve(Chosen.size());
    for (const TPointEntry& e : Chosen) {
        const TTableRecord* r = Table.Find(e.Number);
        // The order given here is also the index into records, so Item::Order and the result of
        // TPlaceIndex::First lead straight to the record.
        if (r && order.try_emplace(e.Number, int(records.size())).second)
            records.push_back(r);
    }
    if (records.empty())
        return count;
    // The editable free points and symbols of those numbers, grouped by
    // the order of the refresh and in map order within a number, each with
    // where it lay before.
    struct Item {
        int Order;
        T_Node* Node;
        bool Point;
        double X, Y;
    };
    std::vector<Item> items;
    for (T_Node* node : *MapObjects) {
        const int tag = node->TypeTag();
        if (tag != otFreePoint && tag != otSymbol)
            continue;
        const QString* number = nullptr;
        // An object tagged as a symbol is kept only if the dynamic_cast succeeds, which is what
        // allows the static_cast to T_Symbol in the last pass.
        if (tag == otFreePoint)
            number = &static_cast<T_Free_Point*>(node)->Number;
        else if (auto* s = dynamic_cast<T_Symbol*>(node))
            number = &s->Number;
        if (!number)
            continue;
        const auto it = order.find(*number);
        if (it == order.end() || !node->Editable())
            continue;
        items.push_back({it->second, node, tag == otFreePoint, node->X, node->Y});
    }
    // The sort must be stable, since only that keeps the map order among objects of one number.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.Order < b.Order; });

    const TUndoStep step;
    // The lines first, through the points: every vertex lying on a
    // refreshed point before the refresh goes to the first such point's
    // record, once, whatever the points do afterwards.
    if (What.Line) {
        // Holds free points only, so symbols drag no vertices. The points count here even when
        // What.Free is off and they will stay in place themselves.
        TPlaceIndex places;
        for (const Item& i : items)
            if (i.Point)
                places.Add(i.Order, i.X, i.Y);
        places.Sort();
        if (!places.Empty()) {
            for (T_Node* node : *MapObjects) {
                auto* line = dynamic_cast<T_Line*>(node);
                if (!line)
                    continue;
                bool changed = false;
                for (int v = 0; v < line->Count(); ++v) {
                    const T_Line_Point& p = line->Vertex(v);
                    // Vertices are stored relative to the line's own X, Y, so the line's place is
                    // added to compare them with the points.
                    const int at = places.First(line->X + p.x, line->Y + p.y);
                    if (at < 0)
                        continue;
                    // Runs once per line, at its first matching vertex and before SetVertex, while
                    // the line still has its old shape. Lines without a match are neither redrawn
                    // nor recorded.
                    if (!changed) {
                        changed = true;
                        DrawOnScreen(*line, true);
                        if (UndoList)
                            UndoList->Add(line, udModify);
                    }
                    // Turned back into a relative vertex. For a line at (100, 200) and a record at
                    // (110, 205) the vertex becomes (10, 5).
                    const TTableRecord* r = records[std::size_t(at)];
                    line->SetVertex(v, T_Line_Point(r->X - line->X, r->Y - line->Y));
                }
                if (changed) {
                    // Called once after all vertices are set and before the line is drawn again.
                    T_Object_List::Reshaped(*line);
                    DrawOnScreen(*line, false);
                    ++count.Lines;
                }
            }
        }
    }
    // The points move only after every line is done. If A at (0, 0) and B at (10, 0) trade places,
    // a vertex on A has already gone to (10, 0) and is not taken for one lying on B.
    for (const Item& i : items) {
        const TTableRecord* r = records[std::size_t(i.Order)];
        if (i.Point ? !What.Free : !What.Symbol)
            continue;
        T_Node* n = i.Node;
        // The object is drawn and recorded here with its old values, so both calls must stay ahead
        // of the assignments below.
        DrawOnScreen(*n, true);
        if (UndoList)
            UndoList->Add(n, udModify);
        n->X = r->X;
        n->Y = r->Y;
        if (i.Point) {
            auto* p = static_cast<T_Free_Point*>(n);
            p->Height = r->H;
            p->Code = r->Code.left(T_Free_Point::TextLength);
            ++count.Points;
        } else {
            static_cast<T_Symbol*>(n)->Height = r->H;
            ++count.Symbols;
        }
        T_Object_List::Reshaped(*n);
        DrawOnScreen(*n, false);
    }
    return count;
}

int SieveByRectangle(const TTablePoints& Table, TPointEntries& List, double Xmin, double Ymin, double Xmax,
                     double Ymax)
{
    // The bounds must come in order: with Xmin above Xmax no record fits, and every entry the
    // table knows is dropped.
    const std::size_t before = List.size();
    std::erase_if(List, [&](const TPointEntry& e) {
        const TTableRecord* r = Table.Find(e.Number);
        return r && !(Xmin <= r->X && r->X <= Xmax && Ymin <= r->Y && r->Y <= Ymax);
    });
    return int(before - List.size());
}

// When a number repeats in the table, the code of its first record decides for all entries of that
// number.
int SelectByTableCode(const TTablePoints& Table, TPointChooser& Lists, const QString& Code)
{
    return MoveWhere(Lists.SrcList, Lists.DstList, [&](const TPointEntry& e) {
        const TTableRecord* r = Table.Find(e.Number);
        return r && r->Code == Code;
    });
}

// Decided by the first record of a number too. A record whose TYPE field is missing from the table
// was read as 0 and so matches Type 0.
int SelectByTableType(const TTablePoints& Table, TPointChooser& Lists, int Type)
{
    return MoveWhere(Lists.SrcList, Lists.DstList, [&](const TPointEntry& e) {
        const TTableRecord* r = Table.Find(e.Number);
        return r && r->Type == Type;
    });
}

// Unlike GetPkt, it does not look for a point of the same number and place. Returns nullptr, with
// nothing made, when there is no map.
T_Free_Point* AddTypedPoint(const QString& Number, double X, double Y, double H, const QString& Code)
{
    if (!MapObjects)
        return nullptr;
    const TUndoStep step;
    auto* p = new T_Free_Point(Number, X, Y, H, Code, ActiveLayer, ActiveColor);
    DrawOnScreen(*p, false);
    MapObjects->Add(p);
    return p;
}
