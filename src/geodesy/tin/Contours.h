#pragma once
// Contour lines of the terrain model: the crossings of a level with the
// triangles' edges, joined end to end into map lines.
#include "geodesy/tin/Trian.h"

#include <vector>

class T_Line;

// The line code and width (0.1 mm) of the contour at level m.
struct TContourStyle {
    int Code = 0;
    double Width = 1.3;
};
TContourStyle ContourStyle(double m, double Ciecie, bool Pogrub, int TabelaSymboli);

// Where height h crosses the edge A-B (both ends included); false for an
// edge the level does not reach and for a flat edge.
bool ContourCrossing(const TTrianPoint& A, const TTrianPoint& B, double& x, double& y, double h);

// Joins the lines of each level (step apart, from the lowest) end to end;
// the lines joined into others are freed and the list compacted.
void JoinContours(std::vector<T_Line*>& List, double step);

enum class TContourResult {
    Done,
    NoModel,     // "Najpierw utwórz model terenu"
    BadInterval, // the interval is not a positive number
    NoMemory,    // "Brak pamięci - zmień cięcie lub obszar obliczeń"
};

// The message that tells the user why contours were not made.
QString ContourResultText(TContourResult r);

// The contour lines of the model at interval Ciecie, with the half and
// quarter levels and the thick fifths as asked; the lines are new and
// belong to the caller (Lines is emptied first). Layer and colour are the
// active ones.
TContourResult GenerateContours(const TTriangulation& Model, bool Pogrub, bool MakePol, bool MakeCwierc,
                                double Ciecie, std::vector<T_Line*>& Lines);
// The same, added to the map as one undo step and drawn.
TContourResult MakeContours(bool Pogrub, bool MakePol, bool MakeCwierc, double Ciecie);

// The contour at height h, joined; the lines belong to the caller.
void GenerateSingleContour(const TTriangulation& Model, double h, std::vector<T_Line*>& Lines);
// The same, each line added to the map as an undo step of its own.
TContourResult MakeSingleContour(double h);
