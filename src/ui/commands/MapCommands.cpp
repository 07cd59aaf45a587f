#include "ui/commands/MapCommands.h"

#include "document/Globals.h"
#include "document/Tnode.h"
#include "document/Tobjlist.h"
#include "ui/Elay_dlg.h"
#include "ui/Env_dlg.h"
#include "ui/FontDlg.h"
#include "ui/Lay_dlg.h"
#include "ui/Main.h"
#include "ui/Menus.h"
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

void InstallMapCommands(TMainForm& Form)
{
    TMainForm* form = &Form;
    TMenuTree& menus = *Form.Menus;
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
}
