#include "ui/commands/CalcCommands.h"

#include "document/Globals.h"
#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Transform.h"
#include "document/objects/Tsymbol.h"
#include "document/Tundo.h"
#include "document/Utils.h"
#include "geodesy/calc/window/Calc_pnl.h"
#include "geodesy/calc/window/FieldCalcTools.h"
#include "geodesy/calc/window/Free_dlg.h"
#include "geodesy/calc/window/MeasTools.h"
#include "geodesy/calc/window/Meas_pnl.h"
#include "raster/calib/window/MCalib.h"
#include "ui/Main.h"
#include "ui/Menus.h"
#include "platform/UserPrompt.h"
#include "ui/ModalDialog.h"
#include "geodesy/points/window/PointInfo.h"
#include "ui/dialogs/Picklay.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/dialogs/Vart_dlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <vector>

void TMainForm::CalcBtnClick()
{
    ShowWindow(CalcPanel());
}

void TMainForm::MeasBtnClick()
{
    ShowWindow(MeasPanel());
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

// "&Przesunięcie" of the whole map, or of the selection from the menu of
// transforms of the selected objects. An empty selection is told; the map
// is modified only when objects moved.
void TranslationMmClick(TMainForm* form, bool Selection)
{
    QString dx = QStringLiteral("0"), dy = QStringLiteral("0");
    TGetTwoStringsDlg& dlg = GetTwoStringsDlg();
    dlg.Prepare(QStringLiteral("Przesunięcie mapy"), QStringLiteral("Podaj wartości przesunięcia (m)"),
                QStringLiteral("dX"), QStringLiteral("dY"), dx, dy);
    if (!dlg.Finish(ShowModal(dlg), dx, dy) || !MapObjects)
        return;
    const double x = ParseReal(dx), y = ParseReal(dy);
    {
        TUndoStep step;
        std::vector<T_Node*> list;
        for (T_Node* node : *MapObjects)
            if (!Selection || node->Selected)
                list.push_back(node);
        if (Selection && list.empty())
            ShowError(QStringLiteral("Nie zaznaczono żadnych obiektów na rysunku"));
        else if ((x != 0 || y != 0) && !list.empty()) {
            TranslateObjects(list, true, x, y);
            MapModified = true;
        }
        form->ValidateObjects();
    }
    form->UpdateModifiedPanel();
}

// "Zmiana &kodu symboli": every symbol of one code, shown or not, gets
// another, in one undo step.
void Zmiabakodusymboli1Click(TMainForm* form)
{
    QString oldCode, newCode;
    TGetTwoStringsDlg& dlg = GetTwoStringsDlg();
    dlg.Prepare(QStringLiteral("Grupowa zamiana symboli"), QStringLiteral("Podaj kody"), QStringLiteral("Stary kod"),
                QStringLiteral("Nowy kod"), oldCode, newCode);
    if (!dlg.Finish(ShowModal(dlg), oldCode, newCode) || !MapObjects)
        return;
    newCode.truncate(T_Symbol::CodeLength);
    // The same code again changes no symbol.
    if (newCode == oldCode)
        return;
    TUndoStep step;
    for (T_Node* node : *MapObjects) {
        auto* symbol = dynamic_cast<T_Symbol*>(node);
        if (!symbol || symbol->Code != oldCode)
            continue;
        DrawOnScreen(*symbol, true);
        if (UndoList)
            UndoList->Add(symbol, udModify);
        symbol->Code = newCode;
        symbol->Invalidate();
        T_Object_List::Reshaped(*symbol);
        DrawOnScreen(*symbol, false);
        // A change the user could lose on closing unasked otherwise.
        MapModified = true;
    }
    form->Paper->update();
    form->UpdateModifiedPanel();
}

// "&Zmiana warstwy" (also the bar's button and the popup's "Przenieś na
// warstwę"): the selected objects to a layer picked in the dialog, with the
// layer's colour and line attributes when its box is ticked. One undo step,
// and the map redrawn: a hidden layer hides the objects moved to it.
void Zmianawarstwy1Click(TMainForm* form)
{
    bool any = false;
    if (MapObjects)
        for (T_Node* node : *MapObjects)
            any = any || node->Selected;
    if (!any) {
        ShowMessage(QStringLiteral("Najpierw zaznacz obiekty, którym chcesz zmienić warstwę "));
        return;
    }
    // A layer the dialog creates goes with the undo of the move.
    TUndoWhole whole;
    TPickLayerDlg& dlg = PickLayerDlg();
    dlg.AttrBox->show();
    unsigned number = ActiveLayer;
    const bool ok = dlg.Execute(form->ActiveLayerName(), ActiveLayer, number);
    const bool attributes = dlg.Attrib->isChecked();
    dlg.AttrBox->hide();
    if (!ok)
        return;
    const T_Layer* layer = LayerByNumber(number);
    const bool withAttributes = attributes && layer;
    // An object already on the layer, with its attributes when they go
    // along, is left as it is: no undo record, no change of the map.
    const auto differs = [&](const T_Node& node) {
        if (node.LayerNumber != number)
            return true;
        if (!withAttributes)
            return false;
        if (node.Color() != layer->Color)
            return true;
        if (const auto* line = dynamic_cast<const T_Line*>(&node))
            return line->LineCode != layer->LineCode || line->Width != layer->Width ||
                   line->BrushColor != layer->Color;
        return false;
    };
    {
        TUndoStep step;
        for (T_Node* node : *MapObjects) {
            if (!node->Selected || !differs(*node))
                continue;
            if (UndoList)
                UndoList->Add(node, udModify);
            node->LayerNumber = number;
            if (withAttributes) {
                node->SetColor(layer->Color);
                if (auto* line = dynamic_cast<T_Line*>(node)) {
                    line->LineCode = layer->LineCode;
                    line->Width = layer->Width;
                    line->BrushColor = layer->Color;
                }
                T_Object_List::Reshaped(*node);
            }
            MapModified = true;
        }
    }
    form->ValidateObjects();
    form->UpdateModifiedPanel();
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
    // Transforms of the map and of the selection. Turning (of the map and of
    // the selection), the angle and the Helmert transformation itself have
    // no action of their own in this edition, though their items are shown
    // under "Obliczenia"; rescaling, shown there too, only opens and closes
    // an undo step and so does nothing either.
    menus.SetHandler(QStringLiteral("TranslationMmClick"), [form, &menus] {
        TranslationMmClick(form, menus.Sender() == QLatin1String("TranslateSelectedMn"));
    });
    menus.SetHandler(QStringLiteral("RotationPmClick"), [] {});
    menus.SetHandler(QStringLiteral("Kt1Click"), [] {});
    menus.SetHandler(QStringLiteral("Transformacja1Click"), [] {});
    menus.SetHandler(QStringLiteral("RescalingMmClick"), [] { TUndoStep step; });
    menus.SetHandler(QStringLiteral("Zmiabakodusymboli1Click"), [form] { Zmiabakodusymboli1Click(form); });
    menus.SetHandler(QStringLiteral("Zmianawarstwy1Click"), [form] { Zmianawarstwy1Click(form); });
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
