#pragma once
// Raster calibration on the drawing surface (tool mode 17): the pairs of a
// raster point and its true coordinates clicked, typed or snapped to grid
// crossings and map points, their marks after every redraw, the finishing
// through the error list, and the approximate calibration from two typed
// corners. The same collection of pairs (sub-mode 2) serves the Helmert
// transformation of the map.
#include "raster/calib/Trafo.h"

#include <QPoint>
#include <Qt>

class T_BitMap;
class T_Viewport;

// Kind of step a click takes: 0 raster point and true point, 1 raster
// point snapped to a 10 cm grid crossing, 2 map point with typed true
// coordinates, 3 grid crossings walked one by one, 4 pairs of map points.
extern unsigned char CalibSubMode;
extern bool CalibRasterPicked;
// True coordinates are typed instead of clicked.
extern bool CalibTypedXY;
// The next click of sub-modes 0 and 4 gives a source point.
extern bool CalibAwaitRaster;
extern int CalibCount;
// The raster being calibrated; read it through CalibRasterOnMap, which
// forgets a raster that has left the map.
extern T_BitMap* CalibRaster;
extern TransformTab CalibTab;

// CalibRaster while it is still an object of the map, else nullptr (and the
// pairs taken on it are dropped).
T_BitMap* CalibRasterOnMap();

void StartCalibration();
void ContinueCalibration();
void StartCollectCalibPoints();
void CalibrationMouseDown(int X, int Y, Qt::MouseButton Button);
void DrawCalibrationMarks(T_Viewport& Viewport);
void FinishCalibration();
void ApproximateCalibration();
T_BitMap* FindRasterToCalibrate();

// Fills the routines of tool mode 17.
void InstallCalibrationTool();
// The start-up state (the window's start and end, tests).
void ResetCalibration();
