/*
 * Scales a pick tolerance by the pixel ratio of the canvas's device, rounding to nearest: 3 at a
 * ratio of 1.5 is 4.5, giving 5.
 */
#include "document/render/PickPixels.h"

#include "document/render/Canvas.h"
#include "document/render/View.h"

#include <QPaintDevice>
#include <cmath>

int PickPixels(const T_Viewport& Viewport, int Logical)
{
    const QPaintDevice* device = Viewport.Canvas ? Viewport.Canvas->Device() : nullptr;
    const double ratio = device ? device->devicePixelRatioF() : 1;
    // Written as a negation so that a NaN ratio is caught here too.
    if (!(ratio > 0) || !std::isfinite(ratio) || ratio == 1)
        return Logical;
    return int(std::lround(Logical * ratio));
}
