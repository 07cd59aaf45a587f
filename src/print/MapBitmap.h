#pragma once
// Map bitmaps: the map of a terrain window drawn off screen at a print
// scale and resolution into a picture of 1, 4, 8 or 16 bits per pixel,
// optionally turned about a point and mirrored left to right. The raster
// print types and the map fragment saved as a picture are made of them.
#include "raster/Bitmap.h"

#include <functional>
#include <memory>

// The last confirmed choice of the options dialog, kept for the run: 1, 4,
// 8 or 16 bits (5-6-5).
extern TPixelFormat BitmapPixelFormat;
extern bool BitmapMirror;
extern int BitmapDPI;

// The options dialog "Zapis fragmentu mapy" (its size panel hidden when
// ForPrint); on OK the globals above are set, and without ForPrint the
// height and width in millimetres. Answered by whatever the program put in
// place (the dialog, or a tool's fixed answer); false without one.
using TBitmapOptionsAsker = std::function<bool(bool ForPrint, double& HeightMM, double& WidthMM)>;
void SetBitmapOptionsAsker(TBitmapOptionsAsker Asker);
bool AskBitmapOptions(bool ForPrint, double& HeightMM, double& WidthMM);

// Bits per pixel of a pixel format.
int PixelFormatBits(TPixelFormat Format);

// The window (corners put in order) at 1:Scale and DPI, grids drawn into
// it, mirrored when BitmapMirror; the window receives the picture's own
// window. Null when memory for the picture was refused (the user has been
// told).
std::unique_ptr<TBitmap> RenderMapBitmap(double& minx, double& miny, double& maxx, double& maxy, int Scale, int DPI,
                                         bool Grid, bool Grid65, double Angle, double X0, double Y0);

// The page window turned by Angle (radians) about (X0, Y0): the print
// origin becomes the lower-left corner of the picture, as in the vector
// print. The window receives the square drawn around the origin.
std::unique_ptr<TBitmap> RenderRotatedMapBitmap(double& minx, double& miny, double& maxx, double& maxy, int Scale,
                                                int DPI, bool Grid, bool Grid65, double Angle, double X0, double Y0);

// The picture's left-right mirror image, in place.
void MirrorBitmap(TBitmap& Bitmap);

inline constexpr const char* NoMemoryForMapBitmap = "Za mało pamięci na obraz mapy (%1 x %2 pikseli)";
