/*
 * Draws each mark in one of two ways. Where TPixels finds an image it may write to, fills, rings
 * and dots are set pixel by pixel, while polygon outlines and arcs go to the canvas as lines;
 * elsewhere the painter draws the shape. Strokes wait in a list with their canvas and pen, and
 * every other drawing call flushes that list first, so marks land in the order they were asked
 * for. The list is shared by all canvases and has no lock, so calls must not overlap between
 * threads.
 */
#include "document/render/SignatureMarks.h"

#include "document/render/LineStyle.h"
#include "document/render/View.h"

#include <QImage>
#include <QLine>
#include <QPainter>
#include <QRect>
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace SignatureMarks {

namespace {

constexpr double Pi = 3.14159265358979323846;

QPoint Rnd(QPointF P)
{
    return QPoint(RoundPixel(P.x()), RoundPixel(P.y()));
}

QRgb Rgb(TColor C)
{
    return 0xFF000000u | (QRgb(ColorRed(C)) << 16) | (QRgb(ColorGreen(C)) << 8) | QRgb(ColorBlue(C));
}

// The screen angle of a vector in the toolkit's measure: degrees
// counter-clockwise as seen, from the positive column axis.
double SeenAngle(QPointF V)
{
    return std::atan2(-V.y(), V.x()) * 180 / Pi;
}

std::vector<QLine> PendingLines;
// Not owned: the canvas must outlive the strokes collected for it, so flush before it goes away.
TCanvas* PendingCanvas = nullptr;
TPen PendingPen;

} // namespace

TPixels::TPixels(TCanvas& C)
{
    if (C.Pen.Mode != pmCopy || (C.Pen.Style != psSolid && C.Pen.Style != psClear))
        return;
    QImage* img = C.DirectImage();
    // Asked before bits(), which gives a shared QImage a buffer of its own. Ok then stays false
    // and callers take the painter's path.
    if (!img || !img->isDetached())
        return;
    Bits = img->bits();
    Bpl = img->bytesPerLine();
    W = img->width();
    H = img->height();
    Ok = true;
}

void FlushStrokes()
{
    if (!PendingLines.empty() && PendingCanvas) {
        TCanvas& c = *PendingCanvas;
        // The strokes are drawn with the pen they were collected under; the caller may have
        // changed the canvas pen since, and gets it back afterwards.
        const TPen saved = c.Pen;
        c.Pen = PendingPen;
        c.DrawLines(PendingLines.data(), int(PendingLines.size()));
        c.Pen = saved;
    }
    PendingLines.clear();
}

void Stroke(TCanvas& C, QPoint P, QPoint Q)
{
    // The comparison comes before the pending canvas and pen are overwritten, since the flush
    // still needs the old ones.
    if (!PendingLines.empty() && (PendingCanvas != &C || !(PendingPen == C.Pen)))
        FlushStrokes();
    PendingCanvas = &C;
    PendingPen = C.Pen;
    PendingLines.emplace_back(P, Q);
    if (PendingLines.size() >= 4096)
        FlushStrokes();
}

void PatternSegment(QPoint Prev, QPoint A, QPoint B, QPoint Next, int Code, const QString& Pattern, double Width,
                    double PixelSizeX, double PixelSizeY, double Enlargement, TCanvas& Canvas)
{
    FlushStrokes();
    DrawPatternSegment(Prev, A, B, Next, Code, Pattern, Width, PixelSizeX, PixelSizeY, Enlargement, Canvas);
}

void Stroke(TCanvas& C, QPointF P, QPointF Q)
{
    Stroke(C, Rnd(P), Rnd(Q));
}

void SolidPen(TCanvas& C)
{
    C.Pen.Style = psSolid;
}

void Disc(TCanvas& C, QPoint Centre, int R, TColor Fill, bool Filled)
{
    FlushStrokes();
    if (R > 4096 || std::abs(Centre.x()) > 1000000 || std::abs(Centre.y()) > 1000000)
        return; // nothing the size of a mark is this far off
    const TPixels px(C);
    if (px.Ok) {
        const bool pen = C.Pen.Style != psClear;
        const double pw = std::max(C.Pen.Width, 1);
        // The ring straddles R by half the pen width. For R = 5 and width 1 the squared limits are
        // 20.25 and 30.25: offset (3, 3) at 18 is inside, (4, 3) at 25 is ring, (4, 4) at 32 is
        // left alone. With a clear pen the inside reaches out to the outer limit.
        const double outer = R + pw / 2, inner = pen ? R - pw / 2 : outer;
        // A pen wide enough to cover the centre leaves no inside; -1 makes even the distance 0
        // fail the inside test and fall to the ring.
        const double outer2 = outer * outer, inner2 = inner > 0 ? inner * inner : -1;
        const QRgb fill = Rgb(Fill), ring = Rgb(C.Pen.Color);
        const int reach = int(std::ceil(outer));
        for (int dy = -reach; dy <= reach; ++dy) {
            const int y = Centre.y() + dy;
            if (y < 0 || y >= px.H)
                continue;
            for (int dx = -reach; dx <= reach; ++dx) {
                const double d2 = double(dx) * dx + double(dy) * dy;
                if (d2 <= inner2) {
                    if (Filled)
                        px.Set(Centre.x() + dx, y, fill);
                } else if (d2 <= outer2 && pen) {
                    px.Set(Centre.x() + dx, y, ring);
                }
            }
        }
        return;
    }
    const TBrush saved = C.Brush;
    C.Brush.Color = Fill;
    C.Brush.Style = Filled ? bsSolid : bsClear;
    if (QPainter* p = C.Painter())
        p->drawEllipse(QRect(Centre.x() - R, Centre.y() - R, 2 * R, 2 * R));
    C.Brush = saved;
}

void Circle(TCanvas& C, QPoint Centre, int R, TColor Fill)
{
    Disc(C, Centre, R, Fill, true);
}

void Ring(TCanvas& C, QPoint Centre, int R)
{
    Disc(C, Centre, R, 0, false);
}

// Every polygon of the signatures is convex, so each row of pixels holds
// one span of its inside.
void Polygon(TCanvas& C, const QPoint* Points, int Count, TColor Fill, bool Filled)
{
    FlushStrokes();
    const TPixels px(C);
    if (px.Ok) {
        int top = INT_MAX, bottom = INT_MIN;
        for (int i = 0; i < Count; ++i) {
            top = std::min(top, Points[i].y());
            bottom = std::max(bottom, Points[i].y());
        }
        if (Filled && bottom - top <= 8192) {
            const QRgb fill = Rgb(Fill);
            for (int y = std::max(top, 0); y <= std::min(bottom, px.H - 1); ++y) {
                double left = 1e300, right = -1e300;
                for (int i = 0; i < Count; ++i) {
                    const QPoint a = Points[i], b = Points[(i + 1) % Count];
                    // Both end rows of an edge count, so a vertex row is met by two edges; only
                    // the extremes are kept, so that does no harm.
                    if ((a.y() <= y && y <= b.y()) || (b.y() <= y && y <= a.y())) {
                        if (a.y() == b.y()) {
                            left = std::min({left, double(a.x()), double(b.x())});
                            right = std::max({right, double(a.x()), double(b.x())});
                        } else {
                            const double x = a.x() + double(y - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
                            left = std::min(left, x);
                            right = std::max(right, x);
                        }
                    }
                }
                // Clamping to just off the image keeps the later conversion to int in range. A row
                // that met no edge still has left above right and is skipped.
                left = std::max(left, -1.0);
                right = std::min(right, double(px.W));
                // The span takes the whole columns between the crossings, 3.2 to 7.9 giving 4 to
                // 7. The 1e-9 keeps a column that rounding error has put just outside.
                if (left <= right)
                    px.Span(y, int(std::ceil(left - 1e-9)), int(std::floor(right + 1e-9)), fill);
            }
        }
        // Drawn after the fill, so that the pen covers the boundary pixels the fill has also set.
        if (C.Pen.Style != psClear) {
            QLine edges[8];
            const int n = std::min(Count, 8);
            for (int i = 0; i < n; ++i)
                edges[i] = QLine(Points[i], Points[(i + 1) % n]);
            C.DrawLines(edges, n);
        }
        return;
    }
    const TBrush saved = C.Brush;
    C.Brush.Color = Fill;
    C.Brush.Style = Filled ? bsSolid : bsClear;
    if (QPainter* p = C.Painter())
        p->drawPolygon(Points, Count);
    C.Brush = saved;
}

// The pixels must have been taken from this same canvas: px alone decides which way the dot is
// drawn.
void Dot(TCanvas& C, const TPixels& px, QPoint P)
{
    FlushStrokes();
    if (px.Ok) {
        px.Set(P.x(), P.y(), Rgb(C.Pen.Color));
        return;
    }
    // The canvas pen may be wide or clear, which would change the dot or hide it, so the painter
    // gets a solid pen of width 1 for this one point.
    const TPen saved = C.Pen;
    C.Pen.Width = 1;
    C.Pen.Style = psSolid;
    if (QPainter* p = C.Painter())
        p->drawPoint(P);
    C.Pen = saved;
}

TArc::TArc(int Rx, int Ry, QPointF From, QPointF To)
    : rx_(Rx)
    , ry_(Ry)
    , from_(From)
{
    // The sweep as seen (rows grow downwards): from From to To,
    // counter-clockwise, in (0, 2 pi].
    const double cross = -From.x() * To.y() + From.y() * To.x(), dot = From.x() * To.x() + From.y() * To.y();
    // From (1, 0) to (0, -1), which is up on the screen, cross is 1 and dot 0: a quarter turn. The
    // other way round atan2 gives -pi / 2, which becomes 3 pi / 2. Equal directions give 0 and so
    // a whole turn.
    sweep_ = std::atan2(cross, dot);
    if (sweep_ <= 0)
        sweep_ += 2 * Pi;
    if (Rx <= 0 || Ry <= 0 || Rx > 4096 || Ry > 4096) {
        // A zero rx_ marks an arc that Draw skips; no points are worked out for it.
        rx_ = 0;
        return;
    }
    // Short chords along the ellipse, for drawing straight into pixels:
    // the start ray turned on by equal steps.
    n_ = std::clamp(int(sweep_ * std::max(Rx, Ry) / 2) + 2, 2, 64);
    // A quarter turn at radius 10 gives int(7.85) + 2 = 9 chords of 10 degrees each. At most 64
    // chords means at most 65 points, which fit the array's inline storage.
    const double turn = sweep_ / n_;
    const double turnCos = std::cos(turn), turnSin = std::sin(turn);
    const double fl = std::sqrt(From.x() * From.x() + From.y() * From.y());
    // The sine is negated to count upwards, and turned back when the point is stored. A From of no
    // length starts at the positive column axis.
    double c = fl > 0 ? From.x() / fl : 1, sn = fl > 0 ? -From.y() / fl : 0;
    points_.resize(n_ + 1);
    for (int i = 0; i <= n_; ++i) {
        points_[i] = QPoint(RoundPixel(Rx * c), -RoundPixel(Ry * sn));
        // The new cosine is held aside because the sine's step still needs the old one.
        const double c2 = c * turnCos - sn * turnSin;
        sn = sn * turnCos + c * turnSin;
        c = c2;
    }
}

void TArc::Draw(TCanvas& C, const TPixels& Px, QPoint Centre) const
{
    FlushStrokes();
    if (rx_ == 0)
        return;
    if (Px.Ok) {
        QVarLengthArray<QLine, 64> lines(n_);
        for (int i = 0; i < n_; ++i)
            lines[i] = QLine(Centre + points_[i], Centre + points_[i + 1]);
        C.DrawLines(lines.data(), n_);
        return;
    }
    // QPainter takes arc angles in sixteenths of a degree, counter-clockwise when positive: a
    // quarter turn is 1440.
    if (QPainter* p = C.Painter())
        p->drawArc(QRect(Centre.x() - rx_, Centre.y() - ry_, 2 * rx_, 2 * ry_),
                   int(std::lround(SeenAngle(from_) * 16)), int(std::lround(sweep_ * 180 / Pi * 16)));
}

} // namespace SignatureMarks
