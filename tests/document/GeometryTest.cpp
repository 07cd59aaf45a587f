#include "document/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <numbers>

namespace {

constexpr double Deg = std::numbers::pi / 180;

// Azimuth from north clockwise by atan2, the independent reading.
double Atan2Azimuth(double x1, double y1, double x2, double y2)
{
    double a = std::atan2(y2 - y1, x2 - x1);
    return a < 0 ? a + 2 * std::numbers::pi : a;
}

// Side of P relative to the direction A -> B on the map (X north, Y east):
// negative on the left.
double Side(double xa, double ya, double xb, double yb, double x, double y)
{
    return (xb - xa) * (y - ya) - (yb - ya) * (x - xa);
}

double InteriorAngle(double xv, double yv, double x1, double y1, double x2, double y2)
{
    const double ax = x1 - xv, ay = y1 - yv, bx = x2 - xv, by = y2 - yv;
    return std::acos((ax * bx + ay * by) / (std::hypot(ax, ay) * std::hypot(bx, by)));
}

} // namespace

TEST(Azimuth, QuadrantsAndAtan2)
{
    struct Case {
        double x2, y2, azimuth;
    } cases[] = {
        {10, 0, 0},             // north
        {10, 10, std::numbers::pi / 4},
        {0, 10, std::numbers::pi / 2},        // east
        {-10, 10, 3 * std::numbers::pi / 4},
        {-10, 0, std::numbers::pi},           // south
        {-10, -10, 5 * std::numbers::pi / 4},
        {0, -10, 3 * std::numbers::pi / 2},   // west
        {10, -10, 7 * std::numbers::pi / 4},
        {0, 0, 0},              // coincident
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AzimuthOfSegment(0, 0, c.x2, c.y2), c.azimuth, 1e-15) << c.x2 << " " << c.y2;

    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1000, 1000);
    for (int i = 0; i < 2000; ++i) {
        const double x1 = u(rng), y1 = u(rng), x2 = u(rng), y2 = u(rng);
        const double a = AzimuthOfSegment(x1, y1, x2, y2);
        EXPECT_GE(a, 0);
        EXPECT_LT(a, 2 * std::numbers::pi);
        EXPECT_NEAR(a, Atan2Azimuth(x1, y1, x2, y2), 1e-12);
    }
    EXPECT_DOUBLE_EQ(VectorAngle(0, 0), std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(VectorAngle(-1, 0), -std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(PointsAzimuth(QPoint(0, 0), QPoint(0, 10)), std::numbers::pi / 2);
}

TEST(AngleUnits, DmsAndGradsRoundTrips)
{
    // 90 degrees 30 minutes 30 seconds.
    const double r = AngleToRadians(0, 90.3030);
    EXPECT_NEAR(r, (90 + 30 / 60.0 + 30 / 3600.0) * Deg, 1e-10);
    EXPECT_NEAR(RadiansToAngle(0, r), 90.3030, 1e-6);
    EXPECT_NEAR(AngleToRadians(0, -90.3030), -r, 1e-15);
    EXPECT_NEAR(RadiansToAngle(0, -r), -90.3030, 1e-6);

    // Whole minutes whose double lies just below the typed value
    // (90.3 is 90.29999999999999716) still read as whole minutes.
    EXPECT_NEAR(AngleToRadians(0, 90.3), 90.5 * Deg, 1e-10);
    EXPECT_NEAR(AngleToRadians(0, 45.15), 45.25 * Deg, 1e-10);
    EXPECT_NEAR(AngleToRadians(0, 10.0059), (10 + 59 / 3600.0) * Deg, 1e-10);

    EXPECT_NEAR(RadiansToAngle(1, std::numbers::pi), 200, 1e-6);
    EXPECT_NEAR(AngleToRadians(1, 100), std::numbers::pi / 2, 1e-9);
    EXPECT_DOUBLE_EQ(AngleToRadians(5, 1.25), 1.25); // unknown unit: unchanged
    EXPECT_NEAR(RadiansToAngle(5, std::numbers::pi / 2), 90.0, 1e-6); // ... and D.MMSS back

    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-2 * std::numbers::pi, 2 * std::numbers::pi);
    for (int i = 0; i < 5000; ++i) {
        const double a = u(rng);
        const double dms = RadiansToAngle(0, a);
        // A well-formed D.MMSS value: minutes and seconds below 60.
        const double v = std::fabs(dms);
        const double mm = std::trunc((v - std::trunc(v)) * 100 + 1e-9);
        EXPECT_LT(mm, 60) << dms;
        EXPECT_LT((v * 100 - std::trunc(v * 100 + 1e-9)) * 100, 60.0 + 1e-6) << dms;
        // One step of 0.01 second at most, plus the rounding of the factors.
        EXPECT_NEAR(AngleToRadians(0, dms), a, 0.0101 / 3600 * Deg) << a;
        EXPECT_NEAR(AngleToRadians(1, RadiansToAngle(1, a)), a, 1e-14);
    }
}

TEST(ScreenAngle, Directions)
{
    const QPoint o(100, 100);
    struct Case {
        int dx, dy; // screen offsets, y down
        double degrees;
    } cases[] = {
        {10, 0, 0}, {10, -10, 45}, {0, -10, 90}, {-10, -10, 135}, {-10, 0, 180},
        {-10, 10, -135}, {0, 10, -90}, {10, 10, -45}, {0, 0, 0}, {-10, -20, 90 + std::atan(0.5) / Deg},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ScreenAngleDegrees(o, o + QPoint(c.dx, c.dy)), c.degrees, 1e-9) << c.dx << " " << c.dy;
}

TEST(AngleAtPoint, ClockwiseFromFirstToSecondDirection)
{
    EXPECT_DOUBLE_EQ(AngleAtPoint(0, 0, 10, 0, 20, 0), 0);             // same direction
    EXPECT_DOUBLE_EQ(AngleAtPoint(0, 0, 10, 0, 0, 10), std::numbers::pi / 2);        // east is 90 clockwise of north
    EXPECT_DOUBLE_EQ(AngleAtPoint(0, 0, 10, 0, 0, -10), 3 * std::numbers::pi / 2);
    EXPECT_NEAR(AngleAtPoint(0, 0, 10, 0, -10, 0), std::numbers::pi, 1e-15);

    struct Rec {
        double X, Y, Z;
    };
    EXPECT_DOUBLE_EQ(AngleAtPointRecords(Rec{1, 1, 5}, Rec{11, 1, 0}, Rec{1, 11, 0}), std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(PointsAngleAtPoint(QPoint(0, 0), QPoint(10, 0), QPoint(0, 10)), std::numbers::pi / 2);

    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-100, 100);
    for (int i = 0; i < 2000; ++i) {
        const double x1 = u(rng), y1 = u(rng), x2 = u(rng), y2 = u(rng), x3 = u(rng), y3 = u(rng);
        double expected = Atan2Azimuth(x1, y1, x3, y3) - Atan2Azimuth(x1, y1, x2, y2);
        if (expected < 0)
            expected += 2 * std::numbers::pi;
        const double got = AngleAtPoint(x1, y1, x2, y2, x3, y3);
        // Angles next to 0 and 2 pi are the same direction.
        EXPECT_NEAR(std::remainder(got - expected, 2 * std::numbers::pi), 0, 1e-9);
    }
}

TEST(Intersections, ForwardAndLinearRecoverAKnownPoint)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-500, 500);
    int tested = 0;
    while (tested < 500) {
        const double xa = 5000000 + u(rng), ya = 6500000 + u(rng);
        const double xb = 5000000 + u(rng), yb = 6500000 + u(rng);
        const double xp = 5000000 + u(rng), yp = 6500000 + u(rng);
        const double side = Side(xa, ya, xb, yb, xp, yp);
        const double ab = std::hypot(xb - xa, yb - ya);
        if (ab < 50 || std::fabs(side) / ab < 20)
            continue; // keep the triangles well shaped
        ++tested;
        // Both methods give the point on the left of A -> B; name the ends
        // so that P is there.
        double x1 = xa, y1 = ya, x2 = xb, y2 = yb;
        if (side > 0)
            std::swap(x1, x2), std::swap(y1, y2);
        const double alpha = InteriorAngle(x1, y1, x2, y2, xp, yp);
        const double beta = InteriorAngle(x2, y2, x1, y1, xp, yp);
        double x = 0, y = 0;
        ASSERT_TRUE(ForwardIntersection(x, y, x1, y1, alpha, x2, y2, beta));
        EXPECT_NEAR(x, xp, 1e-5);
        EXPECT_NEAR(y, yp, 1e-5);
        x = y = 0;
        ASSERT_TRUE(LinearIntersection(x, y, x1, y1, std::hypot(xp - x1, yp - y1), x2, y2, std::hypot(xp - x2, yp - y2)));
        EXPECT_NEAR(x, xp, 1e-5);
        EXPECT_NEAR(y, yp, 1e-5);
    }
}

TEST(Intersections, LinearIntersectionCases)
{
    double x = 0, y = 0;
    ASSERT_TRUE(LinearIntersection(x, y, 0, 0, 6, 0, 10, 8));
    EXPECT_NEAR(x, 4.8, 1e-12);
    EXPECT_NEAR(y, 3.6, 1e-12);

    struct Bad {
        double da, db;
    } bad[] = {{3, 4}, {20, 5}, {5, 20}};
    for (const Bad& b : bad) {
        x = 123, y = 456;
        EXPECT_FALSE(LinearIntersection(x, y, 0, 0, b.da, 0, 10, b.db)) << b.da << " " << b.db;
        EXPECT_EQ(x, 123);
        EXPECT_EQ(y, 456);
    }
    EXPECT_FALSE(LinearIntersection(x, y, 1, 1, 5, 1, 1, 5)); // A = B

    // Circles that just touch: the touching point, never a NaN.
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> u(-1000, 1000), f(0.05, 0.95);
    for (int i = 0; i < 2000; ++i) {
        const double xa = u(rng), ya = u(rng), xb = u(rng), yb = u(rng);
        const double c = PointDistance(xa, ya, xb, yb);
        const double da = c * f(rng);
        const double db = c - da;
        if (c > da + db)
            continue; // rounding put the sum below c: not touching any more
        ASSERT_TRUE(LinearIntersection(x, y, xa, ya, da, xb, yb, db));
        ASSERT_TRUE(std::isfinite(x) && std::isfinite(y));
        EXPECT_NEAR(x, xa + (xb - xa) * da / c, 1e-3);
        EXPECT_NEAR(y, ya + (yb - ya) * da / c, 1e-3);
    }
}

TEST(Intersections, ForwardIntersectionRejectsZeroAngles)
{
    double x = 1, y = 2;
    EXPECT_FALSE(ForwardIntersection(x, y, 0, 0, 0, 0, 10, 0.5));
    EXPECT_FALSE(ForwardIntersection(x, y, 0, 0, 0.5, 0, 10, 0));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    ASSERT_TRUE(ForwardIntersection(x, y, 0, 0, std::numbers::pi / 4, 0, 10, std::numbers::pi / 4));
    EXPECT_NEAR(x, 5, 1e-12);
    EXPECT_NEAR(y, 5, 1e-12);
}

TEST(Intersections, LinesByAnglesIncludingParallel)
{
    double x = 0, y = 0;
    ASSERT_TRUE(IntersectLinesByAngles(x, y, 0, 0, 0, 5, 5, std::numbers::pi / 2)); // north through O, east through (5,5)
    EXPECT_NEAR(x, 5, 1e-12);
    EXPECT_NEAR(y, 0, 1e-12);
    ASSERT_TRUE(IntersectLinesByAngles(x, y, 5, 5, std::numbers::pi / 2, 0, 0, 0)); // the first line along Y
    EXPECT_NEAR(x, 5, 1e-12);
    EXPECT_NEAR(y, 0, 1e-12);

    struct Parallel {
        double a1, a2;
    } parallel[] = {{0.3, 0.3}, {0.3, 0.3 + std::numbers::pi}, {0, std::numbers::pi}, {std::numbers::pi / 2, std::numbers::pi / 2}, {std::numbers::pi / 2, 3 * std::numbers::pi / 2}};
    for (const Parallel& p : parallel) {
        x = 7, y = 8;
        EXPECT_FALSE(IntersectLinesByAngles(x, y, 0, 0, p.a1, 10, 3, p.a2)) << p.a1 << " " << p.a2;
        EXPECT_EQ(x, 7);
        EXPECT_EQ(y, 8);
    }

    // Two lines through a known point, from points anywhere along them.
    std::mt19937 rng(13);
    std::uniform_real_distribution<double> u(-1000, 1000), a(0, 2 * std::numbers::pi);
    for (int i = 0; i < 2000; ++i) {
        const double px = 5000000 + u(rng), py = 6500000 + u(rng);
        const double a1 = a(rng), a2 = a(rng);
        if (std::fabs(std::sin(a1 - a2)) < 0.05)
            continue;
        const double s1 = u(rng), s2 = u(rng);
        ASSERT_TRUE(IntersectLinesByAngles(x, y, px + s1 * std::cos(a1), py + s1 * std::sin(a1), a1,
                                           px + s2 * std::cos(a2), py + s2 * std::sin(a2), a2));
        EXPECT_NEAR(x, px, 1e-5);
        EXPECT_NEAR(y, py, 1e-5);
    }
}

TEST(Segments, PointOnSegmentAndFoot)
{
    double x = 5, y = 0.0015;
    EXPECT_TRUE(PointOnSegment(x, y, 0, 0, 10, 0, 0.002));
    EXPECT_DOUBLE_EQ(x, 5);
    EXPECT_DOUBLE_EQ(y, 0); // moved onto the segment
    x = 5, y = 0.0025;
    EXPECT_FALSE(PointOnSegment(x, y, 0, 0, 10, 0, 0.002));
    EXPECT_DOUBLE_EQ(y, 0.0025);
    x = 10.003, y = 0;
    EXPECT_FALSE(PointOnSegment(x, y, 10, 0, 0, 0, 0.002)); // beyond the end, ends in either order
    x = 10.001, y = 0;
    EXPECT_TRUE(PointOnSegment(x, y, 10, 0, 0, 0, 0.002));
    // A segment shorter than the tolerance: near its start, not moved.
    x = 1.0005, y = 1.0005;
    EXPECT_TRUE(PointOnSegment(x, y, 1, 1, 1.001, 1, 0.002));
    EXPECT_DOUBLE_EQ(x, 1.0005);
    EXPECT_DOUBLE_EQ(y, 1.0005);

    x = 3, y = 7;
    FootOfPerpendicular(x, y, 0, 0, 10, 10);
    EXPECT_NEAR(x, 5, 1e-12);
    EXPECT_NEAR(y, 5, 1e-12);
    x = 30, y = 20;
    FootOfPerpendicular(x, y, 0, 0, 10, 0); // not clamped to the segment
    EXPECT_NEAR(x, 30, 1e-12);
    EXPECT_NEAR(y, 0, 1e-12);
    FootOfPerpendicular(x, y, 2, 3, 2.005, 3);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 3);
}

TEST(Segments, SegmentIntersectionCases)
{
    struct Case {
        double x1, y1, x2, y2, x3, y3, x4, y4;
        bool crosses;
        double x, y; // the point left in (X, Y)
    } cases[] = {
        {0, 0, 10, 10, 0, 10, 10, 0, true, 5, 5},
        {0, 0, 10, 0, 10, 0, 10, 5, true, 10, 0},           // common end point
        {0, 0, 10, 0, 5, 0, 15, 0, false, 0, 0},            // collinear overlap: parallel, P1
        {0, 0, 10, 0, 0, 1, 10, 1, false, 0, 0},            // parallel
        {0, 0, 10, 0, 10.001, -5, 10.001, 5, true, 10.001, 0}, // 0.001 beyond the end
        {0, 0, 10, 0, 10.003, -5, 10.003, 5, false, 10.003, 0}, // 0.003 beyond: the lines' crossing
        {5, 0.001, 5.001, 0.001, 0, 0, 10, 0, true, 5, 0},  // a tiny first segment on the second
        {0, 0, 10, 0, 4, 0.001, 4.001, 0.001, true, 4, 0},  // a tiny second segment on the first
        {5, 1, 5.001, 1, 0, 0, 10, 0, false, 5, 1},         // tiny and away: its line is parallel
    };
    for (const Case& c : cases) {
        double x = -1, y = -1;
        EXPECT_EQ(SegmentIntersection(x, y, c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4), c.crosses)
            << c.x1 << " " << c.y1 << " / " << c.x3 << " " << c.y3;
        EXPECT_NEAR(x, c.x, 1e-9);
        EXPECT_NEAR(y, c.y, 1e-9);
    }
}

TEST(Rects, OverlapAgreesWithIntervalTest)
{
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> u(0, 6);
    for (int i = 0; i < 20000; ++i) {
        int a = u(rng), b = u(rng), c = u(rng), d = u(rng), e = u(rng), f = u(rng), g = u(rng), h = u(rng);
        if (a > b) std::swap(a, b);
        if (c > d) std::swap(c, d);
        if (e > f) std::swap(e, f);
        if (g > h) std::swap(g, h);
        // Rectangle 1: X a..b, Y c..d; rectangle 2: X e..f, Y g..h.
        const bool expected = a <= f && e <= b && c <= h && g <= d;
        EXPECT_EQ(RectsOverlap(a, c, b, d, e, g, f, h), expected) << a << b << c << d << e << f << g << h;
    }
    EXPECT_TRUE(PointInRect(1, 2, 1, 1, 2, 2));
    EXPECT_FALSE(PointInRect(1, 2.0001, 1, 1, 2, 2));
}

TEST(SmallHelpers, SortWidenRotate)
{
    int a = 4, b = -2, c = 9, d = 0;
    SortFourIntegers(a, b, c, d);
    EXPECT_EQ(a, -2);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 4);
    EXPECT_EQ(d, 9);

    QRect r;
    r.setLeft(10), r.setRight(20), r.setBottom(5), r.setTop(15); // top holds the larger y
    WidenRectByPoint(r, QPoint(25, 2));
    WidenRectByPoint(r, QPoint(0, 30));
    EXPECT_EQ(r.left(), 0);
    EXPECT_EQ(r.right(), 25);
    EXPECT_EQ(r.bottom(), 2);
    EXPECT_EQ(r.top(), 30);

    EXPECT_DOUBLE_EQ(SignOf(-0.5), -1);
    EXPECT_DOUBLE_EQ(SignOf(0), 1);
    EXPECT_NEAR(Cotangent(std::numbers::pi / 4), 1, 1e-15);
    EXPECT_DOUBLE_EQ(PointsDistance(QPoint(0, 0), QPoint(3, 4)), 5);

    // A text at 90 degrees runs north: an offset along an unturned text
    // (+Y, east) turns to +X.
    double x = 100, y = 200;
    AddRotatedOffset(x, y, 0, 2, 0);
    EXPECT_DOUBLE_EQ(x, 100);
    EXPECT_DOUBLE_EQ(y, 202);
    x = 100, y = 200;
    AddRotatedOffset(x, y, 0, 2, 90);
    EXPECT_NEAR(x, 102, 1e-9);
    EXPECT_NEAR(y, 200, 1e-9);
}
