#pragma once
// The length and area of a line as the surveyor reports them: reduced from
// the plane of the map's reference system (Cfg.Strefa65) to the terrain.
#include "document/RealPoint.h"

class T_Line;

// Vertex Index in terrain coordinates, its offset and the line's origin
// each rounded to Cfg.ndigXY decimals as they are shown; Z is the line's
// height. V is left as it is for an Index outside the line.
void RoundedVertex(const T_Line& Line, int Index, T_Real_Point& V);

// The signed area (positive when the vertices run clockwise on the map) of
// the line taken as closed, by the vertices as shown (with at least 2
// decimals; fewer would distort it, so the stored ones are used then),
// reduced to the terrain at the first vertex. 0 for fewer than 3 vertices.
double ReducedLineArea(const T_Line& Line);
// The same by the stored coordinates.
double ReducedLineAreaUnrounded(const T_Line& Line);
// The sum of the sides, each reduced to the terrain. 0 for fewer than 2
// vertices.
double ReducedLineLength(const T_Line& Line);
