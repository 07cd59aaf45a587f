// The line-drawing tool: vertices by the mouse, the constrained rubber
// segment, the closing commands of the line popup, the next vertex by
// length and angle, and the undo step a drawn line makes.
#include "ui/MainFormFixture.h"
#include "ui/PaperEvents.h"

#include "document/io/Format.h"
#include "document/Geometry.h"
#include "document/objects/Tline.h"
#include "ui/tools/LineTool.h"
#include "ui/tools/LpopDlg.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"
#include "ui/picking/PickServices.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>
#include <functional>
#include <vector>

using namespace paper;

namespace {

// Expected text of the message for a length that does not parse. Both the closing by two distances
// and the next vertex by length are checked against it.
const QString BadNumber = QStringLiteral("Nieprawidłowa liczba rzeczywista");

// A terrain offset from the line's first vertex, X to the north and Y to the east, so on the
// screen X runs up and Y runs across.
struct XY {
    double X, Y;
};

// Shared ground for the line tool tests. A test calls Begin to get a drawn map with the tool
// armed, then makes vertices either by mouse clicks or, where exact coordinates matter, through
// Drawn. The tool's state is global, so the table tests resign the line at the end of a case to
// keep the next one from continuing it.
class LineToolTest : public MainFormTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first. After it the tool's global state and the panel button are
        // put back, so a button chosen by an earlier test cannot constrain the segments of this
        // one.
        MainFormTest::SetUp();
        ResetLineTool();
        LinePanelButton() = LineBtn;
    }
    void TearDown() override
    {
        // A runner set by a test may capture that test's locals by reference, so it is dropped
        // here before anything else is torn down.
        ModalDialogRunner() = nullptr;
        MainFormTest::TearDown();
    }
    void Begin()
    {
        Start();
        // The window is set before the redraw and before the tool starts, so the pixel positions
        // used by the tests map to terrain through this window.
        MapViewport->SetNewWindow(0, 0, 100, 100);
        form->ValidateObjects();
        StartLineTool();
    }
    void Click(QPoint p)
    {
        Press(form->Paper, p);
        Release(form->Paper, p);
    }
    // A line in progress whose vertices are these terrain offsets from its
    // first one.
    T_Line* Drawn(const std::vector<XY>& offsets)
    {
        // One real click makes the tool create its line in progress. The vertices are then
        // replaced in place, which gives exact offsets that do not depend on pixel rounding and
        // leaves the tool still holding the same line.
        Click(QPoint(200, 200));
        T_Line* line = DrawnLine();
        std::vector<T_Line_Point> v;
        for (const XY& o : offsets)
            v.emplace_back(o.X, o.Y);
        line->SetVertices(v);
        line->SetExtends();
        return line;
    }
    // The popup's item as the user would run it.
    void Item(const char* name)
    {
        form->PopupMLinePopup();
        form->Menus->Click(QLatin1String(name));
    }
    static XY Offset(const T_Line& line, int i)
    {
        // A negative index counts from the end: with 3 vertices, -1 reads vertex 2. The line must
        // have at least that many vertices.
        const T_Line_Point& p = line.Vertex(i < 0 ? line.Count() + i : i);
        return {p.x, p.y};
    }
};

// Left of the direction A -> B on the map (X north, Y east).
double Side(XY a, XY b, XY q)
{
    // A cross product whose sign tells the side: positive is left, negative right, 0 on the line.
    // For A (0, 0) and B (0, 5), which runs east, q = (1, 0) lies to the north and gives 5 * 1 - 0
    // * 0 = 5, so left.
    return (b.Y - a.Y) * (q.X - a.X) - (b.X - a.X) * (q.Y - a.Y);
}

} // namespace

TEST_F(LineToolTest, ClosingTable)
{
    struct Case {
        const char* name;
        std::vector<XY> vertices;
        TLineButton button;
        const char* item;
        // Queues the inputs and messages the command is expected to raise, in order. An empty
        // function means that the command should ask and report nothing.
        std::function<void(ScriptedPrompt&)> script;
        int count;  // vertices afterwards
        bool closed;
        std::function<void(const T_Line&)> check;
    };
    // A successful perpendicular closing adds two vertices, the computed corner and the repeated
    // start, so 3 become 5. A plain closing adds just the start. A refused command leaves the
    // count as it was and the line open. In the parallel case the first and last segments both run
    // along X, so the perpendiculars at the two ends have no single crossing point.
    const std::vector<Case> cases = {
        {"right angle closed perpendicularly is a rectangle", {{0, 0}, {10, 0}, {10, 5}}, LineBtn, "CloseperPm", {},
         5, true,
         [](const T_Line& l) {
             // The corner is where the perpendicular to the first segment at the start meets the
             // perpendicular to the last segment at the end: X = 0 from the one, Y = 5 from the
             // other.
             EXPECT_NEAR(Offset(l, 3).X, 0, 1e-9);
             EXPECT_NEAR(Offset(l, 3).Y, 5, 1e-9);
         }},
        {"oblique right angle", {{0, 0}, {6, 8}, {-2, 14}}, LineBtn, "CloseperPm", {}, 5, true,
         [](const T_Line& l) {
             // The same construction off the axes. The perpendicular to (6, 8) through the start
             // runs along (-8, 6), and going back by (6, 8) from the end (-2, 14) gives (-8, 6),
             // which lies on it.
             EXPECT_NEAR(Offset(l, 3).X, -8, 1e-9);
             EXPECT_NEAR(Offset(l, 3).Y, 6, 1e-9);
         }},
        {"Domknij with the right-angle button on an odd count closes perpendicularly",
         {{0, 0}, {10, 0}, {10, 5}}, PerpLineBtn, "ClosePm", {}, 5, true,
         [](const T_Line& l) { EXPECT_NEAR(Offset(l, 3).Y, 5, 1e-9); }},
        {"Domknij with the right-angle button on an even count closes plainly",
         {{0, 0}, {10, 0}, {10, 5}, {3, 4}}, PerpLineBtn, "ClosePm", {}, 5, true,
         [](const T_Line& l) { EXPECT_NEAR(Offset(l, 3).X, 3, 1e-12); }},
        {"Domknij with the free button closes plainly", {{0, 0}, {10, 0}, {10, 5}}, LineBtn, "ClosePm", {}, 4, true,
         {}},
        {"parallel first and last segments", {{0, 0}, {10, 0}, {10, 5}, {0, 5}}, LineBtn, "CloseperPm",
         [](ScriptedPrompt& p) { p.ExpectMessage(QStringLiteral("Zamknięcie prostopadłe jest niemożliwe")); }, 4, false,
         {}},
        {"3 and 4 m on a 5 m line without area: on the right of start to end", {{0, 0}, {0, 5}}, LineBtn, "ClosenotPm",
         [](ScriptedPrompt& p) {
             p.ExpectInput(QStringLiteral("od punktu początkowego"), QStringLiteral("3"));
             p.ExpectInput(QStringLiteral("od punktu końcowego"), QStringLiteral("4"));
         },
         4, true,
         [](const T_Line& l) {
             // With sides 3 and 4 on a base of 5, the foot of the new vertex is 9 / 5 = 1.8 from
             // the start and its height is 2.4. The two candidates are (-2.4, 1.8) and (2.4, 1.8);
             // the distances fit both, so the side has to be checked separately.
             const XY q = Offset(l, 2);
             EXPECT_NEAR(std::hypot(q.X, q.Y), 3, 1e-9);
             EXPECT_NEAR(std::hypot(q.X, q.Y - 5), 4, 1e-9);
             // Picks (-2.4, 1.8): Side gives 5 * -2.4 = -12, the right of a base running east.
             EXPECT_LT(Side({0, 0}, {0, 5}, q), 0);
         }},
        {"negative area: on the left of start to end", {{0, 0}, {-2, 2.5}, {0, 5}}, LineBtn, "ClosenotPm",
         [](ScriptedPrompt& p) {
             p.ExpectInput(QStringLiteral("od punktu początkowego"), QStringLiteral("3"));
             p.ExpectInput(QStringLiteral("od punktu końcowego"), QStringLiteral("4"));
         },
         5, true,
         [](const T_Line& l) {
             // The drawn middle vertex at X = -2 lies to the right of start to end, so the new one
             // goes to the other side, at (2.4, 1.8), and the outline does not fold over itself.
             const XY q = Offset(l, 3);
             EXPECT_NEAR(std::hypot(q.X, q.Y), 3, 1e-9);
             EXPECT_NEAR(std::hypot(q.X, q.Y - 5), 4, 1e-9);
             EXPECT_GT(Side({0, 0}, {0, 5}, q), 0);
         }},
        {"positive area: on the right", {{0, 0}, {2, 2.5}, {0, 5}}, LineBtn, "ClosenotPm",
         [](ScriptedPrompt& p) {
             p.ExpectInput(QStringLiteral("od punktu początkowego"), QStringLiteral("3"));
             p.ExpectInput(QStringLiteral("od punktu końcowego"), QStringLiteral("4"));
         },
         5, true, [](const T_Line& l) { EXPECT_LT(Side({0, 0}, {0, 5}, Offset(l, 3)), 0); }},
        {"distances that do not meet", {{0, 0}, {0, 5}}, LineBtn, "ClosenotPm",
         [](ScriptedPrompt& p) {
             // 1 + 1 is less than the base of 5, so the two circles have no common point. This
             // shows after both distances are read, hence two inputs before the message.
             p.ExpectInput(QStringLiteral("od punktu początkowego"), QStringLiteral("1"));
             p.ExpectInput(QStringLiteral("od punktu końcowego"), QStringLiteral("1"));
             p.ExpectMessage(QStringLiteral("Podane odległości nie tworzą wcięcia"));
         },
         2, false, {}},
        {"a distance that is no number", {{0, 0}, {0, 5}}, LineBtn, "ClosenotPm",
         [](ScriptedPrompt& p) {
             // The first distance is checked before the second is asked for, so no second input is
             // queued.
             p.ExpectInput(QStringLiteral("od punktu początkowego"), QStringLiteral("3.x"));
             p.ExpectMessage(BadNumber);
         },
         2, false, {}},
        {"an empty distance ends the command", {{0, 0}, {0, 5}}, LineBtn, "ClosenotPm",
         [](ScriptedPrompt& p) { p.ExpectInput(QStringLiteral("od punktu początkowego"), QString()); }, 2, false,
         {}},
    };
    Begin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinePanelButton() = c.button;
        // The script has to be queued before the command runs, because the prompts come up inside
        // Item.
        if (c.script)
            c.script(prompt);
        T_Line* line = Drawn(c.vertices);
        // Read after the line is begun, so the comparison below covers the closing command alone.
        const unsigned level = UndoList->UndoLevel;
        Item(c.item);
        EXPECT_TRUE(prompt.Done());
        EXPECT_EQ(line->Count(), c.count);
        // The pointer is still used after closing because the finished line stays in the map. The
        // next case can start with a plain click, since closing leaves the tool armed.
        EXPECT_EQ(line->Closed(), c.closed);
        // A closed line is finished, and one undo step.
        EXPECT_EQ(LineInProgress(), !c.closed);
        EXPECT_EQ(UndoList->UndoLevel, c.closed ? level + 1 : level);
        if (c.check)
            c.check(*line);
        // Needed for the refused cases, whose line is still in progress and would otherwise take
        // the next case's click as another vertex.
        ResignDrawnLine();
    }
}

TEST_F(LineToolTest, ConstrainedRubberEndTable)
{
    struct Case {
        const char* name;
        TLineButton button;
        std::vector<QPoint> presses;
        QPoint cursor;
        // Gets the last vertex, the one before it, the cursor and the rubber end, all in terrain
        // coordinates.
        std::function<void(const T_Real_Point& Last, const T_Real_Point& Before, const T_Real_Point& C,
                           const T_Real_Point& E)>
            check;
    };
    const auto same = [](const T_Real_Point&, const T_Real_Point&, const T_Real_Point& C, const T_Real_Point& E) {
        EXPECT_DOUBLE_EQ(E.X, C.X);
        EXPECT_DOUBLE_EQ(E.Y, C.Y);
    };
    const auto square = [](const T_Real_Point& L, const T_Real_Point& P, const T_Real_Point& C,
                           const T_Real_Point& E) {
        // The new segment turns by a right angle, and the end is the
        // cursor's foot on it.
        EXPECT_NEAR((E.X - L.X) * (L.X - P.X) + (E.Y - L.Y) * (L.Y - P.Y), 0, 1e-6);
        // Zero dot product of the cursor's distance from the end with the new segment. Without
        // this check any point on the perpendicular would pass.
        EXPECT_NEAR((C.X - E.X) * (E.X - L.X) + (C.Y - E.Y) * (E.Y - L.Y), 0, 1e-6);
    };
    const std::vector<Case> cases = {
        {"free", LineBtn, {{100, 100}, {300, 100}}, {350, 170}, same},
        {"right angle with one vertex is free", PerpLineBtn, {{100, 100}}, {350, 170}, same},
        {"right angle after a horizontal segment", PerpLineBtn, {{100, 100}, {300, 100}}, {350, 170},
         [](const T_Real_Point& L, const T_Real_Point&, const T_Real_Point& C, const T_Real_Point& E) {
             // A segment across the screen has constant X, so the new one runs along X. The last
             // vertex is at pixel (300, 100) and the cursor at (350, 170), which puts the end at
             // pixel (300, 170).
             EXPECT_DOUBLE_EQ(E.X, C.X);
             EXPECT_DOUBLE_EQ(E.Y, L.Y);
         }},
        {"right angle after a vertical segment", PerpLineBtn, {{100, 100}, {100, 300}}, {350, 170},
         [](const T_Real_Point& L, const T_Real_Point&, const T_Real_Point& C, const T_Real_Point& E) {
             EXPECT_DOUBLE_EQ(E.X, L.X);
             EXPECT_DOUBLE_EQ(E.Y, C.Y);
         }},
        {"right angle after an oblique segment", PerpLineBtn, {{100, 100}, {200, 160}}, {350, 90}, square},
        {"screen axes, mostly across", VHLineBtn, {{100, 100}}, {300, 140},
         [](const T_Real_Point& L, const T_Real_Point&, const T_Real_Point& C, const T_Real_Point& E) {
             // The cursor is 200 pixels across and 40 down from the vertex. The larger distance
             // wins, so the end keeps the vertex's X and falls on pixel (300, 100).
             EXPECT_DOUBLE_EQ(E.X, L.X);
             EXPECT_DOUBLE_EQ(E.Y, C.Y);
         }},
        {"screen axes, mostly up", VHLineBtn, {{100, 100}}, {140, 300},
         [](const T_Real_Point& L, const T_Real_Point&, const T_Real_Point& C, const T_Real_Point& E) {
             EXPECT_DOUBLE_EQ(E.X, C.X);
             EXPECT_DOUBLE_EQ(E.Y, L.Y);
         }},
    };
    Begin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinePanelButton() = c.button;
        // The second press of a right-angle case is not bent, as the line then has one vertex and
        // no direction to be perpendicular to.
        for (QPoint p : c.presses)
            Click(p);
        Move(form->Paper, c.cursor);
        const T_Line& line = *DrawnLine();
        const T_Real_Point last = line.GetPoint(line.Count() - 1);
        // With one vertex there is none before it, so the last stands in. The checks of the
        // one-vertex cases ignore this argument.
        const T_Real_Point before = line.Count() > 1 ? line.GetPoint(line.Count() - 2) : last;
        const T_Real_Point e = DrawnLineRubberEnd();
        c.check(last, before, At(c.cursor), e);
        // The next press takes the rubber end as it is.
        Click(c.cursor);
        const T_Real_Point added = line.GetPoint(line.Count() - 1);
        EXPECT_DOUBLE_EQ(added.X, e.X);
        EXPECT_DOUBLE_EQ(added.Y, e.Y);
        ResignDrawnLine();
    }
}

// The rubber segment is not on the screen after a full redraw: the next
// move must not draw the old one back.
TEST_F(LineToolTest, NoEraseRightAfterAFullRedraw)
{
    Begin();
    Click(QPoint(100, 100));
    Move(form->Paper, QPoint(300, 100));
    // A point on the segment from (100, 100) to (300, 100), but on neither of the segments drawn
    // later, so any colour found there afterwards comes from the old segment.
    const QPoint oldMiddle = form->Paper->ToDevice(QPoint(250, 100));
    const QRgb white = qRgb(255, 255, 255);
    // Proves that the segment was drawn at all; otherwise the white pixels expected below would
    // mean nothing.
    EXPECT_NE(form->Paper->Picture.pixel(oldMiddle), white);
    form->ValidateObjects();
    const QImage clean = form->Paper->Picture.copy();
    EXPECT_EQ(clean.pixel(oldMiddle), white);
    Move(form->Paper, QPoint(100, 300));
    EXPECT_EQ(form->Paper->Picture.pixel(oldMiddle), white);
    // A move without a redraw between does take the segment away.
    Move(form->Paper, QPoint(300, 300));
    // Pixel (100, 250) was on the segment to (100, 300). The new one to (300, 300) is diagonal and
    // misses it, so white here means that the previous segment was taken off.
    EXPECT_EQ(form->Paper->Picture.pixel(form->Paper->ToDevice(QPoint(100, 250))), white);
    ResignDrawnLine();
}

TEST_F(LineToolTest, NextPointByLengthAndAngleTable)
{
    struct Case {
        const char* name;
        TNextPointInput input;
        // Angle unit for the case: 1 reads the angle in grads, 0 in degrees.
        int jk;
        XY expected;
        int count;
    };
    using D = TNextPointInput;
    // The base segment runs north from (0, 0) to (10, 0), so right is +Y and left is -Y. An angle
    // is measured from the extension of that segment: 50 grads is 45 degrees, and a length of 2
    // then adds sqrt(2) both ways; 30 degrees to the left adds sqrt(3) forward and -1 across. A
    // point on the line is measured from the vertex before and replaces the last vertex, which is
    // why the count stays 2.
    const std::vector<Case> cases = {
        {"extension", {QStringLiteral("4"), D::Extension, false, {}}, 1, {14, 0}, 3},
        {"right angle to the right (grads)", {QStringLiteral("4"), D::Right, false, {}}, 1, {10, 4}, 3},
        {"right angle to the left (degrees)", {QStringLiteral("4"), D::Left, false, {}}, 0, {10, -4}, 3},
        {"50 grads to the right", {QStringLiteral("2"), D::Right, true, QStringLiteral("50")}, 1,
         {10 + std::sqrt(2.0), std::sqrt(2.0)}, 3},
        {"30 degrees to the left", {QStringLiteral("2"), D::Left, true, QStringLiteral("30")}, 0,
         {10 + std::sqrt(3.0), -1}, 3},
        {"point on the line", {QStringLiteral("3"), D::OnLine, false, {}}, 1, {3, 0}, 2},
        {"point on the line of length 0 is the vertex before", {QStringLiteral("0"), D::OnLine, false, {}}, 1, {0, 0},
         2},
    };
    Begin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cfg.jk = c.jk;
        T_Line* line = Drawn({{0, 0}, {10, 0}});
        EXPECT_TRUE(AddVertexByLengthAndAngle(c.input));
        ASSERT_EQ(line->Count(), c.count);
        EXPECT_NEAR(Offset(*line, -1).X, c.expected.X, 1e-9);
        EXPECT_NEAR(Offset(*line, -1).Y, c.expected.Y, 1e-9);
        // This accessor returns terrain coordinates, so the line's origin is subtracted before
        // comparing with the offset.
        const T_Real_Point last = DrawnLineLastVertex();
        EXPECT_NEAR(last.X - line->X, c.expected.X, 1e-9);
        ResignDrawnLine();
    }
    // A length that does not read adds nothing.
    T_Line* line = Drawn({{0, 0}, {10, 0}});
    prompt.ExpectMessage(BadNumber);
    // Two separators make the text unreadable as a number. The call reports it, returns false and
    // leaves the vertices alone.
    EXPECT_FALSE(AddVertexByLengthAndAngle({QStringLiteral("4,5,6"), D::Extension, false, {}}));
    EXPECT_EQ(line->Count(), 2);
    ResignDrawnLine();
}

// The popup item opens "Kolejny punkt", which shows the last side and adds
// what its fields say.
TEST_F(LineToolTest, NextPointDialogFromThePopup)
{
    Begin();
    Cfg.jk = 1;
    T_Line* line = Drawn({{0, 0}, {10, 0}, {10, 5}});
    QString label;
    // Takes the place of the modal loop: it fills in the dialog, presses OK and hands back the
    // result that the button has set. The label is read first, while the dialog still exists.
    ModalDialogRunner() = [&](QDialog& d) {
        auto* dlg = qobject_cast<TLpopDlg*>(&d);
        EXPECT_NE(dlg, nullptr);
        label = dlg->DLabel->text();
        dlg->LengthEd->setText(QStringLiteral("2"));
        dlg->OnRightRB->setChecked(true);
        dlg->OKBtn->click();
        return d.result();
    };
    Item("NextpointPm");
    // The last side runs from (10, 0) to (10, 5), so its length is 5.
    EXPECT_EQ(label, QStringLiteral("D = ") + FormatCoord(5));
    ASSERT_EQ(line->Count(), 4);
    // That side runs east, so right is south: 2 from (10, 5) gives (8, 5).
    EXPECT_NEAR(Offset(*line, 3).X, 8, 1e-9);
    EXPECT_NEAR(Offset(*line, 3).Y, 5, 1e-9);
    ResignDrawnLine();
}

TEST_F(LineToolTest, DrawnLineIsOneUndoStepAndResigningLeavesNone)
{
    Begin();
    // The current drawing attributes are set before the first click, because the new line takes
    // its colour and width from them.
    ActiveLayer = 0;
    ActiveColor = RGBColor(255, 0, 0);
    ActiveLineCode = 0;
    ActiveWidth = 3.5;
    const unsigned level = UndoList->UndoLevel;
    for (QPoint p : {QPoint(100, 100), QPoint(300, 100), QPoint(300, 250)})
        Click(p);
    // A second press on the last vertex adds nothing.
    Click(QPoint(300, 250));
    ASSERT_EQ(MapObjects->Count(), 1);
    T_Line* line = DrawnLine();
    EXPECT_EQ(line->PColor, RGBColor(255, 0, 0));
    EXPECT_DOUBLE_EQ(line->Width, 3.5);
    EXPECT_EQ(line->Count(), 3);
    // Drop the last, then the first vertex.
    Item("Usuostpkt1");
    EXPECT_EQ(line->Count(), 2);
    // The vertex from pixel (300, 250) is gone, so the one from (300, 100) is last again.
    EXPECT_DOUBLE_EQ(DrawnLineLastVertex().Y, At(QPoint(300, 100)).Y);
    Item("Usupierwszypkt1");
    EXPECT_EQ(line->Count(), 1);
    // Brings the line back to two vertices, since a line of one would be removed on finishing
    // instead of recorded.
    Click(QPoint(200, 300));
    Item("EndLPm");
    EXPECT_FALSE(LineInProgress());
    // One level for the whole line, however many vertices were added or dropped while drawing it.
    EXPECT_EQ(UndoList->UndoLevel, level + 1);
    EXPECT_TRUE(MapModified);
    form->UndoButtonClick();
    EXPECT_EQ(MapObjects->Count(), 0);

    // Rezygnuj: no object, no undo level, the map as unmodified as before.
    MapModified = false;
    // A fresh baseline, as the undo above has changed the level.
    const unsigned before = UndoList->UndoLevel;
    Click(QPoint(100, 100));
    Click(QPoint(200, 100));
    Item("ResignPm");
    EXPECT_EQ(MapObjects->Count(), 0);
    EXPECT_EQ(UndoList->UndoLevel, before);
    EXPECT_FALSE(MapModified);

    // A single vertex is no line: finishing removes it.
    Click(QPoint(100, 100));
    form->ArrowBtnClick();
    EXPECT_EQ(MapObjects->Count(), 0);
    EXPECT_EQ(UndoList->UndoLevel, before);
    EXPECT_FALSE(MapModified);
}

// The pointer button finishes the line in progress; a line deleted while
// it is drawn is forgotten, not used.
TEST_F(LineToolTest, PointerFinishesAndADeletedLineIsForgotten)
{
    Begin();
    Click(QPoint(100, 100));
    Click(QPoint(300, 100));
    form->ArrowBtn->click();
    EXPECT_FALSE(LineInProgress());
    EXPECT_EQ(MapObjects->Count(), 1);
    EXPECT_EQ(ToolMode, tmArrow);

    // The pointer has taken over the mouse, so the tool must be armed again before the next clicks
    // can draw.
    StartLineTool();
    Click(QPoint(100, 200));
    Click(QPoint(300, 200));
    DrawnLine()->Selected = true;
    // Deletes the line through the map's object list and not through a command of the tool, which
    // still has to notice that its line is gone.
    MapObjects->RemoveSelectedNode();
    EXPECT_EQ(DrawnLine(), nullptr);
    EXPECT_FALSE(LineInProgress());
    // Moving and the popup commands must cope with having no line in progress.
    Move(form->Paper, QPoint(150, 150));
    Item("EndLPm");
    Item("Usuostpkt1");
    // The next press starts a new line.
    Click(QPoint(120, 120));
    EXPECT_TRUE(LineInProgress());
    // A single vertex shows that the press began a new line and did not carry on the deleted one,
    // which had two.
    EXPECT_EQ(DrawnLineVertexCount(), 1);
    ResignDrawnLine();
}

// Closing a line whose last click was on its start point adds no second
// copy of that point; a line that ends elsewhere gets it once.
TEST_F(LineToolTest, ClosingAddsNoTwinTable)
{
    const QPoint a(100, 100), b(300, 100), c(300, 250), d(100, 250);
    const struct {
        const char* name;
        std::vector<QPoint> clicks;
        // Vertices after closing, the repeated start included: four corners give 5 whether or not
        // the last click was on the start, three give 4.
        int count;
    } cases[] = {
        {"building of four corners, last click on the start", {a, b, c, d, a}, 5},
        {"building of four corners, last click on the fourth", {a, b, c, d}, 5},
        {"triangle, last click on the start", {a, b, c, a}, 4},
    };
    Begin();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        for (const QPoint p : k.clicks)
            Click(p);
        // Fetched before closing, while the tool still has the line in progress.
        T_Line* line = DrawnLine();
        ASSERT_NE(line, nullptr);
        Item("ClosePm");
        EXPECT_FALSE(LineInProgress());
        EXPECT_TRUE(line->Closed());
        ASSERT_EQ(line->Count(), k.count);
        // Compares neighbours only, so the start and the end of the closed line may be equal, as
        // they must be.
        for (int i = 1; i < line->Count(); ++i) {
            const bool twin = line->Vertex(i).x == line->Vertex(i - 1).x && line->Vertex(i).y == line->Vertex(i - 1).y;
            EXPECT_FALSE(twin) << "vertex " << i << " repeats the one before";
        }
        // Switching to the pointer and back starts the next case with a newly armed tool, although
        // it clicks on the same start point.
        form->ArrowBtnClick();
        StartLineTool();
    }
}
