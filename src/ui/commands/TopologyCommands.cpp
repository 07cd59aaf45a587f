/*
 * Connects the Topology menu to the commands behind it. Installation first fills the service table
 * through which the checks reach the main window, the dialogs and the arrow tool, then registers
 * one handler for each menu name. Most handlers run their whole dialogue at once and refresh the
 * modified panel afterwards, while the parcel click only arms the map picking and does its work
 * later. The stored lambdas keep a plain pointer to the form, so the form has to live as long as
 * they can be called; freeing the dialogs at the end empties the services first.
 */
#include "ui/commands/TopologyCommands.h"

#include "document/io/Format.h"
#include "document/Globals.h"
#include "document/Tlayer.h"
#include "document/Tobjlist.h"
#include "geodesy/calc/window/Free_dlg.h"
#include "geodesy/outlines/LayerIntersection.h"
#include "geodesy/parcels/Boundary.h"
#include "geodesy/parcels/ParcelCommands.h"
#include "geodesy/parcels/window/Dzdlg.h"
#include "geodesy/parcels/window/dzexp_dlg.h"
#include "geodesy/topology/TopologyChecks.h"
#include "platform/UserPrompt.h"
#include "ui/dialogs/LineEditDlg.h"
#include "ui/Main.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/picking/PickServices.h"
#include "ui/WindowHelpers.h"
// The EWMAPA parcel export.
#include "formats/ewmapa/EwmapaParcelWriter.h"
#include "ui/FileDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

namespace {

// "&Przecięcie warstw": two layers by name, the result layer by name
// (created when missing), then the common parts of their outlines.
void Przeciciewarstw1Click(TMainForm* form)
{
    // Both fields open with the active layer's name, so the user often needs to change just one of
    // them.
    QString name1 = form->ActiveLayerName(), name2 = name1;
    TGetTwoStringsDlg& dlg = GetTwoStringsDlg();
    dlg.Prepare(QStringLiteral("Przecięcie warstw"),
                QStringLiteral("Podaj nazwy warstwy z których linie chcesz przeciąć"), QStringLiteral("1"),
                QStringLiteral("2"), name1, name2);
    if (!dlg.Finish(ShowModal(dlg), name1, name2))
        return;
    // With false as the second argument a missing layer is not created: the index comes back
    // negative and the typed name is shown in the message. Only the result layer below is asked
    // for with true.
    const int layer1 = FindOrAddLayer(name1, false, 0);
    if (layer1 < 0) {
        ShowError(QStringLiteral("Nie ma warstwy [") + name1 + QStringLiteral("]"));
        return;
    }
    const int layer2 = FindOrAddLayer(name2, false, 0);
    if (layer2 < 0) {
        ShowError(QStringLiteral("Nie ma warstwy [") + name2 + QStringLiteral("]"));
        return;
    }
    QString target = QStringLiteral("result");
    // The result name is asked for after both source layers were found, and cancelling here leaves
    // the map as it was, since the layer is added only in the next step.
    if (!Prompt().InputQuery(QStringLiteral("Nazwa warstwy"), QStringLiteral("Rezultat zapisać na warstwie:"), target))
        return;
    const int layer3 = FindOrAddLayer(target, true, 0);
    if (layer3 < 0)
        return;
    int failed = 0;
    const int added = IntersectLayers(unsigned(layer1), unsigned(layer2), unsigned(layer3), &failed);
    // Runs whatever the outcome, because the result layer may have just been created even when no
    // common part was added to it.
    form->ValidateLayers(true);
    // A pair whose common part could not be computed is left out; the user
    // has to know the result is not whole.
    if (failed > 0)
        ShowError(QStringLiteral("Nie udało się wyznaczyć części wspólnej %1 par obwodnic").arg(failed));
    else
        SetHintPanelText(added > 0 ? QString()
                                   : QStringLiteral("Nie znaleziono części wspólnych zamkniętych linii warstw [")
                                         + name1 + QStringLiteral("] i [") + name2 + QStringLiteral("]"));
}

// The free-point dialog of "Kontrola numerów punktów": the next number,
// the vertex and the height proposed; OK adds the point.
bool AskVertexPoint(double X, double Y, const QString& Height)
{
    TFreeDlg& dlg = FreeDlg();
    dlg.ProposeNumber();
    dlg.XEd->setText(FormatCoord(X));
    dlg.YEd->setText(FormatCoord(Y));
    dlg.HeightEd->setText(Height);
    // The dialog outlives this call, so a code typed for an earlier point is cleared; the number,
    // coordinates and height are overwritten above.
    dlg.CodeEd->setEditText(QString());
    if (!dlg.Execute())
        return false;
    if (MapObjects)
        MapObjects->AddFreePoint(dlg.Fields());
    return true;
}

// "Eksport działek" > "&EWMAPA": the prefixes, the parcels, the file.
void EWMAPA2Click()
{
    QString parcelPrefix, pointPrefix;
    TGetTwoStringsDlg& dlg = GetTwoStringsDlg();
    dlg.Prepare(QStringLiteral("Eksport EWMapa"), QStringLiteral("Podaj ew. przedrostki do numerów"),
                QStringLiteral("Do numerów działek"), QStringLiteral("Do numerów punktów"), parcelPrefix, pointPrefix);
    if (!dlg.Finish(ShowModal(dlg), parcelPrefix, pointPrefix))
        return;
    TDzExportDlg& picker = DzExportDlg();
    // The order is prefixes, parcels, file name; cancelling any of the three leaves before
    // anything is written.
    if (!picker.Execute())
        return;
    // The writer works on bare outlines, so just the line pointer of each picked item is passed
    // on. The vector does not own the lines; it is used up before this function returns.
    std::vector<const T_Line*> parcels;
    for (const TParcelItem& item : picker.Chosen())
        parcels.push_back(item.Line);
    TFileDialog& file = ExportDlg();
    if (!file.Execute())
        return;
    // A failed write keeps the earlier file and says so itself.
    ExportEwmapaParcels(file.FileName, parcelPrefix, pointPrefix, parcels);
}

// Fills the hooks through which the topology checks and the boundary builder call back into the
// user interface. The lambdas fetch their dialogs at the moment of the call, so no dialog is
// created here.
void InstallTopologyView(TMainForm* form)
{
    TTopologyView& v = TopologyView();
    v.ValidateObjects = [form] { form->ValidateObjects(); };
    v.UnselectObjects = [form] { form->UnselectObjects(); };
    v.ValidateLayers = [form] { form->ValidateLayers(true); };
    v.Repaint = [form] { form->Paper->update(); };
    // Here the caller decides on both flags and gets the dialog's answer back; the hook set at the
    // end of this function passes true for both and drops the result.
    v.LineInfo = [](T_Line& Line, bool Modal, bool Warstwica) { return DzialkaDlg().SetLine(&Line, Modal, Warstwica); };
    v.FreePoint = AskVertexPoint;
    v.SelectArrowTool = [] { SelectArrowTool(); };
    // The window paints while a boundary is built; clicks and keys wait.
    BoundaryBuildYield() = [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    LineInfoDialogHook() = [](T_Line& Line) { DzialkaDlg().SetLine(&Line, true, true); };
}

} // namespace

// The services go in before the handlers, so a command started from the menu finds them already
// filled.
void InstallTopologyCommands(TMainForm& Form)
{
    TMainForm* form = &Form;
    TMenuTree& menus = *Form.Menus;
    InstallTopologyView(form);
    menus.SetHandler(QStringLiteral("Przeciciewarstw1Click"), [form] { Przeciciewarstw1Click(form); });
    // Each command runs its whole dialogue; the panel then tells whether the
    // map changed.
    const auto command = [&menus, form](const char* Handler, void (*Run)()) {
        // The stored lambda copies the form pointer and the function pointer. The reference to the
        // menu tree belongs to the outer helper, which is used only during this function.
        menus.SetHandler(QLatin1String(Handler), [form, Run] {
            Run();
            form->UpdateModifiedPanel();
        });
    };
    command("Kontroladomknicia1Click", CheckLineClosure);
    command("Szukanieprzeci1Click", FindSelfCrossingLines);
    command("Kontrolamaychktw1Click", FindSmallAngles);
    command("Kontrolaprzylegania1Click", CheckAdjacency);
    command("Kontronanumerwdziaek1Click", CheckParcelNumbers);
    command("Kontrolanumerwpunktw1Click", CheckVertexPoints);
    command("Zanumerowaniewierzchokwlinii1Click", NumberLineVertices);
    // Choosing this command changes nothing yet: it shows the hint and arms the picking. The map
    // can change only when a click arrives, so the modified panel is refreshed inside the click
    // callback and not after the menu handler.
    menus.SetHandler(QStringLiteral("Twrzdziak1Click"), [form] {
        SetHintPanelText(ParcelClickHint());
        StartPickClick([form](int X, int Y, Qt::MouseButton Button) {
            ParcelClickPicked(X, Y, Button);
            form->UpdateModifiedPanel();
        });
    });
    command("Zanumerowaniedziaek1Click", WriteParcelNumbers);
    command("Infoodziace1Click", ShowParcelInfo);
    command("Raportzzaznaczonychdziaek1Click", WriteParcelReport);
    menus.SetHandler(QStringLiteral("EWMAPA2Click"), [] { EWMAPA2Click(); });
}

// The services and hooks are emptied before the dialogs are freed, because their lambdas call
// DzialkaDlg() and must not reach for it once it is gone.
void FreeTopologyDialogs()
{
    TopologyView() = TTopologyView();
    BoundaryBuildYield() = nullptr;
    LineInfoDialogHook() = nullptr;
    FreeDzialkaDlg();
    FreeDzExportDlg();
}
