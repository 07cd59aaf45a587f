#pragma once
// The image operations' common pipeline on the map's rasters: which raster
// is processed, and the exchange of its picture for the processed one.
// Image operations record no undo step.
#include "raster/ImageOps.h"

#include <memory>

class T_BitMap;

// The raster an image operation works on: of the shown rasters of
// MapObjects, the selected one nearest the start of the list, or, when
// none is selected, the one nearest the end (drawn on top); nullptr when
// no raster is shown.
T_BitMap* RasterToProcess();

// Applies the transform (owned from here, freed in every case) to the
// picture of RasterToProcess, with the main window's progress bar: the
// raster is erased from the screen, gets the processed picture and is
// drawn again, and the map is modified. Returns the raster; nullptr when
// there is none, or when the transform failed (the user is told; the
// raster keeps its picture and is drawn again).
T_BitMap* ApplyRasterTransform(std::unique_ptr<TRasterTransform> Transform);

// One of the image operations through ApplyRasterTransform. A turn by a
// right angle other than 180 degrees exchanges the raster's terrain height
// Wys and width Szer (its corner stays); a turn by any other angle keeps
// the size of a pixel on the ground and the raster's centre, the terrain
// size following the grown picture.
T_BitMap* ApplyImageOp(TImageOp Op, double Value = 0);
