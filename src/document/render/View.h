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
    // The black pen of the grids, 0.13 mm of paper wide; the cross grids
    // never go below one pixel.
    void PushGridPen(bool notXor, bool AtLeastOnePixel = true);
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
