#pragma once
// The drawing surface the map objects draw on: a QPainter on a paint
// device (a QImage on the screen and for bitmaps, the printer when
// printing) with the current pen, brush and font, a pen position, and pen
// modes that mix with what is already drawn. Map drawing is aliased.
#include "platform/Color.h"
#include "platform/Font.h"

#include <QLine>
#include <QPainter>
#include <QPoint>
#include <QSize>
#include <memory>

class QPaintDevice;

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0; // exclusive
    int Bottom = 0; // exclusive
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const TRect&) const = default;
};

// How the pen (and the brush of filled shapes) mixes with the surface.
// pmNotXor drawn twice leaves the surface as it was (rubber shapes).
enum TPenMode { pmCopy, pmNotXor, pmXor, pmNot, pmMask, pmMerge };
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;
    bool operator==(const TPen&) const = default;
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    bool operator==(const TBrush&) const = default;
};

class TCanvas {
public:
    TCanvas();
    // Starts painting on the device (not owned) at once.
    explicit TCanvas(QPaintDevice* Device, bool IsPrinter = false);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // Ends painting on the old device and starts on the new one (nullptr:
    // no device; drawing then does nothing).
    void SetDevice(QPaintDevice* Device, bool IsPrinter = false);
    QPaintDevice* Device() const { return device_; }
    bool IsPrinter() const { return printer_; }

    // The whole surface: (0, 0) to (width, height).
    TRect ClipRect() const;

    TPen Pen;
    TBrush Brush;
    TFont Font;
    QPoint PenPos;

    void MoveTo(int X, int Y);
    // A line from the pen position, which then moves to (X, Y).
    void LineTo(int X, int Y);
    // Independent strokes, each drawn as MoveTo and LineTo would draw it;
    // the pen position does not move.
    void DrawLines(const QLine* Lines, int Count);
    // Outline with the pen and inside with the brush; as with the corners
    // of a box, the right and bottom edges are not covered.
    void Rectangle(int X1, int Y1, int X2, int Y2);
    // Fills with the brush only.
    void FillRect(const TRect& R);
    // Paints the rectangle in one colour, replacing what was there
    // whatever the pen mode and brush are.
    void FillSolid(const TRect& R, TColor Color);

    // The painter with the current pen, brush and font applied, for the
    // drawing routines that need more; nullptr without a device.
    QPainter* Painter();

private:
    void Apply();
    QPainter* Ready();

    QPaintDevice* device_ = nullptr;
    QSize size_{0, 0};
    bool printer_ = false;
    std::unique_ptr<QPainter> painter_;
    bool applied_ = false;
    bool fontSet_ = false;
    TPen appliedPen_;
    TBrush appliedBrush_;
    TFont appliedFont_;
};
