#include "geodesy/tin/Trian.h"

#include "document/io/ExchangeFile.h"
#include "platform/AtomicFile.h"
#include "platform/PolishCount.h"
#include "platform/UserPrompt.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <unordered_set>

TTriangulation* Triangulation = nullptr;
bool ShowTriangles = false;
const bool LabelMainContoursOnly = true;

void InitTriangulation()
{
    FreeTriangulation();
    Triangulation = new TTriangulation;
    ShowTriangles = false;
}

void FreeTriangulation()
{
    delete Triangulation;
    Triangulation = nullptr;
}

void TTriangulation::Clear()
{
    Trojkaty = {};
    Punkty = {};
    dim = 2;
    chl = false;
}

void TTriangulation::AddPoint(std::vector<TTrianPoint>& punkty, double xx, double yy, double hh)
{
    punkty.push_back({xx, yy, hh});
}

namespace {

struct PointKey {
    double x, y, z;
    bool operator==(const PointKey&) const = default;
};
struct PointKeyHash {
    size_t operator()(const PointKey& k) const
    {
        // +0.0 and -0.0 compare equal and must hash alike.
        auto h = [](double d) { return std::hash<double>()(d == 0 ? 0.0 : d); };
        return h(k.x) ^ (h(k.y) * 0x9e3779b97f4a7c15ull) ^ (h(k.z) * 0xc2b2ae3d27d4eb4full);
    }
};

} // namespace

void TTriangulation::RemoveDuplicates()
{
    std::unordered_set<PointKey, PointKeyHash> seen;
    seen.reserve(Punkty.size());
    std::vector<TTrianPoint> kept;
    kept.reserve(Punkty.size());
    for (const TTrianPoint& p : Punkty)
        if (seen.insert({p.x, p.y, p.z}).second)
            kept.push_back(p);
    Punkty = std::move(kept);
}

int TTriangulation::MergeSameXY()
{
    std::unordered_set<PointKey, PointKeyHash> seen;
    seen.reserve(Punkty.size());
    std::vector<TTrianPoint> kept;
    kept.reserve(Punkty.size());
    for (const TTrianPoint& p : Punkty)
        if (seen.insert({p.x, p.y, 0}).second)
            kept.push_back(p);
    const int merged = int(Punkty.size() - kept.size());
    Punkty = std::move(kept);
    return merged;
}

namespace {

// Exact arithmetic for the predicates: a value is an expansion, a sum of
// doubles that do not overlap, in increasing magnitude, zeros left out, so
// its sign is the sign of its last term. Only used when the rounded
// determinant is too close to zero to trust. Within the coordinate limits
// no product overflows, and none underflows: every coordinate is 0 or at
// least TinyCoordinate, so no term of a difference is below 2^-152, and
// the in-circle determinant's products of four differences, with their
// rounding terms, stay far above the smallest normal double (2^-1022).
// The terms live in a fixed array sized for the worst case of each step
// (a product has at most twice the product of the lengths, a sum the sum of
// them): on a levelling grid nearly every new point is cocircular with its
// neighbours and takes this path, so it must not allocate.
template<int N> struct Expansion {
    int n = 0;
    double t[N];
};

void TwoSum(double a, double b, double& x, double& y)
{
    x = a + b;
    const double bv = x - a, av = x - bv;
    y = (a - av) + (b - bv);
}

// e += b, in place: a term is written at or before the place it was read.
template<int N> void Grow(Expansion<N>& e, double b)
{
    double q = b;
    int k = 0;
    for (int i = 0; i < e.n; ++i) {
        double x, y;
        TwoSum(q, e.t[i], x, y);
        if (y != 0)
            e.t[k++] = y;
        q = x;
    }
    if (q != 0)
        e.t[k++] = q;
    e.n = k;
}

template<int A, int B> Expansion<A + B> Sum(const Expansion<A>& e, const Expansion<B>& f)
{
    Expansion<A + B> h;
    std::copy(e.t, e.t + e.n, h.t);
    h.n = e.n;
    for (int i = 0; i < f.n; ++i)
        Grow(h, f.t[i]);
    return h;
}

template<int A, int B> Expansion<2 * A * B> Product(const Expansion<A>& e, const Expansion<B>& f)
{
    Expansion<2 * A * B> h;
    for (int i = 0; i < e.n; ++i)
        for (int j = 0; j < f.n; ++j) {
            const double a = e.t[i], b = f.t[j];
            const double x = a * b, y = std::fma(a, b, -x);
            if (y != 0)
                Grow(h, y);
            if (x != 0)
                Grow(h, x);
        }
    return h;
}

Expansion<2> Difference(double a, double b)
{
    double x, y;
    TwoSum(a, -b, x, y);
    Expansion<2> e;
    if (y != 0)
        e.t[e.n++] = y;
    if (x != 0)
        e.t[e.n++] = x;
    return e;
}

template<int N> Expansion<N> Negated(Expansion<N> e)
{
    for (int i = 0; i < e.n; ++i)
        e.t[i] = -e.t[i];
    return e;
}

// -1, 0 or 1: a zero determinant is a case of its own here.
template<int N> int SignOfValue(const Expansion<N>& e)
{
    return e.n == 0 ? 0 : e.t[e.n - 1] > 0 ? 1 : -1;
}

int SignOfValue(double d)
{
    return d > 0 ? 1 : d < 0 ? -1 : 0;
}

// Bounds of the rounding of the plain determinants (relative to the sum of
// the magnitudes of their terms), slightly above the textbook ones.
constexpr double OrientationBound = 3.4e-16;
constexpr double InCircleBound = 1.2e-15;

// 2^-100 m: a coordinate below it is taken as 0 (see Make2).
constexpr double TinyCoordinate = 7.888609052210118e-31;

} // namespace

int trian_detail::Orientation(double ax, double ay, double bx, double by, double cx, double cy)
{
    const double left = (ax - cx) * (by - cy), right = (ay - cy) * (bx - cx);
    const double det = left - right;
    if (std::fabs(det) > OrientationBound * (std::fabs(left) + std::fabs(right)))
        return SignOfValue(det);
    return SignOfValue(Sum(Product(Difference(ax, cx), Difference(by, cy)),
                      Negated(Product(Difference(ay, cy), Difference(bx, cx)))));
}

int trian_detail::InCircle(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
    const double adx = ax - dx, ady = ay - dy, bdx = bx - dx, bdy = by - dy, cdx = cx - dx, cdy = cy - dy;
    const double bc = bdx * cdy - bdy * cdx, ca = cdx * ady - cdy * adx, ab = adx * bdy - ady * bdx;
    const double alift = adx * adx + ady * ady, blift = bdx * bdx + bdy * bdy, clift = cdx * cdx + cdy * cdy;
    const double det = alift * bc + blift * ca + clift * ab;
    const double permanent = (std::fabs(bdx * cdy) + std::fabs(bdy * cdx)) * alift
                             + (std::fabs(cdx * ady) + std::fabs(cdy * adx)) * blift
                             + (std::fabs(adx * bdy) + std::fabs(ady * bdx)) * clift;
    if (std::fabs(det) > InCircleBound * permanent)
        return SignOfValue(det);
    const Expansion<2> eadx = Difference(ax, dx), eady = Difference(ay, dy);
    const Expansion<2> ebdx = Difference(bx, dx), ebdy = Difference(by, dy);
    const Expansion<2> ecdx = Difference(cx, dx), ecdy = Difference(cy, dy);
    auto lift = [](const Expansion<2>& x, const Expansion<2>& y) { return Sum(Product(x, x), Product(y, y)); };
    auto cross = [](const Expansion<2>& x0, const Expansion<2>& y0, const Expansion<2>& x1, const Expansion<2>& y1) {
        return Sum(Product(x0, y1), Negated(Product(y0, x1)));
    };
    return SignOfValue(Sum(Sum(Product(lift(eadx, eady), cross(ebdx, ebdy, ecdx, ecdy)),
                          Product(lift(ebdx, ebdy), cross(ecdx, ecdy, eadx, eady))),
                      Product(lift(ecdx, ecdy), cross(eadx, eady, ebdx, ebdy))));
}

QString TTriangulation::OutOfRangeText()
{
    return QStringLiteral("Punkty nie mieszczą się w obszarze pomiaru (współrzędne do 100 000 km, "
                          "rozpiętość od 1 mm do 1000 km) - nie można utworzyć modelu terenu");
}

namespace {

// A live triangle: its vertices, the sign of their orientation, and its
// circle as computed: a point nearer the centre than sqrt(inner2) is surely
// inside the true circle, one farther than sqrt(outer2) surely outside; in
// between the exact in-circle test decides.
// nb[k] is the triangle across the side opposite v[k] (-1: none, outside
// the enclosing triangle).
struct Slot {
    int v[3];
    int orientation;
    double cx, cy, inner2, outer2;
    int nb[3];
};

// The circle through a, b and the new point e, with a bound of the error of
// its centre taken from the residuals of the computed one: the true centre
// c* solves M c* = rhs for the rows of a and b relative to e, so
// c* - c = -M^-1 (M c - rhs), with the determinant of M known to within
// the orientation test's bound. radius < 0: the points lie on a line (an
// empty circle); radius infinite: too close to a line for the circle to be
// worth anything.
struct Circle {
    double cx = 0, cy = 0, radius = -1, error = 0;
    int orientation = 0;
};

Circle CircleThrough(double ax, double ay, double bx, double by, double ex, double ey)
{
    constexpr double u = std::numeric_limits<double>::epsilon() / 2;
    Circle c;
    // The centre's equations taken relative to the new point: at map
    // coordinates (millions of metres) the absolute form loses the digits
    // that decide which circle holds a point.
    const double m00 = ax - ex, m01 = ay - ey;
    const double m02 = (m00 * m00 + m01 * m01) / 2;
    const double m10 = bx - ex, m11 = by - ey;
    const double m12 = (m10 * m10 + m11 * m11) / 2;
    const double det = m00 * m11 - m01 * m10;
    const double detError = OrientationBound * (std::fabs(m00 * m11) + std::fabs(m01 * m10));
    c.orientation = std::fabs(det) > detError ? SignOfValue(det) : trian_detail::Orientation(ax, ay, bx, by, ex, ey);
    if (c.orientation == 0)
        return c;
    if (!(std::fabs(det) > 2 * detError)) {
        c.radius = std::numeric_limits<double>::infinity();
        return c;
    }
    const double qx = (m02 * m11 - m01 * m12) / det;
    const double qy = (m00 * m12 - m02 * m10) / det;
    auto residual = [&](double g0, double g1, double g2) {
        const double r = g0 * qx + g1 * qy - g2;
        return std::fabs(r) + 8 * u * (std::fabs(g0 * qx) + std::fabs(g1 * qy) + 2 * std::fabs(g2));
    };
    const double ra = residual(m00, m01, m02), rb = residual(m10, m11, m12);
    const double below = std::fabs(det) - detError;
    const double errX = (std::fabs(m11) * ra + std::fabs(m01) * rb) / below;
    const double errY = (std::fabs(m10) * ra + std::fabs(m00) * rb) / below;
    c.cx = ex + qx;
    c.cy = ey + qy;
    c.error = (errX + errY) * (1 + 1e-10) + 2 * u * (std::fabs(c.cx) + std::fabs(c.cy));
    c.radius = std::sqrt((ex - c.cx) * (ex - c.cx) + (ey - c.cy) * (ey - c.cy));
    if (!std::isfinite(c.radius) || !std::isfinite(c.error))
        c.radius = std::numeric_limits<double>::infinity();
    return c;
}

} // namespace

TTriangulation::MakeResult TTriangulation::Make2(const std::vector<TTrianPoint>& Punkty,
                                                 std::vector<TTriangle>& Trojkaty)
{
    const int count = int(Punkty.size());
    // 1. Working copies and extents.
    std::vector<double> px(size_t(count) + 3), py(size_t(count) + 3);
    double minX = 1e37, minY = 1e37, maxX = -1e37, maxY = -1e37;
    for (int i = 0; i < count; ++i) {
        px[size_t(i)] = Punkty[size_t(i)].x;
        py[size_t(i)] = Punkty[size_t(i)].y;
        // Beyond the limit the start values above are no longer extremes,
        // and no survey is there.
        if (!(std::fabs(px[size_t(i)]) <= trian_detail::MaxCoordinate)
            || !(std::fabs(py[size_t(i)]) <= trian_detail::MaxCoordinate))
            return MakeResult::OutOfRange;
        minX = std::min(minX, px[size_t(i)]);
        maxX = std::max(maxX, px[size_t(i)]);
        minY = std::min(minY, py[size_t(i)]);
        maxY = std::max(maxY, py[size_t(i)]);
    }
    const double extX = maxX - minX, extY = maxY - minY;
    if (count == 0 || !(extX > 0) || !(extY > 0))
        return MakeResult::NoExtent;
    const double t = std::max(extX, extY);
    if (t > trian_detail::MaxSpread || t < trian_detail::MinSpread)
        return MakeResult::OutOfRange;
    // 2. The points are triangulated where they are. Moving them apart to
    // break ties (a common offset with a spread of 1.6e-10 of the extent)
    // leaves collinear points along the hull a fraction of a micrometre off
    // their line, and the triangles between them, flat on the points
    // themselves, carried contour pieces along the model's edge. The exact
    // predicates and the rule that a point on a circle is inside it settle
    // every tie without moving anything. Only coordinates too small to
    // matter (below 2^-100 m) are taken as 0, so that the exact arithmetic
    // stays clear of underflow.
    for (int i = 0; i < count; ++i) {
        if (std::fabs(px[size_t(i)]) < TinyCoordinate)
            px[size_t(i)] = 0;
        if (std::fabs(py[size_t(i)]) < TinyCoordinate)
            py[size_t(i)] = 0;
    }
    // 3. The enclosing triangle.
    const double far = trian_detail::EncloseFar;
    px[size_t(count)] = minX + 5 * far * t;
    py[size_t(count)] = minY - far * t;
    px[size_t(count) + 1] = minX - far * t;
    py[size_t(count) + 1] = minY + 5 * far * t;
    px[size_t(count) + 2] = minX - far * t;
    py[size_t(count) + 2] = minY - far * t;

    // 4. Slots and the free-slot stack.
    const size_t slotCount = 2 * size_t(count) + 200;
    std::vector<Slot> slotTab(slotCount);
    std::vector<int> stack(slotCount);
    for (size_t i = 0; i < slotCount; ++i)
        stack[i] = int(i);
    size_t sp = 1;
    int highWater = 1; // slots below it have been used
    // Every point lies inside the enclosing triangle's circle.
    const double everywhere = std::numeric_limits<double>::infinity();
    slotTab[0] = {{count, count + 1, count + 2}, 1, 0, 0, everywhere, everywhere, {-1, -1, -1}};

    // Whether the circle of a slot's triangle holds (ex, ey), on the circle
    // counting as inside. The decision is exact: a rounded one can delete a
    // set of triangles that is not star-shaped from the point, and the new
    // triangles then overlap.
    auto holds = [&](int s, double ex, double ey) {
        const Slot& tr = slotTab[size_t(s)];
        double d2 = (ex - tr.cx) * (ex - tr.cx);
        if (d2 > tr.outer2)
            return false;
        d2 += (ey - tr.cy) * (ey - tr.cy);
        if (d2 > tr.outer2)
            return false;
        if (!(d2 < tr.inner2)) {
            const size_t a = size_t(tr.v[0]), b = size_t(tr.v[1]), c = size_t(tr.v[2]);
            if (trian_detail::InCircle(px[a], py[a], px[b], py[b], px[c], py[c], ex, ey) * tr.orientation < 0)
                return false;
        }
        return true;
    };

    // Where a walk starts: a pyramid of grids over the points, the finest
    // of about two points to a cell, each cell keeping the last point that
    // went in there, and per point a live triangle through it. The walk
    // starts from the finest cell that has a point, so it is short whatever
    // order the points come in.
    double pminX = 1e300, pminY = 1e300, pmaxX = -1e300, pmaxY = -1e300;
    for (int i = 0; i < count; ++i) {
        pminX = std::min(pminX, px[size_t(i)]);
        pmaxX = std::max(pmaxX, px[size_t(i)]);
        pminY = std::min(pminY, py[size_t(i)]);
        pmaxY = std::max(pmaxY, py[size_t(i)]);
    }
    struct HintLevel {
        double cell;
        int nx, ny;
        std::vector<int> point;
    };
    std::vector<HintLevel> hints;
    {
        double cell = std::max(std::sqrt((pmaxX - pminX) * (pmaxY - pminY) / std::max(1.0, count / 2.0)),
                               std::max(pmaxX - pminX, pmaxY - pminY) / 4096);
        for (;;) {
            const int nx = int((pmaxX - pminX) / cell) + 1, ny = int((pmaxY - pminY) / cell) + 1;
            if (nx * ny <= 4)
                break;
            hints.push_back({cell, nx, ny, std::vector<int>(size_t(nx) * size_t(ny), -1)});
            cell *= 2;
        }
    }
    auto hintCell = [&](HintLevel& l, double x, double y) -> int& {
        const int ix = std::min(int((x - pminX) / l.cell), l.nx - 1);
        const int iy = std::min(int((y - pminY) / l.cell), l.ny - 1);
        return l.point[size_t(ix) * size_t(l.ny) + size_t(iy)];
    };
    // A live triangle through each point in the triangulation: every new
    // triangle is set for its three corners, and a triangle is deleted only
    // when a new one is made through each of its corners that stays.
    std::vector<int> through(size_t(count) + 3, 0);

    // The triangle that holds (ex, ey), walking from slot s across each side
    // that has the point beyond it. The side tried first is drawn at random,
    // so the walk cannot circle among triangles of one circle.
    std::uint32_t walkState = 0x9e3779b9u;
    auto locate = [&](int s, double ex, double ey) {
        for (;;) {
            const Slot& tr = slotTab[size_t(s)];
            walkState = walkState * 1664525u + 1013904223u;
            const int first = int((walkState >> 16) % 3);
            int next = -1;
            for (int i = 0; i < 3; ++i) {
                const int k = (first + i) % 3;
                const size_t a = size_t(tr.v[(k + 1) % 3]), b = size_t(tr.v[(k + 2) % 3]);
                if (trian_detail::Orientation(px[a], py[a], px[b], py[b], ex, ey) * tr.orientation < 0) {
                    next = tr.nb[k];
                    break;
                }
            }
            if (next < 0)
                return s;
            s = next;
        }
    };

    // A side of the cavity: its ends as held by the deleted triangle, and
    // the triangle beyond it with the place of the side in that triangle.
    struct CavitySide {
        int a, b;
        int outside, outsideSide;
        int slot, side; // the deleted triangle it came from
    };
    std::vector<int> deleted;
    std::vector<CavitySide> edges;
    // Which point last looked at a slot, which last deleted it, and where
    // the list of the cavity's sides holds each side of a deleted slot.
    std::vector<int> visited(slotTab.size(), -1), taken(slotTab.size(), -1);
    std::vector<int> listPlace(3 * slotTab.size());
    // Per old vertex, the first new triangle through it (and its place there):
    // the second one through it is its neighbour across the side to the point.
    std::vector<int> fanSlot(size_t(count) + 3), fanPlace(size_t(count) + 3), fanPoint(size_t(count) + 3, -1);
    // A flat triangle cannot arise with the exact tests (a side of the cavity
    // in line with the point would put the point outside the deleted
    // triangle's circle), but were one made, the walk and the search over
    // neighbours could no longer be trusted: every later point then tests
    // every live triangle.
    bool flatSeen = false;
    int last = 0;
    for (int e = 0; e < count; ++e) {
        const double ex = px[size_t(e)], ey = py[size_t(e)];
        // 5. The cavity: the triangles whose circle holds the point. In a
        // Delaunay triangulation they are connected, and the triangle that
        // holds the point is one of them; they are found from it across
        // sides, each triangle tested once.
        deleted.clear();
        if (!flatSeen) {
            int from = last;
            for (HintLevel& l : hints) {
                const int near = hintCell(l, ex, ey);
                if (near >= 0) {
                    // A point that a later one in the same place put out
                    // of the triangulation keeps no triangle.
                    const Slot& h = slotTab[size_t(through[size_t(near)])];
                    if (h.v[0] == near || h.v[1] == near || h.v[2] == near)
                        from = through[size_t(near)];
                    break;
                }
            }
            const int start = locate(from, ex, ey);
            visited[size_t(start)] = e;
            if (holds(start, ex, ey))
                deleted.push_back(start);
            for (size_t i = 0; i < deleted.size(); ++i) {
                const Slot& tr = slotTab[size_t(deleted[i])];
                for (int n : tr.nb)
                    if (n >= 0 && visited[size_t(n)] != e) {
                        visited[size_t(n)] = e;
                        if (holds(n, ex, ey))
                            deleted.push_back(n);
                    }
            }
        } else {
            for (int s = 0; s < highWater; ++s)
                if (slotTab[size_t(s)].v[0] >= 0 && holds(s, ex, ey))
                    deleted.push_back(s);
        }
        std::sort(deleted.begin(), deleted.end());
        // 6. Edge collection in slot order: a side goes on the list when
        // its first triangle is taken off, and off the list (the last entry
        // moving into its place) when its second one is; the list's order
        // decides the new triangles' slots. A side is shared when the
        // triangle across it is deleted too; the sides' places in the list
        // are kept, so no search is needed (cavities on a grid taken row by
        // row have hundreds of sides).
        for (int s : deleted)
            taken[size_t(s)] = e;
        edges.clear();
        for (int s : deleted) {
            Slot& tr = slotTab[size_t(s)];
            stack[--sp] = s;
            const std::array<int, 2> own[3] = {{tr.v[1], tr.v[2]}, {tr.v[0], tr.v[2]}, {tr.v[0], tr.v[1]}};
            for (int k = 0; k < 3; ++k) {
                const auto& edge = own[k];
                const int o = tr.nb[k];
                int at = -1;
                if (flatSeen) {
                    if (edges.size() > 2)
                        for (size_t j = 0; j < edges.size(); ++j)
                            if (edges[j].a == edge[0] && edges[j].b == edge[1]) {
                                at = int(j);
                                break;
                            }
                } else if (o >= 0 && o < s && taken[size_t(o)] == e) {
                    for (int q = 0; q < 3; ++q)
                        if (slotTab[size_t(o)].nb[q] == s)
                            at = listPlace[size_t(o) * 3 + size_t(q)];
                }
                if (at >= 0) {
                    edges[size_t(at)] = edges.back();
                    listPlace[size_t(edges[size_t(at)].slot) * 3 + size_t(edges[size_t(at)].side)] = at;
                    edges.pop_back();
                    continue;
                }
                int place = -1;
                if (o >= 0)
                    for (int q = 0; q < 3; ++q) {
                        const int w = slotTab[size_t(o)].v[q];
                        if (w != edge[0] && w != edge[1])
                            place = q;
                    }
                listPlace[size_t(s) * 3 + size_t(k)] = int(edges.size());
                edges.push_back({edge[0], edge[1], o, place, s, k});
            }
            tr.v[0] = -1;
        }
        // 7. New triangles from the point.
        for (const CavitySide& edge : edges) {
            if (sp >= stack.size()) {
                stack.push_back(int(stack.size()));
                slotTab.emplace_back();
                visited.push_back(-1);
                taken.push_back(-1);
                listPlace.resize(3 * slotTab.size());
            }
            const int s = stack[sp++];
            highWater = std::max(highWater, s + 1);
            Slot& tr = slotTab[size_t(s)];
            tr.v[0] = edge.a;
            tr.v[1] = edge.b;
            tr.v[2] = e;
            tr.nb[0] = tr.nb[1] = -1;
            tr.nb[2] = edge.outside;
            if (edge.outside >= 0 && edge.outsideSide >= 0)
                slotTab[size_t(edge.outside)].nb[edge.outsideSide] = s;
            for (int place = 0; place < 2; ++place) {
                const size_t w = size_t(tr.v[place]);
                if (fanPoint[w] == e) {
                    const int o = fanSlot[w];
                    tr.nb[1 - place] = o;
                    slotTab[size_t(o)].nb[1 - fanPlace[w]] = s;
                } else {
                    fanPoint[w] = e;
                    fanSlot[w] = s;
                    fanPlace[w] = place;
                }
            }
            last = s;
            through[size_t(edge.a)] = through[size_t(edge.b)] = through[size_t(e)] = s;
            const Circle c = CircleThrough(px[size_t(edge.a)], py[size_t(edge.a)], px[size_t(edge.b)],
                                           py[size_t(edge.b)], ex, ey);
            tr.orientation = c.orientation;
            tr.cx = c.cx;
            tr.cy = c.cy;
            if (c.radius < 0) {
                // Flat through its point: a circle that holds nothing.
                tr.inner2 = tr.outer2 = -1;
                flatSeen = true;
            } else if (std::isinf(c.radius)) {
                tr.inner2 = -1;
                tr.outer2 = everywhere;
            } else {
                // The true circle lies between the computed radius less and
                // more twice the centre's error; the factors cover the
                // rounding of the distances.
                const double inner = (c.radius - 2 * c.error) * (1 - 1e-14);
                const double outer = (c.radius + 2 * c.error) * (1 + 1e-14);
                tr.inner2 = inner > 0 ? inner * inner : -1;
                tr.outer2 = outer * outer;
            }
        }
        for (HintLevel& l : hints)
            hintCell(l, ex, ey) = e;
    }

    // 9. Output in slot order.
    for (int s = 0; s < highWater; ++s) {
        const Slot& tr = slotTab[size_t(s)];
        if (tr.v[0] < 0 || tr.v[0] >= count)
            continue;
        const double x0 = px[size_t(tr.v[0])], y0 = py[size_t(tr.v[0])];
        const double x1 = px[size_t(tr.v[1])], y1 = py[size_t(tr.v[1])];
        const double x2 = px[size_t(tr.v[2])], y2 = py[size_t(tr.v[2])];
        const double det = (x0 - x2) * (y1 - y2) - (y0 - y2) * (x1 - x2);
        // The sign of det itself may be lost to rounding on a sliver far
        // from the origin, and a flat triangle may round to a det above
        // the smallest kept.
        const int orientation = trian_detail::Orientation(x0, y0, x1, y1, x2, y2);
        if (orientation == 0 || std::fabs(det) <= 1e-5)
            continue;
        if (orientation > 0)
            Trojkaty.push_back({tr.v[0], tr.v[1], tr.v[2]});
        else
            Trojkaty.push_back({tr.v[0], tr.v[2], tr.v[1]});
    }
    return MakeResult::Done;
}

TTriangulation TTriangulation::CreateFromFile(const QString& Name)
{
    QFile f(Name);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Nie można otworzyć pliku %1").arg(Name).toStdString());
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw std::runtime_error(QStringLiteral("Błąd odczytu pliku %1").arg(Name).toStdString());
    TImportScope scope(Name);
    TTriangulation t;
    t.Source = Name;
    const char* p = data.constData();
    const char* end = p + data.size();
    int line = 0;
    // The last line, when the file was cut in it; the lines passed over.
    int cutLine = 0;
    long passedOver = 0, firstPassedOver = 0;
    auto passOver = [&](int Line) {
        PassOverLine(Line);
        firstPassedOver = firstPassedOver ? firstPassedOver : Line;
        ++passedOver;
    };
    while (p < end) {
        ++line;
        // A line ends at LF, CR LF or a CR alone.
        const char* eol = p;
        while (eol < end && *eol != '\n' && *eol != '\r')
            ++eol;
        const char* next = eol + 1;
        if (eol < end && *eol == '\r' && next < end && *next == '\n')
            ++next;
        const char* q = p;
        auto skipBlanks = [&] {
            while (q < eol && (*q == ' ' || *q == '\t' || *q == '\r'))
                ++q;
        };
        skipBlanks();
        // A last line without its end may be cut anywhere ("7500" of
        // "7500123.45"); the DOS end-of-file byte alone is no line.
        const bool endOfFile = std::all_of(q, eol, [](char C) { return C == 0x1A; });
        if (endOfFile)
            q = eol;
        const bool cut = eol == end && !endOfFile;
        // A control character in a line is damage, wherever it stands: a
        // number it follows would read as a shorter one.
        const bool damaged = std::any_of(q, eol, [](char C) { return C != '\r' && IsControlByte(C); });
        if (q < eol && cut) {
            // Not read: what it holds may be cut anywhere. (A file of
            // nothing else says so in its refusal.)
            cutLine = line;
            ImportEndedEarly(BrokenOffAt(line));
        } else if (q < eol && damaged) {
            passOver(line);
        } else if (q < eol) {
            double v[3];
            bool wild = false;
            for (double& d : v) {
                skipBlanks();
                if (q < eol && *q == '+')
                    ++q;
                const auto r = std::from_chars(q, eol, d);
                if (r.ec != std::errc() || !std::isfinite(d)) {
                    const char* token = q;
                    while (token < eol && *token != ' ' && *token != '\t' && *token != '\r')
                        ++token;
                    if (!NonFiniteNumber(std::string_view(q, std::size_t(token - q))))
                        throw std::runtime_error(
                            QStringLiteral("Błędna liczba w linii %1 pliku %2").arg(line).arg(Name).toStdString());
                    wild = true;
                    break;
                }
                q = r.ptr;
            }
            if (wild) {
                passOver(line);
            } else {
                if (t.FarLine == 0
                    && !(std::fabs(v[0]) <= trian_detail::MaxCoordinate && std::fabs(v[1]) <= trian_detail::MaxCoordinate))
                    t.FarLine = line;
                t.Punkty.push_back({v[0], v[1], v[2]});
            }
        }
        p = next;
    }
    // No point: there is nothing to build a model of, which the model's
    // own checks would report as an area spanned by nothing.
    if (t.Punkty.empty())
        throw std::runtime_error(NothingReadText(Name).toStdString());
    // One message of all the file lost, as the point imports give it.
    QStringList told;
    if (passedOver > 0)
        told << PassedOverText(Name, passedOver, firstPassedOver);
    if (cutLine > 0)
        told << QStringLiteral("Plik %1 jest niepełny (%2). Wczytano tylko to, co w nim całe: %3.")
                    .arg(QDir::toNativeSeparators(Name), BrokenOffAt(cutLine),
                         PolishCount(qsizetype(t.Punkty.size()), QStringLiteral("punkt"), QStringLiteral("punkty"),
                                     QStringLiteral("punktów")));
    if (!told.isEmpty())
        ShowError(told.join(QStringLiteral("\r\n")));
    return t;
}

QString TTriangulation::OutOfRangeSourceText() const
{
    if (FarLine > 0)
        return OutOfRangeText() + QStringLiteral(": linia %1 pliku %2").arg(FarLine).arg(Source);
    return OutOfRangeText() + QStringLiteral(": plik %1").arg(Source);
}

void TTriangulation::MakeOutFile(const QString& Name) const
{
    QByteArray out;
    out.reserve(qsizetype(Trojkaty.size()) * 24);
    char buf[16];
    for (const TTriangle& tr : Trojkaty) {
        for (int k = 0; k < 3; ++k) {
            if (k)
                out.append(' ');
            const auto r = std::to_chars(buf, buf + sizeof buf, tr[size_t(k)]);
            out.append(buf, r.ptr - buf);
        }
        out.append("\r\n", 2);
    }
    AtomicFile file(Name);
    if (!file.Open() || !file.Write(out) || !file.Commit())
        throw std::runtime_error(
            QStringLiteral("Błąd zapisu pliku %1: %2").arg(Name, file.ErrorString()).toStdString());
}

void TTriangulation::TestPunkty() const
{
    for (const TTrianPoint& p : Punkty)
        std::printf("%10.2f %10.2f %10.2f\n", p.x, p.y, p.z);
    std::fflush(stdout);
}

void TTriangulation::Enclose(const std::vector<T_Real_Point>& ogr)
{
    for (const T_Real_Point& q : ogr) {
        if (q.Z != 0) {
            AddPoint(Punkty, q.X, q.Y, q.Z);
            continue;
        }
        // With no model point there is no height to take.
        double best = 1e30;
        const TTrianPoint* nearest = nullptr;
        for (const TTrianPoint& p : Punkty) {
            const double d = (p.x - q.X) * (p.x - q.X) + (p.y - q.Y) * (p.y - q.Y);
            if (d < best) {
                best = d;
                nearest = &p;
            }
        }
        if (nearest && best > 0) {
            const double z = nearest->z;
            AddPoint(Punkty, q.X, q.Y, z);
        }
    }
}

double TTriangulation::CountVolume(const std::vector<T_Real_Point>& ogr) const
{
    if (ogr.size() < 3)
        return 0;
    double sum = 0;
    const T_Real_Point& p0 = ogr[0];
    for (size_t i = 2; i < ogr.size(); ++i) {
        const T_Real_Point& a = ogr[i - 1];
        const T_Real_Point& b = ogr[i];
        const double s = (a.Y - b.Y) * p0.X + (b.Y - p0.Y) * a.X + (p0.Y - a.Y) * b.X;
        const double v = TrianVolume(p0.X, p0.Y, a.X, a.Y, b.X, b.Y);
        sum += s > 0 ? v : -v;
    }
    return std::fabs(sum);
}

double TTriangulation::TrianVolume(double x1, double y1, double x2, double y2, double x3, double y3) const
{
    const double gx = (x1 + x2 + x3) / 3, gy = (y1 + y2 + y3) / 3;
    const double ex[3][4] = {{x1, y1, x2, y2}, {x2, y2, x3, y3}, {x3, y3, x1, y1}};
    double sum = 0;
    std::vector<TTrianPoint> poly, next;
    std::vector<bool> out;
    for (const TTriangle& tr : Trojkaty) {
        poly = {Punkty[size_t(tr[0])], Punkty[size_t(tr[1])], Punkty[size_t(tr[2])]};
        for (const auto& e : ex) {
            // Which side of the edge's line a point is on, sign of a cross
            // product; the centroid gives the inside.
            auto side = [&](double x, double y) { return (e[2] - e[0]) * (y - e[1]) - (e[3] - e[1]) * (x - e[0]); };
            const double inside = side(gx, gy);
            out.assign(poly.size(), false);
            for (size_t k = 0; k < poly.size(); ++k) {
                const double s = side(poly[k].x, poly[k].y);
                out[k] = (s > 0 && inside < 0) || (s < 0 && inside > 0);
            }
            next.clear();
            for (size_t k = 0; k < poly.size(); ++k) {
                const size_t k1 = (k + 1) % poly.size();
                bool o0 = out[k], o1 = out[k1];
                if (!o0)
                    next.push_back(poly[k]);
                if (o0 != o1) {
                    const double s0 = side(poly[k].x, poly[k].y), s1 = side(poly[k1].x, poly[k1].y);
                    if (s0 != s1) {
                        const double u = s0 / (s0 - s1);
                        next.push_back({poly[k].x + (poly[k1].x - poly[k].x) * u,
                                        poly[k].y + (poly[k1].y - poly[k].y) * u,
                                        poly[k].z + (poly[k1].z - poly[k].z) * u});
                    }
                }
            }
            poly.swap(next);
            if (poly.empty())
                break;
        }
        if (poly.size() < 3)
            continue;
        const TTrianPoint& q0 = poly[0];
        for (size_t k = 1; k + 1 < poly.size(); ++k) {
            const TTrianPoint& a = poly[k];
            const TTrianPoint& b = poly[k + 1];
            sum += (q0.x * a.y + a.x * b.y + b.x * q0.y - q0.x * b.y - a.x * q0.y - b.x * a.y) * (q0.z + a.z + b.z) / 6;
        }
    }
    return sum;
}
