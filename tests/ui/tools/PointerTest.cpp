#include "ui/picking/PickFixture.h"

#include "document/DocumentHooks.h"
#include "document/objects/Tfreept.h"
#include "document/TestNode.h"
#include "support/ObjectsOf.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace paper;

namespace {

// A raster stand-in: hit anywhere inside its pixel box.
class BoxNode : public T_Test_Node {
public:
    BoxNode(const QString& name, QRect box, int tag) : T_Test_Node(name, 0, 0, 0, clBlack, tag), Box(box) {}
    QRect Box;
    bool Selection(T_Viewport&, int X, int Y) override { return Box.contains(X, Y); }
};

class PointerTest : public PickServicesTest {
protected:
    template <typename T>
    T* Add(T* node)
    {
        AddWithoutUndo(node);
        MapModified = false;
        return node;
    }
    // A click with the left button, released after the given seconds.
    void Click(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier, double seconds = 0.05)
    {
        Press(form->Paper, p, Qt::LeftButton, m);
        clock.Advance(seconds);
        Release(form->Paper, p);
    }
    std::vector<int> SelectedIndexes() const
    {
        std::vector<int> out;
        for (int i = 0; i < MapObjects->Count(); ++i) {
            if (MapObjects->GetItems(i)->Selected)
                out.push_back(i);
        }
        return out;
    }

    Clock clock;
};

// The positions of the objects, sorted (undo puts the objects it restores
// at the end of the list).
std::vector<std::pair<double, double>> Sorted()
{
    std::vector<std::pair<double, double>> out;
    for (T_Node* n : *MapObjects)
        out.emplace_back(n->X, n->Y);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// Which object a click takes, by the priority: own hit test topmost first,
// then a closed line around the point unless a raster is hit, then the
// lowest raster hit.
TEST_F(PointerTest, ClickPriorityTable)
{
    Begin();
    struct Case {
        const char* name;
        std::function<void()> build;
        QPoint click;
        int expected;
    };
    const auto square = [] { AddLine({{100, 100}, {300, 100}, {300, 300}, {100, 300}, {100, 100}}); };
    const std::vector<Case> cases = {
        {"empty ground", [] { AddLine({{10, 10}, {50, 10}}); }, {200, 200}, -1},
        {"inside a closed line", square, {200, 200}, 0},
        {"inside an open line", [] { AddLine({{100, 100}, {300, 100}, {300, 300}, {100, 300}}); }, {200, 200}, -1},
        {"outline of a lower line beats the area of an upper polygon",
         [&] {
             AddLine({{150, 200}, {250, 200}});
             square();
         },
         {200, 200}, 0},
        {"topmost of two lines",
         [] {
             AddLine({{150, 200}, {250, 200}});
             AddLine({{200, 150}, {200, 250}});
         },
         {200, 200}, 1},
        {"raster under the point beats the polygon",
         [&] {
             square();
             Add(new BoxNode(QStringLiteral("r"), QRect(150, 150, 100, 100), otBitMap));
         },
         {200, 200}, 1},
        {"the lowest raster",
         [&] {
             Add(new BoxNode(QStringLiteral("r1"), QRect(150, 150, 100, 100), otBitMap));
             Add(new BoxNode(QStringLiteral("r2"), QRect(150, 150, 100, 100), otBitMap));
         },
         {200, 200}, 0},
        {"any other object above a raster",
         [&] {
             Add(new BoxNode(QStringLiteral("r"), QRect(150, 150, 100, 100), otBitMap));
             Add(new BoxNode(QStringLiteral("t"), QRect(190, 190, 20, 20), otText));
         },
         {200, 200}, 1},
    };
    for (const Case& c : cases) {
        MapObjects->RemoveList();
        c.build();
        EXPECT_EQ(FindClickedObject(c.click.x(), c.click.y()), c.expected) << c.name;
    }

    // Objects on a hidden layer cannot be clicked.
    MapObjects->RemoveList();
    AddLine({{150, 200}, {250, 200}});
    DocumentHooks().OtherVisible = [](unsigned) { return false; };
    AddLine({{150, 200}, {250, 200}}, 3);
    EXPECT_EQ(FindClickedObject(200, 200), 0);
    DocumentHooks().OtherVisible = nullptr;
}

TEST_F(PointerTest, ClicksSelectAddToggleAndTakeGroupsWithoutMarkingTheMap)
{
    Begin();
    AddLine({{100, 100}, {300, 100}});
    AddLine({{100, 200}, {300, 200}});
    T_Line* g1 = AddLine({{100, 300}, {300, 300}});
    T_Line* g2 = AddLine({{100, 400}, {300, 400}});
    g1->GroupIndex = g2->GroupIndex = 7;
    form->ValidateObjects();

    Click({200, 100});
    EXPECT_EQ(SelectedIndexes(), (std::vector<int>{0}));
    EXPECT_FALSE(MapModified);
    EXPECT_TRUE(form->SelectNextBtn->isVisible());
    EXPECT_TRUE(form->DeleteBtn->isEnabled());

    Click({200, 200}, Qt::ShiftModifier);
    EXPECT_EQ(SelectedIndexes(), (std::vector<int>{0, 1}));
    EXPECT_FALSE(form->SelectNextBtn->isVisible());
    // Ctrl-click on a selected object takes it off at the release.
    Click({200, 100}, Qt::ControlModifier);
    EXPECT_EQ(SelectedIndexes(), (std::vector<int>{1}));

    // A member of a group brings the whole group; no select-deeper then.
    Click({200, 300});
    EXPECT_EQ(SelectedIndexes(), (std::vector<int>{2, 3}));
    EXPECT_FALSE(form->SelectNextBtn->isVisible());

    // Empty ground clears the selection.
    Click({500, 500});
    EXPECT_TRUE(SelectedIndexes().empty());
    EXPECT_FALSE(form->DeleteBtn->isEnabled());
    EXPECT_FALSE(MapModified);
}

TEST_F(PointerTest, RubberRectangleSelectsWhatLiesInside)
{
    Begin();
    AddLine({{100, 100}, {150, 100}});
    AddLine({{100, 200}, {150, 200}});
    T_Line* g = AddLine({{400, 400}, {450, 400}});
    T_Line* far = AddLine({{100, 500}, {150, 500}});
    g->GroupIndex = far->GroupIndex = 3;
    AddLine({{100, 300}, {150, 600}});
    form->ValidateObjects();
    const QImage clean = form->Paper->Picture.copy();
    TPaper* p = form->Paper;
    Press(p, {50, 50});
    clock.Advance(0.1);
    Move(p, {200, 250}, Qt::LeftButton);
    clock.Advance(0.1);
    Move(p, {500, 450}, Qt::LeftButton);
    Release(p, {500, 450});
    // Lines 0, 1 and 2 lie inside; 2 brings its group member 3 along.
    EXPECT_TRUE(MapObjects->GetItems(0)->Selected);
    EXPECT_TRUE(MapObjects->GetItems(1)->Selected);
    EXPECT_TRUE(MapObjects->GetItems(2)->Selected);
    EXPECT_TRUE(MapObjects->GetItems(3)->Selected);
    EXPECT_FALSE(MapModified);
    EXPECT_TRUE(form->DeleteBtn->isEnabled());
    // The rubber rectangle is gone; the selected lines are drawn again.
    EXPECT_EQ(ToolMode, tmArrow);
    (void)clean;
}

TEST_F(PointerTest, SlowDragIsOneUndoStepAndAFlickChangesNothing)
{
    Begin();
    T_Line* a = AddLine({{100, 100}, {200, 100}});
    AddLine({{100, 200}, {200, 200}});
    T_Line* c = AddLine({{100, 300}, {200, 300}});
    c->GroupIndex = a->GroupIndex = 5;
    form->ValidateObjects();
    const auto before = Sorted();
    const double ax = a->X, ay = a->Y, bx = MapObjects->GetItems(1)->X;
    TPaper* p = form->Paper;

    // A flick: pressed, dragged and released within a quarter second.
    Press(p, {150, 100});
    clock.Advance(0.05);
    Move(p, {170, 120}, Qt::LeftButton);
    clock.Advance(0.05);
    Release(p, {170, 120});
    EXPECT_EQ(Sorted(), before);
    EXPECT_FALSE(MapModified);

    // A slow drag in several moves: the group moves, the other line stays.
    UndoList->Clear();
    Press(p, {150, 100});
    for (int k = 1; k <= 5; ++k) {
        clock.Advance(0.2);
        Move(p, {150 + 10 * k, 100 + 4 * k}, Qt::LeftButton);
    }
    Release(p, {200, 120});
    EXPECT_TRUE(MapModified);
    const T_Real_Point from = At({150, 100}), to = At({200, 120});
    const double dx = to.X - from.X, dy = to.Y - from.Y;
    int movedCount = 0;
    for (T_Node* n : *MapObjects) {
        if (n->GroupIndex == 5) {
            ++movedCount;
        } else {
            EXPECT_EQ(n->X, bx);
        }
    }
    EXPECT_EQ(movedCount, 2);
    bool foundA = false;
    for (T_Node* n : *MapObjects)
        foundA = foundA || (std::abs(n->X - (ax + dx)) < 1e-9 && std::abs(n->Y - (ay + dy)) < 1e-9);
    EXPECT_TRUE(foundA);

    // One undo restores every position exactly.
    form->UndoButtonClick();
    EXPECT_EQ(Sorted(), before);
    EXPECT_FALSE(UndoList->CanUndo());

    // With the lock button down lines stay where they are.
    form->LockLinesBtn->SetDown(true);
    Press(p, {150, 100});
    clock.Advance(0.2);
    Move(p, {190, 140}, Qt::LeftButton);
    clock.Advance(0.2);
    Release(p, {190, 140});
    EXPECT_EQ(Sorted(), before);
    form->LockLinesBtn->SetDown(false);
}

// A dragged survey point keeps its coordinates: with the numbers shown its
// label follows the mouse in millimetres on paper, with Shift it stays.
TEST_F(PointerTest, DraggedFreePointMovesOnlyItsLabel)
{
    Begin();
    Cfg.FreeNumber = true;
    const T_Real_Point at = At({150, 150});
    auto* fp = Add(new T_Free_Point(QStringLiteral("12"), at.X, at.Y, 0, QString(), 0, clBlack));
    form->ValidateObjects();
    const int dx0 = fp->dx, dy0 = fp->dy;
    TPaper* p = form->Paper;
    Press(p, {150, 150});
    clock.Advance(0.3);
    Move(p, {170, 140}, Qt::LeftButton);
    clock.Advance(0.3);
    Release(p, {170, 140});
    EXPECT_EQ(fp->X, at.X);
    EXPECT_EQ(fp->Y, at.Y);
    // 10 pixels up and 20 to the right.
    EXPECT_EQ(fp->dx, dx0 + std::lround(10 * MapViewport->PixelSizeY * 1000));
    EXPECT_EQ(fp->dy, dy0 + std::lround(20 * MapViewport->PixelSizeX * 1000));
    EXPECT_NE(fp->dy, dy0);

    const int dx1 = fp->dx, dy1 = fp->dy;
    Press(p, {150, 150}, Qt::LeftButton, Qt::ShiftModifier);
    clock.Advance(0.3);
    Mouse(p, QEvent::MouseMove, Qt::NoButton, {190, 120}, Qt::LeftButton, Qt::ShiftModifier);
    clock.Advance(0.3);
    Release(p, {190, 120});
    EXPECT_EQ(fp->X, at.X);
    EXPECT_EQ(fp->dx, dx1);
    EXPECT_EQ(fp->dy, dy1);
}

TEST_F(PointerTest, SelectDeeperWalksDownAndHidesAtTheLowest)
{
    Begin();
    AddLine({{150, 200}, {250, 200}});
    AddLine({{200, 150}, {200, 250}});
    AddLine({{150, 150}, {250, 250}});
    form->ValidateObjects();
    Click({200, 200});
    EXPECT_EQ(SelectedIndexes(), (std::vector<int>{2}));
    form->SelectNextBtnClick();
    EXPECT_EQ(SelectedIndexes(), (std::vector<int>{1}));
    EXPECT_TRUE(form->SelectNextBtn->isVisible());
    EXPECT_TRUE(form->MoverBtn->isVisible());
    form->SelectNextBtnClick();
    EXPECT_EQ(SelectedIndexes(), (std::vector<int>{0}));
    form->SelectNextBtnClick();
    EXPECT_EQ(SelectedIndexes(), (std::vector<int>{0}));
    EXPECT_FALSE(form->SelectNextBtn->isVisible());
}

TEST_F(PointerTest, NudgeMovesTheSelectionFivePixelsAsOneStep)
{
    Begin();
    T_Line* l = AddLine({{150, 200}, {250, 200}});
    form->ValidateObjects();
    Click({200, 200});
    const double x = l->X, y = l->Y;
    form->MoverBtn->Tag = 2; // right
    form->MoverBtnClick();
    EXPECT_EQ(l->X, x);
    EXPECT_NEAR(l->Y - y, At({5, 0}).Y - At({0, 0}).Y, 1e-9);
    EXPECT_TRUE(MapModified);
    form->UndoButtonClick();
    ASSERT_EQ(MapObjects->Count(), 1);
    EXPECT_EQ(MapObjects->GetItems(0)->Y, y);
}

// The tools search a grid of the lines' extents; a line is found where it
// is after every kind of change.
TEST_F(PointerTest, LinesAreFoundWhereTheyAreAfterChanges)
{
    Begin();
    T_Line* l = AddLine({{150, 200}, {250, 200}});
    EXPECT_EQ(FindClickedObject(200, 200), 0);
    // Moved by a command that redraws the map.
    l->X += At({0, 300}).X - At({0, 200}).X;
    form->ValidateObjects();
    EXPECT_EQ(FindClickedObject(200, 200), -1);
    EXPECT_EQ(FindClickedObject(200, 300), 0);
    // Dragged by the pointer, which redraws only the outlines.
    TPaper* p = form->Paper;
    Press(p, {200, 300});
    clock.Advance(0.1);
    Move(p, {200, 330}, Qt::LeftButton);
    clock.Advance(0.3);
    Move(p, {200, 350}, Qt::LeftButton);
    Release(p, {200, 350});
    EXPECT_EQ(FindClickedObject(200, 300), -1);
    EXPECT_EQ(FindClickedObject(200, 350), 0);
    // Replaced by other objects without a redraw.
    MapObjects->RemoveList();
    AddLine({{100, 100}, {120, 100}});
    AddLine({{150, 350}, {250, 350}});
    EXPECT_EQ(FindClickedObject(200, 350), 1);
    for (int i = 0; i < 300; ++i)
        AddLine({{10 + i, 500}, {11 + i, 520}});
    EXPECT_EQ(FindClickedObject(200, 350), 1);
    EXPECT_EQ(FindClickedObject(110, 100), 0);
    // The same answer as a walk over the whole list.
    for (int col = 0; col < 330; col += 7) {
        for (int row = 490; row < 530; row += 5) {
            int expected = -1;
            for (int i = 0; i < MapObjects->Count(); ++i) {
                if (MapObjects->GetItems(i)->Selection(*MapViewport, col, row))
                    expected = i;
            }
            EXPECT_EQ(FindClickedObject(col, row), expected) << col << " " << row;
        }
    }
}
