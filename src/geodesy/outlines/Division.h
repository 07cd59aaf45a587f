#pragma once
// The start of dividing a closed outline by a cutting line: the outline,
// the cutting direction (or the anchor the line goes through) and the
// outline's vertices turned so that the cutting direction is the X' axis.
// Nothing moves the cutting line yet; the state waits for that tool.
#include "document/RealPoint.h"

#include <vector>

class T_Line;

struct TDivisionState {
    T_Line* Outline = nullptr; // belongs to the map
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0; // direction points, or the anchor in X1, Y1
    double Azimuth = 0;                    // of the cutting direction, radians
    int VertexCount = 0;
    std::vector<T_Real_Point> Rotated; // any number of vertices
    double MaxY = 0;                   // largest turned and shifted Y'
    double Step = 100;
};

TDivisionState& DivisionState();

// The first shown, selected, closed line of more than two vertices, in
// list order; nullptr when none.
T_Line* DivisionOutline();

// Reverses Outline in place when its signed area is negative, so that it
// runs the way of positive area.
void OrientForDivision(T_Line& Outline);

// Fills the state's table from Outline for the direction P1 -> P2: every
// vertex turned by minus the direction's azimuth, then shifted so that the
// smallest X' and Y' are 0.
void PrepareDivisionTable(TDivisionState& State, T_Line& Outline, double X1, double Y1, double X2, double Y2);
