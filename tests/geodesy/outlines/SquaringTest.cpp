#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/objects/Tline.h"
#include "geodesy/outlines/SquareLine.h"
#include "support/TestSupport.h"
#include "support/PlaneXY.h"

#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double Deg = Pi / 180;

std::unique_ptr<T_Line> MakeLine(const std::vector<XY>& pts, bool close)
{
    auto line = std::make_unique<T_Line>(pts[0].x, pts[0].y, 1, 0, 0, 1.3);
    for (const XY& p : pts)
        line->AddPoint(p.x, p.y);
    if (close)
        line->AddPoint(pts[0].x, pts[0].y);
    return line;
}

// Angle at vertex k (from the previous clockwise to the next), wrapping
// round on closed lines.
double CornerAngle(const T_Line& L, int k)
{
    const int n = L.Count();
    const bool closed = L.Closed();
    const int prev = k == 0 ? (closed ? n - 2 : -1) : k - 1;
    const int next = k + 1;
    const T_Real_Point p = L.GetPoint(prev), v = L.GetPoint(k), q = L.GetPoint(next);
    return AngleAtPoint(v.X, v.Y, p.X, p.Y, q.X, q.Y);
}

// A rectangle 20 x 10 m whose corner at vertex 2 is turned to Angle.
std::vector<XY> SkewedRectangle(double angle)
{
    // Vertices 0 (0,0), 1 (0,20), 2 (10,20), then vertex 3 placed so that
    // the angle at vertex 2 differs from 90 degrees.
    const double off = 10 * std::tan(angle - Pi / 2);
    return {{1000, 5000}, {1000, 5020}, {1010, 5020}, {1010, 5000 - off}};
}

double MaxMove(const T_Line& before, const T_Line& after)
{
    double m = 0;
    for (int k = 0; k < before.Count(); ++k) {
        const T_Real_Point a = before.GetPoint(k), b = after.GetPoint(k);
        m = std::max(m, std::hypot(a.X - b.X, a.Y - b.Y));
    }
    return m;
}

class Squaring : public GlobalStateTest {};

} // namespace

TEST_F(Squaring, RectangleWithOneCornerOffByADegreeBecomesRectangular)
{
    // Just under a degree: the thresholds are a hair below whole degrees,
    // so a corner of exactly 91 degrees already takes the second weight.
    auto line = MakeLine(SkewedRectangle(90.9999 * Deg), true);
    // The skew moves the angles at vertices 0 and 3 both.
    EXPECT_NEAR(CornerAngle(*line, 3), 89.0001 * Deg, 1e-9);
    std::unique_ptr<T_Line> before(static_cast<T_Line*>(line->Duplicate()));
    const SquareObservations obs = SquareLineObservations(*line, 0.17, 0.2);
    ASSERT_EQ(obs.AngleConditions, 4);
    // Every corner deviates by at most a degree: sigma = A / 200.
    for (std::size_t r = 8; r < obs.Rows.size(); ++r) {
        const double alpha = CornerAngle(*line, int(r - 8));
        EXPECT_NEAR(obs.Rows[r].Value, (Pi / 2 - alpha) / (0.2 / 200), 1e-6);
    }
    MapModified = false;
    ASSERT_TRUE(SquareLine(*line, 0.17, 0.2));
    EXPECT_TRUE(MapModified);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(CornerAngle(*line, k), Pi / 2, 1e-3) << k;
    EXPECT_GT(MaxMove(*before, *line), 0.001);
    EXPECT_LT(MaxMove(*before, *line), 0.2);
    EXPECT_TRUE(line->Closed());
}

TEST_F(Squaring, NinetyFiveDegreesDependsOnTheTolerance)
{
    auto wide = MakeLine(SkewedRectangle(95 * Deg), true);
    const SquareObservations obsWide = SquareLineObservations(*wide, 0.17, 0.2);
    EXPECT_EQ(obsWide.AngleConditions, 4);
    // The 95 degree corner takes the weakest condition: sigma = A / 5.
    const double alpha = CornerAngle(*wide, 0);
    EXPECT_NEAR(alpha, 95 * Deg, 1e-9);
    EXPECT_NEAR(obsWide.Rows[8 + 0].Value, (Pi / 2 - alpha) / (0.2 / 5), 1e-9);
    // A corner of exactly 91 degrees lies past the first threshold.
    auto one = MakeLine(SkewedRectangle(91 * Deg), true);
    const SquareObservations obsOne = SquareLineObservations(*one, 0.17, 0.2);
    EXPECT_NEAR(obsOne.Rows[8 + 0].Value, (Pi / 2 - 91 * Deg) / (0.2 / 150), 1e-6);
    ASSERT_TRUE(SquareLine(*wide, 0.17, 0.2));
    EXPECT_LT(std::fabs(CornerAngle(*wide, 0) - Pi / 2), 0.5 * 5 * Deg);

    // With 0.05 (under 3 degrees) the two skewed corners get no condition;
    // the right ones do.
    auto narrow = MakeLine(SkewedRectangle(95 * Deg), true);
    const SquareObservations obsNarrow = SquareLineObservations(*narrow, 0.05, 0.2);
    EXPECT_EQ(obsNarrow.AngleConditions, 2);
    std::unique_ptr<T_Line> before(static_cast<T_Line*>(narrow->Duplicate()));
    ASSERT_TRUE(SquareLine(*narrow, 0.05, 0.2));
    // Already right, the conditions hold the corners where they are.
    EXPECT_LT(MaxMove(*before, *narrow), 1e-9);
}

TEST_F(Squaring, AlmostStraightVertexIsStraightened)
{
    // 179.5 degrees at vertex 1 of an open line.
    const double a = 0.5 * Deg;
    auto line = MakeLine({{0, 0}, {0, 50}, {50 * std::sin(a), 50 + 50 * std::cos(a)}}, false);
    const double before = CornerAngle(*line, 1);
    EXPECT_NEAR(std::fabs(before - Pi), 0.5 * Deg, 1e-9);
    ASSERT_TRUE(SquareLine(*line, 0.17, 0.2));
    EXPECT_NEAR(CornerAngle(*line, 1), Pi, 1e-4);
}

TEST_F(Squaring, OpenLineMovesEveryVertexTheLastToo)
{
    // An open L with a 92 degree corner: the ends have no condition of
    // their own but move with the corner's.
    const double off = 30 * std::tan(2 * Deg);
    auto line = MakeLine({{0, 0}, {0, 40}, {30, 40 + off}}, false);
    std::unique_ptr<T_Line> before(static_cast<T_Line*>(line->Duplicate()));
    const SquareObservations obs = SquareLineObservations(*line, 0.17, 0.2);
    EXPECT_EQ(obs.Unknowns, 6);
    EXPECT_EQ(obs.AngleConditions, 1);
    ASSERT_TRUE(SquareLine(*line, 0.17, 0.2));
    // One linearisation: most of the two degrees is gone.
    EXPECT_LT(std::fabs(CornerAngle(*line, 1) - Pi / 2), 0.1 * 2 * Deg);
    for (int k = 0; k < 3; ++k) {
        const T_Real_Point a = before->GetPoint(k), b = line->GetPoint(k);
        EXPECT_GT(std::hypot(a.X - b.X, a.Y - b.Y), 1e-4) << k;
    }
}

TEST_F(Squaring, NothingToSquareOrNoWeightLeavesTheLineAndTheMapAlone)
{
    // A regular hexagon: every angle 120 (or 240) degrees.
    std::vector<XY> hex;
    for (int k = 0; k < 6; ++k)
        hex.push_back({100 + 10 * std::cos(k * Pi / 3), 200 + 10 * std::sin(k * Pi / 3)});
    struct Case {
        std::vector<XY> pts;
        bool close;
        double tol, A;
    };
    const Case cases[] = {
        {hex, true, 0.17, 0.2},
        {SkewedRectangle(91 * Deg), true, 0.17, 0},    // no weight: no division by zero
        {SkewedRectangle(91 * Deg), true, 0.17, -0.1}, // nor a negative one
        {{{0, 0}, {0, 10}}, false, 0.17, 0.2},         // no corner at all
    };
    for (const Case& c : cases) {
        auto line = MakeLine(c.pts, c.close);
        const std::vector<T_Line_Point> before = line->Vertices();
        MapModified = false;
        EXPECT_FALSE(SquareLine(*line, c.tol, c.A));
        EXPECT_FALSE(MapModified);
        EXPECT_EQ(line->Vertices(), before);
    }
}

TEST_F(Squaring, ClosedOutlineGivesTheSamePolygonFromAnyStartingVertex)
{
    // An irregular building outline (an L with a notch), every corner a
    // little off.
    const std::vector<XY> base = {{0, 0},     {0.05, 30},  {15.1, 29.9}, {15, 18},
                                  {25.1, 18}, {24.9, 0.1}, {12, -0.05},  {11.95, 3}, {6, 3.1}, {6.1, 0.05}};
    std::vector<std::vector<XY>> results;
    for (std::size_t s = 0; s < base.size(); ++s) {
        std::vector<XY> rot;
        for (std::size_t i = 0; i < base.size(); ++i)
            rot.push_back(base[(s + i) % base.size()]);
        auto line = MakeLine(rot, true);
        ASSERT_TRUE(SquareLine(*line, 0.17, 0.2));
        std::vector<XY> out(base.size());
        for (std::size_t i = 0; i < base.size(); ++i) {
            const T_Real_Point p = line->GetPoint(int(i));
            out[(s + i) % base.size()] = {p.X, p.Y};
        }
        results.push_back(out);
    }
    for (std::size_t s = 1; s < results.size(); ++s)
        for (std::size_t i = 0; i < base.size(); ++i) {
            EXPECT_NEAR(results[s][i].x, results[0][i].x, 1e-9) << s << " " << i;
            EXPECT_NEAR(results[s][i].y, results[0][i].y, 1e-9) << s << " " << i;
        }
}

TEST_F(Squaring, LongOutlinesHaveNoFixedCapacity)
{
    // A staircase of 600 steps: 1,200 corners, far beyond a 900-row buffer.
    std::vector<XY> pts;
    std::mt19937 gen(115);
    std::uniform_real_distribution<double> jitter(-0.02, 0.02);
    for (int i = 0; i < 600; ++i) {
        pts.push_back({i * 2.0 + jitter(gen), i * 2.0 + jitter(gen)});
        pts.push_back({i * 2.0 + jitter(gen), i * 2.0 + 2 + jitter(gen)});
    }
    pts.push_back({1200 + jitter(gen), -5});
    auto line = MakeLine(pts, true);
    ASSERT_TRUE(SquareLine(*line, 0.17, 0.2));
    for (int k = 1; k < 1190; ++k) {
        const double a = CornerAngle(*line, k);
        EXPECT_LT(std::min(std::fabs(a - Pi / 2), std::fabs(a - 3 * Pi / 2)), 1e-3) << k;
    }
}

// The corrections agree with numpy's least squares on the same rows.
TEST_F(Squaring, CorrectionsMatchNumpyLeastSquares)
{
    if (!HaveProgram("python3"))
        GTEST_SKIP() << "python3 is not installed";
    int code = -1;
    RunCommand("python3", {"-c", "import numpy"}, QByteArray(), &code);
    if (code != 0)
        GTEST_SKIP() << "python3-numpy is not installed";
    const std::vector<std::vector<XY>> shapes = {
        SkewedRectangle(91 * Deg),
        SkewedRectangle(95 * Deg),
        {{0, 0}, {0.05, 30}, {15.1, 29.9}, {15, 18}, {25.1, 18}, {24.9, 0.1}},
    };
    for (const auto& shape : shapes) {
        for (bool close : {true, false}) {
            auto line = MakeLine(shape, close);
            const SquareObservations obs = SquareLineObservations(*line, 0.17, 0.2);
            QByteArray in = QByteArray::number(obs.Unknowns) + "\n";
            for (const SquareRow& r : obs.Rows) {
                in += QByteArray::number(r.Value, 'g', 17);
                for (const SquareRowEntry& e : r.Entries)
                    in += " " + QByteArray::number(e.Column) + ":" + QByteArray::number(e.Coefficient, 'g', 17);
                in += "\n";
            }
            const char* script = R"(import sys, numpy as np
lines = sys.stdin.read().split('\n')
n = int(lines[0]); rows = [l.split() for l in lines[1:] if l.strip()]
A = np.zeros((len(rows), n)); l = np.zeros(len(rows))
for i, r in enumerate(rows):
    l[i] = float(r[0])
    for e in r[1:]:
        c, v = e.split(':'); A[i, int(c)] += float(v)
x = np.linalg.lstsq(A, l, rcond=None)[0]
print(' '.join('%.15g' % v for v in x))
)";
            const QList<QByteArray> out = RunCommand("python3", {"-c", script}, in).trimmed().split(' ');
            ASSERT_EQ(out.size(), obs.Unknowns);
            std::vector<double> x;
            ASSERT_TRUE(SolveSquareObservations(obs, x));
            for (int i = 0; i < obs.Unknowns; ++i)
                EXPECT_NEAR(x[std::size_t(i)], out[i].toDouble(), 1e-6) << i;
        }
    }
}
