#pragma once
// A parcel boundary traced around a clicked point from the sides of the
// shown lines: duplicate sides dropped, sides split where others cross
// them, then chains grown from the sides nearest the point until one
// closes around it.
#include "document/RealPoint.h"
#include "geodesy/topology/Sides.h"

#include <functional>
#include <vector>

class T_Line;

// Steps 2 to 4 of the build: duplicates (SameSide within Tolerance) dropped,
// sides split at the crossings (SegmentIntersection) that lie farther than
// Tolerance from their ends, the parts appended; the sides left sorted by
// the distance of their midpoints from (X, Y), nearest first (ties in list
// order).
std::vector<TSide> PrepareBoundarySides(std::vector<TSide> Sides, double X, double Y, double Tolerance);

// Step 5: for each side in order as a start, a chain grown by the first
// other side (in order) touching one of its ends within Tolerance, until
// its ends meet within Tolerance (the last vertex then made the first); the
// first chain that closes around (X, Y) (points on it count as outside)
// goes to Ring. False when none does.
bool TraceBoundary(const std::vector<TSide>& Sorted, double X, double Y, double Tolerance,
                   std::vector<T_Real_Point>& Ring);

// The whole build over the shown lines of MapObjects: a new line (not in
// the map) on the active layer with the active colour, line code and
// width, or nullptr.
T_Line* BuildBoundaryAroundPoint(double X, double Y, double Tolerance);

// Called now and then during the build so the window can paint (user
// input is held back meanwhile); empty: nothing.
std::function<void()>& BoundaryBuildYield();
