#include "document/render/Signatures.h"

#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/Tltlist.h"
#include "document/render/Canvas.h"
#include "document/render/LineStyle.h"
#include "document/render/SignatureMarks.h"
#include "document/render/SymbolDef.h"
#include "document/render/View.h"

#include <QPointF>
#include <algorithm>
#include <iterator>
#include <cmath>

TSignatureEndSymbol SignatureEndSymbol;

namespace {

using namespace SignatureMarks;

constexpr double Pi = 3.14159265358979323846;
// Marks closer than a pixel look the same as marks a pixel apart; the
// floor keeps the work of a segment bounded at any zoom.
constexpr double MinStep = 1.0;
// No segment needs more marks than this, whatever its length.
constexpr int MaxMarks = 200000;

// The viewport of the line being drawn (TSignatureLine), if any.
T_Viewport* LineViewport = nullptr;

// The spacing carry of a drawing whose marks run on across vertices.
struct TMarkCarry {
    double Phase = 0; // pixels from the last mark to LastEnd
    QPoint LastEnd;
    bool Valid = false; // LastEnd is a point drawn since the line started
};
TMarkCarry CirclesCarry, TicksCarry, CrossTicksCarry, RingedTicksCarry;

T_Viewport* CurrentViewport()
{
    return LineViewport ? LineViewport : MapViewport;
}

TColor Background()
{
    const T_Viewport* v = CurrentViewport();
    return v ? v->BackgroundColor : clWhite;
}

QPoint Rnd(QPointF P)
{
    return QPoint(RoundPixel(P.x()), RoundPixel(P.y()));
}

QPoint RndVec(double Phi, double Length)
{
    return QPoint(RoundPixel(std::cos(Phi) * Length), RoundPixel(std::sin(Phi) * Length));
}

double Dist(QPoint P, QPoint Q)
{
    return PointsDistance(P, Q);
}

// Whole pixels of a size, the fraction dropped. A size that is a whole
// number of pixels on paper (0.5 mm at 0.1 mm a pixel) may come out of the
// conversion a hair below it; that must not cost a pixel. Bounded for the
// most extreme zooms.
double TruncPixels(double Size)
{
    return std::trunc(std::min(Size + 1e-9, 1e6));
}

double ClampWidth(double W)
{
    if (!(W >= 1))
        return 1;
    return std::min(W, 2000.0);
}

// One segment and what the drawings derive from it.
struct TSeg {
    QPoint Prev, A, B, Next;
    double Psx, Psy, Enl;
    TCanvas& C;
    double L;
    double Ux, Uy; // unit vector along
    // The azimuth of the segment on the screen (its direction from the
    // column axis towards the row axis).
    double Az() const { return PointsAzimuth(A, B); }

    TSeg(QPoint Prev0, QPoint A0, QPoint B0, QPoint Next0, double Psx0, double Psy0, double Enl0, TCanvas& C0)
        : Prev(Prev0)
        , A(A0)
        , B(B0)
        , Next(Next0)
        , Psx(Psx0)
        , Psy(Psy0)
        , Enl(Enl0)
        , C(C0)
        , L(Dist(A0, B0))
        , Ux(L > 0 ? (B0.x() - A0.x()) / L : 1)
        , Uy(L > 0 ? (B0.y() - A0.y()) / L : 0)
    {
    }
    // A vector of length Len in the direction az + Eighths * pi / 4.
    QPoint Turn(int Eighths, double Len) const
    {
        static constexpr double h = 0.70710678118654752440;
        static constexpr double c8[8] = {1, h, 0, -h, -1, -h, 0, h};
        static constexpr double s8[8] = {0, h, 1, h, 0, -h, -1, -h};
        const int k = ((Eighths % 8) + 8) % 8;
        return QPoint(RoundPixel((Ux * c8[k] - Uy * s8[k]) * Len), RoundPixel((Uy * c8[k] + Ux * s8[k]) * Len));
    }
    // Millimetres of paper to pixels across and along the segment.
    double Across(double Mm) const { return PaperToPixelsAcross(A, B, Mm / 1000, Psx, Psy, Enl); }
    double Along(double Mm) const { return PaperToPixelsAlong(A, B, Mm / 1000, Psx, Psy, Enl); }
    QPointF At(double T) const { return QPointF(A.x() + Ux * T, A.y() + Uy * T); }
    QPoint PAt(double T) const { return Rnd(At(T)); }
    // Offset of length H to the right of the direction of travel.
    QPointF Right(double H) const { return QPointF(-Uy * H, Ux * H); }
    QPoint RightPx(double H) const { return Turn(2, H); }
    // The drawing colours: "black" marks take the line's colour and
    // "white" ones the background, so that a signature drawn again in the
    // background colour leaves nothing behind.
    TColor Ink() const { return C.Pen.Color; }
    TColor Paper() const { return Background(); }
};

// --- Mitred offsets -----------------------------------------------------

QPointF Unit(QPoint From, QPoint To)
{
    const double dx = double(To.x()) - From.x(), dy = double(To.y()) - From.y();
    const double l = std::sqrt(dx * dx + dy * dy);
    return l > 0 ? QPointF(dx / l, dy / l) : QPointF(1, 0);
}

// The mitred offset at a corner between the rays U1 and U2 (unit vectors):
// along the bisector of the sweep from U1 to U2 in the turning sense of
// azimuths (clockwise on the screen), of length w / sin(alpha / 2) for a
// sweep alpha, at most 10 w, and 0 when the rays coincide.
QPointF CornerOffset(QPointF U1, QPointF U2, double W)
{
    const QPointF d = U1 - U2;
    const double s = std::sqrt(d.x() * d.x() + d.y() * d.y()) / 2; // sin(alpha / 2)
    if (s == 0)
        return QPointF(0, 0);
    const double len = std::min(std::fabs(W / s), 10 * std::fabs(W));
    const QPointF sum = U1 + U2;
    const double n = std::sqrt(sum.x() * sum.x() + sum.y() * sum.y());
    if (n < 1e-12)
        return QPointF(-U1.y(), U1.x()) * len; // a straight run: a quarter turn
    const double cross = U1.x() * U2.y() - U1.y() * U2.x();
    return sum * ((cross < 0 ? -len : len) / n);
}

// The offsets of half width W at A and at B that point to the right side,
// mitred with the neighbours.
QPoint RightOffsetAtA(const TSeg& S, double W)
{
    if (S.Prev == S.A)
        return S.Turn(2, W);
    return Rnd(CornerOffset(Unit(S.A, S.B), Unit(S.A, S.Prev), W));
}

QPoint RightOffsetAtB(const TSeg& S, double W)
{
    if (S.Next == S.B)
        return S.Turn(2, W);
    return Rnd(CornerOffset(Unit(S.B, S.Next), Unit(S.B, S.A), W));
}

// The segment with its neighbours moved by Shift pixels to the right
// (negative: to the left), the joins mitred.
TSeg Shifted(const TSeg& S, double Shift)
{
    const double w = std::fabs(Shift);
    QPoint o1 = RightOffsetAtA(S, w), o2 = RightOffsetAtB(S, w);
    if (Shift < 0) {
        o1 = -o1;
        o2 = -o2;
    }
    const QPoint a = S.A + o1, b = S.B + o2;
    return TSeg(S.Prev == S.A ? a : S.Prev + o1, a, b, S.Next == S.B ? b : S.Next + o2, S.Psx, S.Psy, S.Enl, S.C);
}

// --- Building blocks ----------------------------------------------------

void DrawDoubleLine(const TSeg& S, double SpacingMm, double WidthTenths, const QString& Pattern)
{
    const int w = RoundPixel(S.Across(SpacingMm) / 2);
    QPoint s1, e1, s2, e2;
    DoubleLineRails(S.Prev, S.A, S.B, S.Next, w, s1, e1, s2, e2);
    const double W = PaperToPixelsAcross(S.A, S.B, WidthTenths / 10000, S.Psx, S.Psy, 1);
    // The pattern "1", a tenth of a millimetre dash after another, is a
    // solid rail.
    const bool solid = Pattern == QLatin1String("1");
    const QPoint rails[2][2] = {{s1, e1}, {s2, e2}};
    if (solid) {
        // As the dash drawer draws a solid pattern (pen width
        // Trunc(W / Enlargement) - 1, 1 for 0, unchanged below; nothing
        // carried), with the strokes collected with the marks.
        const double q = W / S.Enl;
        if (q >= 2)
            S.C.Pen.Width = q < 100001 ? int((long long)q - 1) : 100000;
        else if (q >= 1)
            S.C.Pen.Width = 1;
        S.C.Pen.Mode = pmCopy;
        SolidPen(S.C);
        PatternRemainder = 0;
        for (const auto& rail : rails)
            if (rail[0] != rail[1])
                Stroke(S.C, rail[0], rail[1]);
        return;
    }
    for (const auto& rail : rails)
        if (rail[0] != rail[1])
            PatternSegment(rail[0], rail[0], rail[1], rail[1], 0, Pattern, W, S.Psx, S.Psy, S.Enl, S.C);
    SolidPen(S.C);
}

// Marks every Step pixels that run on from the previous segment of the
// same drawing when this one starts where that one ended. Mark(p, E) is
// called with the rounded and the exact position; StartMark marks the
// start of a run of segments.
template <class F, class G>
void MarksWithCarry(const TSeg& S, TMarkCarry& K, double Step, F&& Mark, G&& StartMark)
{
    const bool chainStart = !(K.Valid && S.A == K.LastEnd);
    if (chainStart)
        K.Phase = 0;
    if (!(Step >= MinStep))
        Step = MinStep;
    double d = Step - K.Phase;
    K.Phase += RoundPixel(S.L);
    if (chainStart)
        StartMark();
    QPointF e = S.At(d);
    QPoint p = Rnd(e);
    for (int n = 0; Dist(S.A, p) < S.L && n < MaxMarks; ++n) {
        Mark(p, e);
        K.Phase = RoundPixel(Dist(p, S.B));
        d += Step;
        e = S.At(d);
        p = Rnd(e);
    }
    K.LastEnd = S.B;
    K.Valid = true;
}

void DrawCirclesAlong(const TSeg& S, bool Filled, double DiameterMm, double SpacingMm, bool Extra = false)
{
    int r = int(TruncPixels(S.Across(DiameterMm / 2)));
    if (r <= 1)
        r = 2;
    const double step = std::max(S.Along(SpacingMm), MinStep);
    const TColor fill = Filled ? S.Ink() : S.Paper();
    MarksWithCarry(
        S, CirclesCarry, step,
        [&](QPoint p, QPointF e) {
            Circle(S.C, p, r, fill);
            if (Extra && Dist(S.A, p) >= step / 2)
                Circle(S.C, Rnd(e - QPointF(S.Ux, S.Uy) * (step / 4)), r, fill);
        },
        [&] {
            const QPoint mid((S.A.x() + S.B.x()) / 2, (S.A.y() + S.B.y()) / 2);
            Circle(S.C, S.L >= step ? S.A : mid, r, fill);
        });
}

// Ticks on the right side, without a mark at the start of a run.
void DrawTicksAlong(const TSeg& S, double TickMm, double SpacingMm)
{
    const double t = std::max(TruncPixels(S.Across(TickMm)), 1.0);
    const QPoint tick = S.RightPx(t);
    MarksWithCarry(
        S, TicksCarry, S.Along(SpacingMm), [&](QPoint p, QPointF) { Stroke(S.C, p, p + tick); }, [] {});
}

// Crossing ticks of the given length, centred on the line, with a carry of
// their own; for each, Ringed draws a circle through the tick's ends in
// the background colour, three pens wide.
void DrawCrossTicksAlong(const TSeg& S, TMarkCarry& K, double TickMm, double SpacingMm, bool Ringed)
{
    const double half = S.Across(TickMm) / 2;
    const QPoint t = S.RightPx(half);
    const int r = std::max(RoundPixel(half), 1);
    MarksWithCarry(
        S, K, S.Along(SpacingMm),
        [&](QPoint p, QPointF) {
            Stroke(S.C, p - t, p + t);
            if (Ringed) {
                const TPen saved = S.C.Pen;
                S.C.Pen.Color = S.Paper();
                S.C.Pen.Width = int(ClampWidth(3.0 * std::max(saved.Width, 1)));
                Ring(S.C, p, r);
                S.C.Pen = saved;
            }
        },
        [] {});
}

// Calls Fn(t, i) at t = First + i Step while t is below Limit (or, when
// Through, not above it).
template <class F>
void Every(double First, double Step, double Limit, bool Through, F&& Fn)
{
    if (!(Step >= MinStep))
        Step = MinStep;
    for (int i = 0; i < MaxMarks; ++i) {
        const double t = First + i * Step;
        if (Through ? !(t <= Limit) : !(t < Limit))
            break;
        Fn(t, i);
    }
}

void DrawSideBand(const TSeg& S, double WidthMm)
{
    const double w = RoundPixel(S.Across(WidthMm) / 2);
    const QPoint pts[4] = {S.A + RightOffsetAtA(S, w), S.A, S.B, S.B + RightOffsetAtB(S, w)};
    Polygon(S.C, pts, 4, S.C.Brush.Color, S.C.Brush.Style != bsClear);
}

void DrawBlockTrack(const TSeg& S, double TrackMm, double BlockMm, double GapMm, bool Filled)
{
    DrawDoubleLine(S, TrackMm, 1.8, QStringLiteral("1"));
    const QPoint h = S.RightPx(S.Across(TrackMm / 2));
    const double b = std::max(S.Along(BlockMm), MinStep), g = std::max(S.Along(GapMm), MinStep);
    S.C.Pen.Width = int(ClampWidth(TruncPixels(0.00013 / S.Enl / S.Psx) - 1));
    const TColor fill = Filled ? S.Ink() : S.Paper();
    bool on = false;
    double d = 0;
    QPoint prev = S.A;
    for (int n = 0; d < S.L && n < MaxMarks; ++n) {
        const QPoint c = S.PAt(d);
        if (on) {
            if (Filled) {
                const QPoint pts[4] = {prev - h, prev + h, c + h, c - h};
                Polygon(S.C, pts, 4, fill);
            } else {
                Stroke(S.C, prev - h, prev + h);
                Stroke(S.C, c - h, c + h);
            }
        }
        on = !on;
        d += on ? b : g;
        prev = c;
    }
}

// A triangle with its apex at Apex and its base, Length away, across the
// direction to Toward; open (no base, inside the background) unless Filled.
void DrawArrowHead(const TSeg& S, QPoint Apex, QPointF Toward, bool Filled, double Length, double Width)
{
    const double dx = Toward.x() - Apex.x(), dy = Toward.y() - Apex.y();
    const double l = std::sqrt(dx * dx + dy * dy);
    const QPointF u = l > 0 ? QPointF(dx / l, dy / l) : QPointF(1, 0), across(-u.y(), u.x());
    const QPoint m = Apex + Rnd(u * Length);
    const QPoint pts[3] = {Apex, m + Rnd(across * (Width / 2)), m + Rnd(across * (-Width / 2))};
    Polygon(S.C, pts, 3, Filled ? S.Ink() : S.Paper());
    if (!Filled) {
        const TPen saved = S.C.Pen;
        S.C.Pen.Color = S.Paper();
        Stroke(S.C, pts[1], pts[2]);
        S.C.Pen = saved;
    }
}

void DrawSemicircleRow(const TSeg& S, bool OtherSide, int Scale)
{
    const double d = Scale == 1000 || Scale == 2000 ? 0.75 : Scale == 5000 ? 0.5 : 1.0;
    const int hx = RoundPixel(std::min(d / 2000 / S.Psx / S.Enl, 1e6));
    const int hy = RoundPixel(std::min(d / 2000 / S.Psy / S.Enl, 1e6));
    const double step = std::max(S.Along(d), MinStep);
    const QPointF toA(-S.Ux, -S.Uy), toB(S.Ux, S.Uy);
    const TArc right(hx, hy, toA, toB), left(hx, hy, toB, toA);
    const TPixels px(S.C);
    Every(step / 2, step, S.L - step / 3, false, [&](double t, int i) {
        const QPoint p = S.PAt(t);
        switch (i % 6) {
        case 0:
            if (hx <= 1 || hy <= 1)
                Dot(S.C, px, p);
            [[fallthrough]];
        case 1:
            if (!OtherSide)
                right.Draw(S.C, px, p);
            break;
        case 3:
        case 4:
            if (OtherSide)
                left.Draw(S.C, px, p);
            break;
        default:
            break;
        }
    });
}

void DrawEndSymbols(const TSeg& S, int BaseCode, const QString& SymbolCode)
{
    if (BaseCode >= 0) {
        QString pattern;
        if (LineTypes)
            LineTypes->GetDescription(BaseCode, pattern);
        PatternSegment(S.Prev, S.A, S.B, S.Next, BaseCode, pattern, 0, S.Psx, S.Psy, S.Enl, S.C);
    }
    SolidPen(S.C);
    T_Viewport* v = CurrentViewport();
    if (!SignatureEndSymbol || !v)
        return;
    const auto normal = [](double a) {
        a = std::fmod(a, 2 * Pi);
        return a < 0 ? a + 2 * Pi : a;
    };
    const auto at = [&](QPoint p, double angle) {
        const T_Real_Point t{v->v2tx(p.y()), v->v2ty(p.x()), 0};
        FlushStrokes();
        SignatureEndSymbol(*v, S.C, SymbolCode, t, p, normal(angle), S.Psx, S.Psy, S.Enl);
    };
    at(S.A, -S.Az());
    at(S.B, -S.Az() + Pi);
}

// --- Member drawings ----------------------------------------------------

void Line(const TSeg& S)
{
    Stroke(S.C, S.A, S.B);
}

void ShiftedDoubleLine(const TSeg& S, double SpacingMm, double WidthTenths)
{
    const TSeg sh = Shifted(S, RoundPixel(S.Across(SpacingMm) / 2));
    if (sh.A != sh.B)
        DrawDoubleLine(sh, SpacingMm, WidthTenths, QStringLiteral("1"));
}

void ForkEnds(const TSeg& S, double Mm)
{
    const double l = S.Across(Mm);
    Stroke(S.C, S.B, S.B + S.Turn(1, l));
    Stroke(S.C, S.B, S.B + S.Turn(7, l));
    Stroke(S.C, S.A, S.A + S.Turn(5, l));
    Stroke(S.C, S.A, S.A + S.Turn(3, l));
}

// Oblique strokes from corner to corner of a solid double line, in groups
// of Count strokes Apart millimetres apart, a group every GroupMm from
// FirstMm, while a group starts before L - EndMm.
void ObliqueGroups(const TSeg& S, double WidthTenths, double SpacingMm, int Count, double ApartMm, double FirstMm,
                   double GroupMm, double EndMm)
{
    DrawDoubleLine(S, SpacingMm, WidthTenths, QStringLiteral("1"));
    const QPoint v = S.Turn(3, S.Across(std::sqrt(2 * SpacingMm * SpacingMm) / 2));
    const double apart = S.Along(ApartMm);
    Every(S.Along(FirstMm), S.Along(GroupMm), S.L - S.Along(EndMm), false, [&](double t, int) {
        for (int k = 0; k < Count; ++k) {
            const QPoint p = S.PAt(t + k * apart);
            Stroke(S.C, p - v, p + v);
        }
    });
}

// Ticks in the direction az + Eighths * pi / 4 at every step from From (pixels), up to (or
// through) Limit.
void TicksFrom(const TSeg& S, double From, double StepMm, double Limit, bool Through, int Eighths, double LengthMm)
{
    const QPoint v = S.Turn(Eighths, S.Across(LengthMm));
    Every(From, S.Along(StepMm), Limit, Through, [&](double t, int) {
        const QPoint p = S.PAt(t);
        Stroke(S.C, p, p + v);
    });
}

void Zigzag(const TSeg& S, bool Inner)
{
    const double h = S.Across(2), step = std::max(S.Along(1.5), MinStep);
    Line(S);
    Every(0, step, S.L - step, false, [&](double t, int) {
        const QPoint p = S.PAt(t), q = S.PAt(t + step);
        const QPoint top = Rnd(S.At(t + step / 2) + S.Right(h));
        Stroke(S.C, p, top);
        Stroke(S.C, top, q);
        if (Inner) {
            const QPoint a = S.PAt(t + step / 4), b = S.PAt(t + 3 * step / 4);
            const QPoint mid = Rnd(S.At(t + step / 2) + S.Right(h / 2));
            Stroke(S.C, a, mid);
            Stroke(S.C, mid, b);
        }
    });
}

void Teeth(const TSeg& S, bool Filled)
{
    const double h = S.Across(2), step = std::max(S.Along(1.5), MinStep);
    Line(S);
    Every(0, 7 * step, S.L - step, false, [&](double t, int) {
        const QPoint pts[3] = {S.PAt(t), Rnd(S.At(t + step / 2) + S.Right(h)), S.PAt(t + step)};
        if (Filled) {
            Polygon(S.C, pts, 3, S.Ink());
        } else {
            Stroke(S.C, pts[0], pts[1]);
            Stroke(S.C, pts[1], pts[2]);
        }
    });
}

void StaggeredDashes(const TSeg& S, double OffsetMm, double StepMm)
{
    const double o = S.Across(OffsetMm), step = std::max(S.Along(StepMm), MinStep);
    Every(0, step, S.L - step, false, [&](double t, int i) {
        const QPointF off = S.Right(i % 2 == 0 ? o : -o);
        Stroke(S.C, S.At(t) + off, S.At(t + step) + off);
    });
}

void OffsetDashes(const TSeg& S, double OffsetMm, double StepMm)
{
    const double step = std::max(S.Along(StepMm), MinStep);
    const QPointF off = S.Right(S.Across(OffsetMm));
    Every(0, 2 * step, S.L - step, false, [&](double t, int) { Stroke(S.C, S.At(t) + off, S.At(t + step) + off); });
}

// A stroke along the segment from T1 to T2 pixels from A, cut at B.
void Piece(const TSeg& S, double T1, double T2)
{
    T2 = std::min(T2, S.L);
    if (T1 < T2)
        Stroke(S.C, S.PAt(T1), S.PAt(T2));
}

void TickedDashes(const TSeg& S, bool Arrows)
{
    const double dash = S.Along(2.5), gap = S.Along(2);
    const double tick = S.Across(1.5);
    const QPoint left = S.Turn(6, tick);
    Every(0, 2 * dash + gap, S.L - dash, false, [&](double t, int) {
        Piece(S, t, t + dash);
        const QPoint p = S.PAt(t + dash);
        Stroke(S.C, p, p + left);
        if (Arrows)
            DrawArrowHead(S, p + left, QPointF(p), true, 0.7 * tick, 0.3 * tick);
        Piece(S, t + dash, t + 2 * dash);
    });
}

void TrianglesBetweenDashes(const TSeg& S, bool Filled)
{
    const double dash = S.Along(10), gap = S.Along(2.5);
    const double apex = S.Across(1.5), size = S.Across(3);
    Every(0, dash + 2 * gap, S.L - dash, false, [&](double t, int) {
        Piece(S, t, t + dash);
        const QPointF q = S.At(t + dash + gap);
        DrawArrowHead(S, Rnd(q + S.Right(apex)), q, Filled, size, size);
    });
}

void ArcArrows(const TSeg& S, bool Backward)
{
    const double r = S.Across(2), shaft = S.Along(12), gap = S.Along(5), head = S.Across(3);
    const int ri = std::max(RoundPixel(std::min(r, 1e6)), 1);
    const QPointF right(-S.Uy, S.Ux), left(S.Uy, -S.Ux);
    const TArc arc(ri, ri, Backward ? left : right, Backward ? right : left);
    Every(0, shaft + gap, S.L - shaft, false, [&](double t, int) {
        arc.Draw(S.C, S.PAt(Backward ? t + r : t));
        const QPoint p = S.PAt(t), q = S.PAt(t + shaft);
        Stroke(S.C, p, q);
        DrawArrowHead(S, q, QPointF(p), true, head, head);
    });
}

// Three ticks to the left (short, long, short) 1.5 mm apart from T on,
// those before B.
void TickTriplet(const TSeg& S, double T)
{
    const double near = S.Along(1.5);
    const QPoint shortTick = S.Turn(6, S.Across(1.5)), longTick = S.Turn(6, S.Across(3));
    const QPoint ticks[3] = {shortTick, longTick, shortTick};
    for (int k = 0; k < 3; ++k) {
        const double u = T + k * near;
        if (u < S.L) {
            const QPoint p = S.PAt(u);
            Stroke(S.C, p, p + ticks[k]);
        }
    }
}

void TickTriplets(const TSeg& S)
{
    Line(S);
    const double gap = S.Along(10), near = S.Along(1.5);
    Every(gap, gap + 2 * near, S.L, false, [&](double t, int) { TickTriplet(S, t); });
}

void BrokenLineWithTriplets(const TSeg& S)
{
    const double a = S.Along(3), near = S.Along(1.5), tail = S.Along(3.5), gap = S.Along(3);
    Every(0, a + 2 * near + tail + gap, S.L, false, [&](double t, int) {
        Piece(S, t, t + a + 2 * near + tail);
        TickTriplet(S, t + a);
    });
}

// Diamonds every 4 mm on the line; TickAt(t, r) adds the tick of the code.
template <class F>
void Diamonds(const TSeg& S, F&& TickAt)
{
    Line(S);
    const double r = S.Across(0.5);
    const int inner = std::max(RoundPixel(std::min(r / std::sqrt(2.0), 1e6)), 1);
    const QPoint c1 = S.Turn(7, r), c2 = S.Turn(1, r);
    Every(0, S.Along(4), S.L, false, [&](double t, int) {
        const QPoint p = S.PAt(t);
        const TPen saved = S.C.Pen;
        S.C.Pen.Color = S.Paper();
        Circle(S.C, p, inner, S.Paper());
        S.C.Pen = saved;
        Circle(S.C, p, 1, S.Ink());
        const QPoint pts[4] = {p + c1, p + c2, p - c1, p - c2};
        Polygon(S.C, pts, 4, 0, false);
        TickAt(t, r);
    });
}

void SideRectangles(const TSeg& S)
{
    const double along = S.Along(1) / 2, across = S.Across(0.75);
    Every(S.Along(6), S.Along(6), S.L, false, [&](double t, int) {
        const QPointF p = S.At(t), a = QPointF(S.Ux, S.Uy) * along, o = S.Right(across);
        const QPoint pts[4] = {Rnd(p - a), Rnd(p + a), Rnd(p + a + o), Rnd(p - a + o)};
        Polygon(S.C, pts, 4, S.Ink());
    });
}

void SideSquares(const TSeg& S, bool Filled)
{
    Line(S);
    const double h = S.Across(0.5);
    const QPoint a = S.Turn(0, h);
    const QPoint q1 = RndVec(S.Az() + 1.1070972512425687348, 2 * 1.12 * h);
    const QPoint q2 = RndVec(S.Az() + 2.0343383230480288995, 2 * 1.12 * h);
    Every(S.Along(2), S.Along(2), S.L, false, [&](double t, int) {
        const QPoint p = S.PAt(t);
        const QPoint pts[4] = {p - a, p + a, p + q1, p + q2};
        Polygon(S.C, pts, 4, Filled ? S.Ink() : S.Paper());
    });
}

void SquaresOnLine(const TSeg& S, double HalfDiagonalMm, double StepMm)
{
    Line(S);
    const double r = S.Across(HalfDiagonalMm);
    const QPoint c[4] = {S.Turn(1, r), S.Turn(3, r), S.Turn(5, r),
                         S.Turn(7, r)};
    Every(0, S.Along(StepMm), S.L, false, [&](double t, int) {
        const QPoint p = S.PAt(t);
        const QPoint pts[4] = {p + c[0], p + c[1], p + c[2], p + c[3]};
        Polygon(S.C, pts, 4, S.Paper());
    });
}

// The main line, a dashed line beside it to the right, and the main line
// again over the join.
void LineWithDashesBeside(const TSeg& S, double MainWidthTenths, double ShiftPx, const QString& Pattern,
                          double PatternWidthTenths)
{
    const int width = int(ClampWidth(TruncPixels(MainWidthTenths / 10000 / S.Enl / S.Psx) - 1));
    S.C.Pen.Width = width;
    Line(S);
    const TSeg side = Shifted(S, ShiftPx);
    if (side.A != side.B)
        PatternSegment(side.A, side.A, side.B, side.B, 0, Pattern,
                           PaperToPixelsAcross(S.A, S.B, PatternWidthTenths / 10000, S.Psx, S.Psy, 1), S.Psx,
                           S.Psy, S.Enl, S.C);
    SolidPen(S.C);
    S.C.Pen.Width = width;
    Line(S);
}

// A dash pattern along the segment in the standard 0.13 mm width.
void StandardPattern(const TSeg& S, const char* Pattern)
{
    const double w0 = PaperToPixelsAcross(S.A, S.B, 0.00013, S.Psx, S.Psy, 1);
    PatternSegment(S.Prev, S.A, S.B, S.Next, 0, QString::fromLatin1(Pattern), w0, S.Psx, S.Psy, S.Enl, S.C);
    SolidPen(S.C);
}

// The pen of a width in metres of paper, less a pixel.
void PenFromPaper(const TSeg& S, double Metres)
{
    S.C.Pen.Width = int(ClampWidth(RoundPixel(std::min(Metres / S.Psx / S.Enl, 1e6)) - 1));
}

void Signature(const TSeg& S, int Code, int Scale)
{
    TCanvas& C = S.C;
    // The scale classes of the code table.
    const bool s1000 = Scale == 1000, s2000 = Scale == 2000, s5000 = Scale == 5000;
    const bool mid = s1000 || s2000 || s5000;
    const bool below2000 = Scale < 2000;
    switch (Code) {
    case 3967:
        return;
    case 354:
    case 3540:
    case 3354:
        if (mid)
            ShiftedDoubleLine(S, 0.5, 1.3);
        else
            ShiftedDoubleLine(S, 1, 1.8);
        return;
    case 414:
        PatternSegment(S.Prev, S.A, S.B, S.Next, 0, QString::fromLatin1(s1000 ? "7 -7" : "10 -10"),
                           PaperToPixelsAcross(S.A, S.B, (s1000 ? 2.5 : 3.5) / 10000, S.Psx, S.Psy, 1), S.Psx,
                           S.Psy, S.Enl, C);
        SolidPen(C);
        ForkEnds(S, s1000 ? 0.7 : 1);
        return;
    case 425:
        if (s1000 || s2000)
            DrawDoubleLine(S, 1, 1.3, QStringLiteral("14 -7"));
        else if (s5000)
            DrawDoubleLine(S, 0.7, 1.3, QStringLiteral("10 -5"));
        else
            DrawDoubleLine(S, 1, 1.8, QStringLiteral("20 -10"));
        return;
    case 428:
        Line(S);
        if (s2000 || s5000)
            DrawCrossTicksAlong(S, CrossTicksCarry, 1, 10, false);
        else
            DrawCrossTicksAlong(S, CrossTicksCarry, 1.5, 20, false);
        return;
    case 450:
    case 3045:
        if (mid)
            ObliqueGroups(S, 1.3, 0.7, 2, 1, 1, 10, 2);
        else
            ObliqueGroups(S, 1.8, 1, 2, 1, 1, 10, 2);
        return;
    case 820:
    case 3819:
        Line(S);
        TicksFrom(S, 0, 1, S.L - S.Along(1), true, 2, 1);
        return;
    case 850:
        if (s1000 || s2000)
            DrawDoubleLine(S, 0.7, 1.3, QStringLiteral("1"));
        else if (s5000)
            DrawDoubleLine(S, 0.6, 1.3, QStringLiteral("1"));
        else
            DrawDoubleLine(S, 1, 1.8, QStringLiteral("1"));
        return;
    case 901:
    case 3901:
    case 9010:
        if (Code != 9010)
            PenFromPaper(S, s1000 || s2000 ? 0.00025 : s5000 ? 0.00018 : 0.00035);
        Line(S);
        if (s1000)
            DrawCirclesAlong(S, true, 0.7, 10);
        else if (s2000)
            DrawCirclesAlong(S, true, 0.5, 8);
        else if (s5000)
            DrawCirclesAlong(S, true, 0.4, 5);
        else
            DrawCirclesAlong(S, true, 0.7, 15);
        return;
    case 903: {
        const double w = RoundPixel(S.Across(s1000 || s2000 ? 0.225 : s5000 ? 0.15 : 0.3));
        const TSeg right = Shifted(S, w), left = Shifted(S, -w);
        if (right.A != right.B)
            DrawSemicircleRow(right, false, Scale);
        if (left.A != left.B)
            DrawSemicircleRow(left, true, Scale);
        return;
    }
    case 952:
        if (s1000 || s2000)
            DrawDoubleLine(S, 0.7, 1.3, QStringLiteral("7 -7"));
        else if (s5000)
            DrawDoubleLine(S, 0.6, 1.3, QStringLiteral("6 -6"));
        else
            DrawDoubleLine(S, 1, 1.8, QStringLiteral("10 -10"));
        return;
    case 956:
        Zigzag(S, false);
        return;
    case 957:
    case 3092:
        Zigzag(S, true);
        return;
    case 1001:
        StaggeredDashes(S, 0.7, 5);
        return;
    case 1002:
        OffsetDashes(S, 0.7, 5);
        return;
    case 1003:
        OffsetDashes(S, 0.7, 1);
        return;
    case 1008:
    case 1303:
        LineWithDashesBeside(S, 1.8, RoundPixel(S.Across(s1000 ? 0.7 : 1)),
                             QString::fromLatin1(Code == 1008 ? "10 -10" : "1 -10"), 1.8);
        return;
    case 1311:
        C.Pen.Width = int(ClampWidth(RoundPixel(std::min(0.0005 / S.Psx / S.Enl, 1e6))));
        Line(S);
        C.Pen.Width = int(ClampWidth(RoundPixel(std::min(0.00001 / S.Psx / S.Enl, 1e6))));
        SideRectangles(S);
        return;
    case 1324:
        DrawCirclesAlong(S, true, 1, 2);
        return;
    case 1392:
        if (s1000)
            LineWithDashesBeside(S, 3.5, RoundPixel(S.Across(2) / 2), QStringLiteral("20 -10"), 1.8);
        else if (s2000)
            LineWithDashesBeside(S, 3.5, RoundPixel(S.Across(1.4) / 2), QStringLiteral("15 -10"), 1.3);
        else if (s5000)
            LineWithDashesBeside(S, 2.5, RoundPixel(S.Across(1.4) / 2), QStringLiteral("15 -10"), 1.3);
        else
            LineWithDashesBeside(S, 5, RoundPixel(S.Across(2) / 2), QStringLiteral("20 -10"), 1.8);
        return;
    case 2000:
        Line(S);
        TicksFrom(S, 0, 7, S.L, false, 6, 1.5);
        return;
    case 2001:
        TickedDashes(S, false);
        return;
    case 2002: {
        Line(S);
        const double t = S.Across(2);
        const QPoint v = S.Turn(6, t);
        Every(0, S.Along(7), S.L, false, [&](double u, int) {
            const QPoint p = S.PAt(u);
            Stroke(C, p, p + v);
            DrawArrowHead(S, p + v, QPointF(p), true, 0.7 * t, 0.3 * t);
        });
        return;
    }
    case 2003:
        TickedDashes(S, true);
        return;
    case 2004:
        TrianglesBetweenDashes(S, true);
        return;
    case 2007:
        TrianglesBetweenDashes(S, false);
        return;
    case 2005:
        ArcArrows(S, false);
        return;
    case 2006:
        ArcArrows(S, true);
        return;
    case 2008:
        TickTriplets(S);
        return;
    case 2009:
        BrokenLineWithTriplets(S);
        return;
    case 2205:
        StandardPattern(S, "30 -20 30");
        DrawTicksAlong(S, 0.6, 8);
        return;
    case 3014:
        SideSquares(S, true);
        return;
    case 3954:
        SideSquares(S, false);
        return;
    case 3035: {
        Line(S);
        const double step = S.Along(0.7);
        const QPoint r = S.RightPx(S.Across(0.7)), l = S.Turn(6, S.Across(0.7));
        Every(0, step, S.L - step, true, [&](double t, int) {
            const QPoint p = S.PAt(t), q = S.PAt(t + step / 2);
            Stroke(C, p, p + r);
            Stroke(C, q, q + l);
        });
        return;
    }
    case 3037:
        if (mid)
            SquaresOnLine(S, 0.8, 14);
        else
            SquaresOnLine(S, 1.2, 20);
        return;
    case 3038:
        if (Scale == 500) {
            DrawDoubleLine(S, 1, 1.8, QStringLiteral("20 -10"));
            DrawCirclesAlong(S, false, 0.1, 3);
        } else {
            DrawDoubleLine(S, 1, 1.8, QStringLiteral("14 -7"));
            DrawCirclesAlong(S, false, 0.1, mid ? 2.1 : 3);
        }
        return;
    case 3039: {
        double step = 6, big = 1.5, small = 0.4;
        if (Scale == 500) {
            DrawDoubleLine(S, 3, 1.8, QStringLiteral("1"));
        } else if (mid) {
            DrawDoubleLine(S, 2.1, 1.3, QStringLiteral("1"));
            step = 4.2;
            big = 1.05;
            small = 0.3;
        } else {
            DrawDoubleLine(S, 3, 1.3, QStringLiteral("1"));
        }
        const int rb = std::max(int(TruncPixels(S.Across(big))), 2);
        const int rs = std::max(int(TruncPixels(S.Across(small))), 1);
        const double s = S.Along(step);
        Every(s, s, S.L, false, [&](double t, int i) { Circle(C, S.PAt(t), i % 2 == 0 ? rb : rs, S.Paper()); });
        return;
    }
    case 3040:
        Line(S);
        TicksFrom(S, 0, mid ? 7 : 10, S.L - S.Along(mid ? 7 : 10), true, 3, mid ? 0.6 : 0.8);
        return;
    case 3064:
        if (s1000 || s2000)
            DrawDoubleLine(S, 0.7, 1.8, QStringLiteral("14 -7"));
        else if (s5000)
            DrawDoubleLine(S, 0.7, 1.3, QStringLiteral("10 -5"));
        else
            DrawDoubleLine(S, 1, 1.8, QStringLiteral("20 -10"));
        return;
    case 3066:
        Line(S);
        DrawCirclesAlong(S, false, 0.7, s1000 ? 5 : 7);
        return;
    case 3067: {
        const double sp = mid ? 0.7 : 1, group = mid ? 7 : 10;
        DrawDoubleLine(S, sp, 1.8, QStringLiteral("1"));
        const double v = RoundPixel(S.Across(sp) / std::sqrt(2.0));
        const QPoint v1 = S.Turn(1, v), v2 = S.Turn(3, v);
        const double apart = S.Along(sp);
        Every(0, S.Along(group), S.L, false, [&](double t, int) {
            const QPoint p = S.PAt(t);
            Stroke(C, p + v1, p - v1);
            if (t + apart < S.L) {
                const QPoint q = S.PAt(t + apart);
                Stroke(C, q + v2, q - v2);
            }
        });
        return;
    }
    case 3074:
        if (s1000)
            DrawDoubleLine(S, 0.7, 1.8, QStringLiteral("1"));
        else if (s2000 || s5000)
            DrawDoubleLine(S, 0.7, 1.3, QStringLiteral("1"));
        else
            DrawDoubleLine(S, 1, 1.8, QStringLiteral("1"));
        return;
    case 3100:
        if (below2000) {
            DrawBlockTrack(S, 0.8, 7, 1, false);
            StandardPattern(S, "10 -10 30 -10 20");
        } else {
            DrawBlockTrack(S, 0.4, 3, 1, false);
        }
        return;
    case 3128:
        if (Scale == 500)
            DrawBlockTrack(S, 1, 0.8, 0.8, false);
        else
            DrawBlockTrack(S, 0.8, 0.6, 0.6, false);
        return;
    case 3151:
        if (below2000)
            DrawBlockTrack(S, 0.8, 5, 3, true);
        else
            DrawBlockTrack(S, 0.4, 3, 1, false);
        return;
    case 3449:
        if (mid)
            ObliqueGroups(S, 1.8, 0.7, 3, 0.7, 0.7, 7, 3 * 0.7);
        else
            ObliqueGroups(S, 1.8, 1, 3, 1, 1, 10, 3);
        return;
    case 5155:
        if (below2000)
            DrawBlockTrack(S, 1, 4, 4, true);
        else
            DrawBlockTrack(S, 0.6, 3, 3, true);
        return;
    case 6248:
    case 6249:
        if (below2000) {
            if (Code == 6248)
                DrawBlockTrack(S, 1, 8, 8, false);
            else
                DrawBlockTrack(S, 1, 7, 1, false);
        } else {
            C.Pen.Width = int(ClampWidth(RoundPixel(std::min(S.Across(0.4), 1e6))));
            Line(S);
            DrawTicksAlong(S, 0.4, 3);
        }
        return;
    case 6250:
        if (below2000) {
            Diamonds(S, [&](double t, double r) {
                const QPoint p = S.PAt(t);
                Stroke(C, p, p + S.RightPx(2 * r));
            });
        } else {
            Line(S);
            DrawCirclesAlong(S, true, 1, 4);
        }
        return;
    case 6251:
        Line(S);
        DrawCirclesAlong(S, below2000, 1, 4);
        return;
    case 6252:
        if (s2000 || s5000) {
            Line(S);
            DrawCirclesAlong(S, s5000, 1, 4);
        } else {
            DrawDoubleLine(S, 1.2, 1.8, QStringLiteral("1"));
            StandardPattern(S, "7 -10 13");
            DrawCirclesAlong(S, true, 1, 3);
        }
        return;
    case 6253:
        Line(S);
        DrawTicksAlong(S, 0.8, 5);
        return;
    case 6254:
        if (below2000) {
            StandardPattern(S, "25 -10 25");
            DrawTicksAlong(S, 0.8, 6);
        } else {
            Line(S);
            DrawTicksAlong(S, 0.5, 3);
        }
        return;
    case 6255:
    case 9011: {
        const bool fence = Code == 6255;
        const TSeg sh = Shifted(S, RoundPixel(S.Across(fence ? 0.2 : 0.3)));
        if (sh.A == sh.B)
            return;
        DrawDoubleLine(sh, fence ? 0.8 : 0.6, 1.3, QStringLiteral("1"));
        const QPoint t = sh.RightPx(sh.Across(fence ? 0.4 : 0.3));
        const double step = sh.Along(5);
        Every(0, step, sh.L, false, [&](double u, int) {
            const QPoint p = sh.PAt(u);
            Stroke(C, p - t, p + t);
            if (fence && u + step / 2 < sh.L) {
                const QPoint q = sh.PAt(u + step / 2);
                Stroke(C, q + t, q + t + t);
            }
        });
        if (!fence && S.Next == S.B)
            Stroke(C, sh.B - t, sh.B + t);
        return;
    }
    case 6256:
        if (s2000 || s5000) {
            Line(S);
            const int r = std::max(RoundPixel(std::min(S.Across(0.5), 1e6)), 1);
            const QPoint tick = S.RightPx(S.Across(0.8));
            const double step = S.Along(10);
            Every(0, step, S.L, false, [&](double t, int i) {
                if (i % 2 == 0)
                    Circle(C, S.PAt(t), r, S.Ink());
                if (t + step / 2 < S.L) {
                    const QPoint q = S.PAt(t + step / 2);
                    Stroke(C, q, q + tick);
                }
            });
        } else {
            const double half = S.Along(4) / 2;
            Diamonds(S, [&](double t, double r) {
                if (t + half < S.L) {
                    const QPoint q = S.PAt(t + half);
                    Stroke(C, q, q + S.RightPx(r));
                }
            });
        }
        return;
    case 6257:
        Line(S);
        DrawCrossTicksAlong(S, RingedTicksCarry, 1, s2000 || s5000 ? 3 : 5, true);
        return;
    case 6258:
        DrawCirclesAlong(S, false, 1, below2000 ? 15 : 10);
        return;
    case 6259:
        if (below2000) {
            Line(S);
            const double l = S.Across(0.6);
            Every(0, S.Along(3), S.L, false, [&](double t, int i) {
                const QPoint p = S.PAt(t);
                // Every other mark is the mirror image across the line.
                const int side = i % 2 == 0 ? 1 : -1;
                Stroke(C, p, p + S.Turn(side, l));
                Stroke(C, p, p + S.Turn(3 * side, l));
            });
        } else {
            DrawTicksAlong(S, 0.5, 3);
        }
        return;
    case 6260:
        if (below2000) {
            Line(S);
            TicksFrom(S, 0, 5, S.L, false, 1, 0.6);
        } else {
            DrawTicksAlong(S, 0.5, 3);
        }
        return;
    case 7257: {
        Line(S);
        const double v = S.Across(0.5);
        const QPoint v1 = S.Turn(1, v), v2 = S.Turn(7, v);
        Every(0, S.Along(30), S.L, false, [&](double t, int) {
            const QPoint p = S.PAt(t);
            Stroke(C, p - v1, p + v1);
            Stroke(C, p - v2, p + v2);
        });
        return;
    }
    case 7601:
    case 7602:
    case 7603: {
        // Drawn again in the background colour (erasing), the band and the
        // line take that colour too.
        const bool erasing = C.Pen.Color == Background();
        const TColor erase = C.Pen.Color;
        const auto fixed = [&](TColor c) { return erasing ? erase : c; };
        const TBrush saved = C.Brush;
        C.Brush.Style = bsSolid;
        if (Code == 7601) {
            C.Pen.Color = fixed(0xFF00FF);
            C.Brush.Color = fixed(0x0091FF);
            DrawSideBand(S, 3);
        } else {
            C.Pen.Color = fixed(0x00FFFF);
            C.Brush.Color = fixed(0x00FFFF);
            DrawSideBand(S, Code == 7602 ? 2 : 1);
        }
        C.Brush = saved;
        if (Code == 7601) {
            C.Pen.Color = fixed(0x0000FF);
            Line(S);
        } else {
            C.Pen.Color = fixed(clBlack);
            if (Code == 7602)
                StandardPattern(S, "10 -10");
            else
                Line(S);
        }
        return;
    }
    case 7955:
        Teeth(S, true);
        return;
    case 7956:
        Teeth(S, false);
        return;
    case 9001:
        PenFromPaper(S, 0.00025);
        Line(S);
        DrawCirclesAlong(S, true, 0.7, 15, true);
        return;
    case 9012:
        Line(S);
        TicksFrom(S, 0, 10, S.L, false, 2, 0.5);
        return;
    case 9013: {
        Line(S);
        const double step = S.Along(5);
        const QPoint tick = S.RightPx(S.Across(0.5));
        Every(step, step, S.L, false, [&](double t, int) {
            const QPoint p = S.PAt(t);
            Stroke(C, p, p + tick);
        });
        const double dash = S.Along(1.5), gap = S.Along(1);
        Every(dash, dash + gap, S.L - dash, false,
              [&](double t, int) { Stroke(C, S.PAt(t) + tick, S.PAt(t + dash) + tick); });
        return;
    }
    case 10201:
    case 10202:
    case 10203:
    case 10204:
        DrawEndSymbols(S, -1, QStringLiteral("SUPE0%1").arg(Code - 10200));
        return;
    case 10205:
        DrawEndSymbols(S, -1, QStringLiteral("SUPT01"));
        return;
    case 10301:
        DrawEndSymbols(S, 1142, QStringLiteral("SUSM05_01"));
        return;
    default:
        Line(S);
        return;
    }
}

} // namespace

double PaperToPixelsAcross(QPoint A, QPoint B, double Length, double PixelSizeX, double PixelSizeY,
                           double Enlargement)
{
    double dx = std::fabs(double(B.x()) - A.x()), dy = std::fabs(double(B.y()) - A.y());
    if (dx == 0 && dy == 0)
        dx = 1;
    const double r = Length / (Enlargement * (dx * PixelSizeX + dy * PixelSizeY) / (dx + dy));
    return r == 0 ? 1 : r;
}

double PaperToPixelsAlong(QPoint A, QPoint B, double Length, double PixelSizeX, double PixelSizeY,
                          double Enlargement)
{
    return PaperToPixelsAcross(A, B, Length, PixelSizeY, PixelSizeX, Enlargement);
}

void DoubleLineRails(QPoint Prev, QPoint A, QPoint B, QPoint Next, int W, QPoint& S1, QPoint& E1, QPoint& S2,
                     QPoint& E2)
{
    const QPointF u = Unit(A, B);
    // The offsets lie along the bisectors of the corners, to either side.
    const QPoint o1 = Prev == A ? Rnd(QPointF(-u.y(), u.x()) * W) : Rnd(CornerOffset(u, Unit(A, Prev), W));
    const QPoint o2 = Next == B ? Rnd(QPointF(-u.y(), u.x()) * W) : Rnd(CornerOffset(-u, Unit(B, Next), W));
    S1 = A + o1;
    S2 = A - o1;
    const QPoint e1 = B + o2, e2 = B - o2;
    // The bisector may point to either side at either end, so each rail is
    // given the end on its own side of the segment. Where an end lies on
    // the segment's line (a line turning straight back), the end whose
    // direction from S1 is nearer the segment's is taken, the difference
    // of the directions measured round the circle (0 to pi), so that a
    // segment heading just short of the zero direction pairs like any
    // other; the smaller difference has the larger cosine.
    const auto cosApart = [&](QPoint To) {
        const double dx = double(To.x()) - S1.x(), dy = double(To.y()) - S1.y();
        const double l = std::sqrt(dx * dx + dy * dy);
        return l > 0 ? (dx * u.x() + dy * u.y()) / l : u.x();
    };
    const double side1 = u.x() * o1.y() - u.y() * o1.x(), side2 = u.x() * o2.y() - u.y() * o2.x();
    const bool sameSide = side1 != 0 && side2 != 0 ? (side1 > 0) == (side2 > 0) : cosApart(e1) > cosApart(e2);
    if (sameSide) {
        E1 = e1;
        E2 = e2;
    } else {
        E1 = e2;
        E2 = e1;
    }
}

int SignatureScale()
{
    return MapViewport ? MapViewport->Scale : 500;
}

void DrawLineSignature(QPoint Prev, QPoint A, QPoint B, QPoint Next, int Code, double PixelSizeX, double PixelSizeY,
                       double Enlargement, TCanvas& Canvas)
{
    if (A == B)
        return;
    if (!(PixelSizeX > 0 && PixelSizeY > 0 && Enlargement > 0 && std::isfinite(PixelSizeX)
          && std::isfinite(PixelSizeY) && std::isfinite(Enlargement))) {
        Stroke(Canvas, A, B);
        FlushStrokes();
        return;
    }
    const TSeg s(Prev, A, B, Next, PixelSizeX, PixelSizeY, Enlargement, Canvas);
    Signature(s, Code, SignatureScale());
    FlushStrokes();
}

// End symbols are the catalogue's (a code it lacks draws nothing), filled
// and stroked in the line's colour.
void DrawCatalogueEndSymbol(T_Viewport& Viewport, TCanvas& Canvas, const QString& Code, const T_Real_Point&,
                            QPoint Pixel, double Angle, double PixelSizeX, double PixelSizeY, double Enlargement)
{
    DrawCatalogueSymbolAt(Canvas, Pixel.x(), Pixel.y(), Code, Angle, PixelSizeX, PixelSizeY, Enlargement,
                          Viewport.BackgroundColor);
}

namespace {

// The codes Signature draws as more than the plain line (its cases), in
// rising order; every other code is the plain line.
constexpr int DrawnCodes[] = {
    354, 414, 425, 428, 450, 820, 850, 901, 903, 952, 956, 957, 1001, 1002, 1003, 1008, 1303, 1311, 1324, 1392, 2000, 2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008, 2009, 2205, 3014, 3035, 3037, 3038, 3039, 3040, 3045, 3064, 3066, 3067, 3074, 3092, 3100, 3128, 3151, 3354, 3449, 3540, 3819, 3901, 3954, 3967, 5155, 6248, 6249, 6250, 6251, 6252, 6253, 6254, 6255, 6256, 6257, 6258, 6259, 6260, 7257, 7601, 7602, 7603, 7955, 7956, 9001, 9010, 9011, 9012, 9013, 10201, 10202, 10203, 10204, 10205, 10301};

bool PlainSignatureCode(int Code)
{
    return !std::binary_search(std::begin(DrawnCodes), std::end(DrawnCodes), Code);
}

} // namespace

void RegisterLineSignatures()
{
    SetLineSignatureDrawer(&DrawLineSignature);
    SetPlainSignatureCodes(&PlainSignatureCode);
    SignatureEndSymbol = &DrawCatalogueEndSymbol;
}

void ResetSignatureCarry()
{
    CirclesCarry = TicksCarry = CrossTicksCarry = RingedTicksCarry = TMarkCarry{};
}

TSignatureLine::TSignatureLine(T_Viewport& Viewport)
    : outer_(LineViewport)
{
    LineViewport = &Viewport;
    ResetSignatureCarry();
}

TSignatureLine::~TSignatureLine()
{
    LineViewport = outer_;
}
