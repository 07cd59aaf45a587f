#pragma once
// The tracing pipeline behind the library's C calls: binarise, clean specks
// and holes, thin to a one-pixel skeleton, trace the skeleton's paths
// between ends and junctions, bridge gaps of dashed lines, simplify and keep
// the lengths asked for. Corners and junctions between straight runs land
// where the runs meet, on the pixel a drawn line turns or branches at.
#include "router/Router.h"

#include <cstdint>
#include <vector>

namespace router {

struct Params {
    double Deviation = 1.5;
    double JunctionRadius = 7.5;
    double MaxGap = 150;
    double Merge = 2;
    double MinLength = 5;
    double MaxLength = 100000;
    std::int64_t MaxSpot = 10;
};

// The engine's reading of the program's record: signs dropped where the
// program passes negative values, numbers that are not numbers read as 0.
Params FromRecord(const TRouterParams& Record);

// x, y pairs per polyline.
using Polyline = std::vector<std::int32_t>;

// Throws std::bad_alloc when the picture does not fit in memory.
std::vector<Polyline> Trace(const RouterBitmap& Bitmap, const Params& P);

} // namespace router
