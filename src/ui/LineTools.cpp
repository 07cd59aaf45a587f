#include "ui/LineTools.h"

#include "ui/ArcTool.h"
#include "ui/LineEditDlg.h"
#include "ui/LineTool.h"
#include "ui/LpopDlg.h"
#include "ui/VertexEdit.h"

void InstallLineTools(TMainForm& Form)
{
    InstallLineTool(Form);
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
