#include "raster/edit/ImageConvert.h"

#include <FreeImage.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {

struct FiUnload {
    void operator()(FIBITMAP* dib) const
    {
        if (dib)
            FreeImage_Unload(dib);
    }
};
using FiPtr = std::unique_ptr<FIBITMAP, FiUnload>;

struct FiMemory {
    FIMEMORY* mem = nullptr;
    ~FiMemory()
    {
        if (mem)
            FreeImage_CloseMemory(mem);
    }
};

FiPtr ToFi(const TBitmap& Bitmap)
{
    QByteArray bytes = Bitmap.SaveToBytes();
    if (bytes.isEmpty())
        return nullptr;
    FiMemory m{FreeImage_OpenMemory(reinterpret_cast<BYTE*>(bytes.data()), DWORD(bytes.size()))};
    return m.mem ? FiPtr(FreeImage_LoadFromMemory(FIF_BMP, m.mem, 0)) : nullptr;
}

TBitmap FromFi(FIBITMAP* dib)
{
    TBitmap out;
    if (!dib)
        return out;
    FiMemory m{FreeImage_OpenMemory()};
    BYTE* data = nullptr;
    DWORD size = 0;
    if (m.mem && FreeImage_SaveToMemory(FIF_BMP, dib, m.mem, 0) && FreeImage_AcquireMemory(m.mem, &data, &size))
        out.LoadFromBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return out;
}

bool GreyPalette(const std::vector<QRgb>& pal)
{
    return std::all_of(pal.begin(), pal.end(), [](QRgb c) { return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c); });
}

std::vector<QRgb> Greys(int n)
{
    std::vector<QRgb> pal;
    for (int i = 0; i < n; ++i) {
        const int v = i * 255 / (n - 1);
        pal.push_back(qRgb(v, v, v));
    }
    return pal;
}

// The sixteen colours of the standard palette.
std::vector<QRgb> Standard16()
{
    return {qRgb(0, 0, 0),     qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),   qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0), qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),   qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

// 6 x 6 x 6 colours and 40 greys between them.
std::vector<QRgb> Fixed256()
{
    std::vector<QRgb> pal;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                pal.push_back(qRgb(r * 51, g * 51, b * 51));
    for (int i = 0; i < 40; ++i) {
        const int v = 3 + i * 250 / 39;
        pal.push_back(qRgb(v, v, v));
    }
    return pal;
}

// The palette of a picture FreeImage quantised.
std::vector<QRgb> FiPalette(FIBITMAP* dib)
{
    std::vector<QRgb> pal;
    const RGBQUAD* p = FreeImage_GetPalette(dib);
    const unsigned n = FreeImage_GetColorsUsed(dib);
    for (unsigned i = 0; p && i < n; ++i)
        pal.push_back(qRgb(p[i].rgbRed, p[i].rgbGreen, p[i].rgbBlue));
    return pal;
}

// Every pixel's colour mapped onto the palette (4 or 8 bits), nearest in
// RGB, with Floyd-Steinberg error diffusion when Dither is set.
TBitmap MapToPalette(const TBitmap& Src, const std::vector<QRgb>& Palette, int Bits, bool Dither)
{
    TBitmap out;
    const int W = Src.Width(), H = Src.Height();
    if (Palette.empty() || !out.Create(W, H, Bits, Palette))
        return TBitmap();
    // Nearest entry for each colour of 5 bits a channel.
    std::vector<std::uint8_t> lut(32768);
    for (int i = 0; i < 32768; ++i) {
        const int r = ((i >> 10) & 31) * 255 / 31, g = ((i >> 5) & 31) * 255 / 31, b = (i & 31) * 255 / 31;
        int best = 0, bestD = 1 << 30;
        for (std::size_t k = 0; k < Palette.size(); ++k) {
            const int dr = qRed(Palette[k]) - r, dg = qGreen(Palette[k]) - g, db = qBlue(Palette[k]) - b;
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestD) {
                bestD = d;
                best = int(k);
            }
        }
        lut[std::size_t(i)] = std::uint8_t(best);
    }
    std::vector<std::array<float, 3>> err(std::size_t(W) + 2), nextErr(std::size_t(W) + 2);
    for (int y = 0; y < H; ++y) {
        std::fill(nextErr.begin(), nextErr.end(), std::array<float, 3>{0, 0, 0});
        for (int x = 0; x < W; ++x) {
            const QRgb c = Src.Pixel(x, y);
            float v[3] = {float(qRed(c)), float(qGreen(c)), float(qBlue(c))};
            if (Dither)
                for (int k = 0; k < 3; ++k)
                    v[k] = std::clamp(v[k] + err[std::size_t(x) + 1][std::size_t(k)], 0.0f, 255.0f);
            const int key = (int(v[0] + 0.5f) >> 3) << 10 | (int(v[1] + 0.5f) >> 3) << 5 | (int(v[2] + 0.5f) >> 3);
            const int index = lut[std::size_t(key)];
            out.SetRawPixel(x, y, std::uint32_t(index));
            if (!Dither)
                continue;
            const QRgb p = Palette[std::size_t(index)];
            const float e[3] = {v[0] - qRed(p), v[1] - qGreen(p), v[2] - qBlue(p)};
            for (int k = 0; k < 3; ++k) {
                err[std::size_t(x) + 2][std::size_t(k)] += e[k] * 7 / 16;
                nextErr[std::size_t(x)][std::size_t(k)] += e[k] * 3 / 16;
                nextErr[std::size_t(x) + 1][std::size_t(k)] += e[k] * 5 / 16;
                nextErr[std::size_t(x) + 2][std::size_t(k)] += e[k] * 1 / 16;
            }
        }
        std::swap(err, nextErr);
    }
    return out;
}

// Our own kernels of the filters FreeImage lacks.
double Hermite(double t)
{
    t = std::fabs(t);
    return t < 1 ? (2 * t - 3) * t * t + 1 : 0;
}

double Bell(double t)
{
    t = std::fabs(t);
    if (t < 0.5)
        return 0.75 - t * t;
    if (t < 1.5)
        return 0.5 * (t - 1.5) * (t - 1.5);
    return 0;
}

struct Contribution {
    int first = 0;
    std::vector<float> weights;
};

// Weights of the source samples for every destination sample of one axis;
// the kernel widens when the picture shrinks, and the weights of each
// sample add up to one (at the edges over the samples inside).
std::vector<Contribution> Contributions(int SrcLen, int DstLen, double (*Kernel)(double), double Support)
{
    std::vector<Contribution> out(static_cast<std::size_t>(DstLen));
    const double scale = double(DstLen) / SrcLen;
    const double f = std::min(scale, 1.0);
    const double width = Support / f;
    for (int i = 0; i < DstLen; ++i) {
        const double centre = (i + 0.5) / scale;
        // Only samples inside the picture take part.
        const int left = std::max(0, int(std::floor(centre - width)));
        const int right = std::min(SrcLen - 1, int(std::ceil(centre + width)));
        Contribution& c = out[std::size_t(i)];
        c.first = left;
        double sum = 0;
        for (int j = left; j <= right; ++j) {
            const double w = Kernel((centre - (j + 0.5)) * f);
            c.weights.push_back(float(w));
            sum += w;
        }
        if (sum > 0)
            for (float& w : c.weights)
                w = float(w / sum);
    }
    return out;
}

// The picture resampled with one of our kernels, in full colour (or grey
// levels when Grey is set).
TBitmap OwnResample(const TBitmap& Src, int W, int H, double (*Kernel)(double), double Support, bool Grey)
{
    const int SW = Src.Width(), SH = Src.Height();
    const int channels = Grey ? 1 : 3;
    const auto cols = Contributions(SW, W, Kernel, Support);
    const auto rows = Contributions(SH, H, Kernel, Support);
    // Rows resampled across first.
    std::vector<float> across(std::size_t(SH) * std::size_t(W) * std::size_t(channels));
    std::vector<float> line(std::size_t(SW) * std::size_t(channels));
    for (int y = 0; y < SH; ++y) {
        for (int x = 0; x < SW; ++x) {
            const QRgb c = Src.Pixel(x, y);
            if (Grey) {
                line[std::size_t(x)] = float(qRed(c));
            } else {
                line[std::size_t(x) * 3] = float(qRed(c));
                line[std::size_t(x) * 3 + 1] = float(qGreen(c));
                line[std::size_t(x) * 3 + 2] = float(qBlue(c));
            }
        }
        float* out = &across[std::size_t(y) * std::size_t(W) * std::size_t(channels)];
        for (int x = 0; x < W; ++x) {
            const Contribution& c = cols[std::size_t(x)];
            for (int k = 0; k < channels; ++k) {
                float s = 0;
                for (std::size_t j = 0; j < c.weights.size(); ++j) {
                    const int sx = std::clamp(c.first + int(j), 0, SW - 1);
                    s += c.weights[j] * line[std::size_t(sx) * std::size_t(channels) + std::size_t(k)];
                }
                out[std::size_t(x) * std::size_t(channels) + std::size_t(k)] = s;
            }
        }
    }
    TBitmap out;
    if (!out.Create(W, H, Grey ? 8 : 24))
        return TBitmap();
    auto level = [](float v) { return std::uint32_t(std::clamp(int(std::lround(v)), 0, 255)); };
    for (int y = 0; y < H; ++y) {
        const Contribution& c = rows[std::size_t(y)];
        for (int x = 0; x < W; ++x) {
            float s[3] = {0, 0, 0};
            for (std::size_t j = 0; j < c.weights.size(); ++j) {
                const int sy = std::clamp(c.first + int(j), 0, SH - 1);
                const float* p = &across[(std::size_t(sy) * std::size_t(W) + std::size_t(x)) * std::size_t(channels)];
                for (int k = 0; k < channels; ++k)
                    s[k] += c.weights[j] * p[k];
            }
            out.SetRawPixel(x, y, Grey ? level(s[0]) : level(s[0]) << 16 | level(s[1]) << 8 | level(s[2]));
        }
    }
    return out;
}

} // namespace

int ImageFormatOf(const TBitmap& Bitmap)
{
    switch (Bitmap.BitsPerPixel()) {
    case 1:
        return ifMono;
    case 4:
        return GreyPalette(Bitmap.Palette()) ? ifGray16 : ifColor16;
    case 8:
        return GreyPalette(Bitmap.Palette()) ? ifGray256 : ifColor256;
    default:
        return ifTrueColor;
    }
}

TBitmap ConvertImageFormat(const TBitmap& Bitmap, int DestFormat, bool Quantize, bool Dither)
{
    if (Bitmap.Empty())
        return TBitmap();
    FiPtr src = ToFi(Bitmap);
    if (!src)
        return TBitmap();
    switch (DestFormat) {
    case ifMono: {
        FiPtr out(Dither ? FreeImage_Dither(src.get(), FID_FS) : FreeImage_Threshold(src.get(), 128));
        return FromFi(out.get());
    }
    case ifGray16: {
        if (Dither)
            return MapToPalette(Bitmap, Greys(16), 4, true);
        FiPtr grey(FreeImage_ConvertToGreyscale(src.get()));
        FiPtr out(grey ? FreeImage_ConvertTo4Bits(grey.get()) : nullptr);
        return FromFi(out.get());
    }
    case ifGray256: {
        FiPtr out(FreeImage_ConvertToGreyscale(src.get()));
        return FromFi(out.get());
    }
    case ifColor16:
    case ifColor256: {
        const int n = DestFormat == ifColor16 ? 16 : 256;
        std::vector<QRgb> palette = n == 16 ? Standard16() : Fixed256();
        if (Quantize) {
            FiPtr full(FreeImage_ConvertTo24Bits(src.get()));
            FiPtr q(full ? FreeImage_ColorQuantizeEx(full.get(), FIQ_WUQUANT, n) : nullptr);
            if (!q)
                return TBitmap();
            palette = FiPalette(q.get());
            palette.resize(std::size_t(n), qRgb(0, 0, 0));
        }
        return MapToPalette(Bitmap, palette, n == 16 ? 4 : 8, Dither);
    }
    default: {
        FiPtr out(FreeImage_ConvertTo24Bits(src.get()));
        return FromFi(out.get());
    }
    }
}

TBitmap ResizeImage(const TBitmap& Bitmap, int Width, int Height, bool Interpolated, int Filter, int DestFormat)
{
    if (Bitmap.Empty() || Width < 1 || Height < 1)
        return TBitmap();
    if (!Interpolated)
        return Bitmap.Scaled(Width, Height);
    const int source = ImageFormatOf(Bitmap);
    const int target = DestFormat < 0 ? source : DestFormat;
    // Grey pictures are resampled as grey levels, the others in full colour.
    const bool grey = source == ifMono || source == ifGray16 || source == ifGray256;
    TBitmap resized;
    if (Filter == rfHermite || Filter == rfBell) {
        resized = OwnResample(Bitmap, Width, Height, Filter == rfHermite ? &Hermite : &Bell,
                              Filter == rfHermite ? 1.0 : 1.5, grey);
    } else {
        FiPtr src = ToFi(Bitmap);
        FiPtr work(src ? (grey ? FreeImage_ConvertToGreyscale(src.get()) : FreeImage_ConvertTo24Bits(src.get())) : nullptr);
        const FREE_IMAGE_FILTER filter = Filter == rfBSpline    ? FILTER_BSPLINE
                                         : Filter == rfLanczos3 ? FILTER_LANCZOS3
                                         : Filter == rfMitchell ? FILTER_BICUBIC
                                                                : FILTER_BILINEAR;
        FiPtr out(work ? FreeImage_Rescale(work.get(), Width, Height, filter) : nullptr);
        resized = FromFi(out.get());
    }
    if (resized.Empty() || ImageFormatOf(resized) == target)
        return resized;
    // Colours of a palette are best computed for the resized picture.
    return ConvertImageFormat(resized, target, true, false);
}

namespace {

std::unique_ptr<TBitmap> Finished(TRasterTransform& Transform, TBitmap Result)
{
    Transform.Progress(100);
    if (Result.Empty()) {
        Transform.Error = Result.RefusedForMemory() ? QStringLiteral("Brak pamięci dla tej operacji")
                                                    : QStringLiteral("Nie udało się przetworzyć rastra");
        return nullptr;
    }
    return std::make_unique<TBitmap>(std::move(Result));
}

} // namespace

std::unique_ptr<TBitmap> TFormatTransform::Apply(const TBitmap& Source)
{
    Progress(0);
    return Finished(*this, ConvertImageFormat(Source, DestFormat, Quantize, Dither));
}

std::unique_ptr<TBitmap> TResizeTransform::Apply(const TBitmap& Source)
{
    Progress(0);
    if (Width < 1 || Height < 1) {
        Error = QStringLiteral("Niewłaściwy rozmiar rastra");
        return nullptr;
    }
    return Finished(*this, ResizeImage(Source, Width, Height, Interpolated, Filter, DestFormat));
}
