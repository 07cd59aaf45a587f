#pragma once
/* The centre-line tracing engine: a shared library of its own, loaded by the
 * program at run time and called through these four C functions by name.
 *
 * A run: RouterReset, RouterSetParams, RouterVectorize (returns n), then n
 * calls of RouterGetPolyline. The engine keeps one run's results; it is not
 * meant to be called from two threads at once.
 *
 * Pixel coordinates: x is the column, y the row, row 0 at the picture's
 * upper edge. All lengths of the parameters are in pixels. */
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define ROUTER_API __declspec(dllexport)
#else
#define ROUTER_API __attribute__((visibility("default")))
#endif

/* The record the program hands over: 52 bytes, no gaps, doubles on four-byte
 * boundaries, so that engines built by others for this interface read it. */
#pragma pack(push, 4)
typedef struct TRouterParams {
    /* Simplification: a traced path keeps only the vertices that stand more
     * than |DevFactor| pixels off the chord that replaces the others
     * (Douglas-Peucker). 0 keeps every turn of the skeleton. */
    double DevFactor;
    /* Junction radius: near a junction the skeleton bends towards the
     * crossing; the vertices of a branch closer than |DevFactor5| pixels to
     * the junction's centre are dropped and the branch runs straight into
     * the centre. Where straight branches meet, the centre is where their
     * lines cross, fitted beyond half this radius. */
    double DevFactor5;
    /* Longest gap (pixels, end to end) that is bridged between two free
     * line ends. */
    double MaxGapSize;
    /* How loosely the directions of two ends must agree with the gap for it
     * to be bridged: 0 bridges nothing, 1 allows 8 degrees, each step 8
     * more, up to 40 degrees at 5. */
    double MergeFactor;
    /* Polylines shorter than this (pixels, along the line) are not
     * returned. */
    double MinPolylineLength;
    /* Polylines longer than this are not returned; 0 or less sets no upper
     * limit. */
    double MaxPolylineLength;
    /* Ink specks and holes in the ink of fewer pixels than this are removed
     * before tracing (specks dropped, holes filled). */
    int32_t MaxSpotArea;
} TRouterParams;
#pragma pack(pop)

/* The picture to trace: Width x Height pixels of BitsPerPixel 1, 4, 8 (with
 * a palette), 15 (5-5-5), 16 (5-6-5), 24 or 32 (blue, green, red bytes as in
 * a BMP). Row r starts at Rows + r * Stride (Stride may be negative for
 * pictures held bottom-up); 1- and 4-bit rows start with the high bits.
 * Palette holds PaletteCount entries 0xAARRGGBB. Ink is what is darker
 * than mid grey; in a two-colour picture the darker colour is ink. */
typedef struct RouterBitmap {
    int32_t Width;
    int32_t Height;
    int32_t BitsPerPixel;
    intptr_t Stride;
    const uint8_t* Rows;
    const uint32_t* Palette;
    int32_t PaletteCount;
} RouterBitmap;

/* Forgets the last run and sets the default parameters. */
ROUTER_API void RouterReset(void);
/* Takes a copy of the parameters; a null pointer leaves them. */
ROUTER_API void RouterSetParams(const TRouterParams* Params);
/* Traces the picture; the number of polylines found (0 for an empty or
 * unusable picture). */
ROUTER_API int32_t RouterVectorize(const RouterBitmap* Bitmap);
/* The next polyline: *Count points of two int32 (x, y) each, valid until
 * the next call into the engine. After the last one *Count is 0 and the
 * result null. */
ROUTER_API const int32_t* RouterGetPolyline(int32_t* Count);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
static_assert(sizeof(TRouterParams) == 52, "TRouterParams is 52 bytes");
static_assert(offsetof(TRouterParams, DevFactor) == 0, "DevFactor at 0");
static_assert(offsetof(TRouterParams, DevFactor5) == 8, "DevFactor5 at 8");
static_assert(offsetof(TRouterParams, MaxGapSize) == 16, "MaxGapSize at 16");
static_assert(offsetof(TRouterParams, MergeFactor) == 24, "MergeFactor at 24");
static_assert(offsetof(TRouterParams, MinPolylineLength) == 32, "MinPolylineLength at 32");
static_assert(offsetof(TRouterParams, MaxPolylineLength) == 40, "MaxPolylineLength at 40");
static_assert(offsetof(TRouterParams, MaxSpotArea) == 48, "MaxSpotArea at 48");
#endif
