/*
 * Finds a place for the spare copy of a modified map and writes it there when its interval has run
 * out. Tick measures time from the first tick that saw the map modified, asks AutosavePath for a
 * target and hands it to WriteMapCopy, which writes through AtomicFile. AutosavePath only chooses
 * a path; the recovery folder is created at the moment of writing.
 */
#include "document/io/Autosave.h"

#include "document/Globals.h"
#include "document/io/Storage.h"
#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <utility>

namespace {

// The same file once links are followed (a path that does not exist yet
// is compared as written).
bool SameFile(const QString& a, const QString& b)
{
    const QString ra = AtomicFile::ResolveLinks(QFileInfo(a).absoluteFilePath());
    const QString rb = AtomicFile::ResolveLinks(QFileInfo(b).absoluteFilePath());
    // Two paths that both resolve to nothing would compare equal, so an empty result never counts
    // as a match.
    return !ra.isEmpty() && ra == rb;
}

// A folder whose mode forbids writing counts as such for root too: the
// user made it read-only for a reason.
bool WritableFolder(const QString& folder)
{
    return QFileInfo(folder).isDir() && AtomicFile::ModeAllowsWriting(folder);
}

} // namespace

QString MakeRecoveryDir()
{
    const QString folder = AppPaths::RecoveryDir();
    // A folder that already exists keeps the permissions it has.
    if (QFileInfo(folder).isDir())
        return folder;
    if (!QDir().mkpath(folder))
        return QString();
    // Maps are private to their user.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

QString AutosavePath(const QString& MapFile, const QString& Name0)
{
    QString name = AppPaths::NormalizeSeparators(Name0.trimmed());
    // A blank name, or one ending in a separator, is replaced whole, its folder part included.
    if (QFileInfo(name).fileName().isEmpty())
        name = QStringLiteral("autosave.tvd");
    const QFileInfo map(MapFile);
    const bool hasFile = !MapFile.isEmpty() && map.isFile();

    QString target;
    if (QDir::isAbsolutePath(name))
        target = name;
    else if (hasFile)
        target = QDir(map.absolutePath()).absoluteFilePath(name);
    // The target's own parent is tested, so a name with a subfolder needs that subfolder to exist
    // already.
    if (!target.isEmpty() && (!WritableFolder(QFileInfo(target).absolutePath()) || (hasFile && SameFile(target, MapFile))))
        target.clear();
    if (!target.isEmpty())
        return QDir::cleanPath(target);

    const QString recovery = AppPaths::RecoveryDir();
    const QFileInfo file(name);
    target = QDir(recovery).filePath(file.fileName());
    if (hasFile && SameFile(target, MapFile)) {
        // The map is the copy itself, opened again to recover from it.
        const QString suffix = file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
        // With the name "a.b.tvd" this gives "a.b-1.tvd": only the last suffix is split off.
        target = QDir(recovery).filePath(file.completeBaseName() + QStringLiteral("-1") + suffix);
    }
    return target;
}

bool WriteMapCopy(const QString& Path)
{
    if (Path.isEmpty())
        return false;
    const QString folder = QFileInfo(Path).absolutePath();
    if (QDir::cleanPath(folder) == QDir::cleanPath(AppPaths::RecoveryDir()) && MakeRecoveryDir().isEmpty())
        return false;
    AtomicFile out(Path);
    if (!out.Open())
        return false;
    const int version = MapWriteVersion;
    MapWriteVersion = MapFileVersion;
    const bool ok = WriteWholeMap(out.Device());
    // Put back before the result is tested, so a failed write leaves the global as it was too.
    MapWriteVersion = version;
    if (!ok) {
        out.Discard();
        return false;
    }
    return out.Commit();
}

T_Autosave::T_Autosave(T_Clock Clock) : clock_(std::move(Clock))
{
    if (!clock_) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        clock_ = [timer] { return static_cast<long long>(timer->elapsed()); };
    }
}

T_Autosave::T_Result T_Autosave::Tick()
{
    const long long now = clock_();
    if (!Cfg.AutoSave || Cfg.AutosaveInterval <= 0 || !MapModified) {
        // Switching autosave off stops the count but keeps failing_ while the map stays modified.
        since_ = -1;
        if (!MapModified)
            failing_ = false;
        return T_Result::Idle;
    }
    if (since_ < 0) {
        since_ = now;
        return T_Result::Idle;
    }
    // Widened before multiplying, so a large interval cannot overflow int; 5 minutes give 300000
    // ms.
    if (now - since_ < static_cast<long long>(Cfg.AutosaveInterval) * 60 * 1000)
        return T_Result::Idle;
    // Restarted before the attempt, so a failure waits a full interval instead of retrying at the
    // next tick.
    since_ = now;
    lastTarget_ = AutosavePath(MapFileName, Cfg.autosavename);
    if (WriteMapCopy(lastTarget_)) {
        failing_ = false;
        return T_Result::Written;
    }
    const bool told = failing_;
    failing_ = true;
    return told ? T_Result::StillFailing : T_Result::Failed;
}
