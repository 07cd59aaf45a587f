#pragma once
// The checks' loops as first written: every pair compared. The indexed
// versions must give exactly what these give.
#include "document/Geometry.h"
#include "document/RealPoint.h"
#include "document/objects/Tline.h"
#include "geodesy/topology/Sides.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

namespace plain {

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

inline bool Near(double xa, double ya, double xb, double yb, double Tol)
{
    return PointDistance(xa, ya, xb, yb) <= Tol;
}

inline std::vector<TSide> PrepareBoundarySides(std::vector<TSide> S, double X, double Y, double Tol)
{
    std::vector<char> dropped(S.size(), 0);
    for (std::size_t i = 0; i < S.size(); ++i)
        if (!dropped[i])
            for (std::size_t k = i + 1; k < S.size(); ++k)
                if (!dropped[k] && SameSide(S[i], S[k], Tol))
                    dropped[k] = 1;
    const auto away = [Tol](const TSide& s, double x, double y) {
        return !Near(x, y, s.X1, s.Y1, Tol) && !Near(x, y, s.X2, s.Y2, Tol);
    };
    const auto split = [&](std::size_t k, double cx, double cy) {
        const TSide s = S[k];
        dropped[k] = 1;
        S.push_back({s.X1, s.Y1, cx, cy});
        S.push_back({cx, cy, s.X2, s.Y2});
        dropped.push_back(0);
        dropped.push_back(0);
    };
    for (std::size_t i = 0; i < S.size(); ++i) {
        if (dropped[i])
            continue;
        for (std::size_t j = i + 1; j < S.size(); ++j) {
            if (dropped[j])
                continue;
            const TSide a = S[i], b = S[j];
            if (Near(a.X1, a.Y1, b.X1, b.Y1, Tol) || Near(a.X1, a.Y1, b.X2, b.Y2, Tol)
                || Near(a.X2, a.Y2, b.X1, b.Y1, Tol) || Near(a.X2, a.Y2, b.X2, b.Y2, Tol))
                continue;
            double cx, cy;
            if (!SegmentIntersection(cx, cy, a.X1, a.Y1, a.X2, a.Y2, b.X1, b.Y1, b.X2, b.Y2))
                continue;
            const bool splitI = away(a, cx, cy);
            if (away(b, cx, cy))
                split(j, cx, cy);
            if (splitI) {
                split(i, cx, cy);
                break;
            }
        }
    }
    std::vector<TSide> left;
    for (std::size_t i = 0; i < S.size(); ++i)
        if (!dropped[i])
            left.push_back(S[i]);
    const auto dist = [X, Y](const TSide& s) { return PointDistance((s.X1 + s.X2) / 2, (s.Y1 + s.Y2) / 2, X, Y); };
    std::stable_sort(left.begin(), left.end(), [&](const TSide& a, const TSide& b) { return dist(a) < dist(b); });
    return left;
}

inline bool TraceBoundary(const std::vector<TSide>& S, double X, double Y, double Tol, std::vector<T_Real_Point>& Ring)
{
    const auto closed = [Tol](std::deque<T_Real_Point>& c) {
        if (c.size() < 3 || !Near(c.back().X, c.back().Y, c.front().X, c.front().Y, Tol))
            return false;
        c.back() = c.front();
        return true;
    };
    for (std::size_t s = 0; s < S.size(); ++s) {
        std::deque<T_Real_Point> chain{{S[s].X1, S[s].Y1, 0}, {S[s].X2, S[s].Y2, 0}};
        std::vector<std::size_t> cand;
        for (std::size_t k = 0; k < S.size(); ++k)
            if (k != s)
                cand.push_back(k);
        bool done = false;
        while (!(done = closed(chain)) && !cand.empty()) {
            bool grown = false;
            for (std::size_t ci = 0; ci < cand.size(); ++ci) {
                const TSide& c = S[cand[ci]];
                const T_Real_Point first = chain.front(), last = chain.back();
                if (Near(c.X1, c.Y1, last.X, last.Y, Tol))
                    chain.push_back({c.X2, c.Y2, 0});
                else if (Near(c.X2, c.Y2, last.X, last.Y, Tol))
                    chain.push_back({c.X1, c.Y1, 0});
                else if (Near(c.X1, c.Y1, first.X, first.Y, Tol))
                    chain.push_front({c.X2, c.Y2, 0});
                else if (Near(c.X2, c.Y2, first.X, first.Y, Tol))
                    chain.push_front({c.X1, c.Y1, 0});
                else
                    continue;
                cand.erase(cand.begin() + std::ptrdiff_t(ci));
                grown = true;
                break;
            }
            if (!grown)
                break;
        }
        if (!done)
            continue;
        T_Line line(chain.front().X, chain.front().Y, 0, 0, 0, 1.3);
        for (const T_Real_Point& p : chain)
            line.AddPoint(p.X, p.Y);
        if (line.Inside(X, Y, false)) {
            Ring.assign(chain.begin(), chain.end());
            return true;
        }
    }
    return false;
}

} // namespace plain
