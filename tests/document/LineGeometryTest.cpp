// Geometry of lines: closure and point in polygon (checked against GDAL's
// SQLite dialect where it is installed), Douglas-Peucker (against GDAL's
// ST_Simplify on open lines), cutting at crossings and vertices, joining,
// short segments and the small helpers.
#include "document/Globals.h"
#include "document/LineGeometry.h"
#include "document/objects/Tline.h"
#include "support/TestSupport.h"
#include "support/PlaneXY.h"

#include <QRegularExpression>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

class LineGeometryTest : public GlobalStateTest {
protected:
    void TearDown() override
    {
        for (T_Line* l : owned)
            delete l;
        owned.clear();
        GlobalStateTest::TearDown();
    }
    // A line with its origin away from its vertices, so that mixing up
    // relative and terrain coordinates shows.
    T_Line* Make(const std::vector<XY>& pts, double ox = 5000, double oy = 7000)
    {
        auto* l = new T_Line(ox, oy, 0, 0, 0, 1.3);
        for (const XY& p : pts)
            l->AddPoint(p.x, p.y);
        owned.push_back(l);
        return l;
    }
    static std::vector<XY> Points(const T_Line& l)
    {
        std::vector<XY> out;
        for (int i = 0; i < l.Count(); ++i)
            out.push_back({l.GetPoint(i).X, l.GetPoint(i).Y});
        return out;
    }
    static void ExpectPoints(const T_Line& l, const std::vector<XY>& expected, double tol = 1e-9)
    {
        ASSERT_EQ(l.Count(), int(expected.size()));
        for (int i = 0; i < l.Count(); ++i) {
            EXPECT_NEAR(l.GetPoint(i).X, expected[std::size_t(i)].x, tol) << "vertex " << i;
            EXPECT_NEAR(l.GetPoint(i).Y, expected[std::size_t(i)].y, tol) << "vertex " << i;
        }
    }
    std::vector<T_Line*> owned;
};

QString Wkt(const std::vector<XY>& pts, bool polygon)
{
    QStringList c;
    for (const XY& p : pts)
        c << QStringLiteral("%1 %2").arg(p.x, 0, 'g', 17).arg(p.y, 0, 'g', 17);
    return polygon ? QStringLiteral("POLYGON((%1))").arg(c.join(QLatin1Char(',')))
                   : QStringLiteral("LINESTRING(%1)").arg(c.join(QLatin1Char(',')));
}

// Runs one SELECT of GDAL's SQLite dialect and returns the value of the
// field of each row in order.
QStringList OgrColumn(const QString& sql, const QString& field)
{
    const QByteArray out = RunCommand(QStringLiteral("ogrinfo"),
                                      {QStringLiteral("-q"), QStringLiteral(":memory:"), QStringLiteral("-dialect"),
                                       QStringLiteral("SQLite"), QStringLiteral("-sql"), sql});
    QStringList values;
    const QRegularExpression re(QStringLiteral("^\\s*%1 \\(\\w+\\) = (.*)$").arg(field));
    for (const QString& line : QString::fromUtf8(out).split(QLatin1Char('\n'))) {
        const auto m = re.match(line.trimmed().prepend(QLatin1Char(' ')));
        if (m.hasMatch())
            values << m.captured(1).trimmed();
    }
    return values;
}

std::vector<XY> ParseLineString(const QString& wkt)
{
    std::vector<XY> out;
    const int open = wkt.indexOf(QLatin1Char('(')), close = wkt.lastIndexOf(QLatin1Char(')'));
    for (const QString& pair : wkt.mid(open + 1, close - open - 1).split(QLatin1Char(','))) {
        const QStringList xy = pair.trimmed().split(QLatin1Char(' '));
        out.push_back({xy.value(0).toDouble(), xy.value(1).toDouble()});
    }
    return out;
}

// A comb: a spine along X with N teeth standing up in Y. A ray from inside
// the first tooth towards +X crosses 2N - 1 sides.
std::vector<XY> Comb(int N)
{
    std::vector<XY> p{{0, 0}, {2.0 * N, 0}, {2.0 * N, 1}};
    for (int i = N - 1; i >= 0; --i) {
        p.push_back({2.0 * i + 1, 1});
        p.push_back({2.0 * i + 1, 10});
        p.push_back({2.0 * i, 10});
        p.push_back({2.0 * i, 1});
    }
    p.push_back({0, 0});
    return p;
}

} // namespace

TEST_F(LineGeometryTest, ClosedNeedsThreeVerticesAndEndsWithin1e5)
{
    struct Case {
        std::vector<XY> pts;
        bool closed;
    } cases[] = {
        {{{0, 0}, {10, 0}, {10, 10}, {0, 0}}, true},
        {{{0, 0}, {10, 0}, {10, 10}, {0.000009, -0.000009}}, true},
        {{{0, 0}, {10, 0}, {10, 10}, {0.000011, 0}}, false},
        {{{0, 0}, {0, 0}}, false},
        {{{0, 0}, {10, 0}, {10, 10}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Make(c.pts)->Closed(), c.closed) << c.pts.back().x;
}

// Points inside, outside, on an edge, on a vertex, in the notch of a
// concave outline and with a vertex straight on the ray, each with the
// boundary counting as inside and as outside. GDAL decides: inside is
// ST_Contains, the boundary is ST_Touches.
TEST_F(LineGeometryTest, InsideAgreesWithGdal)
{
    if (!HaveProgram(QStringLiteral("ogrinfo")))
        GTEST_SKIP() << "GDAL's ogrinfo not installed";
    const std::vector<XY> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    // A U open towards +Y: the notch is x in 3..7, y above 4.
    const std::vector<XY> u{{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 4}, {3, 4}, {3, 10}, {0, 10}, {0, 0}};
    // The ray from (1, 1) runs towards (500001, 100.8): (5001, 1.998) is on
    // it, and so is the vertex of this outline.
    const std::vector<XY> onRay{{-5, -5}, {5001, 1.998}, {-5, 20}, {-5, -5}};
    struct Case {
        const std::vector<XY>* poly;
        double x, y;
    } cases[] = {
        {&square, 5, 5},     {&square, 0.5, 0.5}, {&square, 15, 5},   {&square, 10, 5},  {&square, 0, 0},
        {&square, 10, 10},   {&square, 5, 0},     {&square, 5, 10.5}, {&u, 5, 6},        {&u, 5, 2},
        {&u, 1, 9},          {&u, 7, 5},          {&u, 5, 4},         {&u, 3, 4},        {&u, 8.5, 9.99},
        {&onRay, 1, 1},      {&onRay, 5001, 1.998}, {&onRay, -6, 0},
    };
    QStringList selects;
    for (const Case& c : cases) {
        const QString poly = QStringLiteral("ST_GeomFromText('%1')").arg(Wkt(*c.poly, true));
        const QString pt = QStringLiteral("ST_GeomFromText('POINT(%1 %2)')").arg(c.x, 0, 'g', 17).arg(c.y, 0, 'g', 17);
        selects << QStringLiteral("SELECT ST_Contains(%1, %2) AS inside, ST_Touches(%1, %2) AS edge").arg(poly, pt);
    }
    const QString sql = selects.join(QStringLiteral(" UNION ALL "));
    const QStringList inside = OgrColumn(sql, QStringLiteral("inside"));
    const QStringList edge = OgrColumn(sql, QStringLiteral("edge"));
    ASSERT_EQ(inside.size(), int(std::size(cases)));
    ASSERT_EQ(edge.size(), int(std::size(cases)));
    int i = 0;
    for (const Case& c : cases) {
        const T_Line* l = Make(*c.poly);
        const bool in = inside[i] == QLatin1String("1"), onEdge = edge[i] == QLatin1String("1");
        EXPECT_EQ(l->Inside(c.x, c.y, true), in || onEdge) << "case " << i << " at " << c.x << ", " << c.y;
        EXPECT_EQ(l->Inside(c.x, c.y, false), in && !onEdge) << "case " << i << " at " << c.x << ", " << c.y;
        ++i;
    }
}

// Hand-worked answers for the same kinds of points, so the rules hold
// where GDAL is missing too; and an open line holds nothing.
TEST_F(LineGeometryTest, InsideOnEdgeVertexAndConcave)
{
    const T_Line* u = Make({{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 4}, {3, 4}, {3, 10}, {0, 10}, {0, 0}});
    struct Case {
        double x, y;
        bool inside, edge;
    } cases[] = {
        {1, 1, true, false},    {5, 6, false, false}, {5, 4, false, true}, {7, 4, false, true},
        {0.003, 5, false, true}, {1.5, 9, true, false}, {8.5, 9, true, false}, {-1, 5, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(u->Inside(c.x, c.y, true), c.inside || c.edge) << c.x << ", " << c.y;
        EXPECT_EQ(u->Inside(c.x, c.y, false), c.inside) << c.x << ", " << c.y;
    }
    const T_Line* open = Make({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_FALSE(open->Inside(5, 5, true));
}

// More than a thousand crossings is an outline with many teeth, not a
// reason to answer "outside".
TEST_F(LineGeometryTest, InsideHasNoCrossingLimit)
{
    const T_Line* comb = Make(Comb(700));
    EXPECT_TRUE(comb->Inside(0.5, 5, false));
    EXPECT_FALSE(comb->Inside(1.5, 5, false));
    EXPECT_TRUE(comb->Inside(1399.5, 0.5, false));
}

// A point 0.005 from a vertex straight ahead of it: no slant of the ray
// clears the vertex, and the exact test decides.
TEST_F(LineGeometryTest, InsideBesideAVertexOnTheRay)
{
    // The corner is blunt, so the point is 0.0049 from both its sides.
    const T_Line* l = Make({{0, -60}, {10.005, 0}, {0, 60}, {-10, 0}, {0, -60}});
    EXPECT_TRUE(l->Inside(10, 0, false));
    EXPECT_FALSE(l->Inside(10.01, 0, true));
}

// Open lines against GDAL's ST_Simplify (Douglas-Peucker). The lines run
// steadily in X so that every vertex lies beside its chord, where the
// distance to the chord's line and to the chord are the same.
TEST_F(LineGeometryTest, DouglasPeuckerAgreesWithGdalOnOpenLines)
{
    if (!HaveProgram(QStringLiteral("ogrinfo")))
        GTEST_SKIP() << "GDAL's ogrinfo not installed";
    std::mt19937 gen(12345);
    std::uniform_int_distribution<int> quarter(-12, 12);
    std::vector<std::vector<XY>> lines;
    for (int n : {5, 40, 300}) {
        std::vector<XY> p;
        for (int i = 0; i < n; ++i)
            p.push_back({10.0 * i, quarter(gen) / 4.0});
        lines.push_back(p);
    }
    const double tolerances[] = {0.3, 1, 2.5};
    QStringList selects;
    for (const auto& p : lines)
        for (double t : tolerances)
            selects << QStringLiteral("SELECT AsText(ST_Simplify(ST_GeomFromText('%1'), %2)) AS s").arg(Wkt(p, false)).arg(t);
    const QStringList simplified = OgrColumn(selects.join(QStringLiteral(" UNION ALL ")), QStringLiteral("s"));
    ASSERT_EQ(simplified.size(), int(lines.size() * std::size(tolerances)));
    int i = 0;
    for (const auto& p : lines) {
        for (double t : tolerances) {
            T_Line* l = Make(p);
            l->GeneralizacjaDP(t);
            SCOPED_TRACE(simplified[i].toStdString());
            ExpectPoints(*l, ParseLineString(simplified[i]));
            ++i;
        }
    }
}

TEST_F(LineGeometryTest, DouglasPeuckerHandWorked)
{
    // Collinear vertices leave the two ends.
    T_Line* straight = Make({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {7, 7}, {10, 10}});
    straight->GeneralizacjaDP(0.5);
    ExpectPoints(*straight, {{0, 0}, {10, 10}});
    // The closing vertex stays out of the run, so the vertex before it is
    // an end of the run and stays even mid-side.
    T_Line* square = Make({{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}, {5, 10}, {0, 10}, {0, 5}, {0, 0}});
    square->GeneralizacjaDP(0.5);
    ExpectPoints(*square, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}, {0, 0}});
    EXPECT_TRUE(square->Closed());
    // A vertex exactly MaxVector from the chord goes.
    T_Line* peak = Make({{0, 0}, {5, 0.5}, {10, 0}});
    peak->GeneralizacjaDP(0.5);
    ExpectPoints(*peak, {{0, 0}, {10, 0}});
    // A vertex that really lies at x = -999999 is an ordinary vertex.
    T_Line* far = Make({{0, 0}, {-999999, 5}, {0, 10}}, 0, 0);
    far->GeneralizacjaDP(0.5);
    ExpectPoints(*far, {{0, 0}, {-999999, 5}, {0, 10}});
}

TEST_F(LineGeometryTest, TwoCrossingsGiveThreePieces)
{
    // The cut line runs east along X = 0; the cutter crosses it twice.
    T_Line* line2 = Make({{0, 0}, {0, 100}});
    line2->GroupIndex = 7;
    GroupOffset = 1000;
    const T_Line* cutter = Make({{-10, 30}, {10, 30}, {10, 70}, {-10, 70}});
    std::vector<T_Line*> pieces;
    ASSERT_TRUE(SplitLineAtCrossings(*cutter, *line2, pieces));
    owned.insert(owned.end(), pieces.begin(), pieces.end());
    ASSERT_EQ(pieces.size(), 3u);
    ExpectPoints(*pieces[0], {{0, 0}, {0, 30}});
    ExpectPoints(*pieces[1], {{0, 30}, {0, 70}});
    ExpectPoints(*pieces[2], {{0, 70}, {0, 100}});
    ExpectPoints(*line2, {{0, 0}, {0, 100}});
    // Pieces are copies, all in the copied group.
    for (const T_Line* p : pieces)
        EXPECT_EQ(p->GroupIndex, 1007);
    EXPECT_EQ(line2->GroupIndex, 7);
    // The pieces' extents are their own.
    double a, b, c, d;
    pieces[1]->GetExtends(a, b, c, d);
    EXPECT_NEAR(b, 30, 1e-9);
    EXPECT_NEAR(d, 70, 1e-9);
}

// Two wandering lines over the same ground: the pieces are one more than
// the crossings GDAL finds (ST_Intersection), they meet end to start at
// those crossings and together they are the whole of the cut line.
TEST_F(LineGeometryTest, CrossingsAgreeWithGdal)
{
    if (!HaveProgram(QStringLiteral("ogrinfo")))
        GTEST_SKIP() << "GDAL's ogrinfo not installed";
    for (unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 gen(seed);
        std::uniform_real_distribution<double> coord(0, 100);
        std::vector<XY> a, b;
        for (int i = 0; i < 12; ++i) {
            a.push_back({coord(gen), coord(gen)});
            b.push_back({coord(gen), coord(gen)});
        }
        const QString sql = QStringLiteral("SELECT AsText(ST_Intersection(ST_GeomFromText('%1'), ST_GeomFromText('%2'))) AS s")
                                .arg(Wkt(a, false), Wkt(b, false));
        const QStringList out = OgrColumn(sql, QStringLiteral("s"));
        ASSERT_EQ(out.size(), 1);
        std::vector<XY> crossings;
        const QRegularExpression num(QStringLiteral("(-?[0-9.eE+-]+) (-?[0-9.eE+-]+)"));
        for (auto it = num.globalMatch(out[0]); it.hasNext();) {
            const auto m = it.next();
            crossings.push_back({m.captured(1).toDouble(), m.captured(2).toDouble()});
        }
        ASSERT_FALSE(crossings.empty()) << seed;

        const T_Line* cutter = Make(a);
        const T_Line* line2 = Make(b);
        std::vector<T_Line*> pieces;
        ASSERT_TRUE(SplitLineAtCrossings(*cutter, *line2, pieces));
        owned.insert(owned.end(), pieces.begin(), pieces.end());
        ASSERT_EQ(pieces.size(), crossings.size() + 1) << seed;
        double length = 0;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            length += PolylineLength(*pieces[i]);
            if (i == 0)
                continue;
            const T_Real_Point end = pieces[i - 1]->GetPoint(pieces[i - 1]->Count() - 1);
            const T_Real_Point start = pieces[i]->GetPoint(0);
            EXPECT_NEAR(end.X, start.X, 1e-9);
            EXPECT_NEAR(end.Y, start.Y, 1e-9);
            const bool known = std::any_of(crossings.begin(), crossings.end(), [&](const XY& c) {
                return std::fabs(c.x - start.X) < 1e-6 && std::fabs(c.y - start.Y) < 1e-6;
            });
            EXPECT_TRUE(known) << "cut at " << start.X << ", " << start.Y;
        }
        EXPECT_NEAR(length, PolylineLength(*line2), 1e-6);
    }
}

TEST_F(LineGeometryTest, CrossingsAtEndsAndVertices)
{
    // Touching only at its own end is no crossing.
    const T_Line* line2 = Make({{0, 0}, {0, 100}});
    const T_Line* atEnd = Make({{-10, 100}, {10, 100}});
    std::vector<T_Line*> pieces;
    EXPECT_FALSE(SplitLineAtCrossings(*atEnd, *line2, pieces));
    EXPECT_TRUE(pieces.empty());
    EXPECT_FALSE(SplitLineAtCrossings(*line2, *line2, pieces));
    // Running along the cutter is no crossing either.
    const T_Line* along = Make({{0, 20}, {0, 60}});
    EXPECT_FALSE(SplitLineAtCrossings(*along, *line2, pieces));
    EXPECT_TRUE(pieces.empty());
    // A crossing through a vertex cuts there once, without a sliver or a
    // repeated vertex.
    const T_Line* bent = Make({{0, 0}, {0, 50}, {5, 100}});
    const T_Line* throughVertex = Make({{-10, 50}, {10, 50}});
    ASSERT_TRUE(SplitLineAtCrossings(*throughVertex, *bent, pieces));
    owned.insert(owned.end(), pieces.begin(), pieces.end());
    ASSERT_EQ(pieces.size(), 2u);
    ExpectPoints(*pieces[0], {{0, 0}, {0, 50}});
    ExpectPoints(*pieces[1], {{0, 50}, {5, 100}});
}

// A cutter that crosses the line thousands of times, each crossing nearer
// the line's start than the one before, so that every cut leaves a part
// before it to cut again: the pieces still come out in their order, on a
// thread with a small stack.
TEST_F(LineGeometryTest, ThousandsOfCrossingsOnASmallStack)
{
    constexpr int N = 3000;
    const T_Line* line2 = Make({{0, 0}, {N + 1.0, 0}});
    std::vector<XY> zigzag;
    for (int k = 0; k <= N; ++k)
        zigzag.push_back({N + 0.5 - k, k % 2 ? 1.0 : -1.0});
    const T_Line* cutter = Make(zigzag);
    std::vector<T_Line*> pieces;
    bool split = false;
    std::unique_ptr<QThread> worker(
        QThread::create([&] { split = SplitLineAtCrossings(*cutter, *line2, pieces); }));
    worker->setStackSize(256 * 1024);
    worker->start();
    ASSERT_TRUE(worker->wait());
    owned.insert(owned.end(), pieces.begin(), pieces.end());
    ASSERT_TRUE(split);
    ASSERT_EQ(pieces.size(), std::size_t(N + 1));
    for (int i = 0; i <= N; ++i) {
        SCOPED_TRACE(i);
        ExpectPoints(*pieces[std::size_t(i)], {{double(i), 0}, {i + 1.0, 0}});
    }
}

TEST_F(LineGeometryTest, JoinLinesAtEveryPairOfEnds)
{
    // Line runs (0,0) -> (10,0); Line2 touches one of its ends 0.00005
    // away (well inside 0.0001) and runs on to (10,10) or (-10,10).
    struct Case {
        std::vector<XY> line2;
        std::vector<XY> joined;
    } cases[] = {
        {{{10.00005, 0}, {10, 10}}, {{0, 0}, {10, 0}, {10, 10}}},               // start at end
        {{{10, 10}, {10, 0.00005}}, {{0, 0}, {10, 0}, {10, 10}}},               // end at end
        {{{-10, 10}, {-0.00005, 0}}, {{-10, 10}, {0, 0}, {10, 0}}},             // end at start
        {{{0, 0.00005}, {-10, 10}, {-20, 10}}, {{-20, 10}, {-10, 10}, {0, 0}, {10, 0}}}, // start at start
    };
    for (const Case& c : cases) {
        T_Line* line = Make({{0, 0}, {10, 0}});
        T_Line* line2 = Make(c.line2, 100, 200);
        line2->SetHeight(212.5);
        ASSERT_TRUE(JoinLines(line, line2, 0.0001));
        ExpectPoints(*line, c.joined);
        EXPECT_EQ(line2->Count(), 0);
        EXPECT_FLOAT_EQ(line->Height(), 212.5f);
        double a, b, cc, d;
        line->GetExtends(a, b, cc, d);
        double minx = 1e37, maxx = -1e37;
        for (const XY& p : c.joined) {
            minx = std::min(minx, p.x);
            maxx = std::max(maxx, p.x);
        }
        EXPECT_NEAR(a, minx, 1e-9);
        EXPECT_NEAR(cc, maxx, 1e-9);
    }
    // Ends 0.0002 apart, a line of one vertex, a line with itself: no join.
    T_Line* line = Make({{0, 0}, {10, 0}});
    EXPECT_FALSE(JoinLines(line, Make({{10.0002, 0}, {20, 0}}), 0.0001));
    EXPECT_FALSE(JoinLines(line, Make({{10, 0}}), 0.0001));
    EXPECT_FALSE(JoinLines(line, line, 0.0001));
    EXPECT_FALSE(JoinLines(line, nullptr, 0.0001));
    ExpectPoints(*line, {{0, 0}, {10, 0}});
}

TEST_F(LineGeometryTest, JoinSelectedLinesChainsAndFrees)
{
    // Pieces of one chain in a scrambled order and direction, one piece
    // 0.0002 away and one that is not selected.
    auto piece = [](std::vector<XY> p, bool selected) {
        auto* l = new T_Line(0, 0, 0, 0, 0, 1.3);
        for (const XY& v : p)
            l->AddPoint(v.x, v.y);
        l->Selected = selected;
        return static_cast<T_Node*>(l);
    };
    std::vector<T_Node*> list{
        piece({{20, 0}, {30, 0}}, true),
        piece({{10, 0}, {0, 0}}, true),
        piece({{30.0002, 0}, {40, 0}}, true),
        piece({{10, 0}, {20, 0}}, true),
        piece({{0, 0}, {-10, 0}}, false),
    };
    JoinSelectedLines(list);
    ASSERT_EQ(list.size(), 3u);
    const auto* chain = static_cast<T_Line*>(list[0]);
    ExpectPoints(*chain, {{0, 0}, {10, 0}, {20, 0}, {30, 0}});
    EXPECT_EQ(static_cast<T_Line*>(list[1])->Count(), 2); // 0.0002 away
    EXPECT_FALSE(list[2]->Selected);
    EXPECT_EQ(NextSelectedLine(list, 2), -1);
    EXPECT_EQ(NextSelectedLine(list, 0), 0);
    for (T_Node* n : list)
        delete n;
}

TEST_F(LineGeometryTest, SplitLineAtVertexRefreshesExtents)
{
    T_Line* line = Make({{0, 0}, {10, 0}, {10, 10}, {30, 10}});
    T_Line* piece = nullptr;
    SplitLineAtVertex(*line, 0, piece);
    EXPECT_EQ(piece, nullptr);
    SplitLineAtVertex(*line, 3, piece);
    EXPECT_EQ(piece, nullptr);
    EXPECT_EQ(line->Count(), 4);
    SplitLineAtVertex(*line, 1, piece);
    ASSERT_NE(piece, nullptr);
    owned.push_back(piece);
    ExpectPoints(*line, {{0, 0}, {10, 0}});
    ExpectPoints(*piece, {{10, 0}, {10, 10}, {30, 10}});
    double a, b, c, d;
    line->GetExtends(a, b, c, d);
    EXPECT_DOUBLE_EQ(c, 10);
    EXPECT_DOUBLE_EQ(d, 0);
    EXPECT_FALSE(line->inExtends(30, 10, 0));
    piece->GetExtends(a, b, c, d);
    EXPECT_DOUBLE_EQ(a, 10);
    EXPECT_DOUBLE_EQ(d, 10);
}

TEST_F(LineGeometryTest, RemoveShortSegmentWrapsRoundClosedLines)
{
    // A square with its corner at the origin cut off by a 0.42 m chamfer.
    // The chamfer is the first segment, or the closing one when reversed;
    // either way the corner comes back and the line stays closed.
    const std::vector<XY> chamfered{{0.3, 0}, {0, 0.3}, {0, 10}, {10, 10}, {10, 0}, {0.3, 0}};
    T_Line* first = Make(chamfered);
    ASSERT_TRUE(RemoveShortSegment(*first, 0));
    ExpectPoints(*first, {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
    EXPECT_TRUE(first->Closed());
    T_Line* last = Make(chamfered);
    ReverseLine(*last);
    ASSERT_TRUE(RemoveShortSegment(*last, last->Count() - 2));
    ExpectPoints(*last, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    EXPECT_TRUE(last->Closed());
    // A segment of at most 0.001 becomes its midpoint.
    T_Line* tiny = Make({{0, 0}, {10, 0}, {10.0004, 0.0004}, {10.0004, 10}});
    ASSERT_TRUE(RemoveShortSegment(*tiny, 1));
    ExpectPoints(*tiny, {{0, 0}, {10.0002, 0.0002}, {10.0004, 10}});
    // Open ends, parallel neighbours and a bad index give False.
    T_Line* open = Make({{0, 0}, {0.5, 0}, {10, 0}, {10, 10}});
    EXPECT_FALSE(RemoveShortSegment(*open, 0));
    EXPECT_FALSE(RemoveShortSegment(*open, 2));
    EXPECT_FALSE(RemoveShortSegment(*open, 7));
    T_Line* step = Make({{0, 0}, {10, 0}, {10, 0.5}, {20, 0.5}});
    EXPECT_FALSE(RemoveShortSegment(*step, 1));
    EXPECT_EQ(step->Count(), 4);
}

TEST_F(LineGeometryTest, RemoveShortSegmentsUntilNoneIsShort)
{
    // Two chamfers on an open line; the ends cannot go.
    T_Line* l = Make({{0, 0}, {0.2, 0}, {10, 0}, {10.2, 0.2}, {10.2, 10}, {20, 10}, {20.3, 10.3}});
    RemoveShortSegments(*l, 0.5);
    ExpectPoints(*l, {{0, 0}, {0.2, 0}, {10.2, 0}, {10.2, 10}, {20, 10}, {20.3, 10.3}});
}

TEST_F(LineGeometryTest, SmallRoutines)
{
    T_Line* l = Make({{0, 0}, {3, 4}, {3, 10}, {3, 4}, {0, 0}});
    EXPECT_DOUBLE_EQ(PolylineLength(*l), 5 + 6 + 6 + 5);
    EXPECT_EQ(LineEndAt(*l, 0.0019, -0.0019), 1);
    EXPECT_EQ(LineEndAt(*l, 0.0021, 0), 0);
    EXPECT_TRUE(l->NaLinii(3.003, 7));
    EXPECT_FALSE(l->NaLinii(3.005, 7));
    RemoveDuplicateVertices(*l);
    ExpectPoints(*l, {{0, 0}, {3, 4}, {3, 10}});
    InsertFirstVertex(*l, -1, -1);
    ExpectPoints(*l, {{-1, -1}, {0, 0}, {3, 4}, {3, 10}});

    double x, y;
    EXPECT_TRUE(IntersectInfiniteLines(x, y, 0, 0, 1, 1, 0, 10, 1, 9));
    EXPECT_DOUBLE_EQ(x, 5);
    EXPECT_DOUBLE_EQ(y, 5);
    EXPECT_FALSE(IntersectInfiniteLines(x, y, 1, 2, 3, 4, 0, 10, 2, 12));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);

    // Label points: the mean of a square, and for a C whose mean falls in
    // its mouth, the vertex nearest to the mean.
    Make({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}})->CalcPointInside(x, y);
    EXPECT_DOUBLE_EQ(x, 5);
    EXPECT_DOUBLE_EQ(y, 5);
    Make({{0, 0}, {10, 0}, {10, 2}, {2, 2}, {2, 8}, {10, 8}, {10, 10}, {0, 10}, {0, 0}})->CalcPointInside(x, y);
    EXPECT_DOUBLE_EQ(x, 2);
    EXPECT_DOUBLE_EQ(y, 2);

    // Shapes: the same outline elsewhere is alike, one moved vertex not.
    T_Line* a = Make({{0, 0}, {1, 0}, {1, 1}});
    T_Line* b = Make({{100, 50}, {101, 50}, {101, 51}}, 0, 0);
    T_Line* c = Make({{100, 50}, {101, 50}, {101, 51.01}}, 0, 0);
    EXPECT_TRUE(a->isLike(b));
    EXPECT_FALSE(a->isLike(c));
    double r;
    EXPECT_FALSE(a->isArc(x, y, r));

    // Lines inside lines.
    const T_Line* outer = Make({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    EXPECT_TRUE(LineInsideLine(*outer, *Make({{1, 1}, {9, 9}}), false));
    EXPECT_FALSE(LineInsideLine(*outer, *Make({{0, 5}, {9, 9}}), false));
    EXPECT_TRUE(LineInsideLine(*outer, *Make({{0, 5}, {9, 9}}), true));
    EXPECT_FALSE(LineInsideLine(*outer, *Make({{1, 1}, {11, 9}}), true));
    EXPECT_FALSE(LineInsideLine(*outer, *outer, true));
}

TEST_F(LineGeometryTest, EllipseToLineIsAClosedCircle)
{
    ActiveLayer = 3;
    ActiveLineCode = 12;
    std::unique_ptr<T_Line> circle(EllipseToLine(100, 200, 10, 10, 0));
    ASSERT_EQ(circle->Count(), 37);
    EXPECT_TRUE(circle->Closed());
    EXPECT_EQ(circle->LayerNumber, 3u);
    EXPECT_EQ(circle->LineCode, 12);
    EXPECT_DOUBLE_EQ(circle->GetPoint(0).X, 110);
    EXPECT_DOUBLE_EQ(circle->GetPoint(0).Y, 200);
    for (int i = 0; i < 37; ++i) {
        const T_Real_Point p = circle->GetPoint(i);
        EXPECT_NEAR(std::hypot(p.X - 100, p.Y - 200), 10, 1e-9);
    }
    EXPECT_NEAR(circle->GetPoint(9).Y, 210, 1e-9); // 90 degrees: towards +Y
    double xs, ys, r;
    // Turned by 90 degrees the long axis runs along Y.
    std::unique_ptr<T_Line> ellipse(EllipseToLine(0, 0, 20, 5, M_PI / 2));
    EXPECT_NEAR(ellipse->GetPoint(0).X, 0, 1e-9);
    EXPECT_NEAR(ellipse->GetPoint(0).Y, 20, 1e-9);
    EXPECT_FALSE(ellipse->isArc(xs, ys, r));
}
