/*
 * Draws a polyline on the map press by press and carries the commands that extend, trim, close,
 * finish or give it up. The state record s holds the line, its last vertex and what is on the
 * screen now. The first press puts the line into the map with undo off, later presses append to
 * it, and RecordLine() turns the result into one undo step, while DropLine() takes it out again.
 * The rubber line and the outline are drawn and wiped by the same call, so the handlers run
 * Sync(), hide the marks, change the line and then show them again.
 */
#include "ui/tools/LineTool.h"

#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/LineReduction.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "platform/UserPrompt.h"
#include "platform/NumberMessage.h"
#include "ui/picking/Cursors.h"
#include "ui/tools/LpopDlg.h"
#include "ui/WindowHelpers.h"
#include "ui/MapWindow.h"
#include "ui/ModalDialog.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/picking/PickServices.h"

#include <cmath>

namespace {

// Snap previews at most once per this many days.
constexpr double kPreviewThrottle = 0.000001;

struct TLineState {
    // The line is ours only while the object list keeps it as the edited
    // line: the list forgets it the moment the line leaves the map.
    T_Line* Line = nullptr;
    // False with Line still set after CloseDrawnLine(): the closed line stays the edited one, but
    // the next press starts a new line.
    bool InProgress = false;
    // The two ends of the rubber line. Neither may change while RubberShown is true, since wiping
    // redraws the same segment.
    T_Real_Point LastVertex, RubberEnd;
    // What is on the screen now; a full redraw wipes both.
    bool RubberShown = false;
    bool OutlineShown = false;
    // A negative x means that no mark is shown.
    QPoint SnapMarkPixel{-1, -1};
    double SnapMarkTime = -1;
    // The modified flag before the line went into the map, for a line
    // that is given up.
    bool ModifiedBefore = false;
    TLineButton Button = LineBtn;
};

TLineState s;

// Compares the pointers without following s.Line, which may already be gone from the map. It drops
// the shown flags without drawing, so call it before any use of s.Line.
T_Line* Live()
{
    if (s.Line && EditedLine != s.Line) {
        s.Line = nullptr;
        s.InProgress = false;
        s.RubberShown = false;
        s.OutlineShown = false;
    }
    return s.Line;
}

// A full redraw took every mark off the screen.
void NoteRedraw()
{
    // Without this, the next hide would draw a second time over a clean picture and leave a ghost
    // line. Clearing ViewportChanged makes each redraw count once.
    if (MapViewport && MapViewport->ViewportChanged) {
        s.RubberShown = false;
        s.OutlineShown = false;
        s.SnapMarkPixel = QPoint(-1, -1);
        MapViewport->ViewportChanged = false;
    }
}

void Sync()
{
    Live();
    NoteRedraw();
}

// A call that asks for the present state does nothing, so hiding twice is harmless.
void Rubber(bool On)
{
    if (On == s.RubberShown)
        return;
    s.RubberShown = On;
    XorRubberPolyline({s.LastVertex, s.RubberEnd});
}

// DrawShape() runs alike for showing and hiding. The vertices must therefore be the same at both
// calls: hide before a change, show after it.
void Outline(bool On)
{
    if (!s.Line || On == s.OutlineShown || !ToolView())
        return;
    s.OutlineShown = On;
    s.Line->SetDrawShapeMode(true);
    s.Line->DrawShape(*MapViewport);
    RepaintPaper();
}

void Reshaped()
{
    s.Line->SetExtends();
    T_Object_List::Reshaped(*s.Line);
}

void AppendVertex(const T_Real_Point& P)
{
    s.Line->AddPoint(P.X, P.Y);
    Reshaped();
}

// The line leaves the map without a trace in the undo list.
void DropLine()
{
    if (!s.Line)
        return;
    // Undo is off because the insertion was not recorded either; a recorded removal would have no
    // matching step.
    if (UndoList)
        UndoList->UndoOff();
    MapObjects->Remove(s.Line);
    if (UndoList)
        UndoList->UndoOn();
    delete s.Line;
    s.Line = nullptr;
    EditedLine = nullptr;
    MapModified = s.ModifiedBefore;
}

// The finished line becomes one undo step.
void RecordLine()
{
    // The line has been in the map since the first press, so this records an insertion already
    // made, now with its final vertices.
    if (UndoList && s.Line)
        UndoList->Add(s.Line, udInsert);
    MapModified = true;
}

bool ReadNumber(const QString& Text, double& Value)
{
    if (ReadTypedReal(Text, Value))
        return true;
    ShowError(BadRealNumberMessage());
    return false;
}

// One number from an input box; false when the box was cancelled or left
// empty, or the text is no number (said).
bool AskNumber(const QString& Caption, const QString& Prompt_, double& Value)
{
    QString text;
    if (!Prompt().InputQuery(Caption, Prompt_, text) || text.trimmed().isEmpty())
        return false;
    return ReadNumber(text, Value);
}

} // namespace

void RunNextPointDialog()
{
    TLpopDlg& dlg = LpopDlg();
    if (!dlg.Prepare())
        return;
    if (ShowModal(dlg) != QDialog::Accepted)
        return;
    AddVertexByLengthAndAngle(dlg.Input());
}

TLineButton& LinePanelButton()
{
    return s.Button;
}

void StartLineTool()
{
    SetToolMode(tmLine);
    if (MainForm)
        MainForm->SetPaperCursor(crLine);
}

// Not-xor drawing is its own inverse: the same points drawn again restore the pixels. The guard's
// block ends before the repaint, so the pen is already restored by then.
void XorRubberPolyline(const std::vector<T_Real_Point>& Points)
{
    T_Viewport* v = ToolView();
    if (!v || Points.size() < 2)
        return;
    {
        TViewportStateGuard guard(*v, TViewportStateGuard::Pen);
        TCanvas& c = *v->Canvas;
        c.Pen.Mode = pmNotXor;
        c.Pen.Color = clBlack;
        c.Pen.Style = psSolid;
        c.Pen.Width = 1;
        for (std::size_t i = 0; i + 1 < Points.size(); ++i) {
            T_Real_Point a = Points[i], b = Points[i + 1];
            if (!T_Line::Visible(*v, a, b))
                continue;
            // Map Y runs across the screen and map X along its height, hence the swapped order.
            c.MoveTo(v->t2vy(a.Y), v->t2vx(a.X));
            c.LineTo(v->t2vy(b.Y), v->t2vx(b.X));
        }
    }
    RepaintPaper();
}

T_Line* DrawnLine()
{
    return Live();
}

bool LineInProgress()
{
    return Live() && s.InProgress;
}

int DrawnLineVertexCount()
{
    return Live() ? s.Line->Count() : 0;
}

// Keeps its value after a line has ended, so check LineInProgress() first.
T_Real_Point DrawnLineLastVertex()
{
    return s.LastVertex;
}

T_Real_Point DrawnLineRubberEnd()
{
    return s.RubberEnd;
}

// With fewer than two vertices there is no previous side to be square to, and the cursor point is
// returned as it is. The axis-parallel cases come first: they give exact coordinates, and they
// catch P equal to L, which would divide by 0 below.
T_Real_Point ConstrainedRubberEnd(const T_Real_Point& C)
{
    const T_Real_Point L = s.LastVertex;
    const int n = DrawnLineVertexCount();
    if (s.Button == VHLineBtn) {
        if (std::fabs(C.Y - L.Y) >= std::fabs(C.X - L.X))
            return {L.X, C.Y, 0};
        return {C.X, L.Y, 0};
    }
    if (s.Button == LineBtn || n < 2)
        return C;
    const T_Real_Point P = s.Line->GetPoint(n - 2);
    if (P.X == L.X)
        return {C.X, L.Y, 0};
    if (P.Y == L.Y)
        return {L.X, C.Y, 0};
    // Along the normal of the previous segment through L.
    const double dx = -(P.Y - L.Y), dy = P.X - L.X;
    // Projects the cursor on the normal. For P (0,0), L (3,4) and C (7,4) the normal is (4,-3), t
    // = 16/25 = 0.64 and the end is (5.56, 2.08).
    const double t = ((C.X - L.X) * dx + (C.Y - L.Y) * dy) / (dx * dx + dy * dy);
    return {L.X + t * dx, L.Y + t * dy, 0};
}

void LineMouseDown(int X, int Y, Qt::MouseButton Button, TShiftState)
{
    if (Button != Qt::LeftButton || !MapObjects || !MapViewport)
        return;
    Sync();
    T_Real_Point c = PaperToTerrain(X, Y);
    if (!CheckSnap(c))
        return;
    if (!LineInProgress()) {
        auto* line = new T_Line(c.X, c.Y, ActiveLayer, ActiveColor, ActiveLineCode, ActiveWidth);
        line->AddPoint(c.X, c.Y);
        // Read before the line goes into the map, so that DropLine() can put the flag back.
        s.ModifiedBefore = MapModified;
        if (UndoList)
            UndoList->UndoOff();
        MapObjects->Add(line);
        if (UndoList)
            UndoList->UndoOn();
        // Must name the same line as s.Line, or the next Live() forgets it.
        EditedLine = line;
        s.Line = line;
        s.InProgress = true;
        s.LastVertex = s.RubberEnd = {c.X, c.Y, 0};
        s.RubberShown = false;
        s.OutlineShown = false;
        Outline(true);
        return;
    }
    const T_Real_Point e = ConstrainedRubberEnd(c);
    // A second press on the last vertex (a double click) makes no side of
    // length 0.
    if (e.X == s.LastVertex.X && e.Y == s.LastVertex.Y)
        return;
    // Hidden while LastVertex still holds the old point. The new rubber line appears with the next
    // mouse move.
    Rubber(false);
    Outline(false);
    AppendVertex(e);
    Outline(true);
    s.LastVertex = s.RubberEnd = e;
}

void ShowSnapPreview(int X, int Y)
{
    const double now = ToolNow();
    // The limit is about 0.086 s. A clock set back does not block the preview, because now is then
    // below SnapMarkTime.
    if (s.SnapMarkTime >= 0 && now >= s.SnapMarkTime && now - s.SnapMarkTime < kPreviewThrottle)
        return;
    s.SnapMarkTime = now;
    if (!MapViewport || !MapObjects)
        return;
    if (s.SnapMarkPixel.x() >= 0)
        XorVertexMark(s.SnapMarkPixel.x(), s.SnapMarkPixel.y());
    s.SnapMarkPixel = QPoint(-1, -1);
    T_Real_Point p = PaperToTerrain(X, Y);
    if (MapObjects->CalcSnapPoint(p)) {
        s.SnapMarkPixel = QPoint(MapViewport->t2vy(p.Y), MapViewport->t2vx(p.X));
        XorVertexMark(s.SnapMarkPixel.x(), s.SnapMarkPixel.y());
    }
}

void LineMouseMove(int X, int Y)
{
    if (!MapViewport)
        return;
    Sync();
    if (Cfg.ShowSnap)
        ShowSnapPreview(X, Y);
    if (!LineInProgress())
        return;
    // Wipes the segment to the old end before RubberEnd moves.
    Rubber(false);
    s.RubberEnd = ConstrainedRubberEnd(PaperToTerrain(X, Y));
    Rubber(true);
}

// The main popup menu is put back even when no line is in progress.
void FinishDrawnLine()
{
    if (MainForm)
        MainForm->PopupMenu = MainForm->MainPopupMenu;
    Sync();
    if (!LineInProgress())
        return;
    s.InProgress = false;
    Rubber(false);
    Outline(false);
    if (s.Line->Count() < 2) {
        // A single point is no line.
        DropLine();
        return;
    }
    Reshaped();
    DrawOnScreen(*s.Line, false);
    RepaintPaper();
    RecordLine();
    s.Line = nullptr;
    EditedLine = nullptr;
}

// Drops the line whatever its vertex count, whereas FinishDrawnLine() keeps one of two or more.
void ResignDrawnLine()
{
    Sync();
    if (!LineInProgress())
        return;
    Rubber(false);
    Outline(false);
    s.InProgress = false;
    DropLine();
    RepaintPaper();
}

void CloseDrawnLine()
{
    Sync();
    if (!LineInProgress() || s.Line->Count() <= 2)
        return;
    s.InProgress = false;
    Rubber(false);
    Outline(false);
    // A last click on the start point has closed the outline already; a
    // second copy of the point would be a zero-length side.
    const T_Real_Point first = s.Line->GetPoint(0);
    const T_Real_Point last = s.Line->GetPoint(s.Line->Count() - 1);
    if (last.X != first.X || last.Y != first.Y)
        AppendVertex(first);
    DrawOnScreen(*s.Line, false);
    RepaintPaper();
    RecordLine();
}

// With square corners, an odd vertex count leaves the last side perpendicular to the first, so one
// more corner is needed: (0,0), (10,0), (10,5) lacks (0,5).
void CloseLineCommand()
{
    if (s.Button == PerpLineBtn && DrawnLineVertexCount() % 2 == 1)
        CloseLinePerpendicular();
    else
        CloseDrawnLine();
}

void CloseLinePerpendicular()
{
    Sync();
    if (!LineInProgress() || s.Line->Count() <= 2)
        return;
    const int n = s.Line->Count();
    const T_Real_Point A = s.Line->GetPoint(0), B = s.Line->GetPoint(1);
    const T_Real_Point W = s.Line->GetPoint(n - 2), Y = s.Line->GetPoint(n - 1);
    // In coordinates from A, so that large map coordinates keep their
    // digits: Q.u = 0 and Q.v = (Y - A).v.
    const double ux = A.X - B.X, uy = A.Y - B.Y;
    const double vx = Y.X - W.X, vy = Y.Y - W.Y;
    const double det = ux * vy - uy * vx;
    const double scale = std::hypot(ux, uy) * std::hypot(vx, vy);
    // Compares the sine of the angle between the two sides with 1e-12, whatever their lengths. The
    // negated test also stops a side of length 0 and NaN. Nothing has been changed yet, so the
    // drawing simply goes on.
    if (!(std::fabs(det) > 1e-12 * scale)) {
        ShowMessage(QStringLiteral("Zamknięcie prostopadłe jest niemożliwe"));
        return;
    }
    // For (0,0), (10,0), (10,5): u = (-10,0), v = (0,5), det = -50 and c = 25, which gives q =
    // (0,5).
    const double c = (Y.X - A.X) * vx + (Y.Y - A.Y) * vy;
    const double qx = -c * uy / det;
    const double qy = c * ux / det;
    Rubber(false);
    Outline(false);
    AppendVertex({A.X + qx, A.Y + qy, 0});
    CloseDrawnLine();
}

void CloseLineByIntersection()
{
    Sync();
    if (!LineInProgress() || s.Line->Count() <= 1)
        return;
    const QString caption = QStringLiteral("Domknięcie wcięciem");
    double da = 0, db = 0;
    if (!AskNumber(caption, QStringLiteral("Podaj odległość od punktu początkowego"), da))
        return;
    if (!AskNumber(caption, QStringLiteral("Podaj odległość od punktu końcowego"), db))
        return;
    // Checked again because the line may have left the map while the boxes were open.
    if (!Live() || !s.InProgress)
        return;
    const T_Real_Point S = s.Line->GetPoint(0), E = s.Line->GetPoint(s.Line->Count() - 1);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!LinearIntersection(x1, y1, S.X, S.Y, da, E.X, E.Y, db)
        || !LinearIntersection(x2, y2, E.X, E.Y, db, S.X, S.Y, da)) {
        Prompt().Message(QStringLiteral("Podane odległości nie tworzą wcięcia"), UserPrompt::Kind::Warning);
        return;
    }
    // Swapping the two centres gives the second candidate point, and the sign of the area drawn so
    // far picks between them. An area of exactly 0 takes the second.
    const bool left = ReducedLineAreaUnrounded(*s.Line) < 0;
    Rubber(false);
    Outline(false);
    AppendVertex(left ? T_Real_Point{x1, y1, 0} : T_Real_Point{x2, y2, 0});
    CloseDrawnLine();
}

void DeleteFirstDrawnVertex()
{
    Sync();
    if (!LineInProgress() || s.Line->Count() < 2)
        return;
    // The rubber line can stay: with at least two vertices, the last one is not the one deleted.
    Outline(false);
    s.Line->DeleteVertex(0);
    Reshaped();
    Outline(true);
}

void DeleteLastDrawnVertex()
{
    Sync();
    if (!LineInProgress() || s.Line->Count() < 2)
        return;
    Rubber(false);
    Outline(false);
    s.Line->DeleteVertex(s.Line->Count() - 1);
    Reshaped();
    Outline(true);
    const T_Real_Point last = s.Line->GetPoint(s.Line->Count() - 1);
    s.LastVertex = s.RubberEnd = {last.X, last.Y, 0};
}

bool AddVertexByLengthAndAngle(const TNextPointInput& Input)
{
    Sync();
    if (!LineInProgress() || s.Line->Count() <= 1)
        return false;
    // A right angle in the unit Cfg.jk selects, used unless another angle was typed.
    double angle = Cfg.jk == 0 ? 90 : 100;
    if (Input.OtherAngle && !ReadNumber(Input.Angle, angle))
        return false;
    double length = 0;
    if (!ReadNumber(Input.Length, length))
        return false;
    const int n = s.Line->Count();
    const T_Real_Point P = s.Line->GetPoint(n - 2), L = s.Line->GetPoint(n - 1);
    const double az = AzimuthOfSegment(P.X, P.Y, L.X, L.Y);
    // Both numbers have been read by now, so bad input leaves the line and the screen untouched.
    Outline(false);
    double turn = 0;
    T_Real_Point base = L;
    switch (Input.Direction) {
    case TNextPointInput::Right:
        turn = AngleToRadians(Cfg.jk, angle);
        break;
    case TNextPointInput::Left:
        turn = AngleToRadians(Cfg.jk, -angle);
        break;
    case TNextPointInput::OnLine:
        // The new vertex takes the last one's place on the same line.
        base = P;
        // Needs no Reshaped() of its own, as AppendVertex() below does it.
        s.Line->DeleteVertex(n - 1);
        break;
    case TNextPointInput::Extension:
        break;
    }
    // Azimuth 0 points along X and grows to the right. From P (0,0) and L (10,0), Right by 90
    // degrees with length 5 gives (10,5), Extension gives (15,0), and OnLine, measured from P,
    // gives (5,0).
    const T_Real_Point q{base.X + length * std::cos(az + turn), base.Y + length * std::sin(az + turn), 0};
    Rubber(false);
    AppendVertex(q);
    Outline(true);
    s.LastVertex = s.RubberEnd = q;
    return true;
}

void InstallLineTool()
{
    ToolRoutines()[tmLine] = {LineMouseDown, [](int X, int Y, TShiftState) { LineMouseMove(X, Y); }, nullptr,
                              nullptr};
}

// Forgets the line without deleting it or wiping its marks, and sets the panel button back to
// LineBtn.
void ResetLineTool()
{
    s = {};
}
