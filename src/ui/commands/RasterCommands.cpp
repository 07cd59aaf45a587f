#include "ui/commands/RasterCommands.h"

#include "raster/calib/dialogs/Calibdlg.h"
#include "raster/calib/dialogs/Kalib_dlg.h"
#include "raster/calib/dialogs/MCalib.h"
#include "raster/vectorize/dialogs/MVect.h"
#include "raster/vectorize/dialogs/dlgvect.h"
#include "raster/vectorize/dialogs/vect_dlg.h"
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
    // Wektoryzacja: the whole raster, a fragment, the correction panel.
    InstallVectorizeTool();
    menus.SetHandler(QStringLiteral("Wektoryzacjaaut1Click"), [] { VectorizeWholeRaster(); });
    menus.SetHandler(QStringLiteral("Wektoryzujwycinek1Click"), [] { StartVectorizeFragment(); });
    menus.SetHandler(QStringLiteral("MnPanelVectClick"), [] {
        TVectPanel& panel = VectPanel();
        panel.show();
        panel.raise();
    });
}

void FreeRasterDialogs()
{
    ResetCalibration();
    FreeCalibListDlg();
    FreeKalibPanel();
    FreeVectPanel();
    FreeDlgOpcjeVect();
}
