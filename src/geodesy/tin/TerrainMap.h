#pragma once
// What the terrain model does on the map: the mesh drawn after the map,
// contour labels, smoothing, and the masking of lines under texts.
class T_Line;

// Creates the program's model and fills the document's masking hook; the
// start-up order calls it after the document's globals.
void InstallTerrainModel();
// Frees the model (before the document's globals go).
void UninstallTerrainModel();

// The mesh on the map view, in black, or in the background colour when
// Erase is set.
void DrawTriangulation(bool Erase);

// Labels the contour lines of code 0 where they cross the segment
// (X1, Y1)-(X2, Y2), as one undo step; the number of labels made.
int LabelContours(double X1, double Y1, double X2, double Y2);

// Smooths every contour line of the map as one undo step. Lines Smooth
// leaves alone or refuses stay as they are and are counted in Skipped.
// False when the map holds no contour line.
bool SmoothContours(int SmoothFactor, bool Interpolated, int& Skipped);

// Removes the parts of the other editable lines inside the closed Outline.
void MaskLinesInside(T_Line& Outline);
