#pragma once
// A grid over the extents of the open map's lines, so that the mouse tools
// do not visit every object of a large map at each hover, click or rubber
// rectangle. It answers candidates: list indexes, ascending, that hold
// every line whose extents reach the point or rectangle, and every object
// of the other classes (whose hit areas the grid does not know).
//
// It is rebuilt when the list's objects are no longer the same (added,
// removed, replaced by undo: the lists count their changes) and after
// InvalidateObjectIndex, which every full redraw calls and which code that
// moves or reshapes lines without a full redraw must call.
#include <vector>

// Indexes of MapObjects that may lie at the terrain point within Tolerance.
void IndexCandidatesAt(double X, double Y, double Tolerance, std::vector<int>& Out);
// Indexes of MapObjects that may reach the terrain rectangle.
void IndexCandidatesIn(double MinX, double MinY, double MaxX, double MaxY, std::vector<int>& Out);
void InvalidateObjectIndex();
