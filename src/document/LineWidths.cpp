/*
 * Looks for a near match in the whole table before trying intervals, so a width 0.005 above an
 * entry stays there.
 */
#include "document/LineWidths.h"

#include "document/Globals.h"

#include <cmath>

int LineWidthIndex(double Width)
{
    for (int i = 0; i < LineWidthCount; ++i) {
        if (std::fabs(LineWidths[std::size_t(i)] - Width) < 0.01)
            return i;
    }
    for (int i = 1; i < LineWidthCount; ++i) {
        if (LineWidths[std::size_t(i - 1)] < Width && Width <= LineWidths[std::size_t(i)])
            return i;
    }
    return 0;
}
