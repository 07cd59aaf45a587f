#include "geodesy/parcels/ParcelFace.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace parcel_face {

struct Pt {
    double x, y;
};

double Dist(Pt a, Pt b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Twice the signed area of a, b, c: positive when c lies left of a -> b.
double Orient(Pt a, Pt b, Pt c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

double MeanLength(const std::vector<TSide>& Sides)
{
    double total = 0;
    for (const TSide& s : Sides)
        total += std::max(std::fabs(s.X2 - s.X1), std::fabs(s.Y2 - s.Y1));
    return Sides.empty() ? 1.0 : total / double(Sides.size());
}

double Extent(const std::vector<TSide>& Sides, int Which)
{
    double minx, miny, maxx, maxy;
    SidesExtent(Sides, minx, miny, maxx, maxy);
    const double v[] = {minx, miny, maxx, maxy};
    return v[Which];
}

// The planar graph of a set of sides: vertices, and at each vertex the
// half-edges leaving it sorted by angle (counter-clockwise). Lines hanging
// loose (a vertex met by one side only, repeatedly) are left out: they
// bound no face.
struct Graph {
    std::vector<Pt> v;
    std::vector<int> start; // half-edges of vertex k: start[k] .. start[k+1]-1
    std::vector<int> from, to, twin;

    int Vertices() const { return int(v.size()); }
    int HalfEdges() const { return int(to.size()); }
    // The next half-edge of the face on the left of h: at h's head, the
    // side next clockwise from the way back.
    int Next(int h) const
    {
        const int t = twin[std::size_t(h)];
        const int u = to[std::size_t(h)];
        const int s = start[std::size_t(u)], deg = start[std::size_t(u) + 1] - s;
        return s + ((t - s) - 1 + deg) % deg;
    }
};

// Ends and cut points within Tol of each other become one vertex; the first
// point of a group (the sides' own ends come first) gives its place, so no
// two vertices are within Tol.
class VertexMerge {
public:
    explicit VertexMerge(double Tol)
        : tol_(Tol)
    {
    }
    int Id(Pt p)
    {
        // Most points are ends met again exactly.
        const std::uint64_t exact = Bits(p.x) * 0x9E3779B97F4A7C15ull ^ Bits(p.y);
        if (const auto it = exact_.find(exact); it != exact_.end()) {
            const Pt q = pts_[std::size_t(it->second)];
            if (q.x == p.x && q.y == p.y)
                return it->second;
        }
        const int id = Search(p);
        exact_.emplace(exact, id);
        return id;
    }
    std::vector<Pt>& Points() { return pts_; }

private:
    static std::uint64_t Bits(double v)
    {
        std::uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    }
    int Search(Pt p)
    {
        const std::int64_t cx = Cell(p.x), cy = Cell(p.y);
        int best = -1;
        double bestD = 0;
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                const auto it = cells_.find(Key(cx + dx, cy + dy));
                if (it == cells_.end())
                    continue;
                for (int k : it->second) {
                    const double d = Dist(p, pts_[std::size_t(k)]);
                    if (d <= tol_ && (best < 0 || d < bestD)) {
                        best = k;
                        bestD = d;
                    }
                }
            }
        if (best >= 0)
            return best;
        pts_.push_back(p);
        cells_[Key(cx, cy)].push_back(int(pts_.size() - 1));
        return int(pts_.size() - 1);
    }
    std::int64_t Cell(double v) const { return std::int64_t(std::floor(v / tol_)); }
    // Two cells may share a key; the distance test sorts them out.
    static std::uint64_t Key(std::int64_t x, std::int64_t y)
    {
        return std::uint64_t(x) * 0x9E3779B97F4A7C15ull ^ std::uint64_t(y);
    }
    double tol_;
    std::vector<Pt> pts_;
    std::unordered_map<std::uint64_t, std::vector<int>> cells_;
    std::unordered_map<std::uint64_t, int> exact_;
};

struct Cut {
    double t;
    Pt p;
};

// Whether E lies on side a-b within Tol, away (farther than Tol) from both
// its ends; T: where along the side, At: the point of the side there (E
// itself when it lies on the side exactly), so that a line ending a hair
// off a side is drawn to the side, not the side bent to it.
bool OnInterior(Pt a, Pt b, Pt E, double Tol, double& T, Pt& At)
{
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    if (len2 == 0)
        return false;
    T = ((E.x - a.x) * dx + (E.y - a.y) * dy) / len2;
    if (T <= 0 || T >= 1)
        return false;
    const double o = Orient(a, b, E);
    if (o * o > Tol * Tol * len2 * 1.0001)
        return false;
    At = o == 0 ? E : Pt{a.x + T * dx, a.y + T * dy};
    return Dist(E, At) <= Tol && Dist(E, a) > Tol && Dist(E, b) > Tol;
}

Graph BuildGraph(const std::vector<TSide>& S, double Tol)
{
    const std::size_t n = S.size();
    std::vector<std::vector<Cut>> cuts(n);
    if (n > 0) {
        double minx, miny, maxx, maxy;
        SidesExtent(S, minx, miny, maxx, maxy);
        const double cell = std::max(MeanLength(S), 4 * Tol);
        TCellGrid grid(minx - 2 * Tol, miny - 2 * Tol, maxx + 2 * Tol, maxy + 2 * Tol, cell);
        for (std::size_t i = 0; i < n; ++i) {
            double a, b, c, d;
            SideBox(S[i], Tol, a, b, c, d);
            grid.Add(int(i), a, b, c, d);
        }
        grid.Build();
        std::vector<int> near;
        for (std::size_t i = 0; i < n; ++i) {
            double qa, qb, qc, qd;
            SideBox(S[i], Tol, qa, qb, qc, qd);
            near.clear();
            grid.Query(qa, qb, qc, qd, near);
            const Pt a{S[i].X1, S[i].Y1}, b{S[i].X2, S[i].Y2};
            for (int jj : near) {
                const std::size_t j = std::size_t(jj);
                if (j <= i)
                    continue;
                const Pt p{S[j].X1, S[j].Y1}, q{S[j].X2, S[j].Y2};
                double t;
                Pt at;
                // An end of one side on the other: the other is cut there
                // (a T-junction, a vertex on a side, a side running along
                // part of another).
                for (Pt e : {p, q})
                    if (OnInterior(a, b, e, Tol, t, at))
                        cuts[i].push_back({t, at});
                for (Pt e : {a, b})
                    if (OnInterior(p, q, e, Tol, t, at))
                        cuts[j].push_back({t, at});
                // A crossing away from every end cuts both.
                const double den = (b.x - a.x) * (q.y - p.y) - (b.y - a.y) * (q.x - p.x);
                if (den == 0)
                    continue;
                const double ti = ((p.x - a.x) * (q.y - p.y) - (p.y - a.y) * (q.x - p.x)) / den;
                const double tj = ((p.x - a.x) * (b.y - a.y) - (p.y - a.y) * (b.x - a.x)) / den;
                if (!(ti > 0 && ti < 1 && tj > 0 && tj < 1))
                    continue;
                const Pt c{a.x + ti * (b.x - a.x), a.y + ti * (b.y - a.y)};
                if (Dist(c, a) > Tol && Dist(c, b) > Tol && Dist(c, p) > Tol && Dist(c, q) > Tol) {
                    cuts[i].push_back({ti, c});
                    cuts[j].push_back({tj, c});
                }
            }
        }
    }

    // The cut points first: a line ending near a side then joins the side
    // where it is cut.
    VertexMerge merge(Tol);
    for (const std::vector<Cut>& c : cuts)
        for (const Cut& k : c)
            merge.Id(k.p);
    for (const TSide& s : S) {
        merge.Id({s.X1, s.Y1});
        merge.Id({s.X2, s.Y2});
    }
    std::vector<std::pair<int, int>> edges;
    std::unordered_set<std::uint64_t> seen;
    const auto addEdge = [&](int u, int w) {
        if (u == w)
            return;
        const std::uint64_t key = (std::uint64_t(std::uint32_t(std::min(u, w))) << 32) | std::uint32_t(std::max(u, w));
        if (seen.insert(key).second)
            edges.emplace_back(u, w);
    };
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<Cut>& c = cuts[i];
        std::sort(c.begin(), c.end(), [](const Cut& l, const Cut& r) { return l.t < r.t; });
        int prev = merge.Id({S[i].X1, S[i].Y1});
        for (const Cut& k : c) {
            const int id = merge.Id(k.p);
            addEdge(prev, id);
            prev = id;
        }
        addEdge(prev, merge.Id({S[i].X2, S[i].Y2}));
    }

    // Loose ends away: a vertex with one side left takes that side along.
    const int nv = int(merge.Points().size());
    std::vector<std::vector<int>> at(static_cast<std::size_t>(nv));
    for (std::size_t e = 0; e < edges.size(); ++e) {
        at[std::size_t(edges[e].first)].push_back(int(e));
        at[std::size_t(edges[e].second)].push_back(int(e));
    }
    std::vector<int> degree(static_cast<std::size_t>(nv));
    std::vector<char> alive(edges.size(), 1);
    std::vector<int> loose;
    for (int k = 0; k < nv; ++k) {
        degree[std::size_t(k)] = int(at[std::size_t(k)].size());
        if (degree[std::size_t(k)] == 1)
            loose.push_back(k);
    }
    while (!loose.empty()) {
        const int k = loose.back();
        loose.pop_back();
        if (degree[std::size_t(k)] != 1)
            continue;
        for (int e : at[std::size_t(k)]) {
            if (!alive[std::size_t(e)])
                continue;
            alive[std::size_t(e)] = 0;
            const int other = edges[std::size_t(e)].first == k ? edges[std::size_t(e)].second : edges[std::size_t(e)].first;
            --degree[std::size_t(k)];
            if (--degree[std::size_t(other)] == 1)
                loose.push_back(other);
        }
    }

    Graph g;
    g.v = std::move(merge.Points());
    g.start.assign(std::size_t(nv) + 1, 0);
    for (int k = 0; k < nv; ++k)
        g.start[std::size_t(k) + 1] = g.start[std::size_t(k)] + degree[std::size_t(k)];
    const std::size_t nh = std::size_t(g.start.back());
    g.from.assign(nh, 0);
    g.to.assign(nh, 0);
    g.twin.assign(nh, 0);
    std::vector<int> fill(g.start.begin(), g.start.end() - 1);
    for (std::size_t e = 0; e < edges.size(); ++e) {
        if (!alive[e])
            continue;
        const auto [u, w] = edges[e];
        const int hu = fill[std::size_t(u)]++, hw = fill[std::size_t(w)]++;
        g.from[std::size_t(hu)] = u;
        g.to[std::size_t(hu)] = w;
        g.from[std::size_t(hw)] = w;
        g.to[std::size_t(hw)] = u;
    }
    std::vector<std::pair<double, int>> order;
    for (int k = 0; k < nv; ++k) {
        const int s = g.start[std::size_t(k)], e = g.start[std::size_t(k) + 1];
        order.clear();
        const Pt o = g.v[std::size_t(k)];
        for (int h = s; h < e; ++h) {
            const Pt d = g.v[std::size_t(g.to[std::size_t(h)])];
            order.emplace_back(std::atan2(d.y - o.y, d.x - o.x), g.to[std::size_t(h)]);
        }
        std::sort(order.begin(), order.end());
        for (int h = s; h < e; ++h) {
            g.to[std::size_t(h)] = order[std::size_t(h - s)].second;
            g.from[std::size_t(h)] = k;
        }
    }
    for (int h = 0; h < int(nh); ++h) {
        const int w = g.to[std::size_t(h)], u = g.from[std::size_t(h)];
        for (int t = g.start[std::size_t(w)]; t < g.start[std::size_t(w) + 1]; ++t)
            if (g.to[std::size_t(t)] == u) {
                g.twin[std::size_t(h)] = t;
                break;
            }
    }
    return g;
}

// The faces' boundary cycles as they are walked, each once.
struct Cycles {
    explicit Cycles(const Graph& G)
        : g(G)
        , of(std::size_t(G.HalfEdges()), -1)
    {
    }
    const Graph& g;
    std::vector<int> of;
    std::vector<std::vector<int>> list;
    std::vector<double> area; // twice the signed area
    struct Box {
        double minx = 1e300, miny = 1e300, maxx = -1e300, maxy = -1e300;
    };
    std::vector<Box> box;
    std::vector<int> used; // the cycles the last search looked at

    int Of(int h)
    {
        const int id = Walk(h);
        used.push_back(id);
        return id;
    }
    int Walk(int h)
    {
        if (of[std::size_t(h)] >= 0)
            return of[std::size_t(h)];
        const int id = int(list.size());
        list.emplace_back();
        Box bx;
        std::vector<int>& c = list.back();
        const Pt o = g.v[std::size_t(g.from[std::size_t(h)])];
        double a = 0;
        int k = h;
        do {
            of[std::size_t(k)] = id;
            c.push_back(k);
            const Pt p = g.v[std::size_t(g.from[std::size_t(k)])], q = g.v[std::size_t(g.to[std::size_t(k)])];
            a += (p.x - o.x) * (q.y - o.y) - (q.x - o.x) * (p.y - o.y);
            bx.minx = std::min(bx.minx, p.x);
            bx.maxx = std::max(bx.maxx, p.x);
            bx.miny = std::min(bx.miny, p.y);
            bx.maxy = std::max(bx.maxy, p.y);
            k = g.Next(k);
        } while (k != h && of[std::size_t(k)] < 0);
        area.push_back(a);
        box.push_back(bx);
        return id;
    }
};

bool InsideLoop(const std::vector<Pt>& L, Pt p)
{
    bool in = false;
    for (std::size_t i = 0, j = L.size() - 1; i < L.size(); j = i++) {
        const Pt a = L[i], b = L[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
            in = !in;
    }
    return in;
}

double LoopArea2(const std::vector<Pt>& L)
{
    double a = 0;
    for (std::size_t i = 0, j = L.size() - 1; i < L.size(); j = i++)
        a += (L[j].x - L[0].x) * (L[i].y - L[0].y) - (L[i].x - L[0].x) * (L[j].y - L[0].y);
    return a;
}

// The walk of a face's outer boundary may pass a vertex more than once
// (an island touching it, a line joining an island to it, a corner where
// the boundary meets itself): it is cut into simple loops at every
// repeated vertex, and the one running counter-clockwise around P is the
// outline.
bool OuterLoop(const Graph& G, const std::vector<int>& Cycle, Pt P, std::vector<Pt>& Out)
{
    std::vector<int> stack;
    std::unordered_map<int, std::size_t> pos;
    std::vector<std::vector<int>> loops;
    const auto visit = [&](int v) {
        const auto it = pos.find(v);
        if (it == pos.end()) {
            pos[v] = stack.size();
            stack.push_back(v);
            return;
        }
        std::vector<int> loop(stack.begin() + std::ptrdiff_t(it->second), stack.end());
        for (std::size_t k = it->second + 1; k < stack.size(); ++k)
            pos.erase(stack[k]);
        stack.resize(it->second + 1);
        loops.push_back(std::move(loop));
    };
    for (int h : Cycle)
        visit(G.from[std::size_t(h)]);
    visit(G.from[std::size_t(Cycle.front())]);
    for (const std::vector<int>& loop : loops) {
        if (loop.size() < 3)
            continue;
        std::vector<Pt> pts;
        for (int v : loop)
            pts.push_back(G.v[std::size_t(v)]);
        if (LoopArea2(pts) > 0 && InsideLoop(pts, P)) {
            Out = std::move(pts);
            return true;
        }
    }
    return false;
}

double SegmentDistance(Pt p, Pt a, Pt b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return Dist(p, {a.x + t * dx, a.y + t * dy});
}

enum class Found { Face, None, OnBoundary };

// The face of G holding P. A ray from P towards growing x meets sides in
// order; the first side's face is P's own. When that boundary turns out to
// be an island's (clockwise), the ray goes on through the island until it
// comes out of it, and the next side met bounds P's face again.
Found FaceOf(const Graph& G, Pt P, Cycles& C, std::vector<Pt>& Out)
{
    const int nh = G.HalfEdges();
    for (int h = 0; h < nh; ++h) {
        const int u = G.from[std::size_t(h)], w = G.to[std::size_t(h)];
        if (u > w)
            continue;
        if (SegmentDistance(P, G.v[std::size_t(u)], G.v[std::size_t(w)]) <= TParcelFaces::OnBoundary
            && C.Of(h) != C.Of(G.twin[std::size_t(h)]))
            return Found::OnBoundary;
    }
    struct Hit {
        double x, slope;
        int h;
    };
    std::vector<Hit> hits;
    for (int h = 0; h < nh; ++h) {
        const int u = G.from[std::size_t(h)], w = G.to[std::size_t(h)];
        if (u > w)
            continue;
        const Pt a = G.v[std::size_t(u)], b = G.v[std::size_t(w)];
        // Half-open: an end on the ray counts as below it, as if the ray
        // ran a hair above P.
        if ((a.y > P.y) == (b.y > P.y))
            continue;
        const double x = a.y == P.y ? a.x : b.y == P.y ? b.x : a.x + (P.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x > P.x)
            hits.push_back({x, (b.x - a.x) / (b.y - a.y), h});
    }
    // Sides leaving one vertex on the ray are met in their order just
    // above it.
    std::sort(hits.begin(), hits.end(), [](const Hit& l, const Hit& r) {
        return l.x != r.x ? l.x < r.x : l.slope != r.slope ? l.slope < r.slope : l.h < r.h;
    });
    int island = -1;
    for (const Hit& hit : hits) {
        const Pt a = G.v[std::size_t(G.from[std::size_t(hit.h)])], b = G.v[std::size_t(G.to[std::size_t(hit.h)])];
        const int toP = Orient(a, b, P) > 0 ? hit.h : G.twin[std::size_t(hit.h)];
        const int away = G.twin[std::size_t(toP)];
        if (island >= 0) {
            if (C.Of(away) == island)
                island = -1;
            continue;
        }
        const int c = C.Of(toP);
        if (C.Of(away) == c)
            continue; // a line joining two boundaries of the face
        if (C.area[std::size_t(c)] > 0) {
            if (OuterLoop(G, C.list[std::size_t(c)], P, Out))
                return Found::Face;
            continue;
        }
        island = c;
    }
    return Found::None;
}

} // namespace parcel_face

using namespace parcel_face;

// A window of the map with its graph and the face boundaries walked in it
// so far; clicks falling in the same window share them.
struct TParcelFaces::Window {
    int level = 0;
    std::int64_t bx = 0, by = 0;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Graph graph;
    std::unique_ptr<Cycles> cycles;
};

TParcelFaces::~TParcelFaces() = default;

TParcelFaces::TParcelFaces(std::vector<TSide> Sides, double Tolerance)
    : sides_(std::move(Sides))
    , tol_(std::max(Tolerance, 1e-9))
    , minx_(Extent(sides_, 0))
    , miny_(Extent(sides_, 1))
    , maxx_(Extent(sides_, 2))
    , maxy_(Extent(sides_, 3))
    , cell_(std::max(MeanLength(sides_), 4 * tol_))
{
}

bool TParcelFaces::FaceAround(double X, double Y, std::vector<T_Real_Point>& Ring) const
{
    Ring.clear();
    // No face reaches beyond the sides' extent.
    if (sides_.empty() || !(X > minx_ && X < maxx_ && Y > miny_ && Y < maxy_))
        return false;
    // The face is looked for among the sides of a window around the point;
    // what is found holds when every boundary walked lies well inside the
    // window (sides farther away cannot reach it), else the window doubles.
    // Windows are blocks of a grid, grown by half a block on every side, so
    // that the clicks in one block share the window's graph.
    if (++searches_ == 2) {
        grid_ = std::make_unique<TCellGrid>(minx_ - 2 * tol_, miny_ - 2 * tol_, maxx_ + 2 * tol_, maxy_ + 2 * tol_,
                                            cell_);
        grid_->Reserve(sides_.size() * 2);
        for (std::size_t i = 0; i < sides_.size(); ++i) {
            double a, b, c, d;
            SideBox(sides_[i], tol_, a, b, c, d);
            grid_->Add(int(i), a, b, c, d);
        }
        grid_->Build();
    }
    const double margin = 8 * tol_ + 2 * OnBoundary;
    const double reach = std::max({maxx_ - minx_, maxy_ - miny_, cell_});
    for (int level = 0;; ++level) {
        const double block = 2 * cell_ * std::ldexp(1.0, level);
        const std::int64_t bx = std::int64_t(std::floor((X - minx_) / block));
        const std::int64_t by = std::int64_t(std::floor((Y - miny_) / block));
        const double wx0 = minx_ + (double(bx) - 0.5) * block, wy0 = miny_ + (double(by) - 0.5) * block;
        const double wx1 = wx0 + 2 * block, wy1 = wy0 + 2 * block;
        const bool whole = wx0 <= minx_ - margin && wy0 <= miny_ - margin && wx1 >= maxx_ + margin
                           && wy1 >= maxy_ + margin;
        Window* w = nullptr;
        for (const std::unique_ptr<Window>& c : cache_)
            if (c->level == level && c->bx == bx && c->by == by)
                w = c.get();
        if (!w) {
            auto made = std::make_unique<Window>();
            made->level = level;
            made->bx = bx;
            made->by = by;
            std::vector<int> near;
            std::vector<TSide> local;
            const auto take = [&](std::size_t k) {
                double a, b, c, d;
                SideBox(sides_[k], tol_, a, b, c, d);
                if (a <= wx1 && c >= wx0 && b <= wy1 && d >= wy0)
                    local.push_back(sides_[k]);
            };
            if (grid_) {
                grid_->Query(wx0, wy0, wx1, wy1, near);
                for (int k : near)
                    take(std::size_t(k));
            } else {
                for (std::size_t k = 0; k < sides_.size(); ++k)
                    take(k);
            }
            made->graph = BuildGraph(local, tol_);
            made->cycles = std::make_unique<Cycles>(made->graph);
            // A few windows are kept: a click's neighbours at each size.
            if (cache_.size() >= 8)
                cache_.erase(cache_.begin());
            cache_.push_back(std::move(made));
            w = cache_.back().get();
        }
        Cycles& cycles = *w->cycles;
        cycles.used.clear();
        std::vector<Pt> loop;
        const Found f = FaceOf(w->graph, {X, Y}, cycles, loop);
        bool inside = f != Found::None;
        for (int c : cycles.used) {
            const Cycles::Box& b = cycles.box[std::size_t(c)];
            inside = inside && b.minx >= wx0 + margin && b.maxx <= wx1 - margin && b.miny >= wy0 + margin
                     && b.maxy <= wy1 - margin;
        }
        if (whole || inside || block > 4 * reach) {
            if (f != Found::Face)
                return false;
            for (const Pt& p : loop)
                Ring.push_back({p.x, p.y, 0});
            Ring.push_back(Ring.front());
            return true;
        }
        if (Yield)
            Yield();
    }
}
