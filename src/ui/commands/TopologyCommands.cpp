#include "ui/commands/TopologyCommands.h"

#include "document/Tlayer.h"
#include "geodesy/outlines/LayerIntersection.h"
#include "platform/UserPrompt.h"
#include "ui/Main.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"
#include "ui/SmallDialogs.h"

namespace {

// "&Przecięcie warstw": two layers by name, the result layer by name
// (created when missing), then the common parts of their outlines.
void Przeciciewarstw1Click(TMainForm* form)
{
    QString name1 = form->ActiveLayerName(), name2 = name1;
    TGetTwoStringsDlg& dlg = GetTwoStringsDlg();
    dlg.Prepare(QStringLiteral("Przecięcie warstw"),
                QStringLiteral("Podaj nazwy warstwy z których linie chcesz przeciąć"), QStringLiteral("1"),
                QStringLiteral("2"), name1, name2);
    if (!dlg.Finish(ShowModal(dlg), name1, name2))
        return;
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
    if (!Prompt().InputQuery(QStringLiteral("Nazwa warstwy"), QStringLiteral("Rezultat zapisać na warstwie:"), target))
        return;
    const int layer3 = FindOrAddLayer(target, true, 0);
    if (layer3 < 0)
        return;
    IntersectLayers(unsigned(layer1), unsigned(layer2), unsigned(layer3));
    form->ValidateLayers(true);
}

} // namespace

void InstallTopologyCommands(TMainForm& Form)
{
    TMainForm* form = &Form;
    Form.Menus->SetHandler(QStringLiteral("Przeciciewarstw1Click"), [form] { Przeciciewarstw1Click(form); });
}
