#include "geodesy/points/TablePoints.h"

#include "document/Globals.h"
#include "document/PointTable.h"
#include "document/Tfreept.h"
#include "document/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tsymbol.h"
#include "document/Tundo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>

namespace {

// The same place for the map's free points (AddFreePointSafe1's rule and
// the vertices a refresh drags).
constexpr double SamePlace = 0.001;

bool Near(double X1, double Y1, double X2, double Y2)
{
    return std::fabs(X1 - X2) < SamePlace && std::fabs(Y1 - Y2) < SamePlace;
}

// Moves the entries of From that Take answers true for to the end of To,
// both in order.
template <class Pred>
int MoveWhere(TPointEntries& From, TPointEntries& To, Pred Take)
{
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

// The vertices of the map's lines by where they lie before the refresh:
// cells of one metre, a vertex found from the cells its tolerance square
// touches; each vertex remembers that it has been moved.
class TVertexIndex {
public:
    struct Vertex {
        T_Line* Line;
        int Index;
        double X, Y;
        bool Moved;
    };

    void Build()
    {
        for (T_Node* node : *MapObjects) {
            auto* line = dynamic_cast<T_Line*>(node);
            if (!line)
                continue;
            const std::vector<T_Line_Point>& v = line->Vertices();
            for (int i = 0; i < int(v.size()); ++i) {
                const double x = line->X + v[std::size_t(i)].x;
                const double y = line->Y + v[std::size_t(i)].y;
                if (!std::isfinite(x) || !std::isfinite(y))
                    continue;
                cells_[Key(Cell(x), Cell(y))].push_back(vertices_.size());
                vertices_.push_back({line, i, x, y, false});
            }
        }
    }

    // Calls Visit for every vertex not moved yet within the tolerance of
    // (X, Y), in the order the lines and vertices were found.
    template <class F>
    void Near(double X, double Y, F Visit)
    {
        if (!std::isfinite(X) || !std::isfinite(Y))
            return;
        found_.clear();
        const std::int64_t x0 = Cell(X - SamePlace), x1 = Cell(X + SamePlace);
        const std::int64_t y0 = Cell(Y - SamePlace), y1 = Cell(Y + SamePlace);
        for (std::int64_t cx = x0; cx <= x1; ++cx) {
            for (std::int64_t cy = y0; cy <= y1; ++cy) {
                const auto it = cells_.find(Key(cx, cy));
                if (it == cells_.end())
                    continue;
                for (std::size_t at : it->second) {
                    const Vertex& v = vertices_[at];
                    if (!v.Moved && ::Near(v.X, v.Y, X, Y))
                        found_.push_back(at);
                }
            }
        }
        // Cells are visited in no map order; the lines are recorded in it.
        std::sort(found_.begin(), found_.end());
        for (std::size_t at : found_) {
            vertices_[at].Moved = true;
            Visit(vertices_[at]);
        }
    }

private:
    static std::int64_t Cell(double V) { return std::int64_t(std::floor(V)); }
    static std::uint64_t Key(std::int64_t X, std::int64_t Y)
    {
        return (std::uint64_t(X) * 0x9E3779B97F4A7C15ull) ^ std::uint64_t(Y);
    }

    std::vector<Vertex> vertices_;
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> cells_;
    std::vector<std::size_t> found_;
};

} // namespace

void TTablePoints::Read(const T_Point_Table& Tb)
{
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
    const auto real = [&t](int Rec, int Field) {
        if (Field < 0)
            return 0.0;
        const QVariant v = t.Value(Rec, Field);
        return v.isNull() ? 0.0 : v.toDouble();
    };
    const int n = t.RecordCount();
    Records.reserve(std::size_t(n));
    first_.reserve(std::size_t(n));
    for (int r = 0; r < n; ++r) {
        TTableRecord rec;
        rec.Number = nr < 0 ? QString() : t.Value(r, nr).toString();
        rec.X = real(r, fx);
        rec.Y = real(r, fy);
        rec.H = real(r, fh);
        rec.Code = fcode < 0 ? QString() : t.Value(r, fcode).toString();
        rec.Type = ftype < 0 ? 0 : t.Value(r, ftype).toInt();
        first_.emplace(rec.Number, r);
        Records.push_back(std::move(rec));
    }
}

void TTablePoints::Clear()
{
    Records.clear();
    first_.clear();
}

const TTableRecord* TTablePoints::Find(const QString& Number) const
{
    const auto it = first_.find(Number);
    return it == first_.end() ? nullptr : &Records[std::size_t(it->second)];
}

void FillTableLists(const TTablePoints& Table, TPointEntries& SrcList, TPointEntries& DstList)
{
    SrcList.clear();
    DstList.clear();
    SrcList.reserve(Table.Records.size());
    // The entries of each number in SrcList, first to last, and how many
    // of them the map's points have taken.
    std::unordered_map<QString, std::pair<std::vector<std::size_t>, std::size_t>> of;
    for (const TTableRecord& r : Table.Records) {
        of[r.Number].first.push_back(SrcList.size());
        SrcList.push_back({r.Number, nullptr});
    }
    if (!MapObjects)
        return;
    std::vector<char> taken(SrcList.size(), 0);
    for (const T_Node* node : *MapObjects) {
        if (node->TypeTag() != otFreePoint)
            continue;
        const QString& number = static_cast<const T_Free_Point*>(node)->Number;
        const auto it = of.find(number);
        if (it == of.end() || it->second.second >= it->second.first.size())
            continue;
        taken[it->second.first[it->second.second++]] = 1;
        DstList.push_back({number, nullptr});
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < SrcList.size(); ++i) {
        if (!taken[i])
            SrcList[kept++] = std::move(SrcList[i]);
    }
    SrcList.resize(kept);
}

int GetPkt(const TTablePoints& Table, const TPointEntries& Chosen)
{
    if (!MapObjects)
        return 0;
    // The first free point of every number, as FindPoint finds it.
    std::unordered_map<QString, const T_Free_Point*> first;
    for (const T_Node* node : *MapObjects) {
        if (node->TypeTag() == otFreePoint) {
            const auto* p = static_cast<const T_Free_Point*>(node);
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
            delete p;
            continue;
        }
        DrawOnScreen(*p, false);
        MapObjects->Add(p);
        first.emplace(p->Number, p);
        ++added;
    }
    return added;
}

TRefreshCount RefreshPkt(const TTablePoints& Table, const TPointEntries& Chosen, TRefreshWhat What)
{
    TRefreshCount count;
    if (!MapObjects || Chosen.empty())
        return count;
    // The editable free points and symbols of each number, in map order,
    // with where each point lay before the refresh.
    struct Place {
        T_Free_Point* Point;
        double X, Y;
    };
    std::unordered_map<QString, std::vector<Place>> points;
    std::unordered_map<QString, std::vector<T_Symbol*>> symbols;
    for (T_Node* node : *MapObjects) {
        const int tag = node->TypeTag();
        if ((tag != otFreePoint && tag != otSymbol) || !node->Editable())
            continue;
        if (tag == otFreePoint) {
            auto* p = static_cast<T_Free_Point*>(node);
            points[p->Number].push_back({p, p->X, p->Y});
        } else if (auto* s = dynamic_cast<T_Symbol*>(node)) {
            symbols[s->Number].push_back(s);
        }
    }
    TVertexIndex vertices;
    if (What.Line)
        vertices.Build();
    std::unordered_set<T_Line*> recorded;
    std::vector<T_Line*> changed;

    const TUndoStep step;
    for (const TPointEntry& e : Chosen) {
        const TTableRecord* r = Table.Find(e.Number);
        if (!r)
            continue;
        if (const auto it = points.find(r->Number); it != points.end()) {
            for (const Place& at : it->second) {
                if (What.Line) {
                    vertices.Near(at.X, at.Y, [&](const TVertexIndex::Vertex& v) {
                        if (recorded.insert(v.Line).second) {
                            DrawOnScreen(*v.Line, true);
                            if (UndoList)
                                UndoList->Add(v.Line, udModify);
                            changed.push_back(v.Line);
                        }
                        v.Line->SetVertex(v.Index, T_Line_Point(r->X - v.Line->X, r->Y - v.Line->Y));
                    });
                }
                if (What.Free) {
                    T_Free_Point* p = at.Point;
                    DrawOnScreen(*p, true);
                    if (UndoList)
                        UndoList->Add(p, udModify);
                    p->X = r->X;
                    p->Y = r->Y;
                    p->Height = r->H;
                    p->Code = r->Code.left(T_Free_Point::TextLength);
                    T_Object_List::Reshaped(*p);
                    DrawOnScreen(*p, false);
                    ++count.Points;
                }
            }
        }
        if (!What.Symbol)
            continue;
        if (const auto it = symbols.find(r->Number); it != symbols.end()) {
            for (T_Symbol* s : it->second) {
                DrawOnScreen(*s, true);
                if (UndoList)
                    UndoList->Add(s, udModify);
                s->X = r->X;
                s->Y = r->Y;
                s->Height = r->H;
                T_Object_List::Reshaped(*s);
                DrawOnScreen(*s, false);
                ++count.Symbols;
            }
        }
    }
    for (T_Line* line : changed) {
        T_Object_List::Reshaped(*line);
        DrawOnScreen(*line, false);
    }
    count.Lines = int(changed.size());
    return count;
}

int SieveByRectangle(const TTablePoints& Table, TPointEntries& List, double Xmin, double Ymin, double Xmax,
                     double Ymax)
{
    const std::size_t before = List.size();
    std::erase_if(List, [&](const TPointEntry& e) {
        const TTableRecord* r = Table.Find(e.Number);
        return r && !(Xmin <= r->X && r->X <= Xmax && Ymin <= r->Y && r->Y <= Ymax);
    });
    return int(before - List.size());
}

int SelectByTableCode(const TTablePoints& Table, TPointChooser& Lists, const QString& Code)
{
    return MoveWhere(Lists.SrcList, Lists.DstList, [&](const TPointEntry& e) {
        const TTableRecord* r = Table.Find(e.Number);
        return r && r->Code == Code;
    });
}

int SelectByTableType(const TTablePoints& Table, TPointChooser& Lists, int Type)
{
    return MoveWhere(Lists.SrcList, Lists.DstList, [&](const TPointEntry& e) {
        const TTableRecord* r = Table.Find(e.Number);
        return r && r->Type == Type;
    });
}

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
