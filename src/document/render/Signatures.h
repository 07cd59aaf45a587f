#pragma once
// The K-1 line signatures: the drawings of the line codes whose dash
// pattern is empty (railway tracks, fences, walls, slopes, embankments,
// hedges, power lines ...). The dash drawer hands them every screen segment
// of such a line with the vertices around it; the drawing is chosen by the
// line code and, for many codes, by the scale of the map. Sizes are fixed
// on paper, so a signature zooms with the map like a dash pattern.
//
// Marks along a line (circles, ticks) keep their spacing across the
// vertices of one line: a segment that starts where the previous one of the
// same drawing ended continues its spacing. The carry is cleared when a
// line starts (TSignatureLine), so a picture never depends on the order the
// lines were drawn in.
#include "document/RealPoint.h"
#include "platform/Color.h"

#include <QPoint>
#include <QString>
#include <functional>

class TCanvas;
class T_Viewport;

// Installs DrawLineSignature as the dash drawer's signature drawing.
void RegisterLineSignatures();

// One screen segment A-B of a line of the given code. Prev is the vertex
// before A and Next the one after B (A and B themselves when there is
// none); the double lines and the shifted drawings mitre their joins with
// them. PixelSizeX and PixelSizeY are metres of paper per pixel along the
// rows and the columns, Enlargement the zoom. Draws with the canvas pen
// (its width and style may be left changed); the brush is restored.
void DrawLineSignature(QPoint Prev, QPoint A, QPoint B, QPoint Next, int Code, double PixelSizeX, double PixelSizeY,
                       double Enlargement, TCanvas& Canvas);

// Paper metres to pixels for sizes measured across the segment A-B (tick
// lengths, offsets, radii, widths) and along it (spacings). The two pixel
// sizes are mixed by the segment's direction; never 0.
double PaperToPixelsAcross(QPoint A, QPoint B, double Length, double PixelSizeX, double PixelSizeY,
                           double Enlargement);
double PaperToPixelsAlong(QPoint A, QPoint B, double Length, double PixelSizeX, double PixelSizeY,
                          double Enlargement);

// The two rails of a double line of half spacing W pixels around A-B,
// mitred with Prev and Next: rail 1 from S1 to E1, rail 2 from S2 to E2,
// each running the way A-B does.
void DoubleLineRails(QPoint Prev, QPoint A, QPoint B, QPoint Next, int W, QPoint& S1, QPoint& E1, QPoint& S2,
                     QPoint& E2);

// The scale denominator that chooses the sizes of the signatures: the
// screen viewport's, also when drawing elsewhere (500 without one).
int SignatureScale();

// Draws an end symbol of the signatures 10201 to 10205 and 10301 (the
// symbol catalogue's code SymbolCode) at the segment end Pixel of the
// canvas, which is the terrain point Point of Viewport. Angle is the turn
// of the symbol in radians counter-clockwise on the screen, in [0, 2 pi):
// the symbol's rightward axis then runs along the segment, from the start
// of the segment at its start and from its end back at its end. The
// viewport values are those the segment is drawn with. RegisterLineSignatures
// fills it with DrawCatalogueSymbolAt: the code looked up in the symbol
// catalogue (a code it lacks draws nothing), the type's definition drawn
// there with the type's width and the viewport's background colour. A
// drawing put in its place may leave the brush changed. When empty, no end
// symbol is drawn (the base line of 10301 is). Called for both ends of
// every segment, so inner vertices get the symbol of either segment.
using TSignatureEndSymbol =
    std::function<void(T_Viewport& Viewport, TCanvas& Canvas, const QString& SymbolCode, const T_Real_Point& Point,
                       QPoint Pixel, double Angle, double PixelSizeX, double PixelSizeY, double Enlargement)>;
extern TSignatureEndSymbol SignatureEndSymbol;

// Lives while one line is drawn on Viewport: clears the mark carry when it
// starts, and tells the signatures which viewport they draw on (for the
// background colour and the terrain points of end symbols). Without one
// the screen viewport is taken.
class TSignatureLine {
public:
    explicit TSignatureLine(T_Viewport& Viewport);
    ~TSignatureLine();
    TSignatureLine(const TSignatureLine&) = delete;
    TSignatureLine& operator=(const TSignatureLine&) = delete;

private:
    T_Viewport* outer_;
};

// Forgets where the marks along lines stand, as at the start of a line.
void ResetSignatureCarry();
