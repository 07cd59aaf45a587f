#pragma once
// The pointer tool (tool mode 0): a click selects the object under the
// cursor (with Shift or Ctrl it adds to the selection), dragging moves the
// selection as one undo step, a drag from empty ground selects by a rubber
// rectangle; select-deeper and the 5-pixel nudge of the floating buttons.
#include "ui/Paper.h"

#include <QPoint>
#include <functional>

void ArrowMouseDown(int X, int Y, Qt::MouseButton Button, TShiftState Shift);
void ArrowMouseMove(int X, int Y, TShiftState Shift);
void ArrowMouseUp(int X, int Y, Qt::MouseButton Button);

// Objects erased and drawn again one at a time take pixels from their
// neighbours (an erased line cuts the digits of a number beside it) and sit
// on top of objects that a full redraw draws over them: after such a step
// the picture is drawn anew from the map.
void RedrawFromMap();

// The rectangle callback of the rubber-rectangle selection and of the Mark
// button.
void SelectObjectsInRect(double MinX, double MinY, double MaxX, double MaxY);
// Selects the next object below the one taken by the last click.
void SelectNextObject();
// Prepares a drag made by the program (the nudge of MoverBtn).
void StartMoverNudge(int X, int Y);
// The nudge of MoverBtn by its Tag: 1 up, 2 right, 3 down, 4 left.
void MoverNudge(int Tag);

// The line-tools panel's buttons follow a selected line; the program has no
// such panel yet, so the hook is empty.
void EnableLineToolsPanel(bool Enabled);
std::function<void(bool Enabled)>& LineToolsPanelHook();

// The object under a pixel by the click priority: the topmost editable
// object hit by its own test, then the topmost closed line holding the
// point unless a raster is hit, then the lowest raster hit; -1 for none.
int FindClickedObject(int X, int Y);

// State the tests and the floating buttons read.
struct TPointerState {
    int ClickedIndex = -1;
    int PreviouslySelectedIndex = -1;
    double LastX = 0, LastY = 0;
    double PressTime = 0;
    bool FirstMove = true;
    double MoveTime = -1;
    QPoint ClickPixel;
    unsigned short ClickCounter = 0;
    bool ModifiedAtPress = false;
    // Objects were erased or drawn one by one since the press.
    bool Touched = false;
};
TPointerState& PointerState();
void ResetPointer();
void InstallPointerTool();
