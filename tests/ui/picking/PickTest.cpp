/*
 * These tests drive the pick services with simulated mouse events on the paper and check what
 * reaches the callback. A Start... call arms a pick, stores its callback and sets ToolMode; the
 * gesture then delivers map coordinates, a line or a vertex, and the pick stays armed for the next
 * one. Begin() has to run before a pick is armed, since it shows the window and validates the
 * objects. Rubber lines and marks are drawn into the paper's picture and taken away by drawing
 * them again, so many tests compare the whole picture with a clean copy. Callbacks may throw or
 * arm another pick, and both cases are covered for each service in the tables below.
 */
#include "ui/picking/PickFixture.h"

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace paper;

namespace {

class PickTest : public PickServicesTest {
protected:
    // copy() gives an image with its own pixels, so marks drawn later on the paper do not reach
    // the one kept for comparison.
    QImage Picture() const { return form->Paper->Picture.copy(); }

    // Tests step this clock before a hover that follows an earlier one, so that the two moves do
    // not carry the same time.
    Clock clock;
};

// Holds the four callback values in the order they arrive: the two ends of a segment or two
// opposite corners of a rectangle.
struct Segment {
    double x1, y1, x2, y2;
};

} // namespace

TEST_F(PickTest, SegmentComesFirstClickFirstAndAThirdClickStartsAnother)
{
    Begin();
    std::vector<Segment> got;
    StartPickSegment([&](double a, double b, double c, double d) { got.push_back({a, b, c, d}); }, false);
    EXPECT_EQ(ToolMode, tmSegment);
    const QImage clean = Picture();
    TPaper* p = form->Paper;
    Press(p, {100, 120});
    Release(p, {100, 120});
    Move(p, {150, 130});
    // A second move makes the service erase the line drawn for the first one. A line left behind
    // would show up in the comparison after the second click.
    Move(p, {180, 160});
    EXPECT_NE(Picture(), clean); // the rubber line
    Press(p, {200, 160});
    Release(p, {200, 160});
    ASSERT_EQ(got.size(), 1u);
    const T_Real_Point a = At({100, 120}), b = At({200, 160});
    EXPECT_DOUBLE_EQ(got[0].x1, a.X);
    EXPECT_DOUBLE_EQ(got[0].y1, a.Y);
    EXPECT_DOUBLE_EQ(got[0].x2, b.X);
    EXPECT_DOUBLE_EQ(got[0].y2, b.Y);
    // The rubber line is gone without a redraw.
    EXPECT_EQ(Picture(), clean);

    // These presses have no releases, as the points are taken at the press. The first only opens a
    // new pair, so the count stays at 1 until (20, 30) closes it.
    Press(p, {10, 10});
    EXPECT_EQ(got.size(), 1u);
    Press(p, {20, 30});
    ASSERT_EQ(got.size(), 2u);
    EXPECT_DOUBLE_EQ(got[1].x1, At({10, 10}).X);
    EXPECT_DOUBLE_EQ(got[1].y2, At({20, 30}).Y);
    EXPECT_EQ(ToolMode, tmSegment);
}

TEST_F(PickTest, RectangleNeedsADragWithBothSides)
{
    Begin();
    std::vector<Segment> got;
    StartPickRectangle([&](double a, double b, double c, double d) { got.push_back({a, b, c, d}); });
    TPaper* p = form->Paper;
    const QImage clean = Picture();
    // A click without a drag, and drags along one axis, deliver nothing.
    Press(p, {50, 50});
    Release(p, {50, 50});
    Press(p, {50, 50});
    Move(p, {50, 90}, Qt::LeftButton);
    Release(p, {50, 90});
    Press(p, {50, 50});
    Move(p, {90, 50}, Qt::LeftButton);
    Release(p, {90, 50});
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(Picture(), clean);

    // Dragged up and to the left: the corners come normalised.
    Press(p, {200, 200});
    Move(p, {150, 170}, Qt::LeftButton);
    // Moving twice checks that the frame at (150, 170) is erased before the one at (120, 150) is
    // drawn.
    Move(p, {120, 150}, Qt::LeftButton);
    EXPECT_NE(Picture(), clean);
    Release(p, {120, 150});
    EXPECT_EQ(Picture(), clean);
    ASSERT_EQ(got.size(), 1u);
    const T_Real_Point a = At({200, 200}), b = At({120, 150});
    // Which of the two pixels has the smaller map coordinate depends on the axis directions, so
    // the expected corners are built with min and max.
    EXPECT_DOUBLE_EQ(got[0].x1, std::min(a.X, b.X));
    EXPECT_DOUBLE_EQ(got[0].y1, std::min(a.Y, b.Y));
    EXPECT_DOUBLE_EQ(got[0].x2, std::max(a.X, b.X));
    EXPECT_DOUBLE_EQ(got[0].y2, std::max(a.Y, b.Y));
    EXPECT_LT(got[0].x1, got[0].x2);
    EXPECT_LT(got[0].y1, got[0].y2);
    EXPECT_EQ(ToolMode, tmRubberRect);
}

TEST_F(PickTest, PointSnapsToTheGridOrTakesTheClick)
{
    Begin();
    std::vector<T_Real_Point> got;
    StartPickPoint([&](double x, double y) { got.push_back({x, y, 0}); }, true);
    TPaper* p = form->Paper;
    Press(p, {33, 47});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_DOUBLE_EQ(got[0].X, At({33, 47}).X);
    // With the grid snap down a point within 4 pixels of a node lands on
    // it; one farther off is ignored.
    form->SnapGridBtn->SetDown(true);
    Cfg.SnapGridStep = 5;
    // Map Y runs along the pixel's x and map X along its y, which is why t2vy fills the first
    // coordinate of the point.
    const QPoint node(MapViewport->t2vy(10), MapViewport->t2vx(10));
    Press(p, node + QPoint(2, -1));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_DOUBLE_EQ(got[1].X, 10);
    EXPECT_DOUBLE_EQ(got[1].Y, 10);
    // With a step of 5 the nodes next to 12.5 are 10 and 15. More than 8 pixels for 2.5 map units
    // puts the press beyond the 4 pixel reach; at a smaller scale the check below would prove
    // nothing.
    ASSERT_GT(MapViewport->t2vy(12.5) - MapViewport->t2vy(10), 8);
    Press(p, QPoint(MapViewport->t2vy(12.5), MapViewport->t2vx(12.5)));
    EXPECT_EQ(got.size(), 2u);
    // A right press delivers nothing.
    Press(p, {10, 10}, Qt::RightButton);
    Release(p, {10, 10}, Qt::RightButton);
    EXPECT_EQ(got.size(), 2u);
    form->SnapGridBtn->SetDown(false);
}

TEST_F(PickTest, PlacedRectangleOppositeCornerFollowsTheAxisDirections)
{
    Begin();
    std::vector<Segment> got;
    const QImage clean = Picture();
    StartPlaceRectangle([&](double a, double b, double c, double d) { got.push_back({a, b, c, d}); }, false, 20, 30);
    EXPECT_EQ(ToolMode, tmPlaceRect);
    TPaper* p = form->Paper;
    Move(p, {100, 100});
    Move(p, {110, 105});
    EXPECT_NE(Picture(), clean);
    // No press comes before it: the release alone places the rectangle. The sizes 20 and 30 go
    // with map X and map Y.
    Release(p, {110, 105});
    EXPECT_EQ(Picture(), clean);
    ASSERT_EQ(got.size(), 1u);
    const T_Real_Point c = At({110, 105});
    EXPECT_DOUBLE_EQ(got[0].x2, c.X - 20);
    EXPECT_DOUBLE_EQ(got[0].y2, c.Y + 30);
    // Both axes reversed (the Kraków local system): the corner lies the
    // other way round.
    Cfg.DirectionX = 1;
    Cfg.DirectionY = 1;
    // The point is worked out again because the directions have changed since c was taken. The
    // pick is not armed anew, so it has to read the directions at the time of the release.
    const T_Real_Point r = At({110, 105});
    Release(p, {110, 105});
    ASSERT_EQ(got.size(), 2u);
    EXPECT_DOUBLE_EQ(got[1].x2, r.X + 20);
    EXPECT_DOUBLE_EQ(got[1].y2, r.Y - 30);
    Cfg.DirectionX = 0;
    Cfg.DirectionY = 0;
}

// Every service shows its callback's error the same way and stays armed.
TEST_F(PickTest, EveryServiceReportsACallbackErrorAndStaysArmed)
{
    Begin();
    // Only the line and vertex cases need this object. The pixel (150, 100) lies on its first
    // segment and (199, 101) is one pixel off its middle vertex in each direction.
    AddLine({{100, 100}, {200, 100}, {200, 200}});
    form->ValidateObjects();
    TPaper* p = form->Paper;
    int calls = 0;
    // Counts before it throws, so calls shows that the callback was reached even though it never
    // returns normally.
    const auto fail = [&] {
        ++calls;
        throw std::runtime_error("awaria polecenia");
    };
    // The arm step starts the pick and the deliver step plays one whole gesture, so the loop below
    // can treat all services alike.
    struct Case {
        const char* name;
        std::function<void()> arm;
        std::function<void()> deliver;
    };
    const std::vector<Case> cases = {
        {"point", [&] { StartPickPoint([&](double, double) { fail(); }, false); }, [&] { Press(p, {30, 30}); }},
        {"segment", [&] { StartPickSegment([&](double, double, double, double) { fail(); }, false); },
         [&] {
             Press(p, {30, 30});
             Press(p, {60, 40});
         }},
        {"rectangle", [&] { StartPickRectangle([&](double, double, double, double) { fail(); }); },
         [&] {
             Press(p, {30, 30});
             Move(p, {60, 60}, Qt::LeftButton);
             Release(p, {60, 60});
         }},
        {"placed", [&] { StartPlaceRectangle([&](double, double, double, double) { fail(); }, false, 5, 5); },
         [&] {
             Move(p, {30, 30});
             Release(p, {30, 30});
         }},
        {"click", [&] { StartPickClick([&](int, int, Qt::MouseButton) { fail(); }); }, [&] { Press(p, {30, 30}); }},
        {"line", [&] { StartPickLine([&](T_Line&, int, int) { fail(); }); },
         [&] {
             clock.Advance(1);
             Move(p, {150, 100});
             Release(p, {150, 100});
         }},
        {"vertex", [&] { StartPickVertex([&](T_Line&, int) { fail(); }, false); },
         [&] {
             clock.Advance(1);
             Move(p, {199, 101});
             Press(p, {199, 101});
             Release(p, {199, 101});
         }},
    };
    for (const Case& c : cases) {
        calls = 0;
        c.arm();
        // Read after arming, so the table need not name the mode of each service.
        const unsigned char mode = ToolMode;
        // Two messages are scripted because the gesture is played twice without arming again. The
        // second can only arrive if the pick survived the first error.
        prompt.ExpectMessage(QStringLiteral("awaria polecenia")).ExpectMessage(QStringLiteral("awaria polecenia"));
        c.deliver();
        c.deliver();
        EXPECT_EQ(calls, 2) << c.name;
        EXPECT_EQ(ToolMode, mode) << c.name;
        // Fails if one of the scripted messages was never shown.
        EXPECT_TRUE(prompt.Done()) << c.name;
    }
}

// A command that goes on to its next pick arms it from inside its
// callback; the callback it runs from (and what it holds) must live on.
TEST_F(PickTest, ACallbackMayArmTheNextPickOfItsKind)
{
    Begin();
    AddLine({{100, 100}, {200, 100}, {200, 200}});
    form->ValidateObjects();
    TPaper* p = form->Paper;
    using Step = std::function<void()>;
    struct Case {
        const char* name;
        // Arms the pick with a callback that runs the step.
        std::function<void(Step)> arm;
        std::function<void()> deliver;
    };
    const std::vector<Case> cases = {
        {"point", [](Step s) { StartPickPoint([s](double, double) { s(); }, false); }, [&] { Press(p, {30, 30}); }},
        {"segment", [](Step s) { StartPickSegment([s](double, double, double, double) { s(); }, false); },
         [&] {
             Press(p, {30, 30});
             Press(p, {60, 40});
         }},
        {"rectangle", [](Step s) { StartPickRectangle([s](double, double, double, double) { s(); }); },
         [&] {
             Press(p, {30, 30});
             Move(p, {60, 60}, Qt::LeftButton);
             Release(p, {60, 60});
         }},
        {"placed", [](Step s) { StartPlaceRectangle([s](double, double, double, double) { s(); }, false, 5, 5); },
         [&] {
             Move(p, {30, 30});
             Release(p, {30, 30});
         }},
        {"click", [](Step s) { StartPickClick([s](int, int, Qt::MouseButton) { s(); }); }, [&] { Press(p, {30, 30}); }},
        {"line", [](Step s) { StartPickLine([s](T_Line&, int, int) { s(); }); },
         [&] {
             clock.Advance(1);
             Move(p, {150, 100});
             Release(p, {150, 100});
         }},
        {"vertex", [](Step s) { StartPickVertex([s](T_Line&, int) { s(); }, false); },
         [&] {
             clock.Advance(1);
             Move(p, {199, 101});
             Press(p, {199, 101});
             Release(p, {199, 101});
         }},
    };
    for (const Case& c : cases) {
        std::vector<std::string> done;
        int next = 0;
        // Long enough to live on the heap with the callback that holds it.
        const std::string label = std::string(c.name) + " went on to its next pick";
        // The label is captured by value and so belongs to the callback, while the counters are
        // references to locals that outlive the pick.
        c.arm([&c, &done, &next, label] {
            c.arm([&next] { ++next; });
            // Reads the captured label after the call above has put a new callback in place. Had
            // the service destroyed the running callback at that point, the string would be gone.
            done.push_back(label);
        });
        const unsigned char mode = ToolMode;
        c.deliver();
        ASSERT_EQ(done.size(), 1u) << c.name;
        EXPECT_EQ(done[0], label) << c.name;
        // The rest of the gesture must not count for the new pick. In the vertex case, for
        // instance, the release still follows the press that delivered.
        EXPECT_EQ(next, 0) << c.name;
        EXPECT_EQ(ToolMode, mode) << c.name;
        // The pick armed from the callback is the one that answers now.
        c.deliver();
        EXPECT_EQ(next, 1) << c.name;
        EXPECT_EQ(done.size(), 1u) << c.name;
    }
}

TEST_F(PickTest, ClosingTheWindowDropsThePicksCallbacks)
{
    Begin();
    const auto held = std::make_shared<int>(0);
    // Three different kinds are armed in turn, and each keeps its callback when the next one
    // starts. The count is therefore 4: the local pointer and one copy per callback. Closing the
    // window has to clear all of them, not just the active pick.
    StartPlaceRectangle([held](double, double, double, double) { ++*held; }, false, 5, 5);
    StartPickPoint([held](double, double) { ++*held; }, false);
    StartPickLine([held](T_Line&, int, int) { ++*held; });
    EXPECT_EQ(held.use_count(), 4);
    form.reset();
    EXPECT_EQ(held.use_count(), 1);
}

TEST_F(PickTest, NotXorMarksDrawnTwiceLeaveThePictureBitIdentical)
{
    Begin();
    // The last vertex lies left of the paper, so the highlight also has to cancel out where it
    // runs over the edge.
    T_Line* l = AddLine({{40, 40}, {300, 60}, {250, 250}, {-50, 100}});
    form->ValidateObjects();
    const QImage clean = Picture();
    XorHighlightLine(*l, 6);
    EXPECT_NE(Picture(), clean);
    XorHighlightLine(*l, 6);
    EXPECT_EQ(Picture(), clean);
    XorVertexMark(40, 40);
    // This mark is centred on the paper's corner, so the comparison also covers a mark at the very
    // edge.
    XorVertexMark(0, 0);
    EXPECT_NE(Picture(), clean);
    XorVertexMark(0, 0);
    XorVertexMark(40, 40);
    EXPECT_EQ(Picture(), clean);

    // The line pick's highlight follows the hover and goes at the leave.
    StartPickLine([](T_Line&, int, int) {});
    // Halfway along the first segment, from (40, 40) to (300, 60), the line passes exactly through
    // (170, 50).
    Move(form->Paper, {170, 50});
    EXPECT_EQ(PickedLine(), l);
    EXPECT_NE(Picture(), clean);
    form->MouseLeave();
    EXPECT_EQ(PickedLine(), nullptr);
    EXPECT_EQ(Picture(), clean);
}

TEST_F(PickTest, LinePickEndsWithTheRightButtonAndForgetsAMarkARedrawWiped)
{
    Begin();
    T_Line* l = AddLine({{100, 100}, {300, 100}});
    form->ValidateObjects();
    std::vector<T_Line*> got;
    StartPickLine([&](T_Line& line, int, int) { got.push_back(&line); });
    TPaper* p = form->Paper;
    Move(p, {200, 100});
    ASSERT_EQ(PickedLine(), l);
    // A redraw wipes the mark: the next hover marks it afresh instead of
    // erasing what is no longer there.
    form->ValidateObjects();
    // Taken after the redraw, so it holds no mark. If the pick still tried to erase the old mark,
    // that would draw it and the new marking would wipe it again, leaving a picture equal to this
    // one.
    const QImage clean = Picture();
    clock.Advance(1);
    Move(p, {210, 100});
    EXPECT_EQ(PickedLine(), l);
    EXPECT_NE(Picture(), clean);
    Release(p, {210, 100});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], l);
    EXPECT_EQ(Picture(), clean);
    EXPECT_EQ(ToolMode, tmPickLine);

    // A right press still pans; its release ends the pick.
    Press(p, {50, 50}, Qt::RightButton);
    Release(p, {50, 50}, Qt::RightButton);
    EXPECT_EQ(ToolMode, tmArrow);
    EXPECT_TRUE(form->ArrowBtn->Down());
}

TEST_F(PickTest, VertexPickPrefersSelectedLinesAndEndsOnly)
{
    Begin();
    // Two lines crossing near (200, 200): the unselected one has a vertex
    // right there, the selected one a vertex further off.
    T_Line* plain = AddLine({{150, 200}, {201, 201}, {250, 200}});
    T_Line* chosen = AddLine({{200, 150}, {200, 215}, {200, 300}});
    chosen->Selected = true;
    form->ValidateObjects();
    std::vector<std::pair<T_Line*, int>> got;
    StartPickVertex([&](T_Line& line, int v) { got.emplace_back(&line, v); }, false);
    TPaper* p = form->Paper;
    // The unselected line's vertex (201, 201) is one pixel away in x, while the selected line's
    // vertex 1 at (200, 215) is 14 pixels away. The selected line still wins.
    Move(p, {200, 201});
    EXPECT_EQ(MarkedVertexLine(), chosen);
    EXPECT_EQ(MarkedVertex(), 1);
    Press(p, {200, 201});
    Release(p, {200, 201});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first, chosen);
    EXPECT_EQ(got[0].second, 1);

    // Ends only: the middle vertices are never marked.
    chosen->Selected = false;
    // Arming again replaces the pick above; the last argument now limits it to the first and last
    // vertex of a line.
    StartPickVertex([&](T_Line& line, int v) { got.emplace_back(&line, v); }, true);
    clock.Advance(1);
    Move(p, {201, 201});
    ASSERT_NE(MarkedVertexLine(), nullptr);
    const int last = MarkedVertexLine()->Count() - 1;
    // Both lines have their middle vertex nearer to the pointer than either end, so a mark on
    // index 1 would show that the limit was ignored. Which line is marked is left open.
    EXPECT_TRUE(MarkedVertex() == 0 || MarkedVertex() == last);
    (void)plain;

    // A line deleted while marked is forgotten without drawing.
    T_Line* marked = MarkedVertexLine();
    // With recording off, the undo list takes no note of the removal, and the object is freed by
    // hand right after it.
    UndoList->UndoOff();
    MapObjects->Remove(marked);
    UndoList->UndoOn();
    delete marked;
    // The marked line no longer exists, so the press has to drop the mark without touching it and
    // must not call the callback.
    Press(p, {201, 201});
    EXPECT_EQ(MarkedVertexLine(), nullptr);
    EXPECT_EQ(got.size(), 1u);
}
