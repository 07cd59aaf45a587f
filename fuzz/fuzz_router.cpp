// The tracing engine on small random pictures of every depth with random
// parameters (not-a-numbers, huge and negative values included): it must
// not crash, and what it returns stays within what the picture can hold.
#include "router/Router.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

template <typename T> T Take(const uint8_t*& data, size_t& size)
{
    T v{};
    const size_t n = size < sizeof(T) ? size : sizeof(T);
    std::memcpy(&v, data, n);
    data += n;
    size -= n;
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TRouterParams params = Take<TRouterParams>(data, size);
    // Sixty-four pixels a side reach every case of the engine (it has no
    // rule that depends on the picture's size) at a fraction of a larger
    // picture's cost per run.
    const int width = 1 + Take<uint8_t>(data, size) % 64;
    const int height = 1 + Take<uint8_t>(data, size) % 64;
    static const int depths[] = {1, 4, 8, 15, 16, 24, 32};
    const int bits = depths[Take<uint8_t>(data, size) % 7];
    const int paletteCount = Take<uint8_t>(data, size) % 20;
    std::vector<uint32_t> palette(size_t(paletteCount) + 1);
    for (int i = 0; i < paletteCount; ++i)
        palette[size_t(i)] = Take<uint32_t>(data, size);
    const bool bottomUp = Take<uint8_t>(data, size) & 1;
    const size_t stride = (size_t(width) * size_t(bits == 15 ? 16 : bits) + 31) / 32 * 4;
    // The rest of the input is the pixels, repeated to fill the picture.
    std::vector<uint8_t> pixels(stride * size_t(height), 0);
    for (size_t i = 0; i < pixels.size() && size > 0; ++i)
        pixels[i] = data[i % size];

    RouterBitmap b{};
    b.Width = width;
    b.Height = height;
    b.BitsPerPixel = bits;
    b.Stride = bottomUp ? -intptr_t(stride) : intptr_t(stride);
    b.Rows = bottomUp ? pixels.data() + stride * size_t(height - 1) : pixels.data();
    b.Palette = paletteCount ? palette.data() : nullptr;
    b.PaletteCount = paletteCount;

    RouterReset();
    RouterSetParams(&params);
    const int32_t n = RouterVectorize(&b);
    const int64_t area = int64_t(width) * height;
    if (n < 0 || n > area)
        __builtin_trap();
    int64_t points = 0;
    for (int32_t k = 0; k < n; ++k) {
        int32_t count = -1;
        const int32_t* p = RouterGetPolyline(&count);
        if (!p || count < 2)
            __builtin_trap();
        points += count;
        // Points lie on the picture or within the reach of a bridged or
        // straightened end.
        for (int32_t j = 0; j < count; ++j) {
            const int32_t x = p[2 * j], y = p[2 * j + 1];
            if (x < -2 * width - 64 || y < -2 * height - 64 || x > 3 * width + 64 || y > 3 * height + 64)
                __builtin_trap();
        }
    }
    if (points > 10 * area + 16)
        __builtin_trap();
    int32_t count = -1;
    if (RouterGetPolyline(&count) != nullptr || count != 0)
        __builtin_trap();
    return 0;
}
