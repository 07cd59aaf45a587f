/*
 * Draws pictures on the canvas of the running print job, which is kept here as a plain pointer
 * that this code does not own. Whoever sets the pointer must clear it before the canvas dies. Both
 * overloads and the document's hook end in the QImage version.
 */
#include "print/Printbmp.h"

#include "document/DocumentHooks.h"
#include "document/render/Canvas.h"
#include "platform/UserPrompt.h"
#include "raster/Bitmap.h"

#include <QPainter>

namespace {
TCanvas* g_printerCanvas = nullptr;
}

TCanvas* PrinterCanvas()
{
    return g_printerCanvas;
}

void SetPrinterCanvas(TCanvas* Canvas)
{
    g_printerCanvas = Canvas;
}

void PrintBitmap(TCanvas* Canvas, const TRect& Rect, const QImage& Bitmap)
{
    const TRect r = Rect;
    if (Bitmap.isNull()) {
        ShowMessage(QStringLiteral("Printing: Bitmap load error"));
        return;
    }
    // Between jobs a canvas that paints on a printer is the printer's.
    TCanvas* printer = PrinterCanvas();
    // During a job the job's canvas wins over the one passed in.
    if (!printer && Canvas && Canvas->IsPrinter())
        printer = Canvas;
    QPainter* p = printer ? printer->Painter() : nullptr;
    if (!p)
        return;
    p->save();
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Without smoothing, stretched pixels keep their exact colours and thin lines are not blurred.
    p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    p->drawImage(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), Bitmap);
    p->restore();
}

void PrintBitmap(TCanvas* Canvas, const TRect& Rect, const TBitmap& Bitmap)
{
    PrintBitmap(Canvas, Rect, Bitmap.ToQImage());
}

void InstallPrintBitmap()
{
    DocumentHooks().PrintBitmap = [](TCanvas* Canvas, const TRect& Rect, const QImage& Bitmap) {
        PrintBitmap(Canvas, Rect, Bitmap);
    };
}
