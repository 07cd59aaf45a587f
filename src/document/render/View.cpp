#include "document/render/View.h"

#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/objects/Tline.h"
#include "document/objects/Tnode.h"
#include "document/Tobjlist.h"
#include "document/objects/Ttext.h"
#include "geodesy/core/SheetNames.h"
#include "platform/UserPrompt.h"

#include <cmath>

std::function<bool(T_Viewport&, double, double, double)> T_Viewport::GridLabelDrawer;

namespace {

const QString TooClose = QStringLiteral("Zbyt duże powiększenie !");
const QString TooFar = QStringLiteral("Zbyt duże oddalenie !");

using ViewportPixels::ClampPixel;

// Turns (X, Y) by Angle about (CX, CY); a positive angle turns
// counter-clockwise with north up and east to the right.
void Rotate(double& X, double& Y, double Angle, double CX, double CY)
{
    const double dx = X - CX, dy = Y - CY;
    const double c = std::cos(Angle), s = std::sin(Angle);
    X = CX + dx * c + dy * s;
    Y = CY + dy * c - dx * s;
}

// The grids stop after the row in which this many crosses were drawn.
constexpr long long GridNodeLimit = 100000;
// However long a row is, a grid never visits more nodes than this.
constexpr long long GridVisitLimit = 4000000;

// The sheet division of a reference setting at a map scale: the extent of
// one sheet along X and Y and one corner of the division. False where no
// sheets are drawn (the 1992 system, unknown settings).
bool SheetDivision(int Setting, int Scale, double& sx, double& sy, double& ox, double& oy)
{
    switch (Setting) {
    case 0:
        sx = Scale * 0.5;
        sy = Scale * 0.8;
        ox = 100000 * sx;
        oy = -100000 * sy;
        break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
        // The zone's table point: its rows and columns are whole multiples
        // of every sheet size.
        Sheet65Size(Scale, sx, sy);
        Sheet65ZoneOrigin(Setting, ox, oy);
        ox += 40000;
        oy -= 64000;
        break;
    case 7:
        // The sheets of the 2000 system start 332 km east of the zone's
        // million: on the grid of the 1:500, 1:1000 and 1:5000 sizes, but
        // half a sheet off it for the 1:2000 and 1:10000 sizes.
        Sheet65Size(Scale, sx, sy);
        ox = 6100000;
        oy = Scale == 10000 || Scale == 2000 ? sy / 2 : 0;
        break;
    case 8:
        SheetWarsawSize(Scale, sx, sy);
        ox = 1000 * sx;
        oy = -1000 * sy;
        break;
    case 9:
        Sheet65Size(Scale, sx, sy);
        ox = 1000 * sx;
        oy = -1000 * sy;
        break;
    default:
        return false;
    }
    return sx > 0 && sy > 0 && std::isfinite(ox) && std::isfinite(oy);
}

// Moves a division line V by whole steps towards Limit while one more step
// would not pass it (Down: V stays above Limit). Computed in one step so a
// window far from the corner costs nothing; false when the line ends
// beyond a billion metres.
bool StepTowards(double& V, double Step, double Limit, bool Down)
{
    const double gap = Down ? V - Limit : Limit - V;
    const double n = std::ceil(gap / Step) - 1;
    if (n > 0)
        V += Down ? -n * Step : n * Step;
    for (int i = 0; i < 4 && (Down ? V - Step > Limit : V + Step < Limit); ++i)
        V += Down ? -Step : Step;
    return Down ? V >= -999999999 : V <= 999999999;
}

} // namespace

T_Viewport::T_Viewport(double PixelsPerInchX, double PixelsPerInchY, TColor BackgroundColor0)
    : BackgroundColor(BackgroundColor0)
{
    if (!(PixelsPerInchX > 0) || !std::isfinite(PixelsPerInchX))
        PixelsPerInchX = 96;
    if (!(PixelsPerInchY > 0) || !std::isfinite(PixelsPerInchY))
        PixelsPerInchY = 96;
    PixelSizeX = 0.0254 / PixelsPerInchX;
    PixelSizeY = 0.0254 / PixelsPerInchY;
}

double T_Viewport::v2tx(int x) const
{
    const long long d = Cfg.DirectionX ? (long long)x : Clip().Bottom - (long long)x;
    return double(d) * PixelSizeX * EnlargeFactor * Scale + minx;
}

double T_Viewport::v2ty(int y) const
{
    const long long d = Cfg.DirectionY ? Clip().Right - (long long)y : (long long)y;
    return double(d) * PixelSizeY * EnlargeFactor * Scale + miny;
}

double T_Viewport::v2t(int X) const
{
    return PixelToMX(X) * EnlargeFactor * Scale;
}

int T_Viewport::t2v(double X) const
{
    return MToPixelX(X / K());
}

void T_Viewport::Clear()
{
    ViewportChanged = true;
    ViewportChanged2 = true;
    if (!Canvas)
        return;
    Canvas->Brush.Color = BackgroundColor;
    Canvas->FillSolid(Canvas->ClipRect(), BackgroundColor);
}

void T_Viewport::SetTerrain(double minxt0, double minyt0, double maxxt0, double maxyt0)
{
    minx = std::min(minxt0, maxxt0);
    maxx = std::max(minxt0, maxxt0);
    miny = std::min(minyt0, maxyt0);
    maxy = std::max(minyt0, maxyt0);
}

void T_Viewport::SaveHistory()
{
    prevMinx = minx;
    prevMiny = miny;
    prevEnlargeFactor = EnlargeFactor;
}

bool T_Viewport::SetWindow(double minx0, double miny0, double EnlargeFactor0)
{
    if (!(EnlargeFactor0 >= 0.001)) {
        HookHintPanelText(TooClose);
        return false;
    }
    if (EnlargeFactor0 > 1e9) {
        HookHintPanelText(TooFar);
        return false;
    }
    if (!std::isfinite(minx0) || !std::isfinite(miny0))
        return false;
    SaveHistory();
    minx = minx0;
    miny = miny0;
    EnlargeFactor = EnlargeFactor0;
    Resize();
    return true;
}

void T_Viewport::FitRectangle(double minx0, double miny0, double maxx0, double maxy0)
{
    const double w = maxx - minx, h = maxy - miny;
    const double rx = (maxx0 - minx0) / w;
    const double ry = (maxy0 - miny0) / h;
    const double r = rx > ry ? rx : ry;
    maxx = minx0 + w * r;
    minx = minx0;
    maxy = miny0 + h * r;
    miny = miny0;
    EnlargeFactor *= r;
}

bool T_Viewport::SetNewWindow(double minx0, double miny0, double maxx0, double maxy0)
{
    if (!std::isfinite(minx0) || !std::isfinite(miny0) || !std::isfinite(maxx0) || !std::isfinite(maxy0))
        return false;
    if (maxx0 < minx0)
        std::swap(minx0, maxx0);
    if (maxy0 < miny0)
        std::swap(miny0, maxy0);
    const double dx = maxx0 - minx0, dy = maxy0 - miny0;
    if (dx < 0.01 && dy < 0.01) {
        HookHintPanelText(TooClose);
        return false;
    }
    if (dx > 1e9 || dy > 1e9) {
        HookHintPanelText(TooFar);
        return false;
    }
    // A canvas without area has no window to scale.
    if (!(maxx - minx > 0) || !(maxy - miny > 0))
        return false;
    SaveHistory();
    FitRectangle(minx0, miny0, maxx0, maxy0);
    Clear();
    return true;
}

void T_Viewport::GetMaxViewport(double& tminx, double& tminy, double& tmaxx, double& tmaxy, bool SelectedOnly)
{
    Resize();
    if (!MapObjects || MapObjects->Count() == 0)
        return;
    tminx = 1e37;
    tminy = 1e37;
    tmaxx = -1e37;
    tmaxy = -1e37;
    for (T_Node* node : *MapObjects) {
        if (!node->Showed() || (SelectedOnly && !node->Selected))
            continue;
        node->GetMax(tminx, tminy, tmaxx, tmaxy);
    }
}

void T_Viewport::SetAllObjects(bool SelectedOnly)
{
    if (!MapObjects || MapObjects->Count() == 0) {
        Resize();
        return;
    }
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    GetMaxViewport(x1, y1, x2, y2, SelectedOnly);
    if (x1 > 5e36)
        return;
    double mx = std::fabs(x2 - x1) * 0.04;
    double my = std::fabs(y2 - y1) * 0.04;
    if (!(mx > 0))
        mx = 5;
    if (!(my > 0))
        my = 5;
    x1 -= mx / 1.5;
    y1 -= my / 1.5;
    x2 += mx;
    y2 += my;
    SaveHistory();
    if (x2 - x1 != 0 && y2 - y1 != 0 && maxx - minx > 0 && maxy - miny > 0)
        FitRectangle(x1, y1, x2, y2);
}

bool T_Viewport::Zoom(double Zoom_factor)
{
    if (Zoom_factor == 0)
        return SetWindow(prevMinx, prevMiny, prevEnlargeFactor);
    const double w = maxx - minx, h = maxy - miny;
    return SetWindow(minx + w / 2 - Zoom_factor * w / 2, miny + h / 2 - Zoom_factor * h / 2,
                     EnlargeFactor * Zoom_factor);
}

bool T_Viewport::ZoomAt(double Zoom_factor, double xs, double ys)
{
    return SetWindow(xs - Zoom_factor * (xs - minx), ys - Zoom_factor * (ys - miny), EnlargeFactor * Zoom_factor);
}

bool T_Viewport::CenterAt(double xs, double ys)
{
    return SetWindow(xs - (maxx - minx) / 2, ys - (maxy - miny) / 2, EnlargeFactor);
}

void T_Viewport::Resize()
{
    const TRect r = Clip();
    maxx = v2tx(Cfg.DirectionX ? r.Bottom : r.Top);
    maxy = v2ty(Cfg.DirectionY ? r.Left : r.Right);
}

void T_Viewport::SetGridPen(bool notXor, bool AtLeastOnePixel)
{
    TPen& pen = Canvas->Pen;
    const double w = 0.00013 / EnlargeFactor / PixelSizeX;
    pen.Width = AtLeastOnePixel ? std::max(RoundPixel(w), 1) : RoundPixel(w);
    pen.Color = clBlack;
    pen.Style = psSolid;
    pen.Mode = notXor ? pmNotXor : pmCopy;
}

bool T_Viewport::DrawGridLabels(double X, double Y, double m)
{
    if (!Cfg.GridOpis || !GridLabelDrawer)
        return true;
    return GridLabelDrawer(*this, X, Y, m);
}

void T_Viewport::DrawGrid(double GridStep, double GridDim)
{
    if (!Canvas)
        return;
    const double a = Scale * GridStep / 100;
    const double m = Scale * GridDim / 100;
    if (!(a > 0) || !std::isfinite(a) || !std::isfinite(m))
        return;
    TViewportStateGuard guard(*this, TViewportStateGuard::Pen);
    SetGridPen(true);
    const double x0 = std::trunc(minx / a) * a;
    const double y0 = std::trunc(miny / a) * a;
    bool labelled = false;
    long long drawn = 0;
    // Positions are computed from node indexes: a step too small to change
    // a large coordinate still advances.
    for (long long i = 0; drawn <= GridNodeLimit; ++i) {
        const double X = x0 + double(i) * a;
        if (X > maxx)
            break;
        for (long long j = 0; drawn < GridVisitLimit; ++j) {
            const double Y = y0 + double(j) * a;
            if (Y > maxy)
                break;
            Canvas->MoveTo(t2vy(Y - m), t2vx(X));
            Canvas->LineTo(t2vy(Y + m), t2vx(X));
            Canvas->MoveTo(t2vy(Y), t2vx(X - m));
            Canvas->LineTo(t2vy(Y), t2vx(X + m));
            if (!labelled)
                labelled = DrawGridLabels(X, Y, m);
            ++drawn;
        }
        if (drawn >= GridVisitLimit)
            break;
    }
}

void T_Viewport::DrawRotatedGrid(double GridStep, double GridDim, double Angle, double X0, double Y0)
{
    if (!Canvas)
        return;
    const double a = Scale * GridStep / 100;
    const double m = Scale * GridDim / 100;
    if (!(a > 0) || !std::isfinite(a) || !std::isfinite(m) || !std::isfinite(Angle))
        return;
    TViewportStateGuard guard(*this, TViewportStateGuard::Pen);
    SetGridPen(false);
    const TRect clip = Clip();
    // The turned grid must still cover the window, so the nodes run over a
    // wider range.
    const double ex = std::trunc(std::fabs(maxx - minx) * 2 / a) * a;
    const double ey = std::trunc(std::fabs(maxy - miny) * 2 / a) * a;
    const double x0 = std::trunc(minx / a) * a - ex;
    const double y0 = std::trunc(miny / a) * a - ey;
    long long drawn = 0, visited = 0;
    for (long long i = 0; drawn <= GridNodeLimit && visited < GridVisitLimit; ++i) {
        const double X = x0 + double(i) * a;
        if (X > maxx + ex)
            break;
        for (long long j = 0; visited < GridVisitLimit; ++j) {
            const double Y = y0 + double(j) * a;
            if (Y > maxy + ey)
                break;
            ++visited;
            double ax = X, ay = Y - m, bx = X, by = Y + m;
            double cx = X - m, cy = Y, dx = X + m, dy = Y;
            Rotate(ax, ay, Angle, X0, Y0);
            const int col = t2vy(ay), row = t2vx(ax);
            if (col < 0 || col > clip.Right || row < 0 || row > clip.Bottom)
                continue;
            Rotate(bx, by, Angle, X0, Y0);
            Rotate(cx, cy, Angle, X0, Y0);
            Rotate(dx, dy, Angle, X0, Y0);
            Canvas->MoveTo(col, row);
            Canvas->LineTo(t2vy(by), t2vx(bx));
            Canvas->MoveTo(t2vy(cy), t2vx(cx));
            Canvas->LineTo(t2vy(dy), t2vx(dx));
            ++drawn;
        }
    }
}

void T_Viewport::DrawGrid65(double Angle, double X0, double Y0)
{
    if (!Canvas || !std::isfinite(Angle) || !std::isfinite(X0) || !std::isfinite(Y0))
        return;
    if (!std::isfinite(minx) || !std::isfinite(miny) || !std::isfinite(maxx) || !std::isfinite(maxy))
        return;
    const int setting = Cfg.Strefa65;
    double sx, sy, OX, OY;
    if (!SheetDivision(setting, Scale, sx, sy, OX, OY))
        return;
    // The division starts at the first sheet row above the window and the
    // last sheet column left of it.
    if (OX < maxx || !StepTowards(OX, sx, maxx, true))
        return;
    if (OY > miny || !StepTowards(OY, sy, miny, false))
        return;
    // Turned frames must still cover the window: the nodes run well beyond
    // it on every side.
    const double ex = std::trunc(std::fabs(maxx - minx) * 2 / sx) * sx + 2 * sx;
    const double ey = std::trunc(std::fabs(maxy - miny) * 2 / sy) * sy + 2 * sy;
    const double xFirst = OX + ex, xLast = minx - ex;
    const double yFirst = OY - ey, yLast = maxy + ey;

    // Names only on the screen and with the frames upright.
    const bool names = Angle == 0 && !Canvas->IsPrinter();
    TFont nameFont;
    nameFont.Name = QStringLiteral("#Wektorowy");
    nameFont.Size = 100;
    constexpr TColor NameColor = 0x808080;
    // A node whose arms and sheet name cannot reach the window draws
    // nothing, so it is only counted: most nodes lie outside. The name is
    // far shorter than a metre of paper.
    const double reach = std::hypot(sx, sy) + Scale * 1.0 + v2t(8);

    TViewportStateGuard guard(*this, TViewportStateGuard::Pen);
    SetGridPen(false, false);
    long long drawn = 0, visited = 0;
    for (long long i = 0; drawn <= GridNodeLimit && visited < GridVisitLimit; ++i) {
        const double X = xFirst - double(i) * sx;
        if (X < xLast)
            break;
        for (long long j = 0; visited < GridVisitLimit; ++j) {
            const double Y = yFirst + double(j) * sy;
            if (Y > yLast)
                break;
            ++visited;
            double nx = X, ny = Y;
            Rotate(nx, ny, Angle, X0, Y0);
            if (nx < minx - reach || nx > maxx + reach || ny < miny - reach || ny > maxy + reach)
                continue;
            ++drawn;
            double ax = X, ay = Y - sy, bx = X, by = Y + sy;
            double cx = X - sx, cy = Y, dx = X + sx, dy = Y;
            Rotate(ax, ay, Angle, X0, Y0);
            Rotate(bx, by, Angle, X0, Y0);
            Rotate(cx, cy, Angle, X0, Y0);
            Rotate(dx, dy, Angle, X0, Y0);
            if (names) {
                // The sheet south-west of the node.
                const double mx = (ax + cx) / 2, my = (ay + cy) / 2;
                const QString name = PointSheetName(setting, Scale, mx, my);
                if (!name.isEmpty()) {
                    T_Text label(mx, my, 0, HideBackgroundOff, nameFont, name, 0, NameColor);
                    label.HorizJust = 1;
                    label.VertJust = 1;
                    label.Draw(*this, false);
                }
            }
            // Each edge is drawn from the nodes on both its sides.
            T_Line alongY(0, 0, 0, clBlack, 0, 1.3);
            alongY.AddPoint(ax, ay);
            alongY.AddPoint(bx, by);
            alongY.Draw(*this, false);
            T_Line alongX(0, 0, 0, clBlack, 0, 1.3);
            alongX.AddPoint(cx, cy);
            alongX.AddPoint(dx, dy);
            alongX.Draw(*this, false);
        }
    }
}

void T_Viewport::PushPen()
{
    if (!Canvas)
        return;
    PenStack[std::size_t(PenStackIndex)] = Canvas->Pen;
    if (PenStackIndex >= StackDepth - 1)
        Prompt().Message(QStringLiteral("Error: PenStackIndex > Max"));
    else
        ++PenStackIndex;
}

void T_Viewport::PopPen()
{
    if (!Canvas)
        return;
    if (PenStackIndex <= 0)
        Prompt().Message(QStringLiteral("Error: PenStackIndex < 0"));
    else
        --PenStackIndex;
    Canvas->Pen = PenStack[std::size_t(PenStackIndex)];
}

void T_Viewport::PushBrush()
{
    if (!Canvas)
        return;
    BrushStack[std::size_t(BrushStackIndex)] = Canvas->Brush;
    if (BrushStackIndex >= StackDepth - 1)
        Prompt().Message(QStringLiteral("Error: BrushStackIndex > Max"));
    else
        ++BrushStackIndex;
}

void T_Viewport::PopBrush()
{
    if (!Canvas)
        return;
    if (BrushStackIndex <= 0)
        Prompt().Message(QStringLiteral("Error: BrushStackIndex < 0"));
    else
        --BrushStackIndex;
    Canvas->Brush = BrushStack[std::size_t(BrushStackIndex)];
}

void T_Viewport::PushFont()
{
    if (!Canvas)
        return;
    FontStack[std::size_t(FontStackIndex)] = Canvas->Font;
    if (FontStackIndex >= StackDepth - 1)
        Prompt().Message(QStringLiteral("Error: FontStackIndex > Max"));
    else
        ++FontStackIndex;
}

void T_Viewport::PopFont()
{
    if (!Canvas)
        return;
    if (FontStackIndex <= 0)
        Prompt().Message(QStringLiteral("Error: FontStackIndex < 0"));
    else
        --FontStackIndex;
    Canvas->Font = FontStack[std::size_t(FontStackIndex)];
}

void T_Viewport::ClearStacks()
{
    PenStackIndex = 0;
    BrushStackIndex = 0;
    FontStackIndex = 0;
}
