/*
 * Runs a transform on the picture of one map raster and puts the result in its place. ApplyImageOp
 * goes through ApplyRasterTransform, then fits the raster's ground size to a turned picture. Both
 * pick the raster by RasterToProcess, so the list and the selection must not change between the
 * two calls.
 */
#include "raster/RasterOps.h"

#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/Tobjlist.h"
#include "platform/UserPrompt.h"
#include "raster/Bitmap.h"
#include "raster/TBmap.h"

#include <cmath>

T_BitMap* RasterToProcess()
{
    if (!MapObjects)
        return nullptr;
    T_BitMap* found = nullptr;
    for (int i = MapObjects->Count() - 1; i >= 0; --i) {
        auto* b = dynamic_cast<T_BitMap*>(MapObjects->GetItems(i));
        // With shown rasters 0, 1 and 2, of which 0 and 1 are selected, found goes 2, 1, 0.
        if (b && b->Showed() && (!found || b->Selected))
            found = b;
    }
    return found;
}

T_BitMap* ApplyRasterTransform(std::unique_ptr<TRasterTransform> Transform)
{
    T_BitMap* raster = RasterToProcess();
    if (!raster || !Transform)
        return nullptr;
    Transform->OnProgress = [](int Percent) { HookProgressBar(Percent); };
    DrawOnScreen(*raster, true);
    std::unique_ptr<TBitmap> result;
    if (raster->Bitmap())
        result = Transform->Apply(*raster->Bitmap());
    else
        Transform->Error = QStringLiteral("Raster nie ma obrazu");
    HookProgressBar(100);
    if (!result) {
        // The old picture stays; it must not stay erased from the screen.
        DrawOnScreen(*raster, false);
        ShowError(QStringLiteral("Nie udało się przetworzyć obrazu rastra: ") + Transform->Error);
        return nullptr;
    }
    // The raster drops only its own hold on the old picture, which duplicates may still share.
    raster->ExchangeBitmap(result.release());
    DrawOnScreen(*raster, false);
    MapModified = true;
    return raster;
}

T_BitMap* ApplyImageOp(TImageOp Op, double Value)
{
    // Read first, since the exchange may free the old picture.
    int oldWidth = 0, oldHeight = 0;
    if (T_BitMap* r = RasterToProcess(); r && r->Bitmap()) {
        oldWidth = r->Bitmap()->Width();
        oldHeight = r->Bitmap()->Height();
    }
    T_BitMap* raster = ApplyRasterTransform(std::make_unique<TImageOpTransform>(Op, Value));
    if (!raster || Op != TImageOp::Rotate)
        return raster;
    // fmod keeps the sign: -90 stays -90, then becomes 270.
    double a = std::fmod(Value, 360.0);
    if (a < 0)
        a += 360.0;
    if (a == 0 || a == 180)
        return raster;
    // Erased while Wys and Szer still give the area drawn.
    DrawOnScreen(*raster, true);
    if (a == 90 || a == 270) {
        std::swap(raster->Wys, raster->Szer);
    } else if (oldWidth > 0 && oldHeight > 0) {
        const double cx = (raster->bminx() + raster->bmaxx()) / 2, cy = (raster->bminy() + raster->bmaxy()) / 2;
        // Szer 100 over 200 columns is 0.5 a column; 300 columns then give 150.
        raster->Szer = raster->Szer / oldWidth * raster->Bitmap()->Width();
        raster->Wys = raster->Wys / oldHeight * raster->Bitmap()->Height();
        // The bounds now use the new size, so the difference is the centre's drift, whichever way
        // the axes run.
        raster->X += cx - (raster->bminx() + raster->bmaxx()) / 2;
        raster->Y += cy - (raster->bminy() + raster->bmaxy()) / 2;
    }
    DrawOnScreen(*raster, false);
    return raster;
}
