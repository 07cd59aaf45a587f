/*
 * Runs the mouse picks on the map, from a single point to a line's vertex. A StartPick call stores
 * the caller's callback in that pick's state and switches the tool mode; the handlers entered by
 * InstallPickServices then follow the mouse, draw temporary marks and deliver the result through
 * RunToolCallback. The marks use a not-XOR pen, so drawing the same shape twice removes it. The
 * states therefore remember what was drawn last, and ViewportChanged tells several handlers that a
 * redraw has already wiped it.
 */
#include "ui/picking/PickServices.h"

#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/objects/Tline.h"
#include "document/objects/Tnode.h"
#include "document/Tobjlist.h"
#include "document/render/PickPixels.h"
#include "document/render/View.h"
#include "platform/UserPrompt.h"
#include "ui/picking/Cursors.h"
#include "ui/MapWindow.h"
#include "ui/buttons/SpeedButton.h"
#include "ui/picking/ObjectIndex.h"
#include "ui/WindowHelpers.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <exception>
#include <new>

namespace {

constexpr TColor kBlue = 0xFF0000;
// Hover searches walk the whole list: at most one per this many days.
constexpr double kHoverThrottle = 0.0000010;

struct TPointPick {
    TPointCallback Callback;
    bool Snap = false;
};
// P1 is the first click, valid while FirstTaken is set. End is the end point of the rubber line as
// last drawn, needed to erase it.
struct TSegmentPick {
    TSegmentCallback Callback;
    bool Snap = false;
    bool FirstTaken = false;
    T_Real_Point P1, End;
};
struct TRectPick {
    TRectCallback Callback;
    bool Dragging = false;
    T_Real_Point P0, P1;
};
// Released means that no outline is on the paper, so there is nothing to erase. PixX and PixY are
// the sizes in pixels multiplied by the enlargement at arming.
struct TPlacePick {
    TPlaceRectCallback Callback;
    bool Snap = false;
    double SizeX = 0, SizeY = 0;
    double PixX = 0, PixY = 0;
    bool Released = true;
    QPoint Last;
};
// Line is the highlighted line, owned by the map. It may be deleted between two mouse events, so
// the handlers check it with InMap before using it.
struct TLinePick {
    TLineCallback Callback;
    T_Line* Line = nullptr;
    double MoveTime = -1;
};
// Vertex -1 means that nothing is marked, even if Line is still set, as it is after a click.
struct TVertexPick {
    TVertexCallback Callback;
    bool EndsOnly = false;
    T_Line* Line = nullptr;
    int Vertex = -1;
    double MoveTime = -1;
};

TPointPick pointPick;
TSegmentPick segmentPick;
TRectPick rectPick;
TPlacePick placePick;
TClickCallback clickCallback;
TLinePick linePick;
TVertexPick vertexPick;

void Arm(unsigned char Mode, int Cursor)
{
    SetToolMode(Mode);
    if (MainForm)
        MainForm->SetPaperCursor(Cursor);
}

// The blue not-XOR pen, saved and restored around the drawing.
template <typename F>
void XorDraw(int Width, F&& Draw)
{
    T_Viewport* v = ToolView();
    if (!v)
        return;
    {
        // The guard lives in this inner block so that the pen is restored before the repaint is
        // asked for.
        TViewportStateGuard guard(*v, TViewportStateGuard::Pen);
        TCanvas& c = *v->Canvas;
        c.Pen.Mode = pmNotXor;
        c.Pen.Color = kBlue;
        c.Pen.Style = psSolid;
        c.Pen.Width = Width;
        Draw(*v, c);
    }
    RepaintPaper();
}

// The outline of a screen rectangle; the rectangle routines leave the pen
// in copy mode.
void XorScreenRect(int L, int T, int R, int B)
{
    // A rectangle shrunk to a point is skipped. The first move of a drag relies on this: it erases
    // an outline whose corners are still equal and which was never drawn.
    T_Viewport* v = ToolView();
    if (!v || (L == R && T == B))
        return;
    TCanvas& c = *v->Canvas;
    c.Pen.Mode = pmNotXor;
    c.MoveTo(L, T);
    c.LineTo(R, T);
    c.LineTo(R, B);
    c.LineTo(L, B);
    c.LineTo(L, T);
    c.Pen.Mode = pmCopy;
    RepaintPaper();
}

void XorTerrainRect(const T_Real_Point& A, const T_Real_Point& B)
{
    T_Viewport* v = ToolView();
    if (!v)
        return;
    // Terrain Y runs along the screen's horizontal and terrain X along its vertical, hence the
    // crossed arguments.
    XorScreenRect(v->t2vy(A.Y), v->t2vx(A.X), v->t2vy(B.Y), v->t2vx(B.X));
}

// Every callback below runs from a copy: a command that goes on to its
// next pick arms it from inside its callback, which replaces the stored
// one while it still runs.

bool Snapped(bool Snap, T_Real_Point& P)
{
    // CheckSnap may move P to the snapped place. False means the click is refused; the pick stays
    // armed for another try.
    return !Snap || CheckSnap(P);
}

// --- point (22)

void PointDown(int X, int Y, Qt::MouseButton Button, TShiftState)
{
    if (Button != Qt::LeftButton)
        return;
    T_Real_Point p = PaperToTerrain(X, Y);
    if (!Snapped(pointPick.Snap, p))
        return;
    if (const TPointCallback callback = pointPick.Callback)
        RunToolCallback([&] { callback(p.X, p.Y); });
}

// --- segment (18)

void SegmentDown(int X, int Y, Qt::MouseButton Button, TShiftState)
{
    if (Button != Qt::LeftButton)
        return;
    T_Real_Point p = PaperToTerrain(X, Y);
    if (!Snapped(segmentPick.Snap, p))
        return;
    if (!segmentPick.FirstTaken) {
        segmentPick.P1 = p;
        segmentPick.End = p;
        segmentPick.FirstTaken = true;
        return;
    }
    // A redraw since the last move has wiped the rubber line already.
    if (MapViewport && !MapViewport->ViewportChanged)
        XorSegment(segmentPick.P1, segmentPick.End);
    // Cleared before the callback runs, so the next click starts a new segment unless the callback
    // arms something else.
    segmentPick.FirstTaken = false;
    const T_Real_Point a = segmentPick.P1;
    if (const TSegmentCallback callback = segmentPick.Callback)
        RunToolCallback([&] { callback(a.X, a.Y, p.X, p.Y); });
}

void SegmentMove(int X, int Y, TShiftState)
{
    if (!MapViewport)
        return;
    // Erases the old rubber line, but not after a redraw: drawing it then would leave a stray line
    // instead of removing one.
    if (segmentPick.FirstTaken && !MapViewport->ViewportChanged)
        XorSegment(segmentPick.P1, segmentPick.End);
    // From here on the paper holds what is drawn below, so the next move may erase it again.
    MapViewport->ViewportChanged = false;
    if (segmentPick.FirstTaken) {
        const T_Real_Point p = PaperToTerrain(X, Y);
        XorSegment(segmentPick.P1, p);
        segmentPick.End = p;
    }
}

// --- placed rectangle (15)

void PlaceRectAt(QPoint P)
{
    T_Viewport* v = ToolView();
    if (!v)
        return;
    const double e = v->Enlargement();
    // Width comes from the Y size because terrain Y is horizontal. Dividing by the present
    // enlargement adapts the outline to zooming: 200 pixels at enlargement 2 are kept as 400, and
    // at enlargement 4 give 100.
    const int w = int(placePick.PixY / e);
    const int h = int(placePick.PixX / e);
    XorScreenRect(P.x(), P.y(), P.x() + w, P.y() + h);
}

void PlaceMove(int X, int Y, TShiftState)
{
    if (!MapViewport)
        return;
    if (!placePick.Released && !MapViewport->ViewportChanged)
        PlaceRectAt(placePick.Last);
    placePick.Released = false;
    MapViewport->ViewportChanged = false;
    PlaceRectAt(QPoint(X, Y));
    placePick.Last = QPoint(X, Y);
}

void PlaceUp(int X, int Y, Qt::MouseButton Button)
{
    if (Button != Qt::LeftButton)
        return;
    T_Real_Point p = PaperToTerrain(X, Y);
    if (!Snapped(placePick.Snap, p))
        return;
    // Reached after snapping succeeded; a refused release leaves the outline on the paper and
    // following the mouse.
    if (!placePick.Released && MapViewport && !MapViewport->ViewportChanged)
        PlaceRectAt(placePick.Last);
    placePick.Released = true;
    // The sign follows the axis settings. With both directions 0, a release at X 100, Y 50 and
    // sizes 20 and 30 give the second corner X 80, Y 80.
    const double x2 = Cfg.DirectionX == 0 ? p.X - placePick.SizeX : p.X + placePick.SizeX;
    const double y2 = Cfg.DirectionY == 0 ? p.Y + placePick.SizeY : p.Y - placePick.SizeY;
    if (const TPlaceRectCallback callback = placePick.Callback)
        RunToolCallback([&] { callback(p.X, p.Y, x2, y2); });
}

// --- click (21)

void ClickDown(int X, int Y, Qt::MouseButton Button, TShiftState)
{
    // Any button is passed on, with paper pixels and without snapping; the callback decides what
    // the button means.
    if (const TClickCallback callback = clickCallback)
        RunToolCallback([&] { callback(X, Y, Button); });
}

// --- line (26)

bool Throttled(double& MoveTime)
{
    // The limit of 0.000001 day is 0.0864 seconds, so about eleven searches a second at most. A
    // negative MoveTime marks the first search, and a clock that went backwards does not block the
    // hover.
    const double now = ToolNow();
    if (MoveTime >= 0 && now - MoveTime < kHoverThrottle && now >= MoveTime)
        return true;
    MoveTime = now;
    return false;
}

bool InMap(const T_Node* Node)
{
    if (!Node || !MapObjects)
        return false;
    // Compares addresses and does not look into Node, so it can be asked about an object that has
    // been deleted.
    return std::find(MapObjects->begin(), MapObjects->end(), Node) != MapObjects->end();
}

void LineMove(int X, int Y, TShiftState Shift)
{
    // While the left button is held the highlight is frozen, so the release delivers the line that
    // was shown at the press.
    if (Shift.Buttons & Qt::LeftButton)
        return;
    if (!MapViewport || !MapObjects || Throttled(linePick.MoveTime))
        return;
    // The redraw has wiped the highlight, so the line is forgotten without being drawn again.
    if (MapViewport->ViewportChanged) {
        linePick.Line = nullptr;
        MapViewport->ViewportChanged = false;
    }
    if (linePick.Line && !InMap(linePick.Line))
        linePick.Line = nullptr;
    T_Line* found = nullptr;
    // Static so that hover searches reuse the allocated memory; the search clears it first.
    static std::vector<int> candidates;
    const T_Real_Point c = PaperToTerrain(X, Y);
    IndexCandidatesAt(c.X, c.Y, MapViewport->v2t(PickPixels(*MapViewport, 6)), candidates);
    // The index gives just a rough choice, and Selection makes the real test. There is no early
    // exit: of several lines hit, the one with the highest list index wins.
    for (int i : candidates) {
        T_Node* node = MapObjects->GetItems(i);
        if (node->TypeTag() != otLine || !node->Editable())
            continue;
        if (node->Selection(*MapViewport, X, Y))
            found = static_cast<T_Line*>(node);
    }
    // When nothing is hit the previous highlight stays, so a line can still be picked after the
    // pointer has slid off it.
    if (found && found != linePick.Line) {
        if (linePick.Line)
            XorHighlightLine(*linePick.Line, 6);
        XorHighlightLine(*found, 6);
        linePick.Line = found;
    }
}

void LineUnhighlight()
{
    // The width must equal the one used for highlighting, or parts of the mark would remain.
    if (linePick.Line && InMap(linePick.Line) && MapViewport && !MapViewport->ViewportChanged)
        XorHighlightLine(*linePick.Line, 6);
}

void LineUp(int X, int Y, Qt::MouseButton Button)
{
    if (Button == Qt::LeftButton) {
        if (!linePick.Line || !InMap(linePick.Line)) {
            linePick.Line = nullptr;
            return;
        }
        // Erased while the state still names the line, then cleared before the callback, which may
        // arm a new line pick.
        LineUnhighlight();
        T_Line* line = linePick.Line;
        linePick.Line = nullptr;
        if (const TLineCallback callback = linePick.Callback)
            RunToolCallback([&] { callback(*line, X, Y); });
        return;
    }
    // Another button ends the pick and returns to the arrow tool without calling back.
    LineUnhighlight();
    linePick.Line = nullptr;
    SelectArrowTool();
}

void LineLeave()
{
    LineUnhighlight();
    linePick.Line = nullptr;
}

// --- vertex (25)

void VertexMarks(T_Line& Line, int Vertex)
{
    if (!MapViewport)
        return;
    // Marks the whole line thinly and the vertex with a small square. A second call with the same
    // arguments removes both.
    XorHighlightLine(Line, 1);
    const T_Real_Point p = Line.GetPoint(Vertex);
    XorVertexMark(MapViewport->t2vy(p.Y), MapViewport->t2vx(p.X));
}

void ForgetDeletedVertexLine()
{
    if (vertexPick.Line && !InMap(vertexPick.Line)) {
        vertexPick.Line = nullptr;
        vertexPick.Vertex = -1;
    }
}

void VertexEraseMarks()
{
    // The line may have lost vertices since it was marked, so the index is checked against the
    // present count.
    if (vertexPick.Line && vertexPick.Vertex >= 0 && vertexPick.Vertex < vertexPick.Line->Count() && MapViewport
        && !MapViewport->ViewportChanged)
        VertexMarks(*vertexPick.Line, vertexPick.Vertex);
}

} // namespace

TVertexHit NearestVertexAt(int X, int Y, bool EndsOnly)
{
    TVertexHit best;
    if (!MapViewport || !MapObjects)
        return best;
    const T_Real_Point c = PaperToTerrain(X, Y);
    double bestDistance = 0;
    static std::vector<int> candidates;
    IndexCandidatesAt(c.X, c.Y, MapViewport->v2t(PickPixels(*MapViewport, 6)), candidates);
    // The first pass takes selected lines alone, the second all editable ones if the first found
    // nothing. A vertex of a selected line thus wins over a nearer one of an unselected line.
    for (int pass = 0; pass < 2 && !best.Line; ++pass) {
        for (int index : candidates) {
            T_Node* node = MapObjects->GetItems(index);
            if (node->TypeTag() != otLine || !node->Editable() || (pass == 0 && !node->Selected))
                continue;
            if (!node->Selection(*MapViewport, X, Y))
                continue;
            auto* line = static_cast<T_Line*>(node);
            const int n = line->Count();
            for (int i = 0; i < n; ++i) {
                // Of a line with 5 points, indexes 0 and 4 remain.
                if (EndsOnly && i != 0 && i != n - 1)
                    continue;
                const T_Real_Point p = line->GetPoint(i);
                const double d = PointDistance(p.X, p.Y, c.X, c.Y);
                // Strictly less, so at equal distance the vertex found first is kept.
                if (!best.Line || d < bestDistance) {
                    best = {line, i};
                    bestDistance = d;
                }
            }
        }
    }
    return best;
}

namespace {

void VertexMove(int X, int Y, TShiftState Shift)
{
    // Comes before the early returns, so that a pointer to a deleted line is dropped even while
    // the button is held.
    ForgetDeletedVertexLine();
    if (Shift.Buttons & Qt::LeftButton)
        return;
    if (!MapViewport || !MapObjects || Throttled(vertexPick.MoveTime))
        return;
    if (MapViewport->ViewportChanged) {
        vertexPick.Line = nullptr;
        vertexPick.Vertex = -1;
        MapViewport->ViewportChanged = false;
    }
    const TVertexHit hit = NearestVertexAt(X, Y, vertexPick.EndsOnly);
    T_Line* best = hit.Line;
    const int bestVertex = hit.Vertex;
    // Marking the same vertex again would erase it, and a miss keeps the present mark.
    if (!best || (best == vertexPick.Line && bestVertex == vertexPick.Vertex))
        return;
    // The old marks must go first, as VertexEraseMarks reads the line and vertex that are replaced
    // below.
    VertexEraseMarks();
    VertexMarks(*best, bestVertex);
    vertexPick.Line = best;
    vertexPick.Vertex = bestVertex;
}

void VertexDown(int, int, Qt::MouseButton Button, TShiftState)
{
    ForgetDeletedVertexLine();
    if (Button != Qt::LeftButton || !vertexPick.Line || vertexPick.Vertex < 0)
        return;
    VertexEraseMarks();
    T_Line* line = vertexPick.Line;
    const int vertex = vertexPick.Vertex;
    // The marks are gone from the paper, so the vertex is forgotten, which also keeps VertexLeave
    // from drawing them anew. The callback gets the local copies.
    vertexPick.Vertex = -1;
    if (const TVertexCallback callback = vertexPick.Callback)
        RunToolCallback([&] { callback(*line, vertex); });
}

void VertexUp(int, int, Qt::MouseButton Button)
{
    ForgetDeletedVertexLine();
    if (Button == Qt::LeftButton)
        vertexPick.Vertex = -1;
}

void VertexLeave()
{
    ForgetDeletedVertexLine();
    VertexEraseMarks();
    vertexPick.Line = nullptr;
    vertexPick.Vertex = -1;
}

} // namespace

T_Viewport* ToolView()
{
    // A viewport without a canvas counts as none, so the drawing helpers need a single test.
    return MapViewport && MapViewport->Canvas ? MapViewport : nullptr;
}

void RepaintPaper()
{
    if (MainForm && MainForm->Paper)
        MainForm->Paper->update();
}

T_Real_Point PaperToTerrain(int X, int Y)
{
    T_Real_Point p;
    if (MapViewport) {
        // The axes are crossed: the vertical pixel gives terrain X and the horizontal one terrain
        // Y.
        p.X = MapViewport->v2tx(Y);
        p.Y = MapViewport->v2ty(X);
    }
    return p;
}

// ------------------------------------------------------------ public part

void RunToolCallback(const std::function<void()>& Callback)
{
    // The message is kept and shown after the handlers, outside the catch blocks. EAbort ends a
    // command silently; bad_alloc needs its place before std::exception, from which it derives.
    // Catching everything here keeps exceptions out of Qt's event handling, which does not support
    // them.
    QString failure;
    try {
        Callback();
    } catch (const EAbort&) {
    } catch (const std::bad_alloc&) {
        failure = QStringLiteral("Brak pamięci");
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        failure = QStringLiteral("Nieoczekiwany błąd polecenia");
    }
    if (!failure.isEmpty())
        ShowError(failure);
}

std::function<bool(T_Real_Point& Point)>& CheckSnapHook()
{
    static std::function<bool(T_Real_Point&)> hook;
    return hook;
}

bool CheckSnap(T_Real_Point& Point)
{
    // An installed hook replaces grid snapping altogether. Without one, and with the grid button
    // up, the point passes unchanged.
    if (const auto& h = CheckSnapHook())
        return h(Point);
    if (MainForm && MainForm->SnapGridBtn->Down() && MapObjects)
        return MapObjects->SnapToGrid(Point);
    return true;
}

std::function<double()>& ToolClock()
{
    static std::function<double()> clock;
    return clock;
}

double ToolNow()
{
    if (const auto& c = ToolClock())
        return c();
    using namespace std::chrono;
    // Seconds become days, the unit of the hover limit. A steady clock has an arbitrary start, so
    // differences alone are meaningful.
    return duration<double>(steady_clock::now().time_since_epoch()).count() / 86400.0;
}

void XorSegment(const T_Real_Point& A, const T_Real_Point& B)
{
    XorDraw(1, [&](T_Viewport& v, TCanvas& c) {
        c.MoveTo(v.t2vy(A.Y), v.t2vx(A.X));
        c.LineTo(v.t2vy(B.Y), v.t2vx(B.X));
    });
}

void XorHighlightLine(T_Line& Line, int Width)
{
    XorDraw(Width, [&](T_Viewport& v, TCanvas& c) {
        // Lines with fewer than two points draw nothing. The end points are local copies, so the
        // visibility test cannot change the line itself.
        for (int i = 0; i + 1 < Line.Count(); ++i) {
            T_Real_Point a = Line.GetPoint(i), b = Line.GetPoint(i + 1);
            if (!T_Line::Visible(v, a, b))
                continue;
            c.MoveTo(v.t2vy(a.Y), v.t2vx(a.X));
            c.LineTo(v.t2vy(b.Y), v.t2vx(b.X));
        }
    });
}

void XorVertexMark(int X, int Y)
{
    XorDraw(1, [&](T_Viewport&, TCanvas& c) {
        // A closed square reaching 3 pixels to each side of the vertex.
        c.MoveTo(X - 3, Y - 3);
        c.LineTo(X + 3, Y - 3);
        c.LineTo(X + 3, Y + 3);
        c.LineTo(X - 3, Y + 3);
        c.LineTo(X - 3, Y - 3);
    });
}

void RubberRectDown(int X, int Y)
{
    rectPick.P0 = rectPick.P1 = PaperToTerrain(X, Y);
    rectPick.Dragging = true;
}

void RubberRectMove(int X, int Y)
{
    if (!rectPick.Dragging)
        return;
    // Erases the outline at the old corner before P1 moves on; the order matters because P1 is the
    // record of what was drawn.
    XorTerrainRect(rectPick.P0, rectPick.P1);
    rectPick.P1 = PaperToTerrain(X, Y);
    XorTerrainRect(rectPick.P0, rectPick.P1);
}

void RubberRectUp(int X, int Y)
{
    if (!rectPick.Dragging)
        return;
    rectPick.Dragging = false;
    XorTerrainRect(rectPick.P0, rectPick.P1);
    const T_Real_Point p = PaperToTerrain(X, Y);
    // Sorts the corners, whichever way the drag went: from X 40, Y 10 to X 25, Y 30 delivers 25,
    // 10, 40, 30. A drag exactly along one axis has no area and is dropped below.
    const double minx = std::min(rectPick.P0.X, p.X), maxx = std::max(rectPick.P0.X, p.X);
    const double miny = std::min(rectPick.P0.Y, p.Y), maxy = std::max(rectPick.P0.Y, p.Y);
    // A click without a drag delivers nothing.
    if (minx == maxx || miny == maxy)
        return;
    // The callback stays stored, so further rectangles can be dragged without arming again.
    if (const TRectCallback callback = rectPick.Callback)
        RunToolCallback([&] { callback(minx, miny, maxx, maxy); });
}

void StartPickPoint(TPointCallback Callback, bool Snap)
{
    pointPick = {std::move(Callback), Snap};
    Arm(tmPickPoint, crCross);
}

void StartPickSegment(TSegmentCallback Callback, bool Snap)
{
    segmentPick.Callback = std::move(Callback);
    segmentPick.Snap = Snap;
    segmentPick.FirstTaken = false;
    Arm(tmSegment, crCross);
}

void StartPickRectangle(TRectCallback Callback)
{
    rectPick.Callback = std::move(Callback);
    rectPick.Dragging = false;
    Arm(tmRubberRect, crLasso);
}

void SetRectangleCallback(TRectCallback Callback)
{
    // Mode, cursor and a drag in progress are left alone, unlike in StartPickRectangle.
    rectPick.Callback = std::move(Callback);
}

void StartPlaceRectangle(TPlaceRectCallback Callback, bool Snap, double SizeX, double SizeY)
{
    placePick.Callback = std::move(Callback);
    placePick.Snap = Snap;
    placePick.SizeX = SizeX;
    placePick.SizeY = SizeY;
    placePick.Released = true;
    if (MapViewport) {
        const double e = MapViewport->Enlargement();
        // Multiplied by the enlargement of this moment; PlaceRectAt divides by the one in force
        // when it draws.
        placePick.PixX = std::trunc(MapViewport->t2v(SizeX) * e);
        placePick.PixY = std::trunc(MapViewport->t2v(SizeY) * e);
    }
    Arm(tmPlaceRect, crArrow);
}

void StartPickClick(TClickCallback Callback)
{
    clickCallback = std::move(Callback);
    Arm(tmClick, crArrow);
}

void StartPickLine(TLineCallback Callback)
{
    linePick.Callback = std::move(Callback);
    linePick.Line = nullptr;
    // Lets the first mouse move search at once, without waiting for the hover limit.
    linePick.MoveTime = -1;
    Arm(tmPickLine, crCross);
}

void StartPickVertex(TVertexCallback Callback, bool EndsOnly)
{
    vertexPick.Callback = std::move(Callback);
    vertexPick.EndsOnly = EndsOnly;
    vertexPick.Line = nullptr;
    vertexPick.Vertex = -1;
    vertexPick.MoveTime = -1;
    Arm(tmPickVertex, crCross);
}

T_Line* PickedLine()
{
    return linePick.Line;
}

T_Line* MarkedVertexLine()
{
    // The vertex decides, because the line pointer is kept after a click.
    return vertexPick.Vertex >= 0 ? vertexPick.Line : nullptr;
}

int MarkedVertex()
{
    return vertexPick.Vertex;
}

void InstallPickServices()
{
    // Each entry lists the handlers for press, move, release and leave, with nullptr where a pick
    // needs none. Point, segment, click and vertex deliver on the press; both rectangles and the
    // line deliver on the release.
    auto& r = ToolRoutines();
    r[tmPickPoint] = {PointDown, nullptr, nullptr, nullptr};
    r[tmSegment] = {SegmentDown, SegmentMove, nullptr, nullptr};
    r[tmRubberRect] = {[](int X, int Y, Qt::MouseButton B, TShiftState) {
                           // The left-button test sits here because RubberRectDown and
                           // RubberRectUp take no button.
                           if (B == Qt::LeftButton)
                               RubberRectDown(X, Y);
                       },
                       [](int X, int Y, TShiftState) { RubberRectMove(X, Y); },
                       [](int X, int Y, Qt::MouseButton B) {
                           if (B == Qt::LeftButton)
                               RubberRectUp(X, Y);
                       },
                       nullptr};
    r[tmPlaceRect] = {nullptr, PlaceMove, PlaceUp, nullptr};
    r[tmClick] = {ClickDown, nullptr, nullptr, nullptr};
    r[tmPickLine] = {nullptr, LineMove, LineUp, LineLeave};
    r[tmPickVertex] = {VertexDown, VertexMove, VertexUp, VertexLeave};
}

void ResetPickServices()
{
    // Drops the callbacks with whatever they captured. Marks on the paper and the tool mode are
    // not touched.
    pointPick = {};
    segmentPick = {};
    rectPick = {};
    placePick = {};
    clickCallback = nullptr;
    linePick = {};
    vertexPick = {};
}
