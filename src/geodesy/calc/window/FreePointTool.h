#pragma once
// The free-point tool (mode 2): a click snaps to the map and the free-point
// dialog, proposing the next number, gives the point its fields.
#include <Qt>

void FreePointMouseDown(int X, int Y, Qt::MouseButton Button);
// Arms mode 2 with the free-point cursor.
void StartFreePointTool();
// Registers mode 2's routines.
void InstallFreePointTool();
