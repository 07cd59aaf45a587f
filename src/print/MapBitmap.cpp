#include "print/MapBitmap.h"

#include "document/Globals.h"
#include "document/Progress.h"
#include "document/Tobjlist.h"
#include "document/render/Canvas.h"
#include "document/render/View.h"
#include "platform/UserPrompt.h"
#include "raster/Bitmap.h"
#include "raster/calib/Resample.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

TPixelFormat BitmapPixelFormat = TPixelFormat::pf1bit;
bool BitmapMirror = false;
int BitmapDPI = 300;

namespace {

TBitmapOptionsAsker& Asker()
{
    static TBitmapOptionsAsker asker;
    return asker;
}

// The toolkit paints on 32-bit pictures; the map is drawn on bands of at
// most this many bytes and each band converted into the picture's depth,
// so a picture costs its own depth and one band, never a 32-bit copy.
constexpr qint64 BandBytes = qint64(64) << 20;

// The sixteen colours of the 4-bit pictures (the usual VGA set).
const std::array<QRgb, 16> Palette16 = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};

// The 256 colours of the 8-bit pictures: the sixteen, a 6 x 6 x 6 cube
// and 24 greys between.
std::vector<QRgb> MakePalette256()
{
    std::vector<QRgb> p(Palette16.begin(), Palette16.end());
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p.push_back(qRgb(r * 51, g * 51, b * 51));
    for (int i = 0; i < 24; ++i)
        p.push_back(qRgb(8 + i * 10, 8 + i * 10, 8 + i * 10));
    return p;
}

int Nearest(const std::vector<QRgb>& Palette, int R, int G, int B)
{
    int best = 0;
    long bestD = -1;
    for (std::size_t i = 0; i < Palette.size(); ++i) {
        const long dr = qRed(Palette[i]) - R, dg = qGreen(Palette[i]) - G, db = qBlue(Palette[i]) - B;
        const long d = dr * dr + dg * dg + db * db;
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = int(i);
        }
    }
    return best;
}

// The nearest palette entry of every colour, looked up by its 5-5-5 bits;
// colours of the palette itself map to themselves.
struct TColourMap {
    std::vector<QRgb> Palette;
    std::vector<std::uint8_t> Index; // 32768 entries
    explicit TColourMap(std::vector<QRgb> P) : Palette(std::move(P)), Index(32768)
    {
        for (int k = 0; k < 32768; ++k)
            Index[std::size_t(k)] = std::uint8_t(
                Nearest(Palette, ((k >> 10) & 31) * 255 / 31, ((k >> 5) & 31) * 255 / 31, (k & 31) * 255 / 31));
    }
    std::uint8_t operator()(QRgb c) const
    {
        return Index[std::size_t(((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3))];
    }
};

const TColourMap& ColourMap16()
{
    static const TColourMap map(std::vector<QRgb>(Palette16.begin(), Palette16.end()));
    return map;
}

const TColourMap& ColourMap256()
{
    static const TColourMap map(MakePalette256());
    return map;
}

std::vector<QRgb> PaletteOf(TPixelFormat Format)
{
    switch (Format) {
    case TPixelFormat::pf1bit:
        return {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    case TPixelFormat::pf4bit:
        return ColourMap16().Palette;
    case TPixelFormat::pf8bit:
        return ColourMap256().Palette;
    default:
        break;
    }
    return {};
}

// One row of 32-bit pixels into a row of the picture's depth.
void ConvertRow(TPixelFormat Format, const QRgb* Src, int Width, std::uint8_t* Dst)
{
    switch (Format) {
    case TPixelFormat::pf1bit: {
        // The mono drawing is black on white; a threshold keeps it so.
        std::fill(Dst, Dst + (Width + 7) / 8, std::uint8_t(0));
        for (int x = 0; x < Width; ++x)
            if (qGray(Src[x]) >= 128)
                Dst[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
        break;
    }
    case TPixelFormat::pf4bit: {
        const TColourMap& map = ColourMap16();
        std::fill(Dst, Dst + (Width + 1) / 2, std::uint8_t(0));
        for (int x = 0; x < Width; ++x)
            Dst[x >> 1] |= std::uint8_t(map(Src[x]) << ((x & 1) ? 0 : 4));
        break;
    }
    case TPixelFormat::pf8bit: {
        const TColourMap& map = ColourMap256();
        for (int x = 0; x < Width; ++x)
            Dst[x] = map(Src[x]);
        break;
    }
    case TPixelFormat::pf16bit: {
        // 5-6-5, the low byte first.
        for (int x = 0; x < Width; ++x) {
            const QRgb c = Src[x];
            const unsigned w = ((unsigned(qRed(c)) >> 3) << 11) | ((unsigned(qGreen(c)) >> 2) << 5)
                | (unsigned(qBlue(c)) >> 3);
            Dst[2 * x] = std::uint8_t(w);
            Dst[2 * x + 1] = std::uint8_t(w >> 8);
        }
        break;
    }
    default:
        break;
    }
}

// The paper length in pixels of a terrain length at the scale and
// resolution. A window made of whole printer pixels comes back as that
// many, not one less for the last bit of the arithmetic.
int PixelLength(double Terrain, int Scale, int DPI)
{
    const double px = Terrain * 1000.0 / Scale / 25.4 * DPI;
    return px >= 2e9 ? -1 : int(std::floor(px + 1e-6));
}

void PutInOrder(double& minx, double& miny, double& maxx, double& maxy)
{
    if (minx > maxx)
        std::swap(minx, maxx);
    if (miny > maxy)
        std::swap(miny, maxy);
}

bool NewBitmap(TBitmap& Out, int Width, int Height, TPixelFormat Format)
{
    if (Width > 0 && Height > 0 && Out.Create(Width, Height, PixelFormatBits(Format), PaletteOf(Format)))
        return true;
    ShowError(QString::fromUtf8(NoMemoryForMapBitmap).arg(std::max(Width, 0)).arg(std::max(Height, 0)));
    return false;
}

using TGridDrawer = std::function<void(T_Viewport& Viewport)>;

// Draws the terrain from the lower corner (minx, miny) into the whole
// picture, band by band; the grids go into every band.
bool DrawMap(TBitmap& Out, TPixelFormat Format, double minx, double miny, int Scale, int DPI,
             const TGridDrawer& Grids)
{
    const int W = Out.Width(), H = Out.Height();
    const int bandRows = int(std::clamp<qint64>(BandBytes / (qint64(W) * 4), 1, H));
    QImage band(W, bandRows, QImage::Format_RGB32);
    if (band.isNull()) {
        ShowError(QString::fromUtf8(NoMemoryForMapBitmap).arg(W).arg(H));
        return false;
    }
    T_Viewport v(DPI, DPI, clWhite);
    v.Scale = Scale;
    v.EnlargeFactor = 1;
    const double rowMetres = v.PixelSizeX * Scale;
    // A large picture takes a while: the bar follows its bands.
    TProgressStep progress(0, 100);
    for (int r0 = 0; r0 < H; r0 += bandRows) {
        const int h = std::min(bandRows, H - r0);
        TProgressStep bandStep(100.0 * r0 / H, 100.0 * (r0 + h) / H);
        // The last band is as high as what is left.
        if (h != band.height())
            band = QImage(W, h, QImage::Format_RGB32);
        QImage* target = &band;
        target->fill(Qt::white);
        {
            TCanvas canvas(target);
            // Each text is drawn once here: keeping its pixels for a redraw
            // would cost a second band of memory and its filling.
            canvas.KeepShapedText(false);
            v.Canvas = &canvas;
            // The band's lowest terrain row: rows grow downwards unless the
            // X axis is turned round.
            const int below = Cfg.DirectionX ? r0 : H - r0 - h;
            v.SetWindow(minx + below * rowMetres, miny, 1);
            if (MapObjects)
                MapObjects->DrawObjects(v, Format == TPixelFormat::pf1bit);
            if (Grids)
                Grids(v);
            v.Canvas = nullptr;
        }
        for (int y = 0; y < h; ++y)
            ConvertRow(Format, reinterpret_cast<const QRgb*>(target->constScanLine(y)), W,
                       Out.ScanLineForWrite(r0 + y));
    }
    return true;
}

} // namespace

void SetBitmapOptionsAsker(TBitmapOptionsAsker A)
{
    Asker() = std::move(A);
}

bool AskBitmapOptions(bool ForPrint, double& HeightMM, double& WidthMM)
{
    return Asker() && Asker()(ForPrint, HeightMM, WidthMM);
}

int PixelFormatBits(TPixelFormat Format)
{
    switch (Format) {
    case TPixelFormat::pf1bit:
        return 1;
    case TPixelFormat::pf4bit:
        return 4;
    case TPixelFormat::pf8bit:
        return 8;
    case TPixelFormat::pf16bit:
        return 16;
    default:
        break;
    }
    return 1;
}

std::unique_ptr<TBitmap> RenderMapBitmap(double& minx, double& miny, double& maxx, double& maxy, int Scale, int DPI,
                                         bool Grid, bool Grid65, double Angle, double X0, double Y0)
{
    PutInOrder(minx, miny, maxx, maxy);
    if (Scale <= 0 || DPI <= 0)
        return nullptr;
    const TPixelFormat format = BitmapPixelFormat;
    const int W = PixelLength(maxy - miny, Scale, DPI);
    const int H = PixelLength(maxx - minx, Scale, DPI);
    auto out = std::make_unique<TBitmap>();
    if (!NewBitmap(*out, W, H, format))
        return nullptr;
    const TGridDrawer grids = [&](T_Viewport& v) {
        if (Grid) {
            if (Angle != 0)
                v.DrawRotatedGrid(Cfg.GridStep, Cfg.GridDim, Angle, X0, Y0);
            else
                v.DrawGrid(Cfg.GridStep, Cfg.GridDim);
        }
        if (Grid65)
            v.DrawGrid65(Angle, X0, Y0);
    };
    if (!DrawMap(*out, format, minx, miny, Scale, DPI, grids))
        return nullptr;
    const double pixel = 0.0254 / DPI * Scale;
    maxx = minx + H * pixel;
    maxy = miny + W * pixel;
    if (BitmapMirror)
        MirrorBitmap(*out);
    return out;
}

void MirrorBitmap(TBitmap& Bitmap)
{
    const int W = Bitmap.Width(), H = Bitmap.Height(), bits = Bitmap.BitsPerPixel();
    for (int y = 0; y < H; ++y) {
        std::uint8_t* row = Bitmap.ScanLineForWrite(y);
        if (bits >= 8) {
            const int bytes = bits / 8;
            for (int a = 0, b = W - 1; a < b; ++a, --b)
                std::swap_ranges(row + a * bytes, row + (a + 1) * bytes, row + b * bytes);
            continue;
        }
        for (int a = 0, b = W - 1; a < b; ++a, --b) {
            const std::uint32_t pa = Bitmap.RawPixel(a, y), pb = Bitmap.RawPixel(b, y);
            Bitmap.SetRawPixel(a, y, pb);
            Bitmap.SetRawPixel(b, y, pa);
        }
    }
}

std::unique_ptr<TBitmap> RenderRotatedMapBitmap(double& minx, double& miny, double& maxx, double& maxy, int Scale,
                                                int DPI, bool Grid, bool Grid65, double Angle, double X0, double Y0)
{
    PutInOrder(minx, miny, maxx, maxy);
    if (Scale <= 0 || DPI <= 0 || !std::isfinite(Angle))
        return nullptr;
    const TPixelFormat format = BitmapPixelFormat;
    const int fw = PixelLength(maxy - miny, Scale, DPI);
    const int fh = PixelLength(maxx - minx, Scale, DPI);
    if (fw <= 0 || fh <= 0) {
        ShowError(QString::fromUtf8(NoMemoryForMapBitmap).arg(std::max(fw, 0)).arg(std::max(fh, 0)));
        return nullptr;
    }
    // The turn fetches every output pixel from its source: the picture
    // drawn needs only the page and the page's source turned back about
    // the origin, not the square of twice the page's diagonal. With the
    // origin at pixel (0, 0) the page is columns 0..fw, rows -fh..0; the
    // turn takes pixel d from O + (c dx + s dy, -s dx + c dy), t = -Angle.
    const double c = std::cos(-Angle), s = std::sin(-Angle);
    double left = 0, right = fw, top = -fh, bottom = 0;
    for (const auto& d : {std::pair<double, double>{fw, 0}, {0, -fh}, {fw, -fh}}) {
        const double col = c * d.first + s * d.second, row = -s * d.first + c * d.second;
        left = std::min(left, col);
        right = std::max(right, col);
        top = std::min(top, row);
        bottom = std::max(bottom, row);
    }
    // Two pixels more on every side for the rounding of the turn.
    const double W = std::ceil(right) - std::floor(left) + 4, H = std::ceil(bottom) - std::floor(top) + 4;
    if (W > 1e6 || H > 1e6) {
        ShowError(QString::fromUtf8(NoMemoryForMapBitmap).arg(W).arg(H));
        return nullptr;
    }
    const int cx = int(-std::floor(left)) + 2, cy = int(-std::floor(top)) + 2;
    const int w = int(W), h = int(H);
    TBitmap first;
    if (!NewBitmap(first, w, h, format))
        return nullptr;
    // The origin lies on the corner of pixel (cx, cy), as on the page.
    const double pixel = 0.0254 / DPI * Scale;
    minx = X0 - (h - cy) * pixel;
    miny = Y0 - cx * pixel;
    maxx = minx + h * pixel;
    maxy = miny + w * pixel;
    const TGridDrawer grids = [&](T_Viewport& v) {
        if (Grid)
            v.DrawGrid(Cfg.GridStep, Cfg.GridDim);
        if (Grid65)
            v.DrawGrid65(0, X0, Y0);
    };
    if (!DrawMap(first, format, minx, miny, Scale, DPI, grids))
        return nullptr;
    std::unique_ptr<TBitmap> out;
    {
        TBitmap second;
        if (!NewBitmap(second, w, h, format))
            return nullptr;
        if (!RotateBitmapBits(cx, cy, first, Angle, second))
            return nullptr;
        first = TBitmap();
        out = std::make_unique<TBitmap>(second.Copy(QRect(cx, cy - fh, fw, fh)));
    }
    if (out->Empty()) {
        ShowError(QString::fromUtf8(NoMemoryForMapBitmap).arg(fw).arg(fh));
        return nullptr;
    }
    if (BitmapMirror)
        MirrorBitmap(*out);
    return out;
}
