#pragma once
// The arc and circle tool (tool mode 6): arcs through three points, arcs of
// a typed radius through two, circles by centre and rim, circles of the
// last radius, and ellipses by their axes. Every figure goes into the map
// as a line (one undo step); no arc object stays there.
#include "document/RealPoint.h"

#include <Qt>

class T_Arc;
class T_Line;

// The sub-tool buttons of the arc panel (one exclusive group). The panel
// itself is not part of the program; the choice lives here.
enum TArcButton { ArcBtn, CircleBtn, RadiusCircleBtn, ArcRadiusBtn, EllipseBtn };
TArcButton& ArcPanelButton();

// What the tool keeps between presses; R is shared by the sub-tools.
struct TArcToolState {
    bool Active = false;
    int Stage = 0;
    bool FirstArcMove = true;
    bool RadiusMode = false;
    T_Real_Point A, B, RubberEnd, Centre;
    double R = 0;
};
TArcToolState& ArcToolState();

// Arms mode 6 with the arc cursor.
void StartArcTool();

void ArcMouseDown(int X, int Y, Qt::MouseButton Button);
void ArcMouseMove(int X, int Y);

// Centre and R of the circle through the three points; false (both kept)
// for points on one straight line.
bool CircleThroughThreePoints(const T_Real_Point& A, const T_Real_Point& B, const T_Real_Point& C);
// "Parametry łuku: xs=... ys=... R=..." in the hint panel, the radius
// reduced to the terrain.
void ShowArcParameters(const T_Arc& Arc);
// A closed 37-vertex line in the map; nullptr (nothing added) for an axis
// of 0 or less.
T_Line* AddEllipse(double X, double Y, double SemiA, double SemiB, double Angle);

void InstallArcTool();
void ResetArcTool();
