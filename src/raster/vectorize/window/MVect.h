#pragma once
// The vectorisation commands: the whole raster, the raster under a click
// (tool mode 23) and a fragment picked as a rectangle. Each loads the
// tracing library, asks for the options and traces.
#include <Qt>

class T_BitMap;

// Loads the library (its message and reason when it cannot), shows the
// options dialog, traces the raster.
void VectorizeRaster(T_BitMap& Raster);
void VectorizeWholeRaster();
void VectorizeRasterAtClick(int X, int Y, Qt::MouseButton Button);
void StartVectorizeFragment();
void VectorizeFragment(double minx, double miny, double maxx, double maxy);

// Fills the routines of tool mode 23.
void InstallVectorizeTool();
