#pragma once
// Vectorisation of rasters: the tracing library's polylines in pixels
// become map lines in terrain metres, each cleaned up (short ones dropped,
// generalised, short sides removed, corners squared) and added with the
// active drawing attributes, a whole run as one undo step.
#include "router/Router.h"

#include <QString>

class T_BitMap;
class T_Line;

// The values of the options dialog as it holds them: track bar positions
// and the texts of the edits, read leniently when used.
struct TVectOptions {
    int DevFactor = 15; // 0 .. 50, tenths of a pixel
    QString MinPolylineLength = QStringLiteral("5");
    QString MaxPolylineLength = QStringLiteral("100000");
    QString MaxSpotArea = QStringLiteral("10");
    int MergeFactor = 2; // 0 .. 5
    QString MaxGapSize = QStringLiteral("150");
    bool FirstGeneralization = false;
    bool UsunKrotkie = false;
    QString UsunKrotkieVal = QStringLiteral("1");
    bool Generalization = false;
    QString GeneralizationVal = QStringLiteral("1");
    bool Perp = false;
    QString PerpDegrees = QStringLiteral("5");
    QString PerpVal = QStringLiteral("2");
    bool ShortLines = true;
    QString ShortLinesVal = QStringLiteral("1");

    // Sets a value by its control's name ("DevFactor", "UsunKrotkieCB",
    // "GeneralizationVal", ...); false for an unknown name.
    bool Set(const QString& Name, const QString& Value);
};

// The record handed to the library.
TRouterParams RouterParamsFrom(const TVectOptions& Options);

// The clean-up of one traced line; false when the line is to be dropped.
bool AcceptVectorLine(T_Line& Line, const TVectOptions& Options);

// Traces the raster's picture with the loaded library and adds the lines
// it accepts to the map (drawn on the screen viewport, if any), all in one
// undo step. The number of lines added; 0, with the map and the undo list
// untouched, when the library finds nothing or none is loaded.
int TraceRaster(T_BitMap& Raster, const TVectOptions& Options);

// The raster "Wektoryzuj całość" works on: the topmost shown raster, or a
// selected one below it; nullptr when no raster is shown.
T_BitMap* RasterToVectorize();
// The first shown raster in list order whose extent overlaps the
// rectangle, which is clamped to it in place; a new piece of it (owned by
// the caller, never in the map), else nullptr.
T_BitMap* CopyShownRasterPiece(double& minx, double& miny, double& maxx, double& maxy);
