/*
 * Paints strokes into a raster's picture and repeats them on the Paper canvas. Pressing the left
 * button picks the raster, the first pixel and the pixel value; each move then writes a line from
 * the last pixel to the new one, and the release puts the canvas pen back and redraws the map.
 * Between strokes a move only shifts the circle cursor. The handlers share PaintRaster, Painting
 * and lastPixel, so a move paints only after a press that found a raster.
 */
#include "raster/edit/window/MMazanie.h"

#include "document/Globals.h"
#include "document/Tobjlist.h"
#include "document/render/View.h"
#include "raster/Bitmap.h"
#include "raster/TBmap.h"
#include "raster/edit/RasterEdit.h"
#include "ui/picking/Cursors.h"
#include "ui/MapWindow.h"
#include "ui/buttons/SpeedButton.h"
#include "ui/picking/PickServices.h"
#include "ui/WindowHelpers.h"

#include <QPainter>
#include <cmath>
#include <optional>

T_BitMap* PaintRaster = nullptr;
bool Painting = false;
// True from a left press to its release even if no raster was hit, whereas Painting needs a
// raster. The difference keeps the circle hidden during a press that missed.
bool PaintButtonDown = false;
TColor PaintPenColor = 0xFFFFFF;
int PaintPenWidth = 1;
double PaintPenFactor = 1;

namespace {

// The circle now on the canvas; an X of -1 means there is none to remove.
int cursorX = -1, cursorY = -1, cursorR = -1;
// The canvas pen from before the stroke, held only until the button is released.
std::optional<TPen> savedPen;
// The raster pixel the stroke has reached and the value it paints.
QPoint lastPixel;
std::uint32_t penValue = 0;

bool IsWhite(TColor c)
{
    return (c & 0xFFFFFFu) == 0xFFFFFFu;
}

void UpdatePaper()
{
    if (MainForm && MainForm->Paper)
        MainForm->Paper->update();
}

// The raster pixel under a Paper pixel, counted from the raster's corner
// towards its far sides (negative or past the picture off the raster, so a
// stroke that leaves the raster is cut at its edge, not mirrored back).
QPoint PixelAt(const T_BitMap& Raster, int X, int Y)
{
    const TBitmap* b = Raster.IBitmap;
    if (!MapViewport || !b || Raster.Szer == 0 || Raster.Wys == 0)
        return QPoint(0, 0);
    // Screen X runs along terrain Y and screen Y along terrain X, hence the crossed axes; the
    // signs make distances into the raster positive. With 1000 columns over 500 m, a point 20.3 m
    // in gives 40.6, so column 40.
    const double sy = Cfg.DirectionY ? -1 : 1, sx = Cfg.DirectionX ? -1 : 1;
    const double col = b->Width() / Raster.Szer * sy * (MapViewport->v2ty(X) - Raster.Y);
    const double row = b->Height() / Raster.Wys * sx * (Raster.X - MapViewport->v2tx(Y));
    // Flooring turns -0.4 into -1, still off the picture, where a plain cast would give 0. The
    // limits come before the cast because converting a value beyond int's range is undefined.
    auto clampInt = [](double v) { return int(std::clamp(std::floor(v), -1e9, 1e9)); };
    return QPoint(clampInt(col), clampInt(row));
}

void ComputePenWidth()
{
    const TBitmap* b = PaintRaster ? PaintRaster->IBitmap : nullptr;
    // With 2000 rows over 500 m, a pen of 1 m is 4 pixels wide. On a coarse picture it is still
    // one pixel, and without a usable raster the previous width stays.
    if (b && PaintRaster->Wys > 0)
        PaintPenWidth = std::max(1, int(std::nearbyint(b->Height() / PaintRaster->Wys * PaintPenFactor)));
}

// The pen's width on the screen, at least one pixel.
int ScreenWidth()
{
    const TBitmap* b = PaintRaster ? PaintRaster->IBitmap : nullptr;
    if (!b || b->Height() <= 0 || !MapViewport || MapViewport->v2t(1) <= 0)
        return 1;
    // The reverse way: 4 raster pixels of 0.25 m make 1 m, which is 2 screen pixels when each
    // covers 0.5 m.
    return std::max(1, int(std::nearbyint(PaintRaster->Wys / b->Height() * PaintPenWidth / MapViewport->v2t(1))));
}

} // namespace

T_BitMap* FindPaintRaster(int X, int Y)
{
    if (!MapObjects || !MapViewport)
        return nullptr;
    T_BitMap* found = nullptr;
    // Walks from the end of the list; the first hit is kept unless a selected raster under the
    // same point follows it.
    for (int i = MapObjects->Count() - 1; i >= 0; --i) {
        T_Node* node = MapObjects->GetItems(i);
        if (node->TypeTag() != otBitMap || !node->Editable() || !node->Selection(*MapViewport, X, Y))
            continue;
        if (!found || node->Selected)
            found = static_cast<T_BitMap*>(node);
    }
    return found;
}

void DrawPenCursor(int X, int Y, int R)
{
    TCanvas* c = MapViewport ? MapViewport->Canvas : nullptr;
    if (!c)
        return;
    {
        TViewportStateGuard guard(*MapViewport, TViewportStateGuard::Pen);
        c->Pen.Color = RGBColor(255, 0, 255);
        // Drawing the same circle twice in this mode restores the canvas, so the old one is
        // removed by repeating it with its stored centre and radius.
        c->Pen.Mode = pmNotXor;
        c->Pen.Width = 1;
        c->Pen.Style = psSolid;
        auto circle = [c](int x, int y, int r) {
            if (QPainter* p = c->Painter()) {
                p->save();
                p->setBrush(Qt::NoBrush);
                p->drawEllipse(QRect(QPoint(x - r, y - r), QPoint(x + r, y + r)));
                p->restore();
            }
        };
        // After a viewport change the old circle is taken as gone, and repeating it would draw one
        // instead of removing it.
        if (cursorX != -1 && !MapViewport->ViewportChanged)
            circle(cursorX, cursorY, cursorR);
        if (R != -1)
            circle(X, Y, R);
        cursorX = X;
        cursorY = Y;
        cursorR = R;
    }
    MapViewport->ViewportChanged = false;
    UpdatePaper();
}

void RasterPaintMouseDown(int X, int Y, Qt::MouseButton Button)
{
    if (Button != Qt::LeftButton)
        return;
    if (!IsWhite(PaintPenColor))
        PaintPenColor = ActiveColor;
    // The circle has to go before the stroke alters the canvas beneath it, or repeating it would
    // no longer restore what was there.
    DrawPenCursor(-1, -1, -1);
    PaintButtonDown = true;
    PaintRaster = FindPaintRaster(X, Y);
    if (!PaintRaster || !PaintRaster->IBitmap)
        return;
    Painting = true;
    ComputePenWidth();
    lastPixel = PixelAt(*PaintRaster, X, Y);
    // Found once per press and reused by each move of the stroke.
    penValue = NearestPixelValue(*PaintRaster->IBitmap,
                                 qRgb(ColorRed(PaintPenColor), ColorGreen(PaintPenColor), ColorBlue(PaintPenColor)));
    if (TCanvas* c = MapViewport ? MapViewport->Canvas : nullptr) {
        savedPen = c->Pen;
        c->MoveTo(X, Y);
        c->Pen.Color = PaintPenColor;
        c->Pen.Mode = pmCopy;
    }
}

void RasterPaintMouseMove(int X, int Y)
{
    // Looked up afresh at every move between strokes: a raster kept from
    // an earlier move may have left the map since (undo, delete).
    if (!Painting)
        PaintRaster = FindPaintRaster(X, Y);
    if (!PaintRaster || !PaintRaster->IBitmap)
        return;
    ComputePenWidth();
    const int w = ScreenWidth();
    if (Painting) {
        const QPoint p = PixelAt(*PaintRaster, X, Y);
        // Moves may arrive several pixels apart, so joining them with a line leaves no gaps in the
        // stroke.
        PaintPixelLine(*PaintRaster->IBitmap, lastPixel, p, PaintPenWidth, penValue);
        lastPixel = p;
        PaintRaster->BitmapChanged = true;
        MapModified = true;
        if (TCanvas* c = MapViewport ? MapViewport->Canvas : nullptr) {
            c->Pen.Width = w;
            c->LineTo(X, Y);
        }
        UpdatePaper();
    } else if (!PaintButtonDown) {
        DrawPenCursor(X, Y, w / 2);
    }
}

void RasterPaintMouseUp(Qt::MouseButton Button)
{
    if (Button != Qt::LeftButton)
        return;
    Painting = false;
    PaintButtonDown = false;
    if (savedPen && MapViewport && MapViewport->Canvas)
        MapViewport->Canvas->Pen = *savedPen;
    // Emptied so that a release without a stroke cannot bring back an outdated pen.
    savedPen.reset();
    if (PaintRaster) {
        PaintRaster->BitmapChanged = true;
        PaintRaster = nullptr;
        if (MainForm)
            MainForm->ValidateObjects();
    }
}

void StartRasterPaint(bool Erase)
{
    PaintPenColor = Erase ? 0xFFFFFF : ActiveColor;
    SelectArrowTool();
    SetToolMode(tmRasterPaint);
    if (MainForm)
        MainForm->SetPaperCursor(crCross);
}

void InstallRasterPaintTool()
{
    ToolRoutines()[tmRasterPaint] = {
        [](int X, int Y, Qt::MouseButton Button, TShiftState) { RasterPaintMouseDown(X, Y, Button); },
        [](int X, int Y, TShiftState) { RasterPaintMouseMove(X, Y); },
        [](int X, int Y, Qt::MouseButton Button) {
            (void)X;
            (void)Y;
            RasterPaintMouseUp(Button);
        },
        nullptr};
}

void ResetRasterPaint()
{
    PaintRaster = nullptr;
    Painting = false;
    PaintButtonDown = false;
    PaintPenColor = 0xFFFFFF;
    PaintPenWidth = 1;
    PaintPenFactor = 1;
    cursorX = cursorY = cursorR = -1;
    savedPen.reset();
}
