#pragma once
// The arithmetic of the field-survey calculations: offsets from a
// measurement line, the polar method, the traverse with left angles and the
// crossing of two straight lines. Terrain coordinates (X north, Y east),
// azimuths from +X towards +Y, angles in radians. The linear and the forward
// angular intersection are document/Geometry.h's.

// The point B along the line P1 -> P2 from P1 and C off it, positive to the
// right. False (X, Y untouched) when P1 and P2 coincide: the line has no
// direction.
bool OffsetPoint(double X1, double Y1, double X2, double Y2, double B, double C, double& X, double& Y);

// The orientation of a polar station S: the azimuth S -> R less the reading
// R0 taken towards R; a reading r then points along Orientation + r.
double PolarOrientation(double XS, double YS, double XR, double YR, double R0);
// The point seen from S at the reading Reading and the plane distance D.
void PolarPoint(double XS, double YS, double Orientation, double Reading, double D, double& X, double& Y);

// One traverse side: from the current point (X, Y), reached along Azimuth,
// the left angle Beta turns the direction (Azimuth + Beta - pi) and the side
// D leads to the next point, which becomes the current one.
void TraverseStep(double& Azimuth, double& X, double& Y, double Beta, double D);

// The crossing of the straight line through P1, P2 with the one through
// P3, P4 (not limited to the segments). False (X, Y untouched) for parallel
// lines.
bool StraightLinesCrossing(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4, double Y4,
                           double& X, double& Y);
