/*
 * Turns a raster's picture into map lines through the tracing library. TraceRaster converts the
 * options, passes the picture, fetches the polylines one after another and changes pixels into
 * terrain coordinates; AcceptVectorLine then tidies each line and decides whether it enters
 * MapObjects. The calls must run in the order Reset, SetParams, Vectorize, GetPolyline, and the
 * library has to be loaded beforehand, otherwise nothing is traced. RasterToVectorize and
 * CopyShownRasterPiece pick the raster, or the part of one, to work on.
 */
#include "raster/vectorize/Vectorize.h"

#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/LineGeometry.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "document/Utils.h"
#include "document/render/View.h"
#include "geodesy/outlines/SquareLine.h"
#include "raster/Bitmap.h"
#include "raster/TBmap.h"
#include "raster/vectorize/RouterLibrary.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

// Names are compared without regard to case, and an unknown one gives false. Most values stay as
// typed text and are parsed when tracing starts; only the two factors are turned into numbers here
// and held within their ranges. A flag is on for "1", "true", "on" or "tak" and off for other
// texts.
bool TVectOptions::Set(const QString& Name, const QString& Value)
{
    const QString n = Name.toLower();
    auto flag = [&](bool& b) {
        const QString v = Value.trimmed().toLower();
        b = v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("on") || v == QLatin1String("tak");
        return true;
    };
    if (n == QLatin1String("devfactor"))
        DevFactor = std::clamp(int(std::lround(ParseReal(Value))), 0, 50);
    else if (n == QLatin1String("mergefactor"))
        MergeFactor = std::clamp(int(std::lround(ParseReal(Value))), 0, 5);
    else if (n == QLatin1String("minpolylinelength"))
        MinPolylineLength = Value;
    else if (n == QLatin1String("maxpolylinelength"))
        MaxPolylineLength = Value;
    else if (n == QLatin1String("maxspotarea"))
        MaxSpotArea = Value;
    else if (n == QLatin1String("maxgapsize"))
        MaxGapSize = Value;
    else if (n == QLatin1String("firstgeneralizationcb"))
        return flag(FirstGeneralization);
    else if (n == QLatin1String("usunkrotkiecb"))
        return flag(UsunKrotkie);
    else if (n == QLatin1String("usunkrotkieval"))
        UsunKrotkieVal = Value;
    else if (n == QLatin1String("generalizationcb"))
        return flag(Generalization);
    else if (n == QLatin1String("generalizationval"))
        GeneralizationVal = Value;
    else if (n == QLatin1String("perpcb"))
        return flag(Perp);
    else if (n == QLatin1String("perpdegrees"))
        PerpDegrees = Value;
    else if (n == QLatin1String("perpval"))
        PerpVal = Value;
    else if (n == QLatin1String("shortlinescb"))
        return flag(ShortLines);
    else if (n == QLatin1String("shortlinesval"))
        ShortLinesVal = Value;
    else
        return false;
    return true;
}

TRouterParams RouterParamsFrom(const TVectOptions& o)
{
    TRouterParams p{};
    // An option of 5 becomes -0.5, and DevFactor5 becomes -2.5.
    p.DevFactor = -(o.DevFactor / 10.0);
    p.DevFactor5 = 5 * p.DevFactor;
    p.MaxGapSize = ParseReal(o.MaxGapSize);
    p.MergeFactor = o.MergeFactor;
    p.MinPolylineLength = ParseReal(o.MinPolylineLength);
    p.MaxPolylineLength = ParseReal(o.MaxPolylineLength);
    // Truncated, and kept within the field: a typed 1e12 is the largest
    // area the field holds rather than whatever the cast makes of it.
    const double spot = ParseReal(o.MaxSpotArea);
    p.MaxSpotArea = std::isfinite(spot)
        ? std::int32_t(std::clamp(std::trunc(spot), double(std::numeric_limits<std::int32_t>::min()),
                                  double(std::numeric_limits<std::int32_t>::max())))
        : 0;
    return p;
}

// Changes the line in place; false tells the caller to discard it. The order matters: length is
// measured on the line as traced, short segments go before the chosen generalisation, and squaring
// comes last, on the simplified shape.
bool AcceptVectorLine(T_Line& Line, const TVectOptions& o)
{
    const double shortLines = ParseReal(o.ShortLinesVal);
    const double usunKrotkie = ParseReal(o.UsunKrotkieVal);
    const double generalization = ParseReal(o.GeneralizationVal);
    const double perpDegrees = ParseReal(o.PerpDegrees);
    const double perpVal = ParseReal(o.PerpVal);

    if (Line.Count() < 2)
        return false;
    if (o.ShortLines && PolylineLength(Line) < shortLines)
        return false;
    if (o.FirstGeneralization)
        Line.GeneralizacjaDP(0.05);
    if (o.UsunKrotkie)
        RemoveShortSegments(Line, usunKrotkie);
    if (o.Generalization)
        Line.GeneralizacjaDP(generalization);
    if (!o.Perp)
        return true;
    // Squaring works on segment directions, which tiny pieces would distort, so they are removed
    // here unless the user's own threshold has already done it.
    if (!o.UsunKrotkie)
        RemoveShortSegments(Line, 0.1);
    try {
        SquareLine(Line, AngleToRadians(0, perpDegrees), perpVal);
    } catch (...) {
        // The squaring leaves the line as far as it got.
    }
    return true;
}

namespace {

// The result only borrows the pixels and the palette, so the picture and the caller's vector must
// outlive its use. The picture must have at least one row.
RouterBitmap RouterBitmapOf(const TBitmap& b, std::vector<std::uint32_t>& palette)
{
    RouterBitmap r{};
    r.Width = b.Width();
    r.Height = b.Height();
    r.BitsPerPixel = b.Depth();
    r.Rows = b.ScanLine(0);
    // The distance between neighbouring rows is measured, which also covers pictures stored bottom
    // up, where it is negative. A single row has no neighbour, so its own length serves.
    r.Stride = b.Height() > 1 ? b.ScanLine(1) - b.ScanLine(0) : intptr_t(b.RowBytes());
    palette.assign(b.Palette().begin(), b.Palette().end());
    r.Palette = palette.empty() ? nullptr : palette.data();
    r.PaletteCount = std::int32_t(palette.size());
    return r;
}

} // namespace

int TraceRaster(T_BitMap& Raster, const TVectOptions& Options)
{
    const TRouterCalls* calls = RouterCalls();
    const TBitmap* picture = Raster.Bitmap();
    // Zero sizes are turned away here because they are divisors just below.
    if (!calls || !picture || picture->Empty() || Raster.Wys == 0 || Raster.Szer == 0)
        return 0;
    const double rowsPerMetre = picture->Height() / Raster.Wys;
    const double colsPerMetre = picture->Width() / Raster.Szer;

    calls->Reset();
    const TRouterParams params = RouterParamsFrom(Options);
    calls->SetParams(&params);
    std::vector<std::uint32_t> palette;
    const RouterBitmap bitmap = RouterBitmapOf(*picture, palette);
    const std::int32_t n = calls->Vectorize(&bitmap);
    if (n <= 0)
        return 0;

    int added = 0;
    // Declared outside the loop, so one step spans all the lines added.
    TUndoStep step;
    for (std::int32_t k = 0; k < n; ++k) {
        std::int32_t count = 0;
        const std::int32_t* p = calls->GetPolyline(&count);
        // A library that answers nonsense ends the series rather than
        // having its memory read.
        if (!p || count <= 0)
            break;
        auto* line = new T_Line(0, 0, ActiveLayer, ActiveColor, ActiveLineCode, ActiveWidth);
        for (std::int32_t j = 0; j < count; ++j) {
            // The library names pixels by column and row; the line runs
            // through their centres, half a pixel in from their corners.
            const double x = p[2 * j] + 0.5, y = p[2 * j + 1] + 0.5;
            // Rows run away from the corner's X and columns from its Y, on
            // the side the axes put the raster.
            const double tx = Cfg.DirectionX ? Raster.X + y / rowsPerMetre : Raster.X - y / rowsPerMetre;
            // With 2 columns per metre, column 10 has its centre at 10.5 and lies 5.25 m from
            // Raster.Y: added normally, subtracted when DirectionY is set.
            const double ty = Cfg.DirectionY ? Raster.Y - x / colsPerMetre : Raster.Y + x / colsPerMetre;
            line->AddPoint(tx, ty);
        }
        if (AcceptVectorLine(*line, Options)) {
            if (MapViewport)
                line->Draw(*MapViewport, false);
            // The extents are set after the tidying, which may have moved or removed points, and
            // before the list receives the line.
            line->SetExtends();
            MapObjects->Add(line);
            ++added;
        } else {
            // A rejected line never reached the list, so it is freed here and not counted in the
            // result.
            delete line;
        }
    }
    return added;
}

T_BitMap* RasterToVectorize()
{
    T_BitMap* found = nullptr;
    // Starts at the end of the list and keeps the first shown raster, unless a selected one
    // follows; nullptr when none is shown.
    for (int i = MapObjects->Count() - 1; i >= 0; --i) {
        T_Node* node = MapObjects->GetItems(i);
        if (node->TypeTag() != otBitMap || !node->Showed())
            continue;
        if (!found || node->Selected)
            found = static_cast<T_BitMap*>(node);
    }
    return found;
}

// The corners may come in either order and are changed for the caller: sorted first, then cut to
// the raster used. The first shown raster in list order that overlaps is taken, whether selected
// or not. With none, the result is nullptr and the corners are only sorted.
T_BitMap* CopyShownRasterPiece(double& minx, double& miny, double& maxx, double& maxy)
{
    if (minx > maxx)
        std::swap(minx, maxx);
    if (miny > maxy)
        std::swap(miny, maxy);
    for (int i = 0; i < MapObjects->Count(); ++i) {
        T_Node* node = MapObjects->GetItems(i);
        if (node->TypeTag() != otBitMap || !node->Showed())
            continue;
        auto* raster = static_cast<T_BitMap*>(node);
        if (!RectsOverlap(raster->bminx(), raster->bminy(), raster->bmaxx(), raster->bmaxy(), minx, miny, maxx, maxy))
            continue;
        // A request from 80 to 150 on a raster reaching from 0 to 100 becomes 80 to 100.
        minx = std::max(minx, raster->bminx());
        miny = std::max(miny, raster->bminy());
        maxx = std::min(maxx, raster->bmaxx());
        maxy = std::min(maxy, raster->bmaxy());
        return CopyRasterPiece(*raster, minx, miny, maxx, maxy);
    }
    return nullptr;
}
