/*
 * Draws the print preview into an off-screen image: the map at print scale under either the turned
 * frame of one page or a grid of page cells. RedrawPreview makes the whole picture and recomputes
 * the page grid, on which the frame, the cells and the terrain size of a page depend. The mouse
 * methods move the frame or choose cells by inverting pixels, so a second drawing with the same
 * grid and origin erases the first. The origin is shared with the print commands through
 * PrintOriginX and PrintOriginY.
 */
#include "print/PrintPreview.h"

#include "document/Globals.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Transform.h"
#include "platform/UserPrompt.h"
#include "print/Printer.h"

#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The screen's resolution, as the main window's viewport has it.
double ScreenPpi(double PixelSize)
{
    // PixelSize is in metres: 0.000254 gives 100 pixels per inch. Without a usable size 96 is
    // taken.
    return PixelSize > 0 ? 0.0254 / PixelSize : 96;
}

} // namespace

TPrintPreview::TPrintPreview(TPrintOptions& Options) : opt_(Options)
{
    const double ppiX = MapViewport ? ScreenPpi(MapViewport->PixelSizeX) : 96;
    const double ppiY = MapViewport ? ScreenPpi(MapViewport->PixelSizeY) : 96;
    viewport_ = std::make_unique<T_Viewport>(ppiX, ppiY, clWhite);
    // Comes after the viewport is made, since SetSize uses it, and gives the canvas an image from
    // the start.
    SetSize(1, 1);
}

TPrintPreview::~TPrintPreview()
{
    viewport_->Canvas = nullptr;
    canvas_.SetDevice(nullptr);
}

void TPrintPreview::SetSize(int Width, int Height)
{
    Width = std::max(Width, 1);
    Height = std::max(Height, 1);
    if (image_.width() == Width && image_.height() == Height)
        return;
    // The canvas lets go of the old image before it is replaced. The new one stays white until
    // RedrawPreview.
    canvas_.SetDevice(nullptr);
    image_ = QImage(Width, Height, QImage::Format_RGB32);
    image_.fill(Qt::white);
    canvas_.SetDevice(&image_);
    viewport_->Canvas = &canvas_;
    viewport_->Resize();
}

void TPrintPreview::TakeMapWindow()
{
    if (!MapViewport)
        return;
    viewport_->SetWindow(MapViewport->minx, MapViewport->miny, MapViewport->EnlargeFactor);
}

bool TPrintPreview::RedrawPreview()
{
    int scale = 0;
    if (!PrintScale(opt_, scale)) {
        ShowError(NaturalNumberMessage);
        return false;
    }
    T_Viewport& v = *viewport_;
    v.Scale = scale;
    v.Resize();
    v.Clear();
    if (MapObjects)
        MapObjects->DrawObjects(v, false);
    if (DrawBorder)
        DrawBorder(v);
    // Needs the scale and size set above, and reads the typed origin before the frame is drawn
    // from it.
    ComputePageGrid();
    if (opt_.PageMode)
        DrawPageFrame();
    else
        DrawPageGrid();
    if (opt_.Numbers)
        DrawPageNumbers();
    if (!opt_.PageMode)
        for (const QString& t : selected_) {
            const int n = t.toInt();
            DrawSelected(CellColumn(grid_, n), CellRow(grid_, n));
        }
    if (opt_.Grid)
        v.DrawGrid(Cfg.GridStep, Cfg.GridDim);
    if (opt_.Grid65)
        v.DrawGrid65(0, 0, 0);
    return true;
}

bool TPrintPreview::ReadOrigin()
{
    // Both texts must be readable before either coordinate is stored, so a half-typed field leaves
    // the last origin whole.
    double x = 0, y = 0;
    if (!ReadRealNumber(opt_.XText, x, false) || !ReadRealNumber(opt_.YText, y, false))
        return false;
    PrintOriginX = x;
    PrintOriginY = y;
    return true;
}

void TPrintPreview::ComputePageGrid()
{
    QPrinter& printer = Printer();
    const double lpx = printer.logicalDpiX(), lpy = printer.logicalDpiY();
    const bool portrait = printer.pageLayout().orientation() == QPageLayout::Portrait;
    const double E = viewport_->EnlargeFactor;
    const double ppiW = portrait ? lpx : lpy, ppiH = portrait ? lpy : lpx;
    // Printer pixels become metres, then preview pixels: 4800 at 600 per inch are 8 inches or
    // 0.2032 m. Doubling the enlargement factor halves the cell.
    grid_.PagePixelWidth = viewport_->MToPixelX(printer.width() * 0.0254 / (E * ppiW));
    grid_.PagePixelHeight = viewport_->MToPixelX(printer.height() * 0.0254 / (E * ppiH));
    if (grid_.PagePixelWidth <= 0)
        grid_.PagePixelWidth = 1;
    if (grid_.PagePixelHeight <= 0)
        grid_.PagePixelHeight = 1;
    ReadOrigin();
    const TRect clip = canvas_.ClipRect();
    // The extra cell covers the remainder at the edge: 800 pixels with cells of 150 give 5 + 1 = 6
    // columns.
    grid_.PageColumns = std::abs(clip.Width()) / grid_.PagePixelWidth + 1;
    grid_.PageRows = std::abs(clip.Height()) / grid_.PagePixelHeight + 1;
}

// Measured from the cell's whole pixels, so it holds only for the zoom and scale at which
// ComputePageGrid last ran.
double TPrintPreview::PageTerrainHeight() const
{
    return viewport_->v2t(grid_.PagePixelHeight);
}

double TPrintPreview::PageTerrainWidth() const
{
    return viewport_->v2t(grid_.PagePixelWidth);
}

bool TPrintPreview::FramePolygon(QPolygon& Polygon) const
{
    double a = 0;
    if (!PrintRotation(opt_, a))
        return false;
    // The print turns the map by a about the origin under a page that lies
    // square; on the map the page is therefore turned by -a.
    const double v = PageTerrainHeight(), u = PageTerrainWidth();
    // The first corner is the print origin, which the turn leaves in place; LeftDown takes its
    // drag offsets from it. Screen x comes from terrain Y, screen y from terrain X.
    const double corners[4][2] = {{0, 0}, {0, u}, {v, u}, {v, 0}};
    Polygon.clear();
    for (const auto& c : corners) {
        double x = PrintOriginX + c[0], y = PrintOriginY + c[1];
        RotatePoint(x, y, -a, PrintOriginX, PrintOriginY);
        Polygon << QPoint(viewport_->t2vy(y), viewport_->t2vx(x));
    }
    return true;
}

bool TPrintPreview::DrawPageFrame()
{
    QPolygon polygon;
    if (!FramePolygon(polygon)) {
        ShowError(BadRealNumberMessage());
        return false;
    }
    const TPen pen = canvas_.Pen;
    const TBrush brush = canvas_.Brush;
    // Black in not-XOR inverts what lies beneath. MouseMove draws the frame a second time to erase
    // it, which works only while origin, rotation and grid are unchanged.
    canvas_.Pen = TPen{clBlack, 1, psSolid, pmNotXor};
    canvas_.Brush = TBrush{clBlack, bsSolid};
    if (QPainter* p = canvas_.ShapePainter()) {
        // The outline is left to the fill: drawn twice in not-XOR it would
        // cancel out on the edges.
        p->save();
        p->setPen(Qt::NoPen);
        p->drawPolygon(polygon);
        p->restore();
    }
    canvas_.Pen = pen;
    canvas_.Brush = brush;
    return true;
}

void TPrintPreview::DrawPageGrid()
{
    const TPen pen = canvas_.Pen;
    canvas_.Pen = TPen{clBlack, 1, psSolid, pmCopy};
    const int W = grid_.PagePixelWidth, H = grid_.PagePixelHeight;
    for (int i = 1; i <= grid_.PageRows; ++i) {
        canvas_.MoveTo(0, i * H);
        canvas_.LineTo(grid_.PageColumns * W, i * H);
    }
    for (int j = 1; j <= grid_.PageColumns; ++j) {
        canvas_.MoveTo(j * W, 0);
        canvas_.LineTo(j * W, grid_.PageRows * H);
    }
    canvas_.Pen = pen;
}

void TPrintPreview::DrawPageNumbers()
{
    QPainter* p = canvas_.Painter();
    if (!p)
        return;
    p->save();
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->setFont(QFont());
    p->setPen(Qt::black);
    const int ascent = p->fontMetrics().ascent();
    // Shown numbers start at 1, those in selected_ at 0: with 6 columns, row 1 and column 2 is
    // cell 8, shown as 9.
    for (int r = 0; r < grid_.PageRows; ++r)
        for (int c = 0; c < grid_.PageColumns; ++c)
            p->drawText(c * grid_.PagePixelWidth + 2, r * grid_.PagePixelHeight + ascent + 1,
                        QString::number(r * grid_.PageColumns + c + 1));
    p->restore();
}

// Inverts one cell, so a second call puts its pixels back. The caller must keep selected_ in step
// with the picture.
void TPrintPreview::DrawSelected(int Col, int Row)
{
    const TPen pen = canvas_.Pen;
    const TBrush brush = canvas_.Brush;
    canvas_.Pen = TPen{clBlack, 1, psSolid, pmNotXor};
    canvas_.Brush = TBrush{clBlack, bsSolid};
    if (QPainter* p = canvas_.ShapePainter()) {
        p->save();
        p->setPen(Qt::NoPen);
        p->drawRect(Col * grid_.PagePixelWidth, Row * grid_.PagePixelHeight, grid_.PagePixelWidth,
                    grid_.PagePixelHeight);
        p->restore();
    }
    canvas_.Pen = pen;
    canvas_.Brush = brush;
}

void TPrintPreview::ClearSelection()
{
    for (const QString& t : selected_) {
        const int n = t.toInt();
        DrawSelected(CellColumn(grid_, n), CellRow(grid_, n));
    }
    selected_.clear();
}

namespace {

void AddSorted(QStringList& List, const QString& Item)
{
    // Order is by text, so 10 stands before 2. Duplicates are not caught here; LeftDown checks for
    // them itself.
    List.insert(std::lower_bound(List.begin(), List.end(), Item), Item);
}

} // namespace

void TPrintPreview::LeftDown(int X, int Y, bool Shift)
{
    const T_Viewport& v = *viewport_;
    const double tx = v.v2tx(Y), ty = v.v2ty(X);
    if (!(tx > v.minx && tx < v.maxx && ty > v.miny && ty < v.maxy))
        return;
    if (opt_.PageMode) {
        QPolygon polygon;
        if (!FramePolygon(polygon))
            return;
        const QRect box = polygon.boundingRect();
        if (X > box.left() && X < box.right() && Y > box.top() && Y < box.bottom()) {
            DraggingFrame = true;
            // The offsets keep the grabbed point under the pointer: with the origin at pixel (200,
            // 500), a press at (230, 460) gives 30 and 40, and moving to (240, 450) puts the
            // origin at (210, 490).
            DragOffsetX = X - polygon[0].x();
            DragOffsetY = polygon[0].y() - Y;
        }
        return;
    }
    if (!Shift)
        ClearSelection();
    SelectStartCol = X / grid_.PagePixelWidth;
    SelectStartRow = Y / grid_.PagePixelHeight;
    const QString cell = QString::number(SelectStartRow * grid_.PageColumns + SelectStartCol);
    // A cell already chosen is left alone, since inverting it again would make it look unchosen.
    if (!selected_.contains(cell)) {
        AddSorted(selected_, cell);
        DrawSelected(SelectStartCol, SelectStartRow);
    }
}

bool TPrintPreview::MouseMove(int X, int Y, bool LeftHeld, bool Shift)
{
    const T_Viewport& v = *viewport_;
    const double tx = v.v2tx(Y), ty = v.v2ty(X);
    if (!(tx > v.minx && tx < v.maxx && ty > v.miny && ty < v.maxy))
        return false;
    if (DraggingFrame) {
        // Erases the frame at the old origin, so it must come before the origin changes.
        DrawPageFrame();
        PrintOriginX = v.v2tx(Y + DragOffsetY);
        PrintOriginY = v.v2ty(X - DragOffsetX);
        DrawPageFrame();
        // ComputePageGrid reads the origin back from these texts; without them the next redraw
        // would undo the move.
        opt_.XText = QString::asprintf("%.2f", PrintOriginX);
        opt_.YText = QString::asprintf("%.2f", PrintOriginY);
        return true;
    }
    if (!opt_.PageMode && LeftHeld && !Shift) {
        // The block is rebuilt at each move, from the cell first pressed to the pointer; a pointer
        // above or left of that cell leaves nothing chosen.
        ClearSelection();
        const int endRow = Y / grid_.PagePixelHeight, endCol = X / grid_.PagePixelWidth;
        for (int r = SelectStartRow; r <= endRow; ++r)
            for (int c = SelectStartCol; c <= endCol; ++c) {
                AddSorted(selected_, QString::number(r * grid_.PageColumns + c));
                DrawSelected(c, r);
            }
    }
    return false;
}

void TPrintPreview::PanBy(int DX, int DY)
{
    T_Viewport& v = *viewport_;
    // The drag as a terrain vector, taken before the window moves. Subtracting it lets the map
    // follow the pointer.
    const double dx = v.v2tx(DY) - v.v2tx(0), dy = v.v2ty(DX) - v.v2ty(0);
    v.SetWindow(v.minx - dx, v.miny - dy, v.EnlargeFactor);
}

void TPrintPreview::ZoomIn()
{
    // Brings origin and page size up to date for centring on the page: origin 1000 and height 200
    // give 1100. The grid still has the old zoom's cells until it is computed again.
    ComputePageGrid();
    viewport_->CenterAt(PrintOriginX + PageTerrainHeight() / 2, PrintOriginY + PageTerrainWidth() / 2);
    viewport_->Zoom(0.5);
}

void TPrintPreview::ZoomOut()
{
    ComputePageGrid();
    viewport_->CenterAt(PrintOriginX + PageTerrainHeight() / 2, PrintOriginY + PageTerrainWidth() / 2);
    viewport_->Zoom(2);
}

void TPrintPreview::ZoomAll()
{
    viewport_->SetAllObjects(false);
    ComputePageGrid();
    // An empty map has no extents: the origin stays where it is.
    double x1 = 1e37, y1 = 1e37, x2 = -1e37, y2 = -1e37;
    viewport_->GetMaxViewport(x1, y1, x2, y2, false);
    if (x1 > 5e36 || y1 > 5e36 || x2 < x1 || y2 < y1)
        return;
    // Centres the page on the map: extents 1000 to 1400 and a page height of 300 give 1050. The
    // ComputePageGrid below carries the texts into the print origin.
    opt_.XText = QString::asprintf("%.2f", (x1 + x2) / 2 - PageTerrainHeight() / 2);
    opt_.YText = QString::asprintf("%.2f", (y1 + y2) / 2 - PageTerrainWidth() / 2);
    ComputePageGrid();
}

void TPrintPreview::Zoom111()
{
    viewport_->SetWindow(viewport_->minx, viewport_->miny, 1);
}

void TPrintPreview::Wheel(int WheelDelta, int X, int Y)
{
    if (Cfg.ZoomDirection)
        WheelDelta = -WheelDelta;
    // A delta of 120 gives 1.24, and -120 gives 0.76; at -500 or less the factor is not positive
    // and the turn is ignored.
    const double factor = 1 + WheelDelta / 500.0;
    if (!(factor > 0))
        return;
    viewport_->ZoomAt(factor, viewport_->v2tx(Y), viewport_->v2ty(X));
}

void TPrintPreview::Pan(int Tag)
{
    T_Viewport& v = *viewport_;
    // One step is 1/200 of the window, 2 m when it spans 400 m. Tags 1 and 3 move it along X, 2
    // and 4 along Y.
    const double sx = (v.maxx - v.minx) / 200, sy = (v.maxy - v.miny) / 200;
    switch (Tag) {
    case 1:
        v.SetWindow(v.minx - sx, v.miny, v.EnlargeFactor);
        break;
    case 2:
        v.SetWindow(v.minx, v.miny - sy, v.EnlargeFactor);
        break;
    case 3:
        v.SetWindow(v.minx + sx, v.miny, v.EnlargeFactor);
        break;
    case 4:
        v.SetWindow(v.minx, v.miny + sy, v.EnlargeFactor);
        break;
    default:
        break;
    }
}

QString TPrintPreview::ExtentText() const
{
    const double v = PageTerrainHeight(), u = PageTerrainWidth();
    return QString::asprintf("Min: (%0.2f ; %0.2f)", PrintOriginX, PrintOriginY)
           + QString::asprintf("  Max: (%0.2f ; %0.2f)", PrintOriginX + v, PrintOriginY + u);
}

std::unique_ptr<T_Line> TPrintPreview::RangeFrame() const
{
    double a = 0;
    if (!PrintRotation(opt_, a))
        return nullptr;
    const double v = PageTerrainHeight(), u = PageTerrainWidth();
    const double X0 = PrintOriginX, Y0 = PrintOriginY;
    auto line = std::make_unique<T_Line>(X0, Y0, 0, TColor(255), 0, 0);
    // The first corner is repeated to close the line, which is turned by -a as in FramePolygon.
    const double corners[5][2] = {{X0, Y0}, {X0, Y0 + u}, {X0 + v, Y0 + u}, {X0 + v, Y0}, {X0, Y0}};
    for (const auto& c : corners) {
        double x = c[0], y = c[1];
        RotatePoint(x, y, -a, X0, Y0);
        line->AddPoint(x, y);
    }
    return line;
}
