#include "document/Globals.h"
#include "document/LineReduction.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "geodesy/outlines/Division.h"
#include "geodesy/outlines/LayerIntersection.h"
#include "support/TestSupport.h"
#include "support/PlaneXY.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <numbers>
#include <random>
#include <vector>

namespace {

T_Line* AddOutline(const std::vector<XY>& pts, unsigned layer)
{
    auto* line = new T_Line(pts[0].x, pts[0].y, layer, 0, 0, 1.3);
    for (const XY& p : pts)
        line->AddPoint(p.x, p.y);
    line->AddPoint(pts[0].x, pts[0].y);
    MapObjects->Add(line);
    return line;
}

std::vector<XY> OpenSquare(double x, double y, double side)
{
    return {{x, y}, {x, y + side}, {x + side, y + side}, {x + side, y}};
}

std::vector<T_Line*> LinesOn(unsigned layer)
{
    std::vector<T_Line*> out;
    for (int i = 0; i < MapObjects->Count(); ++i) {
        T_Node* n = MapObjects->GetItems(i);
        if (n->TypeTag() == otLine && n->LayerNumber == layer)
            out.push_back(static_cast<T_Line*>(n));
    }
    return out;
}

// About the first vertex, so that map coordinates of millions of metres
// leave the area its precision.
double Area(const T_Line& l)
{
    double s = 0;
    const T_Real_Point o = l.GetPoint(0);
    for (int i = 0; i + 1 < l.Count(); ++i) {
        const T_Real_Point a = l.GetPoint(i), b = l.GetPoint(i + 1);
        s += (a.X - o.X) * (b.Y - o.Y) - (b.X - o.X) * (a.Y - o.Y);
    }
    return std::fabs(s) / 2;
}

QByteArray Wkt(const std::vector<XY>& pts)
{
    // GDAL's x is the map's Y (easting).
    QByteArray w = "POLYGON((";
    for (std::size_t i = 0; i <= pts.size(); ++i) {
        const XY& p = pts[i % pts.size()];
        if (i)
            w += ",";
        w += QByteArray::number(p.y, 'g', 17) + " " + QByteArray::number(p.x, 'g', 17);
    }
    return w + "))";
}

// A star-shaped polygon of n vertices about (cx, cy).
std::vector<XY> RandomPolygon(std::mt19937& gen, double cx, double cy, int n)
{
    std::uniform_real_distribution<double> r(4, 10), jitter(-0.3, 0.3);
    std::vector<XY> pts;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * std::numbers::pi * (k + 0.5 + jitter(gen)) / n;
        const double rr = r(gen);
        pts.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    return pts;
}

class LayerIntersect : public GlobalStateTest {};
class Division : public GlobalStateTest {};

} // namespace

TEST_F(LayerIntersect, OverlappingSquaresGiveTheirCommonRectangleInOneUndoStep)
{
    AddOutline(OpenSquare(0, 0, 10), 1);
    AddOutline(OpenSquare(4, 6, 10), 2);
    const int before = MapObjects->Count();
    EXPECT_EQ(IntersectLayers(1, 2, 3), 1);
    const std::vector<T_Line*> out = LinesOn(3);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0]->Closed());
    EXPECT_NEAR(Area(*out[0]), 6 * 4, 1e-9);
    double minx, miny, maxx, maxy;
    out[0]->GetExtends(minx, miny, maxx, maxy);
    EXPECT_NEAR(minx, 4, 1e-9);
    EXPECT_NEAR(miny, 6, 1e-9);
    EXPECT_NEAR(maxx, 10, 1e-9);
    EXPECT_NEAR(maxy, 10, 1e-9);
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), before);
}

TEST_F(LayerIntersect, NothingForContainedDisjointOrEmptyLayers)
{
    struct Case {
        std::vector<XY> a, b;
    };
    const Case cases[] = {
        {OpenSquare(0, 0, 10), OpenSquare(2, 2, 3)},   // inside
        {OpenSquare(2, 2, 3), OpenSquare(0, 0, 10)},   // around
        {OpenSquare(0, 0, 10), OpenSquare(20, 20, 3)}, // apart
    };
    for (const Case& c : cases) {
        MapObjects->RemoveList();
        AddOutline(c.a, 1);
        AddOutline(c.b, 2);
        EXPECT_EQ(IntersectLayers(1, 2, 3), 0);
        EXPECT_TRUE(LinesOn(3).empty());
    }
    MapObjects->RemoveList();
    AddOutline(OpenSquare(0, 0, 10), 2);
    EXPECT_EQ(IntersectLayers(1, 2, 3), 0); // layer 1 is empty
    EXPECT_EQ(IntersectLayers(2, 1, 3), 0);
    EXPECT_EQ(MapObjects->Count(), 1);
}

TEST_F(LayerIntersect, ALayerWithItselfTakesEachPairOnce)
{
    AddOutline(OpenSquare(0, 0, 10), 1);
    AddOutline(OpenSquare(5, 5, 10), 1);
    AddOutline(OpenSquare(50, 50, 10), 1); // crosses nothing
    EXPECT_EQ(IntersectLayers(1, 1, 3), 1);
    const std::vector<T_Line*> out = LinesOn(3);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(Area(*out[0]), 25, 1e-9);
}

TEST_F(LayerIntersect, PieceInsideOutline)
{
    T_Line* outline = AddOutline(OpenSquare(0, 0, 10), 1);
    struct Case {
        std::vector<XY> piece;
        bool inside;
    };
    const Case cases[] = {
        {{{1, 1}, {9, 9}}, true},
        {{{0, 0}, {0, 10}}, true},  // along the boundary
        {{{5, 5}, {25, 5}}, false}, // leaves it
        {{{5, 5}, {5, 5}}, true},   // one vertex once repeats are gone
        {{{20, 20}, {30, 30}}, false},
    };
    for (const Case& c : cases) {
        T_Line piece(c.piece[0].x, c.piece[0].y, 1, 0, 0, 1.3);
        for (const XY& p : c.piece)
            piece.AddPoint(p.x, p.y);
        EXPECT_EQ(PieceInsideOutline(*outline, piece), c.inside) << c.piece[1].x;
    }
    EXPECT_FALSE(PieceInsideOutline(*outline, *outline));
}

// The common areas equal those GDAL's SQLite dialect computes with
// ST_Intersection, pair by pair, for crossing squares and random polygons.
TEST_F(LayerIntersect, AreasMatchGdalIntersection)
{
    if (!HaveProgram("ogr2ogr"))
        GTEST_SKIP() << "GDAL is not installed";
    std::mt19937 gen(117);
    std::uniform_real_distribution<double> pos(0, 30);
    std::vector<std::vector<XY>> layerA, layerB;
    layerA.push_back(OpenSquare(0, 0, 10));
    layerB.push_back(OpenSquare(3, 7, 10));
    for (int i = 0; i < 12; ++i)
        layerA.push_back(RandomPolygon(gen, 1000 + pos(gen), 2000 + pos(gen), 7 + i % 5));
    for (int i = 0; i < 12; ++i)
        layerB.push_back(RandomPolygon(gen, 1000 + pos(gen), 2000 + pos(gen), 5 + i % 4));
    QByteArray csv = "lay,id,WKT\n";
    for (std::size_t i = 0; i < layerA.size(); ++i) {
        AddOutline(layerA[i], 1);
        csv += "A," + QByteArray::number(int(i)) + ",\"" + Wkt(layerA[i]) + "\"\n";
    }
    for (std::size_t i = 0; i < layerB.size(); ++i) {
        AddOutline(layerB[i], 2);
        csv += "B," + QByteArray::number(int(i)) + ",\"" + Wkt(layerB[i]) + "\"\n";
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("p.csv");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(csv);
    }
    // Only pairs whose boundaries meet: an outline inside another gives no
    // common part by this command.
    const QString sql = "SELECT a.id AS ia, b.id AS ib, ST_Area(ST_Intersection(a.GEOMETRY, b.GEOMETRY)) AS ar "
                        "FROM p a, p b WHERE a.lay = 'A' AND b.lay = 'B' AND "
                        "ST_Intersects(ST_ExteriorRing(a.GEOMETRY), ST_ExteriorRing(b.GEOMETRY))";
    int code = -1;
    const QByteArray out = RunCommand("ogr2ogr", {"-f", "CSV", "/vsistdout/", "-dialect", "sqlite", "-sql", sql, path},
                                      QByteArray(), &code);
    ASSERT_EQ(code, 0) << out.toStdString();
    std::map<std::pair<int, int>, double> expected;
    for (const QByteArray& l : out.split('\n').mid(1)) {
        const QList<QByteArray> f = QByteArray(l).replace('"', "").trimmed().split(',');
        if (f.size() >= 3)
            expected[{f[0].toInt(), f[1].toInt()}] = f[2].toDouble();
    }
    ASSERT_GE(expected.size(), 5u);
    // Pair by pair through the two-outline operation, then the layers.
    double total = 0;
    const std::vector<T_Line*> a = LinesOn(1), b = LinesOn(2);
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j) {
            std::vector<T_Line*> res;
            IntersectTwoOutlines(*a[i], *b[j], res);
            double area = 0;
            for (T_Line* r : res) {
                area += Area(*r);
                delete r;
            }
            const auto it = expected.find({int(i), int(j)});
            total += area;
            EXPECT_NEAR(area, it == expected.end() ? 0 : it->second, 1e-6) << i << " " << j;
        }
    IntersectLayers(1, 2, 3);
    double added = 0;
    for (T_Line* l : LinesOn(3))
        added += Area(*l);
    EXPECT_NEAR(added, total, 1e-6);
    EXPECT_GT(total, 10);
}

TEST_F(Division, ClockwiseAndAnticlockwiseOutlinesEndWithPositiveArea)
{
    for (bool clockwise : {true, false}) {
        MapObjects->RemoveList();
        std::vector<XY> pts = {{0, 0}, {0, 20}, {10, 25}, {12, 2}};
        if (!clockwise)
            pts = {pts[3], pts[2], pts[1], pts[0]};
        T_Line* line = AddOutline(pts, 1);
        line->Selected = true;
        ASSERT_EQ(DivisionOutline(), line);
        OrientForDivision(*line);
        EXPECT_GT(ReducedLineAreaUnrounded(*line), 0) << clockwise;
        // The turned table puts the cutting direction on the X' axis.
        TDivisionState s;
        PrepareDivisionTable(s, *line, 0, 0, 0, 10); // due east
        ASSERT_EQ(s.VertexCount, line->Count());
        double minX = 1e9, minY = 1e9;
        for (const T_Real_Point& r : s.Rotated) {
            minX = std::min(minX, r.X);
            minY = std::min(minY, r.Y);
        }
        EXPECT_NEAR(minX, 0, 1e-9);
        EXPECT_NEAR(minY, 0, 1e-9);
        // East turned by -90 degrees: X' is the easting, Y' minus the northing.
        EXPECT_NEAR(s.MaxY, 12, 1e-9);
        EXPECT_DOUBLE_EQ(s.Step, 100);
    }
}

// One outline crossing the other within a few millimetres of a vertex
// keeps the common part (99.70 m2, by GDAL).
TEST_F(LayerIntersect, CrossingNearAVertexKeepsTheCommonPart)
{
    const std::vector<XY> a = {{1029.8391187466796, 2008.5772239534504}, {1028.7091161950966, 2014.6071353830562},
                               {1023.597087927807, 2012.9721164411546},  {1022.3503909158341, 2010.1092981929025},
                               {1018.949225835656, 2006.7754131159345},  {1020.0762962541959, 2002.2762633829579},
                               {1023.7552688492965, 1998.6588438847589}, {1028.7073781415493, 1998.1236142328344},
                               {1032.8908813820351, 2004.4545223342589}};
    const std::vector<XY> b = {{1033.1232452542708, 2005.9136984905031}, {1031.038061982644, 2008.6200507930375},
                               {1023.8917602577882, 2010.7273450111327}, {1022.0236989881041, 2005.5620916466305},
                               {1020.8436939180524, 2000.8314522080998}, {1023.7841970443678, 1997.5943484127554},
                               {1028.1541575867873, 1998.1817546564821}, {1034.5424416248179, 2000.5692755250841}};
    T_Line* la = AddOutline(a, 1);
    T_Line* lb = AddOutline(b, 2);
    std::vector<T_Line*> res;
    IntersectTwoOutlines(*la, *lb, res);
    double area = 0;
    for (T_Line* r : res) {
        area += Area(*r);
        delete r;
    }
    EXPECT_NEAR(area, 99.6958875918966, 1e-6);
}

namespace {

struct PairCase {
    const char* what;
    std::vector<XY> a, b;
    double area; // -1: the boundaries do not meet
    int lines;
};

double CommonArea(const T_Line& a, const T_Line& b, int* lines = nullptr, bool* met = nullptr)
{
    std::vector<T_Line*> res;
    const bool m = IntersectTwoOutlines(a, b, res);
    if (met)
        *met = m;
    if (lines)
        *lines = int(res.size());
    double area = 0;
    for (T_Line* r : res) {
        EXPECT_TRUE(r->Closed());
        area += Area(*r);
        delete r;
    }
    return area;
}

} // namespace

// Outlines sharing sides, worked by hand: parcel P is 20 m (X) by 10 m (Y).
TEST_F(LayerIntersect, SharedSidesGiveTheirHandWorkedAreas)
{
    const std::vector<XY> parcel = {{0, 0}, {20, 0}, {20, 10}, {0, 10}};
    const PairCase cases[] = {
        // A strip along part of the top side, 5 m into the parcel: 10 x 5.
        {"strip on the top side", parcel, {{5, 5}, {15, 5}, {15, 10}, {5, 10}}, 50, 1},
        // The same strip reaching out over the side: still 10 x 5 inside.
        {"strip across the top side", parcel, {{5, 5}, {15, 5}, {15, 14}, {5, 14}}, 50, 1},
        {"identical outlines", parcel, parcel, 200, 1},
        {"identical, drawn the other way", parcel, {{0, 10}, {20, 10}, {20, 0}, {0, 0}}, 200, 1},
        // Neighbours sharing a whole side or only part of it: no area.
        {"neighbour on a whole side", parcel, {{20, 0}, {30, 0}, {30, 10}, {20, 10}}, 0, 0},
        {"neighbour on part of a side", parcel, {{20, 2}, {30, 2}, {30, 7}, {20, 7}}, 0, 0},
        {"touching corners", parcel, {{20, 10}, {25, 10}, {25, 15}, {20, 15}}, 0, 0},
        // A corner of the other outline exactly on a side.
        {"vertex on a side", parcel, {{10, 10}, {14, 14}, {10, 18}, {6, 14}}, 0, 0},
        {"vertex on a side, inward", parcel, {{10, 4}, {14, 8}, {10, 12}, {6, 8}}, 28, 1},
        // Inside, sharing part of the bottom side: all of it.
        {"inside on a side", parcel, {{4, 0}, {8, 0}, {8, 3}, {4, 3}}, 12, 1},
        // Two lots sharing the left side and the top, L-shaped overlap.
        {"L-shaped overlap", parcel, {{0, 5}, {10, 5}, {10, 2}, {25, 2}, {25, 10}, {0, 10}}, 10 * 5 + 10 * 8, 1},
        // Two parts: a comb whose teeth reach down across the top side.
        {"two teeth", parcel, {{2, 6}, {4, 6}, {4, 12}, {8, 12}, {8, 6}, {10, 6}, {10, 14}, {2, 14}}, 2 * 4 + 2 * 4, 2},
        // Wholly inside without touching: the pair gives nothing.
        {"inside, apart from the sides", parcel, {{2, 2}, {4, 2}, {4, 4}, {2, 4}}, -1, 0},
        {"apart", parcel, {{40, 0}, {50, 0}, {50, 10}, {40, 10}}, -1, 0},
    };
    for (const PairCase& c : cases) {
        MapObjects->RemoveList();
        const T_Line* a = AddOutline(c.a, 1);
        const T_Line* b = AddOutline(c.b, 2);
        int lines = 0;
        bool met = false;
        EXPECT_NEAR(CommonArea(*a, *b, &lines, &met), std::max(c.area, 0.0), 1e-9) << c.what;
        EXPECT_EQ(met, c.area >= 0) << c.what;
        EXPECT_EQ(lines, c.lines) << c.what;
        // The command: the same lines on the target layer, one undo step.
        UndoList->Clear();
        EXPECT_EQ(IntersectLayers(1, 2, 3), c.lines) << c.what;
        EXPECT_EQ(MapObjects->Count(), 2 + c.lines) << c.what;
        if (c.lines > 0) {
            UndoList->Undo();
            EXPECT_EQ(MapObjects->Count(), 2) << c.what;
        }
    }
}

namespace {

double Round(double v, double grid)
{
    return std::round(v / grid) * grid;
}

XY RoundXY(XY p, double grid)
{
    return {Round(p.x, grid), Round(p.y, grid)};
}

std::vector<XY> Rounded(std::vector<XY> pts, double grid)
{
    for (XY& p : pts)
        p = RoundXY(p, grid);
    return pts;
}

XY Centroid(const std::vector<XY>& pts)
{
    XY c{0, 0};
    for (const XY& p : pts) {
        c.x += p.x / double(pts.size());
        c.y += p.y / double(pts.size());
    }
    return c;
}

// No two sides of the ring meet but neighbours at their common vertex.
bool Simple(const std::vector<XY>& R)
{
    const std::size_t n = R.size();
    const auto orient = [](XY a, XY b, XY c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            if (j == i + 1 || (i == 0 && j == n - 1))
                continue;
            const XY a = R[i], b = R[(i + 1) % n], c = R[j], d = R[(j + 1) % n];
            const double d1 = orient(c, d, a), d2 = orient(c, d, b), d3 = orient(a, b, c), d4 = orient(a, b, d);
            if (((d1 >= 0 && d2 <= 0) || (d1 <= 0 && d2 >= 0)) && ((d3 >= 0 && d4 <= 0) || (d3 <= 0 && d4 >= 0)))
                return false;
        }
    return n >= 3;
}

// A triangle with its apex V, opening towards Toward at +-Spread radians,
// sides Length long.
std::vector<XY> Wedge(XY V, XY Toward, double Spread, double Length)
{
    const double az = std::atan2(Toward.y - V.y, Toward.x - V.x);
    return {V,
            {V.x + Length * std::cos(az + Spread), V.y + Length * std::sin(az + Spread)},
            {V.x + Length * std::cos(az - Spread), V.y + Length * std::sin(az - Spread)}};
}

// Pairs of survey-like outlines at map coordinates, each pair at its own
// place: random crossings, identical outlines, outlines sharing a run of
// sides from inside and from outside, corners touching, and vertices
// 0.1 mm to 2 cm from the other outline's sides and vertices, on both
// sides of it. Coordinates on a 0.1 mm grid.
std::vector<std::pair<std::vector<XY>, std::vector<XY>>> SurveyPairs(unsigned Seed, int Count)
{
    std::mt19937 gen(Seed);
    std::uniform_real_distribution<double> pos(0, 12), frac(0.2, 0.8), spread(0.2, 0.9), len(3, 12);
    std::uniform_int_distribution<int> coin(0, 1);
    const double near[] = {0.0001, 0.0003, 0.0005, 0.001, 0.0015, 0.002, 0.003, 0.005, 0.008, 0.01, 0.015, 0.02};
    constexpr double grid = 0.0001;
    std::vector<std::pair<std::vector<XY>, std::vector<XY>>> out;
    for (int k = 0; k < Count; ++k) {
        const double ox = 5790000 + 40.0 * (k % 20), oy = 7500000 + 40.0 * (k / 20);
        const std::vector<XY> a = Rounded(RandomPolygon(gen, ox + 15, oy + 15, 5 + k % 6), grid);
        const XY c = Centroid(a);
        const std::size_t n = a.size();
        const std::size_t i = std::size_t(k / 9) % n;
        std::vector<XY> b;
        switch (k % 9) {
        case 0: // a random crossing
            b = RandomPolygon(gen, ox + 15 + pos(gen) - 6, oy + 15 + pos(gen) - 6, 4 + k % 5);
            break;
        case 1: // identical
            b = a;
            break;
        case 2: // a run of two or three sides shared, the rest inside
        case 3: { // ... or outside
            const std::size_t run = n < 7 ? 2 : 2 + std::size_t(k % 2);
            for (std::size_t r = 0; r <= run; ++r)
                b.push_back(a[(i + r) % n]);
            const XY m{(b.front().x + b.back().x) / 2, (b.front().y + b.back().y) / 2};
            if (k % 9 == 2)
                b.push_back({c.x + 0.5 * (c.x - m.x), c.y + 0.5 * (c.y - m.y)});
            else
                b.push_back({m.x + 2.5 * (m.x - c.x), m.y + 2.5 * (m.y - c.y)});
            break;
        }
        case 4: { // a corner touching a corner from outside
            const XY v = a[i];
            b = Wedge(v, {v.x + (v.x - c.x), v.y + (v.y - c.y)}, 0.15, len(gen));
            break;
        }
        case 5: // a vertex near a side, from inside or outside
        case 6: {
            const XY p = a[i], q = a[(i + 1) % n];
            const double s = frac(gen), d = near[std::size_t(k / 9) % 12] * (k % 9 == 5 ? 1 : -1);
            const double lx = q.x - p.x, ly = q.y - p.y, l = std::hypot(lx, ly);
            // Outward normal of a counter-clockwise ring.
            const XY v{p.x + s * lx + d * ly / l, p.y + s * ly - d * lx / l};
            b = Wedge(v, c, spread(gen), len(gen));
            break;
        }
        case 7: { // a vertex near a vertex
            const double d = near[std::size_t(k / 9 + 5) % 12], t = 6.2831853 * frac(gen);
            const XY v{a[i].x + d * std::cos(t), a[i].y + d * std::sin(t)};
            b = Wedge(v, coin(gen) ? c : XY{v.x + (v.x - c.x), v.y + (v.y - c.y)}, spread(gen), len(gen));
            break;
        }
        default: { // a side running along part of a side
            const XY p = a[i], q = a[(i + 1) % n];
            const double s0 = 0.1 + 0.3 * frac(gen), s1 = s0 + 0.3;
            const XY u{p.x + s0 * (q.x - p.x), p.y + s0 * (q.y - p.y)}, w{p.x + s1 * (q.x - p.x), p.y + s1 * (q.y - p.y)};
            const XY m{(u.x + w.x) / 2, (u.y + w.y) / 2};
            const double f = coin(gen) ? 0.6 : -0.6;
            b = {u, w, {m.x + f * (c.x - m.x), m.y + f * (c.y - m.y)}};
            break;
        }
        }
        b = Rounded(b, grid);
        if (!Simple(b))
            b = Rounded(RandomPolygon(gen, ox + 15 + pos(gen) - 6, oy + 15 + pos(gen) - 6, 5), grid);
        out.emplace_back(a, b);
    }
    return out;
}

QByteArray Coords(const std::vector<XY>& pts)
{
    QByteArray s;
    for (const XY& p : pts)
        s += QByteArray::number(p.x, 'g', 17) + ' ' + QByteArray::number(p.y, 'g', 17) + ' ';
    return s;
}

} // namespace

// Every pair against the exact area in rational arithmetic (no geometry
// library, so nothing shared with the overlay engine), within 1e-6 m2,
// then the whole layers in one command.
TEST_F(LayerIntersect, AreasEqualTheExactRationalOverlay)
{
    const auto pairs = SurveyPairs(4116, 270);
    QByteArray input;
    for (const auto& [a, b] : pairs)
        input += Coords(a) + "| " + Coords(b) + '\n';
    int code = -1;
    const QList<QByteArray> rows =
        RunCommand(QStringLiteral("python3"), {SourcePath(QStringLiteral("tests/geodesy/outlines/exact_overlay.py"))},
                   input, &code)
            .split('\n');
    ASSERT_EQ(code, 0);
    ASSERT_GE(rows.size(), qsizetype(pairs.size()));
    double expectedTotal = 0;
    int meeting = 0, withArea = 0;
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        MapObjects->RemoveList();
        const T_Line* a = AddOutline(pairs[k].first, 1);
        const T_Line* b = AddOutline(pairs[k].second, 2);
        const QByteArray& row = rows[qsizetype(k)];
        bool met = false;
        const double area = CommonArea(*a, *b, nullptr, &met);
        if (row.startsWith('A')) {
            EXPECT_FALSE(met) << k;
            EXPECT_EQ(area, 0) << k;
            continue;
        }
        ASSERT_TRUE(row.startsWith('M')) << row.toStdString();
        const double exact = row.mid(2).toDouble();
        ++meeting;
        withArea += exact > 0;
        EXPECT_TRUE(met) << k;
        EXPECT_NEAR(area, exact, 1e-6) << "pair " << k << " kind " << k % 9;
        expectedTotal += exact;
    }
    // Every kind is there: pairs that meet, that share area, that don't.
    EXPECT_GT(meeting, 200);
    EXPECT_GT(withArea, 120);
    EXPECT_GT(meeting - withArea, 20);

    // The layers at once: each pair at its own place.
    MapObjects->RemoveList();
    for (const auto& [a, b] : pairs) {
        AddOutline(a, 1);
        AddOutline(b, 2);
    }
    UndoList->Clear();
    const int before = MapObjects->Count();
    const int added = IntersectLayers(1, 2, 3);
    double total = 0;
    for (T_Line* l : LinesOn(3))
        total += Area(*l);
    EXPECT_EQ(int(LinesOn(3).size()), added);
    EXPECT_NEAR(total, expectedTotal, 1e-6 * withArea);
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), before);
}
