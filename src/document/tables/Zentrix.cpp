#include "document/tables/Zentrix.h"

#include "platform/AppPaths.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

QString sharedFile(const QString& name)
{
    const QString dir = AppPaths::SharedConfigDir();
    const QString found = AppPaths::FindCaseInsensitive(dir, name);
    return found.isEmpty() ? QDir(dir).filePath(name) : found;
}

} // namespace

QString ZentrixRegistryFile()
{
    // The name QSettings itself gives an organisation's INI file, so that a
    // Zentrix built on QSettings(IniFormat, UserScope, "Zentrix") shares it.
    return QDir(AppPaths::SharedConfigDir()).filePath(QStringLiteral("Zentrix.ini"));
}

QString TalvoIniFile()
{
    return sharedFile(QStringLiteral("Talvo.ini"));
}

namespace {

QString UserDataFolder()
{
    const QString dir = AppPaths::UserDataDir();
    if (QFileInfo(dir).isDir() || QDir().mkpath(dir))
        return dir;
    return QDir::homePath();
}

} // namespace

QString ZentrixDirectory()
{
    const QString registry = ZentrixRegistryFile();
    if (QFileInfo(registry).isFile()) {
        QSettings key(registry, QSettings::IniFormat);
        const QVariant v = key.value(QStringLiteral("Path"));
        if (key.status() == QSettings::NoError && v.typeId() == QMetaType::QString) {
            const QString path = v.toString();
            if (!path.isEmpty())
                return path;
        }
    }
    const IniFile talvo(TalvoIniFile());
    const QString path = talvo.ReadString(QStringLiteral("Zentrix"), QStringLiteral("Path"), QString());
    return path.isEmpty() ? UserDataFolder() : path;
}
