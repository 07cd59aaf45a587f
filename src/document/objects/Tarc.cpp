/*
 * Turns a bounding square and two direction points into a centre, a radius and two azimuths, and
 * samples a polyline from these. Normal drawing and both window tests use that polyline, while the
 * drag shape, the click test and the DXF output work from the circle itself. The stored points are
 * offsets from the node's origin X, Y, which GetArcData adds. X runs north and Y east, so screen
 * columns come from Y and rows from X.
 */
#include "document/objects/Tarc.h"

#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/io/TextFile.h"
#include "document/Transform.h"
#include "document/objects/Tline.h"
#include "document/render/Canvas.h"
#include "document/render/PickPixels.h"
#include "document/render/View.h"

#include <QPainter>
#include <climits>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr double TwoPi = 2 * std::numbers::pi;

// Edges count as inside, but the bounds must come in order: a minimum above its maximum contains
// nothing.
bool InRect(const T_Real_Point& P, double minx, double miny, double maxx, double maxy)
{
    return P.X >= minx && P.X <= maxx && P.Y >= miny && P.Y <= maxy;
}

} // namespace

T_Arc::T_Arc(double X10, double Y10, double X20, double Y20, double X30, double Y30, double X40, double Y40,
             double Width0, int Code0, unsigned LayerNumber, TColor Color)
    : T_Node(0, 0, LayerNumber, Color)
    , X1(X10)
    , Y1(Y10)
    , X2(X20)
    , Y2(Y20)
    , X3(X30)
    , Y3(Y30)
    , X4(X40)
    , Y4(Y40)
    , Width(std::fabs(Width0))
    , Code(Code0)
{
}

T_Arc::~T_Arc() = default;

void T_Arc::GetArcData(double& xs, double& ys, double& R, double& az1, double& az2) const
{
    xs = (X1 + X2) / 2 + X;
    ys = (Y1 + Y2) / 2 + Y;
    // Negative when corner 2 has the smaller X; callers that need a length take the absolute
    // value.
    R = (X2 - X1) / 2;
    az1 = AzimuthOfSegment(xs, ys, X + X3, Y + Y3);
    az2 = AzimuthOfSegment(xs, ys, X + X4, Y + Y4);
}

std::vector<T_Real_Point> T_Arc::ArcPoints() const
{
    double xs, ys, R, az1, az2;
    GetArcData(xs, ys, R, az1, az2);
    R = std::fabs(R);
    // Larger circles get 1 degree steps instead of 2.
    const int N = R > 200 ? 360 : 180;
    const double step = TwoPi / N;
    double sweep = az1 - az2;
    // Equal azimuths give 0 and become a full turn; a start at 350 degrees with an end at 10 gives
    // 340, with no correction.
    if (!(sweep > 0))
        sweep += TwoPi;
    // Halves to the even neighbour, as the rounding of the whole program.
    const double want = std::nearbyint(std::fabs(sweep) * 1.01 / step);
    // A quarter circle at 2 degree steps wants 45 * 1.01 = 45.45, so 45 points. The lower limit
    // keeps both ends of a tiny arc, and a sweep that is not finite falls back to 2 because it
    // cannot be converted to int.
    const int n = std::isfinite(want) ? int(std::clamp(want, 2.0, double(N))) : 2;
    std::vector<T_Real_Point> points;
    points.reserve(std::size_t(n));
    for (int i = 0; i < n - 1; ++i) {
        const double a = az2 + i * step;
        points.push_back({xs + R * std::cos(a), ys + R * std::sin(a), 0});
    }
    // The end is set from az1 itself, not from a multiple of the step, so the polyline meets the
    // direction of point 3 exactly. For the quarter circle the loop stops at 86 degrees and this
    // adds 90.
    points.push_back({xs + R * std::cos(az1), ys + R * std::sin(az1), 0});
    return points;
}

T_Line* T_Arc::ToLine() const
{
    auto* line = new T_Line(0, 0, LayerNumber, PColor, Code, Width);
    for (const T_Real_Point& p : ArcPoints())
        line->AddPoint(p.X, p.Y);
    return line;
}

bool T_Arc::Visible(const T_Viewport& Viewport) const
{
    for (const T_Real_Point& p : ArcPoints()) {
        if (InRect(p, Viewport.minxw(), Viewport.minyw(), Viewport.maxxw(), Viewport.maxyw()))
            return true;
    }
    return false;
}

void T_Arc::Draw(T_Viewport& Viewport, bool Erase)
{
    if (!Showed() || !Visible(Viewport))
        return;
    // The line exists just for this drawing and is freed on return.
    const std::unique_ptr<T_Line> line(ToLine());
    line->Draw(Viewport, Erase);
    if (Selected)
        DrawSelection(Viewport, QPoint(Viewport.t2vy(Y + Y1), Viewport.t2vx(X + X1)),
                      QPoint(Viewport.t2vy(Y + Y2), Viewport.t2vx(X + X2)), Erase);
}

void T_Arc::DrawShape(T_Viewport& Viewport)
{
    if (!Viewport.Canvas)
        return;
    TCanvas& canvas = *Viewport.Canvas;
    TViewportStateGuard guard(Viewport, TViewportStateGuard::Pen);
    canvas.Pen.Color = clBlack;
    // Not-XOR drawing undoes itself: the same shape drawn a second time restores the pixels
    // beneath.
    canvas.Pen.Mode = pmNotXor;
    canvas.Pen.Style = psSolid;
    // Tenths of a millimetre over 10000 are metres on paper. A width of 5 is 0.0005 m, which at an
    // enlargement of 1 and pixels of 0.00025 m makes 2 pixels.
    canvas.Pen.Width = std::max(1, RoundPixel(Width / 10000 / Viewport.EnlargeFactor / Viewport.PixelSizeX));
    const QPoint c1(Viewport.t2vy(Y + Y1), Viewport.t2vx(X + X1));
    const QPoint c2(Viewport.t2vy(Y + Y2), Viewport.t2vx(X + X2));
    const QPoint p3(Viewport.t2vy(Y + Y3), Viewport.t2vx(X + X3));
    const QPoint p4(Viewport.t2vy(Y + Y4), Viewport.t2vx(X + X4));
    if (QPainter* p = canvas.Painter()) {
        p->setBrush(Qt::NoBrush);
        // The corners may come in any order, so the box is normalized before its centre is taken.
        const QRect box = QRect(c1, c2).normalized();
        const QPointF centre = QRectF(box).center();
        // Angles on the screen, counter-clockwise from three o'clock.
        const auto angle = [&](QPoint q) {
            return std::atan2(-(q.y() - centre.y()), q.x() - centre.x()) * 180 / std::numbers::pi;
        };
        const double a3 = angle(p3);
        double span = angle(p4) - a3;
        // Keeps the arc counter-clockwise across the jump of atan2 at 180 degrees: from 170 to
        // -170 the difference of -340 becomes 20. Equal directions give 360, the full circle.
        if (span <= 0)
            span += 360;
        // Qt takes arc angles in sixteenths of a degree.
        p->drawArc(box, int(std::lround(a3 * 16)), int(std::lround(span * 16)));
    }
}

bool T_Arc::VisibleCut(double minxc, double minyc, double maxxc, double maxyc)
{
    for (const T_Real_Point& p : ArcPoints()) {
        if (InRect(p, minxc, minyc, maxxc, maxyc))
            return true;
    }
    return false;
}

bool T_Arc::Selection(T_Viewport& Viewport, int X0, int Y0)
{
    double xs, ys, R, az1, az2;
    GetArcData(xs, ys, R, az1, az2);
    // X0 is a column and Y0 a row, so Y0 yields the terrain X. A hit lies near the rim: with
    // radius 50 and a tolerance of 2, distances from 48 to 52 count.
    const double d = PointDistance(xs, ys, Viewport.v2tx(Y0), Viewport.v2ty(X0));
    return std::fabs(d - std::fabs(X2 - X1) / 2) <= Viewport.v2t(PickPixels(Viewport, 4));
}

bool T_Arc::Serialize(TTextFile& F, bool Write)
{
    if (Write) {
        // Reading does not expect this tag, so it must already be consumed when the read branch
        // starts.
        F.WriteInt(otArc);
        for (double v : {X1, Y1, X2, Y2, X3, Y3, X4, Y4, Width})
            F.WriteRealLine(v);
        F.WriteInt(Code);
        return T_Node::Serialize(F, true) && !F.Failed();
    }
    // Values go to locals first, so a record that breaks off in the arc's own part leaves the
    // fields as they were. The order matches the list in the write branch.
    double v[9];
    for (double& d : v) {
        if (!F.ReadRealLine(d))
            return false;
    }
    long long code = 0;
    if (!F.ReadIntLine(code) || code < INT_MIN || code > INT_MAX)
        return false;
    X1 = v[0];
    Y1 = v[1];
    X2 = v[2];
    Y2 = v[3];
    X3 = v[4];
    Y3 = v[5];
    X4 = v[6];
    Y4 = v[7];
    Width = std::fabs(v[8]);
    Code = int(code);
    return T_Node::Serialize(F, false);
}

void T_Arc::GetMax(double& minx, double& miny, double& maxx, double& maxy)
{
    // Widens the caller's bounds, which must hold starting values, by the whole circle's box even
    // for a short arc.
    for (const auto& [px, py] : {std::pair{X + X1, Y + Y1}, std::pair{X + X2, Y + Y2}}) {
        minx = std::min(minx, px);
        maxx = std::max(maxx, px);
        miny = std::min(miny, py);
        maxy = std::max(maxy, py);
    }
}

void T_Arc::PasteScale(double Scal, double, double)
{
    X1 *= Scal;
    Y1 *= Scal;
    X2 *= Scal;
    Y2 *= Scal;
}

void T_Arc::ExportDxf(TTextFile& F)
{
    double xs, ys, R, a3, a4;
    GetArcData(xs, ys, R, a3, a4);
    // Exact equality marks the full circle, the same case ArcPoints extends to a full turn.
    const bool circle = a3 == a4;
    F.WriteBytesLine("  0");
    F.WriteBytesLine(circle ? "CIRCLE" : "ARC");
    T_Node::ExportDxf(F);
    F.WriteBytesLine(" 39");
    WriteDxfFixed(F, Width / 10, 2);
    F.WriteBytesLine(" 10");
    // DXF's first coordinate is east, hence ys before xs.
    WriteDxfFixed(F, ys, 4);
    F.WriteBytesLine(" 20");
    WriteDxfFixed(F, xs, 4);
    F.WriteBytesLine(" 40");
    WriteDxfFixed(F, std::fabs(X2 - X1) / 2, 4);
    if (!circle) {
        F.WriteBytesLine(" 50");
        // Turns a clockwise azimuth from north into a counter-clockwise angle from east: north
        // gives 90, south -90. DXF arcs also run counter-clockwise, so point 3 stays the start.
        WriteDxfFixed(F, (std::numbers::pi / 2 - a3) * 57.29577951308, 5);
        F.WriteBytesLine(" 51");
        WriteDxfFixed(F, (std::numbers::pi / 2 - a4) * 57.29577951308, 5);
    }
}

T_Node* T_Arc::Duplicate()
{
    // The origin is added into the points because the constructor starts the copy at origin 0, 0.
    return new T_Arc(X + X1, Y + Y1, X + X2, Y + Y2, X + X3, Y + Y3, X + X4, Y + Y4, Width, Code, LayerNumber,
                     PColor);
}

void RegisterArcMaker()
{
    RegisterNodeMaker(otArc, [] {
        return new T_Arc(0, 0, 0, 0, 0, 0, 0, 0, ActiveWidth, ActiveLineCode, ActiveLayer, ActiveColor);
    });
    // The box and the end points are relative to the origin. A turn keeps
    // the box upright around the turned centre (a circle's box is a circle's
    // box at any angle) and turns the end points, which carry the sweep.
    T_Transform_Ops ops;
    ops.Scale = [](T_Node& Node, double fx, double fy) {
        auto& a = static_cast<T_Arc&>(Node);
        for (double* x : {&a.X1, &a.X2, &a.X3, &a.X4})
            *x *= fx;
        for (double* y : {&a.Y1, &a.Y2, &a.Y3, &a.Y4})
            *y *= fy;
    };
    ops.Rotate = [](T_Node& Node, double Angle, double CX, double CY) {
        auto& a = static_cast<T_Arc&>(Node);
        double cx = a.X + (a.X1 + a.X2) / 2, cy = a.Y + (a.Y1 + a.Y2) / 2;
        // Corner offsets and absolute end points must be taken before the origin is cleared below.
        // With a box from (0, 0) to (10, 10), a half turn about (0, 0) moves the centre to (-5,
        // -5) and the corners to (-10, -10) and (0, 0).
        const double d1x = a.X + a.X1 - cx, d1y = a.Y + a.Y1 - cy;
        const double d2x = a.X + a.X2 - cx, d2y = a.Y + a.Y2 - cy;
        double sx = a.X + a.X3, sy = a.Y + a.Y3, ex = a.X + a.X4, ey = a.Y + a.Y4;
        RotatePoint(cx, cy, Angle, CX, CY);
        RotatePoint(sx, sy, Angle, CX, CY);
        RotatePoint(ex, ey, Angle, CX, CY);
        a.X = a.Y = 0;
        a.X1 = cx + d1x;
        a.Y1 = cy + d1y;
        a.X2 = cx + d2x;
        a.Y2 = cy + d2y;
        a.X3 = sx;
        a.Y3 = sy;
        a.X4 = ex;
        a.Y4 = ey;
    };
    ops.OwnsOrigin = true;
    RegisterTransformOps(otArc, std::move(ops));
}
