#include "document/LineGeometry.h"

#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/objects/Tline.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <cmath>
#include <memory>
#include <set>
#include <utility>

namespace {

constexpr double OnEdgeTolerance = 0.004;
constexpr double EndTolerance = 0.002;
constexpr double AlongTolerance = 0.01;
// A ray that keeps meeting vertices is tried this many times before the
// exact test decides; slanting it further only helps far vertices.
constexpr int RayAttempts = 32;

bool Near(double x1, double y1, double x2, double y2, double tol)
{
    return std::fabs(x1 - x2) < tol && std::fabs(y1 - y2) < tol;
}

std::unique_ptr<T_Line> CopyOf(const T_Line& Line)
{
    // Duplicate does not change the line; it is not const only because it
    // is a virtual of every map object.
    return std::unique_ptr<T_Line>(static_cast<T_Line*>(const_cast<T_Line&>(Line).Duplicate()));
}

T_Line_Point Relative(const T_Line& Line, double x, double y)
{
    return T_Line_Point(x - Line.X, y - Line.Y);
}

// Even-odd rule with half-open edges: exact for rays through vertices, so
// it settles the points the slanted rays could not.
bool CrossingParity(const T_Line& Line, double xx, double yy)
{
    bool inside = false;
    const int n = Line.Count();
    for (int k = 0; k + 1 < n; ++k) {
        const T_Real_Point a = Line.GetPoint(k), b = Line.GetPoint(k + 1);
        if ((a.Y > yy) != (b.Y > yy)) {
            const double x = a.X + (yy - a.Y) * (b.X - a.X) / (b.Y - a.Y);
            if (x > xx)
                inside = !inside;
        }
    }
    return inside;
}

} // namespace

// --- Methods of T_Line -----------------------------------------------------

bool T_Line::Inside(double xx, double yy, bool CoGdyNaBoku) const
{
    if (!Closed())
        return false;
    // Far outside the extents the answer is plain, whatever the rays meet.
    if (!inExtends(xx, yy, 2 * OnEdgeTolerance))
        return false;
    if (NaLinii(xx, yy))
        return CoGdyNaBoku;
    const int n = Count();
    for (int attempt = 1; attempt <= RayAttempts; ++attempt) {
        const double rx = xx + 500000, ry = yy + 99.8 * attempt;
        int crossings = 0;
        bool again = false;
        for (int k = 0; k + 1 < n && !again; ++k) {
            const T_Real_Point a = GetPoint(k), b = GetPoint(k + 1);
            double ix, iy;
            if (!SegmentIntersection(ix, iy, xx, yy, rx, ry, a.X, a.Y, b.X, b.Y))
                continue;
            ++crossings;
            if (Near(ix, iy, xx, yy, EndTolerance))
                return CoGdyNaBoku;
            if (Near(ix, iy, a.X, a.Y, EndTolerance) || Near(ix, iy, b.X, b.Y, EndTolerance))
                again = true;
        }
        if (!again)
            return crossings % 2 == 1;
    }
    // The point lies so close to some vertex that no slant clears it.
    return CrossingParity(*this, xx, yy);
}

bool T_Line::NaLinii(double xx, double yy) const
{
    for (int k = 0; k + 1 < Count(); ++k) {
        const T_Real_Point a = GetPoint(k), b = GetPoint(k + 1);
        double px = xx, py = yy;
        if (PointOnSegment(px, py, a.X, a.Y, b.X, b.Y, OnEdgeTolerance))
            return true;
    }
    return false;
}

void T_Line::GeneralizacjaDP(double MaxVector)
{
    const int n = Count();
    // The closing vertex of a polygon stays out of the run.
    const int last = Closed() ? n - 2 : n - 1;
    if (last < 2)
        return;
    const std::vector<T_Line_Point>& v = Vertices();
    std::vector<char> dropped(std::size_t(n), 0);
    // Ranges still to simplify; a stack instead of recursion, since a long
    // contour can split thousands of times in a row.
    std::vector<std::pair<int, int>> ranges{{0, last}};
    while (!ranges.empty()) {
        const auto [i, j] = ranges.back();
        ranges.pop_back();
        if (j - i < 2)
            continue;
        const double dx = v[j].x - v[i].x, dy = v[j].y - v[i].y;
        double L = std::hypot(dx, dy);
        if (L == 0)
            L = 1;
        int far = -1;
        double farthest = MaxVector;
        for (int k = i + 1; k < j; ++k) {
            const double d = std::fabs((v[k].y - v[i].y) * dx - (v[k].x - v[i].x) * dy) / L;
            if (d > farthest) {
                farthest = d;
                far = k;
            }
        }
        if (far < 0) {
            for (int k = i + 1; k < j; ++k)
                dropped[std::size_t(k)] = 1;
        } else {
            ranges.emplace_back(far, j);
            ranges.emplace_back(i, far);
        }
    }
    dropped.front() = dropped.back() = 0;
    std::vector<T_Line_Point> kept;
    kept.reserve(std::size_t(n));
    for (int k = 0; k < n; ++k)
        if (!dropped[std::size_t(k)])
            kept.push_back(v[std::size_t(k)]);
    if (int(kept.size()) != n)
        SetVertices(std::move(kept));
}

bool T_Line::isLike(const T_Node* Node) const
{
    const auto* other = dynamic_cast<const T_Line*>(Node);
    if (!other || other->LineCode != LineCode || other->Width != Width || other->BrushColor != BrushColor
        || other->BrushStyle != BrushStyle || other->Name != Name || other->Count() != Count())
        return false;
    if (Count() == 0)
        return true;
    const T_Real_Point a0 = GetPoint(0), b0 = other->GetPoint(0);
    for (int k = 0; k < Count(); ++k) {
        const T_Real_Point a = GetPoint(k), b = other->GetPoint(k);
        if (a.X - a0.X != b.X - b0.X || a.Y - a0.Y != b.Y - b0.Y || a.Z - a0.Z != b.Z - b0.Z)
            return false;
    }
    return true;
}

bool T_Line::isArc(double& xs, double& ys, double& r) const
{
    xs = ys = 0;
    const int n = Count();
    if (n <= 2)
        return false;
    for (int k = 0; k < n; ++k) {
        const T_Real_Point p = GetPoint(k);
        xs += p.X;
        ys += p.Y;
    }
    xs /= n;
    ys /= n;
    const T_Real_Point p0 = GetPoint(0);
    const double d0 = PointDistance(p0.X, p0.Y, xs, ys);
    for (int k = 1; k < n; ++k) {
        const T_Real_Point p = GetPoint(k);
        r = PointDistance(p.X, p.Y, xs, ys);
        if (std::fabs(r - d0) > d0 / 100)
            return false;
    }
    return true;
}

void T_Line::CalcPointInside(double& xs, double& ys) const
{
    xs = ys = 0;
    const int n = Count();
    if (n < 3)
        return;
    const T_Line_Point& first = Vertex(0);
    int used = 0;
    for (int k = 0; k < n; ++k) {
        const T_Line_Point& p = Vertex(k);
        if (k > 0 && p.x == first.x && p.y == first.y)
            continue;
        xs += p.x;
        ys += p.y;
        ++used;
    }
    xs = X + xs / used;
    ys = Y + ys / used;
    if (Inside(xs, ys, true))
        return;
    int best = 0;
    double bestDistance = 0;
    for (int k = 0; k < n; ++k) {
        const T_Real_Point p = GetPoint(k);
        const double d = PointDistance(p.X, p.Y, xs, ys);
        if (k == 0 || d < bestDistance) {
            bestDistance = d;
            best = k;
        }
    }
    const T_Real_Point p = GetPoint(best);
    xs = p.X;
    ys = p.Y;
}

// --- Free routines ---------------------------------------------------------

int LineEndAt(const T_Line& Line, double X, double Y)
{
    if (Line.Count() == 0)
        return 0;
    const T_Real_Point a = Line.GetPoint(0), b = Line.GetPoint(Line.Count() - 1);
    if (Near(a.X, a.Y, X, Y, EndTolerance))
        return 1;
    if (Near(b.X, b.Y, X, Y, EndTolerance))
        return 2;
    return 0;
}

namespace {

// Cuts Piece at its first crossing with Line, if any: Piece keeps the
// part after the crossing and the part before it comes back.
std::unique_ptr<T_Line> CutAtFirstCrossing(const T_Line& Line, T_Line& Piece)
{
    for (int a = 0; a + 1 < Line.Count(); ++a) {
        const T_Real_Point A = Line.GetPoint(a), B = Line.GetPoint(a + 1);
        const int lastSegment = Piece.Count() - 2;
        for (int j = 0; j <= lastSegment; ++j) {
            const T_Real_Point C0 = Piece.GetPoint(j), D0 = Piece.GetPoint(j + 1);
            double cx = C0.X, cy = C0.Y, dx = D0.X, dy = D0.Y;
            // The piece running along Line is no crossing; an end lying
            // on Line is moved onto it, so touching is found exactly.
            if (PointOnSegment(cx, cy, A.X, A.Y, B.X, B.Y, AlongTolerance)
                && PointOnSegment(dx, dy, A.X, A.Y, B.X, B.Y, AlongTolerance))
                continue;
            double ix, iy;
            if (!SegmentIntersection(ix, iy, A.X, A.Y, B.X, B.Y, cx, cy, D0.X, D0.Y))
                continue;
            if ((j == 0 || j == lastSegment) && LineEndAt(Piece, ix, iy) != 0)
                continue;
            // A crossing at the start of an inner segment is the one
            // already found at the end of the segment before; cutting
            // there again would leave a sliver of one vertex.
            if (j > 0 && Near(ix, iy, C0.X, C0.Y, EndTolerance))
                continue;
            const std::vector<T_Line_Point>& v = Piece.Vertices();
            std::unique_ptr<T_Line> head = CopyOf(Piece);
            // Every piece of one copy stays in the copy's group.
            head->GroupIndex = Piece.GroupIndex;
            std::vector<T_Line_Point> headVertices(v.begin(), v.begin() + j + 1);
            // A crossing at the segment's end vertex cuts at that vertex
            // itself rather than beside it, so neither piece gets a
            // repeated vertex.
            const bool atVertex = Near(ix, iy, D0.X, D0.Y, EndTolerance);
            if (atVertex) {
                ix = D0.X;
                iy = D0.Y;
            }
            headVertices.push_back(Relative(*head, ix, iy));
            head->SetVertices(std::move(headVertices));
            std::vector<T_Line_Point> rest;
            if (!atVertex)
                rest.push_back(Relative(Piece, ix, iy));
            rest.insert(rest.end(), v.begin() + j + 1, v.end());
            Piece.SetVertices(std::move(rest));
            return head;
        }
    }
    return nullptr;
}

// Cuts Copy where Line crosses it: the pieces, Copy's last part among
// them, go to List in their order along Copy and true comes back; false
// leaves Copy with the caller when nothing crosses. The part before a cut
// may cross later segments of Line and is cut first; the parts waiting
// for their turn are kept on a stack of their own, since a line can be
// crossed any number of times.
bool CutAtCrossings(const T_Line& Line, std::unique_ptr<T_Line>& Copy, std::vector<T_Line*>& List)
{
    std::unique_ptr<T_Line> head = CutAtFirstCrossing(Line, *Copy);
    if (!head)
        return false;
    std::vector<std::unique_ptr<T_Line>> waiting;
    waiting.push_back(std::move(Copy));
    waiting.push_back(std::move(head));
    while (!waiting.empty()) {
        std::unique_ptr<T_Line> before = CutAtFirstCrossing(Line, *waiting.back());
        if (before) {
            waiting.push_back(std::move(before));
            continue;
        }
        waiting.back()->SetExtends();
        List.push_back(waiting.back().release());
        waiting.pop_back();
    }
    return true;
}

} // namespace

bool SplitLineAtCrossings(const T_Line& Line, const T_Line& Line2, std::vector<T_Line*>& List)
{
    if (&Line == &Line2)
        return false;
    std::unique_ptr<T_Line> copy = CopyOf(Line2);
    return CutAtCrossings(Line, copy, List);
}

bool LineInsideLine(const T_Line& Outer, const T_Line& Inner, bool CoGdyNaBoku)
{
    if (&Outer == &Inner || !Inner.inLineExtends(Outer))
        return false;
    for (int k = 0; k < Inner.Count(); ++k) {
        const T_Real_Point p = Inner.GetPoint(k);
        if (!Outer.Inside(p.X, p.Y, CoGdyNaBoku))
            return false;
    }
    return true;
}

void RemoveDuplicateVertices(T_Line& Line)
{
    // Exact equality of both coordinates; a set keeps long lines linear.
    std::set<std::pair<double, double>> seen;
    std::vector<T_Line_Point> kept;
    kept.reserve(Line.Vertices().size());
    for (const T_Line_Point& p : Line.Vertices())
        if (seen.emplace(p.x, p.y).second)
            kept.push_back(p);
    if (kept.size() != Line.Vertices().size())
        Line.SetVertices(std::move(kept));
}

namespace {

template <class NodePtr>
int NextSelected(const std::vector<NodePtr>& List, int Index)
{
    for (int i = std::max(Index, 0); i < int(List.size()); ++i) {
        const T_Node* n = List[std::size_t(i)];
        if (n && n->Selected && dynamic_cast<const T_Line*>(n))
            return i;
    }
    return -1;
}

// The ends of the lines being joined, by cells of the join tolerance, so
// that a line finds the lines whose ends can meet its own without a scan.
class LineEndIndex {
public:
    static constexpr double Cell = 0.0001;

    void Add(const T_Line* Line, int Rank)
    {
        if (Line->Count() == 0)
            return;
        const T_Real_Point a = Line->GetPoint(0), b = Line->GetPoint(Line->Count() - 1);
        cells_[Key(a.X, a.Y)].push_back(Rank);
        const std::uint64_t kb = Key(b.X, b.Y);
        if (kb != Key(a.X, a.Y))
            cells_[kb].push_back(Rank);
    }
    void Drop(const T_Line* Line, int Rank)
    {
        if (Line->Count() == 0)
            return;
        const T_Real_Point a = Line->GetPoint(0), b = Line->GetPoint(Line->Count() - 1);
        Erase(Key(a.X, a.Y), Rank);
        Erase(Key(b.X, b.Y), Rank);
    }
    // Every rank filed in the cells around (x, y) (a rank may come twice).
    template <class F> void Near(double x, double y, F&& f) const
    {
        const std::int64_t cx = CellOf(x), cy = CellOf(y);
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                const auto it = cells_.find(Combine(cx + dx, cy + dy));
                if (it != cells_.end())
                    for (int r : it->second)
                        f(r);
            }
    }

private:
    static std::int64_t CellOf(double v)
    {
        // Far or undefined coordinates share the outermost cells; the exact
        // test sorts them out.
        const double c = std::floor(v / Cell);
        if (!(c > -4e15))
            return std::int64_t(-4e15);
        if (!(c < 4e15))
            return std::int64_t(4e15);
        return std::int64_t(c);
    }
    static std::uint64_t Combine(std::int64_t cx, std::int64_t cy)
    {
        return std::uint64_t(cx) * 0x9e3779b97f4a7c15ull ^ (std::uint64_t(cy) + 0x632be59bd9b4e019ull);
    }
    static std::uint64_t Key(double x, double y) { return Combine(CellOf(x), CellOf(y)); }
    void Erase(std::uint64_t key, int Rank)
    {
        const auto it = cells_.find(key);
        if (it == cells_.end())
            return;
        auto& v = it->second;
        const auto at = std::find(v.begin(), v.end(), Rank);
        if (at != v.end()) {
            *at = v.back();
            v.pop_back();
        }
    }
    std::unordered_map<std::uint64_t, std::vector<int>> cells_;
};

// Joins as a scan of the list would: each selected line in list order takes,
// one after another, the first later selected line whose end meets one of
// its current ends, and passes repeat until nothing joins. The end index
// finds that line directly; the lines a scan would try in between meet
// neither end and would not join.
template <class NodePtr>
void JoinSelected(std::vector<NodePtr>& List)
{
    const int n = int(List.size());
    std::vector<T_Line*> lines(std::size_t(n), nullptr);
    LineEndIndex ends;
    for (int i = NextSelected(List, 0); i >= 0; i = NextSelected(List, i + 1)) {
        lines[std::size_t(i)] = static_cast<T_Line*>(List[std::size_t(i)]);
        ends.Add(lines[std::size_t(i)], i);
    }
    const auto meet = [](const T_Real_Point& p, const T_Real_Point& q) {
        return PointDistance(p.X, p.Y, q.X, q.Y) < 0.0001;
    };
    // The first line after Cursor that joins Line; -1 when none.
    const auto nextJoin = [&](const T_Line* Line, int Self, int Cursor) {
        const T_Real_Point a0 = Line->GetPoint(0), a1 = Line->GetPoint(Line->Count() - 1);
        int best = -1;
        const auto consider = [&](int r) {
            if (r <= Cursor || r == Self || (best >= 0 && r >= best))
                return;
            const T_Line* other = lines[std::size_t(r)];
            if (!other || other->Count() < 2)
                return;
            const T_Real_Point b0 = other->GetPoint(0), b1 = other->GetPoint(other->Count() - 1);
            if (meet(b0, a1) || meet(b1, a1) || meet(b1, a0) || meet(b0, a0))
                best = r;
        };
        ends.Near(a0.X, a0.Y, consider);
        ends.Near(a1.X, a1.Y, consider);
        return best;
    };
    std::vector<char> gone(std::size_t(n), 0);
    bool joined = true;
    bool anyJoined = false;
    while (joined) {
        joined = false;
        for (int i = 0; i < n; ++i) {
            T_Line* line = lines[std::size_t(i)];
            if (!line || line->Count() == 0)
                continue;
            for (int j = nextJoin(line, i, i); j >= 0; j = nextJoin(line, i, j)) {
                T_Line* other = lines[std::size_t(j)];
                ends.Drop(line, i);
                ends.Drop(other, j);
                JoinLines(line, other, 0.0001);
                ends.Add(line, i);
                delete other;
                lines[std::size_t(j)] = nullptr;
                gone[std::size_t(j)] = 1;
                joined = anyJoined = true;
            }
        }
    }
    if (!anyJoined)
        return;
    std::size_t k = 0;
    for (std::size_t i = 0; i < std::size_t(n); ++i)
        if (!gone[i])
            List[k++] = List[i];
    List.resize(k);
}

} // namespace

int NextSelectedLine(const std::vector<T_Node*>& List, int Index)
{
    return NextSelected(List, Index);
}

int NextSelectedLine(const std::vector<T_Line*>& List, int Index)
{
    return NextSelected(List, Index);
}

bool JoinLines(T_Line* Line, T_Line* Line2, double Tolerance)
{
    // A line joined to itself would lose its vertices.
    if (!Line || !Line2 || Line == Line2 || Line->Count() == 0 || Line2->Count() < 2)
        return false;
    const T_Real_Point a0 = Line->GetPoint(0), a1 = Line->GetPoint(Line->Count() - 1);
    const T_Real_Point b0 = Line2->GetPoint(0), b1 = Line2->GetPoint(Line2->Count() - 1);
    const auto meet = [&](const T_Real_Point& p, const T_Real_Point& q) {
        return PointDistance(p.X, p.Y, q.X, q.Y) < Tolerance;
    };
    const int m = Line2->Count();
    // Line2's vertex k re-based onto Line's origin.
    const auto moved = [&](int k) {
        const T_Real_Point p = Line2->GetPoint(k);
        return Relative(*Line, p.X, p.Y);
    };
    std::vector<T_Line_Point> part;
    part.reserve(std::size_t(m));
    bool atEnd = true;
    if (meet(b0, a1)) {
        for (int k = 1; k < m; ++k)
            part.push_back(moved(k));
    } else if (meet(b1, a1)) {
        for (int k = m - 2; k >= 0; --k)
            part.push_back(moved(k));
    } else if (meet(b1, a0)) {
        atEnd = false;
        for (int k = 0; k < m - 1; ++k)
            part.push_back(moved(k));
    } else if (meet(b0, a0)) {
        atEnd = false;
        for (int k = m - 1; k >= 1; --k)
            part.push_back(moved(k));
    } else {
        return false;
    }
    if (Line->ContourHeight == T_Line::NoHeight)
        Line->ContourHeight = Line2->ContourHeight;
    Line->JoinVertices(part, atEnd);
    Line->SetExtends();
    Line2->ClearVertices();
    return true;
}

void JoinSelectedLines(std::vector<T_Node*>& List)
{
    JoinSelected(List);
}

void JoinSelectedLines(std::vector<T_Line*>& List)
{
    JoinSelected(List);
}

void InsertFirstVertex(T_Line& Line, double xp, double yp)
{
    Line.InsertVertex(0, Relative(Line, xp, yp));
}

double PolylineLength(const T_Line& Line)
{
    double sum = 0;
    for (int k = 0; k + 1 < Line.Count(); ++k) {
        const T_Line_Point &a = Line.Vertex(k), &b = Line.Vertex(k + 1);
        sum += PointDistance(a.x, a.y, b.x, b.y);
    }
    return sum;
}

void SplitLineAtVertex(T_Line& Line, int Index, T_Line*& Piece)
{
    Piece = nullptr;
    if (Index <= 0 || Index >= Line.Count() - 1)
        return;
    std::unique_ptr<T_Line> tail = CopyOf(Line);
    const std::vector<T_Line_Point>& v = Line.Vertices();
    tail->SetVertices(std::vector<T_Line_Point>(v.begin() + Index, v.end()));
    tail->SetExtends();
    Line.SetVertices(std::vector<T_Line_Point>(v.begin(), v.begin() + Index + 1));
    // The line's cached extents must follow its shorter shape, or hit
    // tests and redraws would still see the part that went to the tail.
    Line.SetExtends();
    Piece = tail.release();
}

bool IntersectInfiniteLines(double& X, double& Y, double X1, double Y1, double X2, double Y2, double X3, double Y3,
                            double X4, double Y4)
{
    const double D = (X2 - X1) * (Y4 - Y3) - (X4 - X3) * (Y2 - Y1);
    if (D == 0) {
        X = X1;
        Y = Y1;
        return false;
    }
    const double t = ((X3 - X1) * (Y4 - Y3) - (X4 - X3) * (Y3 - Y1)) / D;
    X = X1 + t * (X2 - X1);
    Y = Y1 + t * (Y2 - Y1);
    return true;
}

bool RemoveShortSegment(T_Line& Line, int Index)
{
    const int n = Line.Count();
    if (Index < 0 || Index > n - 2)
        return false;
    const bool closed = Line.Closed();
    const bool nIsLast = Index + 1 == n - 1;
    if ((Index == 0 || nIsLast) && !closed)
        return false;
    const T_Line_Point P = Index > 0 ? Line.Vertex(Index - 1) : Line.Vertex(n - 2);
    const T_Line_Point Q = nIsLast ? Line.Vertex(1) : Line.Vertex(Index + 2);
    const T_Line_Point C = Line.Vertex(Index), N = Line.Vertex(Index + 1);
    const double L = PointDistance(C.x, C.y, N.x, N.y);
    T_Line_Point p((C.x + N.x) / 2, (C.y + N.y) / 2);
    if (L > 0.001) {
        double x, y;
        if (!IntersectInfiniteLines(x, y, P.x, P.y, C.x, C.y, N.x, N.y, Q.x, Q.y))
            return false;
        if (PointDistance(x, y, C.x, C.y) <= 5 * L)
            p = T_Line_Point(x, y);
    }
    std::vector<T_Line_Point> v = Line.Vertices();
    v[std::size_t(Index)] = p;
    v.erase(v.begin() + Index + 1);
    if (closed) {
        if (Index == 0)
            v.back() = p;
        if (nIsLast)
            v.front() = p;
    }
    Line.SetVertices(std::move(v));
    return true;
}

void RemoveShortSegments(T_Line& Line, double MinLength)
{
    int from = 0;
    while (Line.Count() > 2) {
        bool removed = false;
        for (int i = from; i + 1 < Line.Count(); ++i) {
            const T_Line_Point &c = Line.Vertex(i), &n = Line.Vertex(i + 1);
            if (PointDistance(c.x, c.y, n.x, n.y) < MinLength && RemoveShortSegment(Line, i)) {
                removed = true;
                // Segments ending before vertex i - 1 are as they were, so
                // the scan need not start over on an open line; on a
                // closed one the first and last segments also depend on
                // the vertices at the other end.
                from = Line.Closed() ? 0 : std::max(0, i - 2);
                break;
            }
        }
        if (!removed)
            break;
    }
}

void ReverseLine(T_Line& Line)
{
    std::vector<T_Line_Point> v = Line.Vertices();
    std::reverse(v.begin(), v.end());
    Line.SetVertices(std::move(v));
}

T_Line* EllipseToLine(double X0, double Y0, double RX, double RY, double Angle)
{
    auto* line = new T_Line(X0, Y0, ActiveLayer, ActiveColor, ActiveLineCode, ActiveWidth);
    std::vector<T_Line_Point> v;
    v.reserve(37);
    const double c = std::cos(Angle), s = std::sin(Angle);
    for (int k = 0; k < 36; ++k) {
        const double t = k * 10.0 * M_PI / 180.0;
        const double a = RX * std::cos(t), b = RY * std::sin(t);
        v.emplace_back(a * c - b * s, a * s + b * c);
    }
    // The last vertex repeats the first exactly, so the line is closed.
    v.push_back(v.front());
    line->SetVertices(std::move(v));
    return line;
}
