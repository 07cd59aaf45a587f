/*
 * Tests a single line for sides that cross, for near-zero angles and for end segments that meet.
 * Short lines have their sides compared pair by pair; longer ones go through a TCellGrid that is
 * filled completely, built and then queried side by side, with the same pair rules and the same
 * answer. The functions keep no state and leave the line unchanged.
 */
#include "geodesy/topology/LineChecks.h"

#include "document/Geometry.h"
#include "document/objects/Tline.h"
#include "geodesy/topology/CellGrid.h"
#include "geodesy/topology/Sides.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// SegmentIntersection accepts a crossing up to 0.002 beyond the ends, so
// segments whose boxes, widened by a little more, do not meet never cross.
constexpr double CrossMargin = 0.0021;
// Below this many vertices the plain comparison of every pair is cheaper
// than building the grid.
constexpr int GridFrom = 48;

bool Cross(const TSide& a, const TSide& b)
{
    double x, y;
    return SegmentIntersection(x, y, a.X1, a.Y1, a.X2, a.Y2, b.X1, b.Y1, b.X2, b.Y2);
}

} // namespace

bool HasCrossingSides(const T_Line& Line)
{
    const int n = Line.Count();
    if (n <= 2)
        return false;
    std::vector<TSide> seg;
    seg.reserve(std::size_t(n - 1));
    AppendSides(Line, seg);
    const int last = n - 2; // index of the last segment
    const bool closed = Line.Closed();
    // In a closed line of 5 vertices the sides are 0 to 3, and sides 0 and 3 share the closing
    // vertex.
    const auto skip = [&](int i, int j) { return closed && i == 0 && j == last; };
    if (n < GridFrom) {
        for (int i = 0; i <= last; ++i)
            for (int j = i + 2; j <= last; ++j)
                if (!skip(i, j) && Cross(seg[std::size_t(i)], seg[std::size_t(j)]))
                    return true;
        return false;
    }
    double minx, miny, maxx, maxy;
    SidesExtent(seg, minx, miny, maxx, maxy);
    double total = 0;
    for (const TSide& s : seg)
        total += std::max(std::fabs(s.X2 - s.X1), std::fabs(s.Y2 - s.Y1));
    // The mean of the sides' larger dimensions makes a typical side cover few cells; the lower
    // bound keeps cells from shrinking below the margin when the sides are tiny.
    const double cell = std::max(CrossMargin * 2, total / double(seg.size()));
    TCellGrid grid(minx - cell, miny - cell, maxx + cell, maxy + cell, cell);
    for (int i = 0; i <= last; ++i) {
        double a, b, c, d;
        SideBox(seg[std::size_t(i)], CrossMargin, a, b, c, d);
        grid.Add(i, a, b, c, d);
    }
    grid.Build();
    std::vector<int> near;
    for (int i = 0; i <= last; ++i) {
        double a, b, c, d;
        SideBox(seg[std::size_t(i)], CrossMargin, a, b, c, d);
        near.clear();
        grid.Query(a, b, c, d, near);
        for (int j : near)
            if (j >= i + 2 && !skip(i, j) && Cross(seg[std::size_t(i)], seg[std::size_t(j)]))
                return true;
    }
    return false;
}

bool HasSmallAngle(const T_Line& Line)
{
    const int n = Line.Count();
    for (int i = 0; i + 1 < n; ++i) {
        const T_Real_Point p0 = Line.GetPoint(i), p1 = Line.GetPoint(i + 1);
        // The last vertex repeats vertex 0, so the one after it is vertex 1: with n = 5 and i = 3,
        // the angle is at vertex 4 between vertices 3 and 1.
        const T_Real_Point p2 = Line.GetPoint(i + 2 < n ? i + 2 : 1);
        const double x = RadiansToAngle(1, AngleAtPoint(p1.X, p1.Y, p0.X, p0.Y, p2.X, p2.Y));
        // A fold can show up on either side of the full circle, so 0.3 and 399.7 both count.
        if (std::fabs(x) < 0.5 || std::fabs(400 - x) < 0.5)
            return true;
    }
    return false;
}

bool EndSegmentsCross(const T_Line& Line, double& X, double& Y)
{
    const int n = Line.Count();
    if (n < 3)
        return false;
    const T_Real_Point v0 = Line.GetPoint(0), v1 = Line.GetPoint(1);
    const T_Real_Point a = Line.GetPoint(n - 2), b = Line.GetPoint(n - 1);
    return SegmentIntersection(X, Y, v0.X, v0.Y, v1.X, v1.Y, a.X, a.Y, b.X, b.Y);
}
