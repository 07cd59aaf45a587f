#pragma once
// The small marks the K-1 line signatures are made of: strokes, circles,
// convex polygons, arcs and dots. On an image of 32-bit pixels, with a pen
// in copy mode, they are set straight into the pixels instead of going
// through the painter, whose set-up for every small shape costs more than
// the shape; on other surfaces (the printer) the painter draws them.
//
// The strokes are collected while the pen stays the same and drawn
// together, before anything else is drawn and when FlushStrokes is called:
// whoever draws with the canvas other than through these calls flushes
// first.
#include "document/render/Canvas.h"
#include "platform/Color.h"

#include <QPoint>
#include <QPointF>
#include <QRgb>
#include <QString>
#include <QVarLengthArray>
#include <algorithm>

namespace SignatureMarks {

// Draws the collected strokes.
void FlushStrokes();
// A stroke from P to Q with the canvas pen (Q's own pixel left out).
void Stroke(TCanvas& C, QPoint P, QPoint Q);
void Stroke(TCanvas& C, QPointF P, QPointF Q);
// DrawPatternSegment after the collected strokes.
void PatternSegment(QPoint Prev, QPoint A, QPoint B, QPoint Next, int Code, const QString& Pattern, double Width,
                    double PixelSizeX, double PixelSizeY, double Enlargement, TCanvas& Canvas);
void SolidPen(TCanvas& C);

// Marks are small and many: on an image of 32-bit pixels, with a pen in
// copy mode, they are set straight into the pixels instead of going through
// the painter, whose set-up for every small shape costs more than the
// shape.
struct TPixels {
    uchar* Bits = nullptr;
    qsizetype Bpl = 0;
    int W = 0, H = 0;
    bool Ok = false;
    explicit TPixels(TCanvas& C);
    void Span(int Y, int X1, int X2, QRgb Colour) const
    {
        if (Y < 0 || Y >= H)
            return;
        X1 = std::max(X1, 0);
        X2 = std::min(X2, W - 1);
        auto* row = reinterpret_cast<QRgb*>(Bits + Y * Bpl);
        for (int x = X1; x <= X2; ++x)
            row[x] = Colour;
    }
    void Set(int X, int Y, QRgb Colour) const
    {
        if (X >= 0 && X < W && Y >= 0 && Y < H)
            reinterpret_cast<QRgb*>(Bits + Y * Bpl)[X] = Colour;
    }
};

// A circle in the box Centre +- R: the inside in Fill when Filled, the
// outline with the pen.
void Disc(TCanvas& C, QPoint Centre, int R, TColor Fill, bool Filled);
void Circle(TCanvas& C, QPoint Centre, int R, TColor Fill);
// A circle outline only.
void Ring(TCanvas& C, QPoint Centre, int R);
// A convex polygon: the inside in Fill when Filled, the outline with the
// pen.
void Polygon(TCanvas& C, const QPoint* Points, int Count, TColor Fill, bool Filled = true);

// An arc of the box +- (Rx, Ry) around a centre, counter-clockwise as
// seen, from the ray in the direction From to the ray in the direction To;
// worked out once for a row of equal arcs.
class TArc {
public:
    TArc(int Rx, int Ry, QPointF From, QPointF To);
    void Draw(TCanvas& C, QPoint Centre) const { Draw(C, TPixels(C), Centre); }
    void Draw(TCanvas& C, const TPixels& Px, QPoint Centre) const;

private:
    int rx_, ry_;
    QPointF from_;
    double sweep_ = 0;
    int n_ = 0;
    QVarLengthArray<QPoint, 65> points_;
};

// A pixel in the pen colour.
void Dot(TCanvas& C, const TPixels& Px, QPoint P);

} // namespace SignatureMarks
