#pragma once
// The line-drawing tool (tool mode 5): a new line vertex by vertex with a
// rubber segment from the last vertex to the cursor, free, at right angles
// to the previous segment or along the screen axes, with a snap preview;
// and the commands of the line popup that finish, cancel or close the line
// in progress, add a vertex by length and angle, or drop its first or last
// vertex.
//
// The line being drawn is an object of the map from its first vertex on,
// but its insertion is recorded for undo only when it is finished or
// closed: a cancelled line leaves no empty undo step behind.
#include "document/RealPoint.h"
#include "ui/Paper.h"

#include <QString>
#include <vector>

class T_Line;

// The constraint buttons of the line panel (one exclusive group). The panel
// itself is not part of the program; the choice lives here.
enum TLineButton { LineBtn, PerpLineBtn, VHLineBtn };
TLineButton& LinePanelButton();

// Arms mode 5 with the line cursor.
void StartLineTool();

// The mouse routines of mode 5 (Paper pixels: column, row).
void LineMouseDown(int X, int Y, Qt::MouseButton Button, TShiftState Shift);
void LineMouseMove(int X, int Y);
void ShowSnapPreview(int X, int Y);

// The line in progress (nullptr when none, or when it left the map) and
// its state.
T_Line* DrawnLine();
bool LineInProgress();
int DrawnLineVertexCount();
T_Real_Point DrawnLineLastVertex();
T_Real_Point DrawnLineRubberEnd();
// The rubber end for the cursor's terrain point C by the constraint button.
T_Real_Point ConstrainedRubberEnd(const T_Real_Point& C);

// Commands on the line in progress.
void FinishDrawnLine();
void ResignDrawnLine();
void CloseDrawnLine();
void CloseLineCommand();
void CloseLinePerpendicular();
void CloseLineByIntersection();
void DeleteFirstDrawnVertex();
void DeleteLastDrawnVertex();

// What the "Kolejny punkt" dialog gives.
struct TNextPointInput {
    QString Length;
    enum TDirection { Extension, OnLine, Left, Right } Direction = Extension;
    bool OtherAngle = false;
    QString Angle;
};
// Appends the vertex; false (with a message for a number that does not
// read) when nothing was added.
bool AddVertexByLengthAndAngle(const TNextPointInput& Input);

// Not-XOR drawing of a terrain polyline on the screen map (pen saved and
// restored); drawing it twice erases it. Shared with the arc tool.
void XorRubberPolyline(const std::vector<T_Real_Point>& Points);

// The "Kolejny punkt" dialog of the line popup: a vertex by length and angle.
void RunNextPointDialog();

// Registers mode 5's routines; the frame binds the line popup's items to the
// commands above.
void InstallLineTool();
// Forgets the tool's state (a new window, tests).
void ResetLineTool();
