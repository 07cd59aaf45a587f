#include "ui/commands/MapCommands.h"

#include "document/Globals.h"
#include "document/objects/Tnode.h"
#include "document/Tobjlist.h"
#include "document/Utils.h"
#include "platform/AppPaths.h"
#include "geodesy/sheets/SheetFrame.h"
#include "geodesy/sheets/window/Dlgmapgr.h"
#include "platform/UserPrompt.h"
#include "platform/NumberMessage.h"
#include "ui/dialogs/Elay_dlg.h"
#include "ui/tables/FEdLine.h"
#include "ui/tables/FEdSym.h"
#include "ui/dialogs/Env_dlg.h"
#include "ui/dialogs/FontDlg.h"
#include "ui/dialogs/Lay_dlg.h"
#include "ui/Main.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"
#include "ui/dialogs/Picklay.h"
// Block insertion and the table wizard.
#include "document/Geometry.h"
#include "document/objects/Tsymbol.h"
#include "document/Tundo.h"
#include "ui/dialogs/Dlgtabel.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/picking/PickServices.h"
#include "ui/WindowHelpers.h"

#include <stdexcept>

#include <QScreen>

void TMainForm::EnvBtnClick()
{
    if (TEnvDlg::Execute(this))
        ValidateObjects();
}

void TMainForm::LayerBtnClick()
{
    // The dialog's OK marks the map changed when it changed something.
    if (!TLayerDlg::Execute(this))
        return;
    ValidateLayers(true);
    if (MapObjects) {
        for (T_Node* node : *MapObjects)
            node->Selected = false;
    }
    SthSelected(false);
    ValidateObjects();
}

namespace {

// The table the user picks in the table open dialog, in a new editor that
// frees itself when closed; a cancel or a table that does not open frees it
// at once.
void OpenTableEditor(TTableEditor* Editor, const QString& Folder)
{
    UserPrompt::FileDialogRequest request;
    request.caption = QStringLiteral("Otwórz");
    request.filters = {QStringLiteral("Tabele (*.db)"), QStringLiteral("Wszystkie piliki (*.*)")};
    request.dir = Folder;
    const QString file = Prompt().OpenFileDialog(request);
    if (file.isEmpty() || !Editor->EditTable(file)) {
        delete Editor;
        return;
    }
    Editor->move(Editor->screen()->availableGeometry().center() - Editor->rect().center());
    ShowWindow(*Editor);
}

// Granice and Wstaw w ramkę mapy zas.: the map extent dialog and the sheet
// cut into the base-map frame.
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

// Block insertion: every click asks for a block, with the code and angle of
// the previous insertion, until another tool is chosen. Both values live
// for the whole run.
QString& BlockCode()
{
    static QString code;
    return code;
}

QString& BlockAngle()
{
    static QString angle;
    return angle;
}

void InsertBlockAt(TMainForm& Form, double X, double Y)
{
    QString code = BlockCode(), angle = BlockAngle();
    TGetTwoStringsDlg& dlg = GetTwoStringsDlg();
    dlg.Prepare(QStringLiteral("Wstawianie bloku"), QStringLiteral("Podaj kod bloku"), QStringLiteral("Kod"),
                QStringLiteral("Kąt obrotu (st)"), code, angle);
    if (!dlg.Finish(ShowModal(dlg), code, angle))
        return;
    BlockCode() = code;
    BlockAngle() = angle;
    double degrees = 0;
    if (!angle.trimmed().isEmpty() && !ReadTypedReal(angle, degrees))
        // Reported by the pick service like every error of a pick; the
        // pick stays armed.
        throw std::runtime_error(BadRealNumberMessage().toStdString());
    if (!MapObjects)
        return;
    {
        TUndoStep step;
        MapObjects->Add(new T_Symbol(QString(), X, Y, AngleToRadians(0, degrees), 0, code, ActiveLayer, ActiveColor));
    }
    Form.ValidateObjects();
}

void Wstawnamap1Click(TMainForm& Form)
{
    SetHintPanelText(QStringLiteral("Kliknij w punkt wstawienia bloku"));
    TMainForm* form = &Form;
    StartPickPoint([form](double X, double Y) { InsertBlockAt(*form, X, Y); }, true);
}

} // namespace

void InstallMapCommands(TMainForm& Form)
{
    TMainForm* form = &Form;
    TMenuTree& menus = *Form.Menus;
    InstallSheetHandlers(form, menus);
    menus.SetHandler(QStringLiteral("Wstawnamap1Click"), [form] { Wstawnamap1Click(*form); });
    menus.SetHandler(QStringLiteral("Tabelka1Click"), [] { ShowModal(TabelDlg()); });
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
    // The symbol and line table editors: a new window on the chosen table
    // at every use.
    menus.SetHandler(QStringLiteral("Edycjatabelsymboli1Click"), [form] {
        OpenTableEditor(new TFEdSym(form), SymbolsFilePath(QString()));
    });
    menus.SetHandler(QStringLiteral("Edycjatabellinii1Click"), [form] {
        OpenTableEditor(new TFEdLine(form), AppPaths::DataFile(QStringLiteral("LINIE")));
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
    FreeTabelDlg();
}
