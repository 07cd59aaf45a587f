#pragma once
// The plain quadratic construction, kept as the reference the indexed
// construction must equal: every live triangle is tested for every point,
// in slot order. It holds the same guards as the program's construction:
// the coordinate and spread limits, the points unmoved, the enclosing
// triangle far out, exact in-circle and orientation tests, no limit on the
// cavity's edges, a flat new triangle's circle holds nothing, no flat
// triangle in the output.
#include "geodesy/tin/Trian.h"

#include <array>
#include <cmath>
#include <vector>

inline std::vector<TTriangle> ReferenceTriangles(const std::vector<TTrianPoint>& pts)
{
    std::vector<TTriangle> out;
    const int count = int(pts.size());
    std::vector<double> c[2];
    c[0].resize(size_t(count) + 3);
    c[1].resize(size_t(count) + 3);
    double mn[2] = {1e37, 1e37}, mx[2] = {-1e37, -1e37};
    for (int i = 0; i < count; ++i) {
        c[0][size_t(i)] = pts[size_t(i)].x;
        c[1][size_t(i)] = pts[size_t(i)].y;
        for (int d = 0; d < 2; ++d) {
            if (!(std::fabs(c[d][size_t(i)]) <= trian_detail::MaxCoordinate))
                return out;
            mn[d] = std::min(mn[d], c[d][size_t(i)]);
            mx[d] = std::max(mx[d], c[d][size_t(i)]);
        }
    }
    const double ext[2] = {mx[0] - mn[0], mx[1] - mn[1]};
    if (count == 0 || !(ext[0] > 0) || !(ext[1] > 0))
        return out;
    const double t = std::max(ext[0], ext[1]);
    if (t > trian_detail::MaxSpread || t < trian_detail::MinSpread)
        return out;
    // The points stay where they are; only coordinates below 2^-100 m are 0.
    for (int i = 0; i < count; ++i)
        for (int d = 0; d < 2; ++d)
            if (std::fabs(c[d][size_t(i)]) < 7.888609052210118e-31)
                c[d][size_t(i)] = 0;
    // The general template, -F everywhere and 5F on the diagonal.
    const double far = trian_detail::EncloseFar;
    for (int v = 0; v < 3; ++v)
        for (int d = 0; d < 2; ++d)
            c[d][size_t(count + v)] = mn[d] + (v == d ? 5 * far : -far) * t;

    struct Tri {
        int v[3];
        int orientation; // 0: flat, holds nothing; 2: the enclosing one, holds everything
    };
    const int slotCount = 2 * count + 200;
    std::vector<Tri> tab(static_cast<size_t>(slotCount));
    std::vector<int> stack(static_cast<size_t>(slotCount));
    for (int i = 0; i < slotCount; ++i)
        stack[size_t(i)] = i;
    int sp = 1;
    tab[0] = {{count, count + 1, count + 2}, 2};
    for (int i = 1; i < slotCount; ++i)
        tab[size_t(i)].v[0] = -1;
    std::vector<std::array<int, 2>> edges;
    for (int e = 0; e < count; ++e) {
        edges.clear();
        for (int s = 0; s < slotCount; ++s) {
            Tri& tr = tab[size_t(s)];
            if (tr.v[0] == -1)
                continue;
            const size_t a = size_t(tr.v[0]), b = size_t(tr.v[1]), d = size_t(tr.v[2]);
            if (tr.orientation == 0)
                continue;
            if (tr.orientation != 2
                && trian_detail::InCircle(c[0][a], c[1][a], c[0][b], c[1][b], c[0][d], c[1][d], c[0][size_t(e)],
                                          c[1][size_t(e)])
                           * tr.orientation
                       < 0)
                continue;
            stack[size_t(--sp)] = s;
            for (int skip = 0; skip < 3; ++skip) {
                std::array<int, 2> edge;
                int k = 0;
                for (int j = 0; j < 3; ++j)
                    if (j != skip)
                        edge[size_t(k++)] = tr.v[j];
                bool found = false;
                if (edges.size() > 2)
                    for (size_t j = 0; j < edges.size() && !found; ++j)
                        if (edges[j][0] == edge[0] && edges[j][1] == edge[1]) {
                            edges[j] = edges.back();
                            edges.pop_back();
                            found = true;
                        }
                if (!found)
                    edges.push_back(edge);
            }
            tr.v[0] = -1;
        }
        for (const auto& edge : edges) {
            Tri& tr = tab[size_t(stack[size_t(sp++)])];
            tr.v[0] = edge[0];
            tr.v[1] = edge[1];
            tr.v[2] = e;
            const size_t a = size_t(edge[0]), b = size_t(edge[1]);
            tr.orientation =
                trian_detail::Orientation(c[0][a], c[1][a], c[0][b], c[1][b], c[0][size_t(e)], c[1][size_t(e)]);
        }
    }
    for (int s = 0; s < slotCount; ++s) {
        const Tri& tr = tab[size_t(s)];
        if (tr.v[0] == -1 || tr.v[0] >= count)
            continue;
        const size_t a = size_t(tr.v[0]), b = size_t(tr.v[1]), d = size_t(tr.v[2]);
        const double det = (c[0][a] - c[0][d]) * (c[1][b] - c[1][d]) - (c[1][a] - c[1][d]) * (c[0][b] - c[0][d]);
        const int orientation = trian_detail::Orientation(c[0][a], c[1][a], c[0][b], c[1][b], c[0][d], c[1][d]);
        if (orientation == 0 || std::fabs(det) <= 1e-5)
            continue;
        if (orientation > 0)
            out.push_back({tr.v[0], tr.v[1], tr.v[2]});
        else
            out.push_back({tr.v[0], tr.v[2], tr.v[1]});
    }
    return out;
}
