#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const QLatin1String kTempInfix(".tervanda-");
const QLatin1String kTempSuffix(".tmp");
constexpr int kTempDigits = 8;

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

void syncFolder(const QString& folder)
{
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        // Some file systems cannot sync a folder (EINVAL); the rename has
        // happened all the same.
        ::fsync(fd);
        ::close(fd);
    }
}

// The process's umask, read without changing it (umask() would set it for
// every thread for a moment).
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask & 0777);
            }
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

QString tempName(const QString& targetName, quint32 number)
{
    return QLatin1Char('.') + targetName + kTempInfix
        + QStringLiteral("%1").arg(number, kTempDigits, 16, QLatin1Char('0')) + kTempSuffix;
}

// The kernel follows a link that lies in a sticky folder open to everyone
// (the system's temporary folder) only for the link's owner or the
// folder's (protected_symlinks). The writer follows links itself, so it
// asks the same: otherwise a link planted there by another user would send
// root's file wherever that user chose.
bool MayFollowLink(const QString& link, uid_t linkOwner)
{
    struct stat folder {};
    if (::stat(encoded(QFileInfo(link).absolutePath()).constData(), &folder) != 0)
        return false;
    if ((folder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH))
        return true;
    return linkOwner == ::geteuid() || linkOwner == folder.st_uid;
}

} // namespace

qint64 AtomicFile::Sink::writeData(const char* data, qint64 len)
{
    if (error)
        return -1;
    qint64 done = 0;
    while (done < len) {
        const ssize_t n = ::write(fd, data + done, size_t(len - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            setErrorString(qt_error_string(error));
            return -1;
        }
        done += n;
    }
    return done;
}

void AtomicFile::closeSink()
{
    if (sink_.isOpen())
        sink_.close();
    if (sink_.fd >= 0) {
        ::close(sink_.fd);
        sink_.fd = -1;
    }
}

std::function<void(AtomicFile::Stage, const QString&)>& AtomicFile::StageHookForTests()
{
    static std::function<void(Stage, const QString&)> hook;
    return hook;
}

AtomicFile::AtomicFile(const QString& target)
    : target_(resolve(target, &refusedLink_))
    , asked_(target)
{
}

AtomicFile::~AtomicFile()
{
    Discard();
}

bool AtomicFile::fail(const QString& what, int err)
{
    error_ = err ? what + QStringLiteral(": ") + qt_error_string(err) : what;
    Discard();
    return false;
}

QString AtomicFile::ResolveLinks(const QString& path)
{
    return resolve(path, nullptr);
}

QString AtomicFile::resolve(const QString& path, QString* refusedLink)
{
    if (path.isEmpty())
        return QString();
    QString p = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        const QByteArray name = encoded(p);
        struct stat st {};
        if (::lstat(name.constData(), &st) != 0) {
            // Not there yet: the folder's real place, the name as given.
            const QFileInfo info(p);
            const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
            return folder.isEmpty() ? p : QDir(folder).filePath(info.fileName());
        }
        if (!S_ISLNK(st.st_mode)) {
            const QString real = QFileInfo(p).canonicalFilePath();
            return real.isEmpty() ? p : real;
        }
        if (!MayFollowLink(p, st.st_uid)) {
            if (refusedLink)
                *refusedLink = p;
            return QString();
        }
        std::vector<char> buffer(size_t(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        const ssize_t n = ::readlink(name.constData(), buffer.data(), buffer.size());
        if (n < 0)
            return p;
        QString next = QFile::decodeName(QByteArray(buffer.data(), qsizetype(n)));
        if (!next.startsWith(QLatin1Char('/')))
            next = QFileInfo(p).absolutePath() + QLatin1Char('/') + next;
        p = next;
    }
    return QString();
}

bool AtomicFile::ModeAllowsWriting(const QString& path)
{
    struct stat st {};
    if (::stat(encoded(path).constData(), &st) != 0)
        return true; // a new file: creating it decides
    if (::geteuid() == 0)
        return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    return ::access(encoded(path).constData(), W_OK) == 0;
}

bool AtomicFile::IsTemporaryOf(const QString& fileName, const QString& targetName)
{
    const QString head = QLatin1Char('.') + targetName + kTempInfix;
    if (fileName.size() != head.size() + kTempDigits + kTempSuffix.size() || !fileName.startsWith(head)
        || !fileName.endsWith(kTempSuffix))
        return false;
    for (qsizetype i = head.size(); i < head.size() + kTempDigits; ++i) {
        const char16_t c = fileName[i].unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

int AtomicFile::RemoveLeftovers(const QString& target)
{
    const QString real = ResolveLinks(target);
    if (real.isEmpty())
        return 0;
    const QFileInfo info(real);
    const QDir folder(info.absolutePath());
    int removed = 0;
    const QStringList entries =
        folder.entryList(QStringList{QLatin1Char('.') + info.fileName() + QStringLiteral(".tervanda-*")},
                         QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        if (!IsTemporaryOf(entry, info.fileName()))
            continue;
        const QByteArray path = encoded(folder.filePath(entry));
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A writer holds its temporary locked until it is done: only those
        // of writers that died are taken away.
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::unlink(path.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

bool AtomicFile::Open()
{
    Discard();
    finished_ = false;
    error_.clear();
    if (!refusedLink_.isEmpty())
        return fail(refusedLink_
                        + QStringLiteral(": dowiązanie symboliczne innego użytkownika w folderze wspólnym dla "
                                         "wszystkich (z bitem sticky); nie zapisuję przez nie"),
                    0);
    if (target_.isEmpty())
        return fail(asked_, ELOOP);
    const QByteArray target = encoded(target_);
    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return fail(asked_, S_ISDIR(old.st_mode) ? EISDIR : EINVAL);
    if (exists && !ModeAllowsWriting(target_))
        return fail(asked_, EACCES);

    RemoveLeftovers(target_);

    const QFileInfo info(target_);
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QDir(info.absolutePath()).filePath(tempName(info.fileName(), random()));
        const QByteArray path = encoded(name);
        // Private from the first byte: another user must not read a private
        // map while it is written, even for a moment.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return fail(asked_, errno);
        }
        temp_ = name;
        ::flock(fd, LOCK_EX | LOCK_NB);
        if (exists) {
            // Root saving someone's file leaves it theirs. Not possible for
            // others; they get the file as their own, as with any new file.
            if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
                const int ignored = ::fchown(fd, old.st_uid, old.st_gid);
                (void)ignored;
            }
        }
        finalMode_ = (hasMode_ ? mode_ : exists ? old.st_mode : 0666 & ~currentUmask()) & 07777;
        sink_.fd = fd;
        sink_.error = 0;
        sink_.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        if (const auto& hook = StageHookForTests())
            hook(Stage::Created, temp_);
        return true;
    }
    return fail(asked_, EEXIST);
}

bool AtomicFile::Write(const QByteArray& bytes)
{
    if (!sink_.isOpen())
        return false;
    if (sink_.write(bytes) == bytes.size())
        return true;
    error_ = asked_ + QStringLiteral(": ") + sink_.errorString();
    return false;
}

bool AtomicFile::Finish()
{
    if (finished_)
        return true;
    if (sink_.fd < 0)
        return fail(error_.isEmpty() ? QStringLiteral("the file is not open") : error_, 0);
    if (sink_.error)
        return fail(asked_, sink_.error);
    // The final mode before the rename, synced with the content. A file
    // system without modes (a FAT stick) refuses it; the file is whole all
    // the same.
    ::fchmod(sink_.fd, finalMode_);
    if (::fsync(sink_.fd) != 0)
        return fail(asked_, errno);
    // Nothing more goes in; the descriptor stays open, and the temporary
    // locked against the clean-up of other writers, until the rename.
    sink_.close();
    finished_ = true;
    return true;
}

bool AtomicFile::Replace()
{
    if (!finished_ || temp_.isEmpty())
        return fail(QStringLiteral("nothing finished to put in place of ") + asked_, 0);
    if (const auto& hook = StageHookForTests())
        hook(Stage::Renaming, temp_);
    if (::rename(encoded(temp_).constData(), encoded(target_).constData()) != 0)
        return fail(asked_, errno);
    temp_.clear();
    closeSink();
    finished_ = false;
    syncFolder(QFileInfo(target_).absolutePath());
    return true;
}

bool AtomicFile::Commit()
{
    return Finish() && Replace();
}

void AtomicFile::Discard()
{
    // A write through Device() that failed is the reason, when the caller
    // gives up before Finish() could tell it.
    if (error_.isEmpty() && sink_.error && !temp_.isEmpty())
        error_ = asked_ + QStringLiteral(": ") + qt_error_string(sink_.error);
    closeSink();
    if (!temp_.isEmpty()) {
        ::unlink(encoded(temp_).constData());
        temp_.clear();
    }
    finished_ = false;
}

bool WriteFileAtomically(const QString& fileName, const QByteArray& bytes, QString* error)
{
    AtomicFile file(fileName);
    const bool ok = file.Open() && file.Write(bytes) && file.Commit();
    if (!ok && error)
        *error = file.ErrorString().isEmpty() ? fileName : file.ErrorString();
    return ok;
}

bool CopyFileAtomically(const QString& source, const QString& target, QString* error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = source + QStringLiteral(": ") + in.errorString();
        return false;
    }
    AtomicFile out(target);
    bool ok = out.Open();
    while (ok) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty())
            break;
        ok = out.Write(chunk);
    }
    if (ok && in.error() != QFileDevice::NoError) {
        out.Discard();
        if (error)
            *error = source + QStringLiteral(": ") + in.errorString();
        return false;
    }
    ok = ok && out.Commit();
    if (!ok && error)
        *error = out.ErrorString().isEmpty() ? target : out.ErrorString();
    return ok;
}
