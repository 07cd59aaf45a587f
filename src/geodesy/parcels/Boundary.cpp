#include "geodesy/parcels/Boundary.h"

#include "document/Globals.h"
#include "document/objects/Tline.h"
#include "geodesy/parcels/ParcelFace.h"
#include "geodesy/topology/Sides.h"

std::function<void()>& BoundaryBuildYield()
{
    static std::function<void()> yield;
    return yield;
}

T_Line* BuildBoundaryAroundPoint(double X, double Y, double Tolerance)
{
    TParcelFaces faces(SidesOfShownLines(), Tolerance);
    faces.Yield = BoundaryBuildYield();
    std::vector<T_Real_Point> ring;
    if (!faces.FaceAround(X, Y, ring))
        return nullptr;
    auto* line = new T_Line(ring.front().X, ring.front().Y, ActiveLayer, ActiveColor, ActiveLineCode, ActiveWidth);
    for (const T_Real_Point& p : ring)
        line->AddPoint(p.X, p.Y);
    return line;
}
