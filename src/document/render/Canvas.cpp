#include "document/render/Canvas.h"

#include <QPaintDevice>
#include <algorithm>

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
    if (device_) {
        painter_ = std::make_unique<QPainter>(device_);
        painter_->setRenderHint(QPainter::Antialiasing, false);
    }
}

TRect TCanvas::ClipRect() const
{
    TRect r;
    if (device_) {
        r.Right = device_->width();
        r.Bottom = device_->height();
    }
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

void TCanvas::DrawLines(const QLine* Lines, int Count)
{
    if (Count <= 0)
        return;
    if (QPainter* p = Ready())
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
