#include "ui/Paper.h"

#include "document/Globals.h"
#include "document/render/CanvasWatch.h"
#include "document/render/View.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

int Px(double v)
{
    return int(std::floor(v));
}

TShiftState ShiftOf(const QMouseEvent* e)
{
    return TShiftState{e->modifiers(), e->buttons()};
}

// On a screen with another device pixel ratio the surface keeps its logical
// size, so no resize redraws it: the window's map is drawn anew on a bitmap
// of the new ratio when the surface learns of its new screen.
class TScreenWatch : public QObject {
public:
    explicit TScreenWatch(TPaper* Paper) : QObject(Paper), paper_(Paper) { Paper->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == paper_ && event->type() == QEvent::ScreenChangeInternal && !paper_->BitmapFits()
            && paper_->OnScreenChange)
            paper_->OnScreenChange();
        return QObject::eventFilter(watched, event);
    }

private:
    TPaper* paper_;
};

} // namespace

TPaper::TPaper(QWidget* parent) : QWidget(parent)
{
    new TScreenWatch(this);
    setObjectName(QStringLiteral("Paper"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    // The popup opens from the release handler: after a drag it must not.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // Whatever draws on the picture has it shown: one repaint after a burst
    // of drawing, none for a mouse move that draws nothing.
    WatchCanvas(Canvas, [this] { update(); });
}

TPaper::~TPaper()
{
    UnwatchCanvas(Canvas);
    Canvas.SetDevice(nullptr);
}

void TPaper::NewBitmap(int Width, int Height)
{
    Canvas.SetDevice(nullptr);
    const double ratio = PixelRatio();
    const int w = std::max(int(std::ceil(std::max(Width, 1) * ratio)), 1);
    const int h = std::max(int(std::ceil(std::max(Height, 1) * ratio)), 1);
    Picture = QImage(w, h, QImage::Format_RGB32);
    Picture.setDevicePixelRatio(ratio);
    // Point-sized fonts on the canvas are measured against the device's
    // resolution.
    const int perMetre = int(std::lround(PixelsPerInch() / 0.0254));
    Picture.setDotsPerMeterX(perMetre);
    Picture.setDotsPerMeterY(perMetre);
    Picture.fill(Qt::white);
    Canvas.SetDevice(&Picture);
    // The screen viewport draws here (or will, once the window has made
    // its surface).
    if (MapViewport && (!MapViewport->Canvas || MapViewport->Canvas == &Canvas))
        MapViewport->PixelSizeX = MapViewport->PixelSizeY = 0.0254 / PixelsPerInch();
}

bool TPaper::BitmapFits() const
{
    const double ratio = PixelRatio();
    return Picture.devicePixelRatio() == ratio && Picture.width() == int(std::ceil(std::max(width(), 1) * ratio))
           && Picture.height() == int(std::ceil(std::max(height(), 1) * ratio));
}

double TPaper::PixelRatio() const
{
    const double r = devicePixelRatioF();
    return r > 0 && std::isfinite(r) ? r : 1;
}

double TPaper::PixelsPerInch() const
{
    // The logical resolution of the screen, in device pixels.
    double ppi = logicalDpiY();
    if (!(ppi > 0))
        ppi = 96;
    return ppi * PixelRatio();
}

QPoint TPaper::ToDevice(QPoint Logical) const
{
    const double ratio = PixelRatio();
    if (Logical == QPoint(Px(eventPos_.x()), Px(eventPos_.y())))
        return QPoint(Px(eventPos_.x() * ratio), Px(eventPos_.y() * ratio));
    return QPoint(Px(Logical.x() * ratio), Px(Logical.y() * ratio));
}

int TPaper::ToDevice(int Logical) const
{
    return int(std::lround(Logical * PixelRatio()));
}

QPoint TPaper::ToLogical(QPoint Device) const
{
    const double ratio = PixelRatio();
    return QPoint(Px(Device.x() / ratio), Px(Device.y() / ratio));
}

void TPaper::Align()
{
    Aligned = true;
    if (parentWidget())
        setGeometry(parentWidget()->rect());
}

void TPaper::paintEvent(QPaintEvent* event)
{
    // Drawing from here on needs another repaint.
    CanvasShown(Canvas);
    QPainter p(this);
    // The bitmap has the surface's ratio, so it goes on one to one; with
    // another size (until the next redraw gives a bitmap of the new size)
    // it is stretched over the surface.
    (void)event;
    if (BitmapFits())
        p.drawImage(QPointF(0, 0), Picture);
    else
        p.drawImage(rect(), Picture);
}

void TPaper::Track(const QMouseEvent* event)
{
    eventPos_ = event->position();
}

void TPaper::mousePressEvent(QMouseEvent* event)
{
    Track(event);
    if (OnMouseDown)
        OnMouseDown(event->button(), ShiftOf(event), Px(event->position().x()), Px(event->position().y()));
}

void TPaper::mouseMoveEvent(QMouseEvent* event)
{
    Track(event);
    if (OnMouseMove)
        OnMouseMove(ShiftOf(event), Px(event->position().x()), Px(event->position().y()));
}

void TPaper::mouseReleaseEvent(QMouseEvent* event)
{
    Track(event);
    if (OnMouseUp)
        OnMouseUp(event->button(), ShiftOf(event), Px(event->position().x()), Px(event->position().y()));
}

void TPaper::mouseDoubleClickEvent(QMouseEvent* event)
{
    Track(event);
    // A second press in quick succession is a press that says so.
    if (OnMouseDown) {
        TShiftState shift = ShiftOf(event);
        shift.Double = true;
        OnMouseDown(event->button(), shift, Px(event->position().x()), Px(event->position().y()));
    }
}

void TPaper::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (OnMouseLeave)
        OnMouseLeave();
}
