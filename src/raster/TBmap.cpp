#include "raster/TBmap.h"

#include "document/DocumentHooks.h"
#include "document/io/EmbeddedData.h"
#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/io/TextFile.h"
#include "document/Transform.h"
#include "document/objects/Tline.h"
#include "document/render/View.h"
#include "platform/UserPrompt.h"
#include "raster/Bitmap.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstring>
#include <unordered_map>

namespace {

// Bytes of a picture written per block; the escape works per block.
constexpr qsizetype RasterBlockSize = 16384;

// Holders per picture. A table without a fixed size: a picture that found
// no entry would be freed by its first holder to go, under the others.
std::unordered_map<const TBitmap*, int>& SharedBitmaps()
{
    static std::unordered_map<const TBitmap*, int> table;
    return table;
}

int TruncInt(double v)
{
    return SaturatedInt(std::trunc(v));
}

int ClampedPixel(long long v)
{
    return int(std::clamp<long long>(v, -T_Viewport::PixelLimit, T_Viewport::PixelLimit));
}

QRect Normalised(long long left, long long top, long long right, long long bottom)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    return QRect(QPoint(ClampedPixel(left), ClampedPixel(top)),
                 QSize(ClampedPixel(right - left), ClampedPixel(bottom - top)));
}

TRect ToTRect(const QRect& r)
{
    return TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Index v becomes 2^bits - 1 - v: every pixel byte inverted, the palette
// read backwards. The same picture with other bytes.
bool ReversedPalette(const TBitmap& in, TBitmap& out)
{
    const int n = 1 << in.BitsPerPixel();
    std::vector<QRgb> pal = in.Palette();
    pal.resize(std::size_t(n), qRgb(0, 0, 0));
    std::reverse(pal.begin(), pal.end());
    if (!out.Create(in.Width(), in.Height(), in.BitsPerPixel(), pal))
        return false;
    const qsizetype line = in.RowBytes();
    for (int row = 0; row < in.Height(); ++row) {
        const std::uint8_t* s = in.ScanLine(row);
        std::uint8_t* d = out.ScanLineForWrite(row);
        for (qsizetype i = 0; i < line; ++i)
            d[i] = std::uint8_t(~s[i]);
    }
    return true;
}

// The picture at a greater depth whose pixel bytes cannot hold the escape
// run: 1-bit pixels as 4-bit ones (bytes 0, 1, 16, 17), 4-bit pixels as
// 8-bit ones (bytes below 16), the others as 32-bit ones (every fourth
// byte 0).
bool Widened(const TBitmap& in, TBitmap& out)
{
    const int bits = in.BitsPerPixel();
    const int wider = bits == 1 ? 4 : bits == 4 ? 8 : 32;
    if (!out.Create(in.Width(), in.Height(), wider, wider <= 8 ? in.Palette() : std::vector<QRgb>{}))
        return false;
    for (int row = 0; row < in.Height(); ++row) {
        for (int col = 0; col < in.Width(); ++col)
            out.SetRawPixel(col, row,
                            (bits <= 8 || bits == 16) && wider == 32 ? (in.Pixel(col, row) & 0xffffffu)
                                                                     : in.RawPixel(col, row));
    }
    return true;
}

// Writes the bytes escaped as TTextFile::WriteEscaped would, without a
// copy of the block: plain stretches go to the file as they are.
void WriteEscapedBlock(TTextFile& F, const char* p, qsizetype n)
{
    const char* end = p + n;
    const std::string_view run(EmbeddedEscapeRun(), EmbeddedEscapeLength);
    while (p < end) {
        const auto* hit = static_cast<const char*>(std::memchr(p, 26, std::size_t(end - p)));
        const char* stop = hit ? hit : end;
        if (stop > p)
            F.WriteRaw(std::string_view(p, std::size_t(stop - p)));
        if (!hit)
            break;
        F.WriteRaw(run);
        p = hit + 1;
    }
}

// A 1-bit picture reduced to w x h where a pixel takes the darker of the
// two colours when any pixel of its block has it: the thin lines of a
// scanned sheet stay visible at small zoom, as a stretch that keeps black
// pixels shows them.
TBitmap ReducedScan(const TBitmap& in, int w, int h)
{
    TBitmap out;
    if (w <= 0 || h <= 0 || !out.Create(w, h, 1, in.Palette()))
        return TBitmap();
    std::vector<QRgb> pal = in.Palette();
    pal.resize(2, qRgb(0, 0, 0));
    auto lightness = [](QRgb c) { return qRed(c) + qGreen(c) + qBlue(c); };
    const std::uint32_t dark = lightness(pal[1]) < lightness(pal[0]) ? 1 : 0;
    const int bw = in.Width() / w, bh = in.Height() / h;
    // Whole bytes of a block row that hold only the lighter colour.
    const std::uint8_t light = dark ? 0x00 : 0xff;
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            bool found = false;
            for (int y = r * bh; y < (r + 1) * bh && !found; ++y) {
                const std::uint8_t* row = in.ScanLine(y);
                int x = c * bw;
                const int end = (c + 1) * bw;
                for (; x < end && (x & 7); ++x)
                    found = found || ((row[x >> 3] >> (7 - (x & 7))) & 1u) == dark;
                for (; x + 8 <= end && !found; x += 8)
                    found = row[x >> 3] != light;
                for (; x < end && !found; ++x)
                    found = ((row[x >> 3] >> (7 - (x & 7))) & 1u) == dark;
            }
            out.SetRawPixel(c, r, found ? dark : 1 - dark);
        }
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------- sharing

TBitmap* RegisterSharedBitmap(TBitmap* Bitmap)
{
    if (Bitmap)
        ++SharedBitmaps()[Bitmap];
    return Bitmap;
}

void ReleaseSharedBitmap(TBitmap* Bitmap)
{
    if (!Bitmap)
        return;
    auto& table = SharedBitmaps();
    const auto it = table.find(Bitmap);
    if (it != table.end()) {
        if (--it->second > 0)
            return;
        table.erase(it);
    }
    delete Bitmap;
}

int SharedBitmapUsers(const TBitmap* Bitmap)
{
    const auto& table = SharedBitmaps();
    const auto it = table.find(Bitmap);
    return it == table.end() ? 0 : it->second;
}

void ColorMonoBitmap(TBitmap* Bitmap, TColor Color)
{
    if (!Bitmap || (Color & 0xffffffu) == 0xffffffu || !Bitmap->Monochrome())
        return;
    Bitmap->SetPalette({qRgb(255, 255, 255), qRgb(ColorRed(Color), ColorGreen(Color), ColorBlue(Color))});
}

void RecolorRasterBitmap(T_BitMap& Raster)
{
    ColorMonoBitmap(Raster.IBitmap, Raster.Color());
}

QByteArray EmbeddableBitmapBytes(const TBitmap& Bitmap)
{
    QByteArray bytes = Bitmap.SaveToBytes();
    if (EmbeddedDataReadsBack(bytes))
        return bytes;
    TBitmap other;
    if (Bitmap.BitsPerPixel() <= 8 && ReversedPalette(Bitmap, other)) {
        bytes = other.SaveToBytes();
        if (EmbeddedDataReadsBack(bytes))
            return bytes;
    }
    if (Widened(Bitmap, other)) {
        bytes = other.SaveToBytes();
        if (EmbeddedDataReadsBack(bytes))
            return bytes;
    }
    return QByteArray();
}

// ---------------------------------------------------------------- drawing

namespace {

// Whether bits a .. b - 1 of a 1-bit row (first pixel in the high bit)
// hold the dark value.
bool AnyDark(const std::uint8_t* row, int a, int b, bool darkIsOne)
{
    const int ba = a >> 3, bb = (b - 1) >> 3;
    const std::uint8_t first = std::uint8_t(0xffu >> (a & 7));
    const std::uint8_t last = std::uint8_t(0xffu << (7 - ((b - 1) & 7)));
    auto dark = [darkIsOne](std::uint8_t v, std::uint8_t m) { return ((darkIsOne ? v : std::uint8_t(~v)) & m) != 0; };
    if (ba == bb)
        return dark(row[ba], first & last);
    if (dark(row[ba], first) || dark(row[bb], last))
        return true;
    for (int i = ba + 1; i < bb; ++i)
        if (dark(row[i], 0xff))
            return true;
    return false;
}

// Reducing a 1-bit picture: a canvas pixel takes the darker of the two
// colours when any pixel it covers has it (up to 16 rows of each block
// are looked at), so the thin lines of a scan stay visible; the work
// grows with the canvas rows times the picture's visible width.
void StretchScanReduced(const TBitmap& Bitmap, const QRect& vis, int first, int n, double Col0, double ColStep,
                        double Row0, double RowStep, QImage& Target, bool And, const QRgb* pal)
{
    const int W = Bitmap.Width(), H = Bitmap.Height();
    auto lightness = [](QRgb c) { return qRed(c) + qGreen(c) + qBlue(c); };
    const bool darkIsOne = lightness(pal[1]) < lightness(pal[0]);
    const QRgb darkColour = pal[darkIsOne ? 1 : 0], lightColour = pal[darkIsOne ? 0 : 1];
    // Source columns [a, b) of each drawn canvas column.
    std::vector<int> from(static_cast<std::size_t>(n)), to(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double x = first + i;
        const int a = std::clamp(int(std::floor(Col0 + x * ColStep)), 0, W - 1);
        const int b = std::clamp(int(std::floor(Col0 + (x + 1) * ColStep)), a + 1, W);
        from[std::size_t(i)] = a;
        to[std::size_t(i)] = b;
    }
    const int byte0 = from.front() >> 3, byte1 = (to.back() - 1) >> 3;
    std::vector<std::uint8_t> combined(std::size_t(byte1 - byte0 + 1));
    // Rows combined so that a bit holds the dark value where any row does.
    for (int y = vis.top(); y <= vis.bottom(); ++y) {
        const double centre = std::floor(Row0 + (y + 0.5) * RowStep);
        if (!(centre >= 0 && centre < H))
            continue;
        const int r0 = std::clamp(int(std::floor(Row0 + y * RowStep)), 0, H - 1);
        const int r1 = std::clamp(int(std::floor(Row0 + (y + 1) * RowStep)), r0 + 1, H);
        const int count = std::min(r1 - r0, 16);
        for (int k = 0; k < count; ++k) {
            const int r = r0 + int((long long)k * (r1 - r0) / count);
            const std::uint8_t* src = Bitmap.ScanLine(r) + byte0;
            if (k == 0)
                std::memcpy(combined.data(), src, combined.size());
            else if (darkIsOne)
                for (std::size_t i = 0; i < combined.size(); ++i)
                    combined[i] |= src[i];
            else
                for (std::size_t i = 0; i < combined.size(); ++i)
                    combined[i] &= src[i];
        }
        const std::uint8_t* row = combined.data() - byte0;
        QRgb* out = reinterpret_cast<QRgb*>(Target.scanLine(y)) + first;
        for (int i = 0; i < n; ++i) {
            const QRgb c = AnyDark(row, from[std::size_t(i)], to[std::size_t(i)], darkIsOne) ? darkColour : lightColour;
            out[i] = And ? (out[i] & c) : c;
        }
    }
}

} // namespace

void StretchBitmap(const TBitmap& Bitmap, const QRect& Dest, double Col0, double ColStep, double Row0, double RowStep,
                   QImage& Target, bool And)
{
    if (Bitmap.Empty() || Dest.width() <= 0 || Dest.height() <= 0)
        return;
    const QRect vis = Dest.intersected(Target.rect());
    if (vis.isEmpty())
        return;
    const int bits = Bitmap.BitsPerPixel();
    const double W = Bitmap.Width(), H = Bitmap.Height();

    // Per destination column: the byte of the source row and the shift of
    // the pixel in it; columns whose centre lies off the picture are left.
    std::vector<qsizetype> offset;
    std::vector<std::uint8_t> shift;
    offset.reserve(std::size_t(vis.width()));
    shift.reserve(std::size_t(vis.width()));
    int first = -1;
    for (int x = vis.left(); x <= vis.right(); ++x) {
        const double s = std::floor(Col0 + (x + 0.5) * ColStep);
        if (!(s >= 0 && s < W)) {
            if (first >= 0)
                break;
            continue;
        }
        if (first < 0)
            first = x;
        const int sx = int(s);
        switch (bits) {
        case 1:
            offset.push_back(sx >> 3);
            shift.push_back(std::uint8_t(7 - (sx & 7)));
            break;
        case 4:
            offset.push_back(sx >> 1);
            shift.push_back((sx & 1) ? 0 : 4);
            break;
        default:
            offset.push_back(qsizetype(sx) * (bits / 8));
            shift.push_back(0);
            break;
        }
    }
    const int n = int(offset.size());
    if (n == 0)
        return;
    QRgb pal[256];
    for (QRgb& c : pal)
        c = 0xff000000u;
    for (std::size_t i = 0; i < Bitmap.Palette().size() && i < 256; ++i)
        pal[i] = Bitmap.Palette()[i] | 0xff000000u;
    if (bits == 1 && (ColStep > 1.5 || RowStep > 1.5)) {
        StretchScanReduced(Bitmap, vis, first, n, Col0, ColStep, Row0, RowStep, Target, And, pal);
        return;
    }
    const unsigned mask = bits == 1 ? 1u : 15u;
    const qsizetype* off = offset.data();
    const std::uint8_t* sh = shift.data();

    int previous = -1;
    const QRgb* previousOut = nullptr;
    for (int y = vis.top(); y <= vis.bottom(); ++y) {
        const double s = std::floor(Row0 + (y + 0.5) * RowStep);
        if (!(s >= 0 && s < H))
            continue;
        const int sy = int(s);
        QRgb* out = reinterpret_cast<QRgb*>(Target.scanLine(y)) + first;
        if (!And && sy == previous) {
            std::memcpy(out, previousOut, std::size_t(n) * sizeof(QRgb));
            continue;
        }
        const std::uint8_t* row = Bitmap.ScanLine(sy);
        switch (bits) {
        case 1:
        case 4:
            for (int i = 0; i < n; ++i) {
                const QRgb c = pal[(row[off[i]] >> sh[i]) & mask];
                out[i] = And ? (out[i] & c) : c;
            }
            break;
        case 8:
            for (int i = 0; i < n; ++i) {
                const QRgb c = pal[row[off[i]]];
                out[i] = And ? (out[i] & c) : c;
            }
            break;
        case 16: {
            const bool rgb565 = Bitmap.PixelFormat() == TPixelFormat::pf16bit;
            for (int i = 0; i < n; ++i) {
                const std::uint16_t w = std::uint16_t(row[off[i]] | row[off[i] + 1] << 8);
                const QRgb c = rgb565 ? Rgb565ToQRgb(w) : Rgb555ToQRgb(w);
                out[i] = And ? (out[i] & c) : c;
            }
            break;
        }
        default:
            for (int i = 0; i < n; ++i) {
                const std::uint8_t* p = row + off[i];
                const QRgb c = 0xff000000u | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
                out[i] = And ? (out[i] & c) : c;
            }
            break;
        }
        previous = sy;
        previousOut = out;
    }
}

// ---------------------------------------------------------------- object

T_BitMap::T_BitMap(double x0, double y0, double Wys0, double Szer0, TBitmap* Bitmap0, unsigned LayerNumber0,
                   TColor Color0)
    : T_Node(x0, y0, LayerNumber0, Color0)
    , Wys(Wys0)
    , Szer(Szer0)
{
    IBitmap = Bitmap0 ? Bitmap0 : new TBitmap;
    if (Bitmap0 && (Color0 & 0xffffffu) != 0xffffffu)
        ColorMonoBitmap(IBitmap, Color0);
    RegisterSharedBitmap(IBitmap);
}

T_BitMap::~T_BitMap()
{
    ReleaseSharedBitmap(IBitmap);
    delete IBitmap16;
}

int T_BitMap::Rows() const
{
    return IBitmap ? IBitmap->Height() : 0;
}

int T_BitMap::Cols() const
{
    return IBitmap ? IBitmap->Width() : 0;
}

void T_BitMap::ExchangeBitmap(TBitmap* b0)
{
    if (b0 != IBitmap) {
        // Counted first: b0 may be a picture only the old one's holders
        // keep alive.
        RegisterSharedBitmap(b0);
        ReleaseSharedBitmap(IBitmap);
        IBitmap = b0;
    }
    BitmapChanged = true;
}

void T_BitMap::Koloruj()
{
    ColorMonoBitmap(IBitmap, Color());
}

double T_BitMap::bminx() const
{
    return Cfg.DirectionX ? X : X - Wys;
}

double T_BitMap::bmaxx() const
{
    return Cfg.DirectionX ? X + Wys : X;
}

double T_BitMap::bminy() const
{
    return Cfg.DirectionY ? Y - Szer : Y;
}

double T_BitMap::bmaxy() const
{
    return Cfg.DirectionY ? Y : Y + Szer;
}

bool T_BitMap::Visible(const T_Viewport& Viewport) const
{
    if (HookHideRasterBtnDown())
        return false;
    return RectsOverlap(bminx(), bminy(), bmaxx(), bmaxy(), Viewport.minxw(), Viewport.minyw(), Viewport.maxxw(),
                        Viewport.maxyw());
}

bool T_BitMap::VisibleCut(double minxc, double minyc, double maxxc, double maxyc)
{
    if (HookHideRasterBtnDown())
        return false;
    // Any overlap counts, a rectangle that crosses the raster with no
    // corner inside it included.
    return RectsOverlap(bminx(), bminy(), bmaxx(), bmaxy(), std::min(minxc, maxxc), std::min(minyc, maxyc),
                        std::max(minxc, maxxc), std::max(minyc, maxyc));
}

bool T_BitMap::Selection(T_Viewport& Viewport, int X0, int Y0)
{
    if (HookHideRasterBtnDown())
        return false;
    const long long top = Viewport.t2vx(X);
    const long long left = Viewport.t2vy(Y);
    return top <= Y0 && Y0 <= top + Viewport.t2v(Wys) && left <= X0 && X0 <= left + Viewport.t2v(Szer);
}

void T_BitMap::DrawShape(T_Viewport& Viewport)
{
    if (!Viewport.Canvas)
        return;
    TCanvas& c = *Viewport.Canvas;
    TViewportStateGuard guard(Viewport, TViewportStateGuard::Pen | TViewportStateGuard::Brush);
    c.Pen.Color = clBlack;
    c.Pen.Mode = pmNotXor;
    c.Brush.Style = bsClear;
    const int left = Viewport.t2vy(Y);
    const int top = Viewport.t2vx(X);
    c.Rectangle(left, top, ClampedPixel((long long)left + Viewport.t2v(Szer)),
                ClampedPixel((long long)top + Viewport.t2v(Wys)));
}

void T_BitMap::MakeBitmap16()
{
    delete IBitmap16;
    IBitmap16 = nullptr;
    if (!Cfg.BitmapPyramid || !IBitmap || IBitmap->Width() < 2048)
        return;
    const int w = IBitmap->Width() / 16, h = IBitmap->Height() / 16;
    TBitmap reduced = IBitmap->Monochrome() ? ReducedScan(*IBitmap, w, h) : IBitmap->Scaled(w, h);
    if (reduced.Empty())
        return;
    IBitmap16 = new TBitmap(std::move(reduced));
    BitmapChanged = false;
}

void T_BitMap::Draw(T_Viewport& Viewport, bool Erase)
{
    if (HookHideRasterBtnDown()) {
        Selected = false;
        return;
    }
    if (!Showed() || !Visible(Viewport) || !Viewport.Canvas)
        return;
    TCanvas& c = *Viewport.Canvas;

    // The whole raster on the canvas.
    const long long left = Viewport.t2vy(Y);
    const long long top = Viewport.t2vx(X);
    const long long width = std::llabs((long long)Viewport.t2vy(Y + Szer) - left);
    const long long height = std::llabs(top - (long long)Viewport.t2vx(X - Wys));
    const QRect whole = Normalised(left, top, left + width, top + height);
    QRect drawn = whole;

    if (Erase) {
        c.FillSolid(ToTRect(whole), Viewport.BackgroundColor);
    } else if (c.IsPrinter()) {
        // The whole picture, unclipped: the printer takes it in one piece.
        if (const auto& print = DocumentHooks().PrintBitmap)
            print(&c, ToTRect(whole), IBitmap ? IBitmap->ToQImage() : QImage());
    } else {
        // Only the part inside the window is copied.
        const double g = std::max(bminx(), Viewport.minxw());
        const double h = std::max(bminy(), Viewport.minyw());
        const double l = std::min(bmaxx(), Viewport.maxxw());
        const double m = std::min(bmaxy(), Viewport.maxyw());
        if (BitmapChanged)
            MakeBitmap16();
        const TBitmap* src = IBitmap;
        if (IBitmap16 && whole.width() <= 1.5 * IBitmap16->Width()) {
            // The shared picture may have been given other colours since.
            if (IBitmap && IBitmap16->Palette() != IBitmap->Palette())
                IBitmap16->SetPalette(IBitmap->Palette());
            src = IBitmap16;
        }
        if (!src || src->Empty() || !(Wys > 0) || !(Szer > 0))
            return;
        drawn = Normalised(Viewport.t2vy(h), Viewport.t2vx(l), Viewport.t2vy(m), Viewport.t2vx(g));
        // Each canvas pixel shows the picture's pixel under its centre, so
        // the picture stays in register with the map at any zoom (a
        // rectangle of whole source pixels would shift it by up to half a
        // picture pixel).
        const double W = src->Width();
        const double H = src->Height();
        const double sy = Cfg.DirectionY ? -1 : 1;
        const double sx = Cfg.DirectionX ? 1 : -1;
        const double y0 = Viewport.v2ty(0), dy = Viewport.v2ty(1) - y0;
        const double x0 = Viewport.v2tx(0), dx = Viewport.v2tx(1) - x0;
        const double col0 = W * sy * (y0 - Y) / Szer, colStep = W * sy * dy / Szer;
        const double row0 = H * sx * (x0 - X) / Wys, rowStep = H * sx * dx / Wys;
        const bool transparent = Cfg.TransparentBMP;
        // A pixel more on each side: pixels off the picture are left alone.
        const QRect fill = drawn.adjusted(-1, -1, 1, 1);
        if (QImage* image = c.DirectImage()) {
            StretchBitmap(*src, fill, col0, colStep, row0, rowStep, *image, transparent);
        } else if (QPainter* p = c.Painter()) {
            const TRect clip = c.ClipRect();
            const QRect part = fill.intersected(QRect(clip.Left, clip.Top, clip.Width(), clip.Height()));
            if (!part.isEmpty()) {
                QImage piece(part.size(), QImage::Format_ARGB32);
                if (!piece.isNull()) {
                    // Pixels off the picture leave the canvas as it is:
                    // clear for copying, white for combining.
                    piece.fill(transparent ? 0xffffffffu : 0u);
                    // The piece's pixel (0, 0) is the canvas pixel part.topLeft().
                    StretchBitmap(*src, QRect(QPoint(0, 0), part.size()), col0 + part.left() * colStep, colStep,
                                  row0 + part.top() * rowStep, rowStep, piece, false);
                    p->save();
                    p->setCompositionMode(transparent ? QPainter::RasterOp_SourceAndDestination
                                                      : QPainter::CompositionMode_SourceOver);
                    p->drawImage(part.topLeft(), piece);
                    p->restore();
                }
            }
        }
    }
    if (Selected)
        DrawSelection(Viewport, drawn.topLeft(), QPoint(drawn.left() + drawn.width(), drawn.top() + drawn.height()),
                      Erase);
}

void T_BitMap::GetMax(double& minx, double& miny, double& maxx, double& maxy)
{
    minx = std::min(minx, bminx());
    miny = std::min(miny, bminy());
    maxx = std::max(maxx, bmaxx());
    maxy = std::max(maxy, bmaxy());
}

void T_BitMap::PasteScale(double Scal, double, double)
{
    Wys *= Scal;
    Szer *= Scal;
}

void T_BitMap::ExportDxf(TTextFile& F)
{
    T_Line outline(0, 0, LayerNumber, Color(), 0, 0);
    outline.AddPoint(bminx(), bminy());
    outline.AddPoint(bminx(), bmaxy());
    outline.AddPoint(bmaxx(), bmaxy());
    outline.AddPoint(bmaxx(), bminy());
    outline.AddPoint(bminx(), bminy());
    outline.ExportDxf(F);
}

T_Node* T_BitMap::Duplicate()
{
    auto* d = new T_BitMap(X, Y, Wys, Szer, IBitmap, LayerNumber, Color());
    // Undo puts copies back in place of the object: the two values the map
    // file keeps for other programs must survive a change taken back.
    d->Typ = Typ;
    d->Status = Status;
    d->GroupIndex = CopiedGroupIndex();
    return d;
}

bool T_BitMap::Serialize(TTextFile& F, bool Write)
{
    if (Write) {
        const QByteArray bytes = IBitmap ? EmbeddableBitmapBytes(*IBitmap) : QByteArray();
        if (bytes.isEmpty() && IBitmap && !IBitmap->Empty())
            return RefuseEmbeddedData(QStringLiteral("raster"));
        F.WriteInt(otBitMap);
        F.WriteRealLine(Wys);
        F.WriteRealLine(Szer);
        F.WriteInt(bytes.size());
        for (qsizetype pos = 0; pos < bytes.size(); pos += RasterBlockSize) {
            const qsizetype n = std::min(RasterBlockSize, bytes.size() - pos);
            WriteEscapedBlock(F, bytes.constData() + pos, n);
        }
        if (MapWriteVersion >= 50) {
            // The digits follow the last byte of the picture on its line.
            F.WriteInt(Typ);
            F.WriteInt(Status);
        }
        const bool ok = T_Node::Serialize(F, true);
        Koloruj();
        return ok;
    }

    double wys = 0, szer = 0;
    long long size = 0;
    if (!F.ReadRealLine(wys) || !F.ReadRealLine(szer) || !F.ReadIntToken(size) || size < 0)
        return false;
    Wys = wys;
    Szer = szer;
    QByteArray bytes;
    if (!F.ReadEscaped(size, bytes))
        return false;
    auto* picture = new TBitmap;
    const bool unreadable = size > 0 && !picture->LoadFromBytes(bytes);
    const QSize claimed = unreadable ? BmpClaimedSize(bytes) : QSize();
    bytes.clear();
    ExchangeBitmap(picture);
    if (MapReadVersion >= 50) {
        std::string_view rest;
        long long value = 0;
        Typ = F.ReadRawLine(rest) && TTextFile::ToInt(rest, value) && value >= INT_MIN && value <= INT_MAX ? int(value) : 0;
        value = 0;
        Status = F.ReadRawLine(rest) && TTextFile::ToInt(rest, value) && value >= INT_MIN && value <= INT_MAX ? int(value) : 0;
    }
    const bool ok = T_Node::Serialize(F, false);
    if (unreadable) {
        // Named by its corner (known once the trailer is read) and its size:
        // a map may hold many rasters.
        QString message = QStringLiteral("Problem z odczytem rastra");
        if (ok)
            message += QStringLiteral(" w punkcie X = %1, Y = %2").arg(X, 0, 'f', 2).arg(Y, 0, 'f', 2);
        if (claimed.isValid())
            message += QStringLiteral(" (%1 × %2 pikseli)").arg(claimed.width()).arg(claimed.height());
        if (picture->RefusedForMemory())
            message += QStringLiteral(": brak pamięci na rastry (razem do %1 MB)").arg(RasterMemoryBudget() >> 20);
        ShowMessage(message);
    }
    Koloruj();
    return ok;
}

void T_BitMap::SerializeCut(TTextFile& F, double minxc, double minyc, double maxxc, double maxyc)
{
    if (!VisibleCut(minxc, minyc, maxxc, maxyc))
        return;
    T_BitMap* piece = CopyRasterPiece(*this, minxc, minyc, maxxc, maxyc);
    if (!piece)
        return;
    piece->GroupIndex = GroupIndex;
    piece->NodeID = NodeID;
    piece->NodeTime = NodeTime;
    const bool ok = piece->Serialize(F, true);
    delete piece;
    if (!ok)
        throw EAbort{};
}

QPoint T_BitMap::ClickToPixel(int Xm, int Ym) const
{
    if (!MapViewport || Szer == 0 || Wys == 0)
        return QPoint(0, 0);
    const int col = TruncInt(Cols() / Szer * std::fabs(MapViewport->v2ty(Xm) - Y));
    const int row = TruncInt(Rows() / Wys * std::fabs(MapViewport->v2tx(Ym) - X));
    return QPoint(col, row);
}

void T_BitMap::Pixel2t(int h, int v, double& xx, double& yy) const
{
    const double dx = Rows() > 0 ? v * Wys / Rows() : 0;
    const double dy = Cols() > 0 ? h * Szer / Cols() : 0;
    // Rows run away from X and columns from Y, towards the side the axes
    // put the raster on.
    xx = Cfg.DirectionX ? X + dx : X - dx;
    yy = Cfg.DirectionY ? Y - dy : Y + dy;
}

void T_BitMap::T2Pixel(double xx, double yy, int& h, int& v) const
{
    const double rowSize = Rows() > 0 ? Wys / Rows() : 0;
    const double colSize = Cols() > 0 ? Szer / Cols() : 0;
    v = rowSize != 0 ? RoundInt((Cfg.DirectionX ? xx - X : X - xx) / rowSize) : 0;
    h = colSize != 0 ? RoundInt((Cfg.DirectionY ? Y - yy : yy - Y) / colSize) : 0;
}

double T_BitMap::Rozdzielczosc() const
{
    return Szer != 0 ? Cols() / Szer : 0;
}

T_BitMap* CopyRasterPiece(T_BitMap& Raster, double minx, double miny, double maxx, double maxy)
{
    if (minx > maxx)
        std::swap(minx, maxx);
    if (miny > maxy)
        std::swap(miny, maxy);
    if (!RectsOverlap(Raster.bminx(), Raster.bminy(), Raster.bmaxx(), Raster.bmaxy(), minx, miny, maxx, maxy))
        return nullptr;
    minx = std::max(minx, Raster.bminx());
    miny = std::max(miny, Raster.bminy());
    maxx = std::min(maxx, Raster.bmaxx());
    maxy = std::min(maxy, Raster.bmaxy());

    // The edges of the piece nearest to the raster's corner and farthest
    // from it, whichever way the axes run.
    const double nearX = Cfg.DirectionX ? minx : maxx;
    const double farX = Cfg.DirectionX ? maxx : minx;
    const double nearY = Cfg.DirectionY ? maxy : miny;
    const double farY = Cfg.DirectionY ? miny : maxy;
    auto* picture = new TBitmap;
    const TBitmap* whole = Raster.IBitmap;
    if (whole && !whole->Empty() && Raster.Wys > 0 && Raster.Szer > 0) {
        const double H = whole->Height();
        const double W = whole->Width();
        const int top = RoundInt(H * std::fabs(Raster.X - nearX) / Raster.Wys);
        const int bottom = RoundInt(H * std::fabs(Raster.X - farX) / Raster.Wys);
        const int left = RoundInt(W * std::fabs(nearY - Raster.Y) / Raster.Szer);
        const int right = RoundInt(W * std::fabs(farY - Raster.Y) / Raster.Szer);
        *picture = whole->Copy(QRect(QPoint(left, top), QSize(right - left, bottom - top)));
    }
    return new T_BitMap(nearX, nearY, maxx - minx, maxy - miny, picture, Raster.LayerNumber, Raster.Color());
}

void RegisterRasterMaker()
{
    RegisterNodeMaker(otBitMap, [] { return new T_BitMap(0, 0, 0, 0, nullptr, ActiveLayer, clWhite); });
    // A scaling stretches the picture with its corner; a turn moves the
    // corner alone (a picture is never turned).
    T_Transform_Ops ops;
    ops.Scale = [](T_Node& Node, double fx, double fy) {
        auto& r = static_cast<T_BitMap&>(Node);
        r.Wys *= fx;
        r.Szer *= fy;
    };
    RegisterTransformOps(otBitMap, std::move(ops));
}
