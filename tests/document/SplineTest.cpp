// Cubic B-splines and line smoothing: the interpolating curve passes
// through its points (beyond a thousand of them too), the approximating one
// follows the B-spline weights, closed lines stay closed, the spacing is
// evened out first, refusals and failures leave the line as it was, and a
// whole smoothing is one undo step.
#include "document/Globals.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "document/render/Splines.h"
#include "support/TestSupport.h"

#include <cmath>
#include <random>
#include <vector>

namespace {

class SplineTest : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        UndoList->Clear();
        MapModified = false;
    }
    static T_Line* MakeLine(const std::vector<TPoint2D>& pts, double ox = 5500000, double oy = 4500000)
    {
        auto* l = new T_Line(ox, oy, 0, 0, 0, 1.3);
        for (const TPoint2D& p : pts)
            l->AddPoint(ox + p.X, oy + p.Y);
        return l;
    }
    // Vertices relative to the origin, for exact comparisons.
    static std::vector<T_Line_Point> Shape(const T_Line& l) { return l.Vertices(); }
};

void ExpectNear(const TPoint2D& a, const TPoint2D& b, double tol)
{
    EXPECT_NEAR(a.X, b.X, tol);
    EXPECT_NEAR(a.Y, b.Y, tol);
}

std::vector<TPoint2D> RandomWalk(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> step(2, 12), turn(-1, 1);
    std::vector<TPoint2D> p{{0, 0}};
    double dir = 0;
    for (int i = 1; i < n; ++i) {
        dir += turn(gen);
        const double s = step(gen);
        p.push_back({p.back().X + s * std::cos(dir), p.back().Y + s * std::sin(dir)});
    }
    return p;
}

} // namespace

TEST_F(SplineTest, InterpolatingSplinePassesThroughItsPoints)
{
    // Open curves of a few and of thousands of points (no limit of 1000).
    for (int n : {2, 3, 7, 5000}) {
        const std::vector<TPoint2D> pts = RandomWalk(n, unsigned(n));
        T2DBSpline s(n + 1, true);
        for (const TPoint2D& p : pts)
            s.AddPoint(p);
        ASSERT_EQ(s.NumberOfPoints(), n);
        for (int i = 1; i <= n; ++i)
            ExpectNear(s.Value(double(i - 1) / (n - 1)), pts[std::size_t(i - 1)], 1e-9);
    }
    // A closed curve passes through every point but the first, which it
    // rounds off (its ends are joined smoothly instead).
    const std::vector<TPoint2D> ring{{0, 0}, {10, 1}, {12, 9}, {3, 11}, {-2, 5}};
    T2DBSpline s(6, true);
    s.SetClosed(true);
    for (const TPoint2D& p : ring)
        s.AddPoint(p);
    const int vertices = s.NumberOfVertices();
    ASSERT_EQ(vertices, 6);
    for (int i = 2; i <= 5; ++i)
        ExpectNear(s.Value(double(i - 1) / (vertices - 1)), ring[std::size_t(i - 1)], 1e-9);
    const TPoint2D start = s.Value(0), end = s.Value(1);
    EXPECT_EQ(start.X, end.X);
    EXPECT_EQ(start.Y, end.Y);
}

// The approximating curve at its knots is (V[i-1] + 4 V[i] + V[i+1]) / 6,
// halfway between two knots (V[i-1] + 23 V[i] + 23 V[i+1] + V[i+2]) / 48,
// and it starts and ends at the end points.
TEST_F(SplineTest, ApproximatingSplineFollowsTheWeights)
{
    T2DBSpline s(5, false);
    for (TPoint2D p : {TPoint2D{0, 0}, TPoint2D{6, 0}, TPoint2D{6, 6}, TPoint2D{12, 6}})
        s.AddPoint(p);
    ExpectNear(s.Value(0), {0, 0}, 1e-12);
    ExpectNear(s.Value(1.0 / 3), {5, 1}, 1e-12);
    ExpectNear(s.Value(0.5), {6, 3}, 1e-12);
    ExpectNear(s.Value(2.0 / 3), {7, 5}, 1e-12);
    ExpectNear(s.Value(1), {12, 6}, 1e-12);
    ExpectNear(s.Value(7), {12, 6}, 1e-12);
    ExpectNear(s.Value(-1e300), {0, 0}, 1e-12);
    ExpectNear(s.Value(std::nan("")), {0, 0}, 1e-12);
    // A knuckle is a sharp corner through its point.
    T2DBSpline k(4, false);
    for (TPoint2D p : {TPoint2D{0, 0}, TPoint2D{6, 0}, TPoint2D{6, 6}})
        k.AddPoint(p);
    ExpectNear(k.Value(0.5), {5, 1}, 1e-12);
    k.FSetKnuckle(2, true);
    EXPECT_EQ(k.NumberOfVertices(), 5);
    ExpectNear(k.Value(0.5), {6, 0}, 1e-12);
    // The same knuckle on an interpolating curve stays put as well.
    T2DBSpline ki(4, true);
    for (TPoint2D p : {TPoint2D{0, 0}, TPoint2D{6, 0}, TPoint2D{6, 6}})
        ki.AddPoint(p);
    ki.FSetKnuckle(2, true);
    ExpectNear(ki.Value(0.5), {6, 0}, 1e-12);
}

TEST_F(SplineTest, MisuseIsReported)
{
    T2DBSpline s(3, true);
    EXPECT_EQ(s.Value(0.5).X, 0);
    s.AddPoint({1, 1});
    EXPECT_EQ(s.Value(0.5).X, 0);
    EXPECT_EQ(s.FGetVertex(1).X, 0);
    try {
        s.Build();
        ADD_FAILURE() << "built from one point";
    } catch (const ESplineError& e) {
        EXPECT_STREQ(e.what(), "Not enough points to build spline.");
    }
    try {
        s.FGetPoint(2);
        ADD_FAILURE() << "read past the points";
    } catch (const ESplineError& e) {
        EXPECT_STREQ(e.what(), "Index out of list T2DSpline.FGetPoint. (2).1");
    }
    EXPECT_THROW(s.FGetPoint(0), ESplineError);
    EXPECT_THROW(s.FSetPoint(2, {}), ESplineError);
    EXPECT_THROW(s.FSetKnuckle(-1, true), ESplineError);
    EXPECT_THROW(s.InsertPoint(3, {}), ESplineError);
    s.InsertPoint(1, {0, 0});
    EXPECT_EQ(s.FGetPoint(2).X, 1);
    s.DeletePoint(1);
    EXPECT_EQ(s.NumberOfPoints(), 1);
    s.SetFragments(5000);
    EXPECT_EQ(s.Fragments(), 3000);
    EXPECT_EQ(s.EntityType(), QStringLiteral("BSPLINE"));
}

TEST_F(SplineTest, EvenSpacingHalvesLongSegments)
{
    // 1 m then 10 m: 10 is halved at 6, then 5 at 3.5; then 1, 2.5, 2.5, 5.
    std::vector<TPoint2D> p{{0, 0}, {1, 0}, {11, 0}};
    EvenOutSpacing(p);
    ASSERT_EQ(p.size(), 5u);
    const double xs[] = {0, 1, 3.5, 6, 11};
    for (std::size_t i = 0; i < p.size(); ++i) {
        EXPECT_DOUBLE_EQ(p[i].X, xs[i]);
        EXPECT_EQ(p[i].Y, 0);
    }
    // The other way round the midpoints go in before the long segment's
    // end; repeated points go.
    std::vector<TPoint2D> q{{0, 0}, {10, 0}, {10, 0}, {11, 0}};
    EvenOutSpacing(q);
    std::vector<double> got;
    for (const TPoint2D& v : q)
        got.push_back(v.X);
    EXPECT_EQ(got, (std::vector<double>{0, 5, 7.5, 10, 11}));
    // Beside a huge coordinate a short segment cannot be matched: halving
    // the long one stops where its midpoints no longer differ from its end,
    // instead of inserting and removing the same point for ever.
    std::vector<TPoint2D> stuck{{0, 0}, {0, 1e20}, {1e-3, 1e20}};
    EvenOutSpacing(stuck);
    EXPECT_LT(stuck.size(), 200u);
    EXPECT_EQ(stuck.front().Y, 0);
    EXPECT_EQ(stuck.back().X, 1e-3);
    for (std::size_t i = 1; i < stuck.size(); ++i)
        EXPECT_TRUE(stuck[i].X != stuck[i - 1].X || stuck[i].Y != stuck[i - 1].Y) << i;
    // Whatever the input, no neighbouring segments differ more than 4 times.
    std::vector<TPoint2D> r{{0, 0}, {0.001, 0}, {500, 3}, {500, 3.2}, {-40, 700}, {-40.5, 700}};
    EvenOutSpacing(r);
    for (std::size_t i = 1; i + 1 < r.size(); ++i) {
        const double a = std::hypot(r[i].X - r[i - 1].X, r[i].Y - r[i - 1].Y);
        const double b = std::hypot(r[i + 1].X - r[i].X, r[i + 1].Y - r[i].Y);
        EXPECT_LE(std::max(a / b, b / a), 4) << i;
    }
}

TEST_F(SplineTest, SmoothOpenLineKeepsItsEnds)
{
    std::unique_ptr<T_Line> l(MakeLine({{0, 0}, {10, 5}, {20, -5}, {30, 0}}));
    for (bool interpolated : {false, true}) {
        std::unique_ptr<T_Line> c(static_cast<T_Line*>(l->Duplicate()));
        ASSERT_TRUE(c->Smooth(3, interpolated));
        EXPECT_EQ(c->Count(), 13);
        EXPECT_NEAR(c->Vertex(0).x, 0, 1e-9);
        EXPECT_NEAR(c->Vertex(0).y, 0, 1e-9);
        EXPECT_NEAR(c->Vertex(12).x, 30, 1e-9);
        EXPECT_NEAR(c->Vertex(12).y, 0, 1e-9);
        EXPECT_FALSE(c->Closed());
    }
    EXPECT_TRUE(MapModified);
    // Many samples are capped at 3000 segments.
    std::unique_ptr<T_Line> big(MakeLine(RandomWalk(400, 3)));
    ASSERT_TRUE(big->Smooth(8, false));
    EXPECT_EQ(big->Count(), 3001);
}

// With even spacing and 4 samples a vertex on a line of 5 vertices, every
// 5th new vertex is an old one.
TEST_F(SplineTest, SmoothInterpolatedPassesThroughTheVertices)
{
    const std::vector<TPoint2D> pts{{0, 0}, {10, 4}, {18, -2}, {27, 3}, {35, 0}};
    std::unique_ptr<T_Line> l(MakeLine(pts));
    ASSERT_TRUE(l->Smooth(4, true));
    ASSERT_EQ(l->Count(), 21);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(l->Vertex(5 * i).x, pts[std::size_t(i)].X, 1e-8) << i;
        EXPECT_NEAR(l->Vertex(5 * i).y, pts[std::size_t(i)].Y, 1e-8) << i;
    }
}

TEST_F(SplineTest, ClosedLineStaysClosed)
{
    // Uneven sides, so that the interpolated smoothing evens them out too.
    for (bool interpolated : {false, true}) {
        std::unique_ptr<T_Line> l(MakeLine({{0, 0}, {40, 0}, {40, 2}, {20, 30}, {0, 30}, {0, 0}}));
        ASSERT_TRUE(l->Smooth(10, interpolated));
        EXPECT_EQ(l->Count(), 61);
        EXPECT_TRUE(l->Closed()) << interpolated;
        EXPECT_EQ(l->Vertex(0).x, l->Vertex(60).x);
        EXPECT_EQ(l->Vertex(0).y, l->Vertex(60).y);
        // The ends are joined as a closed curve, not mirrored as an open
        // one (which would start at the corner): approximating, the start
        // is (V[n-1] + 4 V[1] + V[2]) / 6 with V[n-1] the closing vertex.
        if (!interpolated) {
            EXPECT_NEAR(l->Vertex(0).x, 40.0 / 6, 1e-9);
            EXPECT_NEAR(l->Vertex(0).y, 0, 1e-9);
        }
    }
}

// The spacing step may take a line far past 1000 points; none is dropped,
// so the smoothed line still ends at the line's last vertex.
TEST_F(SplineTest, SmoothHasNoLimitOfAThousandPoints)
{
    // Segments of about 1 m and 20 m in turn.
    std::vector<TPoint2D> pts{{0, 0}};
    for (int i = 1; i < 600; ++i)
        pts.push_back({pts.back().X + (i % 2 ? 1 : 20), (i % 2) * 0.5});
    std::vector<TPoint2D> spaced = pts;
    EvenOutSpacing(spaced);
    ASSERT_GT(spaced.size(), 1000u);
    std::unique_ptr<T_Line> l(MakeLine(pts));
    ASSERT_TRUE(l->Smooth(5, true));
    ASSERT_EQ(l->Count(), 3001);
    EXPECT_NEAR(l->Vertex(3000).x, pts.back().X, 1e-8);
    EXPECT_NEAR(l->Vertex(3000).y, pts.back().Y, 1e-8);
}

TEST_F(SplineTest, RefusedLinesAreLeftAlone)
{
    struct Case {
        int vertices;
        int factor;
    } cases[] = {{2, 3}, {1000, 3}, {5, 0}, {5, -2}};
    for (const Case& c : cases) {
        std::unique_ptr<T_Line> l(MakeLine(RandomWalk(c.vertices, 7)));
        const auto before = Shape(*l);
        UndoList->BeginUndo();
        EXPECT_FALSE(l->Smooth(c.factor, true));
        UndoList->EndUndo();
        EXPECT_EQ(Shape(*l), before);
        EXPECT_TRUE(UndoList->List.empty()) << c.vertices;
        EXPECT_FALSE(MapModified);
    }
    std::unique_ptr<T_Line> longest(MakeLine(RandomWalk(999, 7)));
    EXPECT_TRUE(longest->Smooth(1, false));
}

// A line whose segments alternate between 5e-324 m and 1e300 m would need
// far too many points to even out: the smoothing fails with a message and
// the line keeps its vertices, unrecorded.
TEST_F(SplineTest, FailureLeavesTheLineAsItWas)
{
    std::vector<TPoint2D> pts;
    const double tiny = 5e-324, huge = 1e300;
    for (int i = 0; i < 999; ++i) {
        // (0,0) (H,0) (H,t) (0,t) (0,2t) (H,2t) ...: H, t, H, t, ...
        const int pair = (i + 1) / 2;
        const double x = (pair % 2 == 1) ? huge : 0;
        pts.push_back({x, (i / 2) * tiny});
    }
    std::unique_ptr<T_Line> l(MakeLine(pts, 0, 0));
    const auto before = Shape(*l);
    UndoList->BeginUndo();
    EXPECT_THROW(l->Smooth(3, true), ESplineError);
    UndoList->EndUndo();
    EXPECT_EQ(Shape(*l), before);
    EXPECT_TRUE(UndoList->List.empty());
    EXPECT_FALSE(MapModified);
}

// The contour smoothing command smooths every line with a height as one
// step: a single undo brings all of them back.
TEST_F(SplineTest, SmoothingSeveralLinesIsOneUndoStep)
{
    T_Line* a = MakeLine(RandomWalk(30, 1));
    T_Line* b = MakeLine({{0, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}});
    a->SetHeight(210);
    b->SetHeight(212.5);
    MapObjects->Add(a);
    MapObjects->Add(b);
    UndoList->Clear();
    const auto shapeA = Shape(*a), shapeB = Shape(*b);
    UndoList->BeginUndo();
    EXPECT_TRUE(a->Smooth(3, true));
    EXPECT_TRUE(b->Smooth(3, false));
    UndoList->EndUndo();
    EXPECT_NE(Shape(*a), shapeA);
    UndoList->Undo();
    std::vector<std::vector<T_Line_Point>> shapes;
    for (T_Node* n : *MapObjects)
        shapes.push_back(static_cast<T_Line*>(n)->Vertices());
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_TRUE((shapes[0] == shapeA && shapes[1] == shapeB) || (shapes[0] == shapeB && shapes[1] == shapeA));
    EXPECT_FALSE(UndoList->CanUndo());
}
