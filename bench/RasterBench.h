// Pictures shared by the raster benchmarks: a 10,000 x 10,000 24-bit
// picture of noise (no run or repeat for a codec or a cache to exploit) and
// an A0 1-bit scan (20,000 x 28,000) of white paper with a black line
// every 97 rows and one black pixel a row.
#pragma once

#include "raster/Bitmap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace rasterbench {

// xorshift64: the same noise on every machine and library.
inline std::uint64_t Next(std::uint64_t& s)
{
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
}

inline TBitmap* NewNoisyColour(std::uint64_t Seed)
{
    auto* b = new TBitmap;
    b->Create(10000, 10000, 24);
    for (int r = 0; r < b->Height(); ++r) {
        std::uint8_t* row = b->ScanLineForWrite(r);
        for (int c = 0; c < 30000; c += 8) {
            const std::uint64_t v = Next(Seed);
            std::memcpy(row + c, &v, std::size_t(std::min(8, 30000 - c)));
        }
    }
    return b;
}

inline TBitmap* NewLinedScan()
{
    auto* b = new TBitmap;
    b->Create(20000, 28000, 1, {qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int r = 0; r < b->Height(); ++r) {
        std::uint8_t* row = b->ScanLineForWrite(r);
        std::memset(row, 0xff, std::size_t(b->RowBytes()));
        if (r % 97 == 0)
            std::memset(row, 0, 2500);
        row[(r * 7) % 2500] = 0;
    }
    return b;
}

} // namespace rasterbench
