/*
 * Connects the raster menu to the editing functions, which do the pixel work and report whether
 * the map changed. The rectangle, circle and erase commands only set a hint and hand
 * StartPickRectangle a callback, so their edit runs later, with the picked corners. The other
 * edits run at once. Every result goes through Redraw, which refreshes the main window only after
 * a change.
 */
#include "raster/edit/dialogs/MEdit.h"

#include "platform/UserPrompt.h"
#include "raster/edit/RasterEdit.h"
#include "ui/Main.h"
#include "ui/ModalDialog.h"
#include "ui/SmallDialogs.h"
#include "ui/Tools.h"
#include "ui/WindowHelpers.h"

namespace {

// Corner texts of the crop by coordinates, kept for the run.
QString upperLeftX, upperLeftY, lowerRightX, lowerRightY;

// A and B carry the texts both ways; a false return makes the caller give up.
bool AskTwo(const QString& Hdr, QString& A, QString& B)
{
    TGetTwoStringsDlg& d = GetTwoStringsDlg();
    d.Prepare(QStringLiteral("Przycinanie rastra"), Hdr, QStringLiteral("X"), QStringLiteral("Y"), A, B);
    return d.Finish(ShowModal(d), A, B);
}

void Redraw(TRasterEditResult Result)
{
    if (Result == TRasterEditResult::Changed && MainForm)
        MainForm->ValidateObjects();
}

// Shared by the mouse pick and the typed corners; the arrow tool comes back even if nothing was
// cropped.
void CropToRectangle(double minx, double miny, double maxx, double maxy)
{
    Redraw(CropRaster(minx, miny, maxx, maxy));
    SelectArrowTool();
}

} // namespace

void StartCropRaster()
{
    SetHintPanelText(QStringLiteral("Zaznacz fragment rastra"));
    StartPickRectangle(&CropToRectangle);
}

void StartCropRasterCircle()
{
    SetHintPanelText(QStringLiteral("Zaznacz na rastrze kwadrat - zasięg kółka"));
    StartPickRectangle([](double minx, double miny, double maxx, double maxy) {
        Redraw(CropRasterCircle(minx, miny, maxx, maxy));
        SelectArrowTool();
    });
}

void StartEraseRasterRect()
{
    SetHintPanelText(QStringLiteral("Zaznacz na rastrze prostokąt do wymazania"));
    StartPickRectangle([](double minx, double miny, double maxx, double maxy) {
        Redraw(EraseRasterRect(minx, miny, maxx, maxy));
        // Arms the pick again with the same hint, whether or not the last rectangle changed
        // anything.
        StartEraseRasterRect();
    });
}

void CropRasterByCoordinates()
{
    QString x1 = upperLeftX, y1 = upperLeftY;
    if (!AskTwo(QStringLiteral("Podaj wsp. lewego górnego narożnika rastra"), x1, y1))
        return;
    // Kept before the numbers are read, so a mistyped text is there to correct next time, even if
    // the second question is cancelled.
    upperLeftX = x1;
    upperLeftY = y1;
    QString x2 = lowerRightX, y2 = lowerRightY;
    if (!AskTwo(QStringLiteral("Podaj wsp. prawego dolnego narożnika rastra"), x2, y2))
        return;
    lowerRightX = x2;
    lowerRightY = y2;
    double ux = 0, uy = 0, lx = 0, ly = 0;
    if (!ReadTypedReal(x1, ux) || !ReadTypedReal(y1, uy) || !ReadTypedReal(x2, lx) || !ReadTypedReal(y2, ly)) {
        ShowError(QStringLiteral("Nieprawidłowa liczba rzeczywista (może wprowadziłeś . zamiast ,)"));
        return;
    }
    // X grows upwards and Y to the right, so the upper left corner has the larger X and the
    // smaller Y. Corners (500, 100) and (300, 400) give the call (300, 100, 500, 400); equal
    // values are refused.
    if (ux > lx && ly > uy)
        CropToRectangle(lx, uy, ux, ly);
    else
        ShowError(QStringLiteral("Niewłaściwie podane współrzędne"));
}

void CropRasterToLineCommand()
{
    const TRasterEditResult r = CropRasterToLine();
    Redraw(r);
    // The current tool stays when nothing changed.
    if (r == TRasterEditResult::Changed)
        SelectArrowTool();
}

void MergeRastersCommand()
{
    const TRasterEditResult r = MergeRasters();
    Redraw(r);
    if (r == TRasterEditResult::Changed)
        SelectArrowTool();
}

void ResetRasterEditCommands()
{
    upperLeftX.clear();
    upperLeftY.clear();
    lowerRightX.clear();
    lowerRightY.clear();
}
