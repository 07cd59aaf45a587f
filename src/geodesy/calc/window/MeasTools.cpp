/*
 * Measures on the map by clicks and, when asked, writes the result into the drawing as texts,
 * lines or points. Each Start function drops the outline of the area tool, sets a hint and arms a
 * pick or a tool mode; the pick functions then carry the work on from click to click. What one
 * click leaves for the next is held in file-level states, one for each tool. Changes to the map
 * are grouped into undo steps, while helper lines are only drawn on screen. InstallMeasTools must
 * run before the distance-from-line mode can get mouse events.
 */
#include "geodesy/calc/window/MeasTools.h"

#include "document/io/Format.h"
#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/LineReduction.h"
#include "document/tables/PointTable.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "document/render/Canvas.h"
#include "document/render/View.h"
#include "geodesy/calc/window/FieldCalcTools.h"
#include "geodesy/calc/window/Free_dlg.h"
#include "geodesy/core/Reductions.h"
#include "geodesy/measure/MeasAnnotations.h"
#include "geodesy/outlines/Division.h"
#include "platform/UserPrompt.h"
#include "ui/MapWindow.h"
#include "ui/ModalDialog.h"
#include "ui/tools/Pointer.h"
#include "ui/picking/ObjectIndex.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/picking/PickServices.h"
#include "ui/WindowHelpers.h"

#include <QLineEdit>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr TColor kBlue = 0xFF0000;

// ProjectionLinePick stores the line here and each ProjectionPointPick measures against it. The
// two flags tell what goes into the map and are set by StartProjection.
struct TProjectionState {
    double XA = 0, YA = 0, XB = 0, YB = 0;
    bool Measures = false, Points = false;
};
TProjectionState projection;

// The vertex and the point on the left arm stay for any number of right arms. R is the radius for
// the next angle drawn.
struct TAngleState {
    T_Real_Point V, L;
    double R = 5;
};
TAngleState angle;

struct TCircleState {
    // The number of arc points already taken, 0 to 2; the third click computes the circle and
    // starts again at 0.
    int Taken = 0;
    T_Real_Point P1, P2;
};
TCircleState circle;

// While Fixed is true, P is the chosen point and a helper segment runs from P to End, the last
// mouse position. Foot keeps the result of the last measurement.
struct TPerpState {
    bool Fixed = false;
    T_Real_Point P, End, Foot;
};
TPerpState perp;

// The outline clicked point by point. It is not in the map and is null unless that way of
// measuring is in progress.
std::unique_ptr<T_Line> areaLine;

// The line is a local drawn once and then forgotten, so a redraw from the map removes it and
// nothing has to be freed.
void ShowBlueLine(double X1, double Y1, double X2, double Y2)
{
    T_Line line(X1, Y1, 0, kBlue, 0, 1.3);
    line.AddPoint(X1, Y1);
    line.AddPoint(X2, Y2);
    DrawOnScreen(line, false);
}

// The hatched outline lies over the map; painted out in the background
// colour it would take what lies inside with it, so the picture is drawn
// anew from the map without it.
void DropAreaLine()
{
    if (!areaLine)
        return;
    areaLine.reset();
    RedrawFromMap();
}

// Proposes a point in the free-point dialog and adds it on OK.
bool ProposeFreePoint(double X, double Y, const QString& XText, const QString& YText, bool WithHeight,
                      bool OwnStep = true)
{
    TFreeDlg& dlg = FreeDlg();
    dlg.ProposeNumber();
    dlg.XEd->setText(XText);
    dlg.YEd->setText(YText);
    if (WithHeight) {
        // X and Y serve only to find a free point already at that place and take its height. When
        // there is none, the height text of the last use stays.
        if (T_Free_Point* p = FreePointAt(X, Y))
            dlg.HeightEd->setText(FormatHeight(p->Height));
    }
    if (!dlg.Execute())
        return false;
    if (MapObjects) {
        std::unique_ptr<TUndoStep> step;
        // A caller that already holds an undo step passes false, so the point joins that step
        // instead of opening one of its own.
        if (OwnStep)
            step = std::make_unique<TUndoStep>();
        MapObjects->AddFreePoint(dlg.Fields());
    }
    return true;
}

bool InMap(const T_Node* Node)
{
    // Only addresses are compared and Node is not read, so the question may be asked about an
    // object that has since been deleted. Without a map the answer is false.
    for (int i = 0; MapObjects && i < MapObjects->Count(); ++i)
        if (MapObjects->GetItems(i) == Node)
            return true;
    return false;
}

// The choice dialog, run through the program's modal runner.
int Choose(const QString& Title, const QString& Options)
{
    // The options are separated by semicolons and the result counts them from 0; -1 also stands
    // for a dialog that could not be prepared.
    TDlgWybor& dlg = DlgWybor();
    if (!dlg.Prepare(Title, Options))
        return -1;
    return dlg.Finish(ShowModal(dlg));
}

} // namespace

// --------------------------------------------------------------- distances

void StartDistanceWithLabel()
{
    DropAreaLine();
    SetHintPanelText(QString());
    StartPickSegment(DistanceLabelPick, true);
}

void DistanceLabelPick(double X1, double Y1, double X2, double Y2)
{
    const double e = TerrainDistance(Cfg.Strefa65, X1, Y1, X2, Y2);
    // Distances under a thousandth get no label: two clicks on the same point give 0. The test
    // comes before the undo step, so such a pick leaves no empty step behind.
    if (e < 0.001 || !MapObjects)
        return;
    TUndoStep step;
    AddDistanceText(e, X1, Y1, X2, Y2);
}

// -------------------------------------------------------------- projection

void StartProjection(bool WithMeasures)
{
    DropAreaLine();
    // Both flags are cleared first, so the plain variant only shows values in the hint and a
    // given-up choice leaves nothing switched on.
    projection.Measures = projection.Points = false;
    if (WithMeasures) {
        const int r = Choose(QStringLiteral("Co ma być wstawiane na szkic"),
                                         QStringLiteral("Miary;Zrzutowane punkty;Miary i punkty"));
        if (r == -1)
            return;
        // Choice 0 inserts measures, 1 points and 2 both.
        projection.Points = r == 1 || r == 2;
        projection.Measures = r == 0 || r == 2;
    }
    SetHintPanelText(QStringLiteral("Kliknij początek i koniec linii rzutowania"));
    StartPickSegment(ProjectionLinePick, true);
}

void ProjectionLinePick(double XA, double YA, double XB, double YB)
{
    // Checked before anything is stored, so a refused pick leaves the earlier line unchanged.
    if (XA == XB && YA == YB) {
        ShowError(QStringLiteral("Punkty pokrywają się!"));
        return;
    }
    projection.XA = XA;
    projection.YA = YA;
    projection.XB = XB;
    projection.YB = YB;
    ShowBlueLine(XA, YA, XB, YB);
    const double length = TerrainDistance(Cfg.Strefa65, XA, YA, XB, YB);
    if (projection.Measures && MapObjects) {
        // The line and its two chainages are one step of the sketch.
        TUndoStep step;
        const double az = AzimuthOfSegment(XA, YA, XB, YB);
        AddChainageText(length, XB, YB, az, true, true);
        AddChainageText(0, XA, YA, az, true, false);
        AddAnnotationLine(XA, YA, XB, YB, 1);
    }
    SetHintPanelText(QStringLiteral("Długość linii = %1. Kliknij w punkt rzutowany").arg(FormatCoord(length)));
    // From here single clicks are expected, and each one is projected onto the line just stored
    // until another tool is chosen.
    StartPickPoint(ProjectionPointPick, true);
}

void ProjectionPointPick(double X, double Y)
{
    TProjection p;
    if (!ProjectOntoLine(projection.XA, projection.YA, projection.XB, projection.YB, X, Y, p))
        return;
    // Chainage and offset are computed on the plane and turned into terrain distances, both at the
    // start of the line, before they are shown or written.
    const double bt = PlaneToTerrainDistance(Cfg.Strefa65, p.Chainage, projection.XA, projection.YA);
    const double ct = PlaneToTerrainDistance(Cfg.Strefa65, p.Offset, projection.XA, projection.YA);
    SetHintPanelText(QStringLiteral("Bieżąca= %1 Domiar= %2").arg(FormatCoord(bt), FormatCoord(ct)));
    // The helper line is not kept anywhere, so it is drawn anew with each pick in case a redraw
    // has taken it away.
    ShowBlueLine(projection.XA, projection.YA, projection.XB, projection.YB);
    if (!MapObjects)
        return;
    // The measures and the projected point of one pick are one step.
    TUndoStep step;
    if (projection.Measures) {
        const double az = AzimuthOfSegment(projection.XA, projection.YA, projection.XB, projection.YB);
        AddChainageText(bt, p.FX, p.FY, az, p.Offset < 0, false);
        // The offset reads from the left side of the line towards the right.
        if (p.Offset < 0)
            AddOffsetText(ct, X, Y, p.FX, p.FY);
        else
            AddOffsetText(ct, p.FX, p.FY, X, Y);
        // A point on the line has no perpendicular to draw.
        if (std::fabs(ct) >= 0.001)
            AddAnnotationLine(p.FX, p.FY, X, Y, 1);
    }
    if (projection.Points)
        ProposeFreePoint(p.FX, p.FY, FormatCoord(p.FX), FormatCoord(p.FY), true, false);
}

// -------------------------------------------------------------------- area

namespace {

// The hatch the area tool shows is the tool's, never the line's: the line's
// own brush comes back however the question ends.
class HatchGuard {
public:
    // The brush is saved by the member initialisers before the body changes it. The guard holds
    // only a reference, so the line must outlive it.
    explicit HatchGuard(T_Line& Line)
        : line_(Line)
        , style_(Line.BrushStyle)
        , color_(Line.BrushColor)
    {
        line_.BrushStyle = lfDiagCross;
        DrawOnScreen(line_, false);
    }
    // Painting the hatch out would take the parcel's inside with it: the
    // picture is drawn anew with the line's own brush.
    ~HatchGuard()
    {
        // The brush must be restored before the redraw, or the map would be drawn with the hatch
        // still on.
        line_.BrushStyle = style_;
        line_.BrushColor = color_;
        RedrawFromMap();
    }
    HatchGuard(const HatchGuard&) = delete;
    HatchGuard& operator=(const HatchGuard&) = delete;

private:
    T_Line& line_;
    int style_;
    TColor color_;
};

} // namespace

void StartArea()
{
    DropAreaLine();
    bool any = false;
    // The count is read anew on each pass because a Yes adds a text to the same list; such a text
    // is then passed over by the type test.
    for (int i = 0; MapObjects && i < MapObjects->Count(); ++i) {
        T_Node* n = MapObjects->GetItems(i);
        if (n->TypeTag() != otLine || !n->Selected || !n->Showed())
            continue;
        auto* line = static_cast<T_Line*>(n);
        // Two points enclose no area, so such a line does not count as an outline either.
        if (line->Count() <= 2)
            continue;
        any = true;
        UserPrompt::Answer answer;
        {
            // The inner block ends the guard before the answer is acted on, so the hatch is gone
            // even when Cancel leaves the function.
            HatchGuard hatch(*line);
            // The absolute value makes the result independent of the direction in which the
            // outline runs.
            const double area = std::fabs(ReducedLineArea(*line));
            const QString text = QStringLiteral("Pole powierzchni: ") + FormatDecimals(2, area) + QStringLiteral(" m2")
                                 + QLatin1Char('\n') + QStringLiteral("Długość linii: ")
                                 + FormatDecimals(2, ReducedLineLength(*line)) + QStringLiteral(" m") + QLatin1Char('\n')
                                 + QStringLiteral("wstawić tekst z polem pow. w działkę?");
            answer = Prompt().AskYesNoCancel(text);
            if (answer == UserPrompt::Answer::Yes) {
                // The text goes to the mean of the vertices: for the corners (0,0), (10,0),
                // (10,10) and (0,10) both sums are 20, which gives (5,5).
                double sx = 0, sy = 0;
                for (int k = 0; k < line->Count(); ++k) {
                    const T_Real_Point p = line->GetPoint(k);
                    sx += p.X;
                    sy += p.Y;
                }
                TUndoStep step;
                auto* t = new T_Text(sx / line->Count(), sy / line->Count(), 0, HideBackgroundOff,
                                     Cfg.SymbolNumberFont, FormatArea(area), ActiveLayer, ActiveColor);
                t->Selected = true;
                MapObjects->Add(t);
                DrawOnScreen(*t, false);
            }
        }
        // Cancel also drops the lines still to come, while No goes on to the next one.
        if (answer == UserPrompt::Answer::Cancel)
            return;
    }
    // Picking point by point is offered only when no selected, visible line had enough points.
    if (any)
        return;
    if (!AskYesNo(QStringLiteral("Nie zaznaczyłeś żadnej obwodnicy, czy chcesz ją wskazać punkt po punkcie?"))) {
        ShowError(QStringLiteral("Najpierw zaznacz jakąś obwodnicę"));
        SelectArrowTool();
        return;
    }
    // Armed first: arming another tool ends the outline.
    StartPickPoint(AreaPointPick, true);
    // Starts without points; the first click also gives it its position.
    areaLine = std::make_unique<T_Line>(0, 0, 0, kBlue, 0, 1.3);
    areaLine->BrushStyle = lfDiagCross;
    areaLine->BrushColor = kBlue;
    SetHintPanelText(QStringLiteral("Klikaj w punkty obwodnicy"));
}

void AreaPointPick(double X, double Y)
{
    // A click arriving after the outline has ended has nothing to add to.
    if (!areaLine)
        return;
    if (areaLine->Count() == 0) {
        areaLine->X = X;
        areaLine->Y = Y;
    }
    areaLine->AddPoint(X, Y);
    // The new outline need not cover the old one's hatch.
    if (areaLine->Count() > 1)
        RedrawFromMap();
    DrawOnScreen(*areaLine, false);
    // Uses the unrounded area for the running display, whereas StartArea reports ReducedLineArea
    // for finished lines.
    SetHintPanelText(QStringLiteral("Pole = %1, dł.linii = %2, klikaj dalej")
                         .arg(FormatDecimals(2, std::fabs(ReducedLineAreaUnrounded(*areaLine))),
                              FormatDecimals(2, ReducedLineLength(*areaLine))));
}

const T_Line* AreaLine()
{
    return areaLine.get();
}

void EndAreaOutline()
{
    DropAreaLine();
}

// ------------------------------------------------------------------- angle

void StartAngle()
{
    DropAreaLine();
    SetHintPanelText(QStringLiteral("Kliknij w wierzchołek kąta (można włączyć przyciąganie)"));
    StartPickPoint(AngleVertexPick, true);
}

void AngleVertexPick(double X, double Y)
{
    angle.V = T_Real_Point{X, Y, 0};
    // A new vertex starts again at the smallest radius.
    angle.R = 5;
    SetHintPanelText(QStringLiteral("Kliknij punkt na lewym ramieniu kąta"));
    StartPickPoint(AngleLeftPick, true);
}

void AngleLeftPick(double X, double Y)
{
    angle.L = T_Real_Point{X, Y, 0};
    SetHintPanelText(QStringLiteral("Kliknij punkt na prawym ramieniu kąta"));
    StartPickPoint(AngleRightPick, true);
}

// No other pick is armed here, so each further click measures a new angle from the same vertex and
// left arm.
void AngleRightPick(double X, double Y)
{
    const T_Real_Point P{X, Y, 0};
    const double alpha = AngleAtPointRecords(angle.V, angle.L, P);
    // Both forms are needed: alpha in radians for drawing the annotation, a in the user's unit for
    // the texts.
    const double a = RadiansToAngle(Cfg.jk, alpha);
    SetHintPanelText(QString());
    if (AskYesNo(QStringLiteral("Kąt = %1. Wstawić opis kąta na rysunek?").arg(FormatDecimals(4, a)))) {
        if (MapObjects) {
            TUndoStep step;
            AddAngleAnnotation(angle.V.X, angle.V.Y, angle.L.X, angle.L.Y, P.X, P.Y, alpha, angle.R,
                               AngleLabel(Cfg.jk, a));
        }
        // The next angle at this vertex gets a wider arc, 5 and then 6, so the drawn arcs do not
        // lie on one another. A No leaves the radius as it is.
        angle.R += 1;
    }
    SetHintPanelText(
        QStringLiteral("Kąt = %1. Kliknij kolejny punkt (na prawym ramieniu kata)").arg(FormatDecimals(4, a)));
}

double AngleRadius()
{
    return angle.R;
}

// ------------------------------------------------------------------ circle

void Wpas3p()
{
    DropAreaLine();
    circle.Taken = 0;
    SetHintPanelText(QStringLiteral("Kliknij w pierwszy punkt łuku (można włączyć przyciąganie)"));
    StartPickPoint(CirclePick, true);
}

void CirclePick(double X, double Y)
{
    // The same function receives all three clicks and tells them apart by the count.
    if (circle.Taken == 0) {
        circle.P1 = T_Real_Point{X, Y, 0};
        circle.Taken = 1;
        SetHintPanelText(QStringLiteral("Kliknij drugi punkt łuku"));
        return;
    }
    if (circle.Taken == 1) {
        circle.P2 = T_Real_Point{X, Y, 0};
        circle.Taken = 2;
        SetHintPanelText(QStringLiteral("Kliknij trzeci punkt łuku"));
        return;
    }
    // Reset before any of the returns below, so the next click can only be a first point.
    circle.Taken = 0;
    const T_Real_Point& p1 = circle.P1;
    const T_Real_Point& p2 = circle.P2;
    double xc = 0, yc = 0;
    // The centre is where the perpendicular bisectors of the two chords cross. For (0,0), (10,0)
    // and (10,10) they pass through (5,0) and (10,5) and meet at (5,5), giving R = 7.07. Points on
    // one straight line have parallel bisectors and no centre, and the tool ends.
    if (!IntersectLinesByAngles(xc, yc, (p1.X + p2.X) / 2, (p1.Y + p2.Y) / 2,
                                AzimuthOfSegment(p1.X, p1.Y, p2.X, p2.Y) + std::numbers::pi / 2,
                                (p2.X + X) / 2, (p2.Y + Y) / 2,
                                AzimuthOfSegment(p2.X, p2.Y, X, Y) + std::numbers::pi / 2)) {
        SelectArrowTool();
        return;
    }
    const double r = PointDistance(p1.X, p1.Y, xc, yc);
    if (!AskYesNo(QStringLiteral("Współrzędne środka: xs=%1 ys=%2 R=%3, wstawić środek na mapę?")
                      .arg(FormatDecimals(2, xc), FormatDecimals(2, yc), FormatDecimals(2, r)))) {
        SelectArrowTool();
        return;
    }
    // A cancelled point ends the tool like a No, whereas an accepted one leaves the pick armed for
    // the next circle.
    if (!ProposeFreePoint(xc, yc, FormatDecimals(3, xc), FormatDecimals(3, yc), false)) {
        SelectArrowTool();
        return;
    }
    SetHintPanelText(QStringLiteral("Kliknij w pierwszy punkt łuku (można włączyć przyciąganie)"));
}

// ------------------------------------------------------ distance from line

void StartPerpOffset()
{
    DropAreaLine();
    SetHintPanelText(QStringLiteral("Kliknij w punkt, potem w linię"));
    SetToolMode(tmPerpOffset);
}

void PerpOffsetMouseDown(int X, int Y, Qt::MouseButton Button)
{
    if (Button == Qt::RightButton || !MapViewport || !MapObjects)
        return;
    // The axes change places: the vertical screen position gives the terrain X and the horizontal
    // one the terrain Y.
    T_Real_Point click{MapViewport->v2tx(Y), MapViewport->v2ty(X), 0};
    if (!perp.Fixed) {
        T_Free_Point* aux = nullptr;
        // The first click must snap to something; otherwise it is ignored and the tool goes on
        // waiting.
        if (!MapObjects->CheckSnap(click, aux))
            return;
        perp.P = click;
        // The helper segment starts with no length, so the first mouse move has a valid segment to
        // take off.
        perp.End = click;
        perp.Fixed = true;
        return;
    }
    // The tolerances are 4 and 5 view units turned into terrain lengths, so lines are as easy to
    // hit at one zoom as at another.
    const double grow = MapViewport->v2t(4);
    const double near = MapViewport->v2t(5);
    std::vector<int> candidates;
    // The index gives only candidates within the two tolerances together; the extent and segment
    // tests below decide.
    IndexCandidatesAt(click.X, click.Y, grow + near, candidates);
    for (int i : candidates) {
        T_Node* n = MapObjects->GetItems(i);
        if (n->TypeTag() != otLine || !n->Showed())
            continue;
        auto* line = static_cast<T_Line*>(n);
        if (!line->inExtends(click.X, click.Y, grow))
            continue;
        for (int k = 0; k + 1 < line->Count(); ++k) {
            const T_Real_Point a = line->GetPoint(k), b = line->GetPoint(k + 1);
            // Working copies, so the click itself stays unchanged for the tests of the following
            // segments.
            double hx = click.X, hy = click.Y;
            if (!PointOnSegment(hx, hy, a.X, a.Y, b.X, b.Y, near))
                continue;
            // The foot on the segment's straight line, beyond its ends too.
            double fx = perp.P.X, fy = perp.P.Y;
            // The point goes in through fx and fy and the foot comes out in them. For the point
            // (5,3) and the segment (0,0)-(2,0) the foot is (5,0), past the segment's end.
            FootOfPerpendicular(fx, fy, a.X, a.Y, b.X, b.Y);
            const T_Real_Point foot{fx, fy, 0};
            // Drawing the same segment twice removes it. After a viewport change the old one is no
            // longer in the picture, and drawing it again would make it appear.
            if (!MapViewport->ViewportChanged)
                XorSegment(perp.P, perp.End);
            XorSegment(perp.P, foot);
            SetHintPanelText(QStringLiteral("Odległość") + QStringLiteral(" = ")
                             + FormatCoord(TerrainDistance(Cfg.Strefa65, perp.P.X, perp.P.Y, fx, fy)));
            // The same segment a second time takes the perpendicular off the screen again; the
            // hint and Foot keep the result.
            XorSegment(perp.P, foot);
            perp.Foot = foot;
            // The next click chooses a new point. A click that hits no line does not get here, so
            // the point stays fixed and the user can try again.
            perp.Fixed = false;
            return;
        }
    }
}

void PerpOffsetMouseMove(int X, int Y)
{
    if (!perp.Fixed || !MapViewport)
        return;
    if (!MapViewport->ViewportChanged)
        XorSegment(perp.P, perp.End);
    // The segment drawn below belongs to the present picture, so the next move has to take it off
    // again.
    MapViewport->ViewportChanged = false;
    perp.End = T_Real_Point{MapViewport->v2tx(Y), MapViewport->v2ty(X), 0};
    XorSegment(perp.P, perp.End);
}

bool PerpOffsetFixed(T_Real_Point& Point)
{
    // Point is left untouched when no point is fixed.
    if (perp.Fixed)
        Point = perp.P;
    return perp.Fixed;
}

T_Real_Point PerpOffsetFoot()
{
    // Keeps the last measured foot until another one is measured or ResetMeasTools clears it.
    return perp.Foot;
}

// ---------------------------------------------------------------- division

void StartDivision(bool FromPoint)
{
    DropAreaLine();
    // The outline remains an object of the map and is only borrowed here, which is why the pick
    // below has to check it again.
    T_Line* outline = DivisionOutline();
    if (!outline) {
        ShowError(QStringLiteral("Najpierw zaznacz jakąś zamkniętą obwodnicę"));
        SelectArrowTool();
        return;
    }
    OrientForDivision(*outline);
    TDivisionState& state = DivisionState();
    state.Outline = outline;
    state.Step = 100;
    if (FromPoint) {
        SetHintPanelText(QStringLiteral("Kliknij punkt zaczepienia linii podziałowej"));
        if (MainForm)
            MainForm->SetSnapLevel(true, true);
        // The click only stores the point through which the dividing line passes; from then on the
        // tmDivisionPoint mode takes over.
        StartPickPoint(
            [](double X, double Y) {
                TDivisionState& s = DivisionState();
                s.X1 = X;
                s.Y1 = Y;
                SetHintPanelText(QStringLiteral("Przesuwaj linię podziału"));
                SetToolMode(tmDivisionPoint);
            },
            true);
        return;
    }
    SetHintPanelText(QStringLiteral("Kliknij 2 punkty wyznaczające kierunek cięcia"));
    StartPickSegment(
        [outline](double X1, double Y1, double X2, double Y2) {
            // The outline may have left the map since the button was pressed.
            if (!InMap(outline)) {
                SelectArrowTool();
                return;
            }
            const int r = Choose(QStringLiteral("Wybór kierunku cięcia"),
                                             QStringLiteral("Równolegle do linii;Prostopadle do linii"));
            if (r == 1) {
                // The second point is replaced by one at 100 along the azimuth less a right angle,
                // which turns the direction across the picked line. Picks (0,0) and (50,0) have
                // azimuth 0 and give the new end (0,-100).
                const double e = AzimuthOfSegment(X1, Y1, X2, Y2) - std::numbers::pi / 2;
                X2 = X1 + 100 * std::cos(e);
                Y2 = Y1 + 100 * std::sin(e);
            }
            // The table is prepared before the mode is set, so the tool that moves the line finds
            // it ready.
            PrepareDivisionTable(DivisionState(), *outline, X1, Y1, X2, Y2);
            SetHintPanelText(QStringLiteral("Przesuwaj linię podziału"));
            SetToolMode(tmDivisionLine);
        },
        true);
}

// ----------------------------------------------------------------- install

void InstallMeasTools()
{
    ToolRoutines()[tmPerpOffset] = {
        [](int X, int Y, Qt::MouseButton Button, TShiftState) { PerpOffsetMouseDown(X, Y, Button); },
        [](int X, int Y, TShiftState) { PerpOffsetMouseMove(X, Y); }, nullptr, nullptr};
    // The area measured point by point shows its hatched outline only while
    // it is the tool: whatever takes its place (a button, a menu command, a
    // code of the K-1 browser, the pointer) takes the outline away with it.
    // The measurement arms its pick before it makes the outline.
    AddToolModeChangeHook([](unsigned char) { EndAreaOutline(); });
}

void ResetMeasTools()
{
    // Frees the outline directly instead of through DropAreaLine, so no redraw is started here.
    // The other states return to their defaults, the angle radius to 5.
    areaLine.reset();
    projection = {};
    angle = {};
    circle = {};
    perp = {};
}
