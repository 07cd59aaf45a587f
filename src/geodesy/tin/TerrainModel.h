#pragma once
// Building the program's terrain model from the map's free points, and the
// model drawn by the companion program (its edges drawn as lines).
#include "geodesy/tin/Trian.h"

#include <vector>

class T_Free_Point;

enum class TBuildResult {
    Built,
    Aborted,  // Abort at the zero-height question: the points so far, no triangles
    NoPoints, // "Musi być co najmniej jeden punkt"
    NoExtent, // the points span no area
    OutOfRange, // coordinates or spread beyond a survey: no triangles
};

// Fills Triangulation from the points in order (Clear first). A point of
// height 0 is skipped with SkipZeroH, else the user is asked. Exact repeats
// go, then points in the place of an earlier one (counted in a message).
// Messages go to Prompt().
TBuildResult BuildTerrainModelFrom(const std::vector<const T_Free_Point*>& Points, bool SkipZeroH);
// The selected, shown free points of the map in map order.
std::vector<const T_Free_Point*> SelectedFreePoints();
// The free points of the map whose number the entries name (first 20
// characters), in entry order; entries without a point are passed over.
std::vector<const T_Free_Point*> FreePointsNamed(const QStringList& Entries);
// The map holds a selected, shown free point.
bool HasSelectedFreePoint();

// Adds the map's free points of non-zero height to the model (a negative
// height as 1e-8), without emptying it.
void LoadDtmPoints();
// The model's triangles from the edge lines of the map (contour height 1).
void RebuildDtmTriangles();
