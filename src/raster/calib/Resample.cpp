/*
 * Resamples a raster's pixels by two opposite routes. The fast turn walks the destination rows and
 * fetches the source pixel for each place, so it leaves no holes, but it needs a row kernel for
 * the pixel format. The safe turn and the affine mapping reduce their geometry to a TPixelMap, and
 * ForwardMap then pushes each source pixel to where it lands on a white picture. The three entry
 * points that change a bitmap in place build the result separately and move it in at the end, so
 * the source stays readable throughout and a refusal leaves it unchanged.
 */
#include "raster/calib/Resample.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Formats not listed, pf15bit among them, make the fast turn refuse; ApplyCalibration then falls
// back on the safe one.
bool KernelFor(TPixelFormat f)
{
    switch (f) {
    case TPixelFormat::pf1bit:
    case TPixelFormat::pf4bit:
    case TPixelFormat::pf8bit:
    case TPixelFormat::pf16bit:
    case TPixelFormat::pf24bit:
    case TPixelFormat::pf32bit:
        return true;
    default:
        return false;
    }
}

// Source positions walk a destination row in 32.32 fixed point: two
// integer additions per pixel, rounding by a shift.
using Fixed = std::int64_t;
constexpr double One = 4294967296.0;
constexpr Fixed Half = Fixed(1) << 31;

// The integer part has 32 bits with its sign, so v must lie within about 2^31 either side of zero.
Fixed ToFixed(double v)
{
    return Fixed(std::llround(v * One));
}

// Adding a half before the shift gives the nearest integer, with halves going up: 2.75 becomes 3,
// -0.25 becomes 0.
inline std::int64_t Round(Fixed v)
{
    return (v + Half) >> 32;
}

// The source column u and row v for the current destination pixel, with their steps per pixel. The
// row kernels advance it for every pixel, inside the source or not, or the rest of the row would
// shift.
struct TWalk {
    Fixed u, v, du, dv;
};

// The byte pattern of the outside value repeated over a whole byte.
std::uint8_t FillByte(int bits, std::uint32_t white)
{
    // One index fills all pixels of the byte: 4-bit index 7 gives 0x77. For 16 bits and more the
    // low byte of the white value is 0xff, which repeated makes every byte of the pixel 0xff.
    if (bits == 1)
        return white & 1u ? 0xff : 0x00;
    if (bits == 4)
        return std::uint8_t((white & 15u) * 0x11u);
    return std::uint8_t(white);
}

// The leftmost pixel is the highest bit. Whole bytes are written over the full stride, so the walk
// also runs through the bits past the picture's width.
void Row1(std::uint8_t* dst, qsizetype bytes, const std::vector<const std::uint8_t*>& src, std::int64_t w,
          std::int64_t h, TWalk& k, std::uint8_t fill)
{
    for (qsizetype i = 0; i < bytes; ++i) {
        unsigned b = fill;
        for (unsigned m = 0x80; m; m >>= 1) {
            const std::int64_t su = Round(k.u), sv = Round(k.v);
            k.u += k.du;
            k.v += k.dv;
            // As unsigned numbers, negative positions become huge, so one comparison per axis
            // tests both ends.
            if (std::uint64_t(su) < std::uint64_t(w) && std::uint64_t(sv) < std::uint64_t(h)) {
                if ((src[std::size_t(sv)][su >> 3] >> (7 - (su & 7))) & 1u)
                    b |= m;
                else
                    b &= ~m;
            }
        }
        dst[i] = std::uint8_t(b);
    }
}

void Row4(std::uint8_t* dst, qsizetype bytes, const std::vector<const std::uint8_t*>& src, std::int64_t w,
          std::int64_t h, TWalk& k, unsigned outside)
{
    for (qsizetype i = 0; i < bytes; ++i) {
        unsigned b = 0;
        for (int shift = 4; shift >= 0; shift -= 4) {
            const std::int64_t su = Round(k.u), sv = Round(k.v);
            k.u += k.du;
            k.v += k.dv;
            unsigned nib = outside;
            // An even column sits in the high half of its byte, in the source here and in the
            // destination through shift.
            if (std::uint64_t(su) < std::uint64_t(w) && std::uint64_t(sv) < std::uint64_t(h))
                nib = (src[std::size_t(sv)][su >> 1] >> ((su & 1) ? 0 : 4)) & 15u;
            b |= nib << shift;
        }
        dst[i] = std::uint8_t(b);
    }
}

template <int Bytes>
void RowN(std::uint8_t* dst, std::int64_t width, const std::vector<const std::uint8_t*>& src, std::int64_t w,
          std::int64_t h, TWalk& k, std::uint8_t fill)
{
    for (std::int64_t x = 0; x < width; ++x, dst += Bytes) {
        const std::int64_t su = Round(k.u), sv = Round(k.v);
        k.u += k.du;
        k.v += k.dv;
        if (std::uint64_t(su) < std::uint64_t(w) && std::uint64_t(sv) < std::uint64_t(h))
            std::memcpy(dst, src[std::size_t(sv)] + su * Bytes, Bytes);
        else
            std::memset(dst, fill, Bytes);
    }
}

// Sends each source pixel centre through a pixel-space affine map
// (column' = c0 + cx i + cy j, row' = r0 + rx i + ry j, i and j the
// centre's coordinates) to the pixel it lands in, on a white copy.
struct TPixelMap {
    double c0, ci, cj, r0, ri, rj;
};

bool ForwardMap(TBitmap& Bitmap, const TPixelMap& M)
{
    if (Bitmap.Empty())
        return false;
    TBitmap out;
    if (!out.Create(Bitmap.Width(), Bitmap.Height(), Bitmap.Depth(), Bitmap.Palette()))
        return false;
    const int bits = Bitmap.BitsPerPixel();
    const std::uint32_t white = WhiteValue(Bitmap);
    const std::uint8_t fill = FillByte(bits, white);
    const int W = Bitmap.Width(), H = Bitmap.Height();
    std::vector<std::uint8_t*> rows(static_cast<std::size_t>(H));
    for (int r = 0; r < H; ++r) {
        rows[std::size_t(r)] = out.ScanLineForWrite(r);
        std::memset(rows[std::size_t(r)], fill, std::size_t(out.RowBytes()));
    }
    const int bytes = bits / 8;
    for (int j = 0; j < H; ++j) {
        const std::uint8_t* src = Bitmap.ScanLine(j);
        const double jc = j + 0.5;
        // Position starts afresh for each row, so the rounding of the repeated additions stays
        // within one row.
        double col = M.c0 + M.ci * 0.5 + M.cj * jc;
        double row = M.r0 + M.ri * 0.5 + M.rj * jc;
        for (int i = 0; i < W; ++i, col += M.ci, row += M.ri) {
            // Comparisons first: truncation then equals the floor, and
            // NaN or huge values never reach the conversion.
            if (!(col >= 0 && col < W && row >= 0 && row < H))
                continue;
            const int c = int(col), r = int(row);
            std::uint8_t* d = rows[std::size_t(r)];
            switch (bits) {
            case 1: {
                const unsigned bit = (src[i >> 3] >> (7 - (i & 7))) & 1u;
                const unsigned m = 0x80u >> (c & 7);
                // Both bit values must be written: the background may be 0 or 1, depending on
                // which palette entry is white.
                d[c >> 3] = std::uint8_t(bit ? (d[c >> 3] | m) : (d[c >> 3] & ~m));
                break;
            }
            case 4: {
                const unsigned nib = (src[i >> 1] >> ((i & 1) ? 0 : 4)) & 15u;
                const int shift = (c & 1) ? 0 : 4;
                d[c >> 1] = std::uint8_t((d[c >> 1] & ~(15u << shift)) | (nib << shift));
                break;
            }
            default:
                std::memcpy(d + qsizetype(c) * bytes, src + qsizetype(i) * bytes, std::size_t(bytes));
                break;
            }
        }
    }
    Bitmap = std::move(out);
    return true;
}

// Rounds to a whole pixel and refuses NaN, infinity and anything of 1e9 or more, so the conversion
// to int cannot overflow. A division by a zero extent in RotateBitmapFast ends up refused here.
bool ToPixel(double v, int& out)
{
    const double r = std::nearbyint(v);
    if (!(std::fabs(r) < 1e9))
        return false;
    out = int(r);
    return true;
}

} // namespace

std::uint32_t WhiteValue(const TBitmap& Bitmap)
{
    switch (Bitmap.PixelFormat()) {
    case TPixelFormat::pf15bit:
        return 0x7fff;
    case TPixelFormat::pf16bit:
        return 0xffff;
    case TPixelFormat::pf24bit:
    case TPixelFormat::pf32bit:
        return 0xffffff;
    default:
        break;
    }
    const std::vector<QRgb>& pal = Bitmap.Palette();
    if (pal.empty())
        return (1u << Bitmap.BitsPerPixel()) - 1;
    std::uint32_t best = 0;
    int bestLight = -1;
    for (std::size_t i = 0; i < pal.size(); ++i) {
        const QRgb c = pal[i];
        const int light = (c & 0xffffffu) == 0xffffffu ? 1000 : qRed(c) + qGreen(c) + qBlue(c);
        // With >= the last of equally light entries wins: white at 0 and 255 gives 255. Without
        // pure white the largest sum of red, green and blue decides, so black and red give the red
        // entry.
        if (light >= bestLight) {
            bestLight = light;
            best = std::uint32_t(i);
        }
    }
    return best;
}

bool RotateBitmapBits(int cx, int cy, const TBitmap& Src, double Angle, TBitmap& Dst)
{
    if (Src.Empty() || &Src == &Dst || Dst.Width() != Src.Width() || Dst.Height() != Src.Height()
        || Dst.PixelFormat() != Src.PixelFormat() || !KernelFor(Src.PixelFormat()) || !std::isfinite(Angle))
        return false;
    const int bits = Src.BitsPerPixel();
    if (bits <= 8) {
        Dst.SetPalette(Src.Palette());
        // Reading the palette back shows whether Dst really took it; with other colours the copied
        // indices would show wrongly.
        if (Dst.Palette() != Src.Palette())
            return false;
    }
    const std::int64_t W = Src.Width(), H = Src.Height();
    std::vector<const std::uint8_t*> src(static_cast<std::size_t>(H));
    for (int r = 0; r < H; ++r)
        src[std::size_t(r)] = Src.ScanLine(r);

    const double t = -Angle, c = std::cos(t), s = std::sin(t);
    const std::uint32_t white = WhiteValue(Src);
    const std::uint8_t fill = FillByte(bits, white);
    const qsizetype stride = Src.RowBytes();
    for (int y = 0; y < H; ++y) {
        // Each row starts from the closed form, so rounding of the steps
        // never builds up over the rows.
        TWalk k{ToFixed(cx - c * cx + s * (y - cy)), ToFixed(cy + s * cx + c * (y - cy)), ToFixed(c), ToFixed(-s)};
        std::uint8_t* dst = Dst.ScanLineForWrite(y);
        switch (bits) {
        case 1:
            Row1(dst, stride, src, W, H, k, fill);
            break;
        case 4:
            Row4(dst, stride, src, W, H, k, white & 15u);
            break;
        case 8:
            RowN<1>(dst, W, src, W, H, k, fill);
            break;
        case 16:
            RowN<2>(dst, W, src, W, H, k, 0xff);
            break;
        case 24:
            RowN<3>(dst, W, src, W, H, k, 0xff);
            break;
        default:
            RowN<4>(dst, W, src, W, H, k, 0xff);
            break;
        }
    }
    return true;
}

bool RotateBitmapFast(TBitmap& Bitmap, double dX, double dY, double Szer, double Wys, double Angle)
{
    if (Bitmap.Empty() || !KernelFor(Bitmap.PixelFormat()))
        return false;
    int cx, cy;
    // Metres become pixels by the size of one pixel: 500 m over 2000 rows is 0.25 m each, so dX =
    // 100 gives row 400. The centre is rounded to a whole pixel here, while RotateBitmapSafe keeps
    // the fraction.
    if (!ToPixel(dX / (Wys / Bitmap.Height()), cy) || !ToPixel(dY / (Szer / Bitmap.Width()), cx))
        return false;
    // The copy shares the pixels until the turn writes its own.
    TBitmap turned = Bitmap;
    if (!RotateBitmapBits(cx, cy, Bitmap, Angle, turned))
        return false;
    Bitmap = std::move(turned);
    return true;
}

bool RotateBitmapSafe(TBitmap& Bitmap, double dX, double dY, double Szer, double Wys, double Angle)
{
    if (Bitmap.Empty())
        return false;
    const double ry = Wys / Bitmap.Height(), rx = Szer / Bitmap.Width();
    if (!(std::isfinite(ry) && std::isfinite(rx) && ry != 0 && rx != 0))
        return false;
    const double s = std::sin(Angle), c = std::cos(Angle);
    // Source centre (i, j): a = j ry - dX, b = i rx - dY; turned
    // a' = a c - b s, b' = a s + b c; row (a' + dX) / ry, column
    // (b' + dY) / rx.
    TPixelMap m;
    // The turn is done in metres, so the cross terms carry the ratio of pixel sizes. With rx =
    // 0.5, ry = 0.25 and a quarter turn cj is 0.5: a pixel 4 rows below the centre, 1 m, lands 2
    // columns to its right, also 1 m.
    m.ci = c;
    m.cj = s * ry / rx;
    m.c0 = (-dX * s - dY * c + dY) / rx;
    m.ri = -s * rx / ry;
    m.rj = c;
    m.r0 = (-dX * c + dY * s + dX) / ry;
    return ForwardMap(Bitmap, m);
}

bool TransformBitmapAffine(const TTransformRec& Rec, TBitmap& Bitmap, double X, double Y, double Szer, double Wys)
{
    if (Bitmap.Empty())
        return false;
    const double ry = Wys / Bitmap.Height(), rx = Szer / Bitmap.Width();
    if (!(std::isfinite(ry) && std::isfinite(rx) && ry != 0 && rx != 0))
        return false;
    // Centre (i, j): x = X - j ry, y = Y + i rx; image x' = a0 + a1 x + a2 y,
    // y' = b0 + b2 x + b1 y; row (X - x') / ry, column (y' - Y) / rx.
    TPixelMap m;
    // The same corner and pixel size serve for reading and for placing, so the raster's geometry
    // need not change. With a1 = b1 = 1, a0 = -10, the other terms 0 and ry = 0.25, r0 is 40: X
    // falls by 10 m and the picture moves 40 rows down.
    m.r0 = (X - Rec.a0 - Rec.a1 * X - Rec.a2 * Y) / ry;
    m.ri = -Rec.a2 * rx / ry;
    m.rj = Rec.a1;
    m.c0 = (Rec.b0 + Rec.b2 * X + Rec.b1 * Y - Y) / rx;
    m.ci = Rec.b1;
    m.cj = -Rec.b2 * ry / rx;
    return ForwardMap(Bitmap, m);
}
