#include "document/Geometry.h"
#include "geodesy/calc/FieldCalc.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

// > 0 when (X, Y) lies right of A -> B (X north, Y east: clockwise).
double RightOf(double XA, double YA, double XB, double YB, double X, double Y)
{
    return (YB - YA) * (X - XA) - (XB - XA) * (Y - YA) < 0 ? 1 : -1;
}

} // namespace

TEST(FieldCalcMath, OffsetsAlongAndAcrossTheLine)
{
    struct Case {
        double b, c;
        double x, y; // expected, line from (100, 200) to (100, 300): along +Y (east)
    };
    // Along east, right of the line is south (smaller X).
    const Case cases[] = {
        {0, 0, 100, 200}, {50, 0, 100, 250}, {50, 10, 90, 250}, {50, -10, 110, 250}, {-20, 5, 95, 180},
        {150, 0, 100, 350},
    };
    for (const Case& c : cases) {
        double x = -1, y = -1;
        ASSERT_TRUE(OffsetPoint(100, 200, 100, 300, c.b, c.c, x, y));
        EXPECT_NEAR(x, c.x, 1e-9) << c.b << " " << c.c;
        EXPECT_NEAR(y, c.y, 1e-9) << c.b << " " << c.c;
    }
    // An oblique line: a positive offset lies right, a negative left, and the
    // foot of the point lies b from the start.
    for (double c : {7.0, -7.0}) {
        double x = 0, y = 0;
        ASSERT_TRUE(OffsetPoint(10, 20, 40, 60, 25, c, x, y));
        EXPECT_EQ(RightOf(10, 20, 40, 60, x, y), c > 0 ? 1 : -1);
        EXPECT_NEAR(PointDistance(10, 20, x, y), std::hypot(25.0, 7.0), 1e-9);
        double fx = x, fy = y;
        FootOfPerpendicular(fx, fy, 10, 20, 40, 60);
        EXPECT_NEAR(PointDistance(10, 20, fx, fy), 25, 1e-9);
    }
    // No direction, no point.
    double x = 1, y = 2;
    EXPECT_FALSE(OffsetPoint(5, 5, 5, 5, 1, 1, x, y));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
}

TEST(FieldCalcMath, PolarReadingOfTheReferenceLiesOnTheRay)
{
    const double xs = 1000, ys = 2000, xr = 1030, yr = 1960;
    for (double r0 : {0.0, 1.2, 5.9}) {
        const double o = PolarOrientation(xs, ys, xr, yr, r0);
        double x = 0, y = 0;
        PolarPoint(xs, ys, o, r0, 12.5, x, y);
        EXPECT_NEAR(PointDistance(xs, ys, x, y), 12.5, 1e-9);
        EXPECT_NEAR(std::remainder(AzimuthOfSegment(xs, ys, x, y) - AzimuthOfSegment(xs, ys, xr, yr),
                                   2 * std::numbers::pi),
                    0, 1e-12);
        // A reading a quarter on turns clockwise: the point lies right.
        PolarPoint(xs, ys, o, r0 + std::numbers::pi / 2, 12.5, x, y);
        EXPECT_EQ(RightOf(xs, ys, xr, yr, x, y), 1);
        EXPECT_NEAR(AngleAtPoint(xs, ys, xr, yr, x, y), std::numbers::pi / 2, 1e-12);
    }
}

TEST(FieldCalcMath, TraverseSquareClosesAndStraightAngleGoesOn)
{
    // Our grad constant (63.66197723) is 1e-10 off 200/pi, so the
    // square is 1 m a side to close within 1e-9; in degrees 100 m does.
    struct Case {
        int mode;
        double angle, side;
    };
    for (const Case c : {Case{1, 100, 1}, Case{0, 90, 100}, Case{0, 270, 100}}) {
        const double xr = 0, yr = 0, x1 = 10, y1 = 10;
        double az = AzimuthOfSegment(xr, yr, x1, y1);
        double x = x1, y = y1;
        double firstX = 0, firstY = 0;
        for (int i = 0; i < 4; ++i) {
            TraverseStep(az, x, y, AngleToRadians(c.mode, c.angle), c.side);
            if (i == 0) {
                firstX = x;
                firstY = y;
            }
        }
        EXPECT_NEAR(x, x1, 1e-9) << c.angle;
        EXPECT_NEAR(y, y1, 1e-9) << c.angle;
        // The first side turns left of R -> P1 for a left angle below a half
        // turn, right above it.
        EXPECT_EQ(RightOf(xr, yr, x1, y1, firstX, firstY), c.angle == 100 || c.angle == 90 ? -1 : 1) << c.angle;
    }
    for (const auto& [mode, straight] : {std::pair{1, 200.0}, std::pair{0, 180.0}}) {
        double az = AzimuthOfSegment(0, 0, 3, 4);
        double x = 3, y = 4;
        TraverseStep(az, x, y, AngleToRadians(mode, straight), 5);
        EXPECT_NEAR(x, 6, 1e-8);
        EXPECT_NEAR(y, 8, 1e-8);
    }
}

TEST(FieldCalcMath, StraightLinesCross)
{
    double x = 0, y = 0;
    ASSERT_TRUE(StraightLinesCrossing(0, 0, 10, 10, 0, 10, 10, 0, x, y));
    EXPECT_NEAR(x, 5, 1e-12);
    EXPECT_NEAR(y, 5, 1e-12);
    // Beyond the picked segments.
    ASSERT_TRUE(StraightLinesCrossing(0, 0, 1, 0, 5, 3, 5, 4, x, y));
    EXPECT_NEAR(x, 5, 1e-12);
    EXPECT_NEAR(y, 0, 1e-12);
    x = 7;
    y = 8;
    EXPECT_FALSE(StraightLinesCrossing(0, 0, 1, 1, 5, 0, 7, 2, x, y));
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
}

TEST(FieldCalcMath, IntersectionsMeasuredBackWithOtherRoutines)
{
    const double xa = 500, ya = 300, xb = 520, yb = 340;
    double x = 0, y = 0;
    ASSERT_TRUE(LinearIntersection(x, y, xa, ya, 30, xb, yb, 25));
    EXPECT_NEAR(PointDistance(xa, ya, x, y), 30, 1e-9);
    EXPECT_NEAR(PointDistance(xb, yb, x, y), 25, 1e-9);
    EXPECT_EQ(RightOf(xa, ya, xb, yb, x, y), -1);
    EXPECT_FALSE(LinearIntersection(x, y, xa, ya, 10, xb, yb, 10)); // 20 < |AB|

    const double alpha = AngleToRadians(1, 40), beta = AngleToRadians(0, 65.3015);
    ASSERT_TRUE(ForwardIntersection(x, y, xa, ya, alpha, xb, yb, beta));
    EXPECT_EQ(RightOf(xa, ya, xb, yb, x, y), -1);
    // Inside the triangle: at A from P round to B, at B from A round to P.
    EXPECT_NEAR(AngleAtPoint(xa, ya, x, y, xb, yb), alpha, 1e-9);
    EXPECT_NEAR(AngleAtPoint(xb, yb, xa, ya, x, y), beta, 1e-9);
    EXPECT_FALSE(ForwardIntersection(x, y, xa, ya, 0, xb, yb, beta));
}
