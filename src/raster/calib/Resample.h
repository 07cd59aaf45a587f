#pragma once
// Moving a raster's pixels: the turn about a point (fast on the rows of
// the bitmap, or safe pixel by pixel), the affine mapping of a fit, and
// the cell-by-cell fitting between grid crossings.

#include "raster/Bitmap.h"
#include "raster/calib/Trafo.h"

// Dst (same size and format as Src, another bitmap) receives Src turned by
// Angle (radians, anticlockwise on the screen) about pixel (cx, cy),
// nearest neighbour; pixels whose source lies outside Src take the white
// of Src's palette. Palettes up to 8 bits are copied. False, with Dst as
// it was, for an empty Src, a Dst of another size or format, or a pixel
// format without a row kernel.
bool RotateBitmapBits(int cx, int cy, const TBitmap& Src, double Angle, TBitmap& Dst);

// Turns a raster's picture in place about the point dX metres below and
// dY metres right of its upper-left corner (Szer, Wys the raster's
// extent). The result of RotateBitmapBits: on False the picture is as it
// was.
bool RotateBitmapFast(TBitmap& Bitmap, double dX, double dY, double Szer, double Wys, double Angle);

// The same turn for every pixel format, each source pixel centre sent to
// the pixel it lands in; pixels nothing reaches are white. False only when
// the picture cannot be made.
bool RotateBitmapSafe(TBitmap& Bitmap, double dX, double dY, double Szer, double Wys, double Angle);

// Moves each pixel of a raster with corner (X, Y) and extent Wys x Szer by
// the affine part of Rec, keeping the picture's format, palette and size;
// pixels nothing reaches are white, images off the picture are lost.
bool TransformBitmapAffine(const TTransformRec& Rec, TBitmap& Bitmap, double X, double Y, double Szer, double Wys);

// The palette index (up to 8 bits) or pixel value that shows white for
// this picture: the last entry that is pure white, else the brightest.
std::uint32_t WhiteValue(const TBitmap& Bitmap);
