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
#include <memory>
#include <vector>

class TParcelFaces {
public:
    // Sides: the segments of the boundary lines; Tolerance: ends, junctions
    // and crossings closer than it are one vertex.
    TParcelFaces(std::vector<TSide> Sides, double Tolerance);
    ~TParcelFaces();
    TParcelFaces(const TParcelFaces&) = delete;
    TParcelFaces& operator=(const TParcelFaces&) = delete;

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
    // Built at the second search: one click costs a pass over the sides,
    // many clicks share the grid.
    mutable std::unique_ptr<TCellGrid> grid_;
    mutable int searches_ = 0;
    struct Window;
    // The graphs of the windows searched last (clicks close together share
    // them).
    mutable std::vector<std::unique_ptr<Window>> cache_;
};
