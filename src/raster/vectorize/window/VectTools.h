#pragma once
// The line-correction tools of the vectorised lines: the callbacks the
// panel's buttons arm the pick services with. Each click is one undo step.
// Clicks (X, Y) of line picks are pixels of the screen; point picks give
// terrain metres.
#include <vector>

class T_Line;

// Metres: the panel's tolerance bar / 10.
extern double VectTolerance;

void DeleteLineVertex(T_Line& Line, int Vertex);
void DeleteVertexAllLines(T_Line& Line, int Vertex);
void DeleteSideSplit(double X, double Y);
void DeleteSideJoin(double X, double Y);
void DeleteVectLine(T_Line& Line, int X, int Y);
void SquareBuilding(T_Line& Line, int X, int Y);
void ConnectEndsFirst(T_Line& Line, int Vertex);
void ConnectEndsSecond(T_Line& Line2, int Vertex2);
void SplitLineAtClick(T_Line& Line, int X, int Y);
void ConnectAdjacentFirst(T_Line& Line, int X, int Y);
void ConnectAdjacentSecond(T_Line& Line2, int X2, int Y2);
// L1 and L2 are lines of the map.
void ConnectAdjacentLines(T_Line* L1, int x1, int y1, T_Line* L2, int x2, int y2);
void CloseVectLine(T_Line& Line, int X, int Y);
void GeneralizeVectLine(T_Line& Line, int X, int Y);
void RemoveShortSides(T_Line& Line, int X, int Y);
void MakeBoundaryAtPoint(double X, double Y);
void SplitAtPickedVertex(T_Line& Line, int Vertex);
void InsertVertexManyLines(double X, double Y);

// The distance from P to the line: to its nearest vertex (J1 = J2 = its
// index) or, nearer, to the inside of a side (J1 < J2 its ends).
double NearestOnLine(const T_Line& Line, double PX, double PY, int& J1, int& J2);

// Forgets the pending first picks (a new map, tests).
void ResetVectTools();
