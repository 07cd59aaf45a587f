#pragma once
// Least-squares squaring of building outlines: vertex angles close to 90°,
// 180° or 270° become exactly that angle while the vertices move as little
// as possible. One linearisation, one solution; the rows are sparse (at most
// six entries) and the normal equations are solved in a skyline (profile)
// store, so an outline of any length costs time in proportion to its
// vertices.
#include <vector>

class T_Line;

struct SquareRowEntry {
    int Column;
    double Coefficient;
};

// One observation row: its non-zero coefficients and its observed value.
struct SquareRow {
    std::vector<SquareRowEntry> Entries;
    double Value = 0;
};

struct SquareObservations {
    int Unknowns = 0;        // 2 per distinct vertex
    int AngleConditions = 0; // rows beyond the coordinate observations
    std::vector<SquareRow> Rows;
};

// The observation rows of the adjustment for Line (terrain coordinates,
// relative to the line's first vertex so that large coordinates lose no
// digits). On a closed line the closing repeat's columns are vertex 0's.
// Empty (no unknowns) when A is not positive or the line has fewer than
// three vertices.
SquareObservations SquareLineObservations(const T_Line& Line, double AngleTol, double A);

// Solves the rows by the normal equations; false when they are singular.
bool SolveSquareObservations(const SquareObservations& Obs, std::vector<double>& Corrections);

// Adjusts Line in place and sets MapModified; false, leaving the line and
// the flag alone, when no angle lies within AngleTol of a target, A is not
// positive or the equations cannot be solved. The caller records undo.
bool SquareLine(T_Line& Line, double AngleTol, double A);
