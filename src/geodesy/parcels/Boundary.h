#pragma once
// A parcel boundary traced around a clicked point from the sides of the
// shown lines: the face of their planar graph that holds the point
// (ParcelFace.h).
#include <functional>

class T_Line;

// The whole build over the shown lines of MapObjects: a new line (not in
// the map) on the active layer with the active colour, line code and
// width, or nullptr when the point lies in no closed face or on a
// boundary. Ends, junctions and crossings closer than Tolerance are one
// vertex.
T_Line* BuildBoundaryAroundPoint(double X, double Y, double Tolerance);

// Called now and then during the build so the window can paint (user
// input is held back meanwhile); empty: nothing.
std::function<void()>& BoundaryBuildYield();
