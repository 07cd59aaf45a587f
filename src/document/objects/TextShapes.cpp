/*
 * Draws the drag outline of a text's box with its optional leader, and tests whether such a box
 * lies within a terrain window. Both work on four corners already in canvas pixels.
 */
#include "document/objects/TextShapes.h"

#include "document/render/Canvas.h"
#include "document/render/View.h"

#include <algorithm>
#include <iterator>

void DrawTextOutline(T_Viewport& Viewport, const QPoint (&P)[4], bool HasLeader, QPoint From, QPoint To)
{
    // The viewport must have a canvas here, as it is used unchecked.
    TCanvas& canvas = *Viewport.Canvas;
    TViewportStateGuard guard(Viewport, TViewportStateGuard::Pen);
    // A second identical call erases the outline.
    canvas.Pen.Mode = pmNotXor;
    canvas.Pen.Color = clBlack;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Width = 1;
    canvas.MoveTo(P[0].x(), P[0].y());
    canvas.LineTo(P[1].x(), P[1].y());
    canvas.LineTo(P[2].x(), P[2].y());
    canvas.LineTo(P[3].x(), P[3].y());
    canvas.LineTo(P[0].x(), P[0].y());
    if (HasLeader) {
        canvas.MoveTo(From.x(), From.y());
        canvas.LineTo(To.x(), To.y());
    }
}

bool TextBoxInsideWindow(const T_Viewport& v, const QPoint (&P)[4], double minxc, double minyc, double maxxc,
                         double maxyc)
{
    // Terrain Y gives columns and X rows; sorting afterwards keeps the test independent of the
    // axes' direction on screen.
    const int c1 = std::min(v.t2vy(minyc), v.t2vy(maxyc)), c2 = std::max(v.t2vy(minyc), v.t2vy(maxyc));
    const int r1 = std::min(v.t2vx(minxc), v.t2vx(maxxc)), r2 = std::max(v.t2vx(minxc), v.t2vx(maxxc));
    return std::all_of(std::begin(P), std::end(P),
                       [&](const QPoint& p) { return p.x() > c1 && p.x() < c2 && p.y() > r1 && p.y() < r2; });
}
