#include "ui/commands/CalcCommands.h"

#include "geodesy/calc/dialogs/Calc_pnl.h"
#include "geodesy/calc/dialogs/FieldCalcTools.h"
#include "geodesy/calc/dialogs/Free_dlg.h"
#include "geodesy/calc/dialogs/MeasTools.h"
#include "geodesy/calc/dialogs/Meas_pnl.h"
#include "raster/calib/dialogs/MCalib.h"
#include "ui/Main.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"
#include "ui/PointInfo.h"
#include "ui/SmallDialogs.h"
#include "ui/Vart_dlg.h"

void TMainForm::CalcBtnClick()
{
    TCalcPanel& panel = CalcPanel();
    panel.show();
    panel.raise();
}

void TMainForm::MeasBtnClick()
{
    TMeasPanel& panel = MeasPanel();
    panel.show();
    panel.raise();
}

namespace {

// Measuring on the map (Obliczenia > Pomiary na mapie), its panel, the
// distance-from-a-line tool and the point information.
void InstallMeasHandlers(TMainForm* form, TMenuTree& menus)
{
    menus.SetHandler(QStringLiteral("MeasBtnClick"), [form] { form->MeasBtnClick(); });
    menus.SetHandler(QStringLiteral("DistLineMnClick"), [form, &menus] {
        const QString item = menus.Sender();
        if (item == QLatin1String("DistMn"))
            form->SetSnapLevel(false, false);
        else if (item == QLatin1String("DistPktMn"))
            form->SetSnapLevel(true, false);
        else
            form->SetSnapLevel(true, true);
        MeasPanel().OdlBtnClick();
    });
    menus.SetHandler(QStringLiteral("Rzutnalini1Click"), [] { MeasPanel().RzutBtnClick(false); });
    menus.SetHandler(QStringLiteral("Przecicieprostych1Click"), [] { MeasPanel().PrzecPrBtnClick(); });
    menus.SetHandler(QStringLiteral("Polewewlinii1Click"), [] { MeasPanel().PoleBtnClick(); });
    menus.SetHandler(QStringLiteral("Odlegocodlinii1Click"), [] { StartPerpOffset(); });
    menus.SetHandler(QStringLiteral("CoordinateMmClick"), [] { StartPointInfo(); });
    InstallMeasTools();
}

// Field-survey calculations (Obliczenia > Pomiary terenowe) and their panel.
void InstallFieldCalcHandlers(TMainForm* form, TMenuTree& menus)
{
    menus.SetHandler(QStringLiteral("CalcBtnClick"), [form] { form->CalcBtnClick(); });
    menus.SetHandler(QStringLiteral("Domiar1Click"), [] { StartOffsetsCalc(); });
    menus.SetHandler(QStringLiteral("Biegunowa1Click"), [] { StartPolarCalc(); });
    menus.SetHandler(QStringLiteral("Wcicieliniowe1Click"), [] { StartLinearIntersection(); });
    menus.SetHandler(QStringLiteral("Wciciektowe1Click"), [] { StartAngularIntersection(); });
    menus.SetHandler(QStringLiteral("Poligon1Click"), [] { StartTraverseCalc(); });
}

} // namespace

void InstallCalcCommands(TMainForm& Form)
{
    TMainForm* form = &Form;
    TMenuTree& menus = *Form.Menus;
    InstallFieldCalcHandlers(form, menus);
    InstallMeasHandlers(form, menus);
    // Transformacja Helmerta: pairs of map points with typed true
    // coordinates, collected by the calibration tool.
    menus.SetHandler(QStringLiteral("Pobraniepunktw1Click"), [] { StartCollectCalibPoints(); });
    menus.SetHandler(QStringLiteral("Kontynuujkalibracj1Click"), [] { ContinueCalibration(); });
    // Zmiana wysokości tekstu: every shown text of one height to another.
    menus.SetHandler(QStringLiteral("HeightextClick"), [form] {
        if (ShowModal(VarTextDlg()) == mrOk)
            form->UpdateModifiedPanel();
    });
}

void FreeCalcDialogs()
{
    ResetFieldCalcTools();
    ResetMeasTools();
    FreeMeasPanel();
    FreeCalcPanel();
    FreeFreeDlg();
}
