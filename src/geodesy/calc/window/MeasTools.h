#pragma once
// The tools of the "Pomiary na mapie" panel: distances with the
// "czołówka", projection onto a line with measures and points, areas,
// angles with their labelled arc, the circle through three points, the
// distance of a point from a line (tool mode 20) and the start of an
// outline division. Each arms a pick service of the main window; the picks
// below are what the services call.
#include "document/RealPoint.h"

#include <Qt>

class T_Line;

void StartDistanceWithLabel();
void DistanceLabelPick(double X1, double Y1, double X2, double Y2);

// WithMeasures asks what the sketch receives (measures, points, both).
void StartProjection(bool WithMeasures);
void ProjectionLinePick(double XA, double YA, double XB, double YB);
void ProjectionPointPick(double X, double Y);

void StartArea();
void AreaPointPick(double X, double Y);
// The point-by-point outline of the area tool (nullptr when none).
const T_Line* AreaLine();
// Another tool was chosen: the point-by-point outline goes, and with it its
// hatch from the picture.
void EndAreaOutline();

void StartAngle();
void AngleVertexPick(double X, double Y);
void AngleLeftPick(double X, double Y);
void AngleRightPick(double X, double Y);
// The radius the next angle at the same vertex is drawn with.
double AngleRadius();

void Wpas3p();
void CirclePick(double X, double Y);

// Distance from a line: the hint and tool mode 20.
void StartPerpOffset();
void PerpOffsetMouseDown(int X, int Y, Qt::MouseButton Button);
void PerpOffsetMouseMove(int X, int Y);
// The offset tool's fixed point, while one is taken.
bool PerpOffsetFixed(T_Real_Point& Point);
// The foot of the last measured perpendicular.
T_Real_Point PerpOffsetFoot();

// The division buttons: FromPoint for the cutting line through a point.
void StartDivision(bool FromPoint);

// Fills the routines of tool mode 20.
void InstallMeasTools();
// Frees what the tools hold and forgets their state (the window's end,
// tests).
void ResetMeasTools();
