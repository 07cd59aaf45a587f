#include "geodesy/outlines/SquareLine.h"

#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/objects/Tline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {


// Condition weights by the corner's deviation from its target: corners that
// are almost right are held hardest. The thresholds are whole degrees.
double ConditionSigma(double Deviation, double A)
{
    constexpr double Degree = 0.0174532761253727;
    if (Deviation <= 1 * Degree)
        return A / 200;
    if (Deviation <= 2 * Degree)
        return A / 150;
    if (Deviation <= 3 * Degree)
        return A / 100;
    if (Deviation <= 4 * Degree)
        return A / 50;
    return A / 5;
}

struct Vertex {
    double X, Y;
};

} // namespace

SquareObservations SquareLineObservations(const T_Line& Line, double AngleTol, double A)
{
    SquareObservations Obs;
    const int count = Line.Count();
    if (!(A > 0) || count < 3)
        return Obs;
    const bool closed = Line.Closed();
    const int distinct = closed ? count - 1 : count;
    Obs.Unknowns = 2 * distinct;
    // The closing repeat stands for vertex 0.
    auto vertexOf = [&](int k) { return closed && k == count - 1 ? 0 : k; };
    std::vector<Vertex> v(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k)
        v[std::size_t(k)] = {Line.Vertex(k).x, Line.Vertex(k).y};

    Obs.Rows.reserve(std::size_t(3 * distinct));
    for (int k = 0; k < distinct; ++k) {
        Obs.Rows.push_back({{{2 * k, 1 / A}}, 0});
        Obs.Rows.push_back({{{2 * k + 1, 1 / A}}, 0});
    }
    for (int k = 0; k < count - 1; ++k) {
        int prev = k - 1;
        if (k == 0) {
            if (!closed)
                continue;
            prev = count - 2;
        }
        const int next = k + 1;
        const Vertex& pv = v[std::size_t(prev)];
        const Vertex& vv = v[std::size_t(k)];
        const Vertex& nv = v[std::size_t(next)];
        const double dXp = pv.X - vv.X, dYp = pv.Y - vv.Y;
        const double dXn = nv.X - vv.X, dYn = nv.Y - vv.Y;
        const double sp = dXp * dXp + dYp * dYp, sn = dXn * dXn + dYn * dYn;
        // A repeated vertex has no direction to measure an angle from.
        if (sp == 0 || sn == 0)
            continue;
        const double alpha = AngleAtPoint(vv.X, vv.Y, pv.X, pv.Y, nv.X, nv.Y);
        double target = 0;
        if (std::fabs(alpha - std::numbers::pi / 2) <= AngleTol)
            target = std::numbers::pi / 2;
        else if (std::fabs(alpha - std::numbers::pi) <= AngleTol)
            target = std::numbers::pi;
        else if (std::fabs(alpha - 3 * std::numbers::pi / 2) <= AngleTol)
            target = 3 * std::numbers::pi / 2;
        else
            continue;
        const double sigma = ConditionSigma(std::fabs(alpha - target), A);
        const int cp = 2 * vertexOf(prev), cv = 2 * vertexOf(k), cn = 2 * vertexOf(next);
        SquareRow row;
        row.Entries = {
            {cp, dYp / sp / sigma},
            {cp + 1, -dXp / sp / sigma},
            {cv, (dYn / sn - dYp / sp) / sigma},
            {cv + 1, (dXp / sp - dXn / sn) / sigma},
            {cn, -dYn / sn / sigma},
            {cn + 1, dXn / sn / sigma},
        };
        row.Value = (target - alpha) / sigma;
        Obs.Rows.push_back(std::move(row));
        ++Obs.AngleConditions;
    }
    return Obs;
}

bool SolveSquareObservations(const SquareObservations& Obs, std::vector<double>& Corrections)
{
    const int n = Obs.Unknowns;
    Corrections.assign(std::size_t(n), 0.0);
    if (n == 0)
        return false;
    // Skyline store of the lower triangle: row i holds the columns
    // First[i]..i. A closed outline ties its last vertices to vertex 0, so a
    // few rows reach back to column 0; all others stay within the band.
    std::vector<int> first(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        first[std::size_t(i)] = i;
    for (const SquareRow& r : Obs.Rows) {
        int lo = n;
        for (const SquareRowEntry& e : r.Entries)
            lo = std::min(lo, e.Column);
        for (const SquareRowEntry& e : r.Entries)
            first[std::size_t(e.Column)] = std::min(first[std::size_t(e.Column)], lo);
    }
    std::vector<std::size_t> start(std::size_t(n) + 1);
    start[0] = 0;
    for (int i = 0; i < n; ++i)
        start[std::size_t(i) + 1] = start[std::size_t(i)] + std::size_t(i - first[std::size_t(i)] + 1);
    std::vector<double> L(start[std::size_t(n)], 0.0);
    auto at = [&](int i, int j) -> double& {
        return L[start[std::size_t(i)] + std::size_t(j - first[std::size_t(i)])];
    };
    std::vector<double> b(std::size_t(n), 0.0);
    for (const SquareRow& r : Obs.Rows) {
        for (const SquareRowEntry& e : r.Entries) {
            if (e.Coefficient == 0)
                continue;
            b[std::size_t(e.Column)] += e.Coefficient * r.Value;
            for (const SquareRowEntry& f : r.Entries)
                if (f.Column <= e.Column && f.Coefficient != 0)
                    at(e.Column, f.Column) += e.Coefficient * f.Coefficient;
        }
    }
    // Cholesky in place; fill-in stays inside the profile.
    for (int i = 0; i < n; ++i) {
        const int fi = first[std::size_t(i)];
        for (int j = fi; j <= i; ++j) {
            const int lo = std::max(fi, first[std::size_t(j)]);
            double s = at(i, j);
            for (int k = lo; k < j; ++k)
                s -= at(i, k) * at(j, k);
            if (j < i) {
                at(i, j) = s / at(j, j);
            } else {
                if (!(s > 0) || !std::isfinite(s))
                    return false;
                at(i, i) = std::sqrt(s);
            }
        }
    }
    std::vector<double>& x = Corrections;
    for (int i = 0; i < n; ++i) {
        double s = b[std::size_t(i)];
        for (int k = first[std::size_t(i)]; k < i; ++k)
            s -= at(i, k) * x[std::size_t(k)];
        x[std::size_t(i)] = s / at(i, i);
    }
    for (int i = n - 1; i >= 0; --i) {
        x[std::size_t(i)] /= at(i, i);
        const double xi = x[std::size_t(i)];
        for (int k = first[std::size_t(i)]; k < i; ++k)
            x[std::size_t(k)] -= at(i, k) * xi;
    }
    for (double c : x)
        if (!std::isfinite(c))
            return false;
    return true;
}

bool SquareLine(T_Line& Line, double AngleTol, double A)
{
    const SquareObservations obs = SquareLineObservations(Line, AngleTol, A);
    if (obs.AngleConditions == 0 || obs.Unknowns == 0)
        return false;
    std::vector<double> x;
    if (!SolveSquareObservations(obs, x))
        return false;
    const int count = Line.Count();
    const bool closed = Line.Closed();
    std::vector<T_Line_Point> moved = Line.Vertices();
    const int distinct = obs.Unknowns / 2;
    for (int k = 0; k < distinct; ++k) {
        moved[std::size_t(k)].x += x[std::size_t(2 * k)];
        moved[std::size_t(k)].y += x[std::size_t(2 * k + 1)];
    }
    if (closed)
        moved[std::size_t(count - 1)] = moved[0];
    Line.SetVertices(std::move(moved));
    MapModified = true;
    return true;
}
