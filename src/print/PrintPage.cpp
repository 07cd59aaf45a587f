/*
 * Carries out the print commands: one page at the print origin, or chosen cells of the preview's
 * page grid. Both build a viewport from the printer's calibrated resolution and the print scale,
 * start a job, lay the viewport's window over the printable page and draw. The vector print draws
 * the map objects onto the job's canvas, while the other types hand the page to the raster print
 * together with the grids. Corner marks go over either kind of page, the file name only over the
 * single one.
 */
#include "print/PrintPage.h"

#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/objects/Tnode.h"
#include "document/Progress.h"
#include "document/Tobjlist.h"
#include "document/Transform.h"
#include "document/render/Canvas.h"
#include "document/render/View.h"
#include "platform/DecimalSeparator.h"
#include "platform/NumberMessage.h"
#include "platform/UserPrompt.h"
#include "print/Printer.h"
#include "print/RasterPrint.h"

#include <QLocale>
#include <QPrinter>
#include <cmath>
#include <limits>
#include <vector>

double PrintOriginX = 0;
double PrintOriginY = 0;

bool ReadNaturalNumber(const QString& Text, int& Value)
{
    // Nine digits reach at most 999999999, which fits an int, so toInt cannot overflow. Value
    // changes only on success: 007 gives 7, while 0 is refused.
    if (Text.isEmpty() || Text.size() > 9)
        return false;
    for (QChar c : Text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    const int v = Text.toInt();
    if (v <= 0)
        return false;
    Value = v;
    return true;
}

bool ReadRealNumber(const QString& Text, double& Value, bool EmptyIsZero)
{
    QString t = Text.trimmed();
    if (t.isEmpty() && EmptyIsZero) {
        Value = 0;
        return true;
    }
    return ReadTypedReal(t, Value);
}

bool PrintScale(const TPrintOptions& Options, int& Scale)
{
    if (!Options.CustomScale) {
        Scale = MapViewport ? MapViewport->Scale : 500;
        return Scale > 0;
    }
    return ReadNaturalNumber(Options.CustomScaleText, Scale);
}

bool PrintRotation(const TPrintOptions& Options, double& Radians)
{
    double grads = 0;
    if (!ReadRealNumber(Options.RotationText, grads, true))
        return false;
    // Zero grads stays exactly 0, because PrintPage compares the angle with 0 to choose the
    // unturned drawing. 100 grads, a right angle, becomes about 1.5708.
    Radians = grads == 0 ? 0 : AngleToRadians(1, grads);
    return true;
}

void PrinterCalibration(bool Landscape, double& fx, double& fy)
{
    fx = fy = 1;
    if (!Cfg.UsePrinterCalib)
        return;
    // The factors belong to the paper's axes, so a sheet printed sideways exchanges them: with X
    // 1.01 and Y 0.99, landscape gives fx 0.99 and fy 1.01.
    fx = Landscape ? Cfg.PrinterCalibY : Cfg.PrinterCalibX;
    fy = Landscape ? Cfg.PrinterCalibX : Cfg.PrinterCalibY;
}

// Keeps minx and miny and moves only the far corner, so SetWindow must have placed the lower
// corner first. Terrain X runs along pixel rows and Y along columns, hence the page height goes
// with v2tx and the width with v2ty.
void SetPageWindow(T_Viewport& Viewport, int PageWidth, int PageHeight)
{
    // The far row and column of the page lie where the axis directions put
    // them.
    const double maxx = Viewport.v2tx(Cfg.DirectionX ? PageHeight : 0);
    const double maxy = Viewport.v2ty(Cfg.DirectionY ? 0 : PageWidth);
    Viewport.SetTerrain(Viewport.minx, Viewport.miny, maxx, maxy);
}

void DrawCornerMarks(TCanvas& Canvas, int W, int H)
{
    const TPen saved = Canvas.Pen;
    Canvas.Pen = TPen{clBlack, 1, psSolid, pmCopy};
    // Three points each: arm end, corner, arm end. On a 1000 x 1400 page the last mark runs (999,
    // 1368), (999, 1399), (968, 1399).
    const int marks[4][6] = {{1, 32, 1, 1, 32, 1},
                             {1, H - 32, 1, H - 1, 32, H - 1},
                             {W - 32, 1, W - 1, 1, W - 1, 32},
                             {W - 1, H - 32, W - 1, H - 1, W - 32, H - 1}};
    for (const auto& m : marks) {
        Canvas.MoveTo(m[0], m[1]);
        Canvas.LineTo(m[2], m[3]);
        Canvas.LineTo(m[4], m[5]);
    }
    Canvas.Pen = saved;
}

namespace {

// Print dialog and printer viewport, as far as both print commands share
// them. Null when the command ends here (Result says why).
struct TPrinterSetUp {
    std::unique_ptr<T_Viewport> Viewport;
    TPrintRequest Request;
    TPrintResult Result = TPrintResult::Printed;
};

// AskPrinter false: the print goes to a file of its own, not to the
// printer, so the printer's dialog (which may ask for a file of its own) is
// not shown; the printer's page and resolution still apply.
TPrinterSetUp SetUpPrinterViewport(const TPrintOptions& Options, TPrintRequest Request, bool RoundPixelsPerInch,
                                   bool AskPrinter)
{
    TPrinterSetUp s;
    Request.Copies = 1;
    // Factors of 0 or less would give the viewport no usable resolution. They are replaced in the
    // settings themselves, so the correction lasts beyond this print.
    if (Cfg.PrinterCalibX <= 0)
        Cfg.PrinterCalibX = 1;
    if (Cfg.PrinterCalibY <= 0)
        Cfg.PrinterCalibY = 1;
    if (AskPrinter && !Prompt().PrintDialog(Request)) {
        s.Result = TPrintResult::Cancelled;
        return s;
    }
    s.Request = Request;
    QPrinter& printer = Printer();
    double fx = 1, fy = 1;
    PrinterCalibration(printer.pageLayout().orientation() == QPageLayout::Landscape, fx, fy);
    double vertical = printer.logicalDpiY() * fy;
    double horizontal = printer.logicalDpiX() * fx;
    // The page grid asks for whole pixels per inch, the single page for the exact product: 600 x
    // 1.0013 is 600.78, rounded 601.
    if (RoundPixelsPerInch) {
        vertical = std::round(vertical);
        horizontal = std::round(horizontal);
    }
    int scale = 0;
    if (!PrintScale(Options, scale)) {
        ShowError(NaturalNumberMessage);
        s.Result = TPrintResult::BadScale;
        return s;
    }
    // The vertical resolution comes first, since terrain X runs up the page.
    s.Viewport = std::make_unique<T_Viewport>(vertical, horizontal, clWhite);
    s.Viewport->Scale = scale;
    s.Viewport->EnlargeFactor = 1;
    return s;
}

// Rasters, OLE documents and rich-text notes are not turned with the map.
bool HasUnturnedObjects()
{
    if (!MapObjects)
        return false;
    for (const T_Node* node : *MapObjects) {
        const int tag = node ? node->TypeTag() : -1;
        if (tag == otBitMap || tag == otOle || tag == otRtf)
            return true;
    }
    return false;
}

void DrawFileName(TCanvas& Canvas)
{
    Canvas.Font = Cfg.SymbolNumberFont;
    QPainter* p = Canvas.Painter();
    if (!p)
        return;
    // The text cell's top lies on the page's upper edge; the toolkit
    // writes on the baseline.
    p->save();
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->setPen(ToQColor(Cfg.SymbolNumberFont.Color));
    p->drawText(0, p->fontMetrics().ascent(), MapFileName);
    p->restore();
}

} // namespace

TPrintResult PrintPage(const TPrintOptions& Options, int PrintType)
{
    TPrintRequest request;
    request.PageNumbers = false;
    request.Selection = false;
    TPrinterSetUp s = SetUpPrinterViewport(Options, request, false, PrintType != ptPdf);
    if (!s.Viewport)
        return s.Result;
    T_Viewport& v = *s.Viewport;
    // Everything that can refuse the print is settled before the job
    // starts, so that a refused print costs no sheet.
    double angle = 0;
    if (!PrintRotation(Options, angle)) {
        ShowError(BadRealNumberMessage());
        return TPrintResult::BadRotation;
    }
    const bool vector = PrintType == ptVector;
    // The angle and the object scan are tested before the question, so the user is asked only when
    // a turned vector print really meets such an object.
    if (vector && angle != 0 && HasUnturnedObjects() && !Prompt().AskYesNo(RotatedRasterQuestion))
        return TPrintResult::Cancelled;
    // The PDF print goes to a file of its own.
    std::unique_ptr<TPdfOutput> pdf;
    if (PrintType == ptPdf && !(pdf = TPdfOutput::Ask()))
        return TPrintResult::Cancelled;

    // The bar follows the page's drawing (the bands of a raster print).
    TProgressStep progress(0, 100);
    // Declared after pdf, so it is destroyed first and its target outlives it. Without a PDF it
    // gets a null target.
    TPrintJob job(pdf ? &pdf->Target() : nullptr);
    if (!job.Started())
        return TPrintResult::Failed;
    TCanvas& canvas = job.Canvas();
    const int W = canvas.ClipRect().Width(), H = canvas.ClipRect().Height();
    v.Canvas = &canvas;
    v.SetWindow(PrintOriginX, PrintOriginY, 1);
    SetPageWindow(v, W, H);
    // Grids and rotation travel with this call, which is why the grid drawing further down is
    // limited to the vector print.
    if (!vector) {
        PrintRasterPage(v, canvas, PrintType, Options.Grid, Options.Grid65, angle, PrintOriginX, PrintOriginY);
    } else if (angle != 0 && MapObjects) {
        // The turned print works on a duplicate list, so the nodes handed to RotateObjects are not
        // taken from the map's own list.
        std::unique_ptr<T_Object_List> copy(MapObjects->Duplicate());
        const std::vector<T_Node*> nodes(copy->begin(), copy->end());
        RotateObjects(nodes, false, true, angle, PrintOriginX, PrintOriginY);
        copy->DrawObjects(v, Cfg.mono);
        copy->RemoveList();
    } else if (MapObjects) {
        MapObjects->DrawObjects(v, Cfg.mono);
    }
    if (vector && Options.Grid) {
        if (angle != 0)
            v.DrawRotatedGrid(Cfg.GridStep, Cfg.GridDim, angle, PrintOriginX, PrintOriginY);
        else
            v.DrawGrid(Cfg.GridStep, Cfg.GridDim);
    }
    if (vector && Options.Grid65)
        v.DrawGrid65(angle, PrintOriginX, PrintOriginY);
    if (Options.Corners)
        DrawCornerMarks(canvas, W, H);
    if (Options.Path)
        DrawFileName(canvas);
    // The canvas comes from the job while the viewport lives on in s, so the link is cut before
    // the job ends.
    v.Canvas = nullptr;
    return job.End() ? TPrintResult::Printed : TPrintResult::Failed;
}

namespace {

void PrintGridPage(T_Viewport& v, TCanvas& canvas, const TPrintOptions& Options, const TPageGrid& Grid,
                   const T_Viewport& Preview, int Row, int Col, int PrintType)
{
    const int W = canvas.ClipRect().Width(), H = canvas.ClipRect().Height();
    v.Canvas = &canvas;
    // The lower terrain corner of a cell is its bottom-left pixel, hence Row + 1. With cells 100
    // pixels wide and 140 high, row 1 and column 2 give pixel row 280 and pixel column 200. Grid
    // pages are printed without rotation.
    v.SetWindow(Preview.v2tx((Row + 1) * Grid.PagePixelHeight), Preview.v2ty(Col * Grid.PagePixelWidth), 1);
    SetPageWindow(v, W, H);
    const bool vector = PrintType == ptVector;
    if (!vector)
        PrintRasterPage(v, canvas, PrintType, Options.Grid, Options.Grid65, 0, 0, 0);
    else if (MapObjects)
        MapObjects->DrawObjects(v, Cfg.mono);
    if (vector && Options.Grid)
        v.DrawGrid(Cfg.GridStep, Cfg.GridDim);
    if (vector && Options.Grid65)
        v.DrawGrid65(0, 0, 0);
    if (Options.Corners)
        DrawCornerMarks(canvas, W, H);
    v.Canvas = nullptr;
}

} // namespace

TPrintResult PrintPageGrid(const TPrintOptions& Options, const TPageGrid& Grid, const T_Viewport& Preview,
                           const QStringList& Selected, int PrintType)
{
    const int cells = Grid.PageRows * Grid.PageColumns;
    TPrintRequest request;
    request.PageNumbers = true;
    request.Selection = true;
    // The dialog shows cell n as n + 1.
    request.MinPage = 1;
    request.MaxPage = std::max(cells, 1);
    request.FromPage = 1;
    request.ToPage = request.MaxPage;
    // For a PDF no dialog can change this preset: a selection prints alone, and no selection
    // prints all cells.
    request.PrintRange = Selected.isEmpty() ? TPrintRequest::Range::All : TPrintRequest::Range::Selection;
    TPrinterSetUp s = SetUpPrinterViewport(Options, request, true, PrintType != ptPdf);
    if (!s.Viewport)
        return s.Result;
    if (s.Request.Copies < 1)
        return TPrintResult::Printed;
    std::vector<int> pages;
    switch (s.Request.PrintRange) {
    case TPrintRequest::Range::All:
        for (int n = 0; n < cells; ++n)
            pages.push_back(n);
        break;
    case TPrintRequest::Range::Selection:
        for (const QString& t : Selected) {
            bool ok = false;
            const int n = t.toInt(&ok);
            // Text that is no number, or a cell beyond the grid, is skipped. Pages keep the list's
            // text order, in which 10 comes before 2.
            if (ok && n >= 0 && n < cells)
                pages.push_back(n);
        }
        break;
    case TPrintRequest::Range::Pages:
        // Shown numbers are cut to 1..cells and shifted to zero-based cells: pages 3 to 5 give 2,
        // 3 and 4.
        for (int shown = std::max(s.Request.FromPage, 1); shown <= std::min(s.Request.ToPage, cells); ++shown)
            pages.push_back(shown - 1);
        break;
    }
    // Leaves before a PDF file is asked for or a job started, and keeps the division by
    // pages.size() below from meeting zero.
    if (pages.empty())
        return TPrintResult::Printed;
    // The PDF print puts every cell into the one file chosen.
    std::unique_ptr<TPdfOutput> pdf;
    if (PrintType == ptPdf && !(pdf = TPdfOutput::Ask()))
        return TPrintResult::Cancelled;
    // A printer that writes a file would overwrite its file with every
    // job: there the cells become the pages of one document.
    // The bar follows the pages, and within a page its drawing.
    TProgressStep progress(0, 100);
    const double share = 100.0 / double(pages.size());
    if (pdf || !Printer().outputFileName().isEmpty()) {
        TPrintJob job(pdf ? &pdf->Target() : nullptr);
        if (!job.Started())
            return TPrintResult::Failed;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            // The first cell goes on the page the job starts with, so only later cells ask for a
            // new one.
            if (i > 0 && !job.NewPage())
                return TPrintResult::Failed;
            TProgressStep page(share * double(i), share * double(i + 1));
            PrintGridPage(*s.Viewport, job.Canvas(), Options, Grid, Preview, CellRow(Grid, pages[i]),
                          CellColumn(Grid, pages[i]), PrintType);
        }
        return job.End() ? TPrintResult::Printed : TPrintResult::Failed;
    }
    // One job for each cell: a failure stops the run, but the jobs already ended are not taken
    // back.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const int n = pages[i];
        TPrintJob job;
        if (!job.Started())
            return TPrintResult::Failed;
        TProgressStep page(share * double(i), share * double(i + 1));
        PrintGridPage(*s.Viewport, job.Canvas(), Options, Grid, Preview, CellRow(Grid, n), CellColumn(Grid, n),
                      PrintType);
        if (!job.End())
            return TPrintResult::Failed;
    }
    return TPrintResult::Printed;
}
