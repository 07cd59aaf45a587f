#pragma once
// Draws one straight screen segment of a map line in its line type's
// style: a dash pattern, or, for an empty pattern, the K-1 signature of its
// line code. Pattern lengths are tenths of a millimetre on paper at zoom 1,
// so dashes zoom with the map. A dash or gap cut off at the segment's end
// is carried into the next call; otherwise each call starts the pattern
// afresh.
#include "document/render/LineRaster.h"

#include <QLine>
#include <QPoint>
#include <QString>
#include <optional>
#include <vector>

class TCanvas;

// The part of the last dash (> 0) or gap (< 0) that did not fit on the
// previous segment, in pixels; 0 when nothing is carried. Callers that start
// a new line set it to 0.
extern double PatternRemainder;

// Draws the segment A-B. Prev and Next (the vertices around it; A and B
// when there are none) matter only to the signature drawing. Width is the
// line width in pixels at zoom 1; PixelSizeX and PixelSizeY are metres of
// paper per pixel along the rows and the columns; Enlargement the zoom.
// The pen keeps the caller's colour; its width, mode and style are changed
// and not restored. False when a word of the pattern is not a whole number
// (the drawing stops there) or the pattern holds no word at all.
bool DrawPatternSegment(QPoint Prev, QPoint A, QPoint B, QPoint Next, int Code, const QString& Pattern,
                        double Width, double PixelSizeX, double PixelSizeY, double Enlargement, TCanvas& Canvas);

// How a pattern shows at a zoom. A repetition shorter than a pixel in
// every direction shows as a solid stroke (Solid) or, for a pattern of gaps
// only, not at all (Blank); so does a pattern of zero lengths (Blank) at any
// zoom. Everything else, empty and bad patterns included, is Dashes.
enum class TPatternLook { Dashes, Solid, Blank };
TPatternLook PatternLook(const QString& Pattern, double PixelSizeX, double PixelSizeY, double Enlargement);
// The segment as DrawPatternSegment draws it for a Solid pattern, without
// working out the carry: for a caller that draws every segment of its line
// this way and has no use for the carry afterwards (it is left at 0).
void DrawSolidSegment(QPoint A, QPoint B, double Width, double Enlargement, TCanvas& Canvas);

// The pixel reached after walking Dist pixels from A along the raster line
// from A to B: Trunc(Dist) + 1 steps along the major axis, the minor axis
// following the line as Bresenham's stepping does. A and B must differ.
QPoint WalkLine(QPoint A, QPoint B, double Dist);

// The K-1 signature drawing of an empty pattern. Until the signature
// renderer registers itself, every code is drawn as a plain line from A to
// B with the current pen.
using TLineSignatureDrawer = void (*)(QPoint Prev, QPoint A, QPoint B, QPoint Next, int Code, double PixelSizeX,
                                      double PixelSizeY, double Enlargement, TCanvas& Canvas);
// (Forgets the plain codes of the drawer before.)
void SetLineSignatureDrawer(TLineSignatureDrawer Drawer);
// A signature drawer is installed (without one every code without a
// pattern is a plain line, and the neighbours of a segment play no part).
bool LineSignatureDrawerSet();
// The codes whose signature the drawer draws as nothing but the plain line
// from A to B (nor reads the neighbours): those segments join the batch
// as plain lines do, and the drawer is not asked.
using TPlainSignature = bool (*)(int Code);
void SetPlainSignatureCodes(TPlainSignature Plain);
// Whether a segment of the code, drawn with an empty pattern, is the plain
// line whatever its neighbours are.
bool SignatureIsPlainLine(int Code);

// While one lives, the dashes drawn by DrawPatternSegment are collected and
// stroked together (at the latest when it ends), which makes a line of many
// short dashes cheap to draw. Nothing else may draw on the canvas while it
// lives; the signature drawing suspends the collecting by itself.
class TDashBatch {
public:
    explicit TDashBatch(TCanvas& Canvas);
    ~TDashBatch();
    TDashBatch(const TDashBatch&) = delete;
    TDashBatch& operator=(const TDashBatch&) = delete;
    // Strokes what has been collected so far.
    void Flush();
    TCanvas& Canvas() const { return canvas_; }

private:
    TCanvas& canvas_;
    TDashBatch* outer_;
};

// The segments of one line that DrawPatternSegment would stroke as nothing
// but the segment itself: those of an empty pattern whose code
// SignatureIsPlainLine (the pen style left solid), or, with Solid, those
// DrawSolidSegment draws. The pen is set and the batch is looked up once for
// the line instead of at every segment; the strokes, their order and so the
// pixels are DrawPatternSegment's. One-pixel strokes on an image are set
// there at once, inline, as the batch would set them later (whatever was
// collected before goes out first). Nothing else may draw on the canvas
// while one lives.
class TPlainLine {
public:
    TPlainLine(TCanvas& Canvas, double Width, double Enlargement, bool Solid);
    TPlainLine(const TPlainLine&) = delete;
    TPlainLine& operator=(const TPlainLine&) = delete;

    void Segment(QPoint A, QPoint B)
    {
        // The signature drawer strokes nothing for a segment of no length.
        if (skipEmpty_ && A == B)
            return;
        if (raster_) {
            raster_->Line(A, B);
            return;
        }
        if (!lines_) {
            Stroke(A, B);
            return;
        }
        lines_->emplace_back(A, B);
        if (lines_->size() >= limit_)
            Flush();
    }

    // The raster the segments are set with, when they are set at once:
    // its strokes are the segments' (a segment of no length sets nothing).
    const TLineRaster* Raster() const { return raster_ ? &*raster_ : nullptr; }

private:
    void Stroke(QPoint A, QPoint B);
    void Flush();

    TCanvas& canvas_;
    std::optional<TLineRaster> raster_;
    std::vector<QLine>* lines_ = nullptr; // the batch's, when the batch takes the strokes
    std::size_t limit_ = 0;
    bool skipEmpty_ = false;
};
