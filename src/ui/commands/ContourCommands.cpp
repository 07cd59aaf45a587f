#include "ui/commands/ContourCommands.h"

#include "document/Globals.h"
#include "document/objects/Tfreept.h"
#include "document/Tundo.h"
#include "geodesy/points/window/PntExportDlg.h"
#include "geodesy/sections/CrossSection.h"
#include "geodesy/sections/window/Przekdlg.h"
#include "geodesy/tin/TerrainMap.h"
#include "geodesy/tin/TerrainModel.h"
#include "geodesy/tin/Trian.h"
#include "geodesy/tin/window/Dlg3D.h"
#include "geodesy/tin/window/Warstdlg.h"
#include "platform/UserPrompt.h"
#include "ui/Main.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"
#include "ui/Paper.h"
#include "ui/picking/PickServices.h"

#include <QApplication>

// --- Contour lines ------------------------------------------------------
namespace {

// "&Kreator warstwic": the wizard, non-modal, on top of the window.
void Kreatorwarstwic1Click(TMainForm* form)
{
    TWarstwice& w = Warstwice();
    if (!w.Refresh)
        w.Refresh = [form] { form->Paper->update(); };
    if (!w.Show3D)
        w.Show3D = [] { ShowModal(Dlg3D()); };
    if (!w.ChoosePoints)
        w.ChoosePoints = [](QStringList& Entries) {
            if (ShowModal(PntExportDlg()) != QDialog::Accepted)
                return false;
            for (const T_Free_Point* p : PntExportDlg().ChosenPoints())
                Entries << p->Number;
            return true;
        };
    ShowWindow(w);
    w.activateWindow();
}

// "&Opis warstwic": labels where the picked segment crosses contours.
void Opiswarstwic1Click(TMainForm* form)
{
    StartPickSegment(
        [form](double X1, double Y1, double X2, double Y2) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            LabelContours(X1, Y1, X2, Y2);
            QApplication::restoreOverrideCursor();
            form->Paper->update();
        },
        false);
}

// "Import DTM Zentrix": a map drawn by Zentrix opened as File > Open does,
// then its points and edge lines become the model. A cancelled or failed
// open leaves the model as it was.
void ImportDTMZentrix1Click(TMainForm* form)
{
    if (!form->OpenMap(QString(), false))
        return;
    LoadDtmPoints();
    RebuildDtmTriangles();
    if (ShowTriangles)
        DrawTriangulation(false);
    form->Paper->update();
}

} // namespace

void InstallContourCommands(TMainForm& Form)
{
    TMainForm* form = &Form;
    Form.Menus->SetHandler(QStringLiteral("Kreatorwarstwic1Click"), [form] { Kreatorwarstwic1Click(form); });
    Form.Menus->SetHandler(QStringLiteral("Opiswarstwic1Click"), [form] { Opiswarstwic1Click(form); });
    Form.Menus->SetHandler(QStringLiteral("ImportDTMZentrix1Click"), [form] { ImportDTMZentrix1Click(form); });
}
// --- end of contour lines ------------------------------------------------

// --- Cross-sections ------------------------------------------------------
void InstallSectionCommands(TMainForm& Form)
{
    TMenuTree& menus = *Form.Menus;
    // The chooser runs inside one undo bracket; the section itself is drawn
    // later, in a step of its own.
    menus.SetHandler(QStringLiteral("Przekroje1Click"), [] {
        if (UndoList)
            UndoList->BeginUndo();
        StartCrossSection(false, 0, 0);
        if (UndoList)
            UndoList->EndUndo();
    });
}

void FreeSectionDialogs()
{
    FreePrzekrojDlg();
    ResetCrossSection();
}
