#include "document/Globals.h"
#include "document/objects/Tarc.h"
#include "document/io/TextFile.h"
#include "document/objects/Tline.h"
#include "document/render/View.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <cmath>
#include <memory>
#include <numbers>

namespace {


// An arc about (xs, ys) of radius R from the azimuth Start counter-clockwise
// on the map to the azimuth End (radians, clockwise from north), given as
// the canvas gives arcs: the bounding square and two direction points.
std::unique_ptr<T_Arc> ArcAbout(double xs, double ys, double R, double Start, double End, double Width = 2.5,
                                int Code = 17, unsigned Layer = 3, TColor Color = 255)
{
    return std::make_unique<T_Arc>(xs - R, ys - R, xs + R, ys + R, xs + 2 * R * std::cos(Start),
                                   ys + 2 * R * std::sin(Start), xs + 2 * R * std::cos(End),
                                   ys + 2 * R * std::sin(End), Width, Code, Layer, Color);
}

class ArcTest : public GlobalStateTest {};

} // namespace

// A quarter of a circle of 10 m: 180 steps to the circle, 2 degrees each,
// Near(90 x 1.01 / 2) = 45 points running from the end direction clockwise
// to the start direction, the last exactly on it.
TEST_F(ArcTest, QuarterArcOfRadius10Gives45Points)
{
    // From the east (start) counter-clockwise to the north (end).
    const auto arc = ArcAbout(1000, 2000, 10, std::numbers::pi / 2, 0);
    const auto pts = arc->ArcPoints();
    ASSERT_EQ(pts.size(), 45u);
    EXPECT_NEAR(pts.front().X, 1010, 1e-9);
    EXPECT_NEAR(pts.front().Y, 2000, 1e-9);
    EXPECT_NEAR(pts.back().X, 1000, 1e-9);
    EXPECT_NEAR(pts.back().Y, 2010, 1e-9);
    const double chord = 2 * 10 * std::sin(std::numbers::pi / 180); // a 2-degree step
    for (std::size_t i = 0; i < pts.size(); ++i) {
        EXPECT_NEAR(std::hypot(pts[i].X - 1000, pts[i].Y - 2000), 10, 1e-9) << i;
        // Clockwise on the map: the azimuth grows.
        if (i > 0 && i + 1 < pts.size()) {
            EXPECT_NEAR(std::hypot(pts[i].X - pts[i - 1].X, pts[i].Y - pts[i - 1].Y), chord, 1e-9) << i;
        }
    }
}

// Equal directions give the full circle: N points whose last repeats the
// first; N is 180 up to a radius of 200 m and 360 above it. A tiny sweep
// still gives a chord.
TEST_F(ArcTest, PointCountsOfCirclesAndTinySweeps)
{
    struct Case {
        double R, Start, End;
        std::size_t Points;
        bool Closed;
    };
    const Case cases[] = {
        {10, 1.0, 1.0, 180, true},
        {200, 0.3, 0.3, 180, true},
        {200.001, 0.3, 0.3, 360, true},
        {5000, 4.0, 4.0, 360, true},
        {10, 0.5001, 0.5, 2, false},
        {500, 2.00001, 2.0, 2, false},
        // Three quarters: 270 x 1.01 / 1 = 272.7 -> 273 of 360.
        {300, 0, std::numbers::pi / 2, 273, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "R " << c.R << " from " << c.Start << " to " << c.End);
        const auto arc = ArcAbout(5600000, 7400000, c.R, c.Start, c.End);
        const auto pts = arc->ArcPoints();
        EXPECT_EQ(pts.size(), c.Points);
        const bool closed = std::fabs(pts.front().X - pts.back().X) < 1e-9
            && std::fabs(pts.front().Y - pts.back().Y) < 1e-9;
        EXPECT_EQ(closed, c.Closed);
    }
}

TEST_F(ArcTest, ToLineKeepsTheAttributesAndThePolyline)
{
    const auto arc = ArcAbout(100, 200, 10, std::numbers::pi / 2, 0, -3.5, 3540, 7, 0x00FF00);
    const std::unique_ptr<T_Line> line(arc->ToLine());
    EXPECT_EQ(line->LayerNumber, 7u);
    EXPECT_EQ(line->PColor, TColor(0x00FF00));
    EXPECT_EQ(line->LineCode, 3540);
    EXPECT_EQ(line->Width, 3.5);
    EXPECT_EQ(line->X, 0);
    EXPECT_EQ(line->Y, 0);
    const auto pts = arc->ArcPoints();
    ASSERT_EQ(line->Count(), int(pts.size()));
    for (int i = 0; i < line->Count(); ++i) {
        EXPECT_EQ(line->GetPoint(i).X, pts[std::size_t(i)].X);
        EXPECT_EQ(line->GetPoint(i).Y, pts[std::size_t(i)].Y);
    }
}

// The entity of a full circle is a CIRCLE, of an arc an ARC with its angles
// counter-clockwise from the east in degrees.
TEST_F(ArcTest, DxfEntities)
{
    const auto write = [](T_Arc& arc) {
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        TTextFile f(&buf);
        arc.ExportDxf(f);
        // The groups every entity shares stand between the name and the
        // entity's own groups.
        QStringList lines = QString::fromLatin1(buf.data()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        const qsizetype own = lines.indexOf(QStringLiteral(" 39"));
        return lines.mid(0, 2) + (own < 0 ? QStringList() : lines.mid(own));
    };
    const auto circle = ArcAbout(100, 200, 10, 1, 1);
    EXPECT_EQ(write(*circle), (QStringList{"  0", "CIRCLE", " 39", "0.25", " 10", "200.0000", " 20", "100.0000",
                                            " 40", "10.0000"}));
    // Start east (azimuth 90: 0 degrees in DXF), end north (90 degrees).
    const auto quarter = ArcAbout(100, 200, 10, std::numbers::pi / 2, 0);
    EXPECT_EQ(write(*quarter), (QStringList{"  0", "ARC", " 39", "0.25", " 10", "200.0000", " 20", "100.0000",
                                             " 40", "10.0000", " 50", "0.00000", " 51", "90.00000"}));
}

// Hits within 4 pixels of the circle, at 1:500 on 96 dpi at zoom 1.
TEST_F(ArcTest, SelectionNearTheCircle)
{
    MapViewport->Scale = 500;
    MapViewport->SetWindow(0, 0, 1);
    // The centre on a pixel's corner, the circle 10 m around it.
    const int row0 = -200, col0 = 100;
    const double xs = MapViewport->v2tx(row0), ys = MapViewport->v2ty(col0);
    const int rows = MapViewport->t2v(10);
    const auto arc = ArcAbout(xs, ys, MapViewport->v2t(rows), 1, 2);
    for (const auto& [d, hit] : {std::pair{0, true}, std::pair{3, true}, std::pair{-3, true},
                                 std::pair{5, false}, std::pair{-5, false}, std::pair{20, false}}) {
        EXPECT_EQ(arc->Selection(*MapViewport, col0, row0 - rows - d), hit) << d;
        EXPECT_EQ(arc->Selection(*MapViewport, col0 + rows + d, row0), hit) << d;
    }
}
