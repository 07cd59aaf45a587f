#include "document/render/Canvas.h"

#include <QImage>
#include <QPaintDevice>
#include <algorithm>
#include <cstdlib>

namespace {

QPainter::CompositionMode ModeOf(TPenMode m)
{
    switch (m) {
    case pmNotXor:
        return QPainter::RasterOp_NotSourceXorDestination;
    case pmXor:
        return QPainter::RasterOp_SourceXorDestination;
    case pmNot:
        return QPainter::RasterOp_NotDestination;
    case pmMask:
        return QPainter::RasterOp_SourceAndDestination;
    case pmMerge:
        return QPainter::RasterOp_SourceOrDestination;
    case pmCopy:
        break;
    }
    return QPainter::CompositionMode_SourceOver;
}

Qt::PenStyle StyleOf(TPenStyle s)
{
    switch (s) {
    case psDash:
        return Qt::DashLine;
    case psDot:
        return Qt::DotLine;
    case psDashDot:
        return Qt::DashDotLine;
    case psDashDotDot:
        return Qt::DashDotDotLine;
    case psClear:
        return Qt::NoPen;
    case psSolid:
        break;
    }
    return Qt::SolidLine;
}

Qt::BrushStyle StyleOf(TBrushStyle s)
{
    switch (s) {
    case bsClear:
        return Qt::NoBrush;
    case bsHorizontal:
        return Qt::HorPattern;
    case bsVertical:
        return Qt::VerPattern;
    case bsFDiagonal:
        return Qt::FDiagPattern;
    case bsBDiagonal:
        return Qt::BDiagPattern;
    case bsCross:
        return Qt::CrossPattern;
    case bsDiagCross:
        return Qt::DiagCrossPattern;
    case bsSolid:
        break;
    }
    return Qt::SolidPattern;
}

} // namespace

TCanvas::TCanvas() = default;

TCanvas::TCanvas(QPaintDevice* Device, bool IsPrinter)
{
    SetDevice(Device, IsPrinter);
}

TCanvas::~TCanvas()
{
    SetDevice(nullptr);
}

void TCanvas::SetDevice(QPaintDevice* Device, bool IsPrinter)
{
    if (painter_) {
        painter_->end();
        painter_.reset();
    }
    device_ = Device;
    printer_ = IsPrinter;
    applied_ = false;
    fontSet_ = false;
    // A device keeps its size while it is painted on; every transform of
    // the viewport asks for it.
    size_ = device_ ? QSize(device_->width(), device_->height()) : QSize(0, 0);
    if (device_) {
        painter_ = std::make_unique<QPainter>(device_);
        painter_->setRenderHint(QPainter::Antialiasing, false);
    }
}

TRect TCanvas::ClipRect() const
{
    TRect r;
    r.Right = size_.width();
    r.Bottom = size_.height();
    return r;
}

void TCanvas::Apply()
{
    QPainter& p = *painter_;
    // Setting a painter state is not free; most calls change nothing.
    if (applied_ && Pen == appliedPen_ && Brush == appliedBrush_ && Font == appliedFont_)
        return;
    applied_ = true;
    appliedPen_ = Pen;
    appliedBrush_ = Brush;
    if (!(Font == appliedFont_) || !fontSet_) {
        appliedFont_ = Font;
        fontSet_ = true;
        p.setFont(Font.ToQFont());
    }
    if (Pen.Style == psClear) {
        p.setPen(Qt::NoPen);
    } else {
        QPen pen(ToQColor(Pen.Color));
        pen.setWidth(std::max(Pen.Width, 1));
        pen.setStyle(StyleOf(Pen.Style));
        if (Pen.Width <= 1) {
            pen.setCapStyle(Qt::FlatCap);
            pen.setJoinStyle(Qt::MiterJoin);
        } else {
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
        }
        p.setPen(pen);
    }
    p.setBrush(QBrush(ToQColor(Brush.Color), StyleOf(Brush.Style)));
    p.setCompositionMode(ModeOf(Pen.Mode));
}

QPainter* TCanvas::Ready()
{
    if (!painter_)
        return nullptr;
    Apply();
    return painter_.get();
}

QPainter* TCanvas::Painter()
{
    QPainter* p = Ready();
    // The caller may change the painter's state behind our back.
    applied_ = false;
    fontSet_ = false;
    return p;
}

void TCanvas::MoveTo(int X, int Y)
{
    PenPos = QPoint(X, Y);
}

void TCanvas::LineTo(int X, int Y)
{
    if (QPainter* p = Ready())
        p->drawLine(PenPos, QPoint(X, Y));
    PenPos = QPoint(X, Y);
}

namespace {

// One-pixel solid strokes straight into a 32-bit image: Bresenham's pixels
// from the start up to, not including, the end point, clipped to the image.
// Map lines are mostly a few pixels long, and the painter's per-line set-up
// costs more than their pixels.
void RasterLines(QImage& Image, const QLine* Lines, int Count, QRgb Color)
{
    uchar* const bits = Image.bits();
    const qsizetype bpl = Image.bytesPerLine();
    const long long w = Image.width(), h = Image.height();
    for (int i = 0; i < Count; ++i) {
        const QLine& l = Lines[i];
        const long long x0 = l.x1(), y0 = l.y1();
        const long long ax = std::llabs((long long)l.x2() - x0), ay = std::llabs((long long)l.y2() - y0);
        const long long sx = l.x2() >= x0 ? 1 : -1, sy = l.y2() >= y0 ? 1 : -1;
        const bool xMajor = ay < ax;
        const long long major = xMajor ? ax : ay, minor = xMajor ? ay : ax;
        if (major == 0)
            continue;
        const long long x1 = l.x2(), y1 = l.y2();
        if (x0 >= 0 && x0 < w && y0 >= 0 && y0 < h && x1 >= 0 && x1 < w && y1 >= 0 && y1 < h) {
            // Both ends on the image: every pixel between them is too.
            const qsizetype stepMajor = xMajor ? sx : sy * bpl / 4;
            const qsizetype stepMinor = xMajor ? sy * bpl / 4 : sx;
            QRgb* px = reinterpret_cast<QRgb*>(bits + y0 * bpl) + x0;
            const long long twoMinor = 2 * minor, twoMajor = 2 * major;
            long long r = major; // the remainder before the first step (m = 0)
            for (long long j = 0; j < major; ++j) {
                *px = Color;
                px += stepMajor;
                r += twoMinor;
                if (r >= twoMajor) {
                    r -= twoMajor;
                    px += stepMinor;
                }
            }
            continue;
        }
        // The major-axis steps j = 0 .. major-1 that stay inside the image
        // along the major axis.
        const long long m0 = xMajor ? x0 : y0, size = xMajor ? w : h;
        const long long sm = xMajor ? sx : sy;
        long long jlo = 0, jhi = major - 1;
        if (sm > 0) {
            jlo = std::max(jlo, -m0);
            jhi = std::min(jhi, size - 1 - m0);
        } else {
            jlo = std::max(jlo, m0 - (size - 1));
            jhi = std::min(jhi, m0);
        }
        if (jlo > jhi)
            continue;
        // Minor offset floor((2 minor j + major) / (2 major)), kept with its
        // remainder from one step to the next.
        long long m, r;
        if (major < (1LL << 30) && jlo < (1LL << 30)) {
            const long long start = 2 * minor * jlo + major;
            m = start / (2 * major);
            r = start - 2 * major * m;
        } else {
            const __int128 start = __int128(2) * minor * jlo + major;
            m = (long long)(start / (__int128(2) * major));
            r = (long long)(start - __int128(2) * major * m);
        }
        const long long n0 = xMajor ? y0 : x0, nsize = xMajor ? h : w, sn = xMajor ? sy : sx;
        for (long long j = jlo; j <= jhi; ++j) {
            const long long n = n0 + sn * m;
            if (n >= 0 && n < nsize) {
                const long long x = xMajor ? m0 + sm * j : n;
                const long long y = xMajor ? n : m0 + sm * j;
                reinterpret_cast<QRgb*>(bits + y * bpl)[x] = Color;
            } else if ((sn > 0) == (n >= nsize)) {
                break; // left the image for good
            }
            r += 2 * minor;
            if (r >= 2 * major) {
                r -= 2 * major;
                ++m;
            }
        }
    }
}

} // namespace

void TCanvas::DrawLines(const QLine* Lines, int Count)
{
    if (Count <= 0)
        return;
    QPainter* p = Ready();
    if (!p)
        return;
    if (device_->devType() == QInternal::Image && Pen.Style == psSolid && Pen.Width <= 1 && Pen.Mode == pmCopy
        && !p->hasClipping() && p->worldTransform().isIdentity()) {
        auto* image = static_cast<QImage*>(device_);
        const QImage::Format f = image->format();
        if ((f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied)
            && image->isDetached()) {
            RasterLines(*image, Lines, Count, 0xFF000000u | ToQColor(Pen.Color).rgb());
            return;
        }
    }
    p->drawLines(Lines, Count);
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2)
{
    QPainter* p = Ready();
    if (!p)
        return;
    const int l = std::min(X1, X2), r = std::max(X1, X2);
    const int t = std::min(Y1, Y2), b = std::max(Y1, Y2);
    if (r - l < 1 || b - t < 1)
        return;
    // Covers columns l..r-1 and rows t..b-1.
    if (p->pen().style() == Qt::NoPen) {
        p->fillRect(QRect(l, t, r - l, b - t), p->brush());
        return;
    }
    if (r - l == 1 || b - t == 1) {
        p->fillRect(QRect(l, t, r - l, b - t), p->pen().color());
        return;
    }
    p->drawRect(QRect(l, t, r - l - 1, b - t - 1));
}

void TCanvas::FillRect(const TRect& R)
{
    QPainter* p = Ready();
    if (!p)
        return;
    const int l = std::min(R.Left, R.Right), r = std::max(R.Left, R.Right);
    const int t = std::min(R.Top, R.Bottom), b = std::max(R.Top, R.Bottom);
    if (r > l && b > t)
        p->fillRect(QRect(l, t, r - l, b - t), p->brush());
}

void TCanvas::FillSolid(const TRect& R, TColor Color)
{
    QPainter* p = Ready();
    if (!p)
        return;
    const int l = std::min(R.Left, R.Right), r = std::max(R.Left, R.Right);
    const int t = std::min(R.Top, R.Bottom), b = std::max(R.Top, R.Bottom);
    if (r <= l || b <= t)
        return;
    p->save();
    p->setCompositionMode(QPainter::CompositionMode_Source);
    p->fillRect(QRect(l, t, r - l, b - t), ToQColor(Color));
    p->restore();
}
