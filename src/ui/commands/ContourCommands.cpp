#include "ui/commands/ContourCommands.h"

#include "document/Globals.h"
#include "document/Tundo.h"
#include "geodesy/sections/CrossSection.h"
#include "geodesy/sections/dialogs/Przekdlg.h"
#include "ui/Main.h"
#include "ui/Menus.h"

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
