#include "ui/commands/RasterCommands.h"

#include "raster/calib/dialogs/Calibdlg.h"
#include "raster/calib/dialogs/Kalib_dlg.h"
#include "raster/calib/dialogs/MCalib.h"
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
}

void FreeRasterDialogs()
{
    ResetCalibration();
    FreeCalibListDlg();
    FreeKalibPanel();
}
