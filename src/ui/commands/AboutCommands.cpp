#include "ui/commands/AboutCommands.h"

#include "document/Globals.h"
#include "document/Tobjlist.h"
#include "document/Tstlist.h"
#include "document/objects/Tsymbol.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/Main.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"

void PlaceSymbolTestSheet()
{
    if (!SymbolTypes || !MapObjects || !MapViewport)
        return;
    TUndoStep step;
    // Terrain X is the northing: rows run east along Y and follow each
    // other south.
    const double pitch = MapViewport->mm2t(16), rowEnd = MapViewport->mm2t(180);
    double x = 0, y = 0;
    for (int i = 0; i < SymbolTypes->Count(); ++i) {
        const T_Symbol_Type* type = SymbolTypes->GetItems(i);
        auto* symbol = new T_Symbol(QString(), x, y, 0, 0, type->Code, ActiveLayer, ActiveColor);
        DrawOnScreen(*symbol, false);
        MapObjects->Add(symbol);
        y += pitch;
        if (!(y < rowEnd)) {
            x -= pitch;
            y = 0;
        }
    }
    if (SymbolTypes->Count() > 0)
        MapModified = true;
}

void InstallAboutCommands(TMainForm& Form)
{
    TMainForm* form = &Form;
    TMenuTree& menus = *Form.Menus;
    menus.SetHandler(QStringLiteral("AboutProgramItemClick"), [form] {
        TAboutBox box(form);
        ShowModal(box);
    });
    menus.SetHandler(QStringLiteral("Testsymboli1Click"), [form] {
        PlaceSymbolTestSheet();
        form->Paper->update();
        form->UpdateModifiedPanel();
    });
}
