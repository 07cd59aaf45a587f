/*
 * Fills the program's terrain model from the free points of the map and obtains its triangles in
 * one of two ways. BuildTerrainModelFrom takes a list of points, such as the selected or named
 * ones, cleans it and lets the triangulation compute the mesh. For a mesh already drawn as lines,
 * LoadDtmPoints must run first and RebuildDtmTriangles second, since the line ends are matched to
 * the loaded points. Triangles are index triples into Punkty, so reordering or removing points
 * afterwards would make them wrong. The point lists hold pointers to objects that stay with the
 * map, so they must be used before the map changes.
 */
#include "geodesy/tin/TerrainModel.h"

#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "platform/UserPrompt.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

namespace {

void Busy(bool on)
{
    if (const auto& h = DocumentHooks().BusyCursor)
        h(on);
}

// Calls f on the free points in map order; without a map it does nothing, so the callers need no
// check of their own.
template <class F> void ForEachFreePoint(F&& f)
{
    if (!MapObjects)
        return;
    for (int i = 0; i < MapObjects->Count(); ++i)
        if (auto* p = dynamic_cast<T_Free_Point*>(MapObjects->GetItems(i)))
            f(*p);
}

} // namespace

std::vector<const T_Free_Point*> SelectedFreePoints()
{
    std::vector<const T_Free_Point*> out;
    ForEachFreePoint([&](T_Free_Point& p) {
        if (p.Selected && p.Showed())
            out.push_back(&p);
    });
    return out;
}

bool HasSelectedFreePoint()
{
    bool any = false;
    ForEachFreePoint([&](T_Free_Point& p) { any = any || (p.Selected && p.Showed()); });
    return any;
}

std::vector<const T_Free_Point*> FreePointsNamed(const QStringList& Entries)
{
    std::vector<const T_Free_Point*> out;
    if (!MapObjects)
        return out;
    for (const QString& e : Entries) {
        int index = -1;
        if (MapObjects->FindPoint(e.left(20), index))
            if (auto* p = dynamic_cast<const T_Free_Point*>(MapObjects->GetItems(index)))
                out.push_back(p);
    }
    return out;
}

// Needs a created Triangulation, whose old content is lost even when the build is then refused or
// aborted.
TBuildResult BuildTerrainModelFrom(const std::vector<const T_Free_Point*>& Points, bool SkipZeroH)
{
    Triangulation->Clear();
    for (const T_Free_Point* p : Points) {
        if (p->Height == 0) {
            if (SkipZeroH)
                continue;
            const auto a = Prompt().AskYesNoCancel(
                QStringLiteral("Punkt %1 ma wysokość 0, pominąć go ?").arg(p->Number));
            if (a == UserPrompt::Answer::Cancel)
                return TBuildResult::Aborted;
            if (a == UserPrompt::Answer::Yes)
                continue;
        }
        TTriangulation::AddPoint(Triangulation->Punkty, p->X, p->Y, p->Height);
    }
    // Exact repeats go first and silently, so that the count reported below covers only points
    // with differing heights. Of (5, 5, 10), (5, 5, 10) and (5, 5, 12), this step drops the second
    // and MergeSameXY the third: merged is 1 and height 10 stays.
    Triangulation->RemoveDuplicates();
    if (Triangulation->Punkty.empty()) {
        Prompt().Message(QStringLiteral("Musi być co najmniej jeden punkt"), UserPrompt::Kind::Error);
        return TBuildResult::NoPoints;
    }
    const int merged = Triangulation->MergeSameXY();
    if (merged > 0)
        Prompt().Message(QStringLiteral("Punkty w tym samym miejscu co wcześniejsze pominięto (%1); "
                                        "zostały wysokości pierwszych")
                             .arg(merged),
                         UserPrompt::Kind::Warning);
    Busy(true);
    const auto r = Triangulation->Make();
    // The busy cursor is switched off before any of the message boxes below can open.
    Busy(false);
    if (r == TTriangulation::MakeResult::NoExtent) {
        Prompt().Message(QStringLiteral("Punkty leżą na jednej prostej - nie można utworzyć modelu terenu"),
                         UserPrompt::Kind::Error);
        return TBuildResult::NoExtent;
    }
    if (r == TTriangulation::MakeResult::OutOfRange) {
        Prompt().Message(TTriangulation::OutOfRangeText(), UserPrompt::Kind::Error);
        return TBuildResult::OutOfRange;
    }
    return TBuildResult::Built;
}

// Since nothing is cleared here, a second call adds the same points again.
void LoadDtmPoints()
{
    ForEachFreePoint([&](T_Free_Point& p) {
        if (p.Height != 0)
            TTriangulation::AddPoint(Triangulation->Punkty, p.X, p.Y, p.Height > 0 ? p.Height : 1e-8);
    });
}

// Recovers triangles from drawn edges. Edge ends are matched to points, which gives each point its
// list of neighbours; the neighbours are sorted by direction, and two that follow each other and
// are themselves joined by an edge close a triangle with the point. Only the triangles are
// replaced; the points stay as they are.
void RebuildDtmTriangles()
{
    auto& pts = Triangulation->Punkty;
    auto& tris = Triangulation->Trojkaty;
    tris.clear();
    const int n = int(pts.size());
    // Points by cells of the matching tolerance.
    constexpr double tol = 1e-4;
    std::unordered_map<long long, std::vector<int>> cells;
    // Different cells may share a key. That costs time but gives no false match, because pointsAt
    // compares the real coordinates.
    auto cellKey = [](long long cx, long long cy) { return cx * 1000003LL ^ cy; };
    auto cellOf = [](double v) {
        const double c = std::floor(v / tol);
        return (long long)std::clamp(c, -1e15, 1e15);
    };
    for (int i = 0; i < n; ++i)
        cells[cellKey(cellOf(pts[size_t(i)].x), cellOf(pts[size_t(i)].y))].push_back(i);
    auto pointsAt = [&](double x, double y, std::vector<int>& out) {
        out.clear();
        const long long cx = cellOf(x), cy = cellOf(y);
        // Points within the tolerance can lie in neighbouring cells: 0.00019 falls in cell 1 and
        // 0.00021 in cell 2. Hence the search through the cells around as well.
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy) {
                const auto it = cells.find(cellKey(cx + dx, cy + dy));
                if (it == cells.end())
                    continue;
                for (int i : it->second)
                    if (std::fabs(pts[size_t(i)].x - x) <= tol && std::fabs(pts[size_t(i)].y - y) <= tol)
                        out.push_back(i);
            }
        // Two of the nine cells may lead to the same bucket and list a point twice, so repeats are
        // taken out.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    };
    // Neighbours of each point in the order the edge lines link them.
    std::vector<std::vector<int>> links(static_cast<size_t>(n));
    std::vector<int> atA, atB;
    if (MapObjects)
        for (int i = 0; i < MapObjects->Count(); ++i) {
            auto* l = dynamic_cast<T_Line*>(MapObjects->GetItems(i));
            // A line of one vertex has no second end: no edge.
            if (!l || l->ContourHeight != 1.0f || l->Count() < 2)
                continue;
            const T_Real_Point a = l->GetPoint(0), b = l->GetPoint(1);
            pointsAt(a.X, a.Y, atA);
            pointsAt(b.X, b.Y, atB);
            // If several points match one end, each of them gets the link.
            for (int p : atA)
                for (int q : atB)
                    if (p != q) {
                        links[size_t(p)].push_back(q);
                        links[size_t(q)].push_back(p);
                    }
        }
    auto linked = [&](int p, int q) {
        const auto& v = links[size_t(p)];
        return std::find(v.begin(), v.end(), q) != v.end();
    };
    std::set<std::array<int, 3>> seen;
    for (int c = 0; c < n; ++c) {
        // Each neighbour once, in the order first found.
        std::vector<int> nb;
        for (int q : links[size_t(c)])
            if (std::find(nb.begin(), nb.end(), q) == nb.end())
                nb.push_back(q);
        if (nb.size() < 2)
            continue;
        std::vector<double> az(nb.size());
        for (size_t k = 0; k < nb.size(); ++k) {
            double a = std::atan2(pts[size_t(nb[k])].y - pts[size_t(c)].y, pts[size_t(nb[k])].x - pts[size_t(c)].x);
            // Brings the angle from atan2 into 0 to a full turn, so that sorting gives one sweep
            // around the point.
            if (a < 0)
                a += 2 * M_PI;
            az[k] = a;
        }
        // Selection sort with a strict comparison: equal azimuths keep the
        // first found first.
        for (size_t i = 0; i + 1 < nb.size(); ++i) {
            size_t m = i;
            for (size_t j = i + 1; j < nb.size(); ++j)
                if (az[j] < az[m])
                    m = j;
            std::swap(az[i], az[m]);
            std::swap(nb[i], nb[m]);
        }
        for (size_t s = 0; s < nb.size(); ++s) {
            // The remainder pairs the last neighbour with the first and so closes the sweep. A
            // pair without an edge between them is a gap or the outer side of the mesh.
            const int a = nb[s], b = nb[(s + 1) % nb.size()];
            if (!linked(a, b))
                continue;
            std::array<int, 3> t = {c, a, b};
            // The same triangle turns up from its other corners too; sorting gives it one form, so
            // that 7, 2, 5 and 5, 7, 2 both become 2, 5, 7 and the set lets it in once.
            std::sort(t.begin(), t.end());
            if (t[0] == t[1] || t[1] == t[2])
                continue;
            if (seen.insert(t).second)
                tris.push_back(t);
        }
    }
}
