#include "ui/commands/PointsCommands.h"

#include "document/Globals.h"
#include "geodesy/points/window/DlgExport.h"
#include "geodesy/points/window/DlgPrzesiewanie.h"
#include "geodesy/points/window/GetPntDlg.h"
#include "geodesy/points/window/ObjectListDlg.h"
#include "geodesy/points/window/PktDlg.h"
#include "geodesy/points/window/PntExportDlg.h"
#include "geodesy/points/window/PntToPntDlg.h"
#include "geodesy/points/window/PointsDlg.h"
#include "platform/UserPrompt.h"
#include "platform/NumberMessage.h"
#include "ui/Main.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"
#include "ui/tables/PointTableDir.h"
// Manual points and point numbers from texts.
#include "document/PointNumbers.h"
#include "document/Tundo.h"
#include "document/Utils.h"
#include "geodesy/calc/window/Free_dlg.h"
#include "ui/tools/Pointer.h"
#include "ui/dialogs/SmallDialogs.h"

#include <QLineEdit>

namespace {

// "&Zentrix" under Import: the table of another folder, then its dialog.
void ImportFromTableItemClick()
{
    QString dir;
    SelectPointTableDir(dir);
    if (dir.isEmpty())
        return;
    T_Point_Table& tb = MainForm->GetPointTb;
    SetPointTableDir(dir);
    if (!tb.Open()) {
        ShowError(QStringLiteral("Błąd podczas otwarcia tabeli !"));
        tb.DatabaseName.clear();
        return;
    }
    ShowModal(PointsDlg());
}

// The chooser, then one of its commands on the chosen points after OK.
void WithChosenPoints(void (TPntExportDlg::*Command)())
{
    TPntExportDlg& dlg = PntExportDlg();
    if (ShowModal(dlg) == QDialog::Accepted)
        (dlg.*Command)();
}

// Table points onto the map, typed points, free points to symbols.
void ImportToMapItemClick(TMainForm& Form)
{
    TGetPntDlg& dlg = GetPntDlg();
    dlg.FormType = TGetPntFormType::GetPkt;
    if (ShowModal(dlg) != QDialog::Accepted)
        return;
    Form.ValidateObjects();
    Form.UpdateModifiedPanel();
}

// "Zmiana na symbole" (Symbols) and "Zanumerowanie".
void PointsToSymbolsDialog(TMainForm& Form, bool Symbols)
{
    TPntToPntDlg& dlg = PntToPntDlg();
    dlg.symbole = Symbols;
    if (ShowModal(dlg) != QDialog::Accepted)
        return;
    Form.ValidateObjects();
    Form.UpdateModifiedPanel();
}

void ChangePointsToSymbols(TMainForm& Form)
{
    PointsToSymbolsDialog(Form, true);
}

void AddNumbersToPoints(TMainForm& Form)
{
    PointsToSymbolsDialog(Form, false);
}

// Manual points and point numbers from texts ---------------------------------

// The free-point dialog again and again, each time with the next number,
// until anything but OK.
void Wpisrcznie1Click(TMainForm& Form)
{
    TFreeDlg& dlg = FreeDlg();
    for (;;) {
        dlg.NumberEd->setText(NextPointNumber(dlg.NumberEd->text(), true));
        if (!dlg.Execute() || !MapObjects)
            return;
        TUndoStep step;
        MapObjects->AddFreePoint(dlg.Fields());
        Form.UpdateModifiedPanel();
    }
}

void Pozyskanienumerw1Click(TMainForm& Form)
{
    QString typed = QStringLiteral("1");
    if (!Prompt().InputQuery(QStringLiteral("Pozyskanie numerów punktów z tekstów"),
                             QStringLiteral("Podaj promień przeszukiwania (m)"), typed))
        return;
    double radius = 0;
    if (!ReadTypedReal(typed, radius)) {
        ShowError(BadRealNumberMessage());
        return;
    }
    NumbersFromTexts(radius);
    // Every selection went; the new numbers show.
    EnableLineToolsPanel(false);
    Form.SthSelected(false);
    Form.ValidateObjects();
}

} // namespace

void InstallPointsCommands(TMainForm& Form)
{
    TMainForm* form = &Form;
    TMenuTree& menus = *Form.Menus;
    menus.SetHandler(QStringLiteral("TableItemClick"), [] { ShowPointsDlg(); });
    menus.SetHandler(QStringLiteral("ImportFromTableItemClick"), [] { ImportFromTableItemClick(); });
    menus.SetHandler(QStringLiteral("Kasowaniepunktw1Click"), [form] {
        TPntExportDlg& dlg = PntExportDlg();
        if (ShowModal(dlg) != QDialog::Accepted)
            return;
        dlg.DelPoints();
        form->ValidateObjects();
        MapModified = true;
        form->UpdateModifiedPanel();
    });
    menus.SetHandler(QStringLiteral("Eksportpunktw1Click"), [] { WithChosenPoints(&TPntExportDlg::ExportPoints); });
    menus.SetHandler(QStringLiteral("EksportdoZentrix1Click"), [] { WithChosenPoints(&TPntExportDlg::ExportZentrix); });
    // Table points onto the map, typed points, free points to symbols.
    menus.SetHandler(QStringLiteral("ImportToMapItemClick"), [form] { ImportToMapItemClick(*form); });
    menus.SetHandler(QStringLiteral("Zanumerowanie1Click"), [form] { AddNumbersToPoints(*form); });
    menus.SetHandler(QStringLiteral("Zmiananasymbole1Click"), [form] { ChangePointsToSymbols(*form); });
    // Manual points and point numbers from texts.
    menus.SetHandler(QStringLiteral("Wpisrcznie1Click"), [form] { Wpisrcznie1Click(*form); });
    menus.SetHandler(QStringLiteral("Pozyskanienumerw1Click"), [form] { Pozyskanienumerw1Click(*form); });
}

void FreePointsDialogs()
{
    FreePntExportDlg();
    FreeDlgExport();
    FreePointsDlg();
    FreeObjectListDlg();
    FreePktDlg();
    FreeGetPntDlg();
    FreeDlgPrzesiewanie();
    FreePntToPntDlg();
}
