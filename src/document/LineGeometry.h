#pragma once
// Free routines on lines for the editing, topology, contour and exchange
// commands: cutting a line where another crosses it, joining lines end to
// end, splitting, reversing, cleaning short segments and repeated vertices.
// They work in terrain coordinates and record no undo; the callers bracket
// them. Lists of lines own their lines: a routine that takes a line out of
// a list frees it, and the lines a routine appends belong to the caller.
#include <vector>

class T_Line;
class T_Node;

// 1 when the first vertex lies within 0.002 of (X, Y) in both coordinates,
// else 2 when the last one does, else 0.
int LineEndAt(const T_Line& Line, double X, double Y);

// Cuts a copy of Line2 at every crossing with Line and appends the pieces
// to List in their order along Line2. Line2 is not changed. False, with
// nothing appended, when the lines do not cross (or are the same object);
// touching Line2 at one of its own ends is no crossing.
bool SplitLineAtCrossings(const T_Line& Line, const T_Line& Line2, std::vector<T_Line*>& List);

// Whether every vertex of Inner lies inside the closed Outer (a vertex on
// Outer's outline counts as CoGdyNaBoku). False for the same object and
// when the extents rule it out.
bool LineInsideLine(const T_Line& Outer, const T_Line& Inner, bool CoGdyNaBoku);

// Removes every vertex that exactly repeats an earlier one (a closing
// vertex too).
void RemoveDuplicateVertices(T_Line& Line);

// Index of the first selected line at or after Index; -1 when none.
int NextSelectedLine(const std::vector<T_Node*>& List, int Index);
int NextSelectedLine(const std::vector<T_Line*>& List, int Index);

// Moves Line2's vertices onto the end or the front of Line when their ends
// meet closer than Tolerance (end-start, end-end, start-end, start-start,
// the first match wins), reversed where needed, the common point once.
// Line takes Line2's height when it has none; Line2 is left without
// vertices. False, changing nothing, when no ends meet.
bool JoinLines(T_Line* Line, T_Line* Line2, double Tolerance);
// Joins the selected lines of List end to end (ends within 0.0001) until
// no pair joins; every line joined into another is taken out of List and
// freed.
void JoinSelectedLines(std::vector<T_Node*>& List);
void JoinSelectedLines(std::vector<T_Line*>& List);

// Puts the terrain point (xp, yp) in front of the first vertex.
void InsertFirstVertex(T_Line& Line, double xp, double yp);
// Sum of the segment lengths (not reduced to the terrain).
double PolylineLength(const T_Line& Line);
// Piece := a new line with the vertices Index..end while Line keeps
// 0..Index; nullptr and no change when Index is not an inner vertex.
void SplitLineAtVertex(T_Line& Line, int Index, T_Line*& Piece);
// Crossing of the infinite lines P1-P2 and P3-P4. False, with (X, Y) = P1,
// when they are parallel.
bool IntersectInfiniteLines(double& X, double& Y, double X1, double Y1, double X2, double Y2, double X3, double Y3,
                            double X4, double Y4);
// Removes the segment Index..Index+1: its ends merge into the crossing of
// the neighbouring segments (or the segment's midpoint when it is at most
// 0.001 long or the crossing lies far away). Wraps round on closed lines;
// False at the ends of an open line and for parallel neighbours.
bool RemoveShortSegment(T_Line& Line, int Index);
// Removes segments shorter than MinLength, first first, while the line has
// more than 2 vertices.
void RemoveShortSegments(T_Line& Line, double MinLength);
void ReverseLine(T_Line& Line);
// A closed 37-vertex line around (X0, Y0) with semi-axes RX (along X before
// turning) and RY, turned by Angle radians, with the active drawing
// attributes. Its extents are left to the object list.
T_Line* EllipseToLine(double X0, double Y0, double RX, double RY, double Angle);
