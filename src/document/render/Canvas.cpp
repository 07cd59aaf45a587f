#include "document/render/Canvas.h"

#include "document/render/CanvasText.h"
#include "document/render/CanvasWatch.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTransform>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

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

// The font as the map draws it on a device. The painter's text hint does
// not reach the glyph cache: the font itself asks for whole pixels, so text
// drawn again in the background colour (erasing) leaves no tinted edges. A
// printer draws outlines and keeps them.
// Map texts are drawn at the map's scale, at any size and turn, so the
// font's hinting buys them nothing; run for every glyph at every new size
// and turn, its instructions were most of the work of drawing a large
// map's labels.
QFont MapFont(QFont Font, bool Printer)
{
    if (!Printer) {
        Font.setStyleStrategy(QFont::NoAntialias);
        Font.setHintingPreference(QFont::PreferNoHinting);
    }
    return Font;
}

} // namespace

QPen ToQPen(const TPen& Pen)
{
    if (Pen.Style == psClear)
        return QPen(Qt::NoPen);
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
    return pen;
}

namespace {

// Handles of every canvas tell one canvas's kept texts from another's.
std::uint64_t NewGeneration()
{
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

} // namespace

TCanvas::TCanvas()
    : generation_(NewGeneration())
{
}

TCanvas::TCanvas(QPaintDevice* Device, bool IsPrinter)
    : generation_(NewGeneration())
{
    SetDevice(Device, IsPrinter);
}

// The watched canvas and whether its window waits (CanvasText.h).
std::atomic<const TCanvas*> canvas_detail::watchedCanvas{nullptr};
bool canvas_detail::watchArmed = false;

namespace {

// What tells the watched canvas's window.
std::function<void()> watchDrawn;
// Holds open, and whether the watched canvas was drawn on under them.
int watchHolds = 0;
bool drawnWhileHeld = false;

void TellDrawn()
{
    canvas_detail::watchArmed = false;
    if (watchDrawn)
        watchDrawn();
}

} // namespace

void canvas_detail::WatchedDrawn()
{
    if (watchHolds > 0) {
        drawnWhileHeld = true;
        return;
    }
    TellDrawn();
}

TCanvasWatchHold::TCanvasWatchHold()
{
    ++watchHolds;
}

TCanvasWatchHold::~TCanvasWatchHold()
{
    if (--watchHolds > 0 || !drawnWhileHeld)
        return;
    drawnWhileHeld = false;
    if (canvas_detail::watchArmed)
        TellDrawn();
}

void WatchCanvas(const TCanvas& Canvas, std::function<void()> Drawn)
{
    watchDrawn = std::move(Drawn);
    canvas_detail::watchArmed = true;
    canvas_detail::watchedCanvas.store(&Canvas, std::memory_order_relaxed);
}

void UnwatchCanvas(const TCanvas& Canvas)
{
    if (canvas_detail::watchedCanvas.load(std::memory_order_relaxed) != &Canvas)
        return;
    canvas_detail::watchedCanvas.store(nullptr, std::memory_order_relaxed);
    canvas_detail::watchArmed = false;
    watchDrawn = nullptr;
}

void CanvasShown(const TCanvas& Canvas)
{
    if (canvas_detail::watchedCanvas.load(std::memory_order_relaxed) == &Canvas)
        canvas_detail::watchArmed = true;
}

void TCanvas::DropHandles()
{
    generation_ = NewGeneration();
}

TCanvas::~TCanvas()
{
    SetDevice(nullptr);
}

void TCanvas::SetDevice(QPaintDevice* Device, bool IsPrinter)
{
    if (painter_) {
        // A print job may have ended the painting itself, to learn whether
        // the device took it.
        if (painter_->isActive())
            painter_->end();
        painter_.reset();
    }
    device_ = Device;
    printer_ = IsPrinter;
    applied_ = false;
    fontSet_ = false;
    // The device's size is read once: the drawing asks for it at every
    // point.
    width_ = device_ ? device_->width() : 0;
    height_ = device_ ? device_->height() : 0;
    // Metrics belong to the resolution of the surface.
    metrics_.reset();
    logFonts_.clear();
    nextLogFont_ = 0;
    shaped_.clear();
    shapedTexts_ = 0;
    rendered_.reset();
    DropHandles();
    if (device_) {
        painter_ = std::make_unique<QPainter>(device_);
        // Text too: a map drawn again in the background colour (erasing)
        // or with the not-XOR pen must leave no half-tinted edges.
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->setRenderHint(QPainter::TextAntialiasing, false);
        // The drawing works in the device's own pixels: on a hi-DPI
        // bitmap the toolkit's scaling from logical pixels is undone, so
        // a one-pixel line is one device pixel.
        const qreal ratio = device_->devicePixelRatio();
        if (ratio != 1 && ratio > 0)
            painter_->setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    }
}

void TCanvas::Apply(bool WithFont)
{
    QPainter& p = *painter_;
    // Setting a painter state is not free (a pen or brush allocates); only
    // what changed is set again, and the font only for those who draw with
    // the painter's font (shapes do not, and TextOut sets its own).
    const bool penChanged = !applied_ || !(Pen == appliedPen_);
    const bool brushChanged = !applied_ || !(Brush == appliedBrush_);
    const bool fontChanged = WithFont && (!fontSet_ || !(Font == appliedFont_));
    if (!penChanged && !brushChanged && !fontChanged)
        return;
    if (fontChanged) {
        appliedFont_ = Font;
        fontSet_ = true;
        p.setFont(MapFont(Font.ToQFont(), printer_));
    }
    if (penChanged) {
        if (printer_ && Pen.Mode != pmCopy) {
            // Printers and PDF have no raster operations: what would
            // invert the white page draws black.
            TPen black = Pen;
            if (Pen.Mode == pmNotXor)
                black.Color = clBlack;
            p.setPen(ToQPen(black));
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        } else {
            p.setPen(ToQPen(Pen));
            if (!applied_ || Pen.Mode != appliedPen_.Mode || printer_)
                p.setCompositionMode(ModeOf(Pen.Mode));
        }
    }
    if (brushChanged)
        p.setBrush(QBrush(ToQColor(Brush.Color), StyleOf(Brush.Style)));
    applied_ = true;
    appliedPen_ = Pen;
    appliedBrush_ = Brush;
}

QPainter* TCanvas::Ready(bool WithFont)
{
    if (!painter_)
        return nullptr;
    canvas_detail::Touched(this);
    Apply(WithFont);
    return painter_.get();
}

QPainter* TCanvas::Painter()
{
    QPainter* p = Ready(true);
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

void TLineRaster::Clipped(long long x0, long long y0, long long sx, long long sy, bool xMajor, long long major,
                          long long minor) const
{
    // The major-axis steps j = 0 .. major-1 that stay inside the image
    // along the major axis.
    const long long w = width_, h = height_;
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
        return;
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
            reinterpret_cast<QRgb*>(bits_ + y * bpl_)[x] = color_;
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

std::optional<TLineRaster> TCanvas::LineRaster()
{
    if (painter_)
        canvas_detail::Touched(this);
    if (!painter_ || Pen.Style != psSolid || Pen.Width > 1 || Pen.Mode != pmCopy
        || device_->devType() != QInternal::Image || painter_->hasClipping()
        || !painter_->deviceTransform().isIdentity())
        return std::nullopt;
    auto* image = static_cast<QImage*>(device_);
    const QImage::Format f = image->format();
    // A picture shared with a copy would part from the painter's at the
    // first write.
    if ((f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
        || !image->isDetached())
        return std::nullopt;
    const TColor c = Pen.Color;
    return TLineRaster(*image, qRgb(ColorRed(c), ColorGreen(c), ColorBlue(c)));
}

void TCanvas::DrawLines(const QLine* Lines, int Count)
{
    if (Count <= 0 || !painter_)
        return;
    // Set straight into the image, these strokes need nothing of the
    // painter's pen and brush: they are left to the next drawing that
    // does (a pen allocates, and the colour changes from line to line).
    if (const std::optional<TLineRaster> raster = LineRaster()) {
        for (int i = 0; i < Count; ++i)
            raster->Line(Lines[i].x1(), Lines[i].y1(), Lines[i].x2(), Lines[i].y2());
        return;
    }
    QPainter* p = Ready();
    if (printer_ && Count > 1 && Pen.Style == psSolid && Pen.Width > 1) {
        // A PDF engine writes every stroke as a path of its own. Strokes
        // that go on where the one before ended are one path here: with
        // round caps and joins the ink is the same, and the page much
        // smaller. A stroke of no length stays a stroke of its own (its cap
        // is a dot).
        QPainterPath path;
        for (int i = 0; i < Count; ++i) {
            const QLine& l = Lines[i];
            if (l.p1() == l.p2()) {
                if (!path.isEmpty()) {
                    p->strokePath(path, p->pen());
                    path.clear();
                }
                p->drawLines(&l, 1);
                continue;
            }
            if (path.isEmpty() || Lines[i - 1].p2() != l.p1())
                path.moveTo(l.p1());
            path.lineTo(l.p2());
        }
        if (!path.isEmpty())
            p->strokePath(path, p->pen());
        return;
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

const QFontMetrics& TCanvas::Metrics(const TFont& F)
{
    if (!metrics_ || !metricsFont_ || !(*metricsFont_ == F)) {
        metricsFont_ = F;
        qfont_ = MapFont(F.ToQFont(), printer_);
        metrics_.emplace(qfont_, device_);
    }
    return *metrics_;
}

const TCanvas::LogFontEntry& TCanvas::Metrics(const TLogFont& Turned)
{
    // The font does not depend on its turn: texts turned every way share
    // one entry.
    for (const LogFontEntry& e : logFonts_) {
        if (canvas_detail::SameFont(e.Key, Turned))
            return e;
    }
    TLogFont F = Turned;
    F.Escapement = 0;
    QFont f(F.FaceName);
    f.setBold(F.Weight >= 600);
    f.setItalic(F.Italic);
    f.setUnderline(F.Underline);
    f.setStrikeOut(F.StrikeOut);
    f = MapFont(f, printer_);
    // A negative height is the character height, a positive one the whole
    // cell (ascent and descent), which is scaled to fit.
    const long long h = F.Height < 0 ? -(long long)F.Height : (long long)F.Height;
    const int px = int(std::clamp<long long>(h, 1, 1000000));
    f.setPixelSize(px);
    if (F.Height > 0) {
        const QFontMetrics fm(f, device_);
        if (fm.height() > 0 && fm.height() != px)
            f.setPixelSize(std::max(1, int(std::lround(double(px) * px / fm.height()))));
    }
    LogFontEntry entry{F, f, QFontMetrics(f, device_)};
    constexpr std::size_t Kept = 16;
    if (logFonts_.size() < Kept) {
        logFonts_.push_back(std::move(entry));
        return logFonts_.back();
    }
    LogFontEntry& slot = logFonts_[nextLogFont_];
    nextLogFont_ = (nextLogFont_ + 1) % Kept;
    slot.Key = entry.Key;
    slot.Font = entry.Font;
    slot.Metrics = entry.Metrics;
    return slot;
}

QSize TCanvas::TextExtent(const QString& Text)
{
    const QFontMetrics& fm = Metrics(Font);
    return QSize(fm.horizontalAdvance(Text), fm.height());
}
QImage* TCanvas::DirectImage()
{
    if (!painter_ || !device_ || device_->devType() != QInternal::Image)
        return nullptr;
    canvas_detail::Touched(this);
    auto* image = static_cast<QImage*>(device_);
    const QImage::Format f = image->format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    if (painter_->hasClipping() || !painter_->deviceTransform().isIdentity())
        return nullptr;
    return image;
}
