#pragma once
// Editing the rasters of the map: cutting one to a rectangle, a circle or
// a closed line, painting white over rectangles, merging the editable
// rasters into one, and the pixel work of freehand painting. Each command
// that replaces a raster does it in one undo step, so that undo brings the
// old object back with its own picture. Messages go through the prompt;
// redrawing and the choice of tool are the caller's.
#include "platform/Color.h"

#include <QPoint>
#include <QRect>
#include <QRgb>
#include <cstdint>
#include <vector>

class TBitmap;
class T_BitMap;
class T_Line;
struct T_Real_Point;

// What a command did: the map changed, or it was left as it was (the
// user has been told why).
enum class TRasterEditResult { Changed, Unchanged };

// The first editable raster overlapping the rectangle, cut to it.
TRasterEditResult CropRaster(double minx, double miny, double maxx, double maxy);
// The first editable raster holding the rectangle's centre, cut to the
// circle of half the rectangle's smaller side.
TRasterEditResult CropRasterCircle(double minx, double miny, double maxx, double maxy);
// Every editable raster under the rectangle painted white there.
TRasterEditResult EraseRasterRect(double minx, double miny, double maxx, double maxy);
// The first editable raster cut to the first shown, selected closed line.
TRasterEditResult CropRasterToLine();
// The same with the line given (terrain vertices, closed or not: the
// polygon closes itself).
TRasterEditResult CropRasterToPolygon(const std::vector<T_Real_Point>& Polygon);
// The editable rasters merged into one, combined with AND.
TRasterEditResult MergeRasters();

// Dst becomes a 2r x 2r picture of Src's depth and palette holding Src's
// pixels (cx - r .. cx + r, cy - r .. cy + r) inside the circle; the rest,
// and what lies beyond Src, is white in Src's own colours.
void CutCircleBitmap(const TBitmap& Src, TBitmap& Dst, int cx, int cy, int r);

// Run before the pixels of Raster change. With raster undo copies on, the
// raster is replaced by one with a copy of its picture (the undo step
// keeps the old one) and Raster names the new one; with them off, only
// its position and size are recorded. nullptr when no memory could be had
// for the copy (the map keeps a raster with the old picture).
T_BitMap* SaveRasterForUndo(T_BitMap*& Raster, bool InBatch);

// The stored pixel value nearest to a colour in the picture's own form
// (a palette index, a 16-bit word or 0xRRGGBB).
std::uint32_t NearestPixelValue(const TBitmap& Bitmap, QRgb Colour);
// The rectangle (clamped to the picture) set to the stored value.
void FillPixels(TBitmap& Bitmap, const QRect& Rect, std::uint32_t Value);
// A stroke of the pen from A to B: every pixel whose centre lies within
// Width / 2 of the segment takes the value (round ends, as a wide pen
// draws). A width below 1 paints the one-pixel line.
void PaintPixelLine(TBitmap& Bitmap, QPoint A, QPoint B, int Width, std::uint32_t Value);

// Every command's message when no raster is found.
extern const char* const NoRasterHere;
