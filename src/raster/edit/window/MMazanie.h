#pragma once
// Freehand erasing and drawing on a raster (tool mode 24): a pen one
// metre wide paints into the raster's picture while the left button is
// down, and a circle of the pen's size follows the pointer meanwhile.
// Strokes record no undo step.
#include "platform/Color.h"

#include <Qt>

class T_BitMap;

extern T_BitMap* PaintRaster;
extern bool Painting;
extern bool PaintButtonDown;
// White erases; any other colour is replaced by the active colour at each
// stroke.
extern TColor PaintPenColor;
// Pen width in raster pixels and in terrain metres.
extern int PaintPenWidth;
extern double PaintPenFactor;

void RasterPaintMouseDown(int X, int Y, Qt::MouseButton Button);
void RasterPaintMouseMove(int X, int Y);
void RasterPaintMouseUp(Qt::MouseButton Button);
// The topmost editable raster under the Paper pixel, a selected one
// preferred; nullptr when none.
T_BitMap* FindPaintRaster(int X, int Y);
// Removes the last cursor circle and, unless R is -1, draws a new one.
void DrawPenCursor(int X, int Y, int R);

// "Wymazywanie z rastra" (Erase true) and "Rysowanie po rastrze": the
// pen's colour, then tool mode 24.
void StartRasterPaint(bool Erase);
// Fills the routines of tool mode 24.
void InstallRasterPaintTool();
// The start-up state (a new window, tests).
void ResetRasterPaint();
