#pragma once
// The drawing surface of the main window: a widget that shows its bitmap,
// the picture of the map. Drawing goes into the bitmap through Canvas
// (MapViewport draws there); a repaint of the widget only copies the
// bitmap. Mouse events go to the main window's handlers.
#include "document/render/Canvas.h"

#include <QImage>
#include <QWidget>
#include <functional>

// The keys and mouse buttons held during a mouse event.
struct TShiftState {
    Qt::KeyboardModifiers Keys;
    Qt::MouseButtons Buttons;
    // The press is the second of a double click.
    bool Double = false;
};

class TPaper : public QWidget {
    Q_OBJECT
public:
    explicit TPaper(QWidget* parent = nullptr);
    ~TPaper() override;

    // The picture; Canvas paints on it.
    QImage Picture;
    TCanvas Canvas;

    // A new white bitmap of the given size in logical pixels, with Canvas
    // on it. The bitmap has the screen's device pixel ratio: it holds
    // Width x Height logical pixels as that many more device pixels, and
    // the map is drawn in device pixels. The screen viewport (MapViewport)
    // takes the bitmap's pixels per inch.
    void NewBitmap(int Width, int Height);
    // Whether the bitmap matches the surface's size and the screen's ratio.
    bool BitmapFits() const;
    // Device pixels per logical pixel of the screen the surface is on.
    double PixelRatio() const;
    // Device pixels per inch of the bitmap.
    double PixelsPerInch() const;
    // A position of the surface (logical pixels) as a pixel of the bitmap,
    // where the viewport works, and a length of logical pixels in device
    // pixels.
    QPoint ToDevice(QPoint Logical) const;
    int ToDevice(int Logical) const;
    // A pixel of the bitmap as a position of the surface.
    QPoint ToLogical(QPoint Device) const;

    // Following the parent's client area (false while a drag moves it).
    bool Aligned = true;
    // Puts the surface back over the whole parent and follows it again.
    void Align();

    // Handlers; the main window sets them.
    std::function<void(Qt::MouseButton, TShiftState, int, int)> OnMouseDown;
    std::function<void(TShiftState, int, int)> OnMouseMove;
    std::function<void(Qt::MouseButton, TShiftState, int, int)> OnMouseUp;
    std::function<void()> OnMouseLeave;
    // On a screen whose pixel ratio the bitmap does not fit: the window
    // draws the map anew at its size.
    std::function<void()> OnScreenChange;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // The exact position of the mouse event being handled: the handlers
    // get whole logical pixels, which on a scaled screen lie between the
    // device pixels.
    QPointF eventPos_{-1e9, -1e9};
    void Track(const QMouseEvent* event);
};
