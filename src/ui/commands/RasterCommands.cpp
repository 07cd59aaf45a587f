#include "ui/commands/RasterCommands.h"

#include "raster/calib/dialogs/Calibdlg.h"
#include "raster/calib/dialogs/Kalib_dlg.h"
#include "raster/calib/dialogs/MCalib.h"
#include "raster/edit/dialogs/Bmp_dlg.h"
#include "raster/edit/dialogs/MEdit.h"
#include "raster/edit/dialogs/MMazanie.h"
#include "ui/Main.h"
#include "ui/Menus.h"

void InstallRasterCommands(TMainForm& Form)
{
    TMenuTree& menus = *Form.Menus;
    InstallCalibrationTool();
    // Kalibracja: the pairs' true points clicked on the map or typed.
    menus.SetHandler(QStringLiteral("Helmerta1Click"), [] {
        CalibTypedXY = false;
        StartCalibration();
    });
    menus.SetHandler(QStringLiteral("HelmertazrcznympotaniemXY1Click"), [] {
        CalibTypedXY = true;
        StartCalibration();
    });
    menus.SetHandler(QStringLiteral("Przybliona1Click"), [] { ApproximateCalibration(); });
    menus.SetHandler(QStringLiteral("ContinueCalibMNClick"), [] { ContinueCalibration(); });

    // Raster editing: crops, erasing, merging and the freehand pen.
    InstallRasterPaintTool();
    menus.SetHandler(QStringLiteral("Myszk1Click"), [] { StartCropRaster(); });
    menus.SetHandler(QStringLiteral("WedugXY1Click"), [] { CropRasterByCoordinates(); });
    menus.SetHandler(QStringLiteral("Kkiem1Click"), [] { StartCropRasterCircle(); });
    menus.SetHandler(QStringLiteral("Dowolnliniaman1Click"), [] { CropRasterToLineCommand(); });
    menus.SetHandler(QStringLiteral("Sklejrastry1Click"), [] { MergeRastersCommand(); });
    menus.SetHandler(QStringLiteral("Wymazywanieprostoktem1Click"), [] { StartEraseRasterRect(); });
    // One handler for both items: drawing when the drawing item asks.
    menus.SetHandler(QStringLiteral("Wymazywaniezrastra1Click"), [&menus] {
        StartRasterPaint(menus.Sender() != QLatin1String("Rysowanieporastrze1"));
    });
    menus.SetHandler(QStringLiteral("FormatConversion1Click"), [] { FormatConversionCommand(); });
    menus.SetHandler(QStringLiteral("Resize1Click"), [] { ResizeCommand(); });
}

void FreeRasterDialogs()
{
    ResetCalibration();
    FreeCalibListDlg();
    FreeKalibPanel();
    ResetRasterPaint();
    ResetRasterEditCommands();
    FreeBmpDlg();
}
