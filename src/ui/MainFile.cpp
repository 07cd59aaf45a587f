// Opening and saving the whole map from the main window.
#include "document/Globals.h"
#include "document/Storage.h"
#include "document/Tundo.h"
#include "platform/UserPrompt.h"
#include "ui/Main.h"
#include "ui/WindowHelpers.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>

namespace {

const QString kUnnamed = QStringLiteral("beznazwy.tvd");
const QString kMapFilter = QStringLiteral("Mapy (*.tvd);;Wszystkie pliki (*.*)");

} // namespace

void TMainForm::OpenItemClick()
{
    OpenMap(QString(), false);
}

void TMainForm::OpenMap(const QString& fname0, bool NewMap)
{
    QString fname = fname0;
    if (fname.isEmpty()) {
        fname = Prompt().OpenFileName(QStringLiteral("Otwórz"), kMapFilter, QString());
        if (fname.isEmpty())
            return;
    }
    SelectArrowTool();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    UndoList->UndoOff();
    // The file is read into lists of its own and replaces the open map only
    // when all of it was read: a failed open leaves the map, its name and
    // its modified flag as they were.
    if (LoadMapFile(fname)) {
        UndoList->Clear();
        if (const auto& h = MainFormHooks().ClearTriangulation)
            h();
        SthSelected(false);
        MapModified = false;
        MapFileName = NewMap ? kUnnamed : fname;
        setWindowTitle(ProgramTitle() + QStringLiteral(" - ") + MapFileName);
        ValidateLines();
        ValidateLayers(true);
        ValidateObjects();
        if (MapFileName != kUnnamed) {
            if (const auto& h = MainFormHooks().AddRecentFile)
                h(MapFileName);
        }
    }
    QApplication::restoreOverrideCursor();
    UndoList->UndoOn();
}

bool TMainForm::SaveItemClick()
{
    QString name = MapFileName;
    const bool unnamed = name == kUnnamed;
    if (unnamed) {
        name = Prompt().SaveFileName(QStringLiteral("Zapisz jako"), kMapFilter, QString());
        if (name.isEmpty())
            return false;
        if (QFileInfo(name).suffix().isEmpty())
            name += QStringLiteral(".tvd");
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool saved = SaveMapFile(name, MapFileVersion);
    QApplication::restoreOverrideCursor();
    // A failed save keeps the map marked as changed.
    if (!saved)
        return false;
    MapModified = false;
    ModifiedPanel->clear();
    if (unnamed) {
        MapFileName = name;
        setWindowTitle(ProgramTitle() + QStringLiteral(" - ") + MapFileName);
        if (const auto& h = MainFormHooks().AddRecentFile)
            h(MapFileName);
    }
    return true;
}
