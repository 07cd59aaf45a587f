#include "ui/commands/CalcCommands.h"

#include "geodesy/calc/dialogs/Calc_pnl.h"
#include "geodesy/calc/dialogs/FieldCalcTools.h"
#include "geodesy/calc/dialogs/Free_dlg.h"
#include "ui/Main.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"
#include "ui/SmallDialogs.h"
#include "ui/Vart_dlg.h"

void TMainForm::CalcBtnClick()
{
    TCalcPanel& panel = CalcPanel();
    panel.show();
    panel.raise();
}

namespace {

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
    // Zmiana wysokości tekstu: every shown text of one height to another.
    menus.SetHandler(QStringLiteral("HeightextClick"), [form] {
        if (ShowModal(VarTextDlg()) == mrOk)
            form->UpdateModifiedPanel();
    });
}

void FreeCalcDialogs()
{
    ResetFieldCalcTools();
    FreeCalcPanel();
    FreeFreeDlg();
}
