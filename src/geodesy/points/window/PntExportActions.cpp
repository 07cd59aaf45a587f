// The chooser's commands on its chosen points.
#include "geodesy/points/PointActions.h"
#include "geodesy/points/PointExport.h"
#include "geodesy/points/window/DlgExport.h"
#include "geodesy/points/window/PntExportDlg.h"

#include "platform/DecimalSeparator.h"
#include "platform/UserPrompt.h"
#include "ui/FileDialog.h"
#include "ui/MapWindow.h"
#include "ui/ModalDialog.h"

// Asks for the layout first and the file second; cancelling either ends the command before
// anything is written.
void TPntExportDlg::ExportPoints()
{
    TDlgExport& layout = DlgExport();
    if (ShowModal(layout) != QDialog::Accepted)
        return;
    QString format, control;
    layout.Layout(format, control);
    TFileDialog save(TFileDialog::fdSave,
                     QStringLiteral("Pliki tekstowe (*.txt)|*.txt|Wszystkie pliki (*.*)|*.*"));
    save.DefaultExt = QStringLiteral("txt");
    save.OverwritePrompt = true;
    if (!save.Execute())
        return;
    // Created after both dialogs, so they still run with the user's separator; being a named
    // object, it lasts through the export.
    const DotSeparatorScope dot;
    const TExportOutcome outcome = ExpGenericFile(ChosenPoints(), save.FileName, format, control, QString(), QString());
    // An empty message means there is nothing to report.
    const QString message = ExportOutcomeMessage(outcome, save.FileName);
    if (!message.isEmpty())
        ShowError(message);
}

// The leading :: is required, because the member of the same name hides the free function.
void TPntExportDlg::ExportZentrix()
{
    if (MainForm)
        ::ExportZentrix(MainForm->GetPointTb, ChosenPoints());
}

void TPntExportDlg::DelPoints()
{
    ::DelPoints(ChosenPoints());
    // Cleared only after the deletion, which takes its points from the chooser. The list widgets
    // are not refreshed here; FormActivate does that.
    Chooser.DstList.clear();
}

void TPntExportDlg::SelectPoints()
{
    ::SelectPoints(ChosenPoints());
}

void TPntExportDlg::AddText()
{
    // Starts empty on each call; an empty text confirmed with OK is still passed on.
    QString text;
    if (!Prompt().InputQuery(QStringLiteral("Dodanie tekstu przy punktach"), QStringLiteral("Podaj tekst"), text))
        return;
    AddTextAtPoints(ChosenPoints(), text);
}
