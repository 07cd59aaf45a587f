/*
 * Adds a free point to the map for a left click, taking the snapped position and the fields of the
 * shared free-point dialog.
 */
#include "geodesy/calc/window/FreePointTool.h"

#include "document/io/Format.h"
#include "document/Globals.h"
#include "document/objects/Tfreept.h"
#include "document/Tobjlist.h"
#include "document/render/View.h"
#include "geodesy/calc/window/Free_dlg.h"
#include "ui/MapWindow.h"
#include "ui/picking/Cursors.h"
#include "ui/picking/PickServices.h"
#include "ui/WindowHelpers.h"

#include <QCheckBox>
#include <QLineEdit>

void FreePointMouseDown(int X, int Y, Qt::MouseButton Button)
{
    if (Button != Qt::LeftButton || !MapObjects)
        return;
    T_Real_Point p = PaperToTerrain(X, Y);
    T_Free_Point* aux = nullptr;
    // The snap may move p to the place found; a refused snap adds nothing and leaves the proposed
    // number alone.
    if (!MapObjects->CheckSnap(p, aux))
        return;
    TFreeDlg& dlg = FreeDlg();
    // The next number is proposed unless the last point was cancelled.
    dlg.ProposeNumber();
    dlg.XEd->setText(FormatDecimals(4, p.X));
    dlg.YEd->setText(FormatDecimals(4, p.Y));
    // With the box ticked Execute is not called and the point is added straight from the texts
    // just set, so the edits must be filled before this test.
    if (dlg.NoCommitCB->isChecked() || dlg.Execute())
        MapObjects->AddFreePoint(dlg.Fields());
}

void StartFreePointTool()
{
    SetToolMode(tmFreePoint);
    if (MainForm)
        MainForm->SetPaperCursor(crFree);
}

void InstallFreePointTool()
{
    ToolRoutines()[tmFreePoint] = {[](int X, int Y, Qt::MouseButton B, TShiftState) { FreePointMouseDown(X, Y, B); },
                                   nullptr, nullptr, nullptr};
}
