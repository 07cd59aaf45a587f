#pragma once
// What single-line and multi-line texts share: the outline of their box
// drawn while they are dragged, the test that the box lies inside a window
// (the selection by rectangle), and the end of their leader, which follows
// a move and a paste's scaling.
#include <QPoint>

class T_Viewport;

// The box P (canvas pixels, in drawing order) drawn with the not-XOR pen,
// and, when HasLeader, the leader from From to To.
void DrawTextOutline(T_Viewport& Viewport, const QPoint (&P)[4], bool HasLeader, QPoint From, QPoint To);

// True when every corner of the box lies strictly inside the terrain
// window (minxc, minyc)-(maxxc, maxyc), both taken to canvas pixels.
bool TextBoxInsideWindow(const T_Viewport& Viewport, const QPoint (&P)[4], double minxc, double minyc, double maxxc,
                         double maxyc);

// A paste scaled by Scal about (A, B) takes the leader's end along.
inline void ScaleLeaderEnd(double& xo, double& yo, double Scal, double A, double B)
{
    xo = A + (xo - A) * Scal;
    yo = B + (yo - B) * Scal;
}
