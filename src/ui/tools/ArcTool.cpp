/*
 * Turns mouse presses and moves into arcs, circles and ellipses and adds them to the map as lines.
 * The button chosen on the panel decides which press and move routine runs, and the stages between
 * presses are kept in st. While the user aims, rubber figures are drawn in XOR mode, so drawing
 * the same points again removes them. The finishing routines set the centre and radius in st
 * before CompleteFigure, which builds the arc from them. Ellipses bypass that state and go through
 * AddEllipse.
 */
#include "ui/tools/ArcTool.h"

#include "document/io/Format.h"
#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/LineGeometry.h"
#include "document/objects/Tarc.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/render/View.h"
#include "geodesy/core/Reductions.h"
#include "platform/UserPrompt.h"
#include "platform/NumberMessage.h"
#include "ui/picking/Cursors.h"
#include "ui/tools/LineTool.h"
#include "ui/MapWindow.h"
#include "ui/ModalDialog.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/picking/PickServices.h"
#include "ui/WindowHelpers.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The centre and radius stay here after a figure is finished; RadiusCirclePress draws further
// circles with the radius left behind.
TArcToolState st;
TArcButton button = ArcBtn;

// What of the rubber figures is on the screen: the line A to RubberEnd,
// the arc or circle as the polyline drawn last.
bool lineShown = false;
// Kept point for point, because only the very same polyline erases the figure.
std::vector<T_Real_Point> figureShown;

// A full redraw wiped the rubber figures.
void NoteRedraw()
{
    if (MapViewport && MapViewport->ViewportChanged) {
        lineShown = false;
        figureShown.clear();
        MapViewport->ViewportChanged = false;
    }
}

// Drawing and erasing are the same XOR call, so a repeated request must be ignored: a second "on"
// would wipe the line. A and RubberEnd must not change while the line is shown, or the erasing
// call would miss it and leave two lines.
void RubberLine(bool On)
{
    if (On == lineShown)
        return;
    lineShown = On;
    XorRubberPolyline({st.A, st.RubberEnd});
}

void EraseFigure()
{
    if (!figureShown.empty())
        XorRubberPolyline(figureShown);
    figureShown.clear();
}

// Erases the previous figure before the new points replace the record of it.
void ShowFigure(std::vector<T_Real_Point> Points)
{
    EraseFigure();
    XorRubberPolyline(Points);
    figureShown = std::move(Points);
}

// Describes the arc by the square around its circle and by its two ends: centre (100, 200) with
// radius 5 gives the corners (95, 195) and (105, 205). Width, line code, layer and colour are the
// ones active at the moment of the call.
std::unique_ptr<T_Arc> MakeArc(const T_Real_Point& Start, const T_Real_Point& End)
{
    const T_Real_Point c = st.Centre;
    const double r = st.R;
    return std::make_unique<T_Arc>(c.X - r, c.Y - r, c.X + r, c.Y + r, Start.X, Start.Y, End.X, End.Y, ActiveWidth,
                                   ActiveLineCode, ActiveLayer, ActiveColor);
}

std::vector<T_Real_Point> CirclePoints()
{
    return MakeArc({0, 0, 0}, {0, 0, 0})->ArcPoints();
}

// The figure of the centre and radius from Start to End (equal: the full
// circle) goes into the map as a line.
void CompleteFigure(const T_Real_Point& Start, const T_Real_Point& End)
{
    // Written as a negated comparison so that a radius that is not a number is refused along with
    // zero and negative ones.
    if (!(st.R > 0) || !std::isfinite(st.R) || !MapObjects)
        return;
    // The arc object serves only to make the line and is freed on return; the line is what stays
    // in the map.
    const std::unique_ptr<T_Arc> arc = MakeArc(Start, End);
    T_Line* line = arc->ToLine();
    ShowArcParameters(*arc);
    MapObjects->Add(line);
    DrawOnScreen(*line, false);
    if (MainForm && MainForm->Paper)
        MainForm->Paper->update();
}

bool ReadNumber(const QString& Text, double& Value)
{
    if (ReadTypedReal(Text, Value))
        return true;
    ShowError(BadRealNumberMessage());
    return false;
}

// The arc from A to B must run through M: seen from A, M lies to the right
// of B, or the ends swap.
void OrderEndsThrough(const T_Real_Point& M)
{
    // With A (0, 0), B (0, 10) and M (5, 5) the product is 5 * 10 - 5 * 0 = 50, so the ends swap;
    // with M (-5, 5) it is -50 and they stay.
    if ((M.X - st.A.X) * (st.B.Y - st.A.Y) - (M.Y - st.A.Y) * (st.B.X - st.A.X) > 0)
        std::swap(st.A, st.B);
}

void ArcRadiusQuery(const T_Real_Point& P)
{
    // Cleared before the question, so a cancelled or refused radius also ends the arc and the next
    // press starts a new one.
    st.Active = false;
    // Offers the smallest radius that fits, half the chord, with 0.005 added so that rounding to
    // two places does not fall below it: 5.003 would become 5.00, too short, but 5.008 becomes
    // 5.01.
    QString text = FormatDecimals(2, PointDistance(st.A.X, st.A.Y, st.B.X, st.B.Y) / 2 + 0.005);
    if (!Prompt().InputQuery(QStringLiteral("Łuk"), QStringLiteral("Podaj promień"), text))
        return;
    double r = 0;
    if (!ReadNumber(text, r))
        return;
    if (r < 0) {
        // The other side of the chord.
        r = -r;
        // P is the point just stored as B, so these two lines swap the ends. Typing -8 thus gives
        // radius 8 with the centre across the chord.
        st.B = st.A;
        st.A = P;
    }
    double cx = 0, cy = 0;
    // The centre is where circles of radius r around both ends meet; with r below half the chord
    // they do not meet.
    if (!(r > 0) || !LinearIntersection(cx, cy, st.A.X, st.A.Y, r, st.B.X, st.B.Y, r)) {
        ShowError(QStringLiteral("Złe dane (za mały promień?)"));
        return;
    }
    st.R = r;
    st.Centre = {cx, cy, 0};
    CompleteFigure(st.A, st.B);
}

// Left presses go through stages: the first sets A, the second sets B, and the third gives a point
// the arc runs through. In radius mode the second press asks for the radius and ends the arc. A
// right press gives up and removes the rubber figures.
void ArcPress(const T_Real_Point& Cursor, Qt::MouseButton Button)
{
    if (Button == Qt::RightButton) {
        st.Active = false;
        RubberLine(false);
        EraseFigure();
        return;
    }
    if (Button != Qt::LeftButton)
        return;
    T_Real_Point p = Cursor;
    if (!CheckSnap(p))
        return;
    p.Z = 0;
    if (!st.Active) {
        st.Active = true;
        st.FirstArcMove = true;
        st.Stage = 1;
        st.A = st.RubberEnd = p;
        return;
    }
    if (st.Stage == 1) {
        st.Stage = 2;
        st.B = p;
        // The line is erased before RubberEnd moves, as it must be drawn over with its old end.
        RubberLine(false);
        st.RubberEnd = p;
        if (st.RadiusMode)
            ArcRadiusQuery(p);
        return;
    }
    st.Active = false;
    EraseFigure();
    // Ordered here too: the third press may come without a move.
    OrderEndsThrough(p);
    if (!CircleThroughThreePoints(st.A, st.B, p)) {
        ShowMessage(QStringLiteral("Punkty leżą na jednej prostej, łuk nie istnieje"));
        return;
    }
    // Equal ends stand for the full circle, and the centre and radius are already in st, so moving
    // B onto A loses nothing.
    if (ConfirmYesNo(QStringLiteral("Domknąć łuk do pełnego okręgu?")))
        st.B = st.A;
    CompleteFigure(st.A, st.B);
}

void ArcMove(const T_Real_Point& M)
{
    if (!st.Active)
        return;
    if (st.Stage == 1) {
        RubberLine(false);
        st.RubberEnd = M;
        RubberLine(true);
        return;
    }
    EraseFigure();
    st.FirstArcMove = false;
    // May swap A and B at each move as the cursor crosses the chord; no rubber line hangs on A at
    // this stage.
    OrderEndsThrough(M);
    // With the cursor in line with the ends there is no arc to show, and the old figure is already
    // gone.
    if (!CircleThroughThreePoints(st.A, st.B, M))
        return;
    ShowFigure(MakeArc(st.A, st.B)->ArcPoints());
}

void CirclePress(const T_Real_Point& Cursor, Qt::MouseButton Button)
{
    if (Button != Qt::LeftButton)
        return;
    T_Real_Point p = Cursor;
    if (!CheckSnap(p))
        return;
    if (!st.Active) {
        st.Active = true;
        st.Centre = {p.X, p.Y, 0};
        st.R = 0;
        return;
    }
    // The first press gave the centre; this one gives a point on the circle, and equal ends ask
    // for the whole of it.
    st.Active = false;
    st.R = PointDistance(st.Centre.X, st.Centre.Y, p.X, p.Y);
    EraseFigure();
    CompleteFigure({0, 0, 0}, {0, 0, 0});
}

void CircleMove(const T_Real_Point& M)
{
    if (!st.Active)
        return;
    EraseFigure();
    st.R = PointDistance(st.Centre.X, st.Centre.Y, M.X, M.Y);
    if (st.R > 0)
        ShowFigure(CirclePoints());
}

void RadiusCirclePress(const T_Real_Point& Cursor, Qt::MouseButton Button)
{
    if (Button == Qt::RightButton) {
        SelectArrowTool();
        return;
    }
    if (Button != Qt::LeftButton)
        return;
    T_Real_Point p = Cursor;
    if (!CheckSnap(p))
        return;
    // The radius typed or constructed last is a terrain length: on the
    // plane it depends on the place, and R itself stays as it is.
    const double terrain = st.R;
    // CompleteFigure reads the centre and radius from st, so both are replaced for the call and
    // put back afterwards. Without that the radius would be converted again with every further
    // circle.
    const T_Real_Point centre = st.Centre;
    st.R = TerrainToPlaneDistance(Cfg.Strefa65, terrain, p.X, p.Y);
    st.Centre = {p.X, p.Y, 0};
    CompleteFigure({0, 0, 0}, {0, 0, 0});
    st.R = terrain;
    st.Centre = centre;
    st.Active = false;
}

void EllipsePress(const T_Real_Point& Cursor, Qt::MouseButton Button)
{
    if (Button != Qt::LeftButton)
        return;
    T_Real_Point p = Cursor;
    if (!st.Active && !CheckSnap(p))
        return;
    // Both axes are offered as 0, which AddEllipse refuses, so accepting the dialog untouched
    // draws nothing.
    TGetTwoStringsDlg& dlg = GetTwoStringsDlg();
    dlg.Prepare(QStringLiteral("Elipsa"), QStringLiteral("Podaj osie elipsy (w m)"), QStringLiteral("a"),
                QStringLiteral("b"), QStringLiteral("0"), QStringLiteral("0"));
    QString sa, sb;
    if (!dlg.Finish(ShowModal(dlg), sa, sb))
        return;
    QString incl = QStringLiteral("0");
    if (!Prompt().InputQuery(QStringLiteral("Elipsa"), QStringLiteral("Podaj nachylenie osi elipsy (w gradach)"), incl))
        return;
    double a = 0, b = 0, g = 0;
    // Stops at the first text that is no number, so only one error is shown.
    if (!ReadNumber(sa, a) || !ReadNumber(sb, b) || !ReadNumber(incl, g))
        return;
    AddEllipse(p.X, p.Y, a, b, AngleToRadians(1, g));
}

} // namespace

// Returned by reference so that the caller can set it; the next press or move already follows the
// new value.
TArcButton& ArcPanelButton()
{
    return button;
}

TArcToolState& ArcToolState()
{
    return st;
}

void StartArcTool()
{
    FinishDrawnLine();
    SetToolMode(tmArc);
    if (MainForm)
        MainForm->SetPaperCursor(crArc);
}

// The centre is where the perpendicular bisectors of AB and BC cross. For (0, 0), (10, 0) and (10,
// 10) they start at (5, 0) and (10, 5) and meet at (5, 5), radius about 7.07. The result goes into
// st; on false the centre and radius there stay as they were.
bool CircleThroughThreePoints(const T_Real_Point& A, const T_Real_Point& B, const T_Real_Point& C)
{
    const double mx1 = (A.X + B.X) / 2, my1 = (A.Y + B.Y) / 2;
    const double mx2 = (B.X + C.X) / 2, my2 = (B.Y + C.Y) / 2;
    const double a1 = AzimuthOfSegment(A.X, A.Y, B.X, B.Y) + M_PI / 2;
    const double a2 = AzimuthOfSegment(B.X, B.Y, C.X, C.Y) + M_PI / 2;
    double x = 0, y = 0;
    // Coinciding points have no direction and so no bisector; bisectors that do not cross mean the
    // points lie on one line.
    if (PointDistance(A.X, A.Y, B.X, B.Y) == 0 || PointDistance(B.X, B.Y, C.X, C.Y) == 0
        || !IntersectLinesByAngles(x, y, mx1, my1, a1, mx2, my2, a2) || !std::isfinite(x) || !std::isfinite(y))
        return false;
    const double r = PointDistance(A.X, A.Y, x, y);
    // Points all but on one line give a circle too large to mean anything.
    if (!(r < 1e7))
        return false;
    st.Centre = {x, y, 0};
    st.R = r;
    return true;
}

void ShowArcParameters(const T_Arc& Arc)
{
    double xs = 0, ys = 0, r = 0, az1 = 0, az2 = 0;
    Arc.GetArcData(xs, ys, r, az1, az2);
    // The radius is shown as a terrain length taken at the centre, so it can differ from the plane
    // radius the figure has on the map.
    r = PlaneToTerrainDistance(Cfg.Strefa65, r, xs, ys);
    SetHintPanelText(QStringLiteral("Parametry łuku: xs=") + FormatDecimals(4, xs) + QStringLiteral(" ys=")
                     + FormatDecimals(4, ys) + QStringLiteral(" R=") + FormatDecimals(4, r));
}

// Returns the line already added to the map, or nullptr when an axis is not a positive finite
// number, the angle is not finite or there is no map.
T_Line* AddEllipse(double X, double Y, double SemiA, double SemiB, double Angle)
{
    if (!(SemiA > 0) || !(SemiB > 0) || !std::isfinite(SemiA) || !std::isfinite(SemiB) || !std::isfinite(Angle)
        || !MapObjects)
        return nullptr;
    T_Line* line = EllipseToLine(X, Y, SemiA, SemiB, Angle);
    MapObjects->Add(line);
    DrawOnScreen(*line, false);
    if (MainForm && MainForm->Paper)
        MainForm->Paper->update();
    return line;
}

void ArcMouseDown(int X, int Y, Qt::MouseButton Button)
{
    if (Button == Qt::MiddleButton || !MapViewport)
        return;
    // Must come before any rubber drawing: after a full redraw the figures are gone, and an
    // attempt to erase them would draw them anew.
    NoteRedraw();
    const T_Real_Point p = PaperToTerrain(X, Y);
    switch (button) {
    case ArcBtn:
    case ArcRadiusBtn:
        st.RadiusMode = button == ArcRadiusBtn;
        ArcPress(p, Button);
        break;
    case CircleBtn:
        CirclePress(p, Button);
        break;
    case EllipseBtn:
        EllipsePress(p, Button);
        break;
    case RadiusCircleBtn:
        RadiusCirclePress(p, Button);
        break;
    }
}

void ArcMouseMove(int X, int Y)
{
    if (!MapViewport)
        return;
    NoteRedraw();
    const T_Real_Point p = PaperToTerrain(X, Y);
    // The ellipse and the circle of set radius need a single press, so they have no figure to
    // follow the cursor.
    if (button == ArcBtn || button == ArcRadiusBtn)
        ArcMove(p);
    else if (button == CircleBtn)
        CircleMove(p);
}

void InstallArcTool()
{
    ToolRoutines()[tmArc] = {[](int X, int Y, Qt::MouseButton B, TShiftState) { ArcMouseDown(X, Y, B); },
                             [](int X, int Y, TShiftState) { ArcMouseMove(X, Y); }, nullptr, nullptr};
}

// Only forgets the rubber figures and draws nothing, so it does not remove them from the screen.
void ResetArcTool()
{
    st = {};
    button = ArcBtn;
    lineShown = false;
    figureShown.clear();
}
