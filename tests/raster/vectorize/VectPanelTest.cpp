// The line-correction panel: its buttons arm the pick services with their
// prompts, the tolerance bar, and each tool on lines of the map, every
// click one undo step.
#include "ui/MainFormFixture.h"

#include "document/LineGeometry.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "raster/vectorize/window/VectTools.h"
#include "raster/vectorize/window/vect_dlg.h"
#include "ui/Menus.h"
#include "ui/buttons/SpeedButton.h"
#include "ui/picking/PickServices.h"

#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

using Pts = std::vector<std::pair<double, double>>;

// Exercises the line-correction panel and the tool functions behind it on small maps. The fixture
// opens the main form on a terrain window from 0 to 100 both ways and resets the tolerance and the
// tools' state. A typical test puts lines in with Add, calls a tool with a vertex index, a terrain
// point or a screen pixel, compares the snapshot from Map with the expected vertices, then undoes
// once and compares again. Terrain X runs up the screen and Y across it, so a click is passed as
// Col of Y, then Row of X.
class VectPanelTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        Start();
        MapViewport->SetNewWindow(0, 0, 100, 100);
        form->ValidateObjects();
        // The tolerance outlives a test: ToleranceBar leaves it at 2.5, and the tests count on
        // 1.0.
        VectTolerance = 1.0;
        ResetVectTools();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the panel goes while the main form's fixture still stands.
        FreeVectPanel();
        MainFormTest::TearDown();
    }
    // Puts a line into the map as if it had been there from the start: the undo list is emptied
    // and the modified flag cleared, so whatever they show later comes from the tool under test.
    // For the same reason, a call after a tool has run throws that tool's undo step away. The
    // pointer is to the object in the map, so read Map instead once a tool may have removed the
    // line.
    T_Line* Add(const Pts& pts)
    {
        auto* l = new T_Line(0, 0, 0, 0, 0, 1.3);
        for (auto [x, y] : pts)
            l->AddPoint(x, y);
        l->SetExtends();
        MapObjects->Add(l);
        UndoList->Clear();
        MapModified = false;
        return l;
    }
    // Screen pixel (column, row) of a terrain point.
    static int Col(double y) { return MapViewport->t2vy(y); }
    // Rows come from X and columns from Y; swapping the two puts the click at the mirrored place.
    static int Row(double x) { return MapViewport->t2vx(x); }
    static Pts Of(const T_Line& l)
    {
        Pts out;
        for (int i = 0; i < l.Count(); ++i)
            out.push_back({l.GetPoint(i).X, l.GetPoint(i).Y});
        return out;
    }
    // Every line's vertices, rounded to millimetres, in a fixed order.
    static std::vector<Pts> Map()
    {
        std::vector<Pts> out;
        for (int i = 0; i < MapObjects->Count(); ++i) {
            if (MapObjects->GetItems(i)->TypeTag() != otLine)
                continue;
            Pts p = Of(*static_cast<T_Line*>(MapObjects->GetItems(i)));
            // Works on a copy, so the map keeps its exact values. Rounding lets computed points be
            // compared with ==: a foot found at 49.9999999 becomes 50.
            for (auto& [x, y] : p) {
                x = std::round(x * 1000) / 1000;
                y = std::round(y * 1000) / 1000;
            }
            out.push_back(p);
        }
        // Tools may append the pieces they cut, so the order in the map says nothing; sorting
        // makes snapshots comparable. The direction of a line is kept, and the same line reversed
        // counts as different.
        std::sort(out.begin(), out.end());
        return out;
    }
    static T_Line* LineWith(double x, double y)
    {
        for (int i = 0; i < MapObjects->Count(); ++i) {
            auto* l = static_cast<T_Line*>(MapObjects->GetItems(i));
            for (int k = 0; k < l->Count(); ++k)
                if (std::hypot(l->GetPoint(k).X - x, l->GetPoint(k).Y - y) < 1e-6)
                    return l;
        }
        return nullptr;
    }
};

} // namespace

TEST_F(VectPanelTest, ButtonsArmTheirServicesWithTheirPrompts)
{
    // Opened through the menu, so that the visibility check below covers the menu entry as well.
    form->Menus->Click(QStringLiteral("MnPanelVect"));
    TVectPanel& p = VectPanel();
    EXPECT_TRUE(p.isVisible());
    EXPECT_EQ(p.windowTitle(), QStringLiteral("Poprawianie linii"));
    EXPECT_TRUE(p.windowFlags() & Qt::WindowStaysOnTopHint);
    struct Case {
        TSpeedButton* button;
        const char* prompt;
        int mode;
    };
    const std::vector<Case> cases = {
        {p.SBDelVertex, "Kliknij w wierzchołek do usunięcia", tmPickVertex},
        {p.SBDelBok, "Kliknij w bok linii", tmPickPoint},
        {p.SBDelLine, "Kliknij w linię do usunięcia", tmPickLine},
        {p.SBConnectLines, "Kliknij w koniec pierwszej linii", tmPickVertex},
        {p.SbDelBokConnect, "Kliknij w bok linii", tmPickPoint},
        {p.SBInsertVertex, "Kliknij w miejsce wstawienia węzła (po wstawieniu można przesuwać)", tmVertexEdit},
        {p.SBConnectCloseLines, "Kliknij w pierwszą linię do łączenia", tmPickLine},
        {p.SbCloseLine, "Kliknij w linię do domknięcia", tmPickLine},
        {p.SbGeneralizacja, "Kliknij w linię do wyprostowania", tmPickLine},
        {p.SBUsunKrotkie, "Kliknij w linię do poprawienia", tmPickLine},
        {p.SbBudynek, "Kliknij w linię do wyrównania", tmPickLine},
        {p.SbMakeLine, "Kliknij wewnątrz działki", tmPickPoint},
        {p.SBDelVertex1, "Kliknij w wierzchołek do usunięcia", tmPickVertex},
        {p.SBInsertVertexSplit, "Kliknij w miejsce rozbicia linii", tmPickLine},
        {p.SpeedButton1, "Kliknij w miejsce wstawienia węzła", tmPickPoint},
    };
    // A button added to the panel without a row in the table fails here.
    ASSERT_EQ(p.ToolButtons().size(), cases.size());
    for (const Case& c : cases) {
        // Several neighbouring buttons share a mode, so the mode and the hint are cleared first;
        // otherwise a button that does nothing could pass on what the one before it left.
        ToolMode = 0;
        form->HintPanel->clear();
        c.button->click();
        EXPECT_EQ(form->HintPanel->text(), QString::fromUtf8(c.prompt)) << c.button->objectName().toStdString();
        EXPECT_EQ(int(ToolMode), c.mode) << c.button->objectName().toStdString();
    }
    ToolMode = 0;
    // A menu action and not one of the speed buttons, so it is checked outside the table.
    p.Usuwierzchoekzwszystkichliniipodspodem1->trigger();
    EXPECT_EQ(int(ToolMode), tmPickVertex);
    EXPECT_EQ(p.Usuwierzchoekzwszystkichliniipodspodem1->text(),
              QStringLiteral("Usuń wierzchołek z wszystkich linii pod spodem"));
}

TEST_F(VectPanelTest, ToleranceBar)
{
    TVectPanel& p = VectPanel();
    EXPECT_EQ(p.TolLabel->text(), QStringLiteral("1.0 m"));
    EXPECT_EQ(p.Tolerancja->minimum(), 1);
    EXPECT_EQ(p.Tolerancja->maximum(), 50);
    // The bar counts tenths of a metre: 25 means 2.5 m, and its range of 1 to 50 covers 0.1 to 5.0
    // m.
    p.Tolerancja->setValue(25);
    EXPECT_EQ(p.TolLabel->text(), QStringLiteral("2.5 m"));
    EXPECT_DOUBLE_EQ(VectTolerance, 2.5);
}

TEST_F(VectPanelTest, VertexOfATwoVertexLineDeletesTheLine)
{
    T_Line* two = Add({{10, 10}, {10, 50}});
    // Taking one of two vertices would leave a single point, so the whole line goes, and one undo
    // brings it back.
    DeleteLineVertex(*two, 1);
    EXPECT_EQ(MapObjects->Count(), 0);
    UndoList->Undo();
    EXPECT_EQ(Map(), (std::vector<Pts>{{{10, 10}, {10, 50}}}));
}

TEST_F(VectPanelTest, DeletingASideSplitsOrShortensTheLine)
{
    const Pts line = {{10, 10}, {10, 30}, {10, 50}, {10, 70}};
    struct Case {
        const char* name;
        double y; // the click on the side, at X = 10
        std::vector<Pts> after;
    };
    // An end side leaves its outer vertex alone, and that vertex is dropped: without the side from
    // Y 10 to 30 the line starts at 30. Only an inner side leaves two lines.
    const std::vector<Case> cases = {
        {"first side", 20, {{{10, 30}, {10, 50}, {10, 70}}}},
        {"inner side", 40, {{{10, 10}, {10, 30}}, {{10, 50}, {10, 70}}}},
        {"last side", 60, {{{10, 10}, {10, 30}, {10, 50}}}},
    };
    for (const Case& c : cases) {
        // The undo of the previous case has put its line back, so the map is emptied before the
        // next.
        MapObjects->RemoveList();
        Add(line);
        // The tool gets a terrain point and no line; it has to find the side at that point itself.
        DeleteSideSplit(10, c.y);
        EXPECT_EQ(Map(), c.after) << c.name;
        // No line of fewer than two vertices is ever made.
        for (const Pts& p : Map())
            EXPECT_GE(p.size(), 2u) << c.name;
        UndoList->Undo();
        EXPECT_EQ(Map(), (std::vector<Pts>{line})) << c.name;
    }
}

TEST_F(VectPanelTest, ConnectingTheTwoEndsOfOneLineClosesIt)
{
    T_Line* l = Add({{10, 10}, {10, 50}, {50, 50}});
    // The number is a vertex index: 0 is the start, and 2 below is the last of three vertices.
    ConnectEndsFirst(*l, 0);
    EXPECT_EQ(form->HintPanel->text(), QStringLiteral("Kliknij w początek drugiej linii"));
    ConnectEndsSecond(*l, 2);
    EXPECT_TRUE(l->Closed());
    // Closing repeats the first vertex at the end, so three vertices become four.
    EXPECT_EQ(l->Count(), 4);
    // After the second click the tool is back at its first step, armed for another pair.
    EXPECT_EQ(form->HintPanel->text(), QStringLiteral("Kliknij w koniec pierwszej linii"));
    EXPECT_EQ(int(ToolMode), tmPickVertex);
    UndoList->Undo();
    EXPECT_EQ(Map(), (std::vector<Pts>{{{10, 10}, {10, 50}, {50, 50}}}));

    // Two lines: the second one's start joins the first one's end.
    MapObjects->RemoveList();
    T_Line* a = Add({{10, 10}, {10, 40}});
    T_Line* b = Add({{12, 45}, {30, 45}});
    ConnectEndsFirst(*a, 1);
    // The ends are joined by a new side from (10, 40) to (12, 45); neither vertex is moved or
    // merged, so two and two vertices make four.
    ConnectEndsSecond(*b, 0);
    EXPECT_EQ(Map(), (std::vector<Pts>{{{10, 10}, {10, 40}, {12, 45}, {30, 45}}}));
}

TEST_F(VectPanelTest, CrossingLinesJoinThroughTheCrossingAndStubsVanish)
{
    // L1 runs along X = 50, L2 along Y = 50 from just before the crossing.
    T_Line* l1 = Add({{50, 10}, {50, 90}});
    T_Line* l2 = Add({{49.5, 50}, {90, 50}});
    // The clicks, at Y 20 on L1 and X 80 on L2, choose the parts to join. L1 is cut at (50, 50),
    // its clicked half runs on into L2, and its other half stays as a line of its own. The half
    // metre of L2 from 49.5 to 50 disappears.
    ConnectAdjacentLines(l1, Col(20), Row(50), l2, Col(50), Row(80));
    EXPECT_EQ(Map(), (std::vector<Pts>{{{50, 10}, {50, 50}, {90, 50}}, {{50, 50}, {50, 90}}}));
    UndoList->Undo();
    EXPECT_EQ(Map(), (std::vector<Pts>{{{49.5, 50}, {90, 50}}, {{50, 10}, {50, 90}}}));
}

TEST_F(VectPanelTest, ClosestApproachSplitsAtThePerpendicularFoot)
{
    T_Line* l1 = Add({{10, 50}, {45, 50}});
    T_Line* l2 = Add({{50, 10}, {50, 90}});
    // The lines do not meet: L1 stops at X 45, 5 m short of L2. Its end is carried on to the foot
    // (50, 50), where L2 is cut, and the half clicked at Y 80 is joined on. The gap is bridged
    // although it is wider than the tolerance of 1.0.
    ConnectAdjacentLines(l1, Col(50), Row(30), l2, Col(80), Row(50));
    EXPECT_EQ(Map(), (std::vector<Pts>{{{10, 50}, {45, 50}, {50, 50}, {50, 90}}, {{50, 10}, {50, 50}}}));
    UndoList->Undo();
    EXPECT_EQ(Map(), (std::vector<Pts>{{{10, 50}, {45, 50}}, {{50, 10}, {50, 90}}}));
}

TEST_F(VectPanelTest, ClickBesideEveryPieceJoinsNothingAndLosesNothing)
{
    T_Line* l1 = Add({{50, 10}, {50, 90}});
    T_Line* l2 = Add({{10, 50}, {90, 50}});
    // The second click misses every piece of the cut lines.
    ConnectAdjacentLines(l1, Col(20), Row(50), l2, Col(95), Row(95));
    // However the two lines of 80 m are cut, their lengths must still add up to 160, so the test
    // does not depend on which pieces are left.
    double total = 0;
    for (int i = 0; i < MapObjects->Count(); ++i)
        total += PolylineLength(*static_cast<T_Line*>(MapObjects->GetItems(i)));
    EXPECT_NEAR(total, 160, 1e-9);
    UndoList->Undo();
    EXPECT_EQ(Map().size(), 2u);
}

TEST_F(VectPanelTest, CloseLineLeavesAClosedLineAlone)
{
    T_Line* closed = Add({{10, 10}, {10, 50}, {50, 50}, {10, 10}});
    CloseVectLine(*closed, 0, 0);
    EXPECT_EQ(closed->Count(), 4);
    // These two checks must come before the next Add, which clears the undo list and the flag
    // itself.
    EXPECT_FALSE(UndoList->CanUndo());
    EXPECT_FALSE(MapModified);
    T_Line* open = Add({{60, 10}, {60, 50}, {90, 50}});
    CloseVectLine(*open, 0, 0);
    EXPECT_TRUE(open->Closed());
}

TEST_F(VectPanelTest, VertexOnSeveralLinesGoesFromAllEvenWhenOneLineGoes)
{
    Add({{20, 20}, {20, 60}});               // two vertices: removed whole
    Add({{10, 20}, {20, 20}, {30, 20}});     // loses its middle vertex
    Add({{20, 20}, {60, 60}, {70, 20}});     // loses its first vertex
    // Vertex 0 of this line is (20, 20), the point the three lines share. The line is removed
    // whole while the others still have to be handled, so losing an object midway must not make
    // the tool pass over one of them.
    T_Line* first = static_cast<T_Line*>(MapObjects->GetItems(0));
    DeleteVertexAllLines(*first, 0);
    EXPECT_EQ(Map(), (std::vector<Pts>{{{10, 20}, {30, 20}}, {{60, 60}, {70, 20}}}));
    UndoList->Undo();
    EXPECT_EQ(Map().size(), 3u);
}

TEST_F(VectPanelTest, SplitAtClickIsUndoneWithItsTail)
{
    T_Line* l = Add({{10, 10}, {10, 90}});
    SplitLineAtClick(*l, Col(50), Row(10));
    const auto split = Map();
    ASSERT_EQ(split.size(), 2u);
    // Cut where clicked, to the pixel.
    EXPECT_NEAR(split[0].back().second, 50, MapViewport->v2t(1));
    // Both pieces keep the cut point: it ends the head and starts the tail.
    EXPECT_EQ(split[0].back(), split[1].front());
    UndoList->Undo();
    EXPECT_EQ(Map(), (std::vector<Pts>{{{10, 10}, {10, 90}}}));
}

TEST_F(VectPanelTest, EachToolIsUndoneByOneUndo)
{
    // The third vertex makes a small kink: it lies 1.04 m from the second and about 0.98 m off the
    // straight line between its neighbours. The other sides are about 30 m or longer.
    const Pts base = {{10, 10}, {10, 40}, {10.3, 41}, {40, 42}, {40, 80}};
    struct Case {
        const char* name;
        std::function<void(T_Line&)> use;
    };
    // Tools that take a terrain point ignore the line passed in; the points lie on or close to its
    // sides, such as (40, 60) on the last one.
    const std::vector<Case> cases = {
        {"DeleteLineVertex", [](T_Line& l) { DeleteLineVertex(l, 1); }},
        {"DeleteVertexAllLines", [](T_Line& l) { DeleteVertexAllLines(l, 3); }},
        {"DeleteSideSplit", [](T_Line&) { DeleteSideSplit(40, 60); }},
        {"DeleteSideJoin", [](T_Line&) { DeleteSideJoin(25, 41.5); }},
        {"DeleteVectLine", [](T_Line& l) { DeleteVectLine(l, 0, 0); }},
        {"SquareBuilding", [](T_Line& l) { SquareBuilding(l, 0, 0); }},
        {"ConnectEnds", [](T_Line& l) {
             // Two clicks make one tool: the first must record no undo step, or CanUndo would
             // still be true after the single undo below.
             ConnectEndsFirst(l, 0);
             ConnectEndsSecond(l, 4);
         }},
        {"SplitLineAtClick", [](T_Line& l) { SplitLineAtClick(l, Col(25), Row(10)); }},
        {"CloseVectLine", [](T_Line& l) { CloseVectLine(l, 0, 0); }},
        {"GeneralizeVectLine", [](T_Line& l) { GeneralizeVectLine(l, 0, 0); }},
        {"RemoveShortSides", [](T_Line& l) { RemoveShortSides(l, 0, 0); }},
        {"SplitAtPickedVertex", [](T_Line& l) { SplitAtPickedVertex(l, 2); }},
        {"InsertVertexManyLines", [](T_Line&) { InsertVertexManyLines(40, 60); }},
    };
    for (const Case& c : cases) {
        MapObjects->RemoveList();
        T_Line* l = Add(base);
        const auto before = Map();
        c.use(*l);
        // Without this check a tool that changed nothing would also pass the comparison after the
        // undo.
        EXPECT_NE(Map(), before) << c.name;
        UndoList->Undo();
        EXPECT_EQ(Map(), before) << c.name;
        // An empty list after one undo shows that the tool recorded exactly one step.
        EXPECT_FALSE(UndoList->CanUndo()) << c.name;
    }
}

TEST_F(VectPanelTest, BoundaryAroundAPointOrItsMessage)
{
    Add({{10, 10}, {10, 50}, {50, 50}, {50, 10}, {10, 10}});
    MakeBoundaryAtPoint(30, 30);
    ASSERT_EQ(MapObjects->Count(), 2);
    // The new boundary is appended, so it follows the square at index 1.
    auto* made = static_cast<T_Line*>(MapObjects->GetItems(1));
    EXPECT_TRUE(made->Selected);
    EXPECT_TRUE(made->Closed());
    EXPECT_EQ(form->HintPanel->text(), QStringLiteral("Kliknij wewnątrz działki"));
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), 1);
    // Announced before the call, because the message comes up while the tool is running. The point
    // (80, 80) lies outside the square, so no boundary surrounds it and the map keeps its one
    // line.
    prompt.ExpectMessage(QStringLiteral("Nie mogę utworzyć działki wokół tego punktu"));
    MakeBoundaryAtPoint(80, 80);
    EXPECT_EQ(MapObjects->Count(), 1);
}
