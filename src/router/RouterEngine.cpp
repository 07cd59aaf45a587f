#include "router/RouterEngine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace router {

namespace {

constexpr double Pi = 3.14159265358979323846;

// Pixel flags of the working grid.
constexpr std::uint8_t Ink = 1;
constexpr std::uint8_t Seen = 2;
constexpr std::uint8_t Big = 4;
// Ink of the cleaned picture, kept through the thinning.
constexpr std::uint8_t Drawn = 8;
// A skeleton pixel taken out at a right-angled turn (see Thin): no longer
// ink, but the tracer puts it back into the path that passes its corner.
constexpr std::uint8_t Corner = 32;

double Finite(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

// The picture with a one-pixel frame of background, one byte a pixel, so
// that no neighbour look-up needs a bounds test.
struct Grid {
    int W = 0;
    int H = 0;
    std::size_t PW = 0;
    std::vector<std::uint8_t> Px;
    // Offsets of the eight neighbours, clockwise from north: N, NE, E, SE,
    // S, SW, W, NW.
    std::array<std::ptrdiff_t, 8> Nb{};

    void Init(int Width, int Height)
    {
        W = Width;
        H = Height;
        PW = std::size_t(W) + 2;
        Px.assign(PW * (std::size_t(H) + 2), 0);
        const auto pw = std::ptrdiff_t(PW);
        Nb = {-pw, -pw + 1, 1, pw + 1, pw, pw - 1, -1, -pw - 1};
    }
    std::size_t Index(int x, int y) const { return (std::size_t(y) + 1) * PW + std::size_t(x) + 1; }
    int X(std::size_t i) const { return int(i % PW) - 1; }
    int Y(std::size_t i) const { return int(i / PW) - 1; }
    // The eight neighbours' ink as bits, bit k for Nb[k].
    unsigned Ring(std::size_t i) const
    {
        unsigned m = 0;
        for (int k = 0; k < 8; ++k)
            if (Px[std::size_t(std::ptrdiff_t(i) + Nb[std::size_t(k)])] & Ink)
                m |= 1u << k;
        return m;
    }
};

int Luminance(std::uint32_t argb)
{
    const int r = int((argb >> 16) & 0xFF), g = int((argb >> 8) & 0xFF), b = int(argb & 0xFF);
    return (299 * r + 587 * g + 114 * b) / 1000;
}

// Ink per palette index. Without a palette the indices are grey levels from
// black; past the palette an index is black.
std::vector<std::uint8_t> InkTable(const RouterBitmap& B, int bits)
{
    const int n = 1 << bits;
    std::vector<int> lum(std::size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        if (B.Palette && B.PaletteCount > 0)
            lum[std::size_t(i)] = i < B.PaletteCount ? Luminance(B.Palette[i]) : 0;
        else
            lum[std::size_t(i)] = i * 255 / (n - 1);
    }
    std::vector<std::uint8_t> ink(std::size_t(n), 0);
    if (bits == 1) {
        // Two colours: the darker one is the drawing, whatever its shade.
        ink[0] = lum[0] < lum[1];
        ink[1] = lum[1] < lum[0];
    } else {
        for (int i = 0; i < n; ++i)
            ink[std::size_t(i)] = lum[std::size_t(i)] < 128;
    }
    return ink;
}

bool Binarise(const RouterBitmap& B, Grid& G)
{
    const int bits = B.BitsPerPixel;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32)
        return false;
    G.Init(B.Width, B.Height);
    std::vector<std::uint8_t> table;
    if (bits <= 8)
        table = InkTable(B, bits);
    for (int y = 0; y < B.Height; ++y) {
        const std::uint8_t* row = B.Rows + std::ptrdiff_t(y) * B.Stride;
        std::uint8_t* out = &G.Px[G.Index(0, y)];
        const int w = B.Width;
        switch (bits) {
        case 1:
            for (int x = 0; x < w; ++x)
                out[x] = table[(row[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        case 4:
            for (int x = 0; x < w; ++x)
                out[x] = table[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
            break;
        case 8:
            for (int x = 0; x < w; ++x)
                out[x] = table[row[x]];
            break;
        case 15:
        case 16:
            for (int x = 0; x < w; ++x) {
                const unsigned v = unsigned(row[2 * x]) | unsigned(row[2 * x + 1]) << 8;
                unsigned r, g, b;
                if (bits == 16) {
                    r = (v >> 11) & 31;
                    g = (v >> 5) & 63;
                    b = v & 31;
                    g = g * 255 / 63;
                } else {
                    r = (v >> 10) & 31;
                    g = (v >> 5) & 31;
                    b = v & 31;
                    g = g * 255 / 31;
                }
                out[x] = Luminance((r * 255 / 31) << 16 | g << 8 | (b * 255 / 31)) < 128;
            }
            break;
        default: {
            const int step = bits / 8;
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = row + std::ptrdiff_t(x) * step;
                out[x] = Luminance(std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0]) < 128;
            }
        }
        }
    }
    return true;
}

// Ink components (8-connected) of fewer than Limit pixels are erased;
// the positions of the remaining ink are returned.
std::vector<std::uint32_t> DropSpecks(Grid& G, std::int64_t Limit)
{
    std::vector<std::uint32_t> ink;
    std::vector<std::uint32_t> comp;
    for (int y = 0; y < G.H; ++y) {
        std::size_t i = G.Index(0, y);
        for (int x = 0; x < G.W; ++x, ++i) {
            if (G.Px[i] != Ink)
                continue;
            comp.clear();
            comp.push_back(std::uint32_t(i));
            G.Px[i] |= Seen;
            for (std::size_t k = 0; k < comp.size(); ++k) {
                const std::size_t c = comp[k];
                for (auto d : G.Nb) {
                    const std::size_t n = std::size_t(std::ptrdiff_t(c) + d);
                    if (G.Px[n] == Ink) {
                        G.Px[n] |= Seen;
                        comp.push_back(std::uint32_t(n));
                    }
                }
            }
            if (std::int64_t(comp.size()) < Limit) {
                for (auto c : comp)
                    G.Px[c] = 0;
            } else {
                ink.insert(ink.end(), comp.begin(), comp.end());
            }
        }
    }
    for (auto c : ink)
        G.Px[c] = Ink;
    return ink;
}

// Background components (4-connected) of fewer than Limit pixels that do not
// reach the picture's edge become ink. A search starts only beside ink, and
// gives up as soon as its region proves large, marking what it saw, so the
// work follows the ink rather than the picture.
void FillHoles(Grid& G, std::vector<std::uint32_t>& InkList, std::int64_t Limit)
{
    const std::size_t total = G.Px.size();
    // The frame is the outside.
    for (std::size_t i = 0; i < G.PW; ++i) {
        G.Px[i] = Big;
        G.Px[total - 1 - i] = Big;
    }
    for (int y = 0; y < G.H + 2; ++y) {
        G.Px[std::size_t(y) * G.PW] = Big;
        G.Px[std::size_t(y) * G.PW + G.PW - 1] = Big;
    }
    const std::array<std::ptrdiff_t, 4> four{G.Nb[0], G.Nb[2], G.Nb[4], G.Nb[6]};
    std::vector<std::uint32_t> region;
    std::vector<std::uint32_t> filled;
    const std::size_t inkCount = InkList.size();
    for (std::size_t k = 0; k < inkCount; ++k) {
        for (auto d0 : four) {
            const std::size_t s = std::size_t(std::ptrdiff_t(InkList[k]) + d0);
            if (G.Px[s] != 0)
                continue;
            region.clear();
            region.push_back(std::uint32_t(s));
            G.Px[s] = Seen;
            bool big = false;
            for (std::size_t r = 0; r < region.size() && !big; ++r) {
                const std::size_t c = region[r];
                for (auto d : four) {
                    const std::size_t n = std::size_t(std::ptrdiff_t(c) + d);
                    const std::uint8_t v = G.Px[n];
                    if (v & Big) {
                        big = true;
                        break;
                    }
                    if (v == 0) {
                        G.Px[n] = Seen;
                        region.push_back(std::uint32_t(n));
                        if (std::int64_t(region.size()) >= Limit) {
                            big = true;
                            break;
                        }
                    }
                }
            }
            if (big) {
                for (auto c : region)
                    G.Px[c] = Big;
            } else {
                for (auto c : region)
                    G.Px[c] = Ink;
                filled.insert(filled.end(), region.begin(), region.end());
            }
        }
    }
    // Back to plain ink and background.
    for (auto& v : G.Px)
        v &= Ink;
    InkList.insert(InkList.end(), filled.begin(), filled.end());
}

// Whether a skeleton pixel can go without changing the picture's topology,
// per ring of neighbours (bit k for neighbour k, clockwise from north): its
// ink neighbours form one 8-connected group and the background beside its
// four sides one 4-connected group.
const std::array<std::uint8_t, 256>& SimpleRing()
{
    static const std::array<std::uint8_t, 256> table = [] {
        std::array<std::uint8_t, 256> t{};
        for (unsigned m = 0; m < 256; ++m) {
            auto groups = [&](bool ink, bool sidesTouch) {
                int parent[8];
                for (int k = 0; k < 8; ++k)
                    parent[k] = k;
                auto has = [&](int k) { return bool(m >> k & 1) == ink; };
                auto find = [&](int a) {
                    while (parent[a] != a)
                        a = parent[a] = parent[parent[a]];
                    return a;
                };
                auto join = [&](int a, int b) {
                    if (has(a) && has(b))
                        parent[find(a)] = find(b);
                };
                for (int k = 0; k < 8; ++k)
                    join(k, (k + 1) % 8);
                if (sidesTouch) {
                    // Ink sides touch across the corner between them.
                    join(0, 2);
                    join(2, 4);
                    join(4, 6);
                    join(6, 0);
                }
                int n = 0;
                for (int k = 0; k < 8; ++k) {
                    if (!has(k) || find(k) != k)
                        continue;
                    if (ink) {
                        ++n;
                        continue;
                    }
                    // Background counts where it meets a side of the pixel.
                    bool side = false;
                    for (int j = 0; j < 8; j += 2)
                        side = side || (has(j) && find(j) == k);
                    n += side;
                }
                return n;
            };
            t[m] = groups(true, true) == 1 && groups(false, false) == 1;
        }
        return t;
    }();
    return table;
}

// Ink on exactly two sides of a pixel at a right angle, none between them:
// the pixel is the turn of a line one pixel wide.
bool RightAngle(unsigned Ring)
{
    return Ring == (1u | 4u) || Ring == (4u | 16u) || Ring == (16u | 64u) || Ring == (64u | 1u);
}

// Ink on exactly two neighbours that touch each other: the tip of a sharp
// corner of a line one pixel wide.
bool Tip(unsigned Ring)
{
    return std::popcount(Ring) == 2 && (Ring & (Ring << 1 | Ring >> 7) & 0xFFu) != 0;
}

// Two-pass parallel thinning; the pixels a pass marks are taken away one by
// one, each tested again, so that a small block never vanishes whole and
// no line breaks. A pass looks only at pixels that may have become
// removable: the neighbours of what the pass before took away, and what
// only the direction of the pass before kept. The work follows the pixels
// removed, not the ink times the thickness of the widest blot.
void Thin(Grid& G, std::vector<std::uint32_t>& InkList)
{
    constexpr std::uint8_t Queued = 16;
    // The turn or the tip of a sharp corner of a line drawn one pixel wide,
    // which the passes would take as a pixel of an edge and erase: it
    // stays (a turn until the corner step below).
    constexpr std::uint8_t Turn = 64;
    const auto& simple = SimpleRing();
    for (auto i : InkList) {
        G.Px[i] |= Drawn;
        if (RightAngle(G.Ring(i)) || Tip(G.Ring(i)))
            G.Px[i] |= Turn;
    }
    struct Candidate {
        std::uint32_t At;
        std::uint8_t Tries;
    };
    std::vector<Candidate> now, next;
    for (auto i : InkList)
        if (G.Ring(i) != 255) {
            now.push_back({i, 0});
            G.Px[i] |= Queued;
        }
    std::vector<std::uint32_t> marked;
    for (int pass = 0; !now.empty(); pass ^= 1) {
        marked.clear();
        next.clear();
        for (auto& c : now)
            G.Px[c.At] &= std::uint8_t(~Queued);
        auto queue = [&](std::uint32_t i, std::uint8_t tries) {
            if ((G.Px[i] & Ink) && !(G.Px[i] & Queued)) {
                G.Px[i] |= Queued;
                next.push_back({i, tries});
            }
        };
        for (const auto& c : now) {
            const std::uint32_t i = c.At;
            if (!(G.Px[i] & Ink))
                continue;
            const unsigned r = G.Ring(i);
            const int b = std::popcount(r);
            if (b < 2 || b > 6 || !simple[r] || (G.Px[i] & Turn))
                continue;
            const bool n = r & 1, e = r & 4, s = r & 16, w = r & 64;
            const bool ok = pass == 0 ? !(n && e && s) && !(e && s && w) : !(n && e && w) && !(n && s && w);
            if (ok)
                marked.push_back(i);
            else if (c.Tries == 0)
                queue(i, 1); // the other direction may take it
        }
        for (auto i : marked) {
            const unsigned r = G.Ring(i);
            if (std::popcount(r) >= 2 && simple[r]) {
                G.Px[i] &= std::uint8_t(~Ink);
                for (auto d : G.Nb)
                    queue(std::uint32_t(std::ptrdiff_t(i) + d), 0);
            } else {
                queue(i, 0);
            }
        }
        for (auto& c : next)
            G.Px[c.At] &= std::uint8_t(~Queued);
        std::swap(now, next);
        for (auto& c : now)
            G.Px[c.At] |= Queued;
    }
    InkList.erase(std::remove_if(InkList.begin(), InkList.end(), [&](std::uint32_t i) { return !(G.Px[i] & Ink); }),
                  InkList.end());
    // Staircase corners: a pixel whose only two neighbours touch it on two
    // sides at a right angle is redundant for the topology (its neighbours
    // touch each other across the corner) and would make them read as a
    // junction. It goes out of the skeleton, but it is where the turn is:
    // the square corner of a building is this very pixel, and the path
    // gets it back when it steps across the corner.
    for (auto i : InkList) {
        G.Px[i] &= std::uint8_t(~Turn);
        if (RightAngle(G.Ring(i)))
            G.Px[i] = std::uint8_t((G.Px[i] & ~Ink) | Corner);
    }
    InkList.erase(std::remove_if(InkList.begin(), InkList.end(), [&](std::uint32_t i) { return !(G.Px[i] & Ink); }),
                  InkList.end());
}

struct Pt {
    double x = 0;
    double y = 0;
};

double Dist(const Pt& a, const Pt& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

struct Path {
    std::vector<Pt> P;
    // Node clusters at the first and the last point (-1: none).
    int From = -1;
    int To = -1;
    bool Closed = false;
    bool Alive = true;
};

double PathLength(const std::vector<Pt>& P)
{
    double s = 0;
    for (std::size_t k = 1; k < P.size(); ++k)
        s += Dist(P[k - 1], P[k]);
    return s;
}

// Douglas-Peucker on a sequence (closed paths repeat their first point at
// the end; the chord of a whole loop is then a point and distances are
// taken to it).
std::vector<std::size_t> SimplifyIndices(const std::vector<Pt>& P, double Tol)
{
    if (P.size() < 3) {
        std::vector<std::size_t> all(P.size());
        for (std::size_t k = 0; k < all.size(); ++k)
            all[k] = k;
        return all;
    }
    std::vector<char> keep(P.size(), 0);
    keep.front() = keep.back() = 1;
    std::vector<std::pair<std::size_t, std::size_t>> stack{{0, P.size() - 1}};
    while (!stack.empty()) {
        const auto [a, b] = stack.back();
        stack.pop_back();
        if (b <= a + 1)
            continue;
        const Pt& A = P[a];
        const Pt& Bp = P[b];
        const double dx = Bp.x - A.x, dy = Bp.y - A.y;
        const double len = std::hypot(dx, dy);
        double best = -1;
        std::size_t at = a;
        for (std::size_t k = a + 1; k < b; ++k) {
            const double d = len > 0 ? std::fabs((P[k].x - A.x) * dy - (P[k].y - A.y) * dx) / len : Dist(P[k], A);
            if (d > best) {
                best = d;
                at = k;
            }
        }
        if (best > Tol) {
            keep[at] = 1;
            stack.push_back({a, at});
            stack.push_back({at, b});
        }
    }
    std::vector<std::size_t> out;
    for (std::size_t k = 0; k < P.size(); ++k)
        if (keep[k])
            out.push_back(k);
    return out;
}

// A straight line fitted to points (least squares across the line): a
// point on it, its direction, and how far the points stray from it.
struct Fit {
    Pt At;
    Pt Dir;
    double Rms = 0;
    double Worst = 0;
    std::size_t Count = 0;
};

// A sequence of points that follows one straight run: its fit, and whether
// the points lie on it as the pixels of a straight line do (within about
// half a pixel, as a digitised line strays from the true one).
template <typename Points> bool FitStraight(const Points& Q, Fit& F)
{
    F.Count = Q.size();
    if (F.Count < 3)
        return false;
    double sx = 0, sy = 0;
    for (const Pt& q : Q) {
        sx += q.x;
        sy += q.y;
    }
    const double n = double(F.Count);
    F.At = {sx / n, sy / n};
    double xx = 0, xy = 0, yy = 0;
    for (const Pt& q : Q) {
        const double dx = q.x - F.At.x, dy = q.y - F.At.y;
        xx += dx * dx;
        xy += dx * dy;
        yy += dy * dy;
    }
    const double angle = 0.5 * std::atan2(2 * xy, xx - yy);
    F.Dir = {std::cos(angle), std::sin(angle)};
    double sum = 0;
    F.Worst = 0;
    for (const Pt& q : Q) {
        const double d = std::fabs((q.x - F.At.x) * F.Dir.y - (q.y - F.At.y) * F.Dir.x);
        sum += d * d;
        F.Worst = std::max(F.Worst, d);
    }
    F.Rms = std::sqrt(sum / n);
    // Long enough to give a direction (six pixels: a shorter piece of a
    // small circle passes for straight), and straight.
    double along = 0;
    for (const Pt& q : Q)
        along = std::max(along, std::fabs((q.x - F.At.x) * F.Dir.x + (q.y - F.At.y) * F.Dir.y));
    if (along < 3 || F.Rms > 0.35 || F.Worst > 0.8)
        return false;
    // Not bowed: an arc a few pixels long strays as little from its line as
    // a digitised straight line does, but evenly to one side in the middle
    // and the other at the ends. The parabola fitted to the strays, across
    // the line against along it, gives the bow over the run's half length.
    double s1 = 0, s2 = 0, s3 = 0, s4 = 0, r0 = 0, r1 = 0, r2 = 0, lo = 0, hi = 0;
    for (const Pt& q : Q) {
        const double t = (q.x - F.At.x) * F.Dir.x + (q.y - F.At.y) * F.Dir.y;
        const double r = (q.x - F.At.x) * F.Dir.y - (q.y - F.At.y) * F.Dir.x;
        s1 += t;
        s2 += t * t;
        s3 += t * t * t;
        s4 += t * t * t * t;
        r0 += r;
        r1 += r * t;
        r2 += r * t * t;
        lo = std::min(lo, t);
        hi = std::max(hi, t);
    }
    // r = a + b t + c t^2 by Cramer's rule; only c is needed.
    const double det = n * (s2 * s4 - s3 * s3) - s1 * (s1 * s4 - s3 * s2) + s2 * (s1 * s3 - s2 * s2);
    if (!(std::fabs(det) > 1e-9))
        return true;
    const double detC = n * (s2 * r2 - r1 * s3) - s1 * (s1 * r2 - r1 * s2) + r0 * (s1 * s3 - s2 * s2);
    const double half = (hi - lo) / 2;
    return std::fabs(detC / det) * half * half <= 0.3;
}

// The point nearest (least squares) to all the lines; false when they do
// not cross at an angle that fixes it (MinTurn: least smaller eigenvalue
// of the system, 1 - cos of the angle for two lines).
bool Meet(const std::vector<Fit>& Lines, double MinTurn, Pt& Out)
{
    double a11 = 0, a12 = 0, a22 = 0, b1 = 0, b2 = 0;
    for (const Fit& f : Lines) {
        const double m11 = 1 - f.Dir.x * f.Dir.x, m12 = -f.Dir.x * f.Dir.y, m22 = 1 - f.Dir.y * f.Dir.y;
        a11 += m11;
        a12 += m12;
        a22 += m22;
        b1 += m11 * f.At.x + m12 * f.At.y;
        b2 += m12 * f.At.x + m22 * f.At.y;
    }
    const double tr = a11 + a22, det = a11 * a22 - a12 * a12;
    const double low = tr / 2 - std::sqrt(std::max(0.0, tr * tr / 4 - det));
    if (Lines.size() < 2 || !(low >= MinTurn) || det <= 0)
        return false;
    Out = {(a22 * b1 - a12 * b2) / det, (a11 * b2 - a12 * b1) / det};
    return std::isfinite(Out.x) && std::isfinite(Out.y);
}

class Tracer {
public:
    Tracer(Grid& G, const std::vector<std::uint32_t>& Skeleton)
        : G_(G)
        , skel_(Skeleton)
    {
    }

    std::vector<Path> Run()
    {
        FindNodes();
        TraceFromNodes();
        TraceLoops();
        DropTinyLoops();
        return std::move(paths_);
    }

    std::vector<Pt> Centres;

private:
    static constexpr std::uint8_t Visited = 2;

    void FindNodes()
    {
        // A node is a skeleton pixel with other than two neighbours: an end
        // or part of a junction. Touching node pixels form one cluster.
        for (auto i : skel_) {
            const int n = std::popcount(G_.Ring(i));
            if (n == 0) {
                G_.Px[i] &= std::uint8_t(~Ink);
                continue;
            }
            if (n != 2)
                cluster_.emplace(i, -1);
        }
        std::vector<std::uint32_t> stack;
        for (auto& [pixel, id] : cluster_) {
            if (id >= 0)
                continue;
            const int c = int(Centres.size());
            double sx = 0, sy = 0;
            int count = 0;
            stack.assign(1, pixel);
            id = c;
            while (!stack.empty()) {
                const std::uint32_t p = stack.back();
                stack.pop_back();
                sx += G_.X(p);
                sy += G_.Y(p);
                ++count;
                for (auto d : G_.Nb) {
                    const auto n = std::uint32_t(std::ptrdiff_t(p) + d);
                    auto it = cluster_.find(n);
                    if (it != cluster_.end() && it->second < 0) {
                        it->second = c;
                        stack.push_back(n);
                    }
                }
            }
            Centres.push_back({sx / count, sy / count});
        }
    }

    int ClusterOf(std::size_t i) const
    {
        auto it = cluster_.find(std::uint32_t(i));
        return it == cluster_.end() ? -1 : it->second;
    }

    Pt At(std::size_t i) const { return {double(G_.X(i)), double(G_.Y(i))}; }

    // A diagonal step from pixel A to pixel B passes the corner that the
    // thinning took out between them, if it did: the corner goes into the
    // path first.
    void CornerBetween(std::vector<Pt>& P, std::size_t A, std::size_t B) const
    {
        const int ax = G_.X(A), ay = G_.Y(A), bx = G_.X(B), by = G_.Y(B);
        if (ax == bx || ay == by)
            return;
        for (const std::size_t c : {G_.Index(bx, ay), G_.Index(ax, by)})
            if (G_.Px[c] & Corner) {
                P.push_back(At(c));
                return;
            }
    }

    void TraceFromNodes()
    {
        // In skeleton order, so that the result does not depend on the
        // hash table's order.
        for (auto n : skel_) {
            const int from = ClusterOf(n);
            if (from < 0)
                continue;
            for (auto d : G_.Nb) {
                const std::size_t c = std::size_t(std::ptrdiff_t(n) + d);
                if ((G_.Px[c] & (Ink | Visited)) != Ink || ClusterOf(c) >= 0)
                    continue;
                Path path;
                path.From = from;
                path.P.push_back(Centres[std::size_t(from)]);
                std::size_t prev = n, cur = c;
                CornerBetween(path.P, n, c);
                for (;;) {
                    G_.Px[cur] |= Visited;
                    path.P.push_back(At(cur));
                    std::size_t next = 0;
                    bool found = false;
                    for (auto e : G_.Nb) {
                        const std::size_t m = std::size_t(std::ptrdiff_t(cur) + e);
                        if (m != prev && (G_.Px[m] & Ink)) {
                            next = m;
                            found = true;
                            break;
                        }
                    }
                    if (!found)
                        break;
                    const int to = ClusterOf(next);
                    if (to >= 0) {
                        CornerBetween(path.P, cur, next);
                        path.To = to;
                        path.P.push_back(Centres[std::size_t(to)]);
                        break;
                    }
                    if (G_.Px[next] & Visited)
                        break;
                    CornerBetween(path.P, cur, next);
                    prev = cur;
                    cur = next;
                }
                paths_.push_back(std::move(path));
            }
        }
        // A node touching another node of another cluster directly (no
        // pixel between) still links them.
        for (auto n : skel_) {
            const int a = ClusterOf(n);
            if (a < 0)
                continue;
            for (auto d : G_.Nb) {
                const int b = ClusterOf(std::size_t(std::ptrdiff_t(n) + d));
                if (b > a) {
                    Path path;
                    path.From = a;
                    path.To = b;
                    path.P = {Centres[std::size_t(a)], Centres[std::size_t(b)]};
                    paths_.push_back(std::move(path));
                }
            }
        }
    }

    void TraceLoops()
    {
        // What is left are rings without ends or junctions.
        for (auto s : skel_) {
            if ((G_.Px[s] & (Ink | Visited)) != Ink)
                continue;
            Path path;
            path.Closed = true;
            std::size_t prev = s, cur = s;
            for (;;) {
                G_.Px[cur] |= Visited;
                path.P.push_back(At(cur));
                std::size_t next = 0;
                bool found = false;
                for (auto e : G_.Nb) {
                    const std::size_t m = std::size_t(std::ptrdiff_t(cur) + e);
                    if (m != prev && (G_.Px[m] & (Ink | Visited)) == Ink) {
                        next = m;
                        found = true;
                        break;
                    }
                }
                if (!found) {
                    CornerBetween(path.P, cur, s);
                    break;
                }
                CornerBetween(path.P, cur, next);
                prev = cur;
                cur = next;
            }
            path.P.push_back(path.P.front());
            paths_.push_back(std::move(path));
        }
    }

    void DropTinyLoops()
    {
        // A path that leaves a junction and comes straight back to it is
        // the trace of a thick spot, not a line.
        for (auto& p : paths_)
            if (!p.Closed && p.From >= 0 && p.From == p.To && p.P.size() <= 5)
                p.Alive = false;
    }

    Grid& G_;
    const std::vector<std::uint32_t>& skel_;
    std::unordered_map<std::uint32_t, int> cluster_;
    std::vector<Path> paths_;
};

struct EndRef {
    int Path = -1;
    bool AtEnd = false; // the last point (else the first)
};

// Per cluster, the path ends that meet there.
std::vector<std::vector<EndRef>> Incidence(const std::vector<Path>& Paths, std::size_t Clusters)
{
    std::vector<std::vector<EndRef>> inc(Clusters);
    for (std::size_t k = 0; k < Paths.size(); ++k) {
        const Path& p = Paths[k];
        if (!p.Alive || p.Closed)
            continue;
        if (p.From >= 0)
            inc[std::size_t(p.From)].push_back({int(k), false});
        if (p.To >= 0)
            inc[std::size_t(p.To)].push_back({int(k), true});
    }
    return inc;
}

void Reverse(Path& p)
{
    std::reverse(p.P.begin(), p.P.end());
    std::swap(p.From, p.To);
}

// Where exactly two path ends meet the node is no junction (a kink of the
// skeleton): the two paths become one.
void JoinThroughPassNodes(std::vector<Path>& Paths, std::size_t Clusters)
{
    // Per cluster the paths ending there (a path twice when both ends do).
    std::vector<std::vector<int>> inc(Clusters);
    for (std::size_t k = 0; k < Paths.size(); ++k) {
        const Path& p = Paths[k];
        if (!p.Alive || p.Closed)
            continue;
        if (p.From >= 0)
            inc[std::size_t(p.From)].push_back(int(k));
        if (p.To >= 0)
            inc[std::size_t(p.To)].push_back(int(k));
    }
    for (std::size_t c = 0; c < Clusters; ++c) {
        if (inc[c].size() != 2)
            continue;
        const int a = inc[c][0], b = inc[c][1];
        inc[c].clear();
        Path& P = Paths[std::size_t(a)];
        if (a == b) {
            // Both ends of one path: a ring.
            P.Closed = true;
            P.From = P.To = -1;
            continue;
        }
        Path& Q = Paths[std::size_t(b)];
        if (P.To != int(c))
            Reverse(P);
        if (Q.From != int(c))
            Reverse(Q);
        P.P.insert(P.P.end(), Q.P.begin() + 1, Q.P.end());
        P.To = Q.To;
        Q.Alive = false;
        Q.P.clear();
        // Q's far end now belongs to P.
        if (P.To >= 0)
            for (auto& e : inc[std::size_t(P.To)])
                if (e == b)
                    e = a;
    }
}

// The pixels of a junction lie off the point where its lines meet: the
// thinning eats into the side a branch leaves from, and the cluster's
// centre is the mean of whatever pixels were left. Where the branches run
// straight out of the junction, it goes where their fitted lines meet.
void PlaceJunctions(std::vector<Path>& Paths, std::vector<Pt>& Centres, double Radius)
{
    if (Radius <= 0)
        return;
    const auto inc = Incidence(Paths, Centres.size());
    std::vector<Fit> lines;
    std::vector<Pt> q;
    for (std::size_t c = 0; c < Centres.size(); ++c) {
        if (inc[c].size() < 3)
            continue;
        const Pt o = Centres[c];
        lines.clear();
        for (const auto& e : inc[c]) {
            const std::vector<Pt>& P = Paths[std::size_t(e.Path)].P;
            q.clear();
            for (std::size_t j = 1; j + 1 < P.size(); ++j) {
                const Pt& p = e.AtEnd ? P[P.size() - 1 - j] : P[j];
                const double d = Dist(p, o);
                if (d > 3 * Radius)
                    break;
                if (d >= Radius / 2)
                    q.push_back(p);
            }
            Fit f;
            if (FitStraight(q, f))
                lines.push_back(f);
        }
        Pt at;
        if (!Meet(lines, 1 - std::cos(Pi / 4), at) || Dist(at, o) > Radius / 2)
            continue;
        Centres[c] = at;
        for (const auto& e : inc[c]) {
            std::vector<Pt>& P = Paths[std::size_t(e.Path)].P;
            (e.AtEnd ? P.back() : P.front()) = at;
        }
    }
}

// Branch ends at a real junction run straight into its centre.
void TrimAtJunctions(std::vector<Path>& Paths, std::size_t Clusters, double Radius)
{
    if (Radius <= 0)
        return;
    const auto inc = Incidence(Paths, Clusters);
    auto trim = [&](Path& p, bool atEnd) {
        if (!atEnd)
            Reverse(p);
        const Pt centre = p.P.back();
        std::size_t keep = p.P.size() - 1;
        // Keep at least the first point and never more than half the path.
        const std::size_t floor = std::max<std::size_t>(1, p.P.size() / 2);
        while (keep > floor && Dist(p.P[keep - 1], centre) < Radius)
            --keep;
        p.P.erase(p.P.begin() + std::ptrdiff_t(keep), p.P.end() - 1);
        if (!atEnd)
            Reverse(p);
    };
    for (std::size_t c = 0; c < Clusters; ++c) {
        if (inc[c].size() < 3)
            continue;
        for (const auto& e : inc[c])
            trim(Paths[std::size_t(e.Path)], e.AtEnd);
    }
}

// Short branches from a junction to a free end are the marks a thick
// line's corners and caps leave in the skeleton, not lines: at each
// junction the shortest of them go while at least two branches stay.
void PruneSpurs(std::vector<Path>& Paths, std::size_t Clusters, double Radius)
{
    if (Radius <= 0)
        return;
    const auto inc = Incidence(Paths, Clusters);
    for (std::size_t c = 0; c < Clusters; ++c) {
        if (inc[c].size() < 3)
            continue;
        std::vector<std::pair<double, int>> spurs;
        for (const auto& e : inc[c]) {
            const Path& p = Paths[std::size_t(e.Path)];
            const int other = e.AtEnd ? p.From : p.To;
            if (other == int(c) || (other >= 0 && inc[std::size_t(other)].size() != 1))
                continue;
            const double len = PathLength(p.P);
            if (len < Radius)
                spurs.push_back({len, e.Path});
        }
        std::sort(spurs.begin(), spurs.end());
        const std::size_t removable = std::min(spurs.size(), inc[c].size() - 2);
        for (std::size_t k = 0; k < removable; ++k)
            Paths[std::size_t(spurs[k].second)].Alive = false;
    }
}

// The ink of the cleaned picture, a bit a pixel: what the tracing still
// asks of the picture once the working grid has gone.
struct InkMask {
    int W = 0;
    int H = 0;
    std::vector<std::uint64_t> Bits;

    explicit InkMask(const Grid& G)
        : W(G.W)
        , H(G.H)
        , Bits((std::size_t(G.W) * std::size_t(G.H) + 63) / 64, 0)
    {
        for (int y = 0; y < H; ++y) {
            const std::uint8_t* row = &G.Px[G.Index(0, y)];
            const std::size_t base = std::size_t(y) * std::size_t(W);
            for (int x = 0; x < W; ++x)
                if (row[x] & Drawn)
                    Bits[(base + std::size_t(x)) >> 6] |= std::uint64_t(1) << ((base + std::size_t(x)) & 63);
        }
    }
    bool At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= W || y >= H)
            return false;
        const std::size_t i = std::size_t(y) * std::size_t(W) + std::size_t(x);
        return Bits[i >> 6] >> (i & 63) & 1;
    }
};

// Distance from a pixel to the nearest pixel that was not ink before the
// thinning (searched up to 32 pixels): about half the stroke's width there.
// Drawn(x, y): whether a pixel was ink, false outside the picture.
template <typename Ink> double HalfWidthBy(const Ink& Drawn, const Pt& At)
{
    const int x0 = int(std::lround(At.x)), y0 = int(std::lround(At.y));
    for (int r = 1; r <= 32; ++r) {
        double best = 1e9;
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                if (std::max(std::abs(dx), std::abs(dy)) != r)
                    continue;
                if (!Drawn(x0 + dx, y0 + dy))
                    best = std::min(best, std::hypot(double(dx), double(dy)));
            }
        if (best < 1e9)
            return best;
    }
    return 32;
}

double HalfWidth(const Grid& G, const Pt& At)
{
    return HalfWidthBy(
        [&](int x, int y) { return x >= 0 && y >= 0 && x < G.W && y < G.H && (G.Px[G.Index(x, y)] & Drawn); }, At);
}

// The turns of a simplified line sit on skeleton pixels, which a thick
// stroke's thinning rounds off at a corner by up to its half width, or
// cuts off with a short side of its own. Where the line turns sharply
// between two straight runs, the corner goes where the runs, fitted to the
// traced pixels, meet. Keep: the indices of the vertices kept from P
// (closed lines repeat their first point at the end); HalfWidth: about
// half the stroke's width at a point.
template <typename Width>
std::vector<Pt> SharpenCorners(const std::vector<Pt>& P, const std::vector<std::size_t>& Keep, const Width& HalfWidth)
{
    // A vertex and the stretch of P it stands for.
    struct Vertex {
        Pt At;
        std::size_t From, To;
    };
    std::vector<Vertex> v;
    v.reserve(Keep.size());
    for (auto k : Keep)
        v.push_back({P[k], k, k});
    const bool closed = v.size() >= 4 && P.front().x == P.back().x && P.front().y == P.back().y;
    // Half the angle inside the corner between the chords A to B and C to D.
    auto halfInside = [](const Pt& A, const Pt& B, const Pt& C, const Pt& D) {
        const double ux = B.x - A.x, uy = B.y - A.y, wx = D.x - C.x, wy = D.y - C.y;
        return (Pi - std::atan2(std::fabs(ux * wy - uy * wx), ux * wx + uy * wy)) / 2;
    };
    // How far along its sides the strokes of a corner overlap, where the
    // skeleton cuts across or rounds the corner instead of following a
    // side: the further the sharper the corner.
    auto overlap = [](double HalfW, double Half) { return (HalfW + 1) / std::tan(std::max(Half, 0.1)); };
    // The pixels of the run between two vertices, leaving out those within
    // Skip of either end (at most a third of the run).
    std::vector<Pt> q;
    auto run = [&](const Vertex& A, const Vertex& B, double Skip, Fit& F) {
        Skip = std::min(Skip, Dist(A.At, B.At) / 3);
        q.clear();
        for (std::size_t k = A.To; k <= B.From; ++k)
            if (Dist(P[k], A.At) >= Skip && Dist(P[k], B.At) >= Skip)
                q.push_back(P[k]);
        return FitStraight(q, F);
    };
    // At least 45 degrees between the runs' lines.
    const double minTurn = 1 - std::cos(Pi / 4);
    // A side about as long as the stroke is wide across the corner,
    // between two straight runs that meet near it, is the thinning's cut
    // across the corner.
    for (std::size_t i = 1; i + 2 < v.size(); ++i) {
        const double len = Dist(v[i].At, v[i + 1].At);
        const Pt mid{(v[i].At.x + v[i + 1].At.x) / 2, (v[i].At.y + v[i + 1].At.y) / 2};
        const double half = halfInside(v[i - 1].At, v[i].At, v[i + 1].At, v[i + 2].At);
        const double hw = HalfWidth(mid);
        if (len > (2 * hw + 1) / std::sin(std::max(half, 0.1)))
            continue;
        const double skip = std::max(3.0, overlap(hw, half) + 1);
        Fit f1, f2;
        Pt at;
        if (!run(v[i - 1], v[i], skip, f1) || !run(v[i + 1], v[i + 2], skip, f2) || !Meet({f1, f2}, minTurn, at)
            || Dist(at, mid) > len + 2)
            continue;
        v[i] = {at, v[i].From, v[i + 1].To};
        v.erase(v.begin() + std::ptrdiff_t(i) + 1);
    }
    // A single vertex at a sharp turn.
    const std::size_t n = v.size();
    for (std::size_t i = closed ? 0 : 1; n >= 3 && i + 1 < n; ++i) {
        // For a closed line the run before its first vertex ends at the
        // repeated last one.
        const Vertex& before = i == 0 ? v[n - 2] : v[i - 1];
        const Vertex& self = i == 0 ? v[n - 1] : v[i];
        const double half = halfInside(before.At, self.At, v[i].At, v[i + 1].At);
        const double hw = HalfWidth(v[i].At);
        const double skip = std::max(3.0, overlap(hw, half) + 1);
        Fit f1, f2;
        Pt at;
        if (!run(before, self, skip, f1) || !run(v[i], v[i + 1], skip, f2) || !Meet({f1, f2}, minTurn, at)
            || Dist(at, v[i].At) > 2.5 + hw / std::sin(std::max(half, 0.1)))
            continue;
        v[i].At = at;
        if (i == 0)
            v[n - 1].At = at;
    }
    std::vector<Pt> out;
    out.reserve(v.size());
    for (const auto& x : v)
        out.push_back(x.At);
    return out;
}

// The point Back pixels along the path from its end (AtEnd) or start.
Pt PointBack(const std::vector<Pt>& P, bool AtEnd, double Back, std::size_t* Index = nullptr)
{
    const std::size_t n = P.size();
    double s = 0;
    std::size_t j = 0;
    for (; j + 1 < n && s < Back; ++j)
        s += Dist(AtEnd ? P[n - 1 - j] : P[j], AtEnd ? P[n - 2 - j] : P[j + 1]);
    if (Index)
        *Index = j;
    return AtEnd ? P[n - 1 - j] : P[j];
}

// The last pixels at a free end bend towards a corner of the stroke's cap:
// over about half the stroke's width the end runs on straight instead.
void StraightenFreeEnds(std::vector<Path>& Paths, std::size_t Clusters, const Grid& G)
{
    const auto inc = Incidence(Paths, Clusters);
    for (std::size_t c = 0; c < Clusters; ++c) {
        if (inc[c].size() != 1)
            continue;
        Path& p = Paths[std::size_t(inc[c][0].Path)];
        const bool atEnd = inc[c][0].AtEnd;
        const double len = PathLength(p.P);
        double hw = HalfWidth(G, PointBack(p.P, atEnd, 3));
        hw = HalfWidth(G, PointBack(p.P, atEnd, 2 * hw + 2));
        // A stroke a pixel or two wide is its own skeleton, to the last
        // pixel: its cap has no corners to bend towards, and a direction
        // taken from a few pixels of a sloping line would move the end
        // off its pixel.
        if (hw <= 1)
            continue;
        const double cut = std::max(1.5, hw);
        if (len < 4 * cut + 4)
            continue;
        std::size_t keepFrom = 0;
        const Pt base = PointBack(p.P, atEnd, cut, &keepFrom);
        const Pt back = PointBack(p.P, atEnd, cut + 2 * hw + 3);
        const Pt tip = atEnd ? p.P.back() : p.P.front();
        const double d = Dist(base, back);
        if (d <= 0)
            continue;
        const double reach = Dist(tip, base);
        const Pt end{base.x + (base.x - back.x) / d * reach, base.y + (base.y - back.y) / d * reach};
        if (!atEnd)
            std::reverse(p.P.begin(), p.P.end());
        p.P.resize(p.P.size() - keepFrom);
        p.P.push_back(end);
        if (!atEnd)
            std::reverse(p.P.begin(), p.P.end());
    }
}

// Bridges gaps between free ends whose directions agree with the gap.
std::vector<std::vector<Pt>> BridgeGaps(std::vector<Path>& Paths, std::size_t Clusters, double MaxGap, double Merge)
{
    std::vector<std::vector<Pt>> out;
    std::vector<int> alive;
    for (std::size_t k = 0; k < Paths.size(); ++k)
        if (Paths[k].Alive && Paths[k].P.size() >= 2)
            alive.push_back(int(k));
    const double tolDeg = std::clamp(Merge, 0.0, 5.0) * 8.0;
    if (tolDeg <= 0 || MaxGap <= 0) {
        for (int k : alive)
            out.push_back(std::move(Paths[std::size_t(k)].P));
        return out;
    }
    const auto inc = Incidence(Paths, Clusters);
    auto freeEnd = [&](const Path& p, bool atEnd) {
        if (p.Closed)
            return false;
        const int c = atEnd ? p.To : p.From;
        return c < 0 || inc[std::size_t(c)].size() == 1;
    };
    struct End {
        int Path;
        bool AtEnd;
        Pt At;
        Pt Dir;
    };
    std::vector<End> ends;
    for (int k : alive) {
        const Path& p = Paths[std::size_t(k)];
        const double len = PathLength(p.P);
        const double back = std::min(10.0, len / 2);
        for (bool atEnd : {false, true}) {
            if (!freeEnd(p, atEnd))
                continue;
            // The direction out of the end, from a point some way back.
            const std::size_t n = p.P.size();
            const Pt tip = atEnd ? p.P[n - 1] : p.P[0];
            Pt from = tip;
            double s = 0;
            for (std::size_t j = 1; j < n && s < back; ++j) {
                const Pt& q = atEnd ? p.P[n - 1 - j] : p.P[j];
                s += Dist(q, from);
                from = q;
            }
            const double d = Dist(tip, from);
            if (d <= 0)
                continue;
            ends.push_back({k, atEnd, tip, {(tip.x - from.x) / d, (tip.y - from.y) / d}});
        }
    }
    // Ends in cells of the gap's size; a pair is looked for in the 3 x 3
    // cells around.
    const double cell = std::max(MaxGap, 1.0);
    auto key = [&](const Pt& p) {
        const auto cx = std::int64_t(std::floor(p.x / cell)), cy = std::int64_t(std::floor(p.y / cell));
        return std::uint64_t(cx + (1 << 30)) << 32 | std::uint64_t(cy + (1 << 30));
    };
    std::unordered_map<std::uint64_t, std::vector<int>> cells;
    for (std::size_t k = 0; k < ends.size(); ++k)
        cells[key(ends[k].At)].push_back(int(k));
    const double cosTol = std::cos(tolDeg * Pi / 180);
    struct Link {
        double Cost;
        int A, B;
    };
    std::vector<Link> links;
    for (std::size_t a = 0; a < ends.size(); ++a) {
        const End& A = ends[a];
        const auto cx = std::int64_t(std::floor(A.At.x / cell)), cy = std::int64_t(std::floor(A.At.y / cell));
        for (std::int64_t ix = cx - 1; ix <= cx + 1; ++ix)
            for (std::int64_t iy = cy - 1; iy <= cy + 1; ++iy) {
                auto it = cells.find(std::uint64_t(ix + (1 << 30)) << 32 | std::uint64_t(iy + (1 << 30)));
                if (it == cells.end())
                    continue;
                for (int b : it->second) {
                    if (std::size_t(b) <= a)
                        continue;
                    const End& B = ends[std::size_t(b)];
                    if (B.Path == A.Path)
                        continue;
                    const double d = Dist(A.At, B.At);
                    if (d > MaxGap)
                        continue;
                    double cost = 0;
                    if (d > 0) {
                        const Pt g{(B.At.x - A.At.x) / d, (B.At.y - A.At.y) / d};
                        const double ca = A.Dir.x * g.x + A.Dir.y * g.y;
                        const double cb = -(B.Dir.x * g.x + B.Dir.y * g.y);
                        if (ca < cosTol || cb < cosTol)
                            continue;
                        cost = d * (3 - ca - cb);
                    }
                    links.push_back({cost, int(a), b});
                }
            }
    }
    std::sort(links.begin(), links.end(), [](const Link& x, const Link& y) {
        return x.Cost != y.Cost ? x.Cost < y.Cost : (x.A != y.A ? x.A < y.A : x.B < y.B);
    });
    // Greedy, cheapest first; each end once, never into a ring.
    std::vector<int> parent(Paths.size());
    for (std::size_t k = 0; k < parent.size(); ++k)
        parent[k] = int(k);
    auto find = [&](int x) {
        while (parent[std::size_t(x)] != x)
            x = parent[std::size_t(x)] = parent[std::size_t(parent[std::size_t(x)])];
        return x;
    };
    // Per path, the path its first and its last end link to (-1 none) and
    // which end of that path.
    struct Partner {
        int Path = -1;
        bool AtEnd = false;
    };
    std::vector<std::array<Partner, 2>> partner(Paths.size());
    std::vector<char> used(ends.size(), 0);
    for (const auto& l : links) {
        if (used[std::size_t(l.A)] || used[std::size_t(l.B)])
            continue;
        const End& A = ends[std::size_t(l.A)];
        const End& B = ends[std::size_t(l.B)];
        const int ra = find(A.Path), rb = find(B.Path);
        if (ra == rb)
            continue;
        parent[std::size_t(ra)] = rb;
        used[std::size_t(l.A)] = used[std::size_t(l.B)] = 1;
        partner[std::size_t(A.Path)][A.AtEnd] = {B.Path, B.AtEnd};
        partner[std::size_t(B.Path)][B.AtEnd] = {A.Path, A.AtEnd};
    }
    // Chains start at a path end that links nowhere.
    std::vector<char> done(Paths.size(), 0);
    for (int k : alive) {
        if (done[std::size_t(k)])
            continue;
        const auto& pk = partner[std::size_t(k)];
        bool startAtEnd;
        if (pk[0].Path < 0)
            startAtEnd = false;
        else if (pk[1].Path < 0)
            startAtEnd = true;
        else
            continue; // inside a chain; reached from its start
        std::vector<Pt> chain;
        int cur = k;
        bool enterAtEnd = startAtEnd;
        while (cur >= 0 && !done[std::size_t(cur)]) {
            done[std::size_t(cur)] = 1;
            Path& p = Paths[std::size_t(cur)];
            if (enterAtEnd)
                std::reverse(p.P.begin(), p.P.end());
            chain.insert(chain.end(), p.P.begin(), p.P.end());
            const Partner next = partner[std::size_t(cur)][!enterAtEnd];
            cur = next.Path;
            enterAtEnd = next.AtEnd;
        }
        out.push_back(std::move(chain));
    }
    return out;
}

} // namespace

Params FromRecord(const TRouterParams& R)
{
    Params p;
    p.Deviation = std::fabs(Finite(R.DevFactor));
    p.JunctionRadius = std::fabs(Finite(R.DevFactor5));
    p.MaxGap = Finite(R.MaxGapSize);
    p.Merge = Finite(R.MergeFactor);
    p.MinLength = Finite(R.MinPolylineLength);
    p.MaxLength = Finite(R.MaxPolylineLength);
    p.MaxSpot = R.MaxSpotArea;
    return p;
}

std::vector<Polyline> Trace(const RouterBitmap& B, const Params& P)
{
    std::vector<Polyline> result;
    if (B.Width <= 0 || B.Height <= 0 || !B.Rows)
        return result;
    // Positions are 32-bit.
    if ((double(B.Width) + 2) * (double(B.Height) + 2) >= double(std::numeric_limits<std::uint32_t>::max()))
        return result;
    Grid G;
    if (!Binarise(B, G))
        return result;
    std::vector<std::uint32_t> ink = DropSpecks(G, P.MaxSpot);
    if (P.MaxSpot > 1)
        FillHoles(G, ink, P.MaxSpot);
    std::sort(ink.begin(), ink.end());
    Thin(G, ink);

    Tracer tracer(G, ink);
    std::vector<Path> paths = tracer.Run();
    const std::size_t clusters = tracer.Centres.size();
    PruneSpurs(paths, clusters, P.JunctionRadius);
    JoinThroughPassNodes(paths, clusters);
    PlaceJunctions(paths, tracer.Centres, P.JunctionRadius);
    TrimAtJunctions(paths, clusters, P.JunctionRadius);
    StraightenFreeEnds(paths, clusters, G);
    const InkMask drawn(G);
    G.Px.clear();
    G.Px.shrink_to_fit();
    std::vector<std::vector<Pt>> lines = BridgeGaps(paths, clusters, P.MaxGap, P.Merge);
    const auto halfWidth = [&](const Pt& At) { return HalfWidthBy([&](int x, int y) { return drawn.At(x, y); }, At); };

    for (auto& line : lines) {
        const std::vector<Pt> s = SharpenCorners(line, SimplifyIndices(line, P.Deviation), halfWidth);
        Polyline out;
        out.reserve(s.size() * 2);
        for (const auto& q : s) {
            const auto x = std::int32_t(std::lround(q.x)), y = std::int32_t(std::lround(q.y));
            if (out.size() >= 2 && out[out.size() - 2] == x && out.back() == y)
                continue;
            out.push_back(x);
            out.push_back(y);
        }
        if (out.size() < 4)
            continue;
        double len = 0;
        for (std::size_t k = 2; k < out.size(); k += 2)
            len += std::hypot(double(out[k] - out[k - 2]), double(out[k + 1] - out[k - 1]));
        if (len < P.MinLength || (P.MaxLength > 0 && len > P.MaxLength))
            continue;
        result.push_back(std::move(out));
    }
    return result;
}

} // namespace router
