#pragma once
// The colour format and the pixel size of a raster's picture changed: the
// image operations behind "Zmiana formatu" and "Zmiana rozdzielczości".
// FreeImage does the conversions, quantising, dithering and resampling it
// has; the Hermite and Bell filters and the mapping onto fixed palettes
// are our own.
#include "raster/Bitmap.h"
#include "raster/ImageOps.h"

// Image format codes as the dialogs number them.
enum TImageFormat : int {
    ifMono = 0,
    ifGray16 = 1,
    ifGray256 = 2,
    ifColor16 = 3,
    ifColor256 = 4,
    ifTrueColor = 5,
};

// Resize filters in the order of the resize dialog's list.
enum TResizeFilter : int {
    rfTriangle = 0,
    rfHermite = 1,
    rfBell = 2,
    rfBSpline = 3,
    rfLanczos3 = 4,
    rfMitchell = 5,
};

// The format code of a picture: grey palettes count as grey levels.
int ImageFormatOf(const TBitmap& Bitmap);

// The picture in another format: a computed palette when Quantize is set
// (else the fixed 16 or 256 colours), Floyd-Steinberg error diffusion when
// Dither is set. An empty picture when memory runs out.
TBitmap ConvertImageFormat(const TBitmap& Bitmap, int DestFormat, bool Quantize, bool Dither);

// The picture at Width x Height pixels. Without interpolation each pixel
// takes the nearest source pixel and the format stays; with it the filter
// resamples in full colour (or grey) and the result takes DestFormat (a
// negative one keeps the source's format). Empty for a size below 1 or
// when memory runs out.
TBitmap ResizeImage(const TBitmap& Bitmap, int Width, int Height, bool Interpolated, int Filter, int DestFormat);

// The two as transforms of the image operations' pipeline.
class TFormatTransform : public TRasterTransform {
public:
    TFormatTransform(int DestFormat, bool Quantize, bool Dither)
        : DestFormat(DestFormat)
        , Quantize(Quantize)
        , Dither(Dither)
    {
    }
    std::unique_ptr<TBitmap> Apply(const TBitmap& Source) override;

    int DestFormat;
    bool Quantize;
    bool Dither;
};

class TResizeTransform : public TRasterTransform {
public:
    TResizeTransform(int Width, int Height, bool Interpolated, int Filter, int DestFormat)
        : Width(Width)
        , Height(Height)
        , Interpolated(Interpolated)
        , Filter(Filter)
        , DestFormat(DestFormat)
    {
    }
    std::unique_ptr<TBitmap> Apply(const TBitmap& Source) override;

    int Width, Height;
    bool Interpolated;
    int Filter;
    // -1: the source's format.
    int DestFormat;
};
