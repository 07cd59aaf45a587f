#pragma once
// The tool modes of the drawing surface and the pick services: small modes
// that a command arms to get one answer from the user (a point, a segment,
// a rectangle, a placed rectangle of given size, a raw click, a line or a
// line vertex), handed to the command's callback. A service stays armed
// after each answer until another tool is chosen.
//
// Rubber shapes and highlights are drawn straight onto the map picture with
// the not-XOR pen, so that drawing them again erases them; a full redraw
// sets the viewport's ViewportChanged, after which a mark is known to be
// gone and is not erased again.
#include "document/RealPoint.h"

#include <QString>
#include <functional>

class T_Line;
class T_Line_Point;
class T_Viewport;

enum TToolMode : unsigned char {
    tmArrow = 0,
    tmFreePoint = 2,
    tmSymbol = 3,
    tmLine = 5,
    tmArc = 6,
    tmMemo = 8,
    tmMemoMove = 9,
    tmText = 11,
    tmTextRotate = 12,
    tmRubberRect = 14,
    tmPlaceRect = 15,
    tmSymbolPair = 16,
    tmCalibrate = 17,
    tmSegment = 18,
    tmVertexEdit = 19,
    tmPerpOffset = 20,
    tmClick = 21,
    tmPickPoint = 22,
    tmVectorize = 23,
    tmRasterPaint = 24,
    tmPickVertex = 25,
    tmPickLine = 26,
    tmDivisionLine = 27,
    tmDivisionPoint = 28,
};

// The map's viewport when it has a canvas to draw on, else null.
T_Viewport* ToolView();
// Asks the drawing surface to show what was drawn on its bitmap.
void RepaintPaper();
// The terrain point (metres) under pixel (X, Y) of Paper; the origin when
// no map is open.
T_Real_Point PaperToTerrain(int X, int Y);

// Callbacks; terrain coordinates in metres, pixels of Paper (column, row).
using TPointCallback = std::function<void(double X, double Y)>;
using TSegmentCallback = std::function<void(double X1, double Y1, double X2, double Y2)>;
using TRectCallback = std::function<void(double MinX, double MinY, double MaxX, double MaxY)>;
using TPlaceRectCallback = std::function<void(double X, double Y, double X2, double Y2)>;
using TClickCallback = std::function<void(int X, int Y, Qt::MouseButton Button)>;
using TLineCallback = std::function<void(T_Line& Line, int X, int Y)>;
using TVertexCallback = std::function<void(T_Line& Line, int Vertex)>;

void StartPickPoint(TPointCallback Callback, bool Snap);
void StartPickSegment(TSegmentCallback Callback, bool Snap);
void StartPickRectangle(TRectCallback Callback);
// Stores the rectangle callback without changing the mode (the pointer
// tool drags its selection rectangle with the rectangle routines).
void SetRectangleCallback(TRectCallback Callback);
// SizeX along terrain X (drawn vertically), SizeY along terrain Y.
void StartPlaceRectangle(TPlaceRectCallback Callback, bool Snap, double SizeX, double SizeY);
void StartPickClick(TClickCallback Callback);
void StartPickLine(TLineCallback Callback);
void StartPickVertex(TVertexCallback Callback, bool EndsOnly);

// The rectangle routines of the rectangle pick (pixels of Paper).
void RubberRectDown(int X, int Y);
void RubberRectMove(int X, int Y);
void RubberRectUp(int X, int Y);

// Not-XOR blue marks: a segment between two terrain points, every visible
// segment of a line, and a 7 by 7 square around a pixel.
void XorSegment(const T_Real_Point& A, const T_Real_Point& B);
void XorHighlightLine(T_Line& Line, int Width);
void XorVertexMark(int X, int Y);

// Runs a callback of a command. An error it raises is shown in a message
// box and the service stays armed; an abort leaves quietly.
void RunToolCallback(const std::function<void()>& Callback);

// The snapping of the pick services: the object list's snapping when the
// program has it (the snap buttons decide), otherwise the snap grid when
// its button is down; true with no snap button down.
bool CheckSnap(T_Real_Point& Point);
std::function<bool(T_Real_Point& Point)>& CheckSnapHook();

// The clock of the tools in days (throttles and quick-drag detection);
// tests replace it.
std::function<double()>& ToolClock();
double ToolNow();

// The line highlighted by the line pick and the vertex marked by the vertex
// pick (nullptr / -1 when none).
T_Line* PickedLine();
T_Line* MarkedVertexLine();
int MarkedVertex();

// The vertex nearest the mouse at (X, Y) among the editable lines a click
// there would hit, the selected lines first (only their first and last
// vertices when EndsOnly); Line null when there is none.
struct TVertexHit {
    T_Line* Line = nullptr;
    int Vertex = -1;
};
TVertexHit NearestVertexAt(int X, int Y, bool EndsOnly);

// Fills the routines of the pick modes in the tool-mode table.
void InstallPickServices();
// Forgets every service's state (a new window, tests).
void ResetPickServices();
