/*
 * Computes a line's area by a shoelace sum over its vertices and its length by adding side after
 * side, both reduced with Cfg.Strefa65. The rounded area takes its vertices from RoundedVertex and
 * falls back on the unrounded one when Cfg.ndigXY is below 2. The line itself is only read.
 */
#include "document/LineReduction.h"

#include "document/io/Format.h"
#include "document/Globals.h"
#include "document/objects/Tline.h"
#include "document/Utils.h"
#include "geodesy/core/Reductions.h"

#include <vector>

namespace {

double Shown(double v)
{
    return ParseReal(FormatCoord(v));
}

// Twice the shoelace area of a closed ring of n points. X is taken
// relative to the first point: the differences of Y add up to nothing, so
// the sum is the same, without the cancellation of products of
// seven-digit coordinates.
template <class GetX, class GetY>
double DoubleArea(int n, GetX x, GetY y)
{
    const double x0 = x(0);
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const int prev = i == 0 ? n - 1 : i - 1;
        const int next = i == n - 1 ? 0 : i + 1;
        // For (0,0), (10,0), (10,10), (0,10) the terms are 0, 100, 100 and 0: twice the area of
        // 100.
        sum += (x(i) - x0) * (y(next) - y(prev));
    }
    return sum;
}

} // namespace

void RoundedVertex(const T_Line& Line, int Index, T_Real_Point& V)
{
    if (Index < 0 || Index >= Line.Count())
        return;
    const T_Line_Point& p = Line.Vertex(Index);
    // Rounding the parts separately matters: at 2 decimals 0.004 + 0.004 gives 0.00, while the
    // rounded sum would be 0.01.
    V.X = Shown(p.x) + Shown(Line.X);
    V.Y = Shown(p.y) + Shown(Line.Y);
    V.Z = Line.Height();
}

double ReducedLineArea(const T_Line& Line)
{
    const int n = Line.Count();
    if (n < 3)
        return 0;
    if (Cfg.ndigXY < 2)
        return ReducedLineAreaUnrounded(Line);
    std::vector<T_Real_Point> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        RoundedVertex(Line, i, v[std::size_t(i)]);
    const double a = DoubleArea(n, [&](int i) { return v[std::size_t(i)].X; },
                                [&](int i) { return v[std::size_t(i)].Y; })
        / 2;
    return PlaneToTerrainArea(Cfg.Strefa65, a, v[0].X, v[0].Y);
}

double ReducedLineAreaUnrounded(const T_Line& Line)
{
    const int n = Line.Count();
    if (n < 3)
        return 0;
    const auto& v = Line.Vertices();
    const double a = DoubleArea(n, [&](int i) { return v[std::size_t(i)].x; },
                                [&](int i) { return v[std::size_t(i)].y; })
        / 2;
    // The offsets alone give the area, as shifting a ring does not change it, but the reduction
    // needs the terrain position.
    return PlaneToTerrainArea(Cfg.Strefa65, a, Line.X + v[0].x, Line.Y + v[0].y);
}

double ReducedLineLength(const T_Line& Line)
{
    const int n = Line.Count();
    if (n < 2)
        return 0;
    double sum = 0;
    T_Real_Point a = Line.GetPoint(0);
    for (int i = 1; i < n; ++i) {
        const T_Real_Point b = Line.GetPoint(i);
        // No side runs from the last vertex back to the first.
        sum += TerrainDistance(Cfg.Strefa65, a.X, a.Y, b.X, b.Y);
        a = b;
    }
    return sum;
}
