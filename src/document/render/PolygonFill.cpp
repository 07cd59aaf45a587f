#include "document/render/PolygonFill.h"

#include "document/render/Canvas.h"
#include "document/render/PolygonRows.h"

#include <QPaintEngine>
#include <QPainterPath>
#include <QPolygon>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

enum { fsSolid = 0, fsBDiagonal = 2, fsFDiagonal = 3, fsCross = 4, fsDiagCross = 5, fsHorizontal = 6,
       fsVertical = 7, fsDots = 8 };

// The hatch lines of the families asked for, clipped to the region, set
// straight into the image: the pixels the painter's one-pixel strokes of
// FillScreenPolygon's lines leave inside the region. A hatch line is
// horizontal, vertical or at 45 degrees, so its pixels are those of one
// residue of y (every pixel of the row), x, x - y or x + y modulo the
// spacing; the painter would
// instead test every pixel of every line, most of them outside the region,
// against the clip.
struct THatchLines {
    bool vertical, horizontal, falling, rising;
    int d;
    long long left, top, right, bottom, a, y0;
};

long long Mod(long long v, long long d)
{
    const long long m = v % d;
    return m < 0 ? m + d : m;
}

// The first x >= From with x = Residue (mod d).
long long FirstFrom(long long From, long long Residue, long long d)
{
    return From + Mod(Residue - From, d);
}

// The hatch pixels of one run of a row of the region, [X0, X1) in row Y.
void HatchRunDirect(QImage& Image, long long Y, long long X0, long long X1, const THatchLines& h, QRgb Color)
{
    const long long w = Image.width(), ht = Image.height();
    if (Y < 0 || Y >= ht)
        return;
    const long long rx0 = std::max<long long>(X0, 0), rx1 = std::min<long long>(X1, w);
    if (rx0 >= rx1)
        return;
    const long long d = h.d;
    const long long firstFalling = (h.left - h.a) / d * d, firstRising = h.left / d * d;
    QRgb* row = reinterpret_cast<QRgb*>(Image.bits() + Y * Image.bytesPerLine());
    const auto run = [&](long long From, long long To, long long Residue) {
        // Every d-th pixel of [From, To) inside the run.
        const long long lo = std::max(From, rx0), hi = std::min(To, rx1);
        for (long long x = FirstFrom(lo, Residue, d); x < hi; x += d)
            row[x] = Color;
    };
    if (h.horizontal && Mod(Y, d) == 0) {
        const long long lo = std::max(h.left, rx0), hi = std::min(h.right, rx1);
        if (lo < hi)
            std::fill(row + lo, row + hi, Color);
    }
    if (h.vertical && Y >= h.top && Y < h.bottom)
        run(std::max(firstRising, 0LL), h.right + 1, 0);
    const long long k = Y - h.y0; // the step along a diagonal line
    // Falling lines run from (x, y0) to (x + a, y0 + a), the end left out:
    // x = px - k.
    if (h.falling && k >= 0 && k < h.a)
        run(firstFalling + k, h.right + k + 1, k);
    // Rising lines run from (x, y0) to (x - a, y0 + a); the painter strokes
    // them from their lower end, so the start is left out: x = px + k.
    if (h.rising && k >= 1 && k <= h.a)
        run(firstRising - k, h.right + h.a - k + 1, -k);
}

} // namespace

void FillScreenPolygon(TCanvas& Canvas, const QPoint* Points, int Count, TColor Color, int Style, int Width)
{
    if (Count <= 0 || !Points)
        return;
    if (Style == fsSolid) {
        const TBrush saved = Canvas.Brush;
        Canvas.Brush.Color = Color;
        Canvas.Brush.Style = bsSolid;
        Canvas.Pen.Style = psClear;
        Canvas.Pen.Color = Color;
        Canvas.Pen.Width = 0;
        // The polygon leaves the painter's state as it found it.
        if (QPainter* p = Canvas.ShapePainter())
            p->drawPolygon(Points, Count, Qt::OddEvenFill);
        Canvas.Brush = saved;
        return;
    }
    const bool hatched = Style >= fsBDiagonal && Style <= fsDots;
    if (!hatched)
        return; // clear, or no fill of that kind: nothing shows
    const int penWidth = std::clamp(Width, 0, 50);
    QImage* direct = Style != fsDots && penWidth <= 1 ? Canvas.DirectImage() : nullptr;
    // A picture shared with a copy would part from the painter's at the
    // first write.
    if (direct && !direct->isDetached())
        direct = nullptr;
    // Set straight into the image, the hatch needs only the region's runs
    // of rows on the image; every row still counts towards its box, which
    // places the hatch lines.
    static thread_local TPolygonRows rows;
    const bool byRows = direct && rows.Scan(Points, Count, 0, direct->height());
    QRegion region;
    if (!byRows)
        region = QRegion(QPolygon(QList<QPoint>(Points, Points + Count)), Qt::OddEvenFill);
    const QRect box = byRows ? rows.Bounds() : region.boundingRect();
    if (box.isEmpty())
        return;

    QPainter* p = nullptr;
    if (!direct) {
        p = Canvas.Painter();
        if (!p)
            return;
        // The raster engine keeps a clip switched off by the previous fill
        // and would give it the new region still switched off: switch it on
        // first.
        p->setClipping(true);
        if (p->paintEngine() && p->paintEngine()->type() == QPaintEngine::Raster) {
            p->setClipRegion(region);
        } else {
            // A PDF or a printer is given the outline itself: the region is
            // the outline cut into a rectangle per row of device pixels,
            // which the engine writes out again at every fill, most of a
            // printed page's bytes at 600 dpi. A pixel belongs to the region
            // when its corner point lies inside, so the outline is moved by
            // half a pixel to cover the same pixels.
            QPainterPath outline;
            outline.setFillRule(Qt::OddEvenFill);
            outline.addPolygon(QPolygonF(QPolygon(QList<QPoint>(Points, Points + Count))).translated(0.5, 0.5));
            p->setClipPath(outline);
        }
    }
    struct Restore {
        TCanvas& canvas;
        QPainter* painter;
        ~Restore()
        {
            canvas.Pen.Width = 1;
            if (painter)
                painter->setClipping(false);
        }
    } restore{Canvas, p};

    const TRect clip = Canvas.ClipRect();
    // Right and bottom are exclusive; the lines never need to run past the
    // canvas.
    const int Left = std::max(box.left(), 0);
    const int Top = std::max(box.top(), 0);
    const int Right = std::min(box.left() + box.width(), clip.Right);
    const int Bottom = std::min(box.top() + box.height(), clip.Bottom);
    if (Right < Left || Bottom < Top)
        return;

    Canvas.Pen.Color = Color;
    Canvas.Pen.Style = psSolid;
    Canvas.Pen.Mode = pmCopy;
    Canvas.Pen.Width = penWidth;
    int d = 15 * Canvas.Pen.Width;
    if (d <= 1)
        d = 2;
    const auto Align = [d](long long v) { return (v / d) * d; }; // towards zero
    const long long a = (long long)std::trunc(std::sqrt(double(Right - Left) * (Right - Left)
                                                        + double(Bottom - Top) * (Bottom - Top)));
    if (direct) {
        const THatchLines h{Style == fsVertical || Style == fsCross,
                            Style == fsHorizontal || Style == fsCross,
                            Style == fsFDiagonal || Style == fsDiagCross,
                            Style == fsBDiagonal || Style == fsDiagCross,
                            d, Left, Top, Right, Bottom, a, Align(Top)};
        const QRgb color = 0xFF000000u | ToQColor(Color).rgb();
        if (byRows) {
            for (const TPolygonRows::Span& r : rows.Spans())
                HatchRunDirect(*direct, r.Y, r.Left, r.Right, h, color);
        } else {
            for (const QRect& r : region) {
                const long long y1 = std::min<long long>((long long)r.top() + r.height(), direct->height());
                for (long long y = std::max(r.top(), 0); y < y1; ++y)
                    HatchRunDirect(*direct, y, r.left(), (long long)r.left() + r.width(), h, color);
            }
        }
        return;
    }
    std::vector<QLine> lines;
    const bool vertical = Style == fsVertical || Style == fsCross;
    const bool horizontal = Style == fsHorizontal || Style == fsCross;
    const bool falling = Style == fsFDiagonal || Style == fsDiagCross;
    const bool rising = Style == fsBDiagonal || Style == fsDiagCross;
    if (vertical) {
        for (long long x = Align(Left); x <= Right; x += d)
            if (x >= 0 && x <= clip.Right)
                lines.emplace_back(int(x), Top, int(x), Bottom);
    }
    if (horizontal) {
        for (long long y = Align(Top); y <= Bottom; y += d)
            if (y >= 0 && y <= clip.Bottom)
                lines.emplace_back(Left, int(y), Right, int(y));
    }
    if (falling) {
        const long long y0 = Align(Top);
        for (long long x = Align(Left - a); x <= Right; x += d)
            lines.emplace_back(int(x), int(y0), int(x + a), int(y0 + a));
    }
    if (rising) {
        const long long y0 = Align(Top);
        for (long long x = Align(Left); x <= Right + a; x += d)
            lines.emplace_back(int(x), int(y0), int(x - a), int(y0 + a));
    }
    if (!lines.empty())
        Canvas.DrawLines(lines.data(), int(lines.size()));
    if (Style == fsDots) {
        // A dot covers the 2 by 2 pixels left of and above its lattice
        // point; a wider pen rings it.
        const int w = Canvas.Pen.Width;
        QPainter* q = Canvas.Painter();
        for (long long x = Align(Left); x <= Right; x += d) {
            for (long long y = Align(Top); y <= Bottom; y += d) {
                if (w <= 1)
                    q->fillRect(QRect(int(x) - 1, int(y) - 1, 2, 2), ToQColor(Color));
                else
                    q->drawEllipse(QRect(int(x) - 1, int(y) - 1, 2, 2));
            }
        }
    }
}
