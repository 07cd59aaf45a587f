/*
 * Turns a polygon into spans of pixels with a sweep down the rows. Edges that are not horizontal
 * are sorted by their top row, join the active list when the sweep reaches them and leave it at
 * their bottom row. Each active edge carries its crossing from row to row in integers, and the
 * crossings of a row, once sorted, are paired into spans. The buffers are members reused by the
 * next Scan, which overwrites the spans and box of the last.
 */
#include "document/render/PolygonRows.h"

#include <algorithm>
#include <climits>

bool TPolygonRows::Scan(const QPoint* Points, int Count, int From, int To)
{
    spans_.clear();
    edges_.clear();
    active_.clear();
    bounds_ = QRect();
    if (Count <= 0 || !Points)
        return true;
    const auto within = [](int v) { return v >= -CoordinateLimit && v <= CoordinateLimit; };
    for (int i = 0; i < Count; ++i) {
        if (!within(Points[i].x()) || !within(Points[i].y()))
            return false;
    }
    // A region of fewer than three points is empty.
    if (Count < 3)
        return true;
    for (int i = 0; i < Count; ++i) {
        QPoint a = Points[i], b = Points[i + 1 < Count ? i + 1 : 0];
        if (a.y() == b.y())
            continue; // a horizontal edge only bounds rows the others start or end
        if (a.y() > b.y())
            std::swap(a, b);
        Edge e;
        e.Top = a.y();
        e.Bottom = b.y();
        e.X0 = a.x();
        e.Q = 0;
        e.R = 0;
        e.Dy = b.y() - a.y();
        const int dx = b.x() - a.x();
        // Floor division, so that the remainder stays in [0, Dy).
        e.StepQ = dx / e.Dy - (dx % e.Dy < 0 ? 1 : 0);
        // With dx = -7 and Dy = 3 the step is StepQ = -3 and StepR = 2, since -3 * 3 + 2 = -7.
        e.StepR = dx - e.StepQ * e.Dy;
        edges_.push_back(e);
    }
    if (edges_.empty())
        return true;
    std::sort(edges_.begin(), edges_.end(), [](const Edge& l, const Edge& r) { return l.Top < r.Top; });

    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
    std::size_t next = 0;
    for (int y = edges_.front().Top; next < edges_.size() || !active_.empty(); ++y) {
        // Edges ending above this row leave; those starting on it join.
        active_.erase(std::remove_if(active_.begin(), active_.end(),
                                     [this, y](int i) { return edges_[std::size_t(i)].Bottom <= y; }),
                      active_.end());
        while (next < edges_.size() && edges_[next].Top == y)
            active_.push_back(int(next++));
        if (active_.empty())
            continue;
        xs_.clear();
        for (int i : active_) {
            Edge& e = edges_[std::size_t(i)];
            // An edge from X0 = 10 with that step crosses at 10, 7.67 and 5.33, and gives 10, 8
            // and 6. The step is taken after the crossing is stored, so an edge's top row uses X0
            // itself.
            xs_.push_back(e.X0 + e.Q + (e.R > 0));
            e.Q += e.StepQ;
            e.R += e.StepR;
            if (e.R >= e.Dy) {
                e.R -= e.Dy;
                ++e.Q;
            }
        }
        // Few crossings per row, nearly in order from the row before.
        for (std::size_t i = 1; i < xs_.size(); ++i) {
            const int v = xs_[i];
            std::size_t j = i;
            for (; j > 0 && xs_[j - 1] > v; --j)
                xs_[j] = xs_[j - 1];
            xs_[j] = v;
        }
        // Rows outside [From, To) are still swept: the edges must be stepped through them, and
        // their pixels count towards the box.
        const bool kept = y >= From && y < To;
        bool any = false;
        for (std::size_t i = 0; i + 1 < xs_.size(); i += 2) {
            const int l = xs_[i], r = xs_[i + 1];
            if (l == r)
                continue;
            any = true;
            left = std::min(left, l);
            right = std::max(right, r);
            if (!kept)
                continue;
            // Spans that touch are joined, so the spans of a row are disjoint with a gap between
            // them.
            if (!spans_.empty() && spans_.back().Y == y && spans_.back().Right == l)
                spans_.back().Right = r;
            else
                spans_.push_back({y, l, r});
        }
        if (any) {
            top = std::min(top, y);
            bottom = y;
        }
    }
    // When no row had a pixel, left is still INT_MAX and the box stays empty.
    if (left < right)
        bounds_ = QRect(left, top, right - left, bottom - top + 1);
    return true;
}
