#include "ui/tables/PointTableDir.h"

#include "document/Globals.h"
#include "document/Utils.h"
#include "ui/FileDialog.h"
#include "ui/MapWindow.h"

#include <QDir>
#include <QFileInfo>

void SetPointTableDir(const QString& Dir)
{
    if (MainForm) {
        MainForm->GetPointTb.Close();
        MainForm->GetPointTb.DatabaseName = Dir;
    }
    if (Dir.isEmpty()) {
        const QString maps = MapsFilePath(QString());
        if (QFileInfo(maps).isDir())
            QDir::setCurrent(maps);
        return;
    }
    if (!Cfg.ChangeZentrixDir || !QFileInfo(Dir).isDir())
        return;
    if (!QDir::setCurrent(Dir))
        return;
    // The open and save dialogs start in the current folder; the import and
    // export dialogs keep a folder of their own.
    const QString dir = QDir::currentPath();
    ImportDialog().InitialDir = dir;
    ExportDlg().InitialDir = dir;
}

void RefreshMainTitle()
{
    if (!MainForm)
        return;
    MainForm->setWindowTitle(MapFileName.isEmpty() ? ProgramTitle()
                                                   : ProgramTitle() + QStringLiteral(" - ") + MapFileName);
}
