#pragma once
// The pixels of a polygon with integer vertices under alternate (even-odd)
// filling, as the toolkit's polygon regions take them: a pixel belongs when
// its top-left corner point lies inside, a corner on a left or top edge
// counting in and one on a right or bottom edge out. Found row by row into
// buffers kept from one polygon to the next, where a region allocates its
// rectangles anew for every polygon.
#include <QPoint>
#include <QRect>
#include <vector>

class TPolygonRows {
public:
    // Right is exclusive.
    struct Span {
        int Y, Left, Right;
    };

    // Regions of polygons much larger than this no longer cover the pixels
    // the rule above gives, so such polygons are refused.
    static constexpr int CoordinateLimit = 32767;

    // The spans of rows From to To (exclusive), left to right in each row
    // and rows in order, and the box of the pixels of all rows, those
    // outside [From, To) included. False, leaving nothing, when a vertex
    // lies beyond the limit: the region must then be built.
    bool Scan(const QPoint* Points, int Count, int From, int To);
    const std::vector<Span>& Spans() const { return spans_; }
    // As the region's bounding rectangle: empty when no pixel belongs.
    QRect Bounds() const { return bounds_; }

private:
    // The crossing of an edge with row Y is X0 + Q + (R > 0): the first
    // corner at or right of the edge, Q and R the whole part and the
    // remainder of the run so far over the edge's height.
    struct Edge {
        int Top, Bottom; // the rows it crosses: Top to Bottom, exclusive
        int X0, Q, R, Dy, StepQ, StepR;
    };
    std::vector<Edge> edges_;
    std::vector<int> active_; // indexes of edges_, crossing the row
    std::vector<int> xs_;
    std::vector<Span> spans_;
    QRect bounds_;
};
