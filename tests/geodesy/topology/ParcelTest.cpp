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
#include "geodesy/topology/PlainLoops.h"
#include "geodesy/topology/TopologyChecks.h"
#include "platform/UserPrompt.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <random>

namespace {

using A = UserPrompt::Answer;

struct XY {
    double x, y;
};

T_Line* AddLine(const std::vector<XY>& pts, const QString& name = QString())
{
    auto* l = new T_Line(pts.front().x, pts.front().y, 0, 0, 0, 1.3);
    for (const XY& p : pts)
        l->AddPoint(p.x, p.y);
    l->Name = name;
    MapObjects->Add(l);
    return l;
}

std::vector<XY> Square(double x, double y, double s)
{
    return {{x, y}, {x, y + s}, {x + s, y + s}, {x + s, y}, {x, y}};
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
    AddLine({{0, 0}, {0, 10}});
    AddLine({{10, 10}, {0, 10}});
    AddLine({{10, 10}, {10, 0}});
    AddLine({{0, 0}, {10, 0}});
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
    AddLine({{0, 0}, {0, 20}, {10, 20}, {10, 0}, {0, 0}});
    AddLine({{0.0005, 8}, {10, 8}});
    AddLine({{-10, 0}, {-10, 20}, {0, 20}, {0, 0}, {-10, 0}});
    const struct {
        double x, y, area;
    } clicks[] = {{2, 3, 80}, {7, 15, 120}, {-5, 5, 200}};
    for (const auto& c : clicks) {
        std::unique_ptr<T_Line> l(BuildBoundaryAroundPoint(c.x, c.y, 0.001));
        ASSERT_TRUE(l) << c.x << "," << c.y;
        EXPECT_NEAR(LineArea(*l), c.area, 1e-6) << c.x << "," << c.y;
        EXPECT_TRUE(l->Inside(c.x, c.y, false));
    }
    // The junction split the boundary's side, not the line ending there.
    const auto sides = PrepareBoundarySides(SidesOfShownLines(), 5, 5, 0.001);
    int atJunction = 0;
    for (const TSide& s : sides)
        if ((std::fabs(s.X1) < 0.003 && s.Y1 == 8) || (std::fabs(s.X2) < 0.003 && s.Y2 == 8))
            ++atJunction;
    EXPECT_EQ(atJunction, 3);
}

namespace {

// Parcels on a grid: long lines along the rows and columns crossing one
// another, some cells split by a line from side to side (T-junctions).
struct GridMap {
    std::vector<std::vector<XY>> lines;
    std::vector<XY> clicks;
};

GridMap MakeGrid(unsigned seed, int n, double cell, double x0, double y0)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> jitter(-0.2, 0.2);
    std::uniform_int_distribution<int> pick(0, 2);
    GridMap g;
    for (int i = 0; i <= n; ++i) {
        g.lines.push_back({{x0 + i * cell, y0}, {x0 + i * cell, y0 + n * cell}});
        g.lines.push_back({{x0, y0 + i * cell}, {x0 + n * cell, y0 + i * cell}});
    }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double cx = x0 + i * cell, cy = y0 + j * cell;
            if (pick(gen) == 0) {
                const double at = cx + cell * (0.3 + 0.4 * (jitter(gen) + 0.2) / 0.4 * 0.5);
                g.lines.push_back({{at, cy}, {at, cy + cell}});
                g.clicks.push_back({(cx + at) / 2 + jitter(gen), cy + cell / 2 + jitter(gen) * 5});
                g.clicks.push_back({(at + cx + cell) / 2 + jitter(gen), cy + cell / 2 + jitter(gen) * 5});
            } else {
                g.clicks.push_back({cx + cell / 2 + jitter(gen) * 10, cy + cell / 2 + jitter(gen) * 10});
            }
        }
    return g;
}

QString PythonWithShapely()
{
    int code = -1;
    RunCommand(OraclePython(), {QStringLiteral("-c"), QStringLiteral("import shapely")}, QByteArray(), &code);
    return code == 0 ? OraclePython() : QString();
}

} // namespace

TEST_F(ParcelTest, ParcelBoundaryIndexedEqualsPlain)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        const GridMap g = MakeGrid(seed, 5, 20, 1000, 2000);
        std::vector<TSide> sides;
        for (const auto& l : g.lines)
            for (std::size_t i = 0; i + 1 < l.size(); ++i)
                sides.push_back({l[i].x, l[i].y, l[i + 1].x, l[i + 1].y});
        // The same boundary drawn twice, and a stray crossing line.
        sides.push_back(sides[3]);
        sides.push_back({1005, 1995, 1035, 2047});
        for (const XY& c : g.clicks) {
            const auto a = PrepareBoundarySides(sides, c.x, c.y, 0.001);
            const auto b = plain::PrepareBoundarySides(sides, c.x, c.y, 0.001);
            ASSERT_EQ(a.size(), b.size());
            for (std::size_t i = 0; i < a.size(); ++i)
                ASSERT_TRUE(a[i].X1 == b[i].X1 && a[i].Y1 == b[i].Y1 && a[i].X2 == b[i].X2 && a[i].Y2 == b[i].Y2) << i;
            std::vector<T_Real_Point> ra, rb;
            ASSERT_EQ(TraceBoundary(a, c.x, c.y, 0.001, ra), plain::TraceBoundary(b, c.x, c.y, 0.001, rb));
            ASSERT_EQ(ra.size(), rb.size());
            for (std::size_t i = 0; i < ra.size(); ++i)
                ASSERT_TRUE(ra[i].X == rb[i].X && ra[i].Y == rb[i].Y);
        }
    }
}

TEST_F(ParcelTest, ParcelBoundaryEqualsTheShapelyFace)
{
    const QString python = PythonWithShapely();
    if (python.isEmpty())
        GTEST_SKIP() << "python3-shapely is not installed (scripts/test.sh installs it); the polygonize oracle is skipped";
    for (unsigned seed : {11u, 12u}) {
        const GridMap g = MakeGrid(seed, 6, 20, 1000, 2000);
        MapObjects->RemoveList();
        QByteArray input;
        for (const auto& l : g.lines) {
            AddLine(l);
            input += QStringLiteral("L %1 %2 %3 %4\n")
                         .arg(l[0].x, 0, 'r', 17)
                         .arg(l[0].y, 0, 'r', 17)
                         .arg(l[1].x, 0, 'r', 17)
                         .arg(l[1].y, 0, 'r', 17)
                         .toUtf8();
        }
        for (const XY& c : g.clicks)
            input += QStringLiteral("P %1 %2\n").arg(c.x, 0, 'r', 17).arg(c.y, 0, 'r', 17).toUtf8();
        const QString script = QStringLiteral(
            "import sys\n"
            "from shapely.geometry import LineString, Point\n"
            "from shapely.ops import polygonize, unary_union\n"
            "lines, points = [], []\n"
            "for row in sys.stdin:\n"
            "    f = row.split()\n"
            "    if f[0] == 'L':\n"
            "        lines.append(LineString([(float(f[1]), float(f[2])), (float(f[3]), float(f[4]))]))\n"
            "    else:\n"
            "        points.append(Point(float(f[1]), float(f[2])))\n"
            "faces = list(polygonize(unary_union(lines)))\n"
            "for p in points:\n"
            "    a = [f.area for f in faces if f.contains(p)]\n"
            "    print('%.9f' % (a[0] if a else 0))\n");
        int code = -1;
        const QList<QByteArray> areas = RunCommand(python, {QStringLiteral("-c"), script}, input, &code).split('\n');
        ASSERT_EQ(code, 0);
        ASSERT_GE(areas.size(), qsizetype(g.clicks.size()));
        for (std::size_t i = 0; i < g.clicks.size(); ++i) {
            std::unique_ptr<T_Line> l(BuildBoundaryAroundPoint(g.clicks[i].x, g.clicks[i].y, 0.001));
            ASSERT_TRUE(l) << i;
            EXPECT_NEAR(LineArea(*l), areas[qsizetype(i)].toDouble(), 1e-6) << i;
        }
    }
}

TEST_F(ParcelTest, ParcelClickAddsOnOkAndFreesOnCancel)
{
    AddLine(Square(0, 0, 10));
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
    T_Line* sq = AddLine(Square(0, 0, 10));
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
    AddLine(Square(0, 0, 10), QStringLiteral("5"));
    T_Line* unnamed = AddLine(Square(20, 0, 10));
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
    AddLine(Square(0, 0, 10), QStringLiteral("7"));
    AddLine(Square(20, 0, 10), QStringLiteral("8"))->Selected = true;
    AddLine(Square(40, 0, 10));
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
        AddLine(Square(0, 0, 1), QString::fromLatin1(n));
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
        ASSERT_TRUE(t.Create(home->Path(), QStringLiteral("POINTS.DB"),
                             {{QStringLiteral("NRNUM"), ParadoxTable::Long, 0},
                              {QStringLiteral("NR"), ParadoxTable::Alpha, 20},
                              {QStringLiteral("X"), ParadoxTable::Number, 0},
                              {QStringLiteral("Y"), ParadoxTable::Number, 0},
                              {QStringLiteral("H"), ParadoxTable::Number, 0},
                              {QStringLiteral("CODE"), ParadoxTable::Alpha, 12},
                              {QStringLiteral("TYPE"), ParadoxTable::Short, 0}},
                             2));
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
    T_Line* parcel = AddLine(Square(100, 200, 10));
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
    T_Line* parcel = AddLine(Square(100, 200, 10));
    DocumentHooks().PointTableDir = [] { return QString(); };
    prompt.ExpectMessage(QStringLiteral("Najpierw podłącz tabelę Zentrix - menu Punkty->Tabela"));
    EXPECT_FALSE(DzialkaToZentrix(*parcel, QStringLiteral("1")));
}
