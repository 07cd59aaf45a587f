#pragma once
// Fills a polygon of canvas points in one of the fill kinds of filled map
// lines: solid, clear, the six hatches and a lattice of dots. Hatch lines
// and dots lie on multiples of their spacing counted from the canvas
// origin, not from the polygon.
#include "platform/Color.h"

#include <QPoint>

class TCanvas;

// Style is a fill kind of T_Line.BrushStyle (0 solid, 1 clear, 2 "/",
// 3 "\", 4 cross, 5 diagonal cross, 6 horizontal, 7 vertical, 8 dots; other
// values draw nothing). Width is the hatch pen width in pixels (at most 50
// is used); the spacing of hatches and dots is 15 times that width, 2
// pixels for a pen of width 0. The polygon is filled with alternate
// (even-odd) filling. The pen is left at width 1 (solid: cleared), the
// brush as it was.
void FillScreenPolygon(TCanvas& Canvas, const QPoint* Points, int Count, TColor Color, int Style, int Width);
