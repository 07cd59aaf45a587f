/*
 * Sends synthetic mouse, key and wheel events to the main form and checks their effect on the
 * shared MapViewport, the paper widget, the panels' texts and the tool table. Each test calls
 * Start() first, then notes or sets the window, sends events and compares the new window with the
 * old one. Terrain axes are turned against the screen: X grows upwards, so vertical moves change
 * minx, and Y grows to the right, so horizontal moves change miny. Viewport, configuration and
 * tool table are globals, so tests set the window again before a new measurement and put changed
 * settings back.
 */
#include "MainFormFixture.h"
#include "PaperEvents.h"

#include "document/io/Format.h"
#include "document/TestNode.h"
#include "document/Tobjlist.h"
#include "document/render/View.h"
#include "ui/picking/Cursors.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

using namespace paper;

namespace {

void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // Each on the heap, so no two keys share an address.
    auto e = std::make_unique<QKeyEvent>(QEvent::KeyPress, key, mods);
    // sendEvent delivers at once and does not take ownership, so the unique_ptr frees the event
    // after the handlers have run.
    QApplication::sendEvent(w, e.get());
}

void Wheel(QWidget* w, int delta)
{
    const QPointF p(50, 50);
    // The empty QPoint is the pixel delta; the rotation goes in as a vertical angle delta, where
    // 120 is one notch of an ordinary wheel.
    QWheelEvent e(p, w->mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

struct ViewPlace {
    double minx, miny, enlarge;
};

ViewPlace CurrentPlace()
{
    // Copies the numbers, so a snapshot keeps the old place while the viewport moves on.
    return {MapViewport->minx, MapViewport->miny, MapViewport->EnlargeFactor};
}

// Terrain metres of n screen pixels along a screen axis.
double PixelsX(int n) { return n * MapViewport->PixelSizeX * MapViewport->Scale * MapViewport->EnlargeFactor; }
// Uses the enlargement at the time of the call, so compare only with pans made at that same zoom.
// Horizontal drags are measured with this one, vertical drags with PixelsX.
double PixelsY(int n) { return n * MapViewport->PixelSizeY * MapViewport->Scale * MapViewport->EnlargeFactor; }

} // namespace

TEST_F(MainFormTest, MouseRightDragPansTheWindowAndOpensNoPopup)
{
    Start();
    TPaper* paper = form->Paper;
    const ViewPlace before = CurrentPlace();
    Press(paper, QPoint(100, 100), Qt::RightButton);
    EXPECT_EQ(form->PaperCursor(), crHand);
    // Paper follows the hand, so the mouse comes back to the press pixel.
    Move(paper, QPoint(110, 100), Qt::RightButton);
    // During the drag the widget itself is shifted and the viewport waits; Aligned is false while
    // the paper is off its resting place.
    EXPECT_EQ(paper->pos(), QPoint(10, 0));
    EXPECT_FALSE(paper->Aligned);
    // Positions are local to the paper. With the paper shifted by 10, local 100 is again the pixel
    // under the mouse, so this move keeps the 10 pixel drag and does not undo it.
    Move(paper, QPoint(100, 100), Qt::RightButton);
    Release(paper, QPoint(100, 100), Qt::RightButton);
    EXPECT_EQ(paper->pos(), QPoint(0, 0));
    EXPECT_TRUE(paper->Aligned);
    EXPECT_EQ(form->PaperCursor(), crArrow);
    EXPECT_DOUBLE_EQ(MapViewport->minx, before.minx);
    // On release the paper returns to its origin and the shift passes to the viewport: 10 pixels
    // to the right uncover land with smaller Y, so miny falls by PixelsY(10).
    EXPECT_NEAR(MapViewport->miny, before.miny - PixelsY(10), 1e-9);
    EXPECT_EQ(MapViewport->EnlargeFactor, before.enlarge);
    EXPECT_FALSE(form->MainPopupMenu->isVisible());

    // No popup after a drag until the pointer tool is chosen again.
    Press(paper, QPoint(50, 50), Qt::RightButton);
    Release(paper, QPoint(50, 50), Qt::RightButton);
    EXPECT_FALSE(form->MainPopupMenu->isVisible());
    form->ArrowBtn->click();
    const ViewPlace still = CurrentPlace();
    Press(paper, QPoint(50, 50), Qt::RightButton);
    Release(paper, QPoint(50, 50), Qt::RightButton);
    EXPECT_TRUE(form->MainPopupMenu->isVisible());
    form->MainPopupMenu->hide();
    // Compared exactly, because a right click without a move must not recompute the window at all.
    EXPECT_EQ(MapViewport->miny, still.miny);
    EXPECT_EQ(MapViewport->minx, still.minx);

    // A drag downwards shows land further north.
    const ViewPlace v = CurrentPlace();
    Press(paper, QPoint(200, 200), Qt::RightButton);
    Move(paper, QPoint(200, 230), Qt::RightButton);
    Release(paper, QPoint(200, 200), Qt::RightButton);
    EXPECT_NEAR(MapViewport->minx, v.minx + PixelsX(30), 1e-9);
    EXPECT_DOUBLE_EQ(MapViewport->miny, v.miny);
}

TEST_F(MainFormTest, MouseLeavingDuringADragEndsIt)
{
    Start();
    TPaper* paper = form->Paper;
    const ViewPlace before = CurrentPlace();
    Press(paper, QPoint(100, 100), Qt::RightButton);
    Move(paper, QPoint(120, 100), Qt::RightButton);
    // Far outside the map area (onto a bar): the drag ends where it was.
    Move(paper, QPoint(-500, 100), Qt::RightButton);
    EXPECT_TRUE(paper->Aligned);
    // Only the 20 pixels dragged before the mouse left count; the jump to -500 adds nothing.
    EXPECT_NEAR(MapViewport->miny, before.miny - PixelsY(20), 1e-9);
    // The button is still down when the drag ends early, so its late release must not pan a second
    // time.
    Release(paper, QPoint(-500, 100), Qt::RightButton);
    EXPECT_NEAR(MapViewport->miny, before.miny - PixelsY(20), 1e-9);

    // Onto a floating button of the pointer tool.
    const ViewPlace v = CurrentPlace();
    form->SelectNextBtn->show();
    Press(paper, QPoint(100, 100), Qt::RightButton);
    Move(paper, QPoint(105, 100), Qt::RightButton);
    // The paper is shifted by 5 here, so local (0, 5) lies at (5, 5) of the resting paper.
    Move(paper, QPoint(0, 5), Qt::RightButton);
    EXPECT_TRUE(paper->Aligned);
    EXPECT_NEAR(MapViewport->miny, v.miny - PixelsY(5), 1e-9);
    Release(paper, QPoint(0, 5), Qt::RightButton);
}

TEST_F(MainFormTest, MouseStatusBarShowsTerrainCoordinatesAndDistance)
{
    Start();
    TPaper* paper = form->Paper;
    MapViewport->SetWindow(1000, 2000, 1);
    // Takes pixels as column and row, but X comes from the row and Y from the column.
    const auto text = [](int col, int row, double d) {
        return QStringLiteral(" Współrzędne terenu: X:") + FormatCoord(MapViewport->v2tx(row)) + QStringLiteral(" Y: ")
               + FormatCoord(MapViewport->v2ty(col)) + QStringLiteral("  D: ") + FormatCoord(d);
    };
    // Before any click the distance is measured from the mouse itself.
    Move(paper, QPoint(30, 40), Qt::NoButton);
    EXPECT_EQ(form->StatusPanel->text(), text(30, 40, 0));
    Move(paper, QPoint(70, 90), Qt::NoButton);
    EXPECT_EQ(form->StatusPanel->text(), text(70, 90, 0));
    Press(paper, QPoint(10, 20), Qt::LeftButton);
    Release(paper, QPoint(10, 20), Qt::LeftButton);
    Move(paper, QPoint(13, 24), Qt::NoButton);
    // The last click at (10, 20) is the origin, so the distance spans 4 rows and 3 columns,
    // converted to terrain before hypot.
    const double d = std::hypot(MapViewport->v2tx(24) - MapViewport->v2tx(20), MapViewport->v2ty(13) - MapViewport->v2ty(10));
    EXPECT_EQ(form->StatusPanel->text(), text(13, 24, d));
    // Guards the check above: if d were formatted like zero, a distance that was not updated would
    // pass too.
    EXPECT_NE(FormatCoord(d), FormatCoord(0));
}

TEST_F(MainFormTest, MouseEventsGoToTheCurrentToolMode)
{
    Start();
    TPaper* paper = form->Paper;
    QStringList calls;
    // A copy of the whole table, needed because the entries below are overwritten for the entire
    // program.
    const auto saved = ToolRoutines();
    for (int mode : {14, 15}) {
        // The lambdas hold a reference to the local calls list, so they must be out of the table
        // before this test returns.
        ToolRoutines()[std::size_t(mode)] = TToolRoutines{
            [&calls, mode](int x, int y, Qt::MouseButton, TShiftState) { calls << QStringLiteral("down%1 %2,%3").arg(mode).arg(x).arg(y); },
            [&calls, mode](int, int, TShiftState) { calls << QStringLiteral("move%1").arg(mode); },
            [&calls, mode](int, int, Qt::MouseButton) { calls << QStringLiteral("up%1").arg(mode); },
            nullptr};
    }
    // An empty entry is skipped by itself: the press in mode 15 records nothing, yet its release
    // still gives "up15".
    ToolRoutines()[15].MouseDown = nullptr;
    ToolMode = 14;
    Press(paper, QPoint(3, 4), Qt::LeftButton);
    Move(paper, QPoint(5, 6), Qt::LeftButton);
    Release(paper, QPoint(5, 6), Qt::LeftButton);
    ToolMode = 15;
    Press(paper, QPoint(3, 4), Qt::LeftButton);
    Release(paper, QPoint(3, 4), Qt::LeftButton);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("down14 3,4"), QStringLiteral("move14"), QStringLiteral("up14"),
                                  QStringLiteral("up15")}));
    // Modes above the table do nothing on a left click, and the map can
    // still be dragged with the right button.
    calls.clear();
    ToolMode = 27;
    const ViewPlace before = CurrentPlace();
    Press(paper, QPoint(3, 4), Qt::LeftButton);
    Release(paper, QPoint(3, 4), Qt::LeftButton);
    EXPECT_TRUE(calls.isEmpty());
    Press(paper, QPoint(100, 100), Qt::RightButton);
    Move(paper, QPoint(100, 110), Qt::RightButton);
    Release(paper, QPoint(100, 100), Qt::RightButton);
    EXPECT_NEAR(MapViewport->minx, before.minx + PixelsX(10), 1e-9);
    ToolRoutines() = saved;
    ToolMode = 0;
}

TEST_F(MainFormTest, MouseKeysAndWheelZoomAndPan)
{
    Start();
    MapViewport->SetWindow(100, 200, 1);
    // Brings the form up to date before the spans are read; dx and dy are the window's size at
    // enlargement 1 and the base of the expected values.
    form->ValidateObjects();
    const double dx = MapViewport->maxx - MapViewport->minx;
    const double dy = MapViewport->maxy - MapViewport->miny;
    const struct {
        int key; // 0: the wheel
        int delta;
        bool reversed;
        // minx and miny are offsets from 100 and 200, while enlarge is the resulting factor.
        // Zooming keeps the centre: at 0.5 the span shrinks to dx / 2, so minx rises by dx / 4; at
        // 1.24 it grows by 0.24 dx, so minx falls by 0.12 dx.
        double minx, miny, enlarge; // expected, relative to the start
    } cases[] = {
        {Qt::Key_Up, 0, false, dx / 5, 0, 1},  {Qt::Key_Down, 0, false, -dx / 5, 0, 1},
        {Qt::Key_Right, 0, false, 0, dy / 5, 1}, {Qt::Key_Left, 0, false, 0, -dy / 5, 1},
        {Qt::Key_Up, 0, true, -dx / 5, 0, 1},  {Qt::Key_Down, 0, true, dx / 5, 0, 1},
        {Qt::Key_Right, 0, true, 0, -dy / 5, 1}, {Qt::Key_Left, 0, true, 0, dy / 5, 1},
        {Qt::Key_PageUp, 0, false, dx / 4, dy / 4, 0.5}, {Qt::Key_PageDown, 0, false, -dx / 2, -dy / 2, 2},
        {0, 120, false, -dx * 0.12, -dy * 0.12, 1.24}, {0, -120, false, dx * 0.12, dy * 0.12, 0.76},
    };
    for (const auto& c : cases) {
        // Reset for each case, or the pans and zooms would add up.
        MapViewport->SetWindow(100, 200, 1);
        Cfg.PrzesuwMapy = c.reversed;
        if (c.key)
            Key(form.get(), c.key);
        else
            Wheel(form->Paper, c.delta);
        EXPECT_NEAR(MapViewport->minx, 100 + c.minx, 1e-6) << c.key << " " << c.delta << " " << c.reversed;
        EXPECT_NEAR(MapViewport->miny, 200 + c.miny, 1e-6) << c.key << " " << c.delta << " " << c.reversed;
        EXPECT_NEAR(MapViewport->EnlargeFactor, c.enlarge, 1e-12) << c.key << " " << c.delta;
    }
    // Must be off again, since the arrow keys below expect the normal direction.
    Cfg.PrzesuwMapy = false;
    // Page Up at enlargement 1: the zoom panel shows 200 %.
    MapViewport->SetWindow(100, 200, 1);
    Key(form.get(), Qt::Key_PageUp, Qt::ShiftModifier);
    EXPECT_EQ(form->ZoomPanel->text(), QStringLiteral(" Skala 1:500   Zbliżenie: 200%"));
    // The viewport's limit stops the zoom with a notice; the window stays.
    MapViewport->SetWindow(100, 200, 0.0015);
    Key(form.get(), Qt::Key_PageUp);
    // Halving would give 0.00075, which is refused, so the factor must be exactly the old one.
    EXPECT_EQ(MapViewport->EnlargeFactor, 0.0015);
    EXPECT_EQ(form->HintPanel->text(), QStringLiteral("Zbyt duże powiększenie !"));

    // A key sent to a layer-panel box pans the map and leaves the box's
    // selection alone.
    form->ColorCb->setCurrentIndex(3);
    MapViewport->SetWindow(100, 200, 1);
    // A combo box left to itself would step from index 3 to 2 on this key.
    Key(form->ColorCb, Qt::Key_Up);
    EXPECT_NEAR(MapViewport->minx, 100 + dx / 5, 1e-6);
    EXPECT_EQ(form->ColorCb->currentIndex(), 3);
    // A key that climbs from an ignoring control to the window acts once.
    MapViewport->SetWindow(100, 200, 1);
    Key(form->ZoomPanel, Qt::Key_Up);
    // Handled twice, the key would give 100 + 2 * dx / 5.
    EXPECT_NEAR(MapViewport->minx, 100 + dx / 5, 1e-6);

    // Delete with Shift removes the selection.
    auto* kept = new T_Test_Node(QStringLiteral("kept"), 150, 250);
    auto* gone = new T_Test_Node(QStringLiteral("gone"), 160, 260);
    MapObjects->Add(kept);
    MapObjects->Add(gone);
    gone->Selected = true;
    // Selected was set directly on the object, so the form has to be told that a selection exists.
    form->SthSelected(true);
    Key(form.get(), Qt::Key_Delete, Qt::ShiftModifier);
    // Stops here on a wrong count, because the next line reads item 0.
    ASSERT_EQ(MapObjects->Count(), 1);
    EXPECT_EQ(MapObjects->GetItems(0), kept);
    EXPECT_FALSE(form->DelMnItem->isEnabled());
}

TEST_F(MainFormTest, MouseSpinnerQuarterGivesTheDirection)
{
    Start();
    TSpeedButton* s = form->Spinner;
    s->resize(24, 24);
    const struct {
        // Points 10 pixels from the centre (12, 12), clockwise from the top: tags 1 to 4 mean up,
        // right, down and left.
        int x, y, tag;
    } cases[] = {{12, 2, 1}, {22, 12, 2}, {12, 22, 3}, {2, 12, 4}};
    for (const auto& c : cases) {
        Press(s, QPoint(c.x, c.y), Qt::LeftButton);
        Release(s, QPoint(c.x, c.y), Qt::LeftButton);
        EXPECT_EQ(s->Tag, c.tag) << c.x << "," << c.y;
    }
    // The click after the press on the right quarter moved the window.
    MapViewport->SetWindow(100, 200, 1);
    const double dy = MapViewport->maxy - MapViewport->miny;
    Press(s, QPoint(22, 12), Qt::LeftButton);
    Release(s, QPoint(22, 12), Qt::LeftButton);
    EXPECT_NEAR(MapViewport->miny, 200 + dy / 5, 1e-6);
}
