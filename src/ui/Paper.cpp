#include "ui/Paper.h"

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

} // namespace

TPaper::TPaper(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Paper"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    // The popup opens from the release handler: after a drag it must not.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

TPaper::~TPaper()
{
    Canvas.SetDevice(nullptr);
}

void TPaper::NewBitmap(int Width, int Height)
{
    Canvas.SetDevice(nullptr);
    Picture = QImage(std::max(Width, 1), std::max(Height, 1), QImage::Format_RGB32);
    Picture.fill(Qt::white);
    Canvas.SetDevice(&Picture);
}

void TPaper::Align()
{
    Aligned = true;
    if (parentWidget())
        setGeometry(parentWidget()->rect());
}

void TPaper::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    // Stretched over the surface until the next redraw gives a bitmap of
    // the new size.
    if (Picture.size() == size())
        p.drawImage(event->rect(), Picture, event->rect());
    else
        p.drawImage(rect(), Picture);
}

void TPaper::mousePressEvent(QMouseEvent* event)
{
    if (OnMouseDown)
        OnMouseDown(event->button(), ShiftOf(event), Px(event->position().x()), Px(event->position().y()));
}

void TPaper::mouseMoveEvent(QMouseEvent* event)
{
    if (OnMouseMove)
        OnMouseMove(ShiftOf(event), Px(event->position().x()), Px(event->position().y()));
}

void TPaper::mouseReleaseEvent(QMouseEvent* event)
{
    if (OnMouseUp)
        OnMouseUp(event->button(), ShiftOf(event), Px(event->position().x()), Px(event->position().y()));
}

void TPaper::mouseDoubleClickEvent(QMouseEvent* event)
{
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
