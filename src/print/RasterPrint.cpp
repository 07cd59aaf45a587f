/*
 * Prints a map page as one picture and sets up the printer object for PDF output. PrintRasterPage
 * asks for the bitmap options, renders the viewport's window and draws the result by print type.
 * TPdfOutput only copies the program printer's settings and names the file; a TPrintJob given its
 * Target() does the writing.
 */
#include "print/RasterPrint.h"

#include "document/render/Canvas.h"
#include "document/render/View.h"
#include "platform/UserPrompt.h"
#include "print/MapBitmap.h"
#include "print/Printbmp.h"
#include "print/Printer.h"
#include "raster/Bitmap.h"

#include <QPainter>
#include <QPrinter>
#include <cmath>

void PrintRasterPage(T_Viewport& Printer, TCanvas& Canvas, int PrintType, bool Grid, bool Grid65, double Angle,
                     double X0, double Y0)
{
    // Only fill the parameter list: the extent of the picture comes from the viewport.
    double h = 0, w = 0;
    if (!AskBitmapOptions(true, h, w))
        return;
    double minx = Printer.minx, miny = Printer.miny, maxx = Printer.maxx, maxy = Printer.maxy;
    // The vertical resolution, calibrated, serves both axes.
    const int dpi = int(std::lround(0.0254 / Printer.PixelSizeX));
    std::unique_ptr<TBitmap> picture =
        Angle == 0 ? RenderMapBitmap(minx, miny, maxx, maxy, Printer.Scale, dpi, Grid, Grid65, 0, X0, Y0)
                   : RenderRotatedMapBitmap(minx, miny, maxx, maxy, Printer.Scale, dpi, Grid, Grid65, Angle, X0, Y0);
    if (!picture)
        return;
    QPainter* p = Canvas.Painter();
    if (!p)
        return;
    // A map is lines and letters: a PDF must not keep it as a JPEG.
    const bool lossless = p->testRenderHint(QPainter::LosslessImageRendering);
    // The painter belongs to the caller, so the old hint is put back on each way out below.
    p->setRenderHint(QPainter::LosslessImageRendering);
    // This type is stretched over the clip rectangle; the others are drawn below pixel for pixel,
    // which relies on the picture having the page's resolution.
    if (PrintType == ptRasterDib) {
        PrintBitmap(&Canvas, Canvas.ClipRect(), *picture);
        p->setRenderHint(QPainter::LosslessImageRendering, lossless);
        return;
    }
    const QImage image = picture->ToQImage();
    // Only the image is needed from here on.
    picture.reset();
    if (image.isNull()) {
        ShowError(QString::fromUtf8(NoMemoryForMapBitmap).arg(0).arg(0));
        p->setRenderHint(QPainter::LosslessImageRendering, lossless);
        return;
    }
    p->save();
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    p->drawImage(QPoint(0, 0), image);
    p->restore();
    p->setRenderHint(QPainter::LosslessImageRendering, lossless);
}

std::unique_ptr<TPdfOutput> TPdfOutput::Ask()
{
    const QString name =
        Prompt().SaveFileName(QStringLiteral("Druk do PDF"), QStringLiteral("Pliki PDF (*.pdf)"), QString());
    if (name.isEmpty())
        return nullptr;
    return std::make_unique<TPdfOutput>(name);
}

TPdfOutput::TPdfOutput(const QString& FileName)
{
    const QPrinter& printer = ::Printer();
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setOutputFormat(QPrinter::PdfFormat);
    // The print job writes the file through the atomic writer.
    printer_->setOutputFileName(FileName);
    // With the same resolution and layout, a page prepared for the program's printer fits this one
    // too.
    printer_->setResolution(printer.resolution());
    printer_->setPageLayout(printer.pageLayout());
}

// Defined here because the header only declares QPrinter, and the unique_ptr needs the full type
// to delete it.
TPdfOutput::~TPdfOutput() = default;
