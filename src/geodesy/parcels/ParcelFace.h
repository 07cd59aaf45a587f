#pragma once
// The parcel around a point: the face of the boundary lines' planar graph
// that holds it. The sides are cut where they cross and where an end of
// another side lies on them, ends closer than the tolerance become one
// vertex, and the face is walked from the nearest side the point sees,
// turning at every vertex to the next side clockwise, so that a vertex on
// a parcel side, a T-junction or a side drawn twice cannot lead the trace
// astray.
#include "document/RealPoint.h"
#include "geodesy/topology/CellGrid.h"
#include "geodesy/topology/Sides.h"

#include <functional>
#include <vector>

class TParcelFaces {
public:
    // Sides: the segments of the boundary lines; Tolerance: ends, junctions
    // and crossings closer than it are one vertex.
    TParcelFaces(std::vector<TSide> Sides, double Tolerance);

    // The outer ring of the face that holds (X, Y): closed (the last vertex
    // repeats the first), counter-clockwise, no other vertex twice; lines
    // hanging into the face and islands inside it are not part of it. False
    // when the point lies in no closed face or on a boundary (within
    // OnBoundary of a side between two faces).
    bool FaceAround(double X, double Y, std::vector<T_Real_Point>& Ring) const;

    // Called between the steps of a search that has to widen (empty:
    // nothing).
    std::function<void()> Yield;

    // A point this close to a side lies on it (as for T_Line::Inside).
    static constexpr double OnBoundary = 0.004;

private:
    std::vector<TSide> sides_;
    double tol_;
    double minx_, miny_, maxx_, maxy_;
    double cell_;
    TCellGrid grid_;
};
