// Traced lines with our own engine land on the centres of the ink's pixels:
// a synthetic raster with bars of ink one, three and five pixels wide at
// known rows and columns, traced, every vertex on the bar's centre line.
#include "support/TestSupport.h"

#include "document/Globals.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "raster/Bitmap.h"
#include "raster/TBmap.h"
#include "raster/vectorize/RouterLibrary.h"
#include "raster/vectorize/Vectorize.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class VectorisePixelCentres : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        SetRouterLibraryFolder(BinaryPath(QStringLiteral("bin")));
        QString reason;
        ASSERT_TRUE(LoadRouterLibrary(&reason)) << reason.toStdString();
    }
    void TearDown() override
    {
        SetRouterLibraryFolder(QString());
        GlobalStateTest::TearDown();
    }
};

// Ink from row r0 to r1 and column c0 to c1, both ends included.
struct Bar {
    int r0, r1, c0, c1;
    bool Horizontal() const { return c1 - c0 > r1 - r0; }
};

} // namespace

TEST_F(VectorisePixelCentres, TracedVerticesLieOnTheInksCentre)
{
    // 300 x 200 pixels, 0.1 m a pixel, upper-left corner X 1000, Y 500.
    const int width = 300, height = 200;
    const double pixel = 0.1, cornerX = 1000, cornerY = 500;
    const std::vector<Bar> bars = {
        {60, 62, 30, 270},   // three rows: centre row 61
        {140, 140, 30, 270}, // one row
        {80, 120, 100, 104}, // five columns: centre column 102
        {80, 120, 200, 200}, // one column
    };
    auto* picture = new TBitmap;
    ASSERT_TRUE(picture->Create(width, height, 8));
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            picture->SetRawPixel(c, r, 255);
    for (const Bar& b : bars)
        for (int r = b.r0; r <= b.r1; ++r)
            for (int c = b.c0; c <= b.c1; ++c)
                picture->SetRawPixel(c, r, 0);
    auto* raster = new T_BitMap(cornerX, cornerY, height * pixel, width * pixel, picture, 0, clWhite);
    MapObjects->Add(raster);

    ASSERT_EQ(TraceRaster(*raster, TVectOptions{}), int(bars.size()));
    std::vector<int> found(bars.size(), 0);
    for (int i = 0; i < MapObjects->Count(); ++i) {
        if (MapObjects->GetItems(i)->TypeTag() != otLine)
            continue;
        const auto* line = static_cast<const T_Line*>(MapObjects->GetItems(i));
        for (int k = 0; k < line->Count(); ++k) {
            const T_Real_Point p = line->GetPoint(k);
            // Back to pixels, continuous: the centre of pixel (c, r) is at
            // (c + 0.5, r + 0.5).
            const double col = (p.Y - cornerY) / pixel, row = (cornerX - p.X) / pixel;
            bool on = false;
            for (size_t b = 0; b < bars.size(); ++b) {
                const Bar& bar = bars[b];
                const double centreRow = (bar.r0 + bar.r1 + 1) / 2.0, centreCol = (bar.c0 + bar.c1 + 1) / 2.0;
                // Across the bar within 0.1 px of its centre; along it the
                // traced ends may stop or run on by a pixel.
                const bool inside = bar.Horizontal()
                    ? std::fabs(row - centreRow) <= 0.1 && col >= bar.c0 - 1.5 && col <= bar.c1 + 2.5
                    : std::fabs(col - centreCol) <= 0.1 && row >= bar.r0 - 1.5 && row <= bar.r1 + 2.5;
                if (inside) {
                    on = true;
                    ++found[b];
                }
            }
            EXPECT_TRUE(on) << "vertex " << k << " at column " << col << ", row " << row << " is on no bar's centre";
        }
    }
    for (size_t b = 0; b < bars.size(); ++b)
        EXPECT_GE(found[b], 2) << "bar " << b;
}

namespace {

// Pixel (column, row) as the engine's picture holds it.
struct Px {
    int c, r;
};

// The pixels of a straight stroke from A to B, both ends inked (Bresenham),
// each widened to a square of Width pixels around it.
void Stroke(TBitmap& Picture, Px A, Px B, int Width)
{
    const int dx = std::abs(B.c - A.c), dy = std::abs(B.r - A.r);
    const int sx = B.c > A.c ? 1 : -1, sy = B.r > A.r ? 1 : -1;
    int err = dx - dy, c = A.c, r = A.r;
    const int h = Width / 2;
    for (;;) {
        for (int y = r - h; y <= r + h; ++y)
            for (int x = c - h; x <= c + h; ++x)
                Picture.SetRawPixel(x, y, 0);
        if (c == B.c && r == B.r)
            break;
        const int e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            c += sx;
        }
        if (e2 < dx) {
            err += dx;
            r += sy;
        }
    }
}

double SegmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / l2, 0.0, 1.0) : 0;
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

} // namespace

// Corners, junctions and lines of every slope come back on the centres of
// their pixels: an L, a T, a rectangle, a crossing, diagonals at 45 degrees,
// shallow and steep slopes, a zigzag and sharp corners, one pixel wide,
// each traced alone. Every
// drawn vertex has a traced vertex within half a pixel, and the traced and
// drawn lines lie within half a pixel of each other both ways. Strokes
// three and five pixels wide keep their corners of 70 degrees and more
// inside, and their junctions, there too.
TEST_F(VectorisePixelCentres, CornersJunctionsAndSlopesComeBackOnTheirPixels)
{
    struct Shape {
        const char* Name;
        std::vector<std::vector<Px>> Lines;
        // The widest pen the shape is drawn with.
        int MaxPen = 5;
    };
    const std::vector<Shape> shapes = {
        {"L", {{{20, 20}, {20, 120}, {150, 120}}}},
        {"T", {{{20, 40}, {180, 40}}, {{100, 40}, {100, 150}}}},
        {"rectangle", {{{30, 30}, {130, 30}, {130, 100}, {30, 100}, {30, 30}}}},
        {"crossing", {{{20, 80}, {180, 80}}, {{90, 15}, {90, 150}}}},
        {"diagonal 45", {{{20, 20}, {120, 120}}}},
        {"diagonal -45", {{{20, 140}, {140, 20}}}},
        {"slope 1:3", {{{20, 20}, {170, 70}}}},
        {"slope 2:7", {{{15, 140}, {155, 100}}}},
        {"slope 5:2", {{{40, 10}, {90, 135}}}},
        // Steep slopes whose last pixels step sideways just before the end.
        {"slope -43:10", {{{10, 150}, {30, 64}}}},
        {"slope -122:27", {{{10, 150}, {37, 28}}}},
        {"slope 17:4", {{{10, 10}, {30, 95}}}},
        {"bend", {{{20, 20}, {170, 60}, {120, 140}}}},
        {"zigzag", {{{20, 20}, {70, 70}, {120, 20}, {180, 100}}}},
        // Sharp corners (65 and 52 degrees inside). Drawn thick, their
        // strokes overlap into a wedge whose skeleton cuts the corner.
        {"sharp corner 65", {{{103, 128}, {100, 100}, {47, 133}}}, 1},
        {"sharp corner 52", {{{65, 66}, {100, 100}, {106, 47}}}, 1},
    };
    const int width = 200, height = 160;
    const double pixel = 0.1, cornerX = 1000, cornerY = 500;
    for (const int pen : {1, 3, 5}) {
        for (const Shape& shape : shapes) {
            if (pen > shape.MaxPen)
                continue;
            SCOPED_TRACE(std::string(shape.Name) + ", pen " + std::to_string(pen));
            auto* picture = new TBitmap;
            ASSERT_TRUE(picture->Create(width, height, 8));
            for (int r = 0; r < height; ++r)
                for (int c = 0; c < width; ++c)
                    picture->SetRawPixel(c, r, 255);
            for (const auto& line : shape.Lines)
                for (size_t k = 1; k < line.size(); ++k)
                    Stroke(*picture, line[k - 1], line[k], pen);
            auto* raster = new T_BitMap(cornerX, cornerY, height * pixel, width * pixel, picture, 0, clWhite);
            MapObjects->Add(raster);
            // The lines of the shapes before stay in the map, ahead of these.
            const int before = MapObjects->Count();
            ASSERT_GT(TraceRaster(*raster, TVectOptions{}), 0);

            // Traced vertices back in pixels, continuous: the centre of
            // pixel (c, r) is at (c + 0.5, r + 0.5).
            std::vector<std::vector<std::pair<double, double>>> traced;
            for (int i = before; i < MapObjects->Count(); ++i) {
                if (MapObjects->GetItems(i)->TypeTag() != otLine)
                    continue;
                const auto* line = static_cast<const T_Line*>(MapObjects->GetItems(i));
                traced.emplace_back();
                for (int k = 0; k < line->Count(); ++k) {
                    const T_Real_Point p = line->GetPoint(k);
                    traced.back().push_back({(p.Y - cornerY) / pixel - 0.5, (cornerX - p.X) / pixel - 0.5});
                }
            }
            auto nearestVertex = [&](double c, double r) {
                double best = 1e9;
                for (const auto& l : traced)
                    for (auto [x, y] : l)
                        best = std::min(best, std::hypot(x - c, y - r));
                return best;
            };
            auto toTraced = [&](double c, double r) {
                double best = 1e9;
                for (const auto& l : traced)
                    for (size_t k = 1; k < l.size(); ++k)
                        best = std::min(best, SegmentDistance(c, r, l[k - 1].first, l[k - 1].second, l[k].first,
                                                              l[k].second));
                return best;
            };
            auto toDrawn = [&](double c, double r) {
                double best = 1e9;
                for (const auto& l : shape.Lines)
                    for (size_t k = 1; k < l.size(); ++k)
                        best = std::min(best, SegmentDistance(c, r, l[k - 1].c, l[k - 1].r, l[k].c, l[k].r));
                return best;
            };
            // Corners and junctions: a drawn vertex inside a line, or the
            // end of one line on another.
            for (const auto& line : shape.Lines)
                for (size_t k = 0; k < line.size(); ++k) {
                    const Px v = line[k];
                    const bool closed = line.front().c == line.back().c && line.front().r == line.back().r;
                    const bool free = (k == 0 || k + 1 == line.size()) && !closed && [&] {
                               for (const auto& other : shape.Lines)
                                   if (&other != &line)
                                       for (size_t j = 1; j < other.size(); ++j)
                                           if (SegmentDistance(v.c, v.r, other[j - 1].c, other[j - 1].r,
                                                               other[j].c, other[j].r) < 0.01)
                                               return false;
                               return true;
                           }();
                    // A wider pen's ink runs on past a free end by half
                    // its width; the one-pixel pen's end is the pixel.
                    if (free && pen > 1)
                        continue;
                    EXPECT_LE(nearestVertex(v.c, v.r), 0.5) << "drawn vertex " << v.c << "," << v.r;
                }
            if (pen > 1)
                continue;
            // Both ways along the lines, a point every tenth of a pixel.
            double worst = 0;
            for (const auto& line : shape.Lines)
                for (size_t k = 1; k < line.size(); ++k)
                    for (int s = 0; s <= 1000; ++s) {
                        const double t = s / 1000.0;
                        worst = std::max(worst, toTraced(line[k - 1].c + t * (line[k].c - line[k - 1].c),
                                                         line[k - 1].r + t * (line[k].r - line[k - 1].r)));
                    }
            EXPECT_LE(worst, 0.5) << "drawn line off the traced one";
            worst = 0;
            for (const auto& l : traced)
                for (size_t k = 1; k < l.size(); ++k)
                    for (int s = 0; s <= 1000; ++s) {
                        const double t = s / 1000.0;
                        worst = std::max(worst, toDrawn(l[k - 1].first + t * (l[k].first - l[k - 1].first),
                                                        l[k - 1].second + t * (l[k].second - l[k - 1].second)));
                    }
            EXPECT_LE(worst, 0.5) << "traced line off the drawn one";
        }
    }
}
