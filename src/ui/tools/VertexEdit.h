#pragma once
// The vertex editing tool (tool mode 19): drags single vertices of the
// map's lines, in insert mode first putting a new vertex on the side
// pressed, snaps the dropped vertex and shows the area and perimeter of a
// closed line while it changes. The line-correction panel arms it.
#include "document/RealPoint.h"
#include "ui/Paper.h"

class T_Line;

// Mode 19; the cursor stays as the caller sets it.
void StartVertexEdit(bool InsertMode);

void VertexEditMouseDown(int X, int Y, Qt::MouseButton Button, TShiftState Shift);
void VertexEditMouseMove(int X, int Y, TShiftState Shift);
void VertexEditMouseUp(int X, int Y, Qt::MouseButton Button);
void VertexEditMouseLeave();

// The index of the line's vertex within 5 pixels of the terrain point,
// else of a new vertex put on a side within 5 pixels (its own undo step),
// else -1.
int FindOrInsertVertex(T_Line& Line, double X, double Y);

// The tool's line and vertex (nullptr / -1 when none); the line is
// forgotten as soon as it leaves the map.
T_Line* VertexEditLine();
int VertexEditVertex();

void InstallVertexEditTool();
void ResetVertexEditTool();
