#pragma once
// One-pixel solid strokes set straight into an image of 32-bit pixels:
// Bresenham's pixels from the start up to, not including, the end point,
// clipped to the image, as the painter's aliased one-pixel pen sets them.
// Map lines are mostly a few pixels long, and the painter's per-line set-up
// costs more than their pixels; here a stroke is inline in the loop over a
// line's vertices.
//
// What costs at these lengths is not the stores but the guesses the
// processor gets wrong: which axis leads, the sideways steps, and where each
// stroke ends. The set-up chooses by arithmetic (masks of all ones or none:
// the compiler makes branches of conditional expressions), the steps are
// taken by arithmetic, and a stroke of up to ShortStroke pixels sets a
// fixed number of pixels, its last one again in place of the missing ones.
// That is sound because a raster's strokes all have one colour, so the
// order in which their pixels are set does not show.
#include <QImage>
#include <QPoint>
#include <QtGlobal>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class TLineRaster {
public:
    // Strokes of the colour (opaque) into the image's own pixels; the
    // image must stay as it is (no detaching copy, no resizing) while they
    // are drawn.
    TLineRaster(QImage& Image, QRgb Color)
        : bits_(Image.bits())
        , bpl_(Image.bytesPerLine())
        , width_(Image.width())
        , height_(Image.height())
        , color_(Color)
        , narrow_(bpl_ / 4 <= 32767)
    {
    }

    void Line(QPoint A, QPoint B) const { Line(A.x(), A.y(), B.x(), B.y()); }

    void Line(long long x0, long long y0, long long x1, long long y1) const
    {
        const long long dx = x1 - x0, dy = y1 - y0;
        const long long negX = dx >> 63, negY = dy >> 63;
        const long long ax = (dx ^ negX) - negX, ay = (dy ^ negY) - negY;
        const long long xMajor = (ay - ax) >> 63; // X leads only when strictly longer
        const long long major = (ax & xMajor) | (ay & ~xMajor), minor = (ay & xMajor) | (ax & ~xMajor);
        if (major == 0)
            return;
        // Both ends on the image: every pixel between them is too.
        const bool inside = (unsigned long long)x0 < (unsigned long long)width_
            && (unsigned long long)x1 < (unsigned long long)width_
            && (unsigned long long)y0 < (unsigned long long)height_
            && (unsigned long long)y1 < (unsigned long long)height_;
        if (!inside) [[unlikely]] {
            Clipped(x0, y0, negX | 1, negY | 1, xMajor != 0, major, minor);
            return;
        }
        // Rows of 32-bit pixels: the row length divides exactly.
        const qsizetype row = bpl_ / 4;
        const qsizetype stepX = negX | 1;
        const qsizetype stepY = (row ^ negY) - negY;
        const qsizetype stepMajor = (stepX & xMajor) | (stepY & ~xMajor);
        const qsizetype stepMinor = (stepY & xMajor) | (stepX & ~xMajor);
        QRgb* px = reinterpret_cast<QRgb*>(bits_ + y0 * bpl_) + x0;
        const QRgb color = color_;
        const long long twoMinor = 2 * minor, twoMajor = 2 * major;
        // Bresenham's remainder less 2 major: a sideways step is due when
        // it is not negative.
        long long e = -major;
        if (major <= ShortStroke) {
#if defined(__SSE2__)
            if (narrow_) [[likely]] {
                ShortStrokeAtOnce(px, stepMajor, stepMinor, major, minor, color);
                return;
            }
#endif
            for (long long j = 0; j < ShortStroke; ++j) {
                *px = color;
                e += twoMinor;
                const qsizetype side = ~(e >> 63); // all ones: a sideways step
                e -= twoMajor & side;
                const qsizetype more = (j + 1 - major) >> 63; // all ones: not at the last pixel
                px += (stepMajor + (stepMinor & side)) & more;
            }
            return;
        }
        if (major < LongStroke) [[likely]] {
            // Each pixel's sideways count on its own, Bresenham's count as a
            // quotient by a reciprocal: the remainder's steps made every
            // pixel wait for the one before.
            const std::uint64_t reciprocal = ~std::uint64_t(0) / std::uint64_t(twoMajor) + 1;
            std::uint64_t numerator = std::uint64_t(major);
            for (long long j = 0; j < major; ++j) {
                const auto side = qsizetype((unsigned __int128)numerator * reciprocal >> 64);
                px[side * stepMinor] = color;
                px += stepMajor;
                numerator += std::uint64_t(twoMinor);
            }
            return;
        }
        for (long long j = 0; j < major; ++j) {
            *px = color;
            e += twoMinor;
            const qsizetype side = ~(e >> 63);
            e -= twoMajor & side;
            px += stepMajor + (stepMinor & side);
        }
    }

private:
    static constexpr long long ShortStroke = 8;
    // Below this length the quotients by the reciprocal of 2 major (rounded
    // up, 64 bits) are exact: the rounding error times the largest
    // numerator, 2 minor (major - 1) + major, stays under 2^64.
    static constexpr long long LongStroke = 1LL << 20;

#if defined(__SSE2__)
    // A stroke of 1 to ShortStroke pixels with every pixel's place worked
    // out at once, eight to a register, instead of one after the other:
    // pixel j (j = 0 .. major - 1; the last one again for the rest) lies j
    // steps along and floor((2 minor j + major) / (2 major)) sideways,
    // Bresenham's count, here the high half of (2 minor j + major) times
    // 65536 / (2 major) rounded up, exact for numerators below 4096. The
    // steps must fit 16 bits.
    static void ShortStrokeAtOnce(QRgb* px, qsizetype stepMajor, qsizetype stepMinor, long long major,
                                  long long minor, QRgb color)
    {
        static constexpr std::uint16_t Reciprocal[ShortStroke + 1] = {0,    32768, 16384, 10923, 8192,
                                                                      6554, 5462,  4682,  4096};
        const __m128i j = _mm_min_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7), _mm_set1_epi16(short(major - 1)));
        const __m128i n = _mm_add_epi16(_mm_mullo_epi16(j, _mm_set1_epi16(short(2 * minor))),
                                        _mm_set1_epi16(short(major)));
        const __m128i m = _mm_mulhi_epu16(n, _mm_set1_epi16(short(Reciprocal[major])));
        // j step along plus m sideways, as 32-bit offsets.
        const __m128i steps = _mm_set1_epi32(int((std::uint32_t(std::uint16_t(stepMinor)) << 16)
                                                 | std::uint16_t(stepMajor)));
        alignas(16) std::int32_t offset[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(offset), _mm_madd_epi16(_mm_unpacklo_epi16(j, m), steps));
        _mm_store_si128(reinterpret_cast<__m128i*>(offset + 4), _mm_madd_epi16(_mm_unpackhi_epi16(j, m), steps));
        for (int k = 0; k < 8; ++k)
            px[offset[k]] = color;
    }
#endif

    // A stroke reaching beyond the image: its pixels that fall on it. Out
    // of line, so the loops over strokes keep their few values in
    // registers.
    void Clipped(long long x0, long long y0, long long sx, long long sy, bool xMajor, long long major,
                 long long minor) const;

    uchar* bits_;
    qsizetype bpl_;
    long long width_, height_;
    QRgb color_;
    bool narrow_; // a row's step fits 16 bits
};
