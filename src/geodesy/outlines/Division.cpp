#include "geodesy/outlines/Division.h"

#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/LineGeometry.h"
#include "document/LineReduction.h"
#include "document/objects/Tline.h"
#include "document/Tlayer.h"
#include "document/Tobjlist.h"

#include <algorithm>
#include <cmath>

TDivisionState& DivisionState()
{
    static TDivisionState state;
    return state;
}

T_Line* DivisionOutline()
{
    if (!MapObjects)
        return nullptr;
    for (int i = 0; i < MapObjects->Count(); ++i) {
        T_Node* n = MapObjects->GetItems(i);
        if (n->TypeTag() != otLine || !n->Selected || !n->Showed())
            continue;
        auto* line = static_cast<T_Line*>(n);
        if (line->Closed() && line->Count() > 2)
            return line;
    }
    return nullptr;
}

void OrientForDivision(T_Line& Outline)
{
    if (ReducedLineAreaUnrounded(Outline) < 0)
        ReverseLine(Outline);
}

void PrepareDivisionTable(TDivisionState& State, T_Line& Outline, double X1, double Y1, double X2, double Y2)
{
    State.Outline = &Outline;
    State.X1 = X1;
    State.Y1 = Y1;
    State.X2 = X2;
    State.Y2 = Y2;
    State.Step = 100;
    const double az = AzimuthOfSegment(X1, Y1, X2, Y2);
    State.Azimuth = az;
    const double c = std::cos(-az), s = std::sin(-az);
    State.VertexCount = Outline.Count();
    State.Rotated.assign(std::size_t(Outline.Count()), T_Real_Point{});
    double minX = 1e20, minY = 1e20;
    for (int i = 0; i < Outline.Count(); ++i) {
        const T_Real_Point p = Outline.GetPoint(i);
        T_Real_Point& r = State.Rotated[std::size_t(i)];
        r.X = p.X * c - p.Y * s;
        r.Y = p.X * s + p.Y * c;
        r.Z = p.Z;
        minX = std::min(minX, r.X);
        minY = std::min(minY, r.Y);
    }
    State.MaxY = 0;
    for (T_Real_Point& r : State.Rotated) {
        r.X -= minX;
        r.Y -= minY;
        State.MaxY = std::max(State.MaxY, r.Y);
    }
}
