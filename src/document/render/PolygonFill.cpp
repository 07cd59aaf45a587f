#include "document/render/PolygonFill.h"

#include "document/render/Canvas.h"

#include <QPolygon>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

enum { fsSolid = 0, fsBDiagonal = 2, fsFDiagonal = 3, fsCross = 4, fsDiagCross = 5, fsHorizontal = 6,
       fsVertical = 7, fsDots = 8 };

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
        if (QPainter* p = Canvas.Painter())
            p->drawPolygon(Points, Count, Qt::OddEvenFill);
        Canvas.Brush = saved;
        return;
    }
    const bool hatched = Style >= fsBDiagonal && Style <= fsDots;
    if (!hatched)
        return; // clear, or no fill of that kind: nothing shows
    QPainter* p = Canvas.Painter();
    if (!p)
        return;
    const QRegion region(QPolygon(QList<QPoint>(Points, Points + Count)), Qt::OddEvenFill);
    if (region.isEmpty())
        return;

    struct Restore {
        TCanvas& canvas;
        QPainter* painter;
        ~Restore()
        {
            canvas.Pen.Width = 1;
            painter->setClipping(false);
        }
    } restore{Canvas, p};
    // The raster engine keeps a clip switched off by the previous fill and
    // would give it the new region still switched off: switch it on first.
    p->setClipping(true);
    p->setClipRegion(region);

    const TRect clip = Canvas.ClipRect();
    const QRect box = region.boundingRect();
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
    Canvas.Pen.Width = std::clamp(Width, 0, 50);
    int d = 15 * Canvas.Pen.Width;
    if (d <= 1)
        d = 2;
    const auto Align = [d](long long v) { return (v / d) * d; }; // towards zero
    const long long a = (long long)std::trunc(std::sqrt(double(Right - Left) * (Right - Left)
                                                        + double(Bottom - Top) * (Bottom - Top)));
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
