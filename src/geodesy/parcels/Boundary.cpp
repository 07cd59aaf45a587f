#include "geodesy/parcels/Boundary.h"

#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/objects/Tline.h"
#include "geodesy/topology/CellGrid.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

// SegmentIntersection finds crossings up to 0.002 past the ends.
constexpr double CrossMargin = 0.0021;
// How many pair tests pass between two calls of the yield.
constexpr long YieldEvery = 1 << 16;

bool Near(double xa, double ya, double xb, double yb, double Tolerance)
{
    return PointDistance(xa, ya, xb, yb) <= Tolerance;
}

bool ShareEnd(const TSide& a, const TSide& b, double Tol)
{
    return Near(a.X1, a.Y1, b.X1, b.Y1, Tol) || Near(a.X1, a.Y1, b.X2, b.Y2, Tol) || Near(a.X2, a.Y2, b.X1, b.Y1, Tol)
        || Near(a.X2, a.Y2, b.X2, b.Y2, Tol);
}

bool AwayFromEnds(const TSide& s, double X, double Y, double Tol)
{
    return !Near(X, Y, s.X1, s.Y1, Tol) && !Near(X, Y, s.X2, s.Y2, Tol);
}

void Yield(long& Tests)
{
    if (++Tests % YieldEvery == 0)
        if (const auto& y = BoundaryBuildYield())
            y();
}

double Cell(const std::vector<TSide>& Sides, double Minimum)
{
    double total = 0;
    for (const TSide& s : Sides)
        total += std::max(std::fabs(s.X2 - s.X1), std::fabs(s.Y2 - s.Y1));
    return std::max(Minimum, Sides.empty() ? 1.0 : total / double(Sides.size()));
}

} // namespace

std::function<void()>& BoundaryBuildYield()
{
    static std::function<void()> yield;
    return yield;
}

std::vector<TSide> PrepareBoundarySides(std::vector<TSide> Sides, double X, double Y, double Tolerance)
{
    long tests = 0;
    double minx, miny, maxx, maxy;
    SidesExtent(Sides, minx, miny, maxx, maxy);
    const double pad = Cell(Sides, 4 * CrossMargin) + CrossMargin + Tolerance;
    minx -= pad;
    miny -= pad;
    maxx += pad;
    maxy += pad;
    std::vector<char> dropped(Sides.size(), 0);
    std::vector<int> near;

    // Duplicates: an equal side has an end within the tolerance of the
    // first end of the side.
    {
        const double cell = std::max(4 * Tolerance, 1e-6);
        TCellGrid ends(minx, miny, maxx, maxy, cell);
        ends.Reserve(2 * Sides.size());
        for (std::size_t i = 0; i < Sides.size(); ++i) {
            ends.Add(int(i), Sides[i].X1, Sides[i].Y1, Sides[i].X1, Sides[i].Y1);
            ends.Add(int(i), Sides[i].X2, Sides[i].Y2, Sides[i].X2, Sides[i].Y2);
        }
        ends.Build();
        const double r = Tolerance * 1.0001 + 1e-9;
        for (std::size_t i = 0; i < Sides.size(); ++i) {
            if (dropped[i])
                continue;
            near.clear();
            ends.Query(Sides[i].X1 - r, Sides[i].Y1 - r, Sides[i].X1 + r, Sides[i].Y1 + r, near, false);
            for (int k : near)
                if (std::size_t(k) > i && !dropped[std::size_t(k)] && SameSide(Sides[i], Sides[std::size_t(k)], Tolerance))
                    dropped[std::size_t(k)] = 1;
        }
    }

    // Crossings: only sides whose boxes, widened by the crossing tolerance,
    // meet can cross. Parts of a split side join the grid as they come;
    // those made while side i is compared end at the crossing, which lies
    // at an end of i, so i would pass them over anyway.
    {
        TCellGrid boxes(minx, miny, maxx, maxy, Cell(Sides, 4 * CrossMargin));
        const auto add = [&](int k) {
            double a, b, c, d;
            SideBox(Sides[std::size_t(k)], CrossMargin, a, b, c, d);
            boxes.Add(k, a, b, c, d);
        };
        for (std::size_t i = 0; i < Sides.size(); ++i)
            if (!dropped[i])
                add(int(i));
        boxes.Build();
        const auto split = [&](std::size_t k, double cx, double cy) {
            const TSide s = Sides[k];
            dropped[k] = 1;
            Sides.push_back({s.X1, s.Y1, cx, cy});
            dropped.push_back(0);
            add(int(Sides.size() - 1));
            Sides.push_back({cx, cy, s.X2, s.Y2});
            dropped.push_back(0);
            add(int(Sides.size() - 1));
        };
        for (std::size_t i = 0; i < Sides.size(); ++i) {
            if (dropped[i])
                continue;
            double a, b, c, d;
            SideBox(Sides[i], CrossMargin, a, b, c, d);
            near.clear();
            boxes.Query(a, b, c, d, near);
            for (int jj : near) {
                const std::size_t j = std::size_t(jj);
                if (j <= i || dropped[j])
                    continue;
                Yield(tests);
                const TSide si = Sides[i], sj = Sides[j];
                if (ShareEnd(si, sj, Tolerance))
                    continue;
                double cx, cy;
                if (!SegmentIntersection(cx, cy, si.X1, si.Y1, si.X2, si.Y2, sj.X1, sj.Y1, sj.X2, sj.Y2))
                    continue;
                const bool splitI = AwayFromEnds(si, cx, cy, Tolerance);
                if (AwayFromEnds(sj, cx, cy, Tolerance))
                    split(j, cx, cy);
                if (splitI) {
                    split(i, cx, cy);
                    break;
                }
            }
        }
    }

    std::vector<TSide> left;
    for (std::size_t i = 0; i < Sides.size(); ++i)
        if (!dropped[i])
            left.push_back(Sides[i]);
    const auto dist = [X, Y](const TSide& s) { return PointDistance((s.X1 + s.X2) / 2, (s.Y1 + s.Y2) / 2, X, Y); };
    std::stable_sort(left.begin(), left.end(), [&](const TSide& a, const TSide& b) { return dist(a) < dist(b); });
    return left;
}

namespace {

// The chain's ends meet within the tolerance the sides were joined with
// (not only within the 1e-5 of a closed line: a T-junction a little off
// the side it ends on would never close the parcel otherwise); the last
// vertex then becomes the first, so the line is closed.
bool CloseRing(std::deque<T_Real_Point>& Ring, double Tolerance)
{
    if (Ring.size() < 3 || !Near(Ring.back().X, Ring.back().Y, Ring.front().X, Ring.front().Y, Tolerance))
        return false;
    Ring.back() = Ring.front();
    return true;
}

T_Line* RingLine(const std::vector<T_Real_Point>& Ring)
{
    auto* line = new T_Line(Ring.front().X, Ring.front().Y, ActiveLayer, ActiveColor, ActiveLineCode, ActiveWidth);
    for (const T_Real_Point& p : Ring)
        line->AddPoint(p.X, p.Y);
    return line;
}

} // namespace

bool TraceBoundary(const std::vector<TSide>& Sorted, double X, double Y, double Tolerance,
                   std::vector<T_Real_Point>& Ring)
{
    const int m = int(Sorted.size());
    if (m == 0)
        return false;
    double minx, miny, maxx, maxy;
    SidesExtent(Sorted, minx, miny, maxx, maxy);
    const double cell = std::max(2 * Tolerance, 1e-6);
    TCellGrid ends(minx - cell, miny - cell, maxx + cell, maxy + cell, cell);
    for (int i = 0; i < m; ++i) {
        ends.Add(i, Sorted[std::size_t(i)].X1, Sorted[std::size_t(i)].Y1, Sorted[std::size_t(i)].X1,
                 Sorted[std::size_t(i)].Y1);
        ends.Add(i, Sorted[std::size_t(i)].X2, Sorted[std::size_t(i)].Y2, Sorted[std::size_t(i)].X2,
                 Sorted[std::size_t(i)].Y2);
    }
    ends.Build();
    const double r = Tolerance * 1.0001 + 1e-9;
    std::vector<int> taken(std::size_t(m), -1);
    std::vector<int> near;
    std::deque<T_Real_Point> chain;
    long tests = 0;
    for (int s = 0; s < m; ++s) {
        const TSide& st = Sorted[std::size_t(s)];
        chain.assign({T_Real_Point{st.X1, st.Y1, 0}, T_Real_Point{st.X2, st.Y2, 0}});
        taken[std::size_t(s)] = s;
        bool closed = false;
        while (!(closed = CloseRing(chain, Tolerance))) {
            const T_Real_Point first = chain.front(), last = chain.back();
            near.clear();
            ends.Query(last.X - r, last.Y - r, last.X + r, last.Y + r, near, false);
            ends.Query(first.X - r, first.Y - r, first.X + r, first.Y + r, near, false);
            std::sort(near.begin(), near.end());
            near.erase(std::unique(near.begin(), near.end()), near.end());
            bool grown = false;
            for (int k : near) {
                if (taken[std::size_t(k)] == s)
                    continue;
                Yield(tests);
                const TSide& c = Sorted[std::size_t(k)];
                if (Near(c.X1, c.Y1, last.X, last.Y, Tolerance))
                    chain.push_back({c.X2, c.Y2, 0});
                else if (Near(c.X2, c.Y2, last.X, last.Y, Tolerance))
                    chain.push_back({c.X1, c.Y1, 0});
                else if (Near(c.X1, c.Y1, first.X, first.Y, Tolerance))
                    chain.push_front({c.X2, c.Y2, 0});
                else if (Near(c.X2, c.Y2, first.X, first.Y, Tolerance))
                    chain.push_front({c.X1, c.Y1, 0});
                else
                    continue;
                taken[std::size_t(k)] = s;
                grown = true;
                break;
            }
            if (!grown)
                break;
        }
        if (!closed)
            continue;
        const std::vector<T_Real_Point> ring(chain.begin(), chain.end());
        T_Line* line = RingLine(ring);
        const bool inside = line->Inside(X, Y, false);
        delete line;
        if (inside) {
            Ring = ring;
            return true;
        }
    }
    return false;
}

T_Line* BuildBoundaryAroundPoint(double X, double Y, double Tolerance)
{
    const std::vector<TSide> sorted = PrepareBoundarySides(SidesOfShownLines(), X, Y, Tolerance);
    std::vector<T_Real_Point> ring;
    if (!TraceBoundary(sorted, X, Y, Tolerance, ring))
        return nullptr;
    return RingLine(ring);
}
