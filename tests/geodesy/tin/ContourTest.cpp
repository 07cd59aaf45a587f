/*
 * Checks contour lines drawn over a triangulated terrain, from the style of one level up to whole
 * sets of lines compared with matplotlib. Tests build a triangulation from points, pass it to the
 * contour generator and read the heights, codes and vertices of the lines that come back in a
 * vector. The map tests use the global triangulation instead, which the fixture makes before a
 * test body runs and frees before the base fixture is torn down. Joining is checked against a slow
 * scan, and the matplotlib comparisons are skipped when Python cannot import it.
 */
#include "document/Globals.h"
#include "document/LineGeometry.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "geodesy/tin/Contours.h"
#include "geodesy/tin/Trian.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>

namespace {

class ContourTest : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        InitTriangulation();
    }
    void TearDown() override
    {
        FreeTriangulation();
        GlobalStateTest::TearDown();
    }
};

// The points must be in Punkty before Make builds the triangles. pts is taken by value, so a
// caller passing a named vector keeps its own copy; the matplotlib tests write theirs out later.
TTriangulation Model(std::vector<TTrianPoint> pts)
{
    TTriangulation t;
    t.Punkty = std::move(pts);
    t.Make();
    return t;
}

// Owns the lines handed back by the generator, also when an ASSERT leaves the test early. It must
// not be copied: two copies would delete the same lines.
struct Lines {
    std::vector<T_Line*> v;
    ~Lines()
    {
        for (T_Line* l : v)
            delete l;
    }
};


} // namespace

TEST(ContourStyleTest, LevelCodeWidthTable)
{
    struct Case {
        double m, interval;
        bool thick;
        int table;
        int code;
        double width;
    };
    // The code depends on m / interval: a whole multiple gives 0, a half 14 and a quarter 4, while
    // table 1 gives 1097 and 1 for the last two. The wide 3.5 line needs thick and a multiple of
    // five intervals: with interval 2, level 10 is the fifth step and wide, 12 the sixth and thin.
    // Negative levels follow the same rule.
    const Case cases[] = {
        {0, 1, true, 0, 0, 3.5},      {5, 1, true, 0, 0, 3.5},      {-5, 1, true, 0, 0, 3.5},
        {-10, 1, true, 0, 0, 3.5},    {3, 1, true, 0, 0, 1.3},      {5, 1, false, 0, 0, 1.3},
        {10, 2, true, 0, 0, 3.5},     {12, 2, true, 0, 0, 1.3},     {0.5, 1, true, 0, 14, 1.3},
        {0.25, 1, false, 0, 4, 1.3},  {0.75, 1, false, 0, 4, 1.3},  {-0.25, 1, false, 0, 4, 1.3},
        {0.5, 1, false, 1, 1097, 1.3}, {0.25, 1, false, 1, 1, 1.3}, {7.75, 1, false, 1, 1, 1.3},
        {2.5, 5, false, 0, 14, 1.3},  {25, 5, true, 0, 0, 3.5},     {20, 5, true, 0, 0, 1.3},
        // Levels reached by repeated addition carry rounding: 0.1 * 3.
        {0.1 + 0.1 + 0.1 + 0.1 + 0.1, 1, false, 0, 14, 1.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "m=" << c.m << " interval=" << c.interval);
        const TContourStyle s = ContourStyle(c.m, c.interval, c.thick, c.table);
        EXPECT_EQ(s.Code, c.code);
        EXPECT_EQ(s.Width, c.width);
    }
}

TEST(ContourStyleTest, EdgeCrossing)
{
    double x = 0, y = 0;
    // The level splits the edge in proportion to height: (12.5 - 10) / (20 - 10) = 0.25, and a
    // quarter of 10 is 2.5.
    EXPECT_TRUE(ContourCrossing({0, 0, 10}, {10, 0, 20}, x, y, 12.5));
    EXPECT_DOUBLE_EQ(x, 2.5);
    EXPECT_TRUE(ContourCrossing({10, 0, 20}, {0, 0, 10}, x, y, 12.5));
    EXPECT_DOUBLE_EQ(x, 2.5); // the same point from the other end
    EXPECT_TRUE(ContourCrossing({0, 0, 10}, {10, 4, 20}, x, y, 10)); // an end is included
    EXPECT_EQ(x, 0);
    EXPECT_TRUE(ContourCrossing({0, 0, 10}, {10, 4, 20}, x, y, 20));
    EXPECT_EQ(y, 4);
    EXPECT_FALSE(ContourCrossing({0, 0, 10}, {10, 0, 20}, x, y, 20.001));
    EXPECT_FALSE(ContourCrossing({0, 0, 10}, {10, 0, 10}, x, y, 10)); // flat
    // A rise of 5e-8 counts as flat, so the level is refused even though it equals the height of
    // one end.
    EXPECT_FALSE(ContourCrossing({0, 0, 10}, {10, 0, 10 + 5e-8}, x, y, 10));
}

TEST_F(ContourTest, FirstLevelAndFlatTriangles)
{
    // The same vector serves the calls below; the expected sets hold only because each call
    // replaces the lines of the one before.
    Lines out;
    // Flat triangle: nothing at 10.
    EXPECT_EQ(GenerateContours(Model({{0, 0, 10}, {0, 10, 10}, {10, 0, 10}}), false, false, false, 1, out.v),
              TContourResult::Done);
    EXPECT_TRUE(out.v.empty());
    // zmin 2 (>= 0): the first level is 3, the vertex level 2 is not made.
    GenerateContours(Model({{0, 0, 2}, {0, 10, 4.5}, {10, 0, 3.5}}), false, false, false, 1, out.v);
    std::set<double> levels;
    for (T_Line* l : out.v)
        levels.insert(l->Height());
    EXPECT_EQ(levels, (std::set<double>{3, 4}));
    // zmin -2: the first level is -2 itself (a single vertex: no line).
    GenerateContours(Model({{0, 0, -2}, {0, 10, 0.5}, {10, 0, -1.5}}), false, false, false, 1, out.v);
    levels.clear();
    for (T_Line* l : out.v)
        levels.insert(l->Height());
    EXPECT_EQ(levels, (std::set<double>{-1, 0}));
    // 10, 10, 11: the single contour at 10 is the flat edge; the interval
    // gives nothing at 10 there.
    const TTriangulation m = Model({{0, 0, 10}, {0, 10, 10}, {10, 0, 11}});
    GenerateSingleContour(m, 10, out.v);
    ASSERT_EQ(out.v.size(), 1u);
    EXPECT_EQ(out.v[0]->Count(), 2);
    EXPECT_EQ(out.v[0]->GetPoint(0).X, 0);
    EXPECT_EQ(out.v[0]->GetPoint(1).X, 0);
    GenerateContours(m, false, false, false, 1, out.v);
    for (T_Line* l : out.v)
        EXPECT_NE(l->Height(), 10);
}

TEST_F(ContourTest, HalfAndQuarterLevels)
{
    const TTriangulation m = Model({{0, 0, 0.1}, {0, 10, 2.9}, {10, 0, 1.6}, {10, 10, 2.2}});
    Lines out;
    // Heights run from 0.1 to 2.9, so half intervals give five levels. Halves and quarters are
    // exact in binary, which lets the heights serve as map keys without a tolerance.
    GenerateContours(m, false, true, false, 1, out.v);
    std::map<double, int> codes;
    for (T_Line* l : out.v)
        codes[l->Height()] = l->LineCode;
    EXPECT_EQ(codes, (std::map<double, int>{{0.5, 14}, {1, 0}, {1.5, 14}, {2, 0}, {2.5, 14}}));
    GenerateContours(m, false, true, true, 1, out.v); // quarter wins over half
    codes.clear();
    for (T_Line* l : out.v)
        codes[l->Height()] = l->LineCode;
    EXPECT_EQ(codes[0.25], 4);
    EXPECT_EQ(codes[0.5], 14);
    EXPECT_EQ(codes[0.75], 4);
    EXPECT_EQ(codes[1], 0);
    EXPECT_EQ(codes.size(), 11u);
}

TEST_F(ContourTest, RefusedIntervalsAndMissingModel)
{
    Lines out;
    const TTriangulation m = Model({{0, 0, 1}, {0, 10, 5}, {10, 0, 3}});
    EXPECT_EQ(GenerateContours(m, false, false, false, 0, out.v), TContourResult::BadInterval);
    EXPECT_EQ(GenerateContours(m, false, false, false, -1, out.v), TContourResult::BadInterval);
    // NaN needs its own case: a comparison such as interval <= 0 is false for it, so a plain sign
    // check would let it through.
    EXPECT_EQ(GenerateContours(m, false, false, false, std::nan(""), out.v), TContourResult::BadInterval);
    EXPECT_EQ(GenerateContours(TTriangulation(), false, false, false, 1, out.v), TContourResult::NoModel);
    EXPECT_EQ(MakeSingleContour(2), TContourResult::NoModel);
    EXPECT_EQ(MapObjects->Count(), 0);
}

// Contours made into the map: active layer and colour, one undo step for
// the interval, one step per line for the single contour.
TEST_F(ContourTest, IntoTheMap)
{
    ActiveLayer = 0;
    ActiveColor = RGBColor(255, 0, 0);
    *Triangulation = Model({{0, 0, 0.5}, {0, 10, 3.5}, {10, 0, 1.5}, {10, 10, 2.5}, {5, 5, 2}});
    // MakeContours reads the global triangulation and adds its lines to MapObjects. The centre
    // point lies exactly at 2, so level 2 runs through a vertex shared by four triangles and must
    // still come out as one line, not two meeting there.
    ASSERT_EQ(MakeContours(false, false, false, 1), TContourResult::Done);
    const int made = MapObjects->Count();
    ASSERT_EQ(made, 3); // levels 1, 2, 3, each one joined line
    for (int i = 0; i < made; ++i) {
        auto* l = dynamic_cast<T_Line*>(MapObjects->GetItems(i));
        ASSERT_TRUE(l);
        EXPECT_EQ(l->PColor, ActiveColor);
        EXPECT_FALSE(l->Selected);
        EXPECT_NE(l->Height(), T_Line::NoHeight);
    }
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), 0);
    ASSERT_EQ(MakeSingleContour(2.25), TContourResult::Done);
    EXPECT_EQ(MapObjects->Count(), 1);
    EXPECT_EQ(MakeSingleContour(1.25), TContourResult::Done);
    EXPECT_EQ(MapObjects->Count(), 2);
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), 1);
}

// The crossings and the joined lines against matplotlib's tricontour on
// the same triangles.
TEST_F(ContourTest, MatchesMatplotlibTricontour)
{
    const QString python = OraclePython();
    int rc = -1;
    RunCommand(python, {QStringLiteral("-c"), QStringLiteral("import matplotlib.tri")}, {}, &rc);
    if (rc != 0)
        GTEST_SKIP() << "python3 with matplotlib (python3-matplotlib) is not installed";

    std::mt19937 gen(77);
    std::uniform_real_distribution<double> u(0, 200);
    std::vector<TTrianPoint> pts;
    for (int i = 0; i < 600; ++i) {
        const double x = u(gen), y = u(gen);
        // Hills and a valley; heights never exactly on a level.
        const double z = 100 + 8 * std::sin(x / 31) * std::cos(y / 23) + 0.03 * x + 0.0137;
        pts.push_back({x, y, z});
    }
    const TTriangulation m = Model(pts);
    Lines out;
    ASSERT_EQ(GenerateContours(m, false, false, false, 1, out.v), TContourResult::Done);

    QTemporaryDir dir;
    // The text model holds the number of points, a line per point, then three point indexes per
    // triangle. The indexes come from m but the points from pts, so the exchange depends on Make
    // leaving the order of Punkty as given. Seventeen significant digits carry a double through
    // text unchanged.
    QFile f(dir.filePath(QStringLiteral("model.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::number(qsizetype(pts.size())) + '\n');
    for (const auto& p : pts)
        f.write(QByteArray::number(p.x, 'g', 17) + ' ' + QByteArray::number(p.y, 'g', 17) + ' '
                + QByteArray::number(p.z, 'g', 17) + '\n');
    for (const auto& t : m.Trojkaty)
        f.write(QByteArray::number(t[0]) + ' ' + QByteArray::number(t[1]) + ' ' + QByteArray::number(t[2]) + '\n');
    f.close();
    // matplotlib is given the program's own triangles, so both sides cut the same edges and
    // vertices can be compared one by one. The levels are the whole metres above the lowest point
    // up to the highest: heights from 92.4 to 113.2 would give 93 to 113. Each path is printed as
    // a header of three fields, then one x y pair per line; the field count tells them apart when
    // the output is read back.
    const QString script = QStringLiteral(R"(
import sys
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
import matplotlib.tri as mtri
lines = open(sys.argv[1]).read().split("\n")
n = int(lines[0])
xs, ys, zs = [], [], []
for l in lines[1:n + 1]:
    a, b, c = map(float, l.split())
    xs.append(a); ys.append(b); zs.append(c)
tris = [list(map(int, l.split())) for l in lines[n + 1:] if l.strip()]
t = mtri.Triangulation(xs, ys, tris)
levels = list(range(int(min(zs)) + 1, int(max(zs)) + 1))
cs = plt.tricontour(t, zs, levels=levels)
for level, segs in zip(cs.levels, cs.allsegs):
    for seg in segs:
        print("L %g %d" % (level, len(seg)))
        for x, y in seg:
            print("%.9f %.9f" % (x, y))
)");
    const QByteArray py = RunCommand(python, {QStringLiteral("-c"), script, f.fileName()}, {}, &rc);
    ASSERT_EQ(rc, 0) << py.constData();
    // Per level: the paths' point sets and their number.
    std::map<long, std::set<std::pair<long long, long long>>> expected, got;
    std::map<long, int> expectedPaths, gotLines;
    auto key = [](double v) { return (long long)std::llround(v * 1e6); };
    long level = 0;
    for (const QByteArray& line : py.split('\n')) {
        const QList<QByteArray> f2 = line.split(' ');
        if (f2.size() == 3 && f2[0] == "L") {
            level = std::lround(f2[1].toDouble());
            ++expectedPaths[level];
        } else if (f2.size() == 2) {
            expected[level].insert({key(f2[0].toDouble()), key(f2[1].toDouble())});
        }
    }
    ASSERT_FALSE(expected.empty());
    // A set drops the order of the vertices and the repeated end of a closed ring, so it does not
    // matter where a line starts or which way it runs. Lines per level are counted apart, because
    // the set alone would not show a contour left in pieces.
    for (T_Line* l : out.v) {
        const long lv = std::lround(l->Height());
        ++gotLines[lv];
        for (int k = 0; k < l->Count(); ++k) {
            const T_Real_Point p = l->GetPoint(k);
            got[lv].insert({key(p.X), key(p.Y)});
        }
    }
    EXPECT_EQ(gotLines, expectedPaths);
    ASSERT_EQ(got.size(), expected.size());
    for (const auto& [lv, s] : expected) {
        SCOPED_TRACE(lv);
        // Rounding to the micrometre may split a point between two keys;
        // allow a neighbour key.
        int unmatched = 0;
        // For example 1.4999 and 1.5001 micrometres may be the same crossing but get keys 1 and 2,
        // so the nine keys around p are tried.
        for (const auto& p : s) {
            bool found = false;
            for (long long dx = -1; dx <= 1 && !found; ++dx)
                for (long long dy = -1; dy <= 1 && !found; ++dy)
                    found = got[lv].count({p.first + dx, p.second + dy}) > 0;
            unmatched += !found;
        }
        EXPECT_EQ(unmatched, 0);
        // The search goes only from expected to got; equal sizes are what rules out extra vertices
        // on the program's side.
        EXPECT_EQ(got[lv].size(), s.size());
    }
}

namespace {

// The plain scan the end-point index must reproduce.
void ScanJoin(std::vector<T_Line*>& List)
{
    // Passes repeat until one joins nothing. A join gives the line new ends, and these may fit a
    // line that was passed over earlier in the same pass.
    bool joined = true;
    while (joined) {
        joined = false;
        for (int i = NextSelectedLine(List, 0); i >= 0; i = NextSelectedLine(List, i + 1)) {
            T_Line* line = List[size_t(i)];
            int j = NextSelectedLine(List, i + 1);
            while (j >= 0) {
                T_Line* other = List[size_t(j)];
                if (JoinLines(line, other, 0.0001)) {
                    List.erase(List.begin() + j);
                    delete other;
                    joined = true;
                    // The erase moved the next line into slot j, so the search resumes at j; j + 1
                    // would skip it.
                    j = NextSelectedLine(List, j);
                } else {
                    j = NextSelectedLine(List, j + 1);
                }
            }
        }
    }
}

} // namespace

// Joins two equal lists, one with the program's function and one with ScanJoin, and expects the
// same lines in the same order with the same vertices. Where several lines meet at one place, the
// index must therefore pick the same partner as the scan, not just a fitting one.
TEST_F(ContourTest, JoinSelectedLinesMatchesScan)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 gen(seed);
        std::uniform_int_distribution<int> cell(0, 6);
        std::uniform_int_distribution<int> coin(0, 5);
        Lines a, b;
        for (int i = 0; i < 300; ++i) {
            // mid chooses the shape: 0 is start and end; 1 puts a vertex near the middle and moves
            // the end by 0.00003, inside the 0.0001 joining distance; 2 stops at the middle
            // vertex. From (0, 0) to (4, 2) the middle vertex is (2.3, 1).
            auto make = [&](std::vector<T_Line*>& into, int x0, int y0, int x1, int y1, int mid, bool sel) {
                auto* l = new T_Line(0, 0, 0, 0, 0, 1.3);
                l->AddPoint(x0, y0);
                if (mid)
                    l->AddPoint((x0 + x1) / 2.0 + 0.3, (y0 + y1) / 2.0);
                if (mid != 2) // some lines of one vertex
                    l->AddPoint(x1 + (mid == 1 ? 0.00003 : 0), y1);
                l->Selected = sel;
                into.push_back(l);
            };
            const int x0 = cell(gen), y0 = cell(gen), x1 = cell(gen), y1 = cell(gen);
            const int mid = coin(gen) % 3;
            const bool sel = coin(gen) != 0;
            make(a.v, x0, y0, x1, y1, mid, sel);
            make(b.v, x0, y0, x1, y1, mid, sel);
        }
        JoinSelectedLines(a.v);
        ScanJoin(b.v);
        ASSERT_EQ(a.v.size(), b.v.size()) << "seed " << seed;
        for (size_t i = 0; i < a.v.size(); ++i)
            ASSERT_EQ(a.v[i]->Vertices(), b.v[i]->Vertices()) << "seed " << seed << " line " << i;
    }
}

namespace {

// The corners of the convex hull, counter-clockwise, collinear points left
// out.
std::vector<TTrianPoint> HullCorners(std::vector<TTrianPoint> p)
{
    // Builds the lower chain from left to right, then the upper one back, over points sorted by x
    // and then y. p must not be empty, because p.size() - 1 would wrap round. It is a copy, so the
    // caller's order is kept.
    std::sort(p.begin(), p.end(), [](auto& a, auto& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<TTrianPoint> h(2 * p.size());
    size_t k = 0;
    auto cross = [](auto& o, auto& a, auto& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    for (size_t i = 0; i < p.size(); ++i) {
        // cross is positive for a left turn; a right turn or a straight run drops the middle
        // point. With (0, 0), (5, 0) and then (10, 0) it is 5 * 0 - 0 * 10 = 0, so (5, 0) goes.
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    // t keeps the second chain from popping the last point of the first, which is where it starts.
    for (size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    // The second chain ends at the point the first began with, so the last entry is a repeat.
    h.resize(k - 1);
    return h;
}

// Whether the segment P-Q lies along a side of the hull (both ends within
// a micrometre of the side's line and between its ends).
bool AlongHull(const std::vector<TTrianPoint>& hull, const T_Real_Point& P, const T_Real_Point& Q)
{
    for (size_t i = 0; i < hull.size(); ++i) {
        const TTrianPoint& a = hull[i];
        const TTrianPoint& b = hull[(i + 1) % hull.size()];
        const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        // along is the distance from a measured on the side, off the signed distance from its
        // line, both in metres after the division by len. For the side (0, 0) to (10, 0), the
        // point (4, 0.5) has along 4 and off -0.5, so it is not near.
        auto near = [&](const T_Real_Point& r) {
            const double along = ((r.X - a.x) * dx + (r.Y - a.y) * dy) / len;
            const double off = ((r.X - a.x) * dy - (r.Y - a.y) * dx) / len;
            return std::fabs(off) < 1e-6 && along > -1e-6 && along < len + 1e-6;
        };
        // Both ends must fit the same side; a piece cutting across a corner has its ends on two
        // different sides and is not counted.
        if (near(P) && near(Q))
            return true;
    }
    return false;
}

} // namespace

// Levelling grids 50 m, 500 m and 1 km apart, a straight road edge and a
// random set with points along the hull's sides: the contours at 1 m have
// the total length of matplotlib's tricontour on its own Delaunay
// triangulation of the points (within 0.1 %; ties of cocircular points may
// be split the other way), and no piece of them runs along the hull (flat
// triangles between collinear hull points once put one there at nearly
// every level).
TEST_F(ContourTest, ContoursOnEdgeMatchTricontourAndKeepOffTheHull)
{
    const QString python = OraclePython();
    int rc = -1;
    RunCommand(python, {QStringLiteral("-c"), QStringLiteral("import matplotlib.tri")}, {}, &rc);
    if (rc != 0)
        GTEST_SKIP() << "python3 with matplotlib (python3-matplotlib) is not installed";

    struct Case {
        std::string name;
        std::vector<TTrianPoint> pts;
    };
    std::vector<Case> cases;
    // Heights of hills over the set's extent, never on a whole metre.
    auto hills = [](double u, double v) { return 100 + 12 * std::sin(3 * u) * std::cos(2 * v) + 6 * u + 0.0137; };
    for (double step : {50.0, 500.0, 1000.0}) {
        Case c{"41 x 41 levelling grid " + std::to_string(int(step)) + " m apart", {}};
        for (int i = 0; i < 41; ++i)
            for (int j = 0; j < 41; ++j)
                c.pts.push_back({5800000 + i * step, 7400000 + j * step, hills(i / 40.0, j / 40.0)});
        cases.push_back(c);
    }
    {
        Case c{"a straight road edge", {}};
        std::mt19937 gen(8);
        // Steps of (0.75, 1) are exact in binary, so the 401 points lie exactly on one line, 1.25
        // m apart and 500 m long in all.
        for (int k = 0; k <= 400; ++k)
            c.pts.push_back({5800000 + 0.75 * k, 7400000 + 1.0 * k, hills(k / 400.0, 0)});
        // s runs along the edge in the direction (0.6, 0.8) and d away from it along (-0.8, 0.6).
        // As d is at least 0.5, these points all lie on one side and the edge stays a side of the
        // hull.
        std::uniform_real_distribution<double> along(2, 498), across(0.5, 30);
        for (int k = 0; k < 600; ++k) {
            const double s = along(gen), d = across(gen);
            c.pts.push_back({std::round((5800000 + 0.6 * s - 0.8 * d) * 1000) / 1000,
                             std::round((7400000 + 0.8 * s + 0.6 * d) * 1000) / 1000, hills(s / 500, d / 30)});
        }
        cases.push_back(c);
    }
    {
        Case c{"random, 1 km square with points on its sides", {}};
        std::mt19937 gen(9);
        std::uniform_real_distribution<double> u(0, 1000);
        for (int k = 0; k < 1500; ++k) {
            const double x = std::round(u(gen) * 1000) / 1000, y = std::round(u(gen) * 1000) / 1000;
            c.pts.push_back({6500000 + x, 4400000 + y, hills(x / 1000, y / 1000)});
        }
        for (int k = 0; k < 200; ++k) {
            const double s = std::round(u(gen) * 1000) / 1000;
            // side picks x = 0, x = 1000, y = 0 or y = 1000 in turn and s is the other coordinate:
            // k = 6 gives side 2, the point (s, 0).
            const int side = k % 4;
            const double x = side == 0 ? 0 : side == 1 ? 1000 : s, y = side == 2 ? 0 : side == 3 ? 1000 : s;
            c.pts.push_back({6500000 + x, 4400000 + y, hills(x / 1000, y / 1000)});
        }
        cases.push_back(c);
    }
    // No triangles are passed here, so the two triangulations may differ and single vertices
    // cannot be compared; the script prints just the summed length of all pieces.
    const QString script = QStringLiteral(R"(
import sys, math
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
import matplotlib.tri as mtri
xs, ys, zs = [], [], []
for l in open(sys.argv[1]):
    a, b, c = map(float, l.split())
    xs.append(a); ys.append(b); zs.append(c)
t = mtri.Triangulation(xs, ys)
levels = list(range(int(min(zs)) + 1, int(max(zs)) + 1))
cs = plt.tricontour(t, zs, levels=levels)
total = 0.0
for segs in cs.allsegs:
    for seg in segs:
        for (x0, y0), (x1, y1) in zip(seg[:-1], seg[1:]):
            total += math.hypot(x1 - x0, y1 - y0)
print("%.9f" % total)
)");
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TTriangulation m = Model(c.pts);
        Lines out;
        ASSERT_EQ(GenerateContours(m, false, false, false, 1, out.v), TContourResult::Done);
        ASSERT_FALSE(out.v.empty());
        const std::vector<TTrianPoint> hull = HullCorners(c.pts);
        double length = 0;
        int onHull = 0, linesOnHull = 0;
        for (T_Line* l : out.v) {
            bool any = false;
            for (int k = 0; k + 1 < l->Count(); ++k) {
                const T_Real_Point p = l->GetPoint(k), q = l->GetPoint(k + 1);
                length += std::hypot(q.X - p.X, q.Y - p.Y);
                if (AlongHull(hull, p, q)) {
                    ++onHull;
                    any = true;
                }
            }
            linesOnHull += any;
        }
        EXPECT_EQ(onHull, 0) << "pieces along the hull in " << linesOnHull << " of " << out.v.size() << " contours";

        // The oracle is given the points moved near the origin.
        QFile f(dir.filePath(QStringLiteral("points.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Three decimals are enough, as the coordinates were made from whole metres, quarters or
        // values rounded to the millimetre. Heights keep 17 digits because they decide where a
        // level cuts.
        for (const auto& p : c.pts)
            f.write(QByteArray::number(p.x - c.pts[0].x, 'f', 3) + ' ' + QByteArray::number(p.y - c.pts[0].y, 'f', 3)
                    + ' ' + QByteArray::number(p.z, 'g', 17) + '\n');
        f.close();
        const QByteArray py = RunCommand(python, {QStringLiteral("-c"), script, f.fileName()}, {}, &rc);
        ASSERT_EQ(rc, 0) << py.constData();
        const double expected = py.trimmed().toDouble();
        ASSERT_GT(expected, 0);
        EXPECT_NEAR(length, expected, expected * 1e-3) << "ours " << length << " m, tricontour " << expected << " m";
    }
}
