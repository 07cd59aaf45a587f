#pragma once
// Ties the terrain to a drawing surface: the visible terrain window, the
// zoom and the map scale, the transforms between terrain metres and canvas
// rows and columns, window changes with one step of history, clearing, the
// cross grids, and save stacks for the canvas pen, brush and font.
//
// Terrain X is the northing, drawn upwards; Y the easting, drawn to the
// right. Cfg.DirectionX and Cfg.DirectionY reverse the screen axes (the
// Kraków local system).
#include "document/Globals.h"
#include "document/render/Canvas.h"
#include "platform/Color.h"

#include <array>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cmath>
#include <limits>
#include <functional>

class T_Viewport {
public:
    static constexpr int StackDepth = 16;
    // Pixel values never leave +-PixelLimit, 50 inside the 32-bit range,
    // so a few pixels can still be added to them.
    static constexpr int PixelLimit = 2147483597;

    T_Viewport(double PixelsPerInchX, double PixelsPerInchY, TColor BackgroundColor0);

    double minx = 0, miny = 0;
    double maxx = 1000, maxy = 1000;
    double EnlargeFactor = 1;
    double prevMinx = 0, prevMiny = 0, prevEnlargeFactor = 0;
    std::array<TPen, StackDepth> PenStack{};
    int PenStackIndex = 0;
    std::array<TBrush, StackDepth> BrushStack{};
    int BrushStackIndex = 0;
    std::array<TFont, StackDepth> FontStack{};
    int FontStackIndex = 0;
    TCanvas* Canvas = nullptr; // not owned
    double PixelSizeX;
    double PixelSizeY;
    int Scale = 500;
    bool ViewportChanged = false;
    bool ViewportChanged2 = false;
    double minxv = 0, minyv = 0, maxxv = 0, maxyv = 0;
    TColor BackgroundColor;

    double minxw() const { return minx; }
    double minyw() const { return miny; }
    double maxxw() const { return maxx; }
    double maxyw() const { return maxy; }
    double Enlargement() const { return EnlargeFactor; }

    // Pixels to metres of paper and back (rounded half to even, clamped).
    double PixelToMX(int X) const { return X * PixelSizeX; }
    double PixelToMY(int Y) const { return Y * PixelSizeY; }
    int MToPixelX(double X) const;
    int MToPixelY(double Y) const;

    // Terrain to canvas row (from X) and column (from Y), and back.
    int t2vx(double x) const;
    int t2vy(double y) const;
    double v2tx(int x) const;
    double v2ty(int y) const;
    // Lengths: pixels to terrain metres and back.
    double v2t(int X) const;
    int t2v(double X) const;
    // Millimetres of paper to terrain metres and back.
    double mm2t(double m) const { return m / 1000 * Scale; }
    double t2mm(double m) const { return m * 1000 / Scale; }

    // Fills the surface with the background colour.
    void Clear();
    // Sets the window corners, each pair ordered; zoom and history stay.
    void SetTerrain(double minxt0, double minyt0, double maxxt0, double maxyt0);
    // Moves the lower corner and sets the zoom; false when refused (zoom
    // outside 0.001..1e9: the hint panel says why, nothing changes).
    bool SetWindow(double minx0, double miny0, double EnlargeFactor0);
    // Shows the terrain rectangle, anchored at its lower corner; false
    // when refused (too small, too large, or a canvas without area).
    bool SetNewWindow(double minx0, double miny0, double maxx0, double maxy0);
    // Shows every shown (or every selected) object of MapObjects.
    void SetAllObjects(bool SelectedOnly);
    void GetMaxViewport(double& tminx, double& tminy, double& tmaxx, double& tmaxy, bool SelectedOnly);
    // About the window centre; 0 returns to the previous window.
    bool Zoom(double Zoom_factor);
    // Keeps the terrain point at the same place of the canvas.
    bool ZoomAt(double Zoom_factor, double xs, double ys);
    bool CenterAt(double xs, double ys);
    // Recomputes the upper corner from the canvas.
    void Resize();

    // The cross grid (step and arm in centimetres of paper), drawn with the
    // not-XOR pen so a second drawing removes it.
    void DrawGrid(double GridStep, double GridDim);
    // The cross grid turned by Angle (radians) about (X0, Y0).
    void DrawRotatedGrid(double GridStep, double GridDim, double Angle, double X0, double Y0);
    // The frames of the map sheets of the reference system Cfg.Strefa65 at
    // the map scale, turned by Angle (radians) about (X0, Y0); unturned and
    // on the screen each sheet also shows its name. Nothing for the 1992
    // system, whose sheets are not drawn.
    void DrawGrid65(double Angle, double X0, double Y0);

    void PushPen();
    void PopPen();
    void PushBrush();
    void PopBrush();
    void PushFont();
    void PopFont();
    void ClearStacks();

    // Labels the grid crosses with their coordinates while Cfg.GridOpis is
    // on: called for successive crosses (X, Y, arm m) until it answers
    // true. Filled by the text objects, which do the drawing.
    static std::function<bool(T_Viewport& Viewport, double X, double Y, double m)> GridLabelDrawer;

private:
    TRect Clip() const;
    double K() const { return Scale * EnlargeFactor; }
    void SaveHistory();
    void FitRectangle(double minx0, double miny0, double maxx0, double maxy0);
    bool DrawGridLabels(double X, double Y, double m);
    // Sets the black pen of the grids, 0.13 mm of paper wide; the cross
    // grids never go below one pixel.
    void SetGridPen(bool notXor, bool AtLeastOnePixel = true);
};

// Saves the viewport's pen, brush and font (those asked for) for one
// drawing and puts them back however the drawing ends.
class TViewportStateGuard {
public:
    enum : unsigned { Pen = 1, Brush = 2, Font = 4 };
    TViewportStateGuard(T_Viewport& View, unsigned What)
        : view_(View)
        , what_(What)
    {
        if (what_ & Font)
            view_.PushFont();
        if (what_ & Pen)
            view_.PushPen();
        if (what_ & Brush)
            view_.PushBrush();
    }
    ~TViewportStateGuard()
    {
        if (what_ & Brush)
            view_.PopBrush();
        if (what_ & Pen)
            view_.PopPen();
        if (what_ & Font)
            view_.PopFont();
    }
    TViewportStateGuard(const TViewportStateGuard&) = delete;
    TViewportStateGuard& operator=(const TViewportStateGuard&) = delete;

private:
    T_Viewport& view_;
    unsigned what_;
};

// The conversions below run for every point drawn, so they live here,
// where the compiler can inline them.

namespace ViewportPixels {
// Pixel values beyond +-2147483647 come back 50 inside the range.
inline int ClampPixel(long long v)
{
    if (v >= 2147483647LL)
        return T_Viewport::PixelLimit;
    if (v <= -2147483647LL)
        return -T_Viewport::PixelLimit;
    return int(v);
}
} // namespace ViewportPixels

// Rounds half to even and keeps the result within +-T_Viewport::PixelLimit;
// not-a-number gives 0.
inline int RoundPixel(double q)
{
    if (q != q)
        return 0;
    if (q >= 2147483647.0)
        return T_Viewport::PixelLimit;
    if (q <= -2147483647.0)
        return -T_Viewport::PixelLimit;
    // Adding and taking away 1.5 * 2^52 leaves q rounded to an integer in
    // the default rounding mode, halves to the even neighbour; exact for
    // |q| < 2^51 and far cheaper than floor and fmod.
    constexpr double shifter = 6755399441055744.0;
    return ViewportPixels::ClampPixel((long long)((q + shifter) - shifter));
}

inline TRect T_Viewport::Clip() const
{
    return Canvas ? Canvas->ClipRect() : TRect{};
}

inline int T_Viewport::MToPixelX(double X) const
{
    return RoundPixel(X / PixelSizeX);
}

inline int T_Viewport::MToPixelY(double Y) const
{
    return RoundPixel(Y / PixelSizeY);
}

inline int T_Viewport::t2vx(double x) const
{
    const long long p = MToPixelX((x - minx) / K());
    return ViewportPixels::ClampPixel(Cfg.DirectionX ? p : Clip().Bottom - p);
}

inline int T_Viewport::t2vy(double y) const
{
    const long long p = MToPixelY((y - miny) / K());
    return ViewportPixels::ClampPixel(Cfg.DirectionY ? Clip().Right - p : p);
}

// t2vx and t2vy for a drawing that converts many points: what they read of
// the viewport, the canvas and the settings is read once, and every point
// lands on the pixel they give. Valid while the window, zoom, scale, pixel
// sizes, canvas size and axis directions stay as they were when it was made.
class TPixelTransform {
public:
    explicit TPixelTransform(const T_Viewport& V)
        : minx_(V.minx)
        , miny_(V.miny)
        , k_(V.Scale * V.EnlargeFactor)
        , sizeX_(V.PixelSizeX)
        , sizeY_(V.PixelSizeY)
        , bottom_(V.Canvas ? V.Canvas->ClipRect().Bottom : 0)
        , right_(V.Canvas ? V.Canvas->ClipRect().Right : 0)
        , upX_(Cfg.DirectionX)
        , leftY_(Cfg.DirectionY)
    {
        // Within these bounds no step of either quotient overflows or
        // loses precision to underflow, so both stay within a few units in
        // the last place of the true value.
        const auto sane = [](double v) { return v > 1e-100 && v < 1e100; };
        if (sane(k_) && sane(sizeX_))
            invX_ = 1 / (k_ * sizeX_);
        if (sane(k_) && sane(sizeY_))
            invY_ = 1 / (k_ * sizeY_);
    }

    int X(double x) const
    {
        const long long p = Pixel(x - minx_, sizeX_, invX_);
        return ViewportPixels::ClampPixel(upX_ ? p : bottom_ - p);
    }
    int Y(double y) const
    {
        const long long p = Pixel(y - miny_, sizeY_, invY_);
        return ViewportPixels::ClampPixel(leftY_ ? right_ - p : p);
    }

    // The canvas point (column, row) of the terrain point (x, y):
    // QPoint(Y(y), X(x)), both converted at once where the processor can.
    QPoint Point(double x, double y) const
    {
        int column, row;
        PointOf(x, y, column, row);
        return QPoint(column, row);
    }

    // The same as two numbers, which a loop over many points keeps in
    // registers (a QPoint put together from its halves would go through
    // memory, and the processor stalls reading it back whole).
    void PointOf(double x, double y, int& Column, int& Row) const
    {
#if defined(__SSE2__)
        // The same steps as Pixel on both coordinates side by side.
        const __m128d d = _mm_sub_pd(_mm_set_pd(y, x), _mm_set_pd(miny_, minx_));
        const __m128d a = _mm_mul_pd(d, _mm_set_pd(invY_, invX_));
        const __m128d shifter = _mm_set1_pd(6755399441055744.0);
        const __m128d n = _mm_sub_pd(_mm_add_pd(a, shifter), shifter);
        const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
        const __m128d absA = _mm_and_pd(a, magnitude);
        const __m128d margin = _mm_sub_pd(_mm_set1_pd(0.5), _mm_and_pd(_mm_sub_pd(a, n), magnitude));
        const __m128d ok = _mm_and_pd(_mm_cmplt_pd(absA, _mm_set1_pd(1073741824.0)),
                                      _mm_cmpgt_pd(margin, _mm_mul_pd(absA, _mm_set1_pd(4e-15))));
        if (_mm_movemask_pd(ok) == 3) [[likely]] {
            const __m128i p = _mm_cvttpd_epi32(n);
            const long long px = _mm_cvtsi128_si32(p), py = _mm_cvtsi128_si32(_mm_srli_si128(p, 4));
            Column = ViewportPixels::ClampPixel(leftY_ ? right_ - py : py);
            Row = ViewportPixels::ClampPixel(upX_ ? px : bottom_ - px);
            return;
        }
#endif
        Column = Y(y);
        Row = X(x);
    }

private:
    // RoundPixel(D / k / Size), as MToPixelX and MToPixelY round it. The
    // product by the reciprocal is within 1e-15 of it relatively (each of
    // the two ways rounds three or two times), so unless it lies that close
    // to a half pixel, both round to the same whole pixel; only those few
    // points pay for the two divisions.
    int Pixel(double D, double Size, double Inverse) const
    {
        const double a = D * Inverse;
        if (std::fabs(a) < 1073741824.0) { // false for NaN, so without a reciprocal
            constexpr double shifter = 6755399441055744.0;
            const double n = (a + shifter) - shifter;
            if (0.5 - std::fabs(a - n) > std::fabs(a) * 4e-15)
                return int(n);
        }
        return RoundPixel(D / k_ / Size);
    }

    double minx_, miny_, k_, sizeX_, sizeY_;
    // Not a number: no reciprocal, the quotients are taken.
    double invX_ = std::numeric_limits<double>::quiet_NaN();
    double invY_ = std::numeric_limits<double>::quiet_NaN();
    long long bottom_, right_;
    bool upX_, leftY_;
};
