#include "ui/commands/MapCommands.h"

#include "document/Globals.h"
#include "document/Tnode.h"
#include "document/Tobjlist.h"
#include "geodesy/sheets/SheetFrame.h"
#include "geodesy/sheets/dialogs/Dlgmapgr.h"
#include "platform/UserPrompt.h"
#include "ui/Elay_dlg.h"
#include "ui/Env_dlg.h"
#include "ui/FontDlg.h"
#include "ui/Lay_dlg.h"
#include "ui/Main.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"
#include "ui/Picklay.h"

void TMainForm::EnvBtnClick()
{
    if (TEnvDlg::Execute(this))
        ValidateObjects();
}

void TMainForm::LayerBtnClick()
{
    if (!TLayerDlg::Execute(this))
        return;
    MapModified = true;
    ValidateLayers(true);
    if (MapObjects) {
        for (T_Node* node : *MapObjects)
            node->Selected = false;
    }
    SthSelected(false);
    ValidateObjects();
}

// Granice and Wstaw w ramkę mapy zas.: the map extent dialog and the sheet
// cut into the base-map frame.
namespace {

void InstallSheetHandlers(TMainForm* form, TMenuTree& menus)
{
    menus.SetHandler(QStringLiteral("Granice1Click"), [] { ShowModal(MapCoords()); });
    menus.SetHandler(QStringLiteral("Wstawwramkmapyzas1Click"), [form] {
        QString name;
        if (!Prompt().InputQuery(QStringLiteral("Wycinanie arkusza mapy zasadniczej"),
                                 QStringLiteral("Podaj godło arkusza (np. 343.434.4)"), name))
            return;
        if (InsertSheetFrame(name, [form](const QString& Template) { return form->OpenMap(Template, true); }))
            form->ValidateObjects();
    });
}

} // namespace

void InstallMapCommands(TMainForm& Form)
{
    TMainForm* form = &Form;
    TMenuTree& menus = *Form.Menus;
    InstallSheetHandlers(form, menus);
    menus.SetHandler(QStringLiteral("EnvBtnClick"), [form] { form->EnvBtnClick(); });
    menus.SetHandler(QStringLiteral("LayerBtnClick"), [form] { form->LayerBtnClick(); });
    // The menu's layer item only refreshes what the dialog changed.
    menus.SetHandler(QStringLiteral("LayerItemClick"), [form] {
        if (!TLayerDlg::Execute(form))
            return;
        form->ValidateLayers(true);
        form->ValidateObjects();
    });
    menus.SetHandler(QStringLiteral("OptionItemClick"), [form] {
        if (TEnvDlg::Execute(form))
            form->ValidateObjects();
    });
}

void FreeMapDialogs()
{
    FreeLayerDlg();
    FreeEnvDlg();
    FreeEditLayerDlg();
    FreePickLayerDlg();
    FreeFontDlg();
    FreeMapCoords();
}
