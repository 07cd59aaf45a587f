/*
 * Evaluates uniform cubic B-splines over 2D points and uses them to replace a line's vertices with
 * a smooth curve. Points and their knuckle flags are the input; changing them, or the closed or
 * interpolated setting, only marks the built state stale, and the next read of a vertex, vertex
 * count or curve value rebuilds it. Building expands the points into a vertex list counted from 1,
 * optionally solves a linear system so that the curve passes through the points, and then sets a
 * phantom vertex beyond each end. Smoothing a line samples that curve at equal parameter steps.
 */
#include "document/render/Splines.h"

#include "document/Globals.h"
#include "document/objects/Tline.h"
#include "document/Tundo.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <string>

namespace {

constexpr int MaxFragments = 3000;

[[noreturn]] void TooManyVertices()
{
    throw ESplineError("Maximum number of " + std::to_string(T2DSpline::MaxVertices) + " vertices exceeded.");
}

[[noreturn]] void IndexError(const char* text, int Index, const std::string& tail = std::string())
{
    throw ESplineError(std::string(text) + " (" + std::to_string(Index) + ")." + tail);
}

// Compares each axis on its own with an absolute tolerance of 1e-5 in coordinate units, so points
// differing by 0.000005 in X and Y count as one place.
bool SamePlace(const TPoint2D& a, const TPoint2D& b)
{
    return std::fabs(a.X - b.X) < 1e-5 && std::fabs(a.Y - b.Y) < 1e-5;
}

double Distance(const TPoint2D& a, const TPoint2D& b)
{
    // hypot: no overflow for coordinates near the limits of a double.
    return std::hypot(b.X - a.X, b.Y - a.Y);
}

} // namespace

// --- TBaseEntity -------------------------------------------------------------

void TBaseEntity::Clear()
{
    FThickNess = 0.1;
    FShowVertices = false;
    FFragments = 150;
}

void TBaseEntity::SetFragments(int v)
{
    v = std::clamp(v, 0, MaxFragments);
    if (v == FFragments)
        return;
    FFragments = v;
}

// --- T2DSpline ---------------------------------------------------------------

T2DSpline::T2DSpline(int VCount, bool Interpolated0)
    : FInterpolated(Interpolated0)
{
    // The count is only a hint for the reservation: a negative or huge value is clamped here, and
    // the list still grows past 4096 when points are added.
    FPointList.reserve(std::size_t(std::clamp(VCount, 0, 4096)));
}

void T2DSpline::Clear()
{
    TBaseEntity::Clear();
    FPointList.clear();
    FKnuckleList.clear();
    FVertexList.clear();
    FNoVertices = 0;
    FInterpolated = false;
    FBuild = false;
}

void T2DSpline::SetClosed(bool v)
{
    FClosed = v;
    FBuild = false;
}

void T2DSpline::SetInterpolated(bool v)
{
    FInterpolated = v;
    FBuild = false;
}

// Counts built vertices, not points: four points, one of them a knuckle, in a closed spline give 3
// + 3 + 1 = 7. With fewer than two points nothing is built and the stored count is returned.
int T2DSpline::NumberOfVertices()
{
    if (!FBuild && NumberOfPoints() >= 2)
        Build();
    return FNoVertices;
}

void T2DSpline::CheckPointIndex(int Index, const char* Where) const
{
    if (Index < 1 || Index > NumberOfPoints())
        IndexError(Where, Index);
}

TPoint2D T2DSpline::FGetVertex(int Index)
{
    // Below two points there is no curve, so the origin is returned before the index is checked.
    if (NumberOfPoints() < 2)
        return {};
    if (!FBuild)
        Build();
    // Index 0, the phantom before the first vertex, can be read; the one after the last cannot.
    if (Index < 0 || Index > FNoVertices)
        IndexError("Index out of list T2DSpline.FGetVertex.", Index);
    return FVertexList[std::size_t(Index)];
}

void T2DSpline::FSetVertex(int Index, TPoint2D Value)
{
    // Nothing is built here, so the size test is needed: on an empty vertex list index 0 would
    // pass the other two tests.
    if (Index < 0 || Index > FNoVertices || std::size_t(Index) >= FVertexList.size())
        IndexError("Index out of list T2DSpline.FSetVertex.", Index);
    // The built state stays valid, so the value holds until a later change of points or settings
    // causes a rebuild, which overwrites it.
    FVertexList[std::size_t(Index)] = Value;
}

TPoint2D T2DSpline::FGetPoint(int Index) const
{
    if (Index < 1 || Index > NumberOfPoints())
        IndexError("Index out of list T2DSpline.FGetPoint.", Index, std::to_string(NumberOfPoints()));
    return FPointList[std::size_t(Index - 1)];
}

void T2DSpline::FSetPoint(int Index, TPoint2D Value)
{
    CheckPointIndex(Index, "Index out of list T2DSpline.FSetPoint.");
    FPointList[std::size_t(Index - 1)] = Value;
    FBuild = false;
}

bool T2DSpline::FGetKnuckle(int Index) const
{
    CheckPointIndex(Index, "List index out of bounds in T2DSpline.FGetKnuckle.");
    return FKnuckleList[std::size_t(Index - 1)];
}

void T2DSpline::FSetKnuckle(int Index, bool Value)
{
    CheckPointIndex(Index, "List index out of bounds in T2DSpline.FSetKnuckle.");
    FKnuckleList[std::size_t(Index - 1)] = Value;
    FBuild = false;
}

void T2DSpline::AddVertex(TPoint2D Vertex)
{
    if (FNoVertices >= MaxVertices)
        TooManyVertices();
    ++FNoVertices;
    // Room for the phantom after the last vertex as well.
    if (FVertexList.size() < std::size_t(FNoVertices) + 2)
        FVertexList.resize(std::size_t(FNoVertices) + 2);
    FVertexList[std::size_t(FNoVertices)] = Vertex;
}

void T2DSpline::Build()
{
    if (NumberOfPoints() < 2)
        throw ESplineError("Not enough points to build spline.");
    FNoVertices = 0;
    // Slot 0 is kept for the leading phantom; AddVertex fills from slot 1 on.
    FVertexList.assign(1, TPoint2D{});
    for (int i = 0; i < NumberOfPoints(); ++i) {
        // A knuckle is a sharp corner made by three equal vertices: at the middle one the weights
        // 1/6, 2/3 and 1/6 all fall on the same place, so the curve passes exactly through it.
        const int copies = FKnuckleList[std::size_t(i)] ? 3 : 1;
        for (int c = 0; c < copies; ++c)
            AddVertex(FPointList[std::size_t(i)]);
    }
    // The closing vertex is a single copy of the first point, even when that point is a knuckle.
    if (FClosed)
        AddVertex(FPointList.front());
    FVertexList.resize(std::size_t(FNoVertices) + 2);
    if (FInterpolated) {
        SetUpInterpolation();
        SolveVertices();
    }
    FBuild = true;
}

// On entry the vertex list holds the places the curve must pass through, the right-hand side of
// the system; on return it holds the solved vertices. X and Y share one matrix and are eliminated
// together.
void T2DSpline::SolveVertices()
{
    // Thomas algorithm: the system is tridiagonal and diagonally dominant,
    // so elimination without pivoting is stable and takes linear time.
    const int n = FNoVertices;
    if (n < 1 || Diagonal.size() < std::size_t(n) + 1)
        return;
    std::vector<TPoint2D>& b = FVertexList;
    // Elimination alters the diagonal, so it works on a copy; the backward pass needs the altered
    // values.
    std::vector<double> d = Diagonal;
    for (int k = 1; k < n; ++k) {
        const double m = Lower[std::size_t(k) + 1] / d[std::size_t(k)];
        d[std::size_t(k) + 1] -= m * Upper[std::size_t(k)];
        b[std::size_t(k) + 1].X -= m * b[std::size_t(k)].X;
        b[std::size_t(k) + 1].Y -= m * b[std::size_t(k)].Y;
    }
    b[std::size_t(n)].X /= d[std::size_t(n)];
    b[std::size_t(n)].Y /= d[std::size_t(n)];
    for (int k = n - 1; k >= 1; --k) {
        const std::size_t i = std::size_t(k);
        b[i].X = (b[i].X - Upper[i] * b[i + 1].X) / d[i];
        b[i].Y = (b[i].Y - Upper[i] * b[i + 1].Y) / d[i];
    }
}

// Copies the settings only; AssignPoints copies the points and knuckle flags.
void T2DSpline::Assign(const T2DSpline& Spline)
{
    SetInterpolated(Spline.FInterpolated);
    SetClosed(Spline.FClosed);
    SetShowVertices(Spline.FShowVertices);
    SetFragments(Spline.FFragments);
    FThickNess = Spline.FThickNess;
}

void T2DSpline::AssignPoints(const T2DSpline& Spline)
{
    FPointList = Spline.FPointList;
    FKnuckleList = Spline.FKnuckleList;
    FBuild = false;
}

void T2DSpline::InsertPoint(int Index, TPoint2D Vertex)
{
    if (NumberOfPoints() >= MaxVertices)
        TooManyVertices();
    if (Index < 1 || Index > NumberOfPoints() + 1)
        IndexError("Index out of list T2DSpline.InsertPoint.", Index);
    FPointList.insert(FPointList.begin() + (Index - 1), Vertex);
    // Both lists must keep the same length and order, because Build reads them with one index.
    FKnuckleList.insert(FKnuckleList.begin() + (Index - 1), false);
    FBuild = false;
}

void T2DSpline::DeletePoint(int Index)
{
    // An empty list is left alone whatever the index; otherwise an index out of range throws.
    if (FPointList.empty())
        return;
    CheckPointIndex(Index, "Index out of list T2DSpline.DeletePoint.");
    FPointList.erase(FPointList.begin() + (Index - 1));
    FKnuckleList.erase(FKnuckleList.begin() + (Index - 1));
    FBuild = false;
}

void T2DSpline::AddPoint(TPoint2D Vertex)
{
    // Refused loudly: a point dropped quietly would change the curve.
    if (NumberOfPoints() >= MaxVertices)
        TooManyVertices();
    FPointList.push_back(Vertex);
    FKnuckleList.push_back(false);
    FBuild = false;
}

// Only widens the box passed in, so the caller must initialise Min and Max; without points they
// stay unchanged. It measures the points, not the curve.
void T2DSpline::Extents(TPoint2D& Min, TPoint2D& Max) const
{
    for (const TPoint2D& p : FPointList) {
        Min.X = std::min(Min.X, p.X);
        Min.Y = std::min(Min.Y, p.Y);
        Max.X = std::max(Max.X, p.X);
        Max.Y = std::max(Max.Y, p.Y);
    }
}

// --- T2DBSpline --------------------------------------------------------------

void T2DBSpline::Build()
{
    // The phantoms depend on the final vertices, so they are set only after the base build has
    // solved the interpolation.
    T2DSpline::Build();
    const std::size_t n = std::size_t(FNoVertices);
    if (n < 2)
        return;
    std::vector<TPoint2D>& v = FVertexList;
    if (FClosed) {
        // The last vertex repeats the first, so the neighbour before the start is vertex n - 1 and
        // the one after the end is vertex 2.
        v[0] = v[n - 1];
        v[n + 1] = v[2];
    } else {
        // Reflecting the neighbour makes an open curve start and end on its end vertices: for X
        // values 10 and 14 the phantom is 6, and (6 + 4 * 10 + 14) / 6 = 10.
        v[0] = TPoint2D{2 * v[1].X - v[2].X, 2 * v[1].Y - v[2].Y};
        v[n + 1] = TPoint2D{2 * v[n].X - v[n - 1].X, 2 * v[n].Y - v[n - 1].Y};
    }
}

// Row k states that the curve at vertex k, a sixth of each neighbour plus two thirds of the vertex
// itself, equals the given point. Rows 1 and n keep the identity, so the end vertices stay as
// given.
void T2DBSpline::SetUpInterpolation()
{
    const int n = FNoVertices;
    if (n < 2)
        throw ESplineError("Not enough vertices to interpolate.");
    const std::size_t size = std::size_t(n) + 2;
    Lower.assign(size, 0);
    Diagonal.assign(size, 1);
    Upper.assign(size, 0);
    for (std::size_t k = 2; k < std::size_t(n); ++k) {
        Lower[k] = 1.0 / 6;
        Diagonal[k] = 2.0 / 3;
        Upper[k] = 1.0 / 6;
    }
    const auto identity = [&](std::size_t k) {
        Lower[k] = 0;
        Diagonal[k] = 1;
        Upper[k] = 0;
    };
    const std::vector<TPoint2D>& v = FVertexList;
    for (std::size_t i = 2; i < std::size_t(n);) {
        // Three coincident vertices form a corner and must stay together, so their rows become
        // identities, which also separates the curve on either side. The test goes by position, so
        // three equal ordinary points count too. For points P1, P2 (knuckle), P3, n is 5 and i = 3
        // matches, fixing rows 2 to 4.
        if (SamePlace(v[i], v[i - 1]) && SamePlace(v[i], v[i + 1])) {
            identity(i - 1);
            identity(i);
            identity(i + 1);
            i += 2;
        } else {
            i += 1;
        }
    }
}

TPoint2D T2DBSpline::Value(double Parameter)
{
    if (NumberOfPoints() < 2)
        return {};
    if (!FBuild)
        Build();
    // Outside 0..1 (or NaN) the index arithmetic below would leave the
    // vertex list; the curve's nearest end is what a caller can mean.
    if (!(Parameter >= 0))
        Parameter = 0;
    if (Parameter > 1)
        Parameter = 1;
    const int n = FNoVertices;
    // Maps 0..1 to the vertex positions 1..n, giving each span between vertices an equal share of
    // the parameter whatever its length.
    const double t = Parameter * (n - 1) + 1;
    const long long d = static_cast<long long>(std::trunc(t - 1));
    TPoint2D r;
    // Only vertices less than 2 positions from t carry weight, at most four of these five
    // candidates. With n = 5 and Parameter 0.5, t is 3 and d is 2: vertices 2, 3 and 4 get 1/6,
    // 2/3 and 1/6, while 1 and 5 are skipped.
    for (long long e = d - 1; e <= d + 3; ++e) {
        const double f = std::fabs(double(e) - t);
        if (!(f < 2) || e < 0 || e > n + 1)
            continue;
        const double w = f >= 1 ? (2 - f) * (2 - f) * (2 - f) / 6 : 2.0 / 3 - f * f + f * f * f / 2;
        r.X += w * FVertexList[std::size_t(e)].X;
        r.Y += w * FVertexList[std::size_t(e)].Y;
    }
    return r;
}

// --- Even spacing --------------------------------------------------------------

void EvenOutSpacing(std::vector<TPoint2D>& Points)
{
    // Halves the longer of two neighbouring segments while it is more than four times the shorter.
    // X values 0, 1, 9 have lengths 1 and 8, so 5 is inserted; the lengths 1, 4, 4 then pass. The
    // work is done on a copy, so a throw leaves Points unchanged.
    if (Points.size() <= 2)
        return;
    // Every change touches only the vertices around the one examined, so
    // the checks before the vertex before it would all pass again: the
    // scan steps back one vertex instead of starting over, and a list
    // makes each change cheap.
    std::list<TPoint2D> L(Points.begin(), Points.end());
    std::size_t count = L.size();
    const auto first = L.begin();
    auto it = std::next(first);
    const auto midpoint = [](const TPoint2D& a, const TPoint2D& b) {
        return TPoint2D{a.X + (b.X - a.X) / 2, a.Y + (b.Y - a.Y) / 2};
    };
    const auto same = [](const TPoint2D& a, const TPoint2D& b) { return a.X == b.X && a.Y == b.Y; };
    while (std::next(it) != L.end()) {
        const auto prev = std::prev(it), next = std::next(it);
        const double a = Distance(*prev, *it), b = Distance(*it, *next);
        // Drops a vertex that coincides with a neighbour, which also keeps zero out of the ratios
        // below. Only inner vertices are examined, so both ends of the line survive.
        if (a == 0 || b == 0) {
            it = L.erase(it);
            --count;
            if (prev != first)
                it = prev;
            continue;
        }
        // A segment whose midpoint is one of its ends cannot be halved at
        // this precision; it is left as it is.
        if (b / a > 4) {
            const TPoint2D m = midpoint(*it, *next);
            if (!same(m, *it) && !same(m, *next)) {
                L.insert(next, m);
                ++count;
                if (prev != first)
                    it = prev;
                if (count > std::size_t(T2DSpline::MaxVertices))
                    TooManyVertices();
                continue;
            }
        } else if (a / b > 4) {
            const TPoint2D m = midpoint(*prev, *it);
            if (!same(m, *prev) && !same(m, *it)) {
                const auto inserted = L.insert(it, m);
                ++count;
                // The first vertex has no predecessor and cannot be examined, so the scan resumes
                // at the new midpoint when prev is the first.
                it = prev != first ? prev : inserted;
                if (count > std::size_t(T2DSpline::MaxVertices))
                    TooManyVertices();
                continue;
            }
        }
        ++it;
    }
    Points.assign(L.begin(), L.end());
}

// --- Line smoothing ------------------------------------------------------------

bool T_Line::Smooth(int SmoothFactor, bool Interpolated)
{
    const int n = Count();
    // False means the line was left untouched, by too few or too many vertices or a factor below
    // 1.
    if (n < 3 || n >= 1000 || SmoothFactor < 1)
        return false;
    // The product is formed in 64 bits so a large factor cannot overflow before the cap. Ten
    // vertices at factor 5 give 50 fragments and thus 51 new vertices; 200 at factor 20 are capped
    // at 3000. The result is at least 3, so the division by it below is valid.
    const int fragments = int(std::min<long long>(static_cast<long long>(SmoothFactor) * n, MaxFragments));
    // The new shape is computed aside, relative to the origin (a spline
    // does not depend on where the origin lies, and small numbers keep
    // their digits); only when it is complete is the change recorded and
    // the vertex list swapped, so a failure leaves the line as it was.
    std::vector<TPoint2D> points;
    points.reserve(std::size_t(n));
    for (const T_Line_Point& p : Vertices())
        points.push_back(TPoint2D{p.x, p.y});
    const bool closed = SamePlace(points.front(), points.back());
    if (Interpolated)
        EvenOutSpacing(points);
    T2DBSpline spline(int(points.size()) + 1, Interpolated);
    spline.SetFragments(fragments);
    spline.SetInterpolated(Interpolated);
    spline.SetClosed(closed);
    for (const TPoint2D& p : points)
        spline.AddPoint(p);
    std::vector<T_Line_Point> smoothed;
    smoothed.reserve(std::size_t(fragments) + 1);
    for (int k = 0; k <= fragments; ++k) {
        const TPoint2D p = spline.Value(double(k) / fragments);
        smoothed.emplace_back(p.X, p.Y);
    }
    // Recorded while the line still holds its old vertices, so this must come before SetVertices.
    // Without an undo list the line is still changed.
    if (UndoList)
        UndoList->Add(this, udModify);
    SetVertices(std::move(smoothed));
    MapModified = true;
    return true;
}
