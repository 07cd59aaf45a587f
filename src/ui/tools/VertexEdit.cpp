#include "ui/tools/VertexEdit.h"

#include "document/io/Format.h"
#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/LineReduction.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "document/render/PickPixels.h"
#include "document/render/View.h"
#include "ui/tools/LineTool.h"
#include "ui/MapWindow.h"
#include "ui/buttons/SpeedButton.h"
#include "ui/picking/ObjectIndex.h"
#include "ui/picking/PickServices.h"
#include "ui/WindowHelpers.h"

#include <cmath>
#include <vector>

namespace {

// Hover searches at most once per this many days.
constexpr double kHoverThrottle = 0.0000010;
// A drag released sooner than this (days) after the press is taken back.
constexpr double kFlick = 0.000003;

struct TVertexEditState {
    bool InsertMode = false;
    // Ours only while the object list keeps it as the edited line.
    T_Line* EditLine = nullptr;
    int EditVertex = -1;
    T_Real_Point LastPoint;
    double PressTime = 0;
    bool FirstMove = true;
    bool Constrained = false;
    double HoverTime = -1;
    // What is on the screen: the hover marks, the line as its outline.
    bool MarksShown = false;
    bool OutlineShown = false;
    bool Pressed = false;
    // The vertex before the press (relative), the undo level the drag's
    // own step ended at, and the modified flag before the drag.
    T_Line_Point Before;
    unsigned DragLevel = 0;
    bool ModifiedBeforeDrag = false;
};

TVertexEditState s;

void Forget()
{
    if (s.EditLine && EditedLine == s.EditLine)
        EditedLine = nullptr;
    s.EditLine = nullptr;
    s.EditVertex = -1;
    s.MarksShown = false;
    s.OutlineShown = false;
}

// Before each routine: a line deleted meanwhile is forgotten (the object
// list drops it as the edited line when it leaves the map), and a full
// redraw has wiped every mark.
void Sync()
{
    if (s.EditLine && EditedLine != s.EditLine) {
        s.EditLine = nullptr;
        s.EditVertex = -1;
        s.MarksShown = false;
        s.OutlineShown = false;
    }
    if (s.EditLine && s.EditVertex >= s.EditLine->Count())
        s.EditVertex = -1;
}

bool Redrawn()
{
    return MapViewport && MapViewport->ViewportChanged;
}

void ToggleMarks()
{
    if (!s.EditLine || s.EditVertex < 0 || !MapViewport)
        return;
    XorHighlightLine(*s.EditLine, 1);
    const T_Real_Point p = s.EditLine->GetPoint(s.EditVertex);
    XorVertexMark(MapViewport->t2vy(p.Y), MapViewport->t2vx(p.X));
}

void HideMarks()
{
    if (s.MarksShown && !Redrawn())
        ToggleMarks();
    s.MarksShown = false;
}

void Outline(bool On)
{
    if (!s.EditLine || !MapViewport || On == s.OutlineShown)
        return;
    s.OutlineShown = On;
    s.EditLine->SetDrawShapeMode(true);
    s.EditLine->DrawShape(*MapViewport);
    RepaintPaper();
}

// The vertex at the same place as Vertex on a closed line (its other end),
// -1 for none.
int TwinOf(const T_Line& Line, int Vertex)
{
    if (!Line.Closed())
        return -1;
    const int n = Line.Count();
    if (Vertex == 0)
        return n - 1;
    if (Vertex == n - 1)
        return 0;
    return -1;
}

// The vertex next to an end vertex of an open line, -1 otherwise.
int EndNeighbour(const T_Line& Line, int Vertex)
{
    const int n = Line.Count();
    if (n < 2 || Line.Closed())
        return -1;
    if (Vertex == 0)
        return 1;
    if (Vertex == n - 1)
        return n - 2;
    return -1;
}

void SetEditVertex(const T_Line_Point& P)
{
    // Asked before the move, which opens the line until the twin follows.
    const int twin = TwinOf(*s.EditLine, s.EditVertex);
    s.EditLine->SetVertex(s.EditVertex, P);
    if (twin >= 0)
        s.EditLine->SetVertex(twin, P);
}

// The sides of the outline that meet the edited vertex (and its twin),
// drawn once more with the not-XOR pen: before a step this takes them off,
// after it puts them back, exactly as drawing the whole outline twice
// would, at the cost of two sides instead of the whole line.
void XorSidesAround()
{
    if (!s.OutlineShown || !MapViewport)
        return;
    const T_Line& line = *s.EditLine;
    const int n = line.Count(), i = s.EditVertex;
    std::vector<T_Line_Point> sides;
    if (TwinOf(line, i) >= 0) {
        sides = {line.Vertex(n - 2), line.Vertex(n - 1), line.Vertex(1)};
    } else {
        if (i > 0)
            sides.push_back(line.Vertex(i - 1));
        sides.push_back(line.Vertex(i));
        if (i + 1 < n)
            sides.push_back(line.Vertex(i + 1));
    }
    T_Line part(line.X, line.Y, line.LayerNumber, line.PColor, line.LineCode, line.Width);
    part.SetVertices(std::move(sides));
    part.SetDrawShapeMode(true);
    part.DrawShape(*MapViewport);
    RepaintPaper();
}

void Reshaped()
{
    s.EditLine->SetExtends();
    T_Object_List::Reshaped(*s.EditLine);
}

void Hover(int X, int Y)
{
    if (!MapViewport || !MapObjects)
        return;
    const double now = ToolNow();
    if (s.HoverTime >= 0 && now >= s.HoverTime && now - s.HoverTime < kHoverThrottle)
        return;
    s.HoverTime = now;
    if (Redrawn()) {
        s.MarksShown = false;
        s.OutlineShown = false;
        MapViewport->ViewportChanged = false;
    }
    const TVertexHit hit = NearestVertexAt(X, Y, false);
    T_Line* best = hit.Line;
    const int bestVertex = hit.Vertex;
    if (!best || (best == s.EditLine && bestVertex == s.EditVertex && s.MarksShown))
        return;
    HideMarks();
    s.EditLine = best;
    s.EditVertex = bestVertex;
    EditedLine = best;
    ToggleMarks();
    s.MarksShown = true;
}

void Drag(int X, int Y, TShiftState Shift)
{
    if (!UndoList || !MapViewport)
        return;
    const T_Real_Point c = PaperToTerrain(X, Y);
    if (Redrawn()) {
        // The redraw drew the line as it stands; from here on its outline.
        s.OutlineShown = false;
        MapViewport->ViewportChanged = false;
        DrawOnScreen(*s.EditLine, true);
    }
    Outline(true);
    UndoList->BeginUndo();
    XorSidesAround();
    if (s.FirstMove) {
        s.ModifiedBeforeDrag = MapModified;
        UndoList->Add(s.EditLine, udModify);
        s.FirstMove = false;
    }
    T_Line_Point v = s.EditLine->Vertex(s.EditVertex);
    const int n = EndNeighbour(*s.EditLine, s.EditVertex);
    if ((Shift.Keys & (Qt::ControlModifier | Qt::ShiftModifier)) && n >= 0) {
        // The end vertex slides along the extension of its end segment.
        const T_Line_Point& nv = s.EditLine->Vertex(n);
        const double a1 = VectorAngle(v.y - nv.y, v.x - nv.x);
        const double a2 = VectorAngle(c.Y - s.LastPoint.Y, c.X - s.LastPoint.X);
        const double d = std::cos(a2 - a1) * PointDistance(s.LastPoint.X, s.LastPoint.Y, c.X, c.Y);
        v.x += d * std::cos(a1);
        v.y += d * std::sin(a1);
        s.Constrained = true;
    } else {
        v.x += c.X - s.LastPoint.X;
        v.y += c.Y - s.LastPoint.Y;
        s.Constrained = false;
    }
    SetEditVertex(v);
    Reshaped();
    XorSidesAround();
    s.LastPoint = c;
    UndoList->EndUndo();
    s.DragLevel = UndoList->UndoLevel;
    if (s.EditLine->Closed()) {
        SetHintPanelText(QStringLiteral("Pole = ") + FormatDecimals(2, std::fabs(ReducedLineAreaUnrounded(*s.EditLine)))
                         + QStringLiteral(" m2 Obwód = ") + FormatDecimals(2, ReducedLineLength(*s.EditLine))
                         + QStringLiteral(" m"));
    }
}

// Takes back the drag's own step, and nothing else: a press that recorded
// nothing leaves earlier steps alone.
void TakeBackDrag()
{
    if (s.FirstMove || !UndoList || UndoList->UndoLevel != s.DragLevel)
        return;
    UndoList->Undo();
    UndoList->ClearRedo();
    MapModified = s.ModifiedBeforeDrag;
    // Undo put the line's earlier copy back in place of the object we had.
    Forget();
}

} // namespace

void StartVertexEdit(bool InsertMode)
{
    FinishDrawnLine();
    SetToolMode(tmVertexEdit);
    s.InsertMode = InsertMode;
}

T_Line* VertexEditLine()
{
    Sync();
    return s.EditLine;
}

int VertexEditVertex()
{
    Sync();
    return s.EditLine ? s.EditVertex : -1;
}

int FindOrInsertVertex(T_Line& Line, double X, double Y)
{
    if (!MapViewport || Line.Count() < 2)
        return -1;
    const double t = MapViewport->v2t(5);
    for (int i = 0; i + 1 < Line.Count(); ++i) {
        const T_Real_Point a = Line.GetPoint(i), b = Line.GetPoint(i + 1);
        if (PointDistance(a.X, a.Y, X, Y) <= t)
            return i;
        if (PointDistance(b.X, b.Y, X, Y) <= t)
            return i + 1;
        double px = X, py = Y;
        if (!PointOnSegment(px, py, a.X, a.Y, b.X, b.Y, t))
            continue;
        DrawOnScreen(Line, true);
        if (UndoList)
            UndoList->Add(&Line, udModify);
        Line.InsertVertex(i + 1, T_Line_Point(px - Line.X, py - Line.Y));
        Line.SetExtends();
        T_Object_List::Reshaped(Line);
        MapModified = true;
        DrawOnScreen(Line, false);
        RepaintPaper();
        return i + 1;
    }
    return -1;
}

void VertexEditMouseDown(int X, int Y, Qt::MouseButton Button, TShiftState)
{
    if (Button != Qt::LeftButton || !MapViewport)
        return;
    Sync();
    if (Redrawn()) {
        s.MarksShown = false;
        s.OutlineShown = false;
        MapViewport->ViewportChanged = false;
    }
    s.Pressed = true;
    s.FirstMove = true;
    s.PressTime = ToolNow();
    s.LastPoint = PaperToTerrain(X, Y);
    HideMarks();
    if (s.EditLine && s.InsertMode)
        s.EditVertex = FindOrInsertVertex(*s.EditLine, s.LastPoint.X, s.LastPoint.Y);
    if (s.EditLine) {
        DrawOnScreen(*s.EditLine, true);
        Outline(true);
    }
    if (s.EditLine && s.EditVertex >= 0)
        s.Before = s.EditLine->Vertex(s.EditVertex);
    s.PressTime = ToolNow();
    s.Constrained = false;
}

void VertexEditMouseMove(int X, int Y, TShiftState Shift)
{
    Sync();
    if (!(Shift.Buttons & Qt::LeftButton)) {
        Hover(X, Y);
        return;
    }
    if (s.Pressed && s.EditLine && s.EditVertex >= 0)
        Drag(X, Y, Shift);
}

void VertexEditMouseUp(int, int, Qt::MouseButton Button)
{
    if (Button != Qt::LeftButton)
        return;
    Sync();
    const bool pressed = s.Pressed;
    s.Pressed = false;
    SetHintPanelText(QString());
    if (Redrawn()) {
        s.OutlineShown = false;
        MapViewport->ViewportChanged = false;
    }
    if (!pressed || !s.EditLine || s.EditVertex < 0) {
        if (s.EditLine && s.OutlineShown) {
            Outline(false);
            DrawOnScreen(*s.EditLine, false);
            RepaintPaper();
        }
        s.FirstMove = true;
        return;
    }
    const bool dragged = !s.FirstMove;
    if (dragged && ToolNow() - s.PressTime < kFlick) {
        Outline(false);
        TakeBackDrag();
        Forget();
        s.FirstMove = true;
        RepaintPaper();
        return;
    }
    Outline(false);
    T_Line& line = *s.EditLine;
    T_Real_Point p = line.GetPoint(s.EditVertex);
    T_Real_Point n{};
    const int ni = s.Constrained ? EndNeighbour(line, s.EditVertex) : -1;
    if (ni >= 0)
        n = line.GetPoint(ni);
    bool changed = dragged;
    const bool snapDown = MainForm && MainForm->SnapBtn->Down();
    const bool otherSnaps = MainForm
                            && (MainForm->SnapLineBtn->Down() || MainForm->SnapIntersectionBtn->Down()
                                || MainForm->SnapGridBtn->Down());
    if ((dragged && snapDown) || otherSnaps) {
        // The vertex must not catch itself, nor the sides that meet it.
        SnapExclusion() = {&line, s.EditVertex, TwinOf(line, s.EditVertex)};
        // The dropped point, before any snap moves it: with the end
        // neighbour it fixes the extension the vertex slid along.
        const T_Real_Point along = p;
        const bool snapped = CheckSnap(p);
        if (snapped && ni >= 0 && MainForm->SnapLineBtn->Down() && MapObjects) {
            // Converges on the crossing of the end segment's extension with
            // the line caught.
            for (int round = 0; round < 10; ++round) {
                MapObjects->Snap_Line_Point(p, 2, true);
                FootOfPerpendicular(p.X, p.Y, n.X, n.Y, along.X, along.Y);
            }
        }
        SnapExclusion() = {};
        if (!snapped) {
            // Dropped where nothing holds it: the vertex goes back.
            if (dragged) {
                TakeBackDrag();
            }
            if (s.EditLine) {
                SetEditVertex(s.Before);
                Reshaped();
                DrawOnScreen(*s.EditLine, false);
            }
            Forget();
            s.FirstMove = true;
            RepaintPaper();
            return;
        }
        const T_Line_Point moved(p.X - line.X, p.Y - line.Y);
        if (!(moved == line.Vertex(s.EditVertex))) {
            // A click that the snap moves is a change of its own.
            if (!dragged && UndoList) {
                UndoList->Add(&line, udModify);
            }
            SetEditVertex(moved);
            Reshaped();
            changed = true;
        }
    }
    DrawOnScreen(line, false);
    if (line.Closed())
        SetZoomPanelText(QStringLiteral("Pole = ") + FormatDecimals(2, std::fabs(ReducedLineAreaUnrounded(line)))
                         + QStringLiteral(" m2"));
    if (changed)
        MapModified = true;
    s.FirstMove = true;
    s.EditVertex = -1;
    RepaintPaper();
}

void VertexEditMouseLeave()
{
    Sync();
    if (s.Pressed || !s.EditLine || s.EditVertex < 0)
        return;
    HideMarks();
    s.EditVertex = -1;
}

void InstallVertexEditTool()
{
    ToolRoutines()[tmVertexEdit] = {VertexEditMouseDown, VertexEditMouseMove, VertexEditMouseUp,
                                    VertexEditMouseLeave};
}

void ResetVertexEditTool()
{
    s = {};
}
