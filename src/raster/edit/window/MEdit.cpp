/*
 * Connects the raster commands with the operations that carry them out. The picking commands
 * return at once, and their work happens in the callback given to StartPickRectangle; crops,
 * erasing and merging then pass their result to Redraw. The format and resolution commands show a
 * modal dialog instead and hand a transform object to ApplyRasterTransform. The corner texts are
 * the only state this code keeps between calls.
 */
#include "raster/edit/window/MEdit.h"

#include "platform/UserPrompt.h"
#include "platform/NumberMessage.h"
#include "raster/RasterOps.h"
#include "raster/TBmap.h"
#include "raster/edit/ImageConvert.h"
#include "raster/edit/RasterEdit.h"
#include "raster/edit/window/FrmtForm.h"
#include "raster/edit/window/ReszForm.h"
#include "ui/MapWindow.h"
#include "ui/ModalDialog.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/picking/PickServices.h"
#include "ui/WindowHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

namespace {

// Corner texts of the crop by coordinates, kept for the run.
QString upperLeftX, upperLeftY, lowerRightX, lowerRightY;

// A and B fill the fields first and receive the typed texts afterwards; callers stop when the
// answer is false.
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

// Shared by the picked and the typed crop. The arrow tool comes back whatever the result, so one
// rectangle ends the tool.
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
        // Starting a new pick from inside the callback is what keeps the eraser armed; the crops
        // select the arrow at this point.
        StartEraseRasterRect();
    });
}

void CropRasterByCoordinates()
{
    QString x1 = upperLeftX, y1 = upperLeftY;
    if (!AskTwo(QStringLiteral("Podaj wsp. lewego górnego narożnika rastra"), x1, y1))
        return;
    // Stored before the numbers are parsed, so a mistyped text is offered again, and the first
    // corner is kept even if the second dialog is cancelled.
    upperLeftX = x1;
    upperLeftY = y1;
    QString x2 = lowerRightX, y2 = lowerRightY;
    if (!AskTwo(QStringLiteral("Podaj wsp. prawego dolnego narożnika rastra"), x2, y2))
        return;
    lowerRightX = x2;
    lowerRightY = y2;
    double ux = 0, uy = 0, lx = 0, ly = 0;
    if (!ReadTypedReal(x1, ux) || !ReadTypedReal(y1, uy) || !ReadTypedReal(x2, lx) || !ReadTypedReal(y2, ly)) {
        ShowError(BadRealNumberMessage());
        return;
    }
    // X grows upwards and Y to the right: upper left (200, 100) and lower right (100, 300) give
    // minx 100, miny 100, maxx 200, maxy 300. Equal values are refused too, as they enclose no
    // area.
    if (ux > lx && ly > uy)
        CropToRectangle(lx, uy, ux, ly);
    else
        ShowError(QStringLiteral("Niewłaściwie podane współrzędne"));
}

void CropRasterToLineCommand()
{
    const TRasterEditResult r = CropRasterToLine();
    Redraw(r);
    // Unless the raster changed, the current tool stays chosen.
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

void FormatConversionCommand()
{
    T_BitMap* raster = RasterToProcess();
    if (!raster || !raster->Bitmap())
        return;
    TFormatConversionForm form(MainForm);
    form.SetSourceFormat(ImageFormatOf(*raster->Bitmap()));
    if (ShowModal(form) != QDialog::Accepted)
        return;
    ApplyRasterTransform(
        std::make_unique<TFormatTransform>(form.DestFormat(), form.QuantizeCB->isChecked(), form.DitherCB->isChecked()));
}

void ResizeCommand()
{
    T_BitMap* raster = RasterToProcess();
    if (!raster || !raster->Bitmap())
        return;
    const int present = ImageFormatOf(*raster->Bitmap());
    TResizeForm form(MainForm);
    form.WidthFld->setText(QString::number(raster->Bitmap()->Width()));
    form.HeightFld->setText(QString::number(raster->Bitmap()->Height()));
    form.DestFormatCB->setCurrentIndex(present);
    if (ShowModal(form) != QDialog::Accepted)
        return;
    const bool interpolated = form.InterpolatedCB->isChecked();
    const int filter = interpolated ? form.FilterCB->currentIndex() : 0;
    // -1 stands for no change of format. It remains when interpolation is off, when no format is
    // chosen or when the chosen one is the present one.
    int target = -1;
    if (interpolated && form.DestFormatCB->currentIndex() >= 0 && form.DestFormatCB->currentIndex() != present) {
        target = form.DestFormatCB->currentIndex();
        // The warning only informs; the resize goes on with the chosen format.
        if (target == ifColor16 || target == ifColor256)
            Prompt().Message(
                QStringLiteral("Aby zrobic konwersję do 16 lub 256 kolorów\nlepiej jest użyć funkcji Konwersja Kolorów"),
                UserPrompt::Kind::Warning);
    }
    bool okW = false, okH = false;
    // toInt fails on an empty text, on "12.5" and on a number too big for an int, so past the
    // check below both sizes are whole and at least 1.
    const int w = form.WidthFld->text().trimmed().toInt(&okW);
    const int h = form.HeightFld->text().trimmed().toInt(&okH);
    if (!okW || !okH || w < 1 || h < 1) {
        ShowError(QStringLiteral("Nieprawidłowa liczba naturalna"));
        return;
    }
    ApplyRasterTransform(std::make_unique<TResizeTransform>(w, h, interpolated, filter, target));
}

void ResetRasterEditCommands()
{
    upperLeftX.clear();
    upperLeftY.clear();
    lowerRightX.clear();
    lowerRightY.clear();
}
