#include "document/render/GlyphOutline.h"

#include <algorithm>
#include <cmath>

namespace {

// How far a flattened curve may stray from the curve, in the path's units
// (pixels for a glyph at its size): well under what moves a pixel centre
// across an edge.
constexpr double Tolerance = 0.05;
// Pieces of one curve at most, however large it is.
constexpr int MostPieces = 256;

// An edge that crosses pixel-centre rows [Row0, Row1), at X on the centre
// of Row0 and Slope pixels across per row down; Dir +1 going down.
struct Edge {
    double X;
    double Slope;
    int Row0;
    int Row1;
    int Dir;
};

struct Crossing {
    double X;
    int Dir;
};

// Floor and ceiling of a value well within int's range (the outline's
// points are checked against a limit first), without the library's calls:
// a turned glyph's ink is made for every new turn of every glyph, and
// these ran several times per point and edge.
inline int FloorOf(double X)
{
    const int i = int(X);
    return i > X ? i - 1 : i;
}

inline int CeilOf(double X)
{
    const int i = int(X);
    return i < X ? i + 1 : i;
}

// The first pixel whose centre is at or right of X.
inline int FirstCentreFrom(double X)
{
    return CeilOf(X - 0.5);
}

void AddCubic(std::vector<QPointF>& Points, QPointF P0, QPointF P1, QPointF P2, QPointF P3)
{
    // The number of pieces that keeps a cubic within the tolerance of its
    // chords, from its largest second difference.
    const QPointF d1 = P0 - 2 * P1 + P2, d2 = P1 - 2 * P2 + P3;
    const double m = std::max(std::hypot(d1.x(), d1.y()), std::hypot(d2.x(), d2.y()));
    const double wanted = std::ceil(std::sqrt(0.75 * m / Tolerance));
    const int n = std::isfinite(wanted) ? std::clamp(int(wanted), 1, MostPieces) : 1;
    for (int i = 1; i <= n; ++i) {
        const double t = double(i) / n, s = 1 - t;
        Points.push_back(s * s * s * P0 + 3 * s * s * t * P1 + 3 * s * t * t * P2 + t * t * t * P3);
    }
}

} // namespace

TGlyphOutline::TGlyphOutline(const QPainterPath& Path)
    : winding_(Path.fillRule() == Qt::WindingFill)
{
    std::uint32_t start = 0;
    const auto close = [&] {
        // A contour of fewer than three points encloses nothing.
        if (points_.size() - start < 3)
            points_.resize(start);
        else
            ends_.push_back(std::uint32_t(points_.size()));
        start = std::uint32_t(points_.size());
    };
    const int n = Path.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = Path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            close();
            points_.push_back(e);
            break;
        case QPainterPath::LineToElement:
            if (points_.size() == start)
                points_.push_back(QPointF(0, 0));
            points_.push_back(e);
            break;
        case QPainterPath::CurveToElement:
            if (i + 2 >= n)
                break;
            if (points_.size() == start)
                points_.push_back(QPointF(0, 0));
            AddCubic(points_, points_.back(), e, Path.elementAt(i + 1), Path.elementAt(i + 2));
            i += 2;
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    close();
    for (const QPointF& p : points_)
        if (!std::isfinite(p.x()) || !std::isfinite(p.y())) {
            points_.clear();
            ends_.clear();
            return;
        }
}

bool TGlyphOutline::Spans(const QTransform& Map, int Limit, std::vector<Span>& Out) const
{
    if (points_.empty())
        return true;
    // Points within it keep a 1/64 pixel in an int.
    Limit = std::min(Limit, 1 << 24);
    const double m11 = Map.m11(), m12 = Map.m12(), m21 = Map.m21(), m22 = Map.m22(), dx = Map.dx(), dy = Map.dy();
    thread_local std::vector<QPointF> mapped;
    thread_local std::vector<Edge> edges;
    thread_local std::vector<Crossing> crossings;
    mapped.resize(points_.size());
    for (std::size_t i = 0; i < points_.size(); ++i) {
        const QPointF p = points_[i];
        const double x = m11 * p.x() + m21 * p.y() + dx, y = m12 * p.x() + m22 * p.y() + dy;
        // Also false for a map that makes them not numbers.
        if (!(std::fabs(x) <= Limit && std::fabs(y) <= Limit))
            return false;
        // On the 1/64 pixel grid the painter's rasteriser works on, so
        // that an outline it would fill gives the same pixels here.
        mapped[i] = QPointF(FloorOf(x * 64 + 0.5) / 64.0, FloorOf(y * 64 + 0.5) / 64.0);
    }
    edges.clear();
    std::uint32_t start = 0;
    for (const std::uint32_t end : ends_) {
        for (std::uint32_t i = start; i < end; ++i) {
            QPointF a = mapped[i], b = mapped[i + 1 < end ? i + 1 : start];
            if (a.y() == b.y())
                continue;
            int dir = 1;
            if (a.y() > b.y()) {
                std::swap(a, b);
                dir = -1;
            }
            const int row0 = FirstCentreFrom(a.y()), row1 = FirstCentreFrom(b.y());
            if (row0 >= row1)
                continue;
            const double slope = (b.x() - a.x()) / (b.y() - a.y());
            edges.push_back({a.x() + (row0 + 0.5 - a.y()) * slope, slope, row0, row1, dir});
        }
        start = end;
    }
    if (edges.empty())
        return true;
    // The edges by the row they start on (a glyph spans few rows).
    int firstRow = edges.front().Row0, lastRow = edges.front().Row1;
    for (const Edge& e : edges) {
        firstRow = std::min(firstRow, e.Row0);
        lastRow = std::max(lastRow, e.Row1);
    }
    thread_local std::vector<std::uint32_t> starts;
    thread_local std::vector<Edge> byRow;
    starts.assign(std::size_t(lastRow - firstRow) + 2, 0);
    for (const Edge& e : edges)
        ++starts[std::size_t(e.Row0 - firstRow) + 1];
    for (std::size_t r = 1; r < starts.size(); ++r)
        starts[r] += starts[r - 1];
    byRow.resize(edges.size());
    for (const Edge& e : edges)
        byRow[starts[std::size_t(e.Row0 - firstRow)]++] = e;
    // starts[r] is now where row r + 1's edges begin.
    const std::size_t firstNew = Out.size();
    std::size_t next = 0;
    thread_local std::vector<Edge> active;
    active.clear();
    for (int row = firstRow; row < lastRow; ++row) {
        const std::size_t end = starts[std::size_t(row - firstRow)];
        for (; next < end; ++next)
            active.push_back(byRow[next]);
        // The edges that still cross the row stay, in place at the front;
        // their crossings sorted as they come (a row has a few).
        std::size_t kept = 0;
        crossings.clear();
        for (const Edge& e : active) {
            if (e.Row1 <= row)
                continue;
            const Crossing c{e.X + (row - e.Row0) * e.Slope, e.Dir};
            crossings.push_back(c);
            for (std::size_t k = crossings.size() - 1; k > 0 && crossings[k - 1].X > c.X; --k)
                std::swap(crossings[k - 1], crossings[k]);
            active[kept++] = e;
        }
        active.resize(kept);
        int wind = 0;
        double from = 0;
        for (const Crossing& c : crossings) {
            const bool wasIn = winding_ ? wind != 0 : (wind & 1) != 0;
            wind += c.Dir;
            const bool isIn = winding_ ? wind != 0 : (wind & 1) != 0;
            if (!wasIn && isIn) {
                from = c.X;
            } else if (wasIn && !isIn) {
                const int x0 = FirstCentreFrom(from), x1 = FirstCentreFrom(c.X);
                if (x0 >= x1)
                    continue;
                if (Out.size() > firstNew && Out.back().Y == row && Out.back().X1 >= x0)
                    Out.back().X1 = std::max(Out.back().X1, x1);
                else
                    Out.push_back({row, x0, x1});
            }
        }
    }
    return true;
}
