#include "document/io/ExchangeFile.h"
#include "geodesy/tin/Trian.h"
#include "geodesy/tin/TrianReference.h"
#include "platform/UserPrompt.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <random>
#include <set>
#include <stdexcept>
#include <string>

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

// qdelaunay's triangles of Input (dimension, count, then "X Y" a line),
// each with its corners in ascending order.
std::vector<std::array<int, 3>> QdelaunayTriangles(const QByteArray& Input)
{
    std::vector<std::array<int, 3>> triangles;
    int rc = -1;
    const QByteArray out = RunCommand(QStringLiteral("qdelaunay"), {QStringLiteral("Qt"), QStringLiteral("i")},
                                      Input, &rc);
    if (rc != 0) {
        ADD_FAILURE() << "qdelaunay exited with " << rc;
        return triangles;
    }
    const QList<QByteArray> lines = out.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].simplified().split(' ');
        if (f.size() != 3)
            continue;
        std::array<int, 3> t = {f[0].toInt(), f[1].toInt(), f[2].toInt()};
        std::sort(t.begin(), t.end());
        triangles.push_back(t);
    }
    EXPECT_EQ(qsizetype(triangles.size()), lines[0].trimmed().toInt());
    return triangles;
}

} // namespace

// The indexed construction gives the quadratic reference's list exactly: same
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
        const auto triangles = QdelaunayTriangles(input);
        ASSERT_FALSE(triangles.empty());
        const std::set<std::array<int, 3>> expected(triangles.begin(), triangles.end());
        ASSERT_EQ(expected.size(), triangles.size());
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
    f.write("0 0 1 first\r\n  10.5\t0 2\n0 10 -3.25 rest 4 5\n\n+5 5 1e1\n");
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

// A line whose number is written as no finite one ("nan", "inf", "1e400")
// is passed over and counted, as the point imports do, and the model is
// built of the rest; a point beyond every survey (1e200) still refuses the
// build, and the refusal names the file and the point's line.
TEST(TrianTest, WildLineCounted_NoNumberPassedOverFarPointNamed)
{
    struct Kept : HeadlessPrompt {
        void Message(const QString& text, Kind) override { Shown << text; }
        QStringList Shown;
    } prompt;
    ScopedPrompt scope(prompt);
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("p.txt"));
    auto write = [&](const QByteArray& bytes) {
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    write("0 0 1\r\nnan 5 2\r\n10 0 2\r\n0 10 inf\r\n10 10 4\r\n5 1e400 1\r\n");
    TTriangulation t = TTriangulation::CreateFromFile(in);
    ASSERT_EQ(t.Punkty.size(), 3u);
    EXPECT_EQ(t.Punkty[2].z, 4);
    EXPECT_EQ(prompt.Shown, QStringList{PassedOverText(in, 3, 2)});
    EXPECT_EQ(t.Make(), TTriangulation::MakeResult::Done);

    prompt.Shown.clear();
    write("0 0 1\r\n10 0 2\r\n1e200 5 3\r\n0 10 3\r\n");
    t = TTriangulation::CreateFromFile(in);
    EXPECT_TRUE(prompt.Shown.isEmpty());
    EXPECT_EQ(t.Make(), TTriangulation::MakeResult::OutOfRange);
    EXPECT_TRUE(t.Trojkaty.empty());
    EXPECT_EQ(t.OutOfRangeSourceText(), TTriangulation::OutOfRangeText() + QStringLiteral(": linia 3 pliku ") + in);
}

// A line that damage reached (a control character anywhere in it: a
// number it follows would read as a shorter one) is passed over and
// counted, the first of them named, as a line of a number that is none
// is; a last line without its end (cut anywhere: "7500" of "7500123.45")
// is not read, and the file is said to be cut there, with the points read.
// The model is built of the rest.
TEST(TrianTest, WildNumberPassedOver_ControlCharactersAndUnendedLastLine)
{
    struct Kept : HeadlessPrompt {
        void Message(const QString& text, Kind) override { Shown << text; }
        QStringList Shown;
    } prompt;
    ScopedPrompt scope(prompt);
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("p.txt"));
    const QString cutAt = QStringLiteral("Plik %1 jest niepełny (urywa się w linii %2). Wczytano tylko to, co w nim całe: 3 punkty.");
    const struct {
        const char* what;
        QByteArray bytes;
        std::size_t points;
        long passedOver, first;
        long cut; // the line the file is cut in (0: none)
    } cases[] = {
        {"control byte in a number", QByteArray("0 0 1\r\n5 5\x01" "2 2\r\n10 0 2\r\n0 10 3\r\n"), 3, 1, 2, 0},
        {"NUL after a height", QByteArray("0 0 1\r\n10 0 2\r\n5 5 2") + QByteArray(1, '\0') + ".5\r\n0 10 3\r\n",
         3, 1, 3, 0},
        {"last line without its end", "0 0 1\r\n10 0 2\r\n0 10 3\r\n10 10 4", 3, 0, 0, 4},
        {"both, and nan", "0 0 1\r\nnan 1 1\r\n10 0 2\r\n\x01\r\n0 10 3\r\n10 10", 3, 2, 2, 6},
        // The DOS end-of-file byte ends a file whole.
        {"end-of-file byte", "0 0 1\r\n10 0 2\r\n0 10 3\r\n\x1a", 3, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompt.Shown.clear();
        {
            QFile f(in);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes);
        }
        TTriangulation t = TTriangulation::CreateFromFile(in);
        EXPECT_EQ(t.Punkty.size(), c.points);
        QStringList told;
        if (c.passedOver)
            told << PassedOverText(in, c.passedOver, c.first);
        if (c.cut)
            told << cutAt.arg(in).arg(c.cut);
        EXPECT_EQ(prompt.Shown, told.isEmpty() ? QStringList{} : QStringList{told.join(QStringLiteral("\r\n"))});
        EXPECT_EQ(t.Make(), TTriangulation::MakeResult::Done);
    }
}

// Lines ended by CR alone are lines as those ended by LF or CR LF: the
// same points, and a bad number is reported on the same line.
TEST(TrianTest, CrOnlyLineEndsReadAsLineEnds)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("p.txt"));
    auto read = [&](const QByteArray& bytes) {
        QFile f(in);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        return TTriangulation::CreateFromFile(in);
    };
    for (const char* end : {"\n", "\r\n", "\r"}) {
        const QByteArray e(end);
        TTriangulation t = read("0 0 1" + e + "10 0 2" + e + e + "0 10 3" + e + "10 10 4" + e);
        ASSERT_EQ(t.Punkty.size(), 4u) << e.toHex().constData();
        EXPECT_EQ(t.Punkty[2].z, 3);
        EXPECT_EQ(t.Make(), TTriangulation::MakeResult::Done) << e.toHex().constData();
        try {
            read("1 2 3" + e + e + "4 x 6" + e);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_TRUE(QString::fromStdString(error.what()).contains(QStringLiteral("w linii 3")))
                << error.what();
        }
    }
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

namespace {

// The plane coordinates of the points, as given.
std::vector<std::array<double, 2>> Plane(const std::vector<TTrianPoint>& pts)
{
    std::vector<std::array<double, 2>> out;
    for (const auto& p : pts)
        out.push_back({p.x, p.y});
    return out;
}

// The triangles, on the points as given, form a Delaunay
// triangulation of part of the plane: each turns the stored way, no two
// cover the same side of an edge (overlapping triangles would), and no
// point lies inside a triangle's circle.
void ExpectValidDelaunay(const std::vector<TTrianPoint>& pts, const std::vector<TTriangle>& tr)
{
    const auto q = Plane(pts);
    std::set<std::pair<int, int>> directed;
    for (const TTriangle& t : tr) {
        const auto &a = q[size_t(t[0])], &b = q[size_t(t[1])], &c = q[size_t(t[2])];
        EXPECT_GT(trian_detail::Orientation(a[0], a[1], b[0], b[1], c[0], c[1]), 0)
            << t[0] << ' ' << t[1] << ' ' << t[2];
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(directed.insert({t[size_t(k)], t[size_t(k + 1) % 3]}).second)
                << "edge " << t[size_t(k)] << '-' << t[size_t(k + 1) % 3] << " twice on one side";
        for (size_t i = 0; i < q.size(); ++i) {
            if (int(i) == t[0] || int(i) == t[1] || int(i) == t[2])
                continue;
            ASSERT_LE(trian_detail::InCircle(a[0], a[1], b[0], b[1], c[0], c[1], q[i][0], q[i][1]), 0)
                << "point " << i << " inside the circle of " << t[0] << ' ' << t[1] << ' ' << t[2];
        }
    }
    ASSERT_LE(tr.size(), 2 * pts.size());
}

// Points in a cluster of size `cluster` around a map position, and one
// point `far` metres away.
std::vector<TTrianPoint> ClusterAndFarPoint(unsigned seed, int n, double cluster, double far)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(0, cluster);
    std::vector<TTrianPoint> pts;
    for (int i = 0; i < n; ++i)
        pts.push_back({5800000 + u(gen), 7400000 + u(gen), 1});
    pts.push_back({5800000 + far * 0.3, 7400000 - far, 1});
    return pts;
}

} // namespace

// Inputs the fuzzer found: coordinates far beyond any survey made the index
// sizing convert infinity to int, and a cluster with one point 1e12 m and
// more away gave overlapping triangles reported as a model. Now refused,
// with nothing appended; where the far point stood in a line that damage
// reached (a control character, the unended last line), that line is
// passed over and the model is of the near points alone.
TEST(TrianTest, FuzzFindingsAreRefused)
{
    for (const char* name : {"one-point-at-1e190.txt", "one-point-at-1e96.txt", "cluster-and-a-point-2e12-away.txt",
                             "cluster-and-a-point-2e12-away-2.txt", "cluster-and-a-point-2e12-away-3.txt",
                             "cluster-and-a-point-1e17-away.txt", "cluster-and-a-point-3e16-away.txt"}) {
        SCOPED_TRACE(name);
        // Some of these hold lone CRs: read as line ends, they leave a line
        // with one number, and the reader refuses the file before the build.
        TTriangulation t;
        try {
            t = TTriangulation::CreateFromFile(SourcePath(QStringLiteral("tests/geodesy/tin/fixtures/fuzz/") + name));
        } catch (const std::runtime_error& e) {
            // A number that is none, or no line left whole to read.
            const QString why = QString::fromStdString(e.what());
            EXPECT_TRUE(why.startsWith(QStringLiteral("Błędna liczba w linii"))
                        || why.contains(QStringLiteral("nie ma niczego, co można wczytać")))
                << e.what();
            continue;
        }
        t.RemoveDuplicates();
        t.MergeSameXY();
        bool far = false;
        for (const auto& p : t.Punkty)
            far = far || std::fabs(p.x) > 1e7 || std::fabs(p.y) > 1e7;
        const TTriangulation::MakeResult made = t.Make();
        EXPECT_EQ(made, far ? TTriangulation::MakeResult::OutOfRange : TTriangulation::MakeResult::Done);
        EXPECT_EQ(t.Trojkaty.empty(), far);
    }
}

// The limits: every Polish plane system and local ones near 0 pass, up to a
// spread of 1000 km; beyond, or below a millimetre, or a coordinate that is
// no number, the build is refused and appends nothing.
TEST(TrianTest, SurveySizedExtentOnly)
{
    struct Case {
        const char* name;
        std::vector<TTrianPoint> pts;
        TTriangulation::MakeResult expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"2000 zone 8", {{5500000, 8500000, 1}, {5500100, 8500000, 1}, {5500000, 8500100, 1}}, TTriangulation::MakeResult::Done},
        {"1992 across the country",
         {{130000, 170000, 1}, {900000, 170000, 1}, {130000, 870000, 1}, {500000, 500000, 2}},
         TTriangulation::MakeResult::Done},
        {"local, negative", {{-20, -35, 1}, {-20.5, 10, 1}, {14, -3, 1}}, TTriangulation::MakeResult::Done},
        {"spread exactly 1000 km", {{0, 0, 1}, {1e6, 0, 1}, {0, 1e6, 1}}, TTriangulation::MakeResult::Done},
        {"spread 5 mm", {{7, 7, 1}, {7.005, 7, 1}, {7, 7.005, 1}}, TTriangulation::MakeResult::Done},
        {"spread 1001 km", {{0, 0, 1}, {1.001e6, 0, 1}, {0, 1e3, 1}}, TTriangulation::MakeResult::OutOfRange},
        {"zones 6 and 8 of 2000", {{5500000, 6500000, 1}, {5500100, 8500000, 1}, {5500000, 8500100, 1}},
         TTriangulation::MakeResult::OutOfRange},
        {"spread 0.5 mm", {{7, 7, 1}, {7.0005, 7, 1}, {7, 7.0005, 1}}, TTriangulation::MakeResult::OutOfRange},
        {"coordinates just inside 1e8 m", {{-9.9999e7, 0, 1}, {-9.9999e7 + 10, 0, 1}, {-9.9999e7, 10, 1}},
         TTriangulation::MakeResult::Done},
        {"coordinates beyond 1e8 m", {{-1.00001e8, 0, 1}, {-1.00001e8 + 10, 0, 1}, {-1.00001e8, 10, 1}},
         TTriangulation::MakeResult::OutOfRange},
        {"a single point beyond 1e37 m", {{2e37, 5, 1}}, TTriangulation::MakeResult::OutOfRange},
        {"no number", {{0, 0, 1}, {1, 0, 1}, {nan, 1, 1}}, TTriangulation::MakeResult::OutOfRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TTriangle> tr = {{7, 8, 9}};
        EXPECT_EQ(TTriangulation::Make2(c.pts, tr), c.expected);
        if (c.expected == TTriangulation::MakeResult::Done)
            EXPECT_GT(tr.size(), 1u);
        else
            EXPECT_EQ(tr, (std::vector<TTriangle>{{7, 8, 9}}));
    }
}

// Inside the limits, points a fraction of a millimetre apart at map
// coordinates with one point hundreds of kilometres away: the rounded circle
// test deleted sets of triangles that were not star-shaped from the new
// point, and the new triangles overlapped.
TEST(TrianTest, NearlyCoincidentPointsGiveNoOverlaps)
{
    struct Case {
        unsigned seed;
        double cluster, far;
    };
    // Seeds on which the rounded test overlapped, and more of each kind.
    const std::vector<Case> cases = {{29, 1e-3, 9e5}, {94, 1e-3, 9e5},  {89, 1e-2, 9e5},
                                     {163, 1e-2, 9e5}, {0, 1e-5, 1e3}, {0, 1e-4, 5e3}};
    for (const Case& c : cases)
        for (unsigned s = c.seed; s < c.seed + (c.seed ? 1 : 300); ++s) {
            SCOPED_TRACE(testing::Message() << "seed " << s << ", cluster " << c.cluster << ", far " << c.far);
            const auto pts = ClusterAndFarPoint(s, 5 + int(s % 40), c.cluster, c.far);
            std::vector<TTriangle> tr;
            ASSERT_EQ(TTriangulation::Make2(pts, tr), TTriangulation::MakeResult::Done);
            ExpectValidDelaunay(pts, tr);
            if (HasFatalFailure())
                return;
        }
}

// The exact predicates against python's exact rationals, on points nearly
// on a line or a circle, a few units in the last place off; the plain
// in-circle determinant gets some of these signs wrong.
TEST(TrianTest, PredicatesMatchExactRationals)
{
    if (!HaveProgram(QStringLiteral("python3")))
        GTEST_SKIP() << "python3 is not installed";
    std::mt19937 gen(41);
    std::uniform_real_distribution<double> u(0, 1);
    std::uniform_int_distribution<int> nudge(-3, 3);
    auto off = [&](double v) {
        for (int k = nudge(gen); k != 0; k += k > 0 ? -1 : 1)
            v = std::nextafter(v, k > 0 ? 1e300 : -1e300);
        return v;
    };
    QByteArray input;
    std::vector<int> got;
    auto text = [](double d) { return QByteArray::number(d, 'g', 17); };
    // Exactly on a line and on a circle (0), then a unit in the last place
    // to either side.
    for (double X : {0.0, 5800000.25, 7400000.5}) {
        for (double e : {0.0, 1.0, -1.0}) {
            const double cy = e == 0 ? X + 4 : std::nextafter(X + 4, e * 1e300);
            got.push_back(trian_detail::Orientation(X, X, X + 1, X + 2, X + 2, cy));
            input += "o " + text(X) + ' ' + text(X) + ' ' + text(X + 1) + ' ' + text(X + 2) + ' ' + text(X + 2) + ' '
                     + text(cy) + '\n';
            const double dy = e == 0 ? X - 5 : std::nextafter(X - 5, e * 1e300);
            got.push_back(trian_detail::InCircle(X + 3, X + 4, X - 4, X + 3, X + 5, X, X, dy));
            input += "c " + text(X + 3) + ' ' + text(X + 4) + ' ' + text(X - 4) + ' ' + text(X + 3) + ' ' + text(X + 5)
                     + ' ' + text(X) + ' ' + text(X) + ' ' + text(dy) + '\n';
        }
    }
    for (int i = 0; i < 1600; ++i) {
        // Map coordinates, or a local system near 0 where the units in the
        // last place are small against the distances.
        const bool local = i % 4 >= 2;
        const double x0 = (local ? 0 : 5800000) + u(gen) * 1000, y0 = (local ? 0 : 7400000) + u(gen) * 1000;
        const double scale = std::pow(10.0, -3 + 6 * u(gen));
        if (i % 2 == 0) {
            // Nearly on a line.
            const double dx = (u(gen) - 0.5) * scale, dy = (u(gen) - 0.5) * scale, l = u(gen) * 3 - 1;
            const double ax = x0, ay = y0, bx = x0 + dx, by = y0 + dy;
            const double cx = off(x0 + l * dx), cy = off(y0 + l * dy);
            got.push_back(trian_detail::Orientation(ax, ay, bx, by, cx, cy));
            input += "o " + text(ax) + ' ' + text(ay) + ' ' + text(bx) + ' ' + text(by) + ' ' + text(cx) + ' ' + text(cy)
                     + '\n';
        } else {
            // Nearly on a circle, or four nearly on a line (a circle of
            // nearly infinite radius).
            const double slope = u(gen) * 4 - 2;
            double p[4][2];
            for (auto& q : p) {
                const double a = u(gen) * 2 * M_PI, t = (u(gen) * 2 - 1) * 1000;
                q[0] = off(local ? x0 + t : x0 + scale * std::cos(a));
                q[1] = off(local ? y0 + slope * t : y0 + scale * std::sin(a));
            }
            got.push_back(trian_detail::InCircle(p[0][0], p[0][1], p[1][0], p[1][1], p[2][0], p[2][1], p[3][0], p[3][1]));
            input += "c";
            for (auto& q : p)
                input += ' ' + text(q[0]) + ' ' + text(q[1]);
            input += '\n';
        }
    }
    const QByteArray script = R"(
import sys
from fractions import Fraction as F
def sign(v): return (v > 0) - (v < 0)
for line in sys.stdin:
    f = line.split()
    v = [F(float(t)) for t in f[1:]]
    if f[0] == 'o':
        ax, ay, bx, by, cx, cy = v
        print(sign((ax - cx) * (by - cy) - (ay - cy) * (bx - cx)))
    else:
        ax, ay, bx, by, cx, cy, dx, dy = v
        a = (ax - dx, ay - dy); b = (bx - dx, by - dy); c = (cx - dx, cy - dy)
        l = lambda p: p[0] * p[0] + p[1] * p[1]
        x = lambda p, q: p[0] * q[1] - p[1] * q[0]
        print(sign(l(a) * x(b, c) + l(b) * x(c, a) + l(c) * x(a, b)))
)";
    int rc = -1;
    const QByteArray out = RunCommand(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(script)},
                                      input, &rc);
    ASSERT_EQ(rc, 0);
    const QList<QByteArray> lines = out.trimmed().split('\n');
    ASSERT_EQ(size_t(lines.size()), got.size());
    int zeros = 0, plainWrong = 0;
    const QList<QByteArray> cases = input.trimmed().split('\n');
    for (size_t i = 0; i < got.size(); ++i) {
        const int expected = lines[qsizetype(i)].toInt();
        EXPECT_EQ(got[i], expected) << cases[qsizetype(i)].constData();
        zeros += expected == 0;
        // The plain in-circle determinant, for the record of how hard the cases are.
        const QList<QByteArray> f = cases[qsizetype(i)].split(' ');
        if (f[0] == "c") {
            double v[8];
            for (int k = 0; k < 8; ++k)
                v[k] = f[k + 1].toDouble();
            const double adx = v[0] - v[6], ady = v[1] - v[7], bdx = v[2] - v[6], bdy = v[3] - v[7];
            const double cdx = v[4] - v[6], cdy = v[5] - v[7];
            const double det = (adx * adx + ady * ady) * (bdx * cdy - bdy * cdx)
                               + (bdx * bdx + bdy * bdy) * (cdx * ady - cdy * adx)
                               + (cdx * cdx + cdy * cdy) * (adx * bdy - ady * bdx);
            plainWrong += (det > 0) - (det < 0) != expected;
        }
    }
    EXPECT_GE(plainWrong, 5) << "the cases are too easy to show anything";
    EXPECT_GT(zeros, 0);
}

// Long thin and flat point sets: the triangles are qdelaunay's on the
// points as given, those along the hull included (the enclosing triangle
// once sat close enough to cut them away), less those of the smallest area,
// which the build drops.
TEST(TrianTest, ThinAndFlatSetsMatchQdelaunay)
{
    if (!HaveProgram(QStringLiteral("qdelaunay")))
        GTEST_SKIP() << "qdelaunay (qhull-bin) is not installed";
    std::mt19937 gen(17);
    std::uniform_real_distribution<double> u(0, 1);
    struct Case {
        const char* name;
        std::vector<TTrianPoint> pts;
    };
    std::vector<Case> cases(3);
    cases[0].name = "band 1000 m by 0.5 m";
    cases[1].name = "band 100 km by 1 cm at map coordinates";
    cases[2].name = "a slanted line with a millimetre of noise";
    for (int i = 0; i < 300; ++i) {
        cases[0].pts.push_back({u(gen) * 1000, u(gen) * 0.5, 1});
        cases[1].pts.push_back({5800000 + u(gen) * 1e5, 7400000 + u(gen) * 0.01, 1});
        const double x = u(gen) * 500;
        cases[2].pts.push_back({x, 2 * x + u(gen) * 1e-3, 1});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto q = Plane(c.pts);
        QByteArray input = "2\n" + QByteArray::number(qsizetype(q.size())) + "\n";
        for (const auto& p : q)
            input += QByteArray::number(p[0] - q[0][0], 'g', 17) + ' ' + QByteArray::number(p[1] - q[0][1], 'g', 17) + '\n';
        auto area2 = [&](const std::array<int, 3>& t) {
            const auto &a = q[size_t(t[0])], &b = q[size_t(t[1])], &d = q[size_t(t[2])];
            return std::fabs((a[0] - d[0]) * (b[1] - d[1]) - (a[1] - d[1]) * (b[0] - d[0]));
        };
        // Triangles near the smallest area kept may fall either way.
        auto borderline = [&](const std::array<int, 3>& t) { return area2(t) > 1e-6 && area2(t) < 1e-4; };
        std::set<std::array<int, 3>> expected, got;
        for (const auto& t : QdelaunayTriangles(input))
            if (area2(t) > 1e-5 && !borderline(t))
                expected.insert(t);
        std::vector<TTriangle> tr;
        ASSERT_EQ(TTriangulation::Make2(c.pts, tr), TTriangulation::MakeResult::Done);
        for (const auto& t : Sorted(tr))
            if (!borderline(t))
                got.insert(t);
        EXPECT_GT(expected.size(), 500u);
        std::vector<std::array<int, 3>> missing, extra;
        std::set_difference(expected.begin(), expected.end(), got.begin(), got.end(), std::back_inserter(missing));
        std::set_difference(got.begin(), got.end(), expected.begin(), expected.end(), std::back_inserter(extra));
        EXPECT_TRUE(missing.empty()) << missing.size() << " of qdelaunay's missing";
        EXPECT_TRUE(extra.empty()) << extra.size() << " not qdelaunay's";
        ExpectValidDelaunay(c.pts, tr);
    }
}

namespace {

// A levelling grid of k x k points `step` metres apart at map coordinates,
// heights to the millimetre.
std::vector<TTrianPoint> LevellingGrid(int k, double step)
{
    std::vector<TTrianPoint> pts;
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j)
            pts.push_back({5800000 + i * step, 7400000 + j * step,
                           std::round((120 + 15 * std::sin(i * 0.31) * std::cos(j * 0.23) + 0.2 * i) * 1000) / 1000});
    return pts;
}

// A straight road edge (points 1.25 m apart on a slanted line, exactly on
// it at the millimetre) with the road's points on one side of it, so that
// the row is a side of the hull.
std::vector<TTrianPoint> RoadEdge(unsigned seed)
{
    std::mt19937 gen(seed);
    std::vector<TTrianPoint> pts;
    for (int k = 0; k <= 400; ++k)
        pts.push_back({5800000 + 0.75 * k, 7400000 + 1.0 * k, 150 + 0.01 * k});
    std::uniform_real_distribution<double> along(2, 498), across(0.5, 30);
    for (int k = 0; k < 600; ++k) {
        const double s = along(gen), d = across(gen);
        pts.push_back({std::round((5800000 + 0.6 * s - 0.8 * d) * 1000) / 1000,
                       std::round((7400000 + 0.8 * s + 0.6 * d) * 1000) / 1000, 150 + 0.02 * s - 0.1 * d});
    }
    return pts;
}

// Random points in a square at the millimetre, with more on its sides: the
// hull's sides hold many collinear points.
std::vector<TTrianPoint> RandomWithSides(unsigned seed, double size)
{
    auto pts = RandomPoints(1500, seed, 6500000, 4400000, size);
    std::mt19937 gen(seed + 1000);
    std::uniform_real_distribution<double> u(0, size);
    for (int k = 0; k < 200; ++k) {
        const double s = std::round(u(gen) * 1000) / 1000;
        const int side = k % 4;
        const double x = side == 0 ? 0 : side == 1 ? size : s, y = side == 2 ? 0 : side == 3 ? size : s;
        pts.push_back({6500000 + x, 4400000 + y, 3});
    }
    return pts;
}

// The triangles are a Delaunay triangulation of the whole convex hull on
// the points as given (no flat triangle, none overlapping, the hull's area
// exactly), and hold every triangle of qdelaunay's that is no tie (no
// fourth point on its circle), and no other such triangle.
void ExpectHullDelaunayAsQdelaunay(const std::vector<TTrianPoint>& pts, const std::vector<TTriangle>& tr)
{
    int flat = 0;
    for (const TTriangle& t : tr) {
        const auto &a = pts[size_t(t[0])], &b = pts[size_t(t[1])], &c = pts[size_t(t[2])];
        flat += trian_detail::Orientation(a.x, a.y, b.x, b.y, c.x, c.y) == 0;
    }
    EXPECT_EQ(flat, 0) << "triangles of zero area";
    ExpectValidDelaunay(pts, tr);
    double area = 0;
    for (const auto& t : tr)
        area += SignedDet(pts, t) / 2;
    const double hull = HullArea(pts);
    EXPECT_NEAR(area, hull, hull * 1e-12);

    QByteArray input = "2\n" + QByteArray::number(qsizetype(pts.size())) + "\n";
    for (const auto& p : pts)
        input += QByteArray::number(p.x - pts[0].x, 'f', 3) + ' ' + QByteArray::number(p.y - pts[0].y, 'f', 3) + '\n';
    auto tie = [&](const std::array<int, 3>& t) {
        const auto &a = pts[size_t(t[0])], &b = pts[size_t(t[1])], &c = pts[size_t(t[2])];
        for (size_t i = 0; i < pts.size(); ++i)
            if (int(i) != t[0] && int(i) != t[1] && int(i) != t[2]
                && trian_detail::InCircle(a.x, a.y, b.x, b.y, c.x, c.y, pts[i].x, pts[i].y) == 0)
                return true;
        return false;
    };
    std::set<std::array<int, 3>> expected, got;
    int ties = 0;
    for (const auto& t : QdelaunayTriangles(input)) {
        if (tie(t))
            ++ties;
        else
            expected.insert(t);
    }
    for (const auto& t : Sorted(tr))
        if (!tie(t))
            got.insert(t);
    std::vector<std::array<int, 3>> missing, extra;
    std::set_difference(expected.begin(), expected.end(), got.begin(), got.end(), std::back_inserter(missing));
    std::set_difference(got.begin(), got.end(), expected.begin(), expected.end(), std::back_inserter(extra));
    EXPECT_TRUE(missing.empty()) << missing.size() << " of qdelaunay's missing (" << ties << " ties left out)";
    EXPECT_TRUE(extra.empty()) << extra.size() << " not qdelaunay's";
}

} // namespace

// Levelling grids, a straight road edge and random sets whose hull sides
// hold many collinear points, from 2 km to 40 km across: no triangle of
// zero area along the hull (the points were once moved apart and the
// triangles between collinear hull points kept), the whole hull covered,
// and the triangles qdelaunay's on the points as given.
TEST(TrianTest, TinEdgesMatchQdelaunayOnThePointsAsGiven)
{
    if (!HaveProgram(QStringLiteral("qdelaunay")))
        GTEST_SKIP() << "qdelaunay (qhull-bin) is not installed";
    struct Case {
        std::string name;
        std::vector<TTrianPoint> pts;
    };
    std::vector<Case> cases;
    for (double step : {50.0, 500.0, 1000.0})
        cases.push_back({"41 x 41 levelling grid " + std::to_string(int(step)) + " m apart", LevellingGrid(41, step)});
    {
        auto shuffled = LevellingGrid(41, 50);
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
        cases.push_back({"the 50 m grid shuffled", shuffled});
    }
    cases.push_back({"a straight road edge", RoadEdge(5)});
    cases.push_back({"random, 1 km square with points on its sides", RandomWithSides(41, 1000)});
    cases.push_back({"random, 20 km square with points on its sides", RandomWithSides(42, 20000)});
    cases.push_back({"random 2000, 3 km", RandomPoints(2000, 43, 5800000, 7400000, 3000)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TTriangle> tr;
        ASSERT_EQ(TTriangulation::Make2(c.pts, tr), TTriangulation::MakeResult::Done);
        ExpectHullDelaunayAsQdelaunay(c.pts, tr);
        if (c.name.find("levelling grid") != std::string::npos) {
            EXPECT_EQ(tr.size(), 2u * 40 * 40);
        }
    }
}
