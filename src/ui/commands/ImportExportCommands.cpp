#include "ui/commands/ImportExportCommands.h"

#include "formats/dxf/DxfReader.h"
#include "formats/dxf/DxfWriter.h"
#include "formats/dgn/DgnExport.h"
#include "formats/dgn/DgnImport.h"
#include "formats/recode/dialogs/RecodeDlg.h"
#include "formats/recode/dialogs/RecodeParamsDlg.h"
#include "ui/Cursors.h"
#include "ui/FileDialog.h"
#include "ui/Main.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"
#include "ui/SmallDialogs.h"
#include "platform/UserPrompt.h"

#include <QCoreApplication>

namespace {

// The import dialog's filter chosen for one command; entry 1 comes back
// however the command ends.
class FilterFor {
public:
    FilterFor(TFileDialog& Dialog, int Index)
        : dialog_(Dialog)
    {
        dialog_.FilterIndex = Index;
    }
    ~FilterFor() { dialog_.FilterIndex = 1; }
    FilterFor(const FilterFor&) = delete;
    FilterFor& operator=(const FilterFor&) = delete;

private:
    TFileDialog& dialog_;
};

// The hourglass on the drawing surface for a long import; the surface's
// cursor comes back however the import ends.
class PaperHourglass {
public:
    explicit PaperHourglass(TMainForm& Form)
        : form_(Form)
        , previous_(Form.PaperCursor())
    {
        form_.SetPaperCursor(crHourGlass);
        // The dialogs disappear before the work starts; clicks and keys
        // wait.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~PaperHourglass() { form_.SetPaperCursor(previous_); }
    PaperHourglass(const PaperHourglass&) = delete;
    PaperHourglass& operator=(const PaperHourglass&) = delete;

private:
    TMainForm& form_;
    int previous_;
};

} // namespace

void DXF1Click(TMainForm& Form)
{
    TFileDialog& dialog = ImportDialog();
    FilterFor dxf(dialog, 2);
    if (!dialog.Execute())
        return;
    if (!RecodeParamsDlg().Execute(QStringLiteral("DxfSym.tkd"), QStringLiteral("DxfLin.tkd")))
        return;
    {
        PaperHourglass hourglass(Form);
        // Unrecognised line types: the recode editor, pre-filled, without
        // waiting.
        ImportDxf(dialog.FileName, [](const QStringList& Names) { RecodeDlg().ShowLineTypeNames(Names); });
    }
    Form.ValidateLayers(false);
    Form.ValidateObjects();
}

void DXFMnClick(TMainForm& Form)
{
    TFileDialog& dialog = ExportDlg();
    FilterFor dxf(dialog, 2);
    // The extension goes back with the filter, however the command ends.
    struct DefaultExtFor {
        TFileDialog& d;
        QString previous;
        ~DefaultExtFor() { d.DefaultExt = previous; }
    } ext{dialog, dialog.DefaultExt};
    dialog.DefaultExt = QStringLiteral("dxf");
    if (!dialog.Execute())
        return;
    if (!RecodeParamsDlg().Execute(QStringLiteral("Num2Lit.tkd"), QStringLiteral("Lin2Lit.tkd")))
        return;
    PaperHourglass hourglass(Form);
    // A failed write keeps the earlier file and says so itself.
    ExportMapToDxf(dialog.FileName, dxfAll);
}

// DGN exchange.
void DGNMicrostattion1Click(TMainForm& Form)
{
    TFileDialog& dialog = ImportDialog();
    FilterFor dgn(dialog, 6);
    if (!dialog.Execute())
        return;
    if (!RecodeParamsDlg().Execute(QString(), QString()))
        return;
    {
        PaperHourglass hourglass(Form);
        // A file that cannot be read says so itself and leaves the map.
        if (!ImportDgn(dialog.FileName))
            return;
    }
    Form.ValidateLayers(false);
    Form.ValidateObjects();
}

void DGNMnClick(TMainForm& Form)
{
    TFileDialog& dialog = ExportDlg();
    FilterFor dgn(dialog, 4);
    struct DefaultExtFor {
        TFileDialog& d;
        QString previous;
        ~DefaultExtFor() { d.DefaultExt = previous; }
    } ext{dialog, dialog.DefaultExt};
    dialog.DefaultExt = QStringLiteral("dgn");
    if (!dialog.Execute())
        return;
    if (!RecodeParamsDlg().Execute(QString(), QString()))
        return;
    QString x = QStringLiteral("0"), y = QStringLiteral("0");
    TGetTwoStringsDlg& origin = GetTwoStringsDlg();
    origin.Prepare(QStringLiteral("Parametry eksportu DGN"), QStringLiteral("Podaj współrzędne Global Origin (GO)"),
                   QStringLiteral("X"), QStringLiteral("Y"), x, y);
    if (!origin.Finish(ShowModal(origin), x, y))
        return;
    double ox = 0, oy = 0;
    if (!ReadTypedReal(x, ox) || !ReadTypedReal(y, oy)) {
        ShowError(QStringLiteral("Nieprawidłowa liczba rzeczywista (może wprowadziłeś . zamiast ,)"));
        return;
    }
    PaperHourglass hourglass(Form);
    // A missing seed or a failed write says so itself and leaves no file.
    ExportDgn(dialog.FileName, ox, oy);
}

void InstallImportExportCommands(TMainForm& Form, TMenuTree& Menus)
{
    Menus.SetHandler(QStringLiteral("DGNMicrostattion1Click"), [&Form] { DGNMicrostattion1Click(Form); });
    Menus.SetHandler(QStringLiteral("DGNMnClick"), [&Form] { DGNMnClick(Form); });
    Menus.SetHandler(QStringLiteral("DXF1Click"), [&Form] { DXF1Click(Form); });
    Menus.SetHandler(QStringLiteral("DXFMnClick"), [&Form] { DXFMnClick(Form); });
}
