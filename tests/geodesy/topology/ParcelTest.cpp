#include "document/DocumentHooks.h"
#include "document/io/Format.h"
#include "document/Globals.h"
#include "document/tables/ParadoxTable.h"
#include "document/tables/PointTable.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "geodesy/calc/MeasTables.h"
#include "geodesy/parcels/Boundary.h"
#include "geodesy/parcels/ParcelCommands.h"
#include "geodesy/parcels/ParcelPicker.h"
#include "geodesy/parcels/ParcelTransfer.h"
#include "document/io/Storage.h"
#include "geodesy/parcels/ParcelFace.h"
#include "geodesy/topology/Sides.h"
#include "geodesy/topology/TopologyChecks.h"
#include "platform/UserPrompt.h"
#include "support/PointsTable.h"
#include "support/TestSupport.h"
#include "support/PlaneXY.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <iomanip>
#include <gtest/gtest.h>
#include <memory>
#include <random>

namespace {

using A = UserPrompt::Answer;

T_Line* AddNamedLine(const std::vector<XY>& pts, const QString& name = QString())
{
    auto* l = new T_Line(pts.front().x, pts.front().y, 0, 0, 0, 1.3);
    for (const XY& p : pts)
        l->AddPoint(p.x, p.y);
    l->Name = name;
    MapObjects->Add(l);
    return l;
}

double RingArea(const std::vector<T_Real_Point>& r)
{
    double s = 0;
    for (std::size_t i = 0; i + 1 < r.size(); ++i)
        s += (r[i].X - r[0].X) * (r[i + 1].Y - r[0].Y) - (r[i + 1].X - r[0].X) * (r[i].Y - r[0].Y);
    return std::fabs(s) / 2;
}

double LineArea(const T_Line& l)
{
    std::vector<T_Real_Point> r;
    for (int i = 0; i < l.Count(); ++i)
        r.push_back(l.GetPoint(i));
    return RingArea(r);
}

class ParcelTest : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        scoped = std::make_unique<ScopedPrompt>(prompt);
        UndoList->Clear();
    }
    void TearDown() override
    {
        TopologyView() = TTopologyView();
        DocumentHooks().PointTableDir = nullptr;
        DocumentHooks().PointTable = nullptr;
        scoped.reset();
        EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(prompt.Done());
        GlobalStateTest::TearDown();
    }
    ScriptedPrompt prompt;
    std::unique_ptr<ScopedPrompt> scoped;
};

} // namespace

// --- Boundary ---------------------------------------------------------------------

TEST_F(ParcelTest, ParcelBoundaryThroughFourSeparateLines)
{
    AddNamedLine({{0, 0}, {0, 10}});
    AddNamedLine({{10, 10}, {0, 10}});
    AddNamedLine({{10, 10}, {10, 0}});
    AddNamedLine({{0, 0}, {10, 0}});
    std::unique_ptr<T_Line> l(BuildBoundaryAroundPoint(3, 4, 0.001));
    ASSERT_TRUE(l);
    EXPECT_TRUE(l->Closed());
    EXPECT_EQ(l->Count(), 5);
    EXPECT_NEAR(LineArea(*l), 100, 1e-9);
    EXPECT_EQ(l->LayerNumber, ActiveLayer);
    EXPECT_EQ(l->PColor, ActiveColor);
    // On the boundary itself: outside of every loop.
    EXPECT_FALSE(std::unique_ptr<T_Line>(BuildBoundaryAroundPoint(0, 5, 0.001)));
    // Outside of everything.
    EXPECT_FALSE(std::unique_ptr<T_Line>(BuildBoundaryAroundPoint(30, 5, 0.001)));
}

TEST_F(ParcelTest, ParcelBoundaryAtATJunctionAndWithASharedSide)
{
    // A 20 x 10 rectangle split by a line ending on its sides (0.0005 short
    // of the left one), and a second parcel beside it drawn with the shared
    // side twice.
    AddNamedLine({{0, 0}, {0, 20}, {10, 20}, {10, 0}, {0, 0}});
    AddNamedLine({{0.0005, 8}, {10, 8}});
    AddNamedLine({{-10, 0}, {-10, 20}, {0, 20}, {0, 0}, {-10, 0}});
    const struct {
        double x, y, area;
    } clicks[] = {{2, 3, 80}, {7, 15, 120}, {-5, 5, 200}};
    for (const auto& c : clicks) {
        std::unique_ptr<T_Line> l(BuildBoundaryAroundPoint(c.x, c.y, 0.001));
        ASSERT_TRUE(l) << c.x << "," << c.y;
        EXPECT_NEAR(LineArea(*l), c.area, 1e-6) << c.x << "," << c.y;
        EXPECT_TRUE(l->Inside(c.x, c.y, false));
    }
    // The line ending short of the side is drawn to it: the side stays
    // straight, so the neighbour keeps 200 m2 above, and the parcel below
    // the junction has its four corners.
    std::unique_ptr<T_Line> below(BuildBoundaryAroundPoint(2, 3, 0.001));
    ASSERT_TRUE(below);
    EXPECT_EQ(below->Count(), 5);
    bool atJunction = false;
    for (int i = 0; i < below->Count(); ++i)
        atJunction |= below->GetPoint(i).X == 0 && below->GetPoint(i).Y == 8;
    EXPECT_TRUE(atJunction);
}

namespace {

using Polyline = std::vector<XY>;

QString PythonWithShapely()
{
    int code = -1;
    RunCommand(OraclePython(), {QStringLiteral("-c"), QStringLiteral("import shapely")}, QByteArray(), &code);
    return code == 0 ? OraclePython() : QString();
}

// Parcel maps as surveyors draw them, n x n cells of 20 m at map
// coordinates: the long lines of the rows and columns crossing one another,
// some cells drawn again as their own closed lines (every side twice), and
// in the cells: a slanted divider ending on two sides (T-junctions), a
// broken line with a vertex on a side, a yard sharing part of a side, a
// building standing free inside, a fence ending in the open. Coordinates
// are exact in binary, so an end on a side lies on it exactly.
std::vector<Polyline> RandomParcelMap(unsigned Seed, int n, double X0, double Y0)
{
    std::mt19937 gen(Seed);
    std::uniform_int_distribution<int> kind(0, 6), at(2, 18), coin(0, 1);
    std::vector<Polyline> lines;
    const double c = 20, top = n * c;
    for (int i = 0; i <= n; ++i) {
        lines.push_back({{X0 + i * c, Y0}, {X0 + i * c, Y0 + top}});
        lines.push_back({{X0, Y0 + i * c}, {X0 + top, Y0 + i * c}});
    }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double x = X0 + i * c, y = Y0 + j * c;
            if (coin(gen))
                lines.push_back({{x, y}, {x, y + c}, {x + c, y + c}, {x + c, y}, {x, y}});
            switch (kind(gen)) {
            case 0: // a slanted divider between the left and the right side
                lines.push_back({{x, y + at(gen)}, {x + c, y + at(gen)}});
                break;
            case 1: { // a broken line touching the top side with a vertex
                const double v = at(gen);
                lines.push_back({{x, y + 4}, {x + v, y + c}, {x + c, y + 7}});
                break;
            }
            case 2: // a yard on part of the bottom side
                lines.push_back({{x + 3, y}, {x + 8, y}, {x + 8, y + 6}, {x + 3, y + 6}, {x + 3, y}});
                break;
            case 3: // a building inside, off the grid of clicks
                lines.push_back({{x + 6.25, y + 11.5}, {x + 6.25, y + 15.75}, {x + 12.5, y + 15.75},
                                 {x + 12.5, y + 11.5}, {x + 6.25, y + 11.5}});
                break;
            case 4: // a fence from a side ending in the open, bent
                lines.push_back({{x + c, y + 5}, {x + 14, y + 9}, {x + 11, y + 9.5}});
                break;
            case 5: { // a divider with a vertex on the bottom side and on the
                      // right side: both broken lines meet the grid there
                const double v = at(gen);
                lines.push_back({{x, y + 10}, {x + v, y}, {x + c, y + 13}});
                break;
            }
            default:
                break;
            }
        }
    return lines;
}

struct OracleFaces {
    std::vector<std::vector<XY>> faces; // exterior rings, no closing vertex
    std::vector<int> click;             // face, or -1: none, -2: too close to call
};

OracleFaces Polygonize(const QString& python, const std::vector<Polyline>& lines, double X0, double Y0, int NX, int NY)
{
    QByteArray input;
    for (const Polyline& l : lines) {
        input += "L";
        for (const XY& p : l)
            input += ' ' + QByteArray::number(p.x, 'g', 17) + ' ' + QByteArray::number(p.y, 'g', 17);
        input += '\n';
    }
    input += "G " + QByteArray::number(X0, 'g', 17) + ' ' + QByteArray::number(Y0, 'g', 17) + ' '
             + QByteArray::number(NX) + ' ' + QByteArray::number(NY) + " 1\n";
    int code = -1;
    const QList<QByteArray> rows =
        RunCommand(python, {SourcePath(QStringLiteral("tests/geodesy/topology/faces_oracle.py"))}, input, &code)
            .split('\n');
    OracleFaces o;
    EXPECT_EQ(code, 0);
    for (const QByteArray& row : rows) {
        if (row.startsWith("F ")) {
            const QList<QByteArray> f = row.split(' ');
            std::vector<XY> ring;
            for (qsizetype k = 3; k + 1 < f.size(); k += 2)
                ring.push_back({f[k].toDouble(), f[k + 1].toDouble()});
            EXPECT_EQ(qsizetype(ring.size()), f[2].toLongLong());
            o.faces.push_back(ring);
        } else if (row == "N") {
            o.click.push_back(-1);
        } else if (row == "S") {
            o.click.push_back(-2);
        } else if (!row.isEmpty()) {
            o.click.push_back(row.toInt());
        }
    }
    return o;
}

double RingArea(const std::vector<XY>& r)
{
    double s = 0;
    for (std::size_t i = 0; i < r.size(); ++i) {
        const XY a = r[i], b = r[(i + 1) % r.size()];
        s += (a.x - r[0].x) * (b.y - r[0].y) - (b.x - r[0].x) * (a.y - r[0].y);
    }
    return std::fabs(s) / 2;
}

// Every click of the 1 m grid from (X0, Y0): the face polygonize gives (its
// outer ring: the same vertices, the same area within 1e-6 m2), no vertex
// twice; no face where polygonize has none or the click is on a boundary.
void CompareEveryClick(const TParcelFaces& faces, const OracleFaces& o, double X0, double Y0, int NX, int NY,
                       const char* map)
{
    ASSERT_EQ(o.click.size(), std::size_t(NX) * std::size_t(NY)) << map;
    int found = 0, none = 0, close = 0, wrong = 0;
    std::vector<T_Real_Point> ring;
    for (int j = 0; j < NY; ++j)
        for (int i = 0; i < NX; ++i) {
            const int want = o.click[std::size_t(j) * std::size_t(NX) + std::size_t(i)];
            const double x = X0 + i, y = Y0 + j;
            if (want == -2) {
                ++close;
                continue;
            }
            const bool got = faces.FaceAround(x, y, ring);
            if (want == -1) {
                ++none;
                if (got && ++wrong <= 10)
                    ADD_FAILURE() << map << ": a face at " << std::setprecision(12) << x << " " << y
                                  << " where polygonize has none";
                continue;
            }
            ++found;
            if (!got) {
                if (++wrong <= 10)
                    ADD_FAILURE() << map << ": no face at " << std::setprecision(12) << x << " " << y;
                continue;
            }
            const std::vector<XY>& face = o.faces[std::size_t(want)];
            std::vector<XY> mine;
            for (std::size_t k = 0; k + 1 < ring.size(); ++k)
                mine.push_back({ring[k].X, ring[k].Y});
            bool same = ring.size() >= 4 && ring.front().X == ring.back().X && ring.front().Y == ring.back().Y
                        && mine.size() == face.size() && std::fabs(RingArea(mine) - RingArea(face)) <= 1e-6;
            // Each vertex once, and each on a vertex of the face.
            for (std::size_t a = 0; same && a < mine.size(); ++a) {
                for (std::size_t b = a + 1; b < mine.size(); ++b)
                    same &= !(mine[a].x == mine[b].x && mine[a].y == mine[b].y);
                bool on = false;
                for (const XY& f : face)
                    on |= std::hypot(f.x - mine[a].x, f.y - mine[a].y) <= 1e-6;
                same &= on;
            }
            if (!same && ++wrong <= 10)
                ADD_FAILURE() << map << ": at " << std::setprecision(12) << x << " " << y << " " << mine.size()
                              << " vertices, " << RingArea(mine) << " m2; polygonize: " << face.size() << ", "
                              << RingArea(face) << " m2";
        }
    EXPECT_EQ(wrong, 0) << map;
    // The grid meets faces, boundaries and the open; hardly a click is too
    // close to a side to call.
    EXPECT_GT(found, NX * NY / 2) << map;
    EXPECT_GT(none, 0) << map;
    EXPECT_LT(close, NX * NY / 200 + 1) << map;
}

} // namespace

TEST_F(ParcelTest, ParcelFaceOnEveryClickOfRandomParcelMaps)
{
    const QString python = PythonWithShapely();
    if (python.isEmpty())
        GTEST_SKIP() << "python3-shapely is not installed (scripts/test.sh installs it); the polygonize oracle is skipped";
    const double X0 = 5790000, Y0 = 7500000;
    for (unsigned seed : {4117u, 4118u, 4119u}) {
        const std::vector<Polyline> lines = RandomParcelMap(seed, 4, X0, Y0);
        std::vector<TSide> sides;
        for (const Polyline& l : lines)
            for (std::size_t k = 0; k + 1 < l.size(); ++k)
                sides.push_back({l[k].x, l[k].y, l[k + 1].x, l[k + 1].y});
        const TParcelFaces faces(sides, 0.001);
        const int nx = 85, ny = 85;
        const OracleFaces o = Polygonize(python, lines, X0 - 2, Y0 - 2, nx, ny);
        CompareEveryClick(faces, o, X0 - 2, Y0 - 2, nx, ny, "random map");
    }
}

TEST_F(ParcelTest, ParcelFaceOnEveryClickOfTheSampleMap)
{
    const QString python = PythonWithShapely();
    if (python.isEmpty())
        GTEST_SKIP() << "python3-shapely is not installed (scripts/test.sh installs it); the polygonize oracle is skipped";
    ASSERT_TRUE(LoadMapFile(BinaryPath(QStringLiteral("bin/MAPY/sample.tvd"))));
    std::vector<Polyline> lines;
    double minx = 1e300, miny = 1e300, maxx = -1e300, maxy = -1e300;
    for (T_Node* n : *MapObjects) {
        if (n->TypeTag() != otLine || !n->Showed())
            continue;
        const auto* l = static_cast<const T_Line*>(n);
        Polyline p;
        for (int k = 0; k < l->Count(); ++k) {
            const T_Real_Point v = l->GetPoint(k);
            p.push_back({v.X, v.Y});
            minx = std::min(minx, v.X);
            miny = std::min(miny, v.Y);
            maxx = std::max(maxx, v.X);
            maxy = std::max(maxy, v.Y);
        }
        lines.push_back(p);
    }
    ASSERT_GT(lines.size(), 30u);
    const double x0 = std::floor(minx) - 1, y0 = std::floor(miny) - 1;
    const int nx = int(maxx - x0) + 2, ny = int(maxy - y0) + 2;
    const TParcelFaces faces(SidesOfShownLines(), 0.001);
    const OracleFaces o = Polygonize(python, lines, x0, y0, nx, ny);
    CompareEveryClick(faces, o, x0, y0, nx, ny, "sample map");
}

// On the sample map a land-use boundary has a vertex on a parcel's side:
// the click east of it gets the part of the parcel east of the boundary
// (the house standing in it is an island, not part of the outline).
TEST_F(ParcelTest, ParcelFaceBesideAVertexOnAParcelSide)
{
    ASSERT_TRUE(LoadMapFile(BinaryPath(QStringLiteral("bin/MAPY/sample.tvd"))));
    std::unique_ptr<T_Line> l(BuildBoundaryAroundPoint(5790061.24, 7500120.10, 0.001));
    ASSERT_TRUE(l);
    EXPECT_TRUE(l->Closed());
    EXPECT_EQ(l->Count(), 5);
    // (42 + 40.6) / 2 m wide, 42 m long.
    EXPECT_NEAR(LineArea(*l), 1734.6, 1e-6);
    EXPECT_TRUE(l->Inside(5790061.24, 7500120.10, false));
}

// A yard on part of a parcel's side, a building inside, a fence hanging
// into the parcel, and a line leaving the parcel's corner: the yard is cut
// out of the parcel, the building is an island (not part of the outline),
// the loose lines bound nothing.
TEST_F(ParcelTest, ParcelFaceKeepsIslandsAndLooseLinesOut)
{
    AddNamedLine(Square(0, 0, 20));
    AddNamedLine({{3, 0}, {8, 0}, {8, 6}, {3, 6}, {3, 0}});   // the yard
    AddNamedLine({{12, 12}, {12, 16}, {16, 16}, {16, 12}, {12, 12}}); // the building
    AddNamedLine({{20, 5}, {14, 9}, {11, 9.5}});               // the fence
    AddNamedLine({{20, 20}, {30, 30}});                        // from the corner out
    AddNamedLine({{10, 12}, {12, 14}});                        // from the building in
    const struct {
        double x, y, area;
        int vertices;
    } clicks[] = {
        {5, 10, 370, 10},  // the parcel, less the yard on its side
        {15, 10, 370, 10}, // beside the fence
        {17, 7, 370, 10},  // on the fence: it bounds nothing
        {5, 3, 30, 5},    // in the yard
        {14, 14, 16, 6},  // in the building, the line in ends on its side
    };
    for (const auto& c : clicks) {
        std::unique_ptr<T_Line> l(BuildBoundaryAroundPoint(c.x, c.y, 0.001));
        ASSERT_TRUE(l) << c.x << "," << c.y;
        EXPECT_NEAR(LineArea(*l), c.area, 1e-9) << c.x << "," << c.y;
        EXPECT_EQ(l->Count(), c.vertices) << c.x << "," << c.y;
    }
    // On the yard's side, on the building, at a corner: no parcel.
    for (const XY& p : std::vector<XY>{{8, 3}, {12, 14}, {3, 0}, {20, 20}})
        EXPECT_FALSE(std::unique_ptr<T_Line>(BuildBoundaryAroundPoint(p.x, p.y, 0.001))) << p.x << "," << p.y;
}

TEST_F(ParcelTest, ParcelClickAddsOnOkAndFreesOnCancel)
{
    AddNamedLine(Square(0, 0, 10));
    MapViewport->SetTerrain(-5, -5, 15, 15);
    int asked = 0;
    bool answer = false;
    TopologyView().LineInfo = [&](T_Line& l, bool Modal, bool Warstwica) {
        ++asked;
        EXPECT_TRUE(Modal);
        EXPECT_FALSE(Warstwica);
        EXPECT_TRUE(l.Closed());
        l.Name = QStringLiteral("12/3");
        return answer;
    };
    const int px = MapViewport->t2vy(4), py = MapViewport->t2vx(5);
    const int count = MapObjects->Count();
    ParcelClickPicked(px, py, Qt::LeftButton);
    EXPECT_EQ(MapObjects->Count(), count);
    answer = true;
    ParcelClickPicked(px, py, Qt::LeftButton);
    ASSERT_EQ(MapObjects->Count(), count + 1);
    EXPECT_EQ(static_cast<T_Line*>(MapObjects->GetItems(count))->Name, QStringLiteral("12/3"));
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), count);
    EXPECT_EQ(asked, 2);

    prompt.ExpectMessage(QStringLiteral("Nie mogę utworzyć działki wokół tego punktu"));
    ParcelClickPicked(MapViewport->t2vy(14), MapViewport->t2vx(14), Qt::LeftButton);
    int arrow = 0;
    TopologyView().SelectArrowTool = [&] { ++arrow; };
    ParcelClickPicked(px, py, Qt::RightButton);
    EXPECT_EQ(arrow, 1);
}

// --- Vertex numbering and checks --------------------------------------------------

TEST_F(ParcelTest, ParcelVertexNumberingFrom101OverAClosedSquare)
{
    T_Line* sq = AddNamedLine(Square(0, 0, 10));
    sq->Selected = true;
    prompt.ExpectInput(QStringLiteral("Podaj numer początkowy"), QStringLiteral("101"));
    NumberLineVertices();
    QStringList numbers;
    for (T_Node* n : *MapObjects)
        if (n->TypeTag() == otFreePoint)
            numbers << static_cast<T_Free_Point*>(n)->Number;
    EXPECT_EQ(numbers, (QStringList{"101", "102", "103", "104"}));
    EXPECT_EQ(VertexNumberingStart(), QStringLiteral("105"));
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), 1);

    // Nothing selected: asked, then every shown line.
    sq->Selected = false;
    prompt.ExpectInput(QStringLiteral("Podaj numer początkowy"), QStringLiteral("1"))
        .ExpectYesNo(QStringLiteral("Nie zaznaczyłeś żadnej linii"), true);
    NumberLineVertices();
    EXPECT_EQ(MapObjects->Count(), 5);
}

TEST_F(ParcelTest, ParcelChecksOfNumbersAndVertexPoints)
{
    AddNamedLine(Square(0, 0, 10), QStringLiteral("5"));
    T_Line* unnamed = AddNamedLine(Square(20, 0, 10));
    unnamed->SetHeight(12.5);
    std::vector<T_Line*> shown;
    TopologyView().LineInfo = [&](T_Line& l, bool Modal, bool) {
        EXPECT_TRUE(Modal);
        shown.push_back(&l);
        return true;
    };
    prompt.ExpectMessage(QStringLiteral("Koniec kontroli"));
    CheckParcelNumbers();
    EXPECT_EQ(shown, std::vector<T_Line*>{unnamed});
    // Cancel ends without a word.
    TopologyView().LineInfo = [](T_Line&, bool, bool) { return false; };
    CheckParcelNumbers();

    std::vector<QString> heights;
    TopologyView().FreePoint = [&](double X, double Y, const QString& H) {
        heights.push_back(H);
        MapObjects->Add(new T_Free_Point(QString::number(heights.size()), X, Y, 0, QString(), 0, 0));
        return true;
    };
    prompt.ExpectMessage(QStringLiteral("Koniec kontroli"));
    CheckVertexPoints();
    // Four corners each (the closing vertex then has its point).
    ASSERT_EQ(heights.size(), 8u);
    EXPECT_EQ(heights[0], FormatHeight(12.5));
    EXPECT_EQ(heights[4], QStringLiteral("0"));
}

TEST_F(ParcelTest, ParcelNumbersOnTheMap)
{
    AddNamedLine(Square(0, 0, 10), QStringLiteral("7"));
    AddNamedLine(Square(20, 0, 10), QStringLiteral("8"))->Selected = true;
    AddNamedLine(Square(40, 0, 10));
    prompt.ExpectYesNoCancel(QStringLiteral("Czy wpisać też powierzchnie działek?"), A::Yes);
    WriteParcelNumbers();
    // Only the selected one: its number, its area and the bar.
    ASSERT_EQ(MapObjects->Count(), 6);
    const auto* nr = static_cast<T_Text*>(MapObjects->GetItems(3));
    EXPECT_EQ(nr->Text, QStringLiteral("8"));
    EXPECT_DOUBLE_EQ(nr->X, 24);
    EXPECT_DOUBLE_EQ(nr->Y, 4);
    EXPECT_EQ(nr->HorizJust, 1);
    EXPECT_EQ(nr->VertJust, 2);
    EXPECT_EQ(static_cast<T_Text*>(MapObjects->GetItems(4))->VertJust, 0);
    const auto* bar = static_cast<T_Line*>(MapObjects->GetItems(5));
    EXPECT_NEAR(bar->GetPoint(1).Y - bar->GetPoint(0).Y, MapViewport->mm2t(14), 1e-9);
    UndoList->Undo();
    // Nothing selected: every named parcel, numbers only.
    MapObjects->UnselectAll();
    prompt.ExpectYesNoCancel(QStringLiteral("powierzchnie"), A::No);
    WriteParcelNumbers();
    EXPECT_EQ(MapObjects->Count(), 5);
    prompt.ExpectYesNoCancel(QStringLiteral("powierzchnie"), A::Cancel);
    WriteParcelNumbers();
    EXPECT_EQ(MapObjects->Count(), 5);
}

// --- Picker ------------------------------------------------------------------------

TEST_F(ParcelTest, ParcelPickerRangesPatternsAndRenames)
{
    for (const char* n : {"60", "2", "35", "1", "7", "30", "10", "45", "12a", "61"})
        AddNamedLine(Square(0, 0, 1), QString::fromLatin1(n));
    TParcelPicker p;
    p.Refill();
    ASSERT_EQ(p.Src.size(), 10u);
    const auto numbers = [](const std::vector<TParcelItem>& l) {
        QStringList s;
        for (const auto& i : l)
            s << i.Number;
        return s;
    };
    p.IncludeRange(QStringLiteral("30 60,1 10"));
    EXPECT_EQ(numbers(p.Dst), (QStringList{"60", "35", "30", "45", "2", "1", "7", "10"}));
    EXPECT_EQ(numbers(p.Src), (QStringList{"12a", "61"}));
    p.ExcludeAll();
    p.Dst.clear();
    p.Refill();
    p.IncludeRange(QStringLiteral("35,7,2"));
    EXPECT_EQ(numbers(p.Dst), (QStringList{"35", "7", "2"}));
    // An empty element does not take everything.
    p.IncludeRange(QStringLiteral(",,"));
    EXPECT_EQ(p.Dst.size(), 3u);
    p.IncludePattern(QStringLiteral("1*"));
    EXPECT_EQ(numbers(p.Dst), (QStringList{"35", "7", "2", "1", "10", "12a"}));

    // A renamed parcel leaves the chosen list and comes back under its new
    // number on the source side.
    T_Line* seven = p.Dst[1].Line;
    seven->Name = QStringLiteral("77");
    p.Refill();
    EXPECT_EQ(numbers(p.Dst), (QStringList{"35", "2", "1", "10", "12a"}));
    EXPECT_TRUE(numbers(p.Src).contains(QStringLiteral("77")));

    // Moving and dropping within the chosen list.
    p.MoveChosen(0, 2);
    EXPECT_EQ(numbers(p.Dst), (QStringList{"2", "1", "35", "10", "12a"}));
    p.MoveChosen(1, -1);
    EXPECT_EQ(numbers(p.Dst), (QStringList{"2", "35", "10", "12a", "1"}));
    TParcelPicker::Sort(p.Dst);
    EXPECT_EQ(numbers(p.Dst), (QStringList{"1", "2", "10", "12a", "35"}));
    EXPECT_EQ(p.Exclude({1, 2}), 1);
    EXPECT_EQ(numbers(p.Dst), (QStringList{"1", "12a", "35"}));
    EXPECT_EQ(p.Exclude({2}), 1);
    EXPECT_EQ(p.Exclude({}), 0);

    // The selected lines of the map.
    MapObjects->UnselectAll();
    MapObjects->GetItems(2)->Selected = true;
    MapObjects->GetItems(0)->Selected = true;
    p.IncludeSelectedOnMap();
    EXPECT_EQ(numbers(p.Dst), (QStringList{"60", "35"}));
}

// --- Transfer to Zentrix ---------------------------------------------------------

namespace {

class ParcelTransferTest : public ParcelTest {
protected:
    void SetUp() override
    {
        ParcelTest::SetUp();
        ParadoxTable t;
        ASSERT_TRUE(CreatePointsTable(t, home->Path()));
        t.Close();
        QString error;
        ASSERT_TRUE(CreateMeasurementTables(home->Path(), error));
        tb.DatabaseName = home->Path();
        const QString dir = home->Path();
        DocumentHooks().PointTableDir = [dir] { return dir; };
        DocumentHooks().PointTable = [this] { return &tb; };
    }
    void TearDown() override
    {
        tb.Close();
        ParcelTest::TearDown();
    }
    QList<QStringList> Records(const QString& table, const QStringList& fields)
    {
        ParadoxTable t;
        EXPECT_TRUE(t.Open(home->Path(), table));
        QList<QStringList> rows;
        for (int r = 0; r < t.RecordCount(); ++r) {
            QStringList row;
            for (const QString& f : fields)
                row << t.Value(r, f).toString();
            rows << row;
        }
        return rows;
    }
    T_Point_Table tb;
};

} // namespace

TEST_F(ParcelTransferTest, ParcelTransferWritesPL1AndTheVertices)
{
    T_Line* parcel = AddNamedLine(Square(100, 200, 10));
    for (int i = 0; i < 4; ++i) {
        const T_Real_Point v = parcel->GetPoint(i);
        MapObjects->Add(new T_Free_Point(QString::number(i + 1), v.X, v.Y, 10 + i, QString(), 0, 0));
    }
    ASSERT_TRUE(DzialkaToZentrix(*parcel, QStringLiteral("12 3")));
    EXPECT_EQ(Records(MasterTableName(), {"TYPE", "N1"}), (QList<QStringList>{{"PL1", "123"}}));
    const auto detail = Records(DetailTableName(), {"NR", "X", "Y", "MASTER"});
    ASSERT_EQ(detail.size(), 5);
    EXPECT_EQ(detail[0], detail[4]);
    EXPECT_EQ(detail[1], (QStringList{"2", "100", "210", "1"}));
    const auto points = Records(QStringLiteral("POINTS.DB"), {"NR", "H"});
    ASSERT_EQ(points.size(), 4);
    EXPECT_EQ(points[2], (QStringList{"3", "12"}));

    // The same number again (written with other blanks): asked; No writes
    // nothing.
    prompt.ExpectYesNo(QStringLiteral("Działka o numerze 123 już istnieje, czy dopisać ją pomimo to?"), false);
    EXPECT_FALSE(DzialkaToZentrix(*parcel, QStringLiteral("1 2\t3")));
    EXPECT_EQ(Records(MasterTableName(), {"N1"}).size(), 1);
    // No number: nothing asked, N1 empty; the button's form writes height 0.
    EXPECT_TRUE(TransferParcel(*parcel, QString(), false));
    EXPECT_EQ(Records(MasterTableName(), {"N1"}).size(), 2);
    EXPECT_EQ(Records(DetailTableName(), {"NR"}).size(), 10);
}

TEST_F(ParcelTransferTest, ParcelTransferWithoutATableSaysSo)
{
    T_Line* parcel = AddNamedLine(Square(100, 200, 10));
    DocumentHooks().PointTableDir = [] { return QString(); };
    prompt.ExpectMessage(QStringLiteral("Najpierw podłącz tabelę Zentrix - menu Punkty->Tabela"));
    EXPECT_FALSE(DzialkaToZentrix(*parcel, QStringLiteral("1")));
}
