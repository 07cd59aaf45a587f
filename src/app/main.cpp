// tvdview: the map viewer and editor. The document's global state comes
// up first, then the main window, which reads the settings when it is
// shown; the globals go only after the window is gone.
#include "document/Globals.h"
#include "formats/attributes/Attributes.h"
#include "geodesy/tin/TerrainMap.h"
#include "platform/DecimalSeparator.h"
#include "print/Printer.h"
#include "raster/TBmap.h"
#include "ui/macros/MacroServer.h"
#include "ui/Main.h"
#include "ui/QtUserPrompt.h"

#include <QApplication>
#include <QLocale>
#include <QScreen>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The toolkit's own dialogs in Polish, before any of them is shown.
    InstallToolkitTranslation();
    // Numbers shown to the user follow the user's locale (the system's: the
    // default one is Polish from here on).
    const QString point = QLocale::system().decimalPoint();
    if (!point.isEmpty())
        SetDecimalSeparator(point.at(0));
    InitGlobalState();
    InstallTerrainModel();
    RegisterRasterMaker();
    InstallPrinting();
    InstallAttributeTexts();
    int rc = 0;
    {
        TMainForm form;
        // The window opens maximised; the size matters where no window
        // manager maximises it.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            form.setGeometry(screen->availableGeometry());
        form.showMaximized();
        StartMacroServer();
        rc = app.exec();
    }
    FreePrinter();
    UninstallTerrainModel();
    FreeGlobalObjects();
    return rc;
}
