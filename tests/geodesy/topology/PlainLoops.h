/*
 * Reference versions of two topology searches, written as plain double loops with quadratic cost,
 * so that the tests can hold the faster versions to the same results on the same input.
 */
#pragma once
// The checks' loops as first written: every pair compared. The indexed
// versions must give exactly what these give.
#include "document/Geometry.h"
#include "document/RealPoint.h"
#include "document/objects/Tline.h"
#include "geodesy/topology/Sides.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace plain {

// Each side still in play claims its later matches. One match removes both; with two or more the
// first side stays, so three equal sides leave one. Input order is kept.
inline std::vector<TSide> UnpairedSides(const std::vector<TSide>& Sides, double Tol)
{
    std::vector<char> removed(Sides.size(), 0);
    for (std::size_t i = 0; i < Sides.size(); ++i) {
        if (removed[i])
            continue;
        int twins = 0;
        for (std::size_t k = i + 1; k < Sides.size(); ++k)
            if (!removed[k] && SameSide(Sides[i], Sides[k], Tol)) {
                removed[k] = 1;
                ++twins;
            }
        if (twins == 1)
            removed[i] = 1;
    }
    std::vector<TSide> left;
    for (std::size_t i = 0; i < Sides.size(); ++i)
        if (!removed[i])
            left.push_back(Sides[i]);
    return left;
}

// Sides i and i + 1 share a vertex, so j starts at i + 2. In a closed line the first and last
// sides meet too and are skipped.
inline bool HasCrossingSides(const T_Line& Line)
{
    const int n = Line.Count();
    if (n <= 2)
        return false;
    const bool closed = Line.Closed();
    for (int i = 0; i <= n - 2; ++i)
        for (int j = i + 2; j <= n - 2; ++j) {
            if (closed && i == 0 && j == n - 2)
                continue;
            const T_Real_Point a = Line.GetPoint(i), b = Line.GetPoint(i + 1);
            const T_Real_Point c = Line.GetPoint(j), d = Line.GetPoint(j + 1);
            double x, y;
            if (SegmentIntersection(x, y, a.X, a.Y, b.X, b.Y, c.X, c.Y, d.X, d.Y))
                return true;
        }
    return false;
}

} // namespace plain
