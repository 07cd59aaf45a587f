/*
 * Chooses a writable place for a file the program names itself, writes it there and shows the path
 * as a hint. WriteReportFile asks the one-argument ReportFilePath, which passes the open map's
 * MapFileName to the two-argument one, and the hint panel is touched after a successful write
 * alone.
 */
#include "document/io/ReportFile.h"

#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFileInfo>

QString ReportFilePath(const QString& Name, const QString& MapFile)
{
    // A map not saved yet bears a name without a file ("beznazwy.tvd"),
    // which would lead to the working folder.
    const QFileInfo map(MapFile);
    if (!MapFile.isEmpty() && map.isFile()) {
        const QString folder = map.absolutePath();
        if (QFileInfo(folder).isDir() && AtomicFile::ModeAllowsWriting(folder))
            return QDir(folder).filePath(Name);
    }
    const QString data = AppPaths::UserDataDir();
    QDir().mkpath(data);
    return QDir(data).filePath(Name);
}

QString ReportFilePath(const QString& Name)
{
    return ReportFilePath(Name, MapFileName);
}

QString ReportWrittenText(const QString& Path)
{
    return QStringLiteral("Zapisano plik ") + QDir::toNativeSeparators(Path);
}

bool WriteReportFile(const QString& Name, const QByteArray& Bytes, QString& Path, QString* Error)
{
    // Path is set before the write is tried, so on failure it still holds the place that was
    // attempted.
    Path = ReportFilePath(Name);
    QString why;
    if (!WriteFileAtomically(Path, Bytes, &why)) {
        if (Error)
            *Error = why;
        return false;
    }
    HookHintPanelText(ReportWrittenText(Path));
    return true;
}
