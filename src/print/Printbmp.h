#pragma once
// Pictures on the printer: the one way a bitmap reaches a printed page (a
// raster print of a page, raster objects and OLE pictures drawn on the
// printer canvas).
#include <QImage>

class TCanvas;
class TBitmap;
struct TRect;

// The canvas of the printer while a job prints on it; nullptr between
// jobs. The print commands set it for the length of a job.
TCanvas* PrinterCanvas();
void SetPrinterCanvas(TCanvas* Canvas);

// Prints the picture stretched into Rect of the printer's page (whatever
// its proportions). The picture goes to the printer's canvas whatever
// Canvas is; Canvas counts only between jobs, when it paints on a printer
// itself. A picture that cannot be converted shows "Printing: Bitmap load
// error" and nothing is printed; the caller goes on with its page.
void PrintBitmap(TCanvas* Canvas, const TRect& Rect, const QImage& Bitmap);
void PrintBitmap(TCanvas* Canvas, const TRect& Rect, const TBitmap& Bitmap);

// Fills the document's hook through which raster and OLE objects drawn on
// the printer canvas print their pictures; called once at start-up.
void InstallPrintBitmap();
