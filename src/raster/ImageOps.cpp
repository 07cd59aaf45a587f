/*
 * Makes a changed picture from a given one: turns, flips, negative, 3 x 3 filters, brightness,
 * contrast, gamma and grey. TImageOpTransform::Apply picks the operation by Op and Value and
 * returns a new TBitmap, or null with a message in Error; the source picture stays as it was.
 * Right-angle turns, filters and palette changes are worked out here on the pixel rows, while
 * other work goes to FreeImage through a wrapper over the picture's own memory. FreeImage counts
 * rows from the bottom, so the order of the rows in memory is checked wherever it would change the
 * result.
 */
#include "raster/ImageOps.h"

#include "raster/Bitmap.h"

#include <FreeImage.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

// Passes on a whole percent only when it differs from the last one, so a picture of 10000 rows
// causes about a hundred calls, not 10000. With Total 1000, Done 9 gives 0 and Done 10 gives 1.
void TRasterTransform::RowProgress(qint64 Done, qint64 Total)
{
    if (!OnProgress || Total <= 0)
        return;
    const int percent = int(std::clamp<qint64>(Done * 100 / Total, 0, 100));
    if (percent != lastPercent_) {
        lastPercent_ = percent;
        OnProgress(percent);
    }
}

namespace {

// NoMemory is reported when a picture could not be created or an allocation failed, LibraryFailed
// when a FreeImage call gave null or FALSE, whatever its reason.
const QString NoMemory = QStringLiteral("Za mało pamięci na przetworzony obraz rastra");
const QString LibraryFailed = QStringLiteral("Biblioteka obrazów nie wykonała tej operacji na obrazie rastra");

// A FreeImage bitmap freed with its scope.
class TFiImage {
public:
    explicit TFiImage(FIBITMAP* Dib = nullptr)
        : dib_(Dib)
    {
    }
    // Not copyable, because two owners would unload the same image twice.
    TFiImage(const TFiImage&) = delete;
    TFiImage& operator=(const TFiImage&) = delete;
    ~TFiImage() { Reset(nullptr); }
    // Dib must not be the image already held, which is unloaded first. Passing a conversion of the
    // held image is fine: the argument is worked out before the old image goes.
    void Reset(FIBITMAP* Dib)
    {
        if (dib_)
            FreeImage_Unload(dib_);
        dib_ = Dib;
    }
    FIBITMAP* get() const { return dib_; }
    explicit operator bool() const { return dib_ != nullptr; }

private:
    FIBITMAP* dib_;
};

// Rows stored bottom-up, as FreeImage counts them. A top-down picture is
// seen by FreeImage upside down; the callers make up for it.
bool BottomUp(const TBitmap& b)
{
    // Row 1 lying at a lower address than row 0 means bottom-up. A picture of one row has no row 1
    // to compare and counts as bottom-up; both orders are the same there.
    return b.Height() < 2 || b.ScanLine(1) < b.ScanLine(0);
}

// FreeImage's view of the picture's own pixels (nothing is copied). The
// palette is FreeImage's copy; the pixels are the picture's, so a writer
// must have made them its own first.
FIBITMAP* WrapPixels(const TBitmap& b, const std::uint8_t* Lowest)
{
    // The masks matter for 16-bit pixels, where Depth() tells 5-5-5 (15) from 5-6-5 (16);
    // BitsPerPixel() is 16 for both.
    unsigned r = FI_RGBA_RED_MASK, g = FI_RGBA_GREEN_MASK, bl = FI_RGBA_BLUE_MASK;
    if (b.Depth() == 16) {
        r = FI16_565_RED_MASK;
        g = FI16_565_GREEN_MASK;
        bl = FI16_565_BLUE_MASK;
    } else if (b.Depth() == 15) {
        r = FI16_555_RED_MASK;
        g = FI16_555_GREEN_MASK;
        bl = FI16_555_BLUE_MASK;
    }
    // The first FALSE makes FreeImage use the given memory instead of copying it, so the picture
    // must outlive the wrapper. Unloading the wrapper leaves the pixels alone. Lowest is the row
    // at the lowest address, since the pitch is positive and the rows are taken upwards from
    // there.
    FIBITMAP* dib = FreeImage_ConvertFromRawBitsEx(FALSE, const_cast<BYTE*>(Lowest), FIT_BITMAP, b.Width(),
                                                   b.Height(), int(b.RowBytes()), unsigned(b.BitsPerPixel()), r, g,
                                                   bl, FALSE);
    if (dib && b.BitsPerPixel() <= 8) {
        RGBQUAD* pal = FreeImage_GetPalette(dib);
        const unsigned n = FreeImage_GetColorsUsed(dib);
        const std::vector<QRgb>& own = b.Palette();
        // Entries the picture's palette lacks become black, as TBitmap::Pixel shows them.
        for (unsigned i = 0; pal && i < n; ++i) {
            const QRgb c = i < own.size() ? own[i] : qRgb(0, 0, 0);
            pal[i].rgbRed = BYTE(qRed(c));
            pal[i].rgbGreen = BYTE(qGreen(c));
            pal[i].rgbBlue = BYTE(qBlue(c));
            pal[i].rgbReserved = 0;
        }
    }
    return dib;
}

FIBITMAP* WrapForReading(const TBitmap& b)
{
    // The lowest address holds the last row of a bottom-up picture and row 0 of a top-down one.
    // The result is for reading only: the bytes may be shared with copies of the picture, and a
    // write through it would change them too.
    return WrapPixels(b, BottomUp(b) ? b.ScanLine(b.Height() - 1) : b.ScanLine(0));
}

FIBITMAP* WrapForWriting(TBitmap& b)
{
    // One ScanLineForWrite call is enough to make the whole picture writable, as all its rows lie
    // in one block of bytes. Going through it keeps the source of a copied picture unchanged.
    const bool up = BottomUp(b);
    return WrapPixels(b, b.ScanLineForWrite(up ? b.Height() - 1 : 0));
}

// Returns at most Count colours, fewer if FreeImage has fewer, and none for an image without a
// palette.
std::vector<QRgb> FiPalette(FIBITMAP* dib, std::size_t Count)
{
    std::vector<QRgb> out;
    const RGBQUAD* pal = FreeImage_GetPalette(dib);
    const std::size_t n = std::min<std::size_t>(Count, FreeImage_GetColorsUsed(dib));
    for (std::size_t i = 0; pal && i < n; ++i)
        out.push_back(qRgb(pal[i].rgbRed, pal[i].rgbGreen, pal[i].rgbBlue));
    return out;
}

// A picture of FreeImage's image; Flipped when the image was made from a
// top-down picture (its rows then run the other way).
std::unique_ptr<TBitmap> FromFreeImage(FIBITMAP* Dib, bool Flipped, QString& Error)
{
    // Holds the 24-bit stand-by image if one is needed; Dib itself still belongs to the caller and
    // is not unloaded here.
    TFiImage converted;
    int bpp = int(FreeImage_GetBPP(Dib));
    // Forms that TBitmap does not take over byte for byte, 16-bit ones among them, go through 24
    // bits first.
    if (FreeImage_GetImageType(Dib) != FIT_BITMAP || !(bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32)) {
        converted.Reset(FreeImage_ConvertTo24Bits(Dib));
        if (!converted) {
            Error = LibraryFailed;
            return nullptr;
        }
        Dib = converted.get();
        bpp = 24;
    }
    const int w = int(FreeImage_GetWidth(Dib)), h = int(FreeImage_GetHeight(Dib));
    std::vector<QRgb> palette;
    if (bpp <= 8)
        palette = FiPalette(Dib, std::size_t(1) << bpp);
    auto out = std::make_unique<TBitmap>();
    if (!out->Create(w, h, bpp, palette)) {
        Error = NoMemory;
        return nullptr;
    }
    const std::size_t line = std::size_t(std::min<qsizetype>(out->RowBytes(), FreeImage_GetLine(Dib)));
    for (int row = 0; row < h; ++row)
        std::memcpy(out->ScanLineForWrite(row), FreeImage_GetScanLine(Dib, Flipped ? row : h - 1 - row), line);
    return out;
}

// Passes Depth(), not BitsPerPixel(), so that a 5-5-5 source gives a 5-5-5 picture rather than a
// 5-6-5 one. All pixels of the new picture are 0, which the 1-bit routines rely on.
std::unique_ptr<TBitmap> NewLike(const TBitmap& Source, int Width, int Height, QString& Error)
{
    auto out = std::make_unique<TBitmap>();
    if (!out->Create(Width, Height, Source.Depth(), Source.Palette())) {
        Error = NoMemory;
        return nullptr;
    }
    return out;
}

std::vector<const std::uint8_t*> SourceRows(const TBitmap& b)
{
    std::vector<const std::uint8_t*> rows(std::size_t(b.Height()));
    for (int y = 0; y < b.Height(); ++y)
        rows[std::size_t(y)] = b.ScanLine(y);
    return rows;
}

// The pointers hold while the picture keeps its bytes. Copying it and then writing could move
// them, so the turns use the rows before the result is handed on.
std::vector<std::uint8_t*> TargetRows(TBitmap& b)
{
    std::vector<std::uint8_t*> rows(std::size_t(b.Height()));
    for (int y = 0; y < b.Height(); ++y)
        rows[std::size_t(y)] = b.ScanLineForWrite(y);
    return rows;
}

// Turns by a quarter anticlockwise (Quarter 1) or clockwise (3), pixels of
// B bytes, in tiles so that both pictures are walked through the cache.
template <int B>
void TurnBytes(const TBitmap& S, TBitmap& D, int Quarter, TRasterTransform& T)
{
    constexpr int Tile = 64;
    const int w = S.Width(), h = S.Height();
    const auto src = SourceRows(S);
    const auto dst = TargetRows(D);
    // Each strip of 64 source rows is finished across the full width before progress is reported,
    // so y1 is the number of source rows done.
    for (int y0 = 0; y0 < h; y0 += Tile) {
        const int y1 = std::min(h, y0 + Tile);
        for (int x0 = 0; x0 < w; x0 += Tile) {
            const int x1 = std::min(w, x0 + Tile);
            for (int x = x0; x < x1; ++x) {
                const std::size_t sx = std::size_t(x) * B;
                if (Quarter == 1) {
                    // Anticlockwise, source (x, y) goes to row w - 1 - x, column y: in a 3 x 2
                    // picture the top right pixel (2, 0) lands at the top left. Going down a
                    // source column therefore fills a target row from left to right.
                    std::uint8_t* out = dst[std::size_t(w - 1 - x)] + std::size_t(y0) * B;
                    for (int y = y0; y < y1; ++y, out += B)
                        std::memcpy(out, src[std::size_t(y)] + sx, B);
                } else {
                    // Clockwise, source (x, y) goes to row x, column h - 1 - y, so the target row
                    // is filled from right to left.
                    std::uint8_t* out = dst[std::size_t(x)] + std::size_t(h - 1 - y0) * B;
                    for (int y = y0; y < y1; ++y, out -= B)
                        std::memcpy(out, src[std::size_t(y)] + sx, B);
                }
            }
        }
        T.RowProgress(y1, h);
    }
}

template <int B>
void HalfTurnBytes(const TBitmap& S, TBitmap& D)
{
    const int w = S.Width(), h = S.Height();
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* in = S.ScanLine(h - 1 - y);
        std::uint8_t* out = D.ScanLineForWrite(y);
        for (int x = 0; x < w; ++x)
            std::memcpy(out + std::size_t(x) * B, in + std::size_t(w - 1 - x) * B, B);
    }
}

// The 8 x 8 bit square held a row a byte (row 0 in the top byte, column 0
// in each byte's top bit), transposed.
inline std::uint64_t Transpose8(std::uint64_t x)
{
    // Three rounds of swaps across the diagonal: single bits in 2 x 2 squares, then 2 x 2 blocks,
    // then 4 x 4 blocks. The bit of row 0, column 1 (bit 62) moves in the first round to row 1,
    // column 0 (bit 55), and the later rounds leave it there.
    std::uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
    x = x ^ t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
    x = x ^ t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
    return x ^ t ^ (t << 28);
}

// A 1-bit picture turned by a quarter, eight by eight pixels at a time.
// The target starts all zeros, so squares of zeros (white paper on a scan)
// are passed over.
void TurnBits(const TBitmap& S, TBitmap& D, int Quarter, TRasterTransform& T)
{
    const int w = S.Width(), h = S.Height();
    const int srcBytes = (w + 7) / 8, dstBytes = (h + 7) / 8;
    const auto src = SourceRows(S);
    const auto dst = TargetRows(D);
    const std::vector<std::uint8_t> zeros(std::size_t(srcBytes), 0);
    // A tile is 8 target bytes by 64 source bytes, that is 64 source rows by 512 source columns.
    constexpr int KTile = 8, BTile = 64;
    for (int k0 = 0; k0 < dstBytes; k0 += KTile) {
        const int k1 = std::min(dstBytes, k0 + KTile);
        for (int b0 = 0; b0 < srcBytes; b0 += BTile) {
            const int b1 = std::min(srcBytes, b0 + BTile);
            for (int k = k0; k < k1; ++k) {
                // Target column 8k + i comes from this source row.
                const std::uint8_t* rows[8];
                for (int i = 0; i < 8; ++i) {
                    // Rows past the picture are read as zeros, which keeps the target's padding
                    // bits 0. With h = 10 and k = 1, an anticlockwise turn takes rows 8 and 9 and
                    // then six blank ones; a clockwise turn takes rows 1 and 0 and then six blank
                    // ones.
                    const int y = Quarter == 1 ? 8 * k + i : h - 1 - 8 * k - i;
                    rows[i] = y >= 0 && y < h ? src[std::size_t(y)] : zeros.data();
                }
                for (int bx = b0; bx < b1; ++bx) {
                    std::uint64_t x = 0;
                    for (int i = 0; i < 8; ++i)
                        x = x << 8 | rows[i][bx];
                    if (!x)
                        continue;
                    // Each byte now holds one source column over the eight rows, with j = 0 in the
                    // top byte, ready to be stored as one target byte.
                    x = Transpose8(x);
                    for (int j = 0; j < 8; ++j) {
                        const int col = 8 * bx + j;
                        // The remaining columns are padding of the source row and have no target
                        // row.
                        if (col >= w)
                            break;
                        const int row = Quarter == 1 ? w - 1 - col : col;
                        dst[std::size_t(row)][k] = std::uint8_t(x >> (56 - 8 * j));
                    }
                }
            }
        }
        T.RowProgress(k1, dstBytes);
    }
}

void HalfTurnBits(const TBitmap& S, TBitmap& D)
{
    // Each byte value with its bits in reverse order, for example 0x0D gives 0xB0. The table is
    // built once, on the first call.
    static const std::array<std::uint8_t, 256> reversed = [] {
        std::array<std::uint8_t, 256> r{};
        for (int i = 0; i < 256; ++i) {
            int v = 0;
            for (int b = 0; b < 8; ++b)
                if (i & (1 << b))
                    v |= 0x80 >> b;
            r[std::size_t(i)] = std::uint8_t(v);
        }
        return r;
    }();
    const int w = S.Width(), h = S.Height();
    // A width of 10 gives n = 2 bytes and pad = 6 unused bits.
    const int n = (w + 7) / 8, pad = 8 * n - w;
    // The extra zero byte lets the loop below read tmp[i + 1] for the last byte, and fills the new
    // padding with zeros.
    std::vector<std::uint8_t> tmp(std::size_t(n) + 1, 0);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* in = S.ScanLine(h - 1 - y);
        for (int i = 0; i < n; ++i)
            tmp[std::size_t(i)] = reversed[in[n - 1 - i]];
        // The padding bits of the source's last byte came first: shift them out.
        std::uint8_t* out = D.ScanLineForWrite(y);
        // With pad = 6, each output byte takes the low 2 bits of one reversed byte and the top 6
        // bits of the next.
        for (int i = 0; i < n; ++i)
            out[i] = pad ? std::uint8_t(tmp[std::size_t(i)] << pad | tmp[std::size_t(i) + 1] >> (8 - pad))
                         : tmp[std::size_t(i)];
    }
}

std::unique_ptr<TBitmap> TurnRightAngle(const TBitmap& S, int Quarter, TRasterTransform& T, QString& Error)
{
    // A turn by nothing is a plain copy, which shares its bytes with the source until one of them
    // is written.
    if (Quarter == 0)
        return std::make_unique<TBitmap>(S);
    const int w = S.Width(), h = S.Height();
    // A quarter turn swaps width and height; a half turn keeps them.
    std::unique_ptr<TBitmap> d = Quarter == 2 ? NewLike(S, w, h, Error) : NewLike(S, h, w, Error);
    if (!d)
        return nullptr;
    if (Quarter == 2) {
        switch (S.BitsPerPixel()) {
        case 1: HalfTurnBits(S, *d); break;
        case 8: HalfTurnBytes<1>(S, *d); break;
        case 16: HalfTurnBytes<2>(S, *d); break;
        case 24: HalfTurnBytes<3>(S, *d); break;
        case 32: HalfTurnBytes<4>(S, *d); break;
        default:
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    d->SetRawPixel(x, y, S.RawPixel(w - 1 - x, h - 1 - y));
        }
        return d;
    }
    switch (S.BitsPerPixel()) {
    case 1: TurnBits(S, *d, Quarter, T); break;
    case 8: TurnBytes<1>(S, *d, Quarter, T); break;
    case 16: TurnBytes<2>(S, *d, Quarter, T); break;
    case 24: TurnBytes<3>(S, *d, Quarter, T); break;
    case 32: TurnBytes<4>(S, *d, Quarter, T); break;
    default:
        // 4 bits: rare enough to go pixel by pixel.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (Quarter == 1)
                    d->SetRawPixel(y, w - 1 - x, S.RawPixel(x, y));
                else
                    d->SetRawPixel(h - 1 - y, x, S.RawPixel(x, y));
            }
    }
    return d;
}

// True only when each index equals its own grey level. Arithmetic on the stored bytes is then
// arithmetic on brightness, so such a picture can be filtered or rotated without going to true
// colour.
bool GreyPalette(const TBitmap& b)
{
    if (b.BitsPerPixel() != 8 || b.Palette().size() != 256)
        return false;
    for (int i = 0; i < 256; ++i)
        if (b.Palette()[std::size_t(i)] != qRgb(i, i, i))
            return false;
    return true;
}

// The picture as true colour (24 bits), for the operations that need
// colours rather than palette indices.
std::unique_ptr<TBitmap> ToTrueColour(const TBitmap& S, QString& Error)
{
    auto d = std::make_unique<TBitmap>();
    if (!d->Create(S.Width(), S.Height(), 24)) {
        Error = NoMemory;
        return nullptr;
    }
    for (int y = 0; y < S.Height(); ++y) {
        std::uint8_t* out = d->ScanLineForWrite(y);
        for (int x = 0; x < S.Width(); ++x, out += 3) {
            const QRgb c = S.Pixel(x, y);
            // Pixels are stored blue, green, red.
            out[0] = std::uint8_t(qBlue(c));
            out[1] = std::uint8_t(qGreen(c));
            out[2] = std::uint8_t(qRed(c));
        }
    }
    return d;
}

// A 3 x 3 filter: weights row by row, the sum divided by Divisor (rounded)
// and clamped to 0..255. Edge pixels repeat outwards.
struct TKernel {
    int W[9];
    int Divisor;
};

// The weights add up to 1, so an even area keeps its level and only differences from the four
// neighbours grow.
constexpr TKernel SharpenKernel{{0, -1, 0, -1, 5, -1, 0, -1, 0}, 1};
constexpr TKernel SmoothKernel{{1, 1, 1, 1, 1, 1, 1, 1, 1}, 9};
// The weights add up to 0, so even areas turn black and only changes of level remain.
constexpr TKernel EdgeKernel{{-1, -1, -1, -1, 8, -1, -1, -1, -1}, 1};
constexpr TKernel EmbossKernel{{-2, -1, 0, -1, 1, 1, 0, 1, 2}, 1};

// Rounds to the nearest whole number, halves away from zero. Division by 9 turns 13 into 1 and 14
// into 2, and -14 into -2; plain division would cut towards zero.
inline int DivRound(int Sum, int Divisor)
{
    if (Divisor == 1)
        return Sum;
    return Sum >= 0 ? (Sum + Divisor / 2) / Divisor : -((-Sum + Divisor / 2) / Divisor);
}

std::unique_ptr<TBitmap> Filter(const TBitmap& Source, const TKernel& K, TRasterTransform& T, QString& Error)
{
    std::unique_ptr<TBitmap> colour;
    const TBitmap* s = &Source;
    const int bits = Source.BitsPerPixel();
    // Weighted sums of palette indices or packed 16-bit words would not be colours, so those
    // pictures are filtered, and returned, as 24-bit ones.
    if (!(bits == 24 || bits == 32 || GreyPalette(Source))) {
        colour = ToTrueColour(Source, Error);
        if (!colour)
            return nullptr;
        s = colour.get();
    }
    const int w = s->Width(), h = s->Height();
    auto d = NewLike(*s, w, h, Error);
    if (!d)
        return nullptr;
    const int bpp = s->BitsPerPixel() / 8;
    // One channel for grey, three for colour; the fourth byte of a 32-bit pixel is not filtered.
    const int channels = std::min(bpp, 3);
    std::vector<int> left(static_cast<std::size_t>(w)), right(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x) {
        // Byte offsets of the neighbouring columns, held inside the row. For w = 4 and 3 bytes a
        // pixel, left is 0, 0, 3, 6 and right is 3, 6, 9, 9.
        left[std::size_t(x)] = std::max(0, x - 1) * bpp;
        right[std::size_t(x)] = std::min(w - 1, x + 1) * bpp;
    }
    for (int y = 0; y < h; ++y) {
        // Reads from s and writes to d, so rows already filtered never feed into the sums of later
        // ones.
        const std::uint8_t* r[3] = {s->ScanLine(std::max(0, y - 1)), s->ScanLine(y), s->ScanLine(std::min(h - 1, y + 1))};
        std::uint8_t* out = d->ScanLineForWrite(y);
        for (int x = 0; x < w; ++x) {
            const int cols[3] = {left[std::size_t(x)], x * bpp, right[std::size_t(x)]};
            for (int c = 0; c < channels; ++c) {
                int sum = 0;
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j)
                        sum += K.W[3 * i + j] * r[i][cols[j] + c];
                out[x * bpp + c] = std::uint8_t(std::clamp(DivRound(sum, K.Divisor), 0, 255));
            }
            if (bpp == 4)
                out[x * bpp + 3] = r[1][x * bpp + 3];
        }
        T.RowProgress(y + 1, h);
    }
    return d;
}

// Brightness, contrast and gamma: FreeImage's table of the 256 levels,
// applied by FreeImage to true-colour pixels and by us to a palette (the
// shown colours change alike, the pixels stay).
std::unique_ptr<TBitmap> Levels(const TBitmap& Source, double Brightness, double Contrast, double Gamma,
                                QString& Error)
{
    BYTE lut[256];
    // Brightness 0, contrast 0 and gamma 1 each leave the levels as they are, so callers pass
    // these for the settings they do not change.
    FreeImage_GetAdjustColorsLookupTable(lut, Brightness, Contrast, Gamma, FALSE);
    if (Source.BitsPerPixel() <= 8) {
        auto d = std::make_unique<TBitmap>(Source);
        std::vector<QRgb> pal = Source.Palette();
        for (QRgb& c : pal)
            c = qRgb(lut[qRed(c)], lut[qGreen(c)], lut[qBlue(c)]);
        d->SetPalette(pal);
        return d;
    }
    std::unique_ptr<TBitmap> d;
    // FreeImage_AdjustCurve does not take 16-bit images, so such a picture comes back as a 24-bit
    // one.
    if (Source.BitsPerPixel() == 16) {
        d = ToTrueColour(Source, Error);
        if (!d)
            return nullptr;
    } else {
        d = std::make_unique<TBitmap>(Source);
    }
    // Declared after d, so the wrapper is unloaded before the picture it points into can go.
    TFiImage dib(WrapForWriting(*d));
    if (!dib || !FreeImage_AdjustCurve(dib.get(), lut, FICC_RGB)) {
        Error = LibraryFailed;
        return nullptr;
    }
    return d;
}

// Flips and the negative, done by FreeImage in place on a copy.
std::unique_ptr<TBitmap> InPlace(const TBitmap& Source, BOOL (*Op)(FIBITMAP*), QString& Error)
{
    // Op may change the pixels directly, since WrapForWriting gives the copy its own bytes first.
    // Op must keep the size and depth, because the result is read back through d.
    auto d = std::make_unique<TBitmap>(Source);
    TFiImage dib(WrapForWriting(*d));
    if (!dib || !Op(dib.get())) {
        Error = LibraryFailed;
        return nullptr;
    }
    // FreeImage can change the palette instead of the pixels, as it does for the negative of a
    // coloured palette. That palette is the wrapper's copy, so it has to be brought back into the
    // picture.
    if (d->BitsPerPixel() <= 8)
        d->SetPalette(FiPalette(dib.get(), d->Palette().size()));
    return d;
}

// FreeImage mirrors a 4-bit row with its padding, which shifts rows of an
// odd width by a pixel.
std::unique_ptr<TBitmap> MirrorNibbles(const TBitmap& Source, QString& Error)
{
    const int w = Source.Width(), h = Source.Height();
    auto d = NewLike(Source, w, h, Error);
    if (!d)
        return nullptr;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            d->SetRawPixel(x, y, Source.RawPixel(w - 1 - x, y));
    return d;
}

std::unique_ptr<TBitmap> Grey(const TBitmap& Source, QString& Error)
{
    if (GreyPalette(Source))
        return std::make_unique<TBitmap>(Source);
    TFiImage dib(WrapForReading(Source));
    TFiImage grey(dib ? FreeImage_ConvertToGreyscale(dib.get()) : nullptr);
    if (!grey) {
        Error = LibraryFailed;
        return nullptr;
    }
    // The wrapper is no longer needed; the grey image has its own pixels.
    dib.Reset(nullptr);
    // The grey image keeps the row order FreeImage saw, so a top-down source needs the flipped
    // copy.
    return FromFreeImage(grey.get(), !BottomUp(Source), Error);
}

// A 1-bit picture turned by any angle: as grey levels 0 and 255, turned by
// FreeImage (which turns 1-bit images by right angles only) with blank
// paper (index 0) around, then cut back at half way.
std::unique_ptr<TBitmap> RotateBits(const TBitmap& S, double Angle, QString& Error)
{
    const int w = S.Width(), h = S.Height();
    TFiImage grey(FreeImage_Allocate(w, h, 8));
    if (!grey) {
        Error = NoMemory;
        return nullptr;
    }
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* in = S.ScanLine(y);
        // Rows are put in FreeImage's order here, so the image is upright whatever the source's
        // row order and the angle needs no change of sign.
        BYTE* out = FreeImage_GetScanLine(grey.get(), h - 1 - y);
        for (int x = 0; x < w; ++x)
            out[x] = (in[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
    }
    const BYTE background[4] = {0, 0, 0, 0};
    TFiImage turned(FreeImage_Rotate(grey.get(), Angle, background));
    if (!turned) {
        Error = LibraryFailed;
        return nullptr;
    }
    // Frees the grey copy before the result is created, so that the two do not take memory
    // together.
    grey.Reset(nullptr);
    const int tw = int(FreeImage_GetWidth(turned.get())), th = int(FreeImage_GetHeight(turned.get()));
    auto d = NewLike(S, tw, th, Error);
    if (!d)
        return nullptr;
    for (int y = 0; y < th; ++y) {
        const BYTE* in = FreeImage_GetScanLine(turned.get(), th - 1 - y);
        std::uint8_t* out = d->ScanLineForWrite(y);
        // Only set bits are written, as the new picture starts with zeros. Pixel x = 10 is bit
        // 0x20 of byte 1.
        for (int x = 0; x < tw; ++x)
            if (in[x] >= 128)
                out[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
    }
    return d;
}

std::unique_ptr<TBitmap> RotateAny(const TBitmap& S, double Angle, QString& Error)
{
    if (S.BitsPerPixel() == 1)
        return RotateBits(S, Angle, Error);
    // FreeImage sees a top-down picture upside down: it turns the other way.
    const bool flipped = !BottomUp(S);
    if (flipped)
        Angle = -Angle;
    TFiImage dib(WrapForReading(S));
    // Rotation blends neighbouring pixels, which makes sense for levels but not for palette
    // indices, so other forms are turned in 24 bits. A failed conversion leaves dib empty and is
    // caught by the next check.
    if (dib && !(S.BitsPerPixel() == 24 || S.BitsPerPixel() == 32 || GreyPalette(S)))
        dib.Reset(FreeImage_ConvertTo24Bits(dib.get()));
    if (!dib) {
        Error = LibraryFailed;
        return nullptr;
    }
    // White paper around the turned picture (255 is white in a grey
    // palette too).
    const BYTE background[4] = {255, 255, 255, 0};
    // The result is as large as the turned picture needs, so its size usually differs from the
    // source's.
    TFiImage turned(FreeImage_Rotate(dib.get(), Angle, background));
    if (!turned) {
        Error = LibraryFailed;
        return nullptr;
    }
    dib.Reset(nullptr);
    return FromFreeImage(turned.get(), flipped, Error);
}

} // namespace

std::unique_ptr<TBitmap> TImageOpTransform::Apply(const TBitmap& Source)
{
    // Clears the message of an earlier run, so that Error speaks of this call only.
    Error.clear();
    if (Source.Empty()) {
        Error = QStringLiteral("Raster nie ma obrazu");
        return nullptr;
    }
    std::unique_ptr<TBitmap> out;
    Progress(0);
    try {
        switch (Op) {
        case TImageOp::Rotate: {
            // Brings the angle into one turn: -90 becomes 270 and 450 becomes 90. An infinite
            // Value gives NaN here, so the one finite check below catches both.
            double a = std::fmod(Value, 360.0);
            if (a < 0)
                a += 360.0;
            if (!std::isfinite(a)) {
                Error = QStringLiteral("Niewłaściwy kąt obrotu");
                return nullptr;
            }
            // Exact multiples of 90 are moved without blending or a change of depth; int(a) / 90
            // gives the quarter, 270 giving 3. Any other angle, even 90.001, is resampled.
            if (a == 0 || a == 90 || a == 180 || a == 270)
                out = TurnRightAngle(Source, int(a) / 90, *this, Error);
            else
                out = RotateAny(Source, a, Error);
            break;
        }
        case TImageOp::FlipHorizontal:
            out = Source.BitsPerPixel() == 4 ? MirrorNibbles(Source, Error)
                                             : InPlace(Source, FreeImage_FlipHorizontal, Error);
            break;
        case TImageOp::FlipVertical: out = InPlace(Source, FreeImage_FlipVertical, Error); break;
        case TImageOp::Negative: out = InPlace(Source, FreeImage_Invert, Error); break;
        case TImageOp::Sharpen: out = Filter(Source, SharpenKernel, *this, Error); break;
        case TImageOp::Smooth: out = Filter(Source, SmoothKernel, *this, Error); break;
        case TImageOp::EdgeDetection: out = Filter(Source, EdgeKernel, *this, Error); break;
        case TImageOp::Emboss: out = Filter(Source, EmbossKernel, *this, Error); break;
        case TImageOp::Brightness: out = Levels(Source, Value, 0, 1, Error); break;
        // Only the sign of Value counts: a positive one raises the contrast by a fixed step,
        // anything else, zero included, lowers it.
        case TImageOp::Contrast:
            out = Levels(Source, 0, Value > 0 ? ContrastIncrease : ContrastDecrease, 1, Error);
            break;
        case TImageOp::Gamma:
            // Written as a negation so that NaN is refused together with zero and negative values.
            if (!(Value > 0) || !std::isfinite(Value)) {
                Error = QStringLiteral("Niewłaściwa wartość gamma");
                return nullptr;
            }
            out = Levels(Source, 0, 0, Value, Error);
            break;
        case TImageOp::Grey: out = Grey(Source, Error); break;
        }
    } catch (const std::bad_alloc&) {
        // Catches failed allocations of row tables and other helper memory; TBitmap::Create
        // reports a refused picture by returning false instead.
        out.reset();
        Error = NoMemory;
    }
    // Also reached when an operation has failed, so success is told by the returned picture and
    // not by the progress.
    Progress(100);
    return out;
}
