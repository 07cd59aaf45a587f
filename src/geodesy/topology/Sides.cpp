/*
 * Turns the segments of lines into plain side records and cancels those that occur in pairs.
 * SidesOfShownLines gathers the records through AppendSides, and UnpairedSides files one end of
 * each in a grid, looks around both ends of every side for twins and confirms them with SameSide.
 * The order of the input is kept in the result, and the input itself is not changed.
 */
#include "geodesy/topology/Sides.h"

#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "geodesy/topology/CellGrid.h"

#include <algorithm>

bool SameSide(const TSide& S1, const TSide& S2, double Tolerance)
{
    const auto near = [Tolerance](double xa, double ya, double xb, double yb) {
        return PointDistance(xa, ya, xb, yb) < Tolerance;
    };
    // Neighbouring boundaries often run along a shared side in opposite directions, hence the
    // second, crossed comparison. Distances must be strictly below Tolerance, so a tolerance of 0
    // matches nothing.
    return (near(S1.X1, S1.Y1, S2.X1, S2.Y1) && near(S1.X2, S1.Y2, S2.X2, S2.Y2))
        || (near(S1.X1, S1.Y1, S2.X2, S2.Y2) && near(S1.X2, S1.Y2, S2.X1, S2.Y1));
}

void AppendSides(const T_Line& Line, std::vector<TSide>& Sides)
{
    const std::vector<T_Line_Point>& v = Line.Vertices();
    // Vertices are stored relative to the line's X and Y, which are added to get map coordinates.
    // Writing i + 1 < size also copes with an empty list, where size - 1 would wrap around.
    for (std::size_t i = 0; i + 1 < v.size(); ++i)
        Sides.push_back({Line.X + v[i].x, Line.Y + v[i].y, Line.X + v[i + 1].x, Line.Y + v[i + 1].y});
}

std::vector<TSide> SidesOfShownLines()
{
    std::vector<TSide> sides;
    if (!MapObjects)
        return sides;
    // Hidden lines are counted too, so this is an upper bound for the reservation; a line without
    // vertices counts as 0, not -1.
    std::size_t count = 0;
    for (T_Node* node : *MapObjects)
        if (node->TypeTag() == otLine)
            count += std::size_t(std::max(0, static_cast<const T_Line&>(*node).Count() - 1));
    sides.reserve(count);
    for (T_Node* node : *MapObjects)
        if (node->TypeTag() == otLine && node->Showed())
            AppendSides(static_cast<const T_Line&>(*node), sides);
    return sides;
}

void SidesExtent(const std::vector<TSide>& Sides, double& MinX, double& MinY, double& MaxX, double& MaxY)
{
    if (Sides.empty()) {
        MinX = MinY = 0;
        MaxX = MaxY = 1;
        return;
    }
    // The starting values lie beyond any map coordinate, so the first side replaces them.
    MinX = MinY = 1e300;
    MaxX = MaxY = -1e300;
    for (const TSide& s : Sides) {
        MinX = std::min({MinX, s.X1, s.X2});
        MaxX = std::max({MaxX, s.X1, s.X2});
        MinY = std::min({MinY, s.Y1, s.Y2});
        MaxY = std::max({MaxY, s.Y1, s.Y2});
    }
}

std::vector<TSide> UnpairedSides(const std::vector<TSide>& Sides, double Tolerance)
{
    // Two equal sides have the smaller end (by X, then Y) of one closer than
    // the tolerance to one end of the other: a grid of those ends, cells
    // wider than the tolerance, gives every later side that can be equal,
    // and the outcome of one side's pass does not depend on the order of
    // its twins.
    const int n = int(Sides.size());
    double minx, miny, maxx, maxy;
    SidesExtent(Sides, minx, miny, maxx, maxy);
    // With a tolerance of 0.001 the cells are 0.004 wide and the search box about 0.002, so a
    // search touches at most 2 by 2 cells.
    const double cell = std::max(Tolerance * 4, 1e-6);
    TCellGrid grid(minx - cell, miny - cell, maxx + cell, maxy + cell, cell);
    grid.Reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const TSide& s = Sides[std::size_t(i)];
        // The choice ignores direction, so a side and its reversed twin are filed at the same end.
        // When both X values nearly tie, small differences can pick opposite ends, which is why
        // both ends are searched below.
        const bool firstSmaller = s.X1 < s.X2 || (s.X1 == s.X2 && s.Y1 <= s.Y2);
        const double x = firstSmaller ? s.X1 : s.X2, y = firstSmaller ? s.Y1 : s.Y2;
        grid.Add(i, x, y, x, y);
    }
    grid.Build();
    std::vector<char> removed(std::size_t(n), 0);
    std::vector<int> near;
    // Slightly more than the tolerance, so that rounding cannot hide a candidate; SameSide makes
    // the exact decision.
    const double r = Tolerance * 1.0001 + 1e-9;
    for (int i = 0; i < n; ++i) {
        if (removed[std::size_t(i)])
            continue;
        const TSide& s = Sides[std::size_t(i)];
        near.clear();
        // A side met twice is removed the first time.
        grid.Query(s.X1 - r, s.Y1 - r, s.X1 + r, s.Y1 + r, near, false);
        grid.Query(s.X2 - r, s.Y2 - r, s.X2 + r, s.Y2 + r, near, false);
        int twins = 0;
        for (int k : near) {
            // Earlier sides have already had their pass, and a removed side must not be counted as
            // a twin again.
            if (k <= i || removed[std::size_t(k)])
                continue;
            if (SameSide(s, Sides[std::size_t(k)], Tolerance)) {
                removed[std::size_t(k)] = 1;
                ++twins;
            }
        }
        // Two equal sides give one twin and both go. Three give two twins, so the first stays and
        // marks a side used more than twice.
        if (twins == 1)
            removed[std::size_t(i)] = 1;
    }
    std::vector<TSide> left;
    for (int i = 0; i < n; ++i)
        if (!removed[std::size_t(i)])
            left.push_back(Sides[std::size_t(i)]);
    return left;
}
