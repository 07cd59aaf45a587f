/*
 * Decides where the program reads its data and where it writes settings and recovery files. An
 * environment override, when set, wins for the data, writable and shared configuration folders;
 * otherwise the choice depends on the program's folder and the user's standard directories.
 * DataFile and WritableFile pick a folder and then look the name up regardless of letter case.
 * Results are worked out afresh on each call, so changes to the environment or disk take effect at
 * once.
 */
#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace AppPaths {
namespace {

QString homeOverride()
{
    return qEnvironmentVariable("TERVANDA_HOME");
}

// Any one of the three names is enough, in whatever letter case.
bool holdsOurData(const QString& dir)
{
    return !FindCaseInsensitive(dir, QStringLiteral("SYMBOLE")).isEmpty()
        || !FindCaseInsensitive(dir, QStringLiteral("LINIE")).isEmpty()
        || !FindCaseInsensitive(dir, QStringLiteral("Polish.ini")).isEmpty();
}

QString userConfigDir()
{
    QString cfg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (cfg.isEmpty())
        cfg = QDir::homePath() + QStringLiteral("/.config");
    return cfg;
}

} // namespace

QString NormalizeSeparators(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

QString ProgramDir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Tools and tests without an application object: /proc names the binary.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

QString DataDir()
{
    const QString home = homeOverride();
    if (!home.isEmpty())
        return home;
    const QString prog = ProgramDir();
    if (holdsOurData(prog))
        return prog;
    // This fits an installed layout: from /usr/bin the path cleans up to a folder under
    // /usr/share. If it is missing too, the program's folder is returned even though it holds no
    // data.
    const QString share = QDir(prog).absoluteFilePath(QStringLiteral("../share/tervanda"));
    if (QFileInfo(share).isDir())
        return QDir::cleanPath(share);
    return prog;
}

QString WritableDir()
{
    const QString home = homeOverride();
    if (!home.isEmpty())
        return home;
    const QString prog = ProgramDir();
    // A program folder the user can write to keeps its settings beside the program; only otherwise
    // is a folder made under the user's configuration.
    if (QFileInfo(prog).isWritable())
        return prog;
    const QString dir = userConfigDir() + QStringLiteral("/tervanda");
    QDir().mkpath(dir);
    return dir;
}

// Walks the path one part at a time, so each folder may differ in case: symbole/a.txt finds
// SYMBOLE/A.TXT. An empty result means that some part does not exist; an empty relPath gives back
// the base.
QString FindCaseInsensitive(const QString& base, const QString& relPath)
{
    const QStringList parts = NormalizeSeparators(relPath).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = base.isEmpty() ? QStringLiteral(".") : base;
    if (relPath.startsWith(QLatin1Char('/')))
        current = QStringLiteral("/");
    for (const QString& part : parts) {
        const QString exact = QDir(current).filePath(part);
        // An exact match wins over one that differs in case and saves listing the folder.
        if (QFileInfo::exists(exact)) {
            current = exact;
            continue;
        }
        // Hidden entries are listed as well, so names that begin with a dot can be matched.
        const QStringList entries = QDir(current).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        QString found;
        for (const QString& e : entries) {
            if (e.compare(part, Qt::CaseInsensitive) == 0) {
                found = e;
                break;
            }
        }
        if (found.isEmpty())
            return QString();
        current = QDir(current).filePath(found);
    }
    return current;
}

QString DataFile(const QString& relPath)
{
    const QString dir = DataDir();
    const QString found = FindCaseInsensitive(dir, relPath);
    // A missing file still yields a usable path, spelled as requested, so callers cannot take the
    // result as proof that the file exists.
    return found.isEmpty() ? QDir(dir).filePath(NormalizeSeparators(relPath)) : found;
}

QString WritableFile(const QString& relPath)
{
    const QString dir = WritableDir();
    // An existing file with other capitals is reused, which avoids a second copy beside it on a
    // case-sensitive disk.
    const QString found = FindCaseInsensitive(dir, relPath);
    return found.isEmpty() ? QDir(dir).filePath(NormalizeSeparators(relPath)) : found;
}

QString UserDataDir()
{
    // The XDG base-directory rules ignore a relative value.
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || QDir::isRelativePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    // The override plays no part here, and the folder is only named, not created.
    return QDir(data).filePath(QStringLiteral("tervanda"));
}

QString RecoveryDir()
{
    return QDir(UserDataDir()).filePath(QStringLiteral("recovery"));
}

QString SettingsFile()
{
    return WritableFile(QStringLiteral("tervanda.ini"));
}

QString SharedConfigDir()
{
    const QString home = homeOverride();
    // Unlike WritableDir, this returns the configuration root itself, without the program's own
    // subfolder.
    return home.isEmpty() ? userConfigDir() : home;
}

} // namespace AppPaths
