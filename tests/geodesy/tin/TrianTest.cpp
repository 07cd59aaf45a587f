#include "geodesy/tin/Trian.h"
#include "geodesy/tin/TrianReference.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <iterator>
#include <random>
#include <set>

namespace {

std::vector<TTrianPoint> RandomPoints(int n, unsigned seed, double x0 = 0, double y0 = 0, double size = 1000)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(0, size);
    std::vector<TTrianPoint> pts;
    for (int i = 0; i < n; ++i) {
        const double x = x0 + std::round(u(gen) * 1000) / 1000;
        const double y = y0 + std::round(u(gen) * 1000) / 1000;
        pts.push_back({x, y, std::round(u(gen)) / 10});
    }
    return pts;
}

std::vector<TTriangle> Build(const std::vector<TTrianPoint>& pts)
{
    std::vector<TTriangle> tr;
    TTriangulation::Make2(pts, tr);
    return tr;
}

double SignedDet(const std::vector<TTrianPoint>& p, const TTriangle& t)
{
    const auto& a = p[size_t(t[0])];
    const auto& b = p[size_t(t[1])];
    const auto& c = p[size_t(t[2])];
    return (a.x - c.x) * (b.y - c.y) - (a.y - c.y) * (b.x - c.x);
}

std::set<std::array<int, 3>> Sorted(const std::vector<TTriangle>& tr)
{
    std::set<std::array<int, 3>> s;
    for (TTriangle t : tr) {
        std::sort(t.begin(), t.end());
        s.insert(t);
    }
    return s;
}

double HullArea(std::vector<TTrianPoint> p)
{
    std::sort(p.begin(), p.end(), [](auto& a, auto& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<TTrianPoint> h(2 * p.size());
    size_t k = 0;
    auto cross = [](auto& o, auto& a, auto& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    for (size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    double a = 0; // relative to the first vertex: map coordinates are large
    for (size_t i = 1; i + 1 < k; ++i)
        a += (h[i].x - h[0].x) * (h[i + 1].y - h[0].y) - (h[i + 1].x - h[0].x) * (h[i].y - h[0].y);
    return std::fabs(a) / 2;
}

} // namespace

// The indexed construction gives the specified one's list exactly: same
// triangles, same order, same vertex order.
TEST(TrianTest, IndexedEqualsReference)
{
    struct Case {
        const char* name;
        std::vector<TTrianPoint> pts;
    };
    std::vector<Case> cases;
    cases.push_back({"random 1500", RandomPoints(1500, 1)});
    cases.push_back({"random 3000 far from origin", RandomPoints(3000, 2, 5800000, 7500000, 400)});
    cases.push_back({"random 400 tiny extent", RandomPoints(400, 3, 100, 100, 2)});
    {
        std::vector<TTrianPoint> grid;
        for (int i = 0; i < 30; ++i)
            for (int j = 0; j < 30; ++j)
                grid.push_back({i * 10.0, j * 10.0, double(i + j)});
        cases.push_back({"30x30 grid", grid});
        std::vector<TTrianPoint> shuffled = grid;
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
        cases.push_back({"30x30 grid shuffled", shuffled});
    }
    {
        std::vector<TTrianPoint> line;
        for (int i = 0; i < 50; ++i)
            line.push_back({i * 2.0, i * 3.0, 1});
        cases.push_back({"collinear slanted", line});
        std::vector<TTrianPoint> withLine = RandomPoints(200, 7);
        for (int i = 0; i < 40; ++i)
            withLine.push_back({100 + i * 5.0, 300.0, 2});
        cases.push_back({"random with a collinear row", withLine});
    }
    {
        std::vector<TTrianPoint> dup = RandomPoints(300, 9);
        for (int i = 0; i < 60; ++i)
            dup.push_back({dup[size_t(i) * 3].x, dup[size_t(i) * 3].y, 7});
        cases.push_back({"same XY twice", dup});
    }
    {
        std::vector<TTrianPoint> circle;
        for (int i = 0; i < 64; ++i)
            circle.push_back({100 * std::cos(i * M_PI / 32), 100 * std::sin(i * M_PI / 32), 1});
        circle.push_back({0, 0, 5});
        cases.push_back({"cocircular ring", circle});
    }
    {
        std::vector<TTrianPoint> sorted = RandomPoints(1000, 11);
        std::sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.x < b.x; });
        cases.push_back({"sorted by X", sorted});
    }
    {
        // Clusters of very different density.
        std::vector<TTrianPoint> cl = RandomPoints(500, 12, 0, 0, 10000);
        auto dense = RandomPoints(800, 13, 5000, 5000, 3);
        cl.insert(cl.end(), dense.begin(), dense.end());
        cases.push_back({"clusters", cl});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fast = Build(c.pts);
        const auto ref = ReferenceTriangles(c.pts);
        EXPECT_EQ(fast, ref);
        if (std::string(c.name).find("collinear slanted") == std::string::npos) {
            EXPECT_FALSE(fast.empty());
        }
    }
}

// Against qhull: on random points the triangles are qdelaunay's and cover
// the convex hull.
TEST(TrianTest, RandomPointsMatchQdelaunay)
{
    if (!HaveProgram(QStringLiteral("qdelaunay")))
        GTEST_SKIP() << "qdelaunay (qhull-bin) is not installed";
    for (unsigned seed : {21u, 22u, 23u}) {
        const auto pts = RandomPoints(seed == 21 ? 1000 : 4000, seed, seed == 23 ? 6500000 : 0,
                                      seed == 23 ? 4400000 : 0);
        QByteArray input = "2\n" + QByteArray::number(qsizetype(pts.size())) + "\n";
        // qhull is given the points moved near the origin: lifted to the
        // paraboloid at map coordinates its own arithmetic loses the
        // digits that decide near-cocircular quadruples.
        for (const auto& p : pts)
            input += QByteArray::number(p.x - pts[0].x, 'f', 3) + ' ' + QByteArray::number(p.y - pts[0].y, 'f', 3)
                     + '\n';
        int rc = -1;
        const QByteArray out = RunCommand(QStringLiteral("qdelaunay"), {QStringLiteral("Qt"), QStringLiteral("i")},
                                          input, &rc);
        ASSERT_EQ(rc, 0);
        const QList<QByteArray> lines = out.split('\n');
        std::set<std::array<int, 3>> expected;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> f = lines[i].simplified().split(' ');
            if (f.size() != 3)
                continue;
            std::array<int, 3> t = {f[0].toInt(), f[1].toInt(), f[2].toInt()};
            std::sort(t.begin(), t.end());
            expected.insert(t);
        }
        ASSERT_EQ(qsizetype(expected.size()), lines[0].trimmed().toInt());
        const auto tr = Build(pts);
        const auto got = Sorted(tr);
        std::vector<std::array<int, 3>> missing, extra;
        std::set_difference(expected.begin(), expected.end(), got.begin(), got.end(), std::back_inserter(missing));
        std::set_difference(got.begin(), got.end(), expected.begin(), expected.end(), std::back_inserter(extra));
        EXPECT_TRUE(missing.empty() && extra.empty())
            << "seed " << seed << ": " << missing.size() << " of qdelaunay's missing, " << extra.size() << " extra";
        for (const auto& t : missing)
            ADD_FAILURE() << "missing " << t[0] << ' ' << t[1] << ' ' << t[2];
        for (const auto& t : extra)
            ADD_FAILURE() << "extra " << t[0] << ' ' << t[1] << ' ' << t[2];
        double area = 0;
        for (const auto& t : tr) {
            EXPECT_GT(SignedDet(pts, t), 0);
            area += SignedDet(pts, t) / 2;
        }
        EXPECT_NEAR(area, HullArea(pts), HullArea(pts) * 1e-9) << "seed " << seed;
    }
}

TEST(TrianTest, SmallSets)
{
    // Three points: one triangle, positive orientation.
    auto tr = Build({{0, 0, 1}, {0, 10, 2}, {10, 0, 3}});
    ASSERT_EQ(tr.size(), 1u);
    EXPECT_GT(SignedDet({{0, 0, 1}, {0, 10, 2}, {10, 0, 3}}, tr[0]), 0);
    EXPECT_EQ(tr, ReferenceTriangles({{0, 0, 1}, {0, 10, 2}, {10, 0, 3}}));
    // A square's corners: two triangles sharing a diagonal.
    const std::vector<TTrianPoint> sq = {{0, 0, 1}, {0, 10, 1}, {10, 10, 1}, {10, 0, 1}};
    tr = Build(sq);
    ASSERT_EQ(tr.size(), 2u);
    EXPECT_EQ(tr, ReferenceTriangles(sq));
    // Two points, or points on a slanted line: nothing.
    EXPECT_TRUE(Build({{0, 0, 0}, {5, 5, 0}}).empty());
    EXPECT_TRUE(Build({{0, 0, 0}, {1, 2, 0}, {2, 4, 0}, {3, 6, 0}}).empty());
    // A sliver of area below 5e-6 m2 is not stored.
    EXPECT_TRUE(Build({{0, 0, 0}, {100, 1e-9, 0}, {50, 5e-8, 0}}).empty());
    // Building twice gives the same list, and appends.
    const auto pts = RandomPoints(200, 31);
    std::vector<TTriangle> twice;
    TTriangulation::Make2(pts, twice);
    const size_t once = twice.size();
    TTriangulation::Make2(pts, twice);
    ASSERT_EQ(twice.size(), 2 * once);
    EXPECT_TRUE(std::equal(twice.begin(), twice.begin() + long(once), twice.begin() + long(once)));
}

// No extent in X or Y: no triangles and a result that says so, no
// division by zero.
TEST(TrianTest, NoExtent)
{
    const std::vector<std::vector<TTrianPoint>> cases = {
        {},
        {{5, 5, 1}},
        {{0, 0, 1}, {0, 5, 1}, {0, 9, 1}},
        {{1, 3, 1}, {4, 3, 1}, {8, 3, 1}},
    };
    for (const auto& pts : cases) {
        std::vector<TTriangle> tr;
        EXPECT_EQ(TTriangulation::Make2(pts, tr), TTriangulation::MakeResult::NoExtent);
        EXPECT_TRUE(tr.empty());
    }
}

TEST(TrianTest, Duplicates)
{
    TTriangulation t;
    t.Punkty = {{1, 2, 3}, {1, 2, 3}, {1, 2, 4}, {5, 6, 7}, {1, 2, 3}, {-0.0, 0, 0}, {0, 0, 0}};
    t.RemoveDuplicates();
    ASSERT_EQ(t.Punkty.size(), 4u);
    EXPECT_EQ(t.Punkty[1].z, 4);
    EXPECT_EQ(t.Punkty[2].x, 5);
    EXPECT_EQ(t.MergeSameXY(), 1);
    ASSERT_EQ(t.Punkty.size(), 3u);
    EXPECT_EQ(t.Punkty[0].z, 3);
}

TEST(TrianTest, FilesReadAndWrite)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("p.txt"));
    QFile f(in);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("0 0 1 first\r\n  10.5\t0 2\n0 10 -3.25 rest 4 5\n\n+5 5 1e1");
    f.close();
    TTriangulation t = TTriangulation::CreateFromFile(in);
    ASSERT_EQ(t.Punkty.size(), 4u);
    EXPECT_EQ(t.Punkty[1].x, 10.5);
    EXPECT_EQ(t.Punkty[2].z, -3.25);
    EXPECT_EQ(t.Punkty[3].z, 10);
    EXPECT_TRUE(t.Trojkaty.empty());
    t.Make();
    const QString out = dir.filePath(QStringLiteral("t.txt"));
    t.MakeOutFile(out);
    QFile o(out);
    ASSERT_TRUE(o.open(QIODevice::ReadOnly));
    const QByteArray text = o.readAll();
    QByteArray expected;
    for (const auto& tr : t.Trojkaty)
        expected += QByteArray::number(tr[0]) + ' ' + QByteArray::number(tr[1]) + ' ' + QByteArray::number(tr[2])
                    + "\r\n";
    EXPECT_EQ(t.Trojkaty.size(), 3u);
    EXPECT_EQ(text, expected);

    // A line that does not start with three numbers, a missing file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("1 2 3\n4 x 6\n");
    f.close();
    EXPECT_THROW(TTriangulation::CreateFromFile(in), std::runtime_error);
    EXPECT_THROW(TTriangulation::CreateFromFile(dir.filePath(QStringLiteral("none.txt"))), std::runtime_error);
    EXPECT_THROW(t.MakeOutFile(dir.filePath(QStringLiteral("no/such/dir.txt"))), std::runtime_error);
}

// The volume of an inclined plane over a square equals the exact prism.
TEST(TrianTest, CountVolumeOfPlane)
{
    TTriangulation t;
    auto z = [](double x, double y) { return 50 + 0.3 * x - 0.2 * y; };
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> u(0, 100);
    for (double c : {0.0, 100.0})
        for (double d : {0.0, 100.0})
            t.Punkty.push_back({c, d, z(c, d)});
    for (int i = 0; i < 200; ++i) {
        const double x = u(gen), y = u(gen);
        t.Punkty.push_back({x, y, z(x, y)});
    }
    t.Make();
    // A square 20..70 x 10..60 in both orientations, and a triangle.
    const std::vector<T_Real_Point> square = {{20, 10, 0}, {70, 10, 0}, {70, 60, 0}, {20, 60, 0}};
    const double exact = 50.0 * 50.0 * z(45, 35);
    EXPECT_NEAR(t.CountVolume(square), exact, exact * 1e-9);
    std::vector<T_Real_Point> reversed(square.rbegin(), square.rend());
    EXPECT_NEAR(t.CountVolume(reversed), exact, exact * 1e-9);
    EXPECT_NEAR(t.TrianVolume(0, 0, 100, 0, 0, 100), 5000 * z(100.0 / 3, 100.0 / 3), 1e-6);
    EXPECT_EQ(t.CountVolume({{0, 0, 0}, {10, 10, 0}}), 0);
    // Outside the model: nothing.
    EXPECT_EQ(t.TrianVolume(200, 200, 300, 200, 200, 300), 0);
}

TEST(TrianTest, Enclose)
{
    TTriangulation t;
    t.Enclose({{1, 1, 0}}); // empty model: no height to take
    EXPECT_TRUE(t.Punkty.empty());
    t.Punkty = {{0, 0, 5}, {10, 0, 7}};
    t.Enclose({{2, 0, 0}, {10, 0, 0}, {3, 0, 9}, {2.4, 0, 0}});
    ASSERT_EQ(t.Punkty.size(), 5u);
    EXPECT_EQ(t.Punkty[2].z, 5); // nearest (0, 0)
    EXPECT_EQ(t.Punkty[3].z, 9); // its own height
    EXPECT_EQ(t.Punkty[4].x, 2.4);
    EXPECT_EQ(t.Punkty[4].z, 5); // nearest the point added before it
}
