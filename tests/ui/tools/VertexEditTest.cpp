// The vertex editing tool: hover, drag with and without the end-segment
// constraint, insert mode, the snap of the dropped vertex, the quick flick,
// the undo step of a drag and the area readout of a closed line.
#include "ui/MainFormFixture.h"
#include "ui/PaperEvents.h"

#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "ui/picking/PickServices.h"
#include "ui/tools/VertexEdit.h"

#include <QLabel>
#include <QRegularExpression>
#include <cmath>
#include <vector>

using namespace paper;

namespace {

class VertexEditTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        ResetVertexEditTool();
    }
    void Begin(bool insertMode = false)
    {
        Start();
        MapViewport->SetNewWindow(0, 0, 100, 100);
        form->ValidateObjects();
        StartVertexEdit(insertMode);
    }
    void Hover(QPoint p)
    {
        clock.Advance(1);
        Move(form->Paper, p);
    }
    // Press at From, drag through the steps to To with the keys held, and
    // release after the given seconds.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = Qt::NoModifier, double seconds = 1)
    {
        Press(form->Paper, from);
        const QPoint mid = (from + to) / 2;
        for (QPoint p : {mid, to}) {
            clock.Advance(0.01);
            Mouse(form->Paper, QEvent::MouseMove, Qt::NoButton, p, Qt::LeftButton, keys);
        }
        clock.Advance(seconds);
        Release(form->Paper, to);
    }
    static std::vector<T_Real_Point> Points(const T_Line& line)
    {
        std::vector<T_Real_Point> out;
        for (int i = 0; i < line.Count(); ++i)
            out.push_back(line.GetPoint(i));
        return out;
    }
    static T_Line& Line(int i = 0) { return *static_cast<T_Line*>(MapObjects->GetItems(i)); }
    Clock clock;
};

void ExpectSame(const std::vector<T_Real_Point>& a, const std::vector<T_Real_Point>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_DOUBLE_EQ(a[i].X, b[i].X) << i;
        EXPECT_DOUBLE_EQ(a[i].Y, b[i].Y) << i;
    }
}

} // namespace

TEST_F(VertexEditTest, DragTable)
{
    struct Case {
        const char* name;
        QPoint vertex;
        QPoint to;
        Qt::KeyboardModifiers keys;
        bool constrained;
    };
    const std::vector<Case> cases = {
        {"Shift on the last vertex keeps the last segment's direction", {300, 300}, {340, 390}, Qt::ShiftModifier, true},
        {"Ctrl on the first vertex keeps the first segment's direction", {100, 100}, {60, 130}, Qt::ControlModifier,
         true},
        {"Shift on a middle vertex moves it freely", {300, 100}, {340, 160}, Qt::ShiftModifier, false},
        {"no key on the last vertex moves it freely", {300, 300}, {340, 390}, Qt::NoModifier, false},
    };
    Begin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapObjects->RemoveList();
        T_Line* line = AddLine({{100, 100}, {300, 100}, {300, 300}});
        const std::vector<T_Real_Point> before = Points(*line);
        Hover(c.vertex);
        ASSERT_EQ(VertexEditLine(), line);
        Drag(c.vertex, c.to, c.keys);
        const T_Real_Point v = At(c.vertex), to = At(c.to);
        const int i = c.vertex == QPoint(100, 100) ? 0 : c.vertex == QPoint(300, 100) ? 1 : 2;
        const T_Real_Point got = Line().GetPoint(i);
        if (c.constrained) {
            const T_Real_Point n = before[std::size_t(i == 0 ? 1 : i - 1)];
            const double ux = v.X - n.X, uy = v.Y - n.Y, len = std::hypot(ux, uy);
            const double along = ((to.X - v.X) * ux + (to.Y - v.Y) * uy) / len;
            EXPECT_NEAR(got.X, v.X + along * ux / len, 1e-6);
            EXPECT_NEAR(got.Y, v.Y + along * uy / len, 1e-6);
            // Still on the straight line of its end segment.
            EXPECT_NEAR((got.X - n.X) * uy - (got.Y - n.Y) * ux, 0, 1e-6);
        } else {
            EXPECT_NEAR(got.X, to.X, 1e-9);
            EXPECT_NEAR(got.Y, to.Y, 1e-9);
        }
        EXPECT_TRUE(MapModified);
        // One undo step brings the line back exactly.
        form->UndoButtonClick();
        ExpectSame(Points(Line()), before);
    }
}

TEST_F(VertexEditTest, InsertModeTable)
{
    struct Case {
        const char* name;
        QPoint press;
        int countAfter;
        int dragged; // -1: nothing moves
    };
    const std::vector<Case> cases = {
        {"3 px from a side inserts a vertex at the foot and drags it", {200, 103}, 4, 1},
        {"3 px from a vertex drags that vertex", {303, 102}, 3, 1},
        {"far from the line nothing is inserted or dragged", {200, 130}, 3, -1},
    };
    Begin(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapObjects->RemoveList();
        MapModified = false;
        T_Line* line = AddLine({{100, 100}, {300, 100}, {300, 300}});
        const std::vector<T_Real_Point> before = Points(*line);
        Hover(QPoint(200, 100));
        ASSERT_EQ(VertexEditLine(), line);
        const unsigned level = UndoList->UndoLevel;
        const QPoint delta(10, 20);
        Drag(c.press, c.press + delta);
        ASSERT_EQ(Line().Count(), c.countAfter);
        if (c.dragged < 0) {
            ExpectSame(Points(Line()), before);
            EXPECT_EQ(UndoList->UndoLevel, level);
            EXPECT_FALSE(MapModified);
            continue;
        }
        const T_Real_Point got = Line().GetPoint(c.dragged);
        // Where the vertex was at the press, moved by the drag.
        const T_Real_Point start = c.countAfter == 4 ? T_Real_Point{before[0].X, At(c.press).Y, 0} : before[1];
        const T_Real_Point d{At(c.press + delta).X - At(c.press).X, At(c.press + delta).Y - At(c.press).Y, 0};
        EXPECT_NEAR(got.X, start.X + d.X, 1e-9);
        EXPECT_NEAR(got.Y, start.Y + d.Y, 1e-9);
        // The insertion is a step of its own before the drag's.
        EXPECT_EQ(UndoList->UndoLevel, level + (c.countAfter == 4 ? 2 : 1));
        form->UndoButtonClick();
        if (c.countAfter == 4) {
            ASSERT_EQ(Line().Count(), 4);
            EXPECT_NEAR(Line().GetPoint(1).X, before[0].X, 1e-9);
            form->UndoButtonClick();
        }
        ExpectSame(Points(Line()), before);
    }
}

// With only the grid snap down: a vertex dropped within 4 px of a node
// lands on it; dropped farther from every node it goes back.
TEST_F(VertexEditTest, GridSnapOfTheDroppedVertex)
{
    Begin();
    Cfg.SnapGridStep = 10;
    form->SnapGridBtn->SetDown(true);
    T_Line* line = AddLine({{100, 100}, {300, 100}, {300, 300}});
    const std::vector<T_Real_Point> before = Points(*line);
    // A node of the grid and a pixel 2 px from it.
    const T_Real_Point node{40, 50, 0};
    const QPoint nodePixel(MapViewport->t2vy(node.Y), MapViewport->t2vx(node.X));
    const QPoint near = nodePixel + QPoint(2, 1);
    Hover(QPoint(300, 300));
    const unsigned level = UndoList->UndoLevel;
    Drag(QPoint(300, 300), near);
    EXPECT_DOUBLE_EQ(Line().GetPoint(2).X, node.X);
    EXPECT_DOUBLE_EQ(Line().GetPoint(2).Y, node.Y);
    EXPECT_EQ(UndoList->UndoLevel, level + 1);

    // Between nodes (half a step from each), it goes back, and the drag
    // leaves no step.
    MapModified = false;
    const std::vector<T_Real_Point> snapped = Points(Line());
    const QPoint between(MapViewport->t2vy(55), MapViewport->t2vx(45));
    Hover(nodePixel);
    Drag(nodePixel, between);
    ExpectSame(Points(Line()), snapped);
    EXPECT_EQ(UndoList->UndoLevel, level + 1);
    EXPECT_FALSE(MapModified);
    form->UndoButtonClick();
    ExpectSame(Points(Line()), before);
}

// The dragged vertex does not catch itself: with the point snap down it
// lands on the other line's vertex beside the drop.
TEST_F(VertexEditTest, DroppedVertexSnapsToAnotherLineNotToItself)
{
    Begin();
    form->SnapBtn->SetDown(true);
    AddLine({{100, 100}, {300, 100}, {300, 300}});
    AddLine({{400, 300}, {500, 380}});
    const T_Real_Point target = Line(1).GetPoint(0);
    Hover(QPoint(300, 300));
    Drag(QPoint(300, 300), QPoint(397, 302));
    EXPECT_DOUBLE_EQ(Line(0).GetPoint(2).X, target.X);
    EXPECT_DOUBLE_EQ(Line(0).GetPoint(2).Y, target.Y);
    EXPECT_EQ(SnapExclusion().Line, nullptr);
}

// A constrained drop with the line snap ("X") lands where the extension of
// the end segment crosses the line caught, not where the line through the
// snapped point would cross it: the extension is fixed by the point as
// dropped.
TEST_F(VertexEditTest, ConstrainedDropWithLineSnapMeetsTheExtension)
{
    Begin();
    form->SnapLineBtn->setText(QStringLiteral("X"));
    form->SnapLineBtn->SetDown(true);
    AddLine({{100, 100}, {300, 100}, {300, 300}});
    // Crosses the last segment's extension (column 300) at row 400, 30
    // degrees off the square.
    AddLine({{200, 342}, {400, 458}});
    Hover(QPoint(300, 300));
    Drag(QPoint(300, 300), QPoint(300, 404), Qt::ShiftModifier);
    const T_Real_Point crossing = At(QPoint(300, 400));
    EXPECT_NEAR(Line(0).GetPoint(2).X, crossing.X, 1e-4);
    EXPECT_NEAR(Line(0).GetPoint(2).Y, crossing.Y, 1e-4);
}

// A flick is taken back without touching the undo list; a click without
// a move changes nothing and takes back no earlier step; a slow drag is
// one step that undo takes back exactly.
TEST_F(VertexEditTest, FlickClickAndSlowDrag)
{
    Begin();
    // An earlier step of the user's: a line put into the map.
    auto* other = new T_Line(1, 1, 0, clBlack, 0, 1.3);
    other->AddPoint(1, 1);
    other->AddPoint(2, 2);
    MapObjects->Add(other);
    // Undo puts the line it takes back at the end, after this one.
    T_Line* line = AddLine({{100, 100}, {300, 100}, {300, 300}});
    const std::vector<T_Real_Point> before = Points(*line);
    const unsigned level = UndoList->UndoLevel;
    ASSERT_TRUE(UndoList->CanUndo());
    MapModified = false;

    Hover(QPoint(300, 300));
    Drag(QPoint(300, 300), QPoint(350, 350), Qt::NoModifier, 0.1);
    ExpectSame(Points(Line(1)), before);
    EXPECT_EQ(UndoList->UndoLevel, level);
    EXPECT_FALSE(UndoList->CanRedo());
    EXPECT_FALSE(MapModified);

    for (double seconds : {0.05, 1.0}) {
        Hover(QPoint(300, 300));
        Press(form->Paper, QPoint(300, 300));
        clock.Advance(seconds);
        Release(form->Paper, QPoint(300, 300));
        ExpectSame(Points(Line(1)), before);
        EXPECT_EQ(UndoList->UndoLevel, level);
        EXPECT_FALSE(MapModified);
    }

    Hover(QPoint(300, 300));
    Drag(QPoint(300, 300), QPoint(350, 350), Qt::NoModifier, 0.5);
    EXPECT_NEAR(Line(1).GetPoint(2).X, At(QPoint(350, 350)).X, 1e-9);
    EXPECT_EQ(UndoList->UndoLevel, level + 1);
    EXPECT_TRUE(MapModified);
    form->UndoButtonClick();
    ExpectSame(Points(Line(1)), before);
    EXPECT_EQ(UndoList->UndoLevel, level);
    EXPECT_EQ(MapObjects->Count(), 2);
}

// A line deleted while it is marked is forgotten, not used.
TEST_F(VertexEditTest, DeletedLineIsForgotten)
{
    Begin();
    T_Line* line = AddLine({{100, 100}, {300, 100}, {300, 300}});
    Hover(QPoint(300, 300));
    ASSERT_EQ(VertexEditLine(), line);
    line->Selected = true;
    MapObjects->RemoveSelectedNode();
    EXPECT_EQ(VertexEditLine(), nullptr);
    Drag(QPoint(300, 300), QPoint(320, 320));
    form->MouseLeave();
    EXPECT_EQ(MapObjects->Count(), 0);
    EXPECT_EQ(VertexEditVertex(), -1);
}

// The area and perimeter shown while a closed line changes, against GDAL's
// SQLite dialect.
TEST_F(VertexEditTest, ReadoutAgainstGdal)
{
    if (!HaveProgram(QStringLiteral("ogrinfo")))
        GTEST_SKIP() << "ogrinfo not installed";
    Begin();
    Cfg.Strefa65 = 0;
    AddLine({{100, 100}, {300, 100}, {300, 300}, {120, 280}, {100, 100}});
    QString hint;
    Hover(QPoint(300, 300));
    Press(form->Paper, QPoint(300, 300));
    clock.Advance(0.01);
    Mouse(form->Paper, QEvent::MouseMove, Qt::NoButton, QPoint(340, 330), Qt::LeftButton);
    hint = form->HintPanel->text();
    clock.Advance(1);
    Release(form->Paper, QPoint(340, 330));
    const QString zoom = form->ZoomPanel->text();

    QStringList c;
    for (int i = 0; i < Line().Count(); ++i) {
        const T_Real_Point p = Line().GetPoint(i);
        c << QStringLiteral("%1 %2").arg(p.Y, 0, 'g', 17).arg(p.X, 0, 'g', 17);
    }
    const QString sql = QStringLiteral("SELECT ST_Area(ST_GeomFromText('POLYGON((%1))')) AS a, "
                                       "ST_Length(ST_GeomFromText('LINESTRING(%1)')) AS l")
                            .arg(c.join(QLatin1Char(',')));
    const QByteArray out = RunCommand(QStringLiteral("ogrinfo"),
                                      {QStringLiteral("-q"), QStringLiteral(":memory:"), QStringLiteral("-dialect"),
                                       QStringLiteral("SQLite"), QStringLiteral("-sql"), sql});
    const QRegularExpression a(QStringLiteral("\\ba \\(\\w+\\) = ([0-9.eE+-]+)"));
    const QRegularExpression l(QStringLiteral("\\bl \\(\\w+\\) = ([0-9.eE+-]+)"));
    const auto ma = a.match(QString::fromUtf8(out)), ml = l.match(QString::fromUtf8(out));
    ASSERT_TRUE(ma.hasMatch() && ml.hasMatch()) << out.toStdString();
    const double area = ma.captured(1).toDouble(), length = ml.captured(1).toDouble();
    const QRegularExpression shown(QStringLiteral("^Pole = ([0-9]+)[.,]([0-9]{2}) m2 Obwód = ([0-9]+)[.,]([0-9]{2}) m$"));
    const auto m = shown.match(hint);
    ASSERT_TRUE(m.hasMatch()) << hint.toStdString();
    EXPECT_NEAR((m.captured(1) + QLatin1Char('.') + m.captured(2)).toDouble(), area, 0.005 + 1e-9);
    EXPECT_NEAR((m.captured(3) + QLatin1Char('.') + m.captured(4)).toDouble(), length, 0.005 + 1e-9);
    const QRegularExpression zoomShown(QStringLiteral("^Pole = ([0-9]+)[.,]([0-9]{2}) m2$"));
    const auto mz = zoomShown.match(zoom);
    ASSERT_TRUE(mz.hasMatch()) << zoom.toStdString();
    EXPECT_NEAR((mz.captured(1) + QLatin1Char('.') + mz.captured(2)).toDouble(), area, 0.005 + 1e-9);
    // The drag ended; the hint panel is cleared.
    EXPECT_TRUE(form->HintPanel->text().isEmpty());
}

// Dragging the first vertex of a closed line keeps it closed.
TEST_F(VertexEditTest, ClosedLineStaysClosed)
{
    Begin();
    AddLine({{100, 100}, {300, 100}, {300, 300}, {100, 100}});
    Hover(QPoint(100, 100));
    Drag(QPoint(100, 100), QPoint(80, 120), Qt::ShiftModifier);
    EXPECT_TRUE(Line().Closed());
    EXPECT_NEAR(Line().GetPoint(0).X, At(QPoint(80, 120)).X, 1e-9);
    EXPECT_NEAR(Line().GetPoint(0).Y, At(QPoint(80, 120)).Y, 1e-9);
}

// A drag redraws only the sides at the vertex at each step; what stays on
// the screen after the drop is what a full redraw draws.
TEST_F(VertexEditTest, DragLeavesThePictureAFullRedrawDraws)
{
    Begin();
    AddLine({{100, 100}, {300, 100}, {300, 300}, {120, 280}, {100, 100}});
    form->ValidateObjects();
    for (QPoint v : {QPoint(300, 300), QPoint(100, 100)}) {
        Hover(v);
        Press(form->Paper, v);
        for (QPoint p : {v + QPoint(7, 3), v + QPoint(15, -9), v + QPoint(20, 12)}) {
            clock.Advance(0.01);
            Mouse(form->Paper, QEvent::MouseMove, Qt::NoButton, p, Qt::LeftButton);
        }
        clock.Advance(1);
        Release(form->Paper, v + QPoint(20, 12));
        const QImage dragged = form->Paper->Picture.copy();
        form->ValidateObjects();
        const QImage& redrawn = form->Paper->Picture;
        int differing = 0;
        for (int y = 0; y < redrawn.height(); ++y)
            for (int x = 0; x < redrawn.width(); ++x)
                differing += dragged.pixel(x, y) != redrawn.pixel(x, y);
        EXPECT_EQ(differing, 0) << "vertex at " << v.x() << "," << v.y();
    }
}
