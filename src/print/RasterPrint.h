#pragma once
// The raster print types of the print dialog: 1 "&Druk rastrowy" (the
// page's picture placed 1:1 at the page's upper-left corner), 2 the
// "bezpieczny" raster print (the picture through PrintBitmap, stretched
// over the printable area) and 3 "Druk do &PDF" (the picture as a one-page
// PDF file of the user's choice).
#include <QString>
#include <memory>

class QPrinter;
class T_Viewport;
class TCanvas;

enum TPrintType { ptVector = 0, ptRaster = 1, ptRasterDib = 2, ptPdf = 3 };

// The picture part of a raster page: asks the options (Cancel leaves the
// page to the corner marks and the name), draws the printer viewport's
// window at the printer's vertical resolution into a picture, turned by
// Angle about (X0, Y0), and puts it on the canvas as the type wants.
void PrintRasterPage(T_Viewport& Printer, TCanvas& Canvas, int PrintType, bool Grid, bool Grid65, double Angle,
                     double X0, double Y0);

// The PDF of print type 3: a printer like the program's own (page, margins,
// resolution) whose output is the chosen file; the print job writes it
// (TPrintJob) and keeps the old file when it cannot be written whole.
class TPdfOutput {
public:
    // Asks for the file name; null when the user cancels.
    static std::unique_ptr<TPdfOutput> Ask();
    explicit TPdfOutput(const QString& FileName);
    ~TPdfOutput();
    QPrinter& Target() { return *printer_; }

private:
    std::unique_ptr<QPrinter> printer_;
};
