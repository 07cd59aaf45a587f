/*
 * Installs the routines of the three line tools, and at the end resets their state before freeing
 * the dialogs.
 */
#include "ui/tools/LineTools.h"

#include "ui/tools/ArcTool.h"
#include "ui/dialogs/LineEditDlg.h"
#include "ui/tools/LineTool.h"
#include "ui/tools/LpopDlg.h"
#include "ui/tools/VertexEdit.h"

void InstallLineTools()
{
    InstallLineTool();
    InstallVertexEditTool();
    InstallArcTool();
}

void FreeLineTools()
{
    ResetLineTool();
    ResetVertexEditTool();
    ResetArcTool();
    FreeLpopDlg();
    FreeLineEditDlg();
}
