#pragma once
// The vector print: the printer viewport (the map's own viewport drawing on
// the printer canvas), one page placed at the print origin, optionally
// turned, with grids, corner marks and the map file's name, and the print
// of chosen cells of the preview's page grid.
#include "platform/NumberMessage.h"

#include <QString>
#include <QStringList>
#include <memory>

class T_Viewport;
class TCanvas;

// Lower-left corner of the printed page in the terrain (X northing, Y
// easting).
extern double PrintOriginX;
extern double PrintOriginY;

// The print dialog's options as the print reads them.
struct TPrintOptions {
    bool CustomScale = false;    // CustomScaleRB
    QString CustomScaleText;     // CustomScaleEd
    QString RotationText;        // RotationEd, grads; empty is 0
    bool Grid = false;           // GridCB
    bool Grid65 = false;         // Grid65CB
    bool Corners = false;        // CornersCB
    bool Path = false;           // PathCB
    // Read by the preview only.
    QString XText, YText;        // XEd, YEd: the print origin
    bool PageMode = true;        // PageRB (else MapRB, the page grid)
    bool Numbers = false;        // NumbersCB
};

enum class TPrintResult {
    Printed,
    Cancelled,   // the print dialog was cancelled, or the rotation question
    BadScale,    // "W polu musi być liczba naturalna !" was shown
    BadRotation, // "Nieprawidłowa liczba rzeczywista ..." was shown
    Failed       // the printer did not start
};

inline const QString NaturalNumberMessage = QStringLiteral("W polu musi być liczba naturalna !");
inline const QString RotatedRasterQuestion = QStringLiteral(
    "Rastrów ani wstawek OLE nie można drukować pod kątem, wydruk może być nieprawidłowy. W takim przypadku "
    "zalecamy użycie przycisku \"Wydruk rastrowy\", kontynuować");

// A natural number as typed: digits only, nothing around them, above 0.
bool ReadNaturalNumber(const QString& Text, int& Value);
// A real number in the program's decimal separator; an empty text is 0
// when EmptyIsZero.
bool ReadRealNumber(const QString& Text, double& Value, bool EmptyIsZero);
// The print scale: the map's or the custom one; false when the custom one
// is no natural number.
bool PrintScale(const TPrintOptions& Options, int& Scale);
// The rotation in radians (RotationEd in grads); false when it is no number.
bool PrintRotation(const TPrintOptions& Options, double& Radians);

// The calibration factors of the printer's axes: fx horizontal, fy
// vertical (PrinterCalibX and Y exchanged in landscape, 1 without
// calibration).
void PrinterCalibration(bool Landscape, double& fx, double& fy);

// Places the window of a printer viewport, whose lower corner is set, on
// exactly one printable page of PageWidth x PageHeight printer pixels.
void SetPageWindow(T_Viewport& Viewport, int PageWidth, int PageHeight);
// The four corner marks of a W x H page, arms of 31 pixels.
void DrawCornerMarks(TCanvas& Canvas, int W, int H);

// One page at the print origin; PrintType 0 vector, 1 to 3 the raster
// types (RasterPrint.h).
TPrintResult PrintPage(const TPrintOptions& Options, int PrintType = 0);

// The page grid of the preview: cells of PagePixelWidth x PagePixelHeight
// preview pixels tiling the preview from its upper-left pixel.
struct TPageGrid {
    int PagePixelWidth = 1;
    int PagePixelHeight = 1;
    int PageColumns = 1;
    int PageRows = 1;
};
// Row and column of cell n (row n div columns, column n mod columns).
inline int CellRow(const TPageGrid& G, int n) { return n / G.PageColumns; }
inline int CellColumn(const TPageGrid& G, int n) { return n % G.PageColumns; }

// The chosen cells of the page grid, each on a page of its own; Selected
// holds cell numbers as text in the list's sorted order. Preview is the
// preview viewport whose pixels the cells are.
TPrintResult PrintPageGrid(const TPrintOptions& Options, const TPageGrid& Grid, const T_Viewport& Preview,
                           const QStringList& Selected, int PrintType = 0);
