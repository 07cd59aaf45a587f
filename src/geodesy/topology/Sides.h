#pragma once
// Sides of boundary lines: one record per segment, and the pairing of the
// sides that two neighbouring parcels share.
#include <vector>

class T_Line;

struct TSide {
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

// The two sides have the same ends, in the same or the opposite direction,
// each end closer than Tolerance.
bool SameSide(const TSide& S1, const TSide& S2, double Tolerance);

// One side per segment of every shown line of MapObjects, in list order.
std::vector<TSide> SidesOfShownLines();
// The sides of one line, in vertex order.
void AppendSides(const T_Line& Line, std::vector<TSide>& Sides);

// The sides left after pairing, in their order: for each remaining side,
// every later remaining side equal to it (SameSide) goes; when exactly one
// went, the side goes too (shared by exactly two boundaries). A side
// without a twin, or with two or more, stays once.
std::vector<TSide> UnpairedSides(const std::vector<TSide>& Sides, double Tolerance);

// The box of the side widened by Margin.
inline void SideBox(const TSide& S, double Margin, double& MinX, double& MinY, double& MaxX, double& MaxY)
{
    MinX = (S.X1 < S.X2 ? S.X1 : S.X2) - Margin;
    MaxX = (S.X1 < S.X2 ? S.X2 : S.X1) + Margin;
    MinY = (S.Y1 < S.Y2 ? S.Y1 : S.Y2) - Margin;
    MaxY = (S.Y1 < S.Y2 ? S.Y2 : S.Y1) + Margin;
}

// The extent of all ends of the sides (0..1 when there are none).
void SidesExtent(const std::vector<TSide>& Sides, double& MinX, double& MinY, double& MaxX, double& MaxY);
