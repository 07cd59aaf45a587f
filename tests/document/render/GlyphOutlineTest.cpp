// The pixels of an outline at a turn are those whose centres it covers:
// checked against the winding number of each pixel centre in the exact
// shape (polygons, a circle), and against the painter's own filling of a
// glyph's outline.
#include "document/render/GlyphOutline.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using TPolygon = std::vector<QPointF>;
using TPixels = std::set<std::pair<int, int>>;

// Rows ascending, each row's spans ascending, not empty, touching ones
// joined; the pixels they set.
TPixels PixelsOf(const std::vector<TGlyphOutline::Span>& Spans)
{
    TPixels pixels;
    for (std::size_t i = 0; i < Spans.size(); ++i) {
        const TGlyphOutline::Span& s = Spans[i];
        // Spans are half open: X0 is set, X1 is not. Equal ends would be an empty span, which must
        // not be reported.
        EXPECT_LT(s.X0, s.X1);
        if (i > 0) {
            const TGlyphOutline::Span& p = Spans[i - 1];
            // The comparison of X1 with X0 is strict, so spans 0 to 5 and 5 to 8 on one row fail
            // here: they should have come as 0 to 8.
            EXPECT_TRUE(p.Y < s.Y || (p.Y == s.Y && p.X1 < s.X0)) << "span " << i;
        }
        for (int x = s.X0; x < s.X1; ++x)
            pixels.insert({x, s.Y});
    }
    return pixels;
}

// Projects P onto the line through A and B, clamps the foot to the segment and measures from
// there. When A and B coincide, t stays 0, which avoids dividing by zero and gives the distance to
// A.
double DistanceToSegment(QPointF P, QPointF A, QPointF B)
{
    const QPointF d = B - A;
    const double len2 = QPointF::dotProduct(d, d);
    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(P - A, d) / len2, 0.0, 1.0) : 0;
    const QPointF q = A + t * d - P;
    return std::hypot(q.x(), q.y());
}

// The winding number of P in the closed polygons.
int Winding(const std::vector<TPolygon>& Polygons, QPointF P)
{
    int w = 0;
    for (const TPolygon& poly : Polygons)
        for (std::size_t i = 0; i < poly.size(); ++i) {
            // The modulo joins the last point back to the first, so polygons are listed without
            // repeating their start.
            const QPointF a = poly[i], b = poly[(i + 1) % poly.size()];
            // The sign tells which side of the edge P lies on; together with the tests below, only
            // edges to the right of P count, +1 where y grows along the edge and -1 where it
            // falls. One end of the y range is open, so a corner level with P is not counted
            // twice, and horizontal edges count for nothing.
            const double side = (b.x() - a.x()) * (P.y() - a.y()) - (P.x() - a.x()) * (b.y() - a.y());
            if (a.y() <= P.y() && b.y() > P.y() && side > 0)
                ++w;
            else if (a.y() > P.y() && b.y() <= P.y() && side < 0)
                --w;
        }
    return w;
}

// Compares the spans with Inside at every pixel centre of the box, except
// where the centre is within Margin of the shape's edge (Edge gives that
// distance): the outline's points lie on a 1/64 pixel grid.
void ExpectPixels(const TPixels& Got, QRect Box, const std::function<bool(QPointF)>& Inside,
                  const std::function<double(QPointF)>& Edge, double Margin, const std::string& What)
{
    int compared = 0, inside = 0;
    for (int y = Box.top(); y <= Box.bottom(); ++y)
        for (int x = Box.left(); x <= Box.right(); ++x) {
            // Pixel x,y covers x to x + 1 and y to y + 1, so its centre lies half a pixel in.
            const QPointF c(x + 0.5, y + 0.5);
            const bool set = Got.count({x, y}) > 0;
            if (Edge(c) < Margin)
                continue;
            ++compared;
            inside += Inside(c);
            EXPECT_EQ(set, Inside(c)) << What << " pixel " << x << "," << y;
        }
    // The loop above visits only the box, so stray pixels beyond it have to be looked for
    // separately.
    for (const auto& [x, y] : Got)
        EXPECT_TRUE(Box.contains(x, y)) << What << " pixel " << x << "," << y << " outside the shape's box";
    // Keeps the test from passing on next to nothing: enough centres must lie inside, and some of
    // those compared must lie outside.
    EXPECT_GT(inside, 10) << What;
    EXPECT_GT(compared, inside) << What;
}

// Qt applies the left factor first: the shape turns about its own origin and is then moved to At.
// Swapping the factors would swing At around the origin too.
QTransform Placed(double Degrees, QPointF At)
{
    QTransform t;
    t.rotate(Degrees);
    return t * QTransform::fromTranslate(At.x(), At.y());
}

TEST(GlyphOutline, PolygonsAtEveryTurnSetThePixelsWhoseCentresTheyCover)
{
    // At turn 0 and moved by 30.25, 27.75, this covers x 30.55 to 45.95 and y 27.95 to 37.25, so
    // columns 31 to 45 and rows 28 to 36 are set. Column 30, with its centre at 30.5, misses by
    // 0.05, more than the margin, and so must stay clear.
    const TPolygon rectangle{{0.3, 0.2}, {15.7, 0.2}, {15.7, 9.5}, {0.3, 9.5}};
    const TPolygon outer{{0, 0}, {14, 0}, {14, 14}, {0, 14}};
    // Running against the outer square, it brings the winding inside to 1 - 1 = 0, a hole under
    // both rules. The same square run the other way gives 2: filled by winding, a hole by
    // odd-even.
    const TPolygon innerReversed{{4, 4}, {4, 10.5}, {10.5, 10.5}, {10.5, 4}};
    const TPolygon innerSame{{4, 4}, {10.5, 4}, {10.5, 10.5}, {4, 10.5}};
    const TPolygon overlapping{{7, 7}, {20, 7}, {20, 20}, {7, 20}};
    // Crosses itself: its middle winds twice.
    const TPolygon star{{10, 0}, {15.9, 18.1}, {0.5, 6.9}, {19.5, 6.9}, {4.1, 18.1}};
    const struct {
        const char* name;
        std::vector<TPolygon> polygons;
    } shapes[] = {
        {"rectangle", {rectangle}},
        {"frame", {outer, innerReversed}},
        {"square in a square", {outer, innerSame}},
        {"overlapping squares", {outer, overlapping}},
        {"star", {star}},
    };
    // At 0 and 270 degrees the squares' sides stay level or upright; at 0.1 the rectangle's long
    // sides climb only about 0.03 pixel over their length.
    const double turns[] = {0, 30, 145.5, 270, -45, 0.1};
    for (const auto& shape : shapes)
        for (const Qt::FillRule rule : {Qt::WindingFill, Qt::OddEvenFill})
            for (const double turn : turns) {
                QPainterPath path;
                path.setFillRule(rule);
                for (const TPolygon& poly : shape.polygons) {
                    path.moveTo(poly[0]);
                    for (std::size_t i = 1; i < poly.size(); ++i)
                        path.lineTo(poly[i]);
                    path.closeSubpath();
                }
                const QTransform map = Placed(turn, QPointF(30.25, 27.75));
                // The expected answer comes from the corners mapped in floating point, independent
                // of the spans being tested.
                std::vector<TPolygon> mapped;
                for (const TPolygon& poly : shape.polygons) {
                    mapped.emplace_back();
                    for (const QPointF& p : poly)
                        mapped.back().push_back(map.map(p));
                }
                std::vector<TGlyphOutline::Span> spans;
                ASSERT_TRUE(TGlyphOutline(path).Spans(map, 1000, spans));
                const auto inside = [&](QPointF c) {
                    // The lowest bit tells odd from even for negative windings as well.
                    const int w = Winding(mapped, c);
                    return rule == Qt::WindingFill ? w != 0 : (w & 1) != 0;
                };
                const auto edge = [&](QPointF c) {
                    // Sides lying within another polygon count as edges too, so centres near them
                    // are skipped even where both sides are filled.
                    double d = std::numeric_limits<double>::max();
                    for (const TPolygon& poly : mapped)
                        for (std::size_t i = 0; i < poly.size(); ++i)
                            d = std::min(d, DistanceToSegment(c, poly[i], poly[(i + 1) % poly.size()]));
                    return d;
                };
                // The margin is two steps of the 1/64 grid. The box is that of the turned bounding
                // rectangle, so at a slant its corners supply pixels outside the shape.
                ExpectPixels(PixelsOf(spans), map.mapRect(path.boundingRect()).toAlignedRect(), inside, edge, 1.0 / 32,
                             std::string(shape.name) + (rule == Qt::WindingFill ? ", winding" : ", odd-even")
                                 + ", turn " + std::to_string(turn));
            }
}

TEST(GlyphOutline, CurvesAreFlattenedCloseToTheCurve)
{
    // A circle is four cubic curves; its flattening strays by at most a
    // twentieth of a pixel, and its points are on the 1/64 grid.
    const QPointF centre(40.3, 35.6);
    for (const double radius : {2.7, 9.3, 30.0})
        for (const double turn : {0.0, 33.0, 212.5}) {
            QPainterPath path;
            path.addEllipse(QPointF(0, 0), radius, radius);
            std::vector<TGlyphOutline::Span> spans;
            ASSERT_TRUE(TGlyphOutline(path).Spans(Placed(turn, centre), 1000, spans));
            // The circle is centred on the path's origin, so turning it leaves the exact shape
            // alone and moves only the points where the curves start and end.
            const auto distance = [&](QPointF c) { return std::hypot(c.x() - centre.x(), c.y() - centre.y()); };
            // The margin of 0.07 holds both errors together: 0.05 for flattening and 1/64, about
            // 0.016, for the grid.
            ExpectPixels(
                PixelsOf(spans), QRectF(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius)).toAlignedRect(),
                [&](QPointF c) { return distance(c) < radius; },
                [&](QPointF c) { return std::fabs(distance(c) - radius); }, 0.07,
                "circle of " + std::to_string(radius) + " turned " + std::to_string(turn));
        }
}

TEST(GlyphOutline, GlyphsAreWhatThePainterFillsOfThem)
{
    // The painter flattens curves more coarsely, after turning them: a few
    // pixels at the edges differ, never more.
    int glyphs = 0, allInk = 0, allDiffering = 0;
    for (const char* face : {"DejaVu Sans", "Liberation Sans", "DejaVu Serif"})
        for (const int px : {9, 13, 24}) {
            QFont font(QString::fromLatin1(face));
            font.setPixelSize(px);
            font.setHintingPreference(QFont::PreferNoHinting);
            const QRawFont raw = QRawFont::fromFont(font);
            ASSERT_TRUE(raw.isValid()) << face;
            for (const quint32 glyph : raw.glyphIndexesForString(QString::fromUtf8("8gŁżW%&")))
                for (const double turn : {-30.0, 45.5, 101.7, 333.3}) {
                    const QTransform map = Placed(turn, QPointF(60, 60));
                    const QPainterPath path = raw.pathForGlyph(glyph);
                    // The glyph's origin goes to the middle, leaving 60 pixels in each direction
                    // for glyphs of at most 24 px at any turn; only pixels within the image are
                    // compared.
                    QImage painted(120, 120, QImage::Format_RGB32);
                    painted.fill(Qt::white);
                    {
                        // The inner block ends the painter before the image is read.
                        QPainter p(&painted);
                        // Without antialiasing a pixel is either painted black or left white, so
                        // the comparison with white below is exact.
                        p.setRenderHint(QPainter::Antialiasing, false);
                        p.setWorldTransform(map);
                        p.fillPath(path, Qt::black);
                    }
                    std::vector<TGlyphOutline::Span> spans;
                    ASSERT_TRUE(TGlyphOutline(path).Spans(map, 1000, spans));
                    const TPixels ours = PixelsOf(spans);
                    // Pixels differing either way are counted. With 23 inked pixels, 2 + 23 / 5 =
                    // 6 may differ.
                    int ink = 0, differing = 0;
                    for (int y = 0; y < painted.height(); ++y)
                        for (int x = 0; x < painted.width(); ++x) {
                            const bool set = painted.pixel(x, y) != qRgb(255, 255, 255);
                            ink += set;
                            differing += set != (ours.count({x, y}) > 0);
                        }
                    // A thin stroke's pixel may go either way on a small
                    // glyph.
                    EXPECT_LE(differing, 2 + ink / 5) << face << " " << px << " px, glyph " << glyph << ", turn "
                                                      << turn << ": " << differing << " of " << ink;
                    allInk += ink;
                    allDiffering += differing;
                    ++glyphs;
                }
        }
    // Three faces, three sizes, seven glyphs and four turns, 252 in all; a string yielding another
    // number of glyphs fails here.
    EXPECT_EQ(glyphs, 3 * 3 * 7 * 4);
    EXPECT_GT(allInk, 10000);
    // Over the whole run fewer than one pixel in forty may differ, much tighter than the allowance
    // for a single glyph: with 12000 inked, at most 299.
    EXPECT_LT(allDiffering * 40, allInk) << allDiffering << " of " << allInk;
}

TEST(GlyphOutline, FarOrBrokenOutlinesSetNothing)
{
    const std::vector<TGlyphOutline::Span> before{{3, 1, 2}};
    QPainterPath square;
    square.addRect(0, 0, 10, 10);
    // The first square below reaches from x 95 to 105, so only part of it passes the limit of 100,
    // yet the outline is refused whole.
    std::vector<TGlyphOutline::Span> spans = before;
    // Beyond the limit: nothing appended.
    EXPECT_FALSE(TGlyphOutline(square).Spans(QTransform::fromTranslate(95, 0), 100, spans));
    // NaN compares false with any limit, so a plain test for being too far would let it through;
    // it must be refused as well.
    EXPECT_FALSE(TGlyphOutline(square).Spans(QTransform::fromScale(std::nan(""), 1), 100, spans));
    ASSERT_EQ(spans.size(), 1u);
    // Within it: appended after what was there, the first row not joined
    // to it.
    ASSERT_TRUE(TGlyphOutline(square).Spans(QTransform::fromTranslate(-8, -7), 100, spans));
    // One span from before and one for each of the square's ten rows, -7 to 2. Negative
    // coordinates are kept, not clipped.
    ASSERT_EQ(spans.size(), 11u);
    EXPECT_EQ(spans[1].Y, -7);
    EXPECT_EQ(spans[1].X0, -8);
    EXPECT_EQ(spans[1].X1, 2);
    // Nothing to fill: no points, a line, points that are not numbers.
    QPainterPath line;
    line.moveTo(0, 0);
    line.lineTo(10, 10);
    QPainterPath broken;
    broken.moveTo(0, 0);
    // A single infinite point makes the whole outline empty, although the other points are finite.
    broken.lineTo(std::numeric_limits<double>::infinity(), 3);
    broken.lineTo(5, 5);
    for (const QPainterPath& path : {QPainterPath(), line, broken}) {
        const TGlyphOutline outline(path);
        EXPECT_TRUE(outline.IsEmpty());
        spans.clear();
        // Having nothing to fill counts as success, unlike an outline beyond the limit, which
        // returns false.
        EXPECT_TRUE(outline.Spans(QTransform(), 100, spans));
        EXPECT_TRUE(spans.empty());
    }
}

} // namespace
