// The arc and circle tool: arcs through three points, arcs of a typed
// radius, circles by centre and rim, circles of the last radius in the 1992
// system, and ellipses; each figure a line in the map and one undo step.
#include "ui/MainFormFixture.h"
#include "ui/PaperEvents.h"

#include "document/io/Format.h"
#include "document/objects/Tline.h"
#include "geodesy/core/Reductions.h"
#include "ui/tools/ArcTool.h"
#include "ui/ModalDialog.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/picking/PickServices.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <vector>

using namespace paper;

namespace {

// Mouse positions are pixels on the paper, while figures are checked in terrain coordinates, with
// At turning one into the other. A test calls Begin, chooses a construction through ArcPanelButton
// where it needs to, queues the answers to the questions the tool will ask, clicks, and then
// measures the line returned by Last with the helpers below. The tool's state, the panel button
// and the dialog runner are reached through free functions, not through the fixture, hence the
// resets around each test.
class ArcToolTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        ResetArcTool();
    }
    void TearDown() override
    {
        // The ellipse test installs a runner that refers to its local variables. These are gone by
        // now, so it must not be left for a later dialog.
        ModalDialogRunner() = nullptr;
        ResetArcTool();
        MainFormTest::TearDown();
    }
    // Shows a square terrain window with the given corner and side, then starts the tool. Tests
    // that need another construction set ArcPanelButton after this call.
    void Begin(double minx = 0, double miny = 0, double side = 100)
    {
        Start();
        MapViewport->SetNewWindow(minx, miny, minx + side, miny + side);
        form->ValidateObjects();
        StartArcTool();
    }
    // Press and release fall on the same pixel with no move between them, so this is a plain click
    // and not a drag.
    void Click(QPoint p, Qt::MouseButton b = Qt::LeftButton)
    {
        Press(form->Paper, p, b);
        Release(form->Paper, p, b);
    }
    // New figures go to the end of the list. The list must not be empty and its last object must
    // be a T_Line, as the cast checks neither.
    T_Line& Last() const { return *static_cast<T_Line*>(MapObjects->GetItems(MapObjects->Count() - 1)); }
};

// The centre of the circle through three points, by the perpendicular
// bisectors solved directly.
T_Real_Point Circumcentre(const T_Real_Point& a, const T_Real_Point& b, const T_Real_Point& c)
{
    // Working relative to a keeps the squares small even when the coordinates run into millions; a
    // is added back at the end.
    const double bx = b.X - a.X, by = b.Y - a.Y, cx = c.X - a.X, cy = c.Y - a.Y;
    // Twice the cross product of the two edges, which is 0 for points on one line, so callers must
    // pass a real triangle. For (0,0), (4,0) and (0,2) it is 16, ux = 2 * 16 / 16 = 2 and uy = 4 *
    // 4 / 16 = 1: the centre is (2,1).
    const double d = 2 * (bx * cy - by * cx);
    const double ux = (cy * (bx * bx + by * by) - by * (cx * cx + cy * cy)) / d;
    const double uy = (bx * (cx * cx + cy * cy) - cx * (bx * bx + by * by)) / d;
    return {a.X + ux, a.Y + uy, 0};
}

// Returns the shortest distance from the point to the segments, not just to the vertices. A line
// with fewer than two vertices gives 1e300, which fails an upper limit instead of passing by
// accident.
double DistanceToPolyline(const T_Line& line, const T_Real_Point& p)
{
    double best = 1e300;
    for (int i = 0; i + 1 < line.Count(); ++i) {
        const T_Real_Point a = line.GetPoint(i), b = line.GetPoint(i + 1);
        const double dx = b.X - a.X, dy = b.Y - a.Y, len2 = dx * dx + dy * dy;
        double t = len2 > 0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / len2 : 0;
        // Keeps the foot of the perpendicular on the segment. For (0,0)-(10,0) and the point
        // (12,0) t is 1.2 and becomes 1, so the distance is 2 and not 0.
        t = std::clamp(t, 0.0, 1.0);
        best = std::min(best, std::hypot(a.X + t * dx - p.X, a.Y + t * dy - p.Y));
    }
    return best;
}

// Checks the vertices only: the chords between them run inside the circle, and a line without
// vertices passes.
void ExpectOnCircle(const T_Line& line, const T_Real_Point& centre, double r, double tolerance)
{
    for (int i = 0; i < line.Count(); ++i) {
        const T_Real_Point p = line.GetPoint(i);
        EXPECT_NEAR(std::hypot(p.X - centre.X, p.Y - centre.Y), r, tolerance) << "vertex " << i;
    }
}

bool Near(const T_Real_Point& a, const T_Real_Point& b, double tolerance)
{
    return std::hypot(a.X - b.X, a.Y - b.Y) <= tolerance;
}

} // namespace

// The first two clicks give the ends of the arc and the third a point it must pass through. The
// expected circle is computed apart from the tool, from the same three points.
TEST_F(ArcToolTest, ArcThroughThreePointsTable)
{
    struct Case {
        const char* name;
        QPoint a, b, c;
        bool moveFirst;
    };
    const std::vector<Case> cases = {
        {"third point on one side", {100, 300}, {400, 300}, {250, 200}, false},
        {"third point on the other side", {100, 300}, {400, 300}, {250, 420}, false},
        {"moved over before the third press", {100, 300}, {400, 300}, {300, 150}, true},
        {"ends given the other way round", {400, 300}, {100, 300}, {250, 200}, false},
    };
    Begin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int count = MapObjects->Count();
        const unsigned level = UndoList->UndoLevel;
        // The question comes up during the third click, so its answer has to be waiting
        // beforehand. "No" leaves the arc open.
        prompt.ExpectYesNo(QStringLiteral("Domknąć łuk do pełnego okręgu?"), false);
        Click(c.a);
        Move(form->Paper, (c.a + c.b) / 2);
        Click(c.b);
        if (c.moveFirst) {
            // Moves near the third point and then onto it, so the construction is followed by the
            // mouse before the press; the result must depend on the pressed point alone.
            Move(form->Paper, c.c + QPoint(5, 5));
            Move(form->Paper, c.c);
        }
        Click(c.c);
        ASSERT_EQ(MapObjects->Count(), count + 1);
        EXPECT_EQ(UndoList->UndoLevel, level + 1);
        const T_Real_Point a = At(c.a), b = At(c.b), m = At(c.c);
        const T_Real_Point centre = Circumcentre(a, b, m);
        const double r = std::hypot(a.X - centre.X, a.Y - centre.Y);
        const T_Line& arc = Last();
        ExpectOnCircle(arc, centre, r, 1e-6 * r);
        // From one end to the other, through the third point.
        const T_Real_Point first = arc.GetPoint(0), last = arc.GetPoint(arc.Count() - 1);
        // Either direction is accepted, since only the pair of ends matters.
        EXPECT_TRUE((Near(first, a, 1e-6) && Near(last, b, 1e-6)) || (Near(first, b, 1e-6) && Near(last, a, 1e-6)));
        // The tolerance is wider than for the vertices because the third point may fall between
        // two of them. With vertices 2 degrees apart, for example, a chord lies up to 0.00015 r
        // inside the circle.
        EXPECT_LT(DistanceToPolyline(arc, m), 1e-3 * r);
        EXPECT_FALSE(arc.Closed());
        EXPECT_EQ(form->HintPanel->text().left(16), QStringLiteral("Parametry łuku: "));
        EXPECT_TRUE(form->HintPanel->text().contains(QStringLiteral("R=") + FormatDecimals(4, r)))
            << form->HintPanel->text().toStdString();
    }
    // Each figure is one step.
    form->UndoButtonClick();
    // Four arcs were drawn and one undo must take away exactly one, leaving three.
    EXPECT_EQ(MapObjects->Count(), int(cases.size()) - 1);
}

TEST_F(ArcToolTest, FullCircleOnYesAndCollinearPointsGiveNothing)
{
    Begin();
    prompt.ExpectYesNo(QStringLiteral("Domknąć"), true);
    for (QPoint p : {QPoint(100, 300), QPoint(400, 300), QPoint(250, 200)})
        Click(p);
    ASSERT_EQ(MapObjects->Count(), 1);
    const T_Real_Point centre = Circumcentre(At(QPoint(100, 300)), At(QPoint(400, 300)), At(QPoint(250, 200)));
    const double r = std::hypot(At(QPoint(100, 300)).X - centre.X, At(QPoint(100, 300)).Y - centre.Y);
    EXPECT_TRUE(Last().Closed());
    ExpectOnCircle(Last(), centre, r, 1e-6 * r);
    // At least 180 vertices on a closed line put neighbours about 2 degrees apart on average.
    EXPECT_GE(Last().Count(), 180);

    // Three points on one straight line: a message, no figure, the last
    // centre and radius kept.
    const TArcToolState before = ArcToolState();
    // The points advance by 100 pixels both ways each time, so the cross product of their
    // differences, 100 * 200 - 100 * 200, is 0 and no circle exists.
    prompt.ExpectMessage(QStringLiteral("jednej prostej"));
    for (QPoint p : {QPoint(100, 100), QPoint(200, 200), QPoint(300, 300)})
        Click(p);
    EXPECT_EQ(MapObjects->Count(), 1);
    EXPECT_DOUBLE_EQ(ArcToolState().R, before.R);
    EXPECT_DOUBLE_EQ(ArcToolState().Centre.X, before.Centre.X);
    EXPECT_FALSE(ArcToolState().Active);

    // The right button gives up a construction.
    Click(QPoint(100, 100));
    Click(QPoint(200, 100), Qt::RightButton);
    EXPECT_FALSE(ArcToolState().Active);
    EXPECT_EQ(MapObjects->Count(), 1);
}

TEST_F(ArcToolTest, ArcOfTypedRadiusTable)
{
    Begin();
    ArcPanelButton() = ArcRadiusBtn;
    const QPoint pa(100, 300), pb(400, 300);
    const T_Real_Point a = At(pa), b = At(pb);
    const double chord = std::hypot(a.X - b.X, a.Y - b.Y);
    // Rounding matters for the typed text: QString::number writes six significant digits, so a
    // radius with a longer fraction would reach the tool changed and miss the 1e-9 checks below.
    const double r = std::round(chord * 0.8);
    // A circle through both ends needs a radius of at least half the chord. For a chord of 60 this
    // gives 48 against 30, while the refused case types 15.
    ASSERT_GT(r, chord / 2);
    struct Case {
        const char* name;
        QString typed;
        bool made;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"radius on the left of the chord", QString::number(r), true, nullptr},
        {"negative radius on the other side", QString::number(-r), true, nullptr},
        {"radius shorter than half the chord", QString::number(std::floor(chord / 4)), false,
         "Złe dane (za mały promień?)"},
        {"radius of 0", QStringLiteral("0"), false, "Złe dane (za mały promień?)"},
        {"no number", QStringLiteral("3x"), false, "Nieprawidłowa liczba rzeczywista"},
    };
    std::vector<double> sides;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int count = MapObjects->Count();
        prompt.ExpectInput(QStringLiteral("Podaj promień"), c.typed);
        if (c.message)
            prompt.ExpectMessage(QString::fromUtf8(c.message));
        Click(pa);
        Click(pb);
        // Holds for refused input as well: no half-made arc is left to take the next click as its
        // second end.
        EXPECT_FALSE(ArcToolState().Active);
        if (!c.made) {
            EXPECT_EQ(MapObjects->Count(), count);
            continue;
        }
        ASSERT_EQ(MapObjects->Count(), count + 1);
        const T_Line& arc = Last();
        // Two circles of this radius pass through both ends, so the tool's own centre is taken and
        // its distance to each end checked; the side is left to the comparison at the end.
        const T_Real_Point centre = ArcToolState().Centre;
        EXPECT_NEAR(std::hypot(a.X - centre.X, a.Y - centre.Y), r, 1e-9);
        EXPECT_NEAR(std::hypot(b.X - centre.X, b.Y - centre.Y), r, 1e-9);
        ExpectOnCircle(arc, centre, r, 1e-6);
        // Which side of the chord the middle of the arc lies on.
        const T_Real_Point mid = arc.GetPoint(arc.Count() / 2);
        // The sign of the cross product tells the side. With a = (0,0) and b = (10,0) a middle at
        // (5,2) gives -20 and one at (5,-2) gives 20.
        sides.push_back((b.Y - a.Y) * (mid.X - a.X) - (b.X - a.X) * (mid.Y - a.Y));
    }
    ASSERT_EQ(sides.size(), 2u);
    // A negative product means opposite signs, so the two signs of the typed radius give arcs on
    // opposite sides.
    EXPECT_LT(sides[0] * sides[1], 0);
}

TEST_F(ArcToolTest, CircleByCentreAndRim)
{
    Begin();
    ArcPanelButton() = CircleBtn;
    Click(QPoint(200, 200));
    // This position is off the final rim, so a radius kept from an earlier move would show up in
    // the checks.
    Move(form->Paper, QPoint(250, 230));
    Move(form->Paper, QPoint(260, 200));
    Click(QPoint(260, 200));
    ASSERT_EQ(MapObjects->Count(), 1);
    const T_Real_Point c = At(QPoint(200, 200)), rim = At(QPoint(260, 200));
    const double r = std::hypot(rim.X - c.X, rim.Y - c.Y);
    EXPECT_TRUE(Last().Closed());
    ExpectOnCircle(Last(), c, r, 1e-9);
    EXPECT_DOUBLE_EQ(ArcToolState().R, r);
}

// The radius is a terrain length: two circles placed one after another in
// the 1992 system have the same radius, each the terrain radius on the
// plane at its centre, and the radius itself stays.
TEST_F(ArcToolTest, RadiusCirclesInThe1992SystemAreEqual)
{
    // 500000 is the false easting of the 1992 system, so the window starts at its central
    // meridian, where the scale is 0.9993: 25 becomes about 24.98, below the limit of 24.99 at the
    // end.
    Begin(5790000, 500000, 100);
    // The same 6 is passed to TerrainToPlaneDistance below; the two have to agree, or the expected
    // radius would belong to another system.
    Cfg.Strefa65 = 6;
    ArcPanelButton() = RadiusCircleBtn;
    // Not set yet: nothing to draw.
    Click(QPoint(200, 200));
    EXPECT_EQ(MapObjects->Count(), 0);
    ArcToolState().R = 25;
    std::vector<double> radii;
    for (QPoint p : {QPoint(200, 200), QPoint(300, 250)}) {
        Click(p);
        const T_Real_Point c = At(p);
        // Computed anew for each centre, because the scale changes from place to place; between
        // two so close together the change stays within the 1e-6 allowed below.
        const double plane = TerrainToPlaneDistance(6, 25, c.X, c.Y);
        ExpectOnCircle(Last(), c, plane, 1e-6);
        radii.push_back(std::hypot(Last().GetPoint(0).X - c.X, Last().GetPoint(0).Y - c.Y));
        EXPECT_DOUBLE_EQ(ArcToolState().R, 25);
    }
    ASSERT_EQ(MapObjects->Count(), 2);
    EXPECT_NEAR(radii[0], radii[1], 1e-6);
    // The plane of the 1992 system is smaller than the terrain here.
    EXPECT_LT(radii[0], 25 - 0.01);
    // The right button goes back to the pointer.
    Click(QPoint(300, 300), Qt::RightButton);
    // No construction is under way here, so the right button leaves the tool, whereas after a
    // first point it only drops that point.
    EXPECT_EQ(ToolMode, tmArrow);
}

TEST_F(ArcToolTest, EllipseTable)
{
    struct Case {
        const char* name;
        QString a, b, inclination;
        int vertices; // 0: nothing added
        const char* message;
    };
    const std::vector<Case> cases = {
        {"a = b is a circle of 37 vertices", QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("0"), 37,
         nullptr},
        {"turned ellipse", QStringLiteral("8"), QStringLiteral("3"), QStringLiteral("50"), 37, nullptr},
        {"axis of 0", QStringLiteral("0"), QStringLiteral("3"), QStringLiteral("0"), 0, nullptr},
        {"negative axis", QStringLiteral("4"), QStringLiteral("-3"), QStringLiteral("0"), 0, nullptr},
        {"axis that is no number", QStringLiteral("4..0"), QStringLiteral("3"), QStringLiteral("0"), 0,
         "Nieprawidłowa liczba rzeczywista"},
    };
    Begin();
    ArcPanelButton() = EllipseBtn;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int count = MapObjects->Count();
        // The runner stands in for the user in the dialog. It holds the current case by reference,
        // so it is set anew in each round.
        ModalDialogRunner() = [&](QDialog& d) {
            auto* dlg = qobject_cast<TGetTwoStringsDlg*>(&d);
            EXPECT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Elipsa"));
            EXPECT_EQ(dlg->Header->text(), QStringLiteral("Podaj osie elipsy (w m)"));
            dlg->Edit1->setText(c.a);
            dlg->Edit2->setText(c.b);
            dlg->OkBtn->click();
            return d.result();
        };
        prompt.ExpectInput(QStringLiteral("Podaj nachylenie osi elipsy (w gradach)"), c.inclination);
        if (c.message)
            prompt.ExpectMessage(QString::fromUtf8(c.message));
        Click(QPoint(250, 250));
        if (c.vertices == 0) {
            EXPECT_EQ(MapObjects->Count(), count);
            continue;
        }
        ASSERT_EQ(MapObjects->Count(), count + 1);
        const T_Line& e = Last();
        EXPECT_EQ(e.Count(), c.vertices);
        EXPECT_TRUE(e.Closed());
        const T_Real_Point centre = At(QPoint(250, 250));
        if (c.a == c.b) {
            ExpectOnCircle(e, centre, 5, 1e-9);
        } else {
            // The first vertex is the end of the major semi-axis, turned by
            // the inclination in grads.
            const double t = 50 * M_PI / 200;
            // 50 grads are 45 degrees, so both offsets are about 5.657. The 8 and the 50 repeat
            // the "turned ellipse" row, the one case with unequal axes that gets this far.
            EXPECT_NEAR(e.GetPoint(0).X - centre.X, 8 * std::cos(t), 1e-9);
            EXPECT_NEAR(e.GetPoint(0).Y - centre.Y, 8 * std::sin(t), 1e-9);
        }
    }
    // Cancelled: nothing asked further, nothing added.
    const int count = MapObjects->Count();
    // No answer for the inclination is queued this time, since a cancelled dialog must end the
    // construction before that question.
    ModalDialogRunner() = [](QDialog& d) {
        static_cast<TGetTwoStringsDlg&>(d).CancelBtn->click();
        return d.result();
    };
    Click(QPoint(250, 250));
    EXPECT_EQ(MapObjects->Count(), count);
}
