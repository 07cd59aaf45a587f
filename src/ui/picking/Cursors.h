#pragma once
// Screen cursors by number, as the tools set them on the drawing surface:
// the toolkit's own (crDefault, crArrow, crCross, crHourGlass) and the
// program's cursors 1 to 9 registered at start (1 free point, 2 symbol,
// 3 line, 4 arc, 5 text, 6 lasso, 7 line end, 8 circle, 9 hand).
#include <QCursor>

enum : int {
    crDefault = 0,
    crArrow = -2,
    crCross = -3,
    crHourGlass = -11,
    crFree = 1,
    crSymbol = 2,
    crLine = 3,
    crArc = 4,
    crText = 5,
    crLasso = 6,
    crEnLine = 7,
    crCircle = 8,
    crHand = 9,
};

// Registers the program's cursors 1 to 9 (once; later calls do nothing).
void LoadScreenCursors();
// The cursor of that number; a number nobody registered gives the default.
QCursor ScreenCursor(int Number);
