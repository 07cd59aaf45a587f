#include "platform/AtomicFile.h"
#include "platform/IniFile.h"
#include "platform/NearlyFullDisk.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace {

using fulldisk::ReadAll;
using fulldisk::Temporaries;
using fulldisk::WriteAll;

QString LinkTarget(const QString& link)
{
    char buffer[4096];
    const ssize_t n = readlink(QFile::encodeName(link).constData(), buffer, sizeof buffer);
    return n < 0 ? QString() : QFile::decodeName(QByteArray(buffer, n));
}

bool IsLink(const QString& path)
{
    struct stat st {};
    return lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

mode_t Mode(const QString& path)
{
    struct stat st {};
    return stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

TEST(AtomicFile, ReplacesTheFileKeepingItsModeAndLeavesNothingBeside)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plik.ini"));
    ASSERT_TRUE(WriteAll(path, "old"));
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0640), 0);
    struct stat before {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &before), 0);

    QString error;
    ASSERT_TRUE(WriteFileAtomically(path, "new content", &error)) << qPrintable(error);
    EXPECT_EQ(ReadAll(path), "new content");
    EXPECT_EQ(Mode(path), 0640u);
    struct stat after {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced by a rename, not rewritten in place";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("plik.ini")});

    // A new file gets the usual mode.
    const mode_t mask = umask(022);
    ASSERT_TRUE(WriteFileAtomically(dir.filePath(QStringLiteral("nowy")), "x"));
    umask(mask);
    EXPECT_EQ(Mode(dir.filePath(QStringLiteral("nowy"))), 0644u);
}

// Writing through a symbolic link writes the file it points to and keeps
// the link; relative links, chains and links to files not yet there alike.
TEST(AtomicFile, WritesWhereSymbolicLinksPointAndKeepsThem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("shared")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("user")));
    const QString real = dir.filePath(QStringLiteral("shared/real.ini"));
    ASSERT_TRUE(WriteAll(real, "old"));
    const QString link = dir.filePath(QStringLiteral("user/link.ini"));
    const QString chain = dir.filePath(QStringLiteral("user/chain.ini"));
    const QString dangling = dir.filePath(QStringLiteral("user/dangling.ini"));
    ASSERT_EQ(symlink("../shared/real.ini", QFile::encodeName(link).constData()), 0);
    ASSERT_EQ(symlink("link.ini", QFile::encodeName(chain).constData()), 0);
    ASSERT_EQ(symlink("../shared/later.ini", QFile::encodeName(dangling).constData()), 0);

    AtomicFile probe(chain);
    EXPECT_EQ(probe.Target(), QFileInfo(real).canonicalFilePath());

    ASSERT_TRUE(WriteFileAtomically(link, "through the link"));
    EXPECT_TRUE(IsLink(link));
    EXPECT_EQ(LinkTarget(link), QStringLiteral("../shared/real.ini"));
    EXPECT_EQ(ReadAll(real), "through the link");

    ASSERT_TRUE(WriteFileAtomically(chain, "through the chain"));
    EXPECT_TRUE(IsLink(chain));
    EXPECT_TRUE(IsLink(link));
    EXPECT_EQ(ReadAll(real), "through the chain");

    ASSERT_TRUE(WriteFileAtomically(dangling, "created"));
    EXPECT_TRUE(IsLink(dangling));
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("shared/later.ini"))), "created");

    EXPECT_TRUE(Temporaries(dir.filePath(QStringLiteral("shared"))).isEmpty());
    EXPECT_TRUE(Temporaries(dir.filePath(QStringLiteral("user"))).isEmpty());

    // A loop of links is an error, not a file.
    const QString loopA = dir.filePath(QStringLiteral("user/a"));
    const QString loopB = dir.filePath(QStringLiteral("user/b"));
    ASSERT_EQ(symlink("b", QFile::encodeName(loopA).constData()), 0);
    ASSERT_EQ(symlink("a", QFile::encodeName(loopB).constData()), 0);
    QString error;
    EXPECT_FALSE(WriteFileAtomically(loopA, "x", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(IsLink(loopA));
    EXPECT_TRUE(IsLink(loopB));
}

// A link in a sticky folder open to everyone (as the system's temporary
// folder) is followed only when it is the user's or the folder owner's, as
// the kernel's protected_symlinks has it for a plain open; root too is
// refused another user's link there. The tests run as root, who can give
// links and folders to other users.
TEST(AtomicFile, SymlinkStickyFolderRefusesAnotherUsersLink)
{
    const uid_t me = geteuid();
    const uid_t owner = 4711, stranger = 4712;
    struct Case {
        const char* what;
        mode_t folderMode;
        uid_t folderOwner, linkOwner;
        bool followed;
    };
    const Case cases[] = {
        {"another user's link in a sticky folder of everyone", 01777, me, stranger, false},
        {"another user's link in another user's sticky folder", 01777, owner, stranger, false},
        {"the user's own link there", 01777, owner, me, true},
        {"the folder owner's link", 01777, owner, owner, true},
        {"a folder open to everyone but not sticky", 0777, owner, stranger, true},
        {"a sticky folder not open to everyone", 01775, owner, stranger, true},
    };
    bool kernelJudges = false;
    {
        QFile knob(QStringLiteral("/proc/sys/fs/protected_symlinks"));
        kernelJudges = knob.open(QIODevice::ReadOnly) && knob.readAll().trimmed() == "1";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString shared = dir.filePath(QStringLiteral("tmp"));
        ASSERT_TRUE(QDir().mkpath(shared));
        ASSERT_EQ(chmod(QFile::encodeName(shared).constData(), c.folderMode), 0);
        const QString victim = dir.filePath(QStringLiteral("victim.ini"));
        ASSERT_TRUE(WriteAll(victim, "precious"));
        const QString leftover = dir.filePath(QStringLiteral(".victim.ini.tervanda-0123abcd.tmp"));
        ASSERT_TRUE(WriteAll(leftover, "left"));
        const QString link = QDir(shared).filePath(QStringLiteral("export.ini"));
        ASSERT_EQ(symlink(QFile::encodeName(victim).constData(), QFile::encodeName(link).constData()), 0);
        if (lchown(QFile::encodeName(link).constData(), c.linkOwner, gid_t(-1)) != 0
            || chown(QFile::encodeName(shared).constData(), c.folderOwner, gid_t(-1)) != 0)
            GTEST_SKIP() << "links and folders cannot be given to other users here (not root)";
        if (kernelJudges) {
            const int fd = open(QFile::encodeName(link).constData(), O_RDONLY | O_CLOEXEC);
            EXPECT_EQ(fd >= 0, c.followed) << "the kernel judges otherwise";
            if (fd >= 0)
                close(fd);
        }

        // A link that may not be followed leads nowhere: no clean-up of
        // the temporaries beside its target either.
        EXPECT_EQ(AtomicFile::ResolveLinks(link).isEmpty(), !c.followed);
        EXPECT_EQ(AtomicFile::RemoveLeftovers(link), c.followed ? 1 : 0);
        EXPECT_EQ(QFileInfo::exists(leftover), !c.followed);
        QString error;
        EXPECT_EQ(WriteFileAtomically(link, "replaced", &error), c.followed) << qPrintable(error);
        EXPECT_EQ(ReadAll(victim), c.followed ? QByteArray("replaced") : QByteArray("precious"));
        EXPECT_TRUE(IsLink(link));
        EXPECT_TRUE(Temporaries(shared).isEmpty());
        EXPECT_TRUE(Temporaries(dir.path()).size() == (c.followed ? 0 : 1));
        if (!c.followed) {
            EXPECT_TRUE(error.startsWith(link + QStringLiteral(": "))) << qPrintable(error);
            EXPECT_TRUE(error.contains(QStringLiteral("dowiązanie symboliczne innego użytkownika")))
                << qPrintable(error);
            EXPECT_FALSE(CopyFileAtomically(leftover, link));
            EXPECT_EQ(ReadAll(victim), "precious");
        }
    }
}

// The rule holds at every step of a chain: the user's own link elsewhere
// that leads to another user's link in a sticky folder is refused there.
TEST(AtomicFile, SymlinkStickyRefusedAlongAChain)
{
    QTemporaryDir dir;
    const QString shared = dir.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString victim = dir.filePath(QStringLiteral("victim.ini"));
    ASSERT_TRUE(WriteAll(victim, "precious"));
    const QString planted = QDir(shared).filePath(QStringLiteral("planted.ini"));
    ASSERT_EQ(symlink("../victim.ini", QFile::encodeName(planted).constData()), 0);
    if (lchown(QFile::encodeName(planted).constData(), 4712, gid_t(-1)) != 0)
        GTEST_SKIP() << "links cannot be given to other users here (not root)";
    const QString mine = dir.filePath(QStringLiteral("mine.ini"));
    ASSERT_EQ(symlink("tmp/planted.ini", QFile::encodeName(mine).constData()), 0);

    AtomicFile file(mine);
    EXPECT_FALSE(file.Open());
    EXPECT_TRUE(file.ErrorString().startsWith(planted + QStringLiteral(": "))) << qPrintable(file.ErrorString());
    EXPECT_EQ(ReadAll(victim), "precious");
    EXPECT_TRUE(Temporaries(dir.path()).isEmpty());
    EXPECT_TRUE(Temporaries(shared).isEmpty());
}

// Root may write anything; the writer still keeps a read-only file
// read-only (the tests run as root, which is the case that matters), and
// does not put a file where a folder is.
TEST(AtomicFile, RefusesReadOnlyFilesAndFolders)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ro.ini"));
    ASSERT_TRUE(WriteAll(path, "keep me"));
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0444), 0);
    const QString link = dir.filePath(QStringLiteral("link.ini"));
    ASSERT_EQ(symlink("ro.ini", QFile::encodeName(link).constData()), 0);
    const QString folder = dir.filePath(QStringLiteral("folder.ini"));
    ASSERT_TRUE(QDir().mkpath(folder));

    for (const QString& target : {path, link, folder}) {
        SCOPED_TRACE(target.toStdString());
        QString error;
        EXPECT_FALSE(WriteFileAtomically(target, "replaced", &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(CopyFileAtomically(link, target));
    }
    EXPECT_EQ(ReadAll(path), "keep me");
    EXPECT_EQ(Mode(path), 0444u);
    EXPECT_TRUE(IsLink(link));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(Temporaries(dir.path()).isEmpty());
    EXPECT_FALSE(AtomicFile::ModeAllowsWriting(path));
    EXPECT_TRUE(AtomicFile::ModeAllowsWriting(dir.filePath(QStringLiteral("new.ini"))));
}

// The temporary is its owner's alone from its creation until its content is
// complete; it gets the target's mode (or the asked one, or the usual one
// of a new file) before the rename, whatever the umask.
TEST(AtomicFile, TempFileModeIsPrivateUntilTheContentIsComplete)
{
    struct Case {
        const char* name;
        int oldMode;   // the target's mode, -1 for a new file
        int askedMode; // SetMode, -1 for none
        mode_t umask;
        mode_t finalMode;
    };
    const Case cases[] = {
        {"private map", 0600, -1, 022, 0600},
        {"readable map", 0644, -1, 022, 0644},
        {"group map under a strict umask", 0660, -1, 077, 0660},
        {"new file", -1, -1, 022, 0644},
        {"new file, group umask", -1, -1, 002, 0664},
        {"asked mode", 0644, 0640, 022, 0640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("mapa.tvd"));
        if (c.oldMode >= 0) {
            ASSERT_TRUE(WriteAll(path, "old"));
            ASSERT_EQ(chmod(QFile::encodeName(path).constData(), mode_t(c.oldMode)), 0);
        }
        std::vector<std::pair<AtomicFile::Stage, mode_t>> seen;
        AtomicFile::StageHookForTests() = [&](AtomicFile::Stage stage, const QString& temporary) {
            seen.emplace_back(stage, Mode(temporary));
        };
        const mode_t mask = umask(c.umask);
        AtomicFile file(path);
        if (c.askedMode >= 0)
            file.SetMode(mode_t(c.askedMode));
        const bool ok = file.Open() && file.Write(QByteArray(100000, 'x')) && file.Commit();
        umask(mask);
        AtomicFile::StageHookForTests() = nullptr;
        ASSERT_TRUE(ok) << file.ErrorString().toStdString();
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].first, AtomicFile::Stage::Created);
        EXPECT_EQ(seen[0].second, 0600u);
        EXPECT_EQ(seen[1].first, AtomicFile::Stage::Renaming);
        EXPECT_EQ(seen[1].second, c.finalMode);
        EXPECT_EQ(Mode(path), c.finalMode);
    }
}

// A write that was killed leaves its temporary; the next write of the same
// file removes it, but not the temporaries of other files, names that only
// look alike, nor one that a running writer holds.
TEST(AtomicFile, NextWriteRemovesOnlyItsOwnDeadTemporaries)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("mapa.tvd"));
    ASSERT_TRUE(WriteAll(target, "old"));

    // A real writer's temporary, left as a killed one leaves it.
    QString leftover;
    {
        AtomicFile dying(target);
        ASSERT_TRUE(dying.Open());
        ASSERT_TRUE(dying.Write("half"));
        const QStringList temps = Temporaries(dir.path());
        ASSERT_EQ(temps.size(), 1);
        leftover = temps.first();
        EXPECT_TRUE(AtomicFile::IsTemporaryOf(leftover, QStringLiteral("mapa.tvd")));
        // Another name for it survives the writer's own clean-up.
        ASSERT_EQ(link(QFile::encodeName(dir.filePath(leftover)).constData(),
                       QFile::encodeName(dir.filePath(QStringLiteral("keep"))).constData()),
                  0);
    }
    ASSERT_EQ(rename(QFile::encodeName(dir.filePath(QStringLiteral("keep"))).constData(),
                     QFile::encodeName(dir.filePath(leftover)).constData()),
              0);

    const QStringList others{QStringLiteral(".mapa.tvd.tervanda-0123abcd.tmp.bak"),
                             QStringLiteral(".mapa.tvd.tervanda-0123ABCD.tmp"),
                             QStringLiteral(".mapa.tvd.tervanda-0123abc.tmp"),
                             QStringLiteral(".inna.tvd.tervanda-0123abcd.tmp"),
                             QStringLiteral(".mapa.tvd2.tervanda-0123abcd.tmp"),
                             QStringLiteral("mapa.tvd.tervanda-0123abcd.tmp")};
    for (const QString& name : others)
        ASSERT_TRUE(WriteAll(dir.filePath(name), "other"));
    // A writer that is still running holds its temporary locked.
    const QString busy = QStringLiteral(".mapa.tvd.tervanda-feedf00d.tmp");
    ASSERT_TRUE(WriteAll(dir.filePath(busy), "busy"));
    const int held = open(QFile::encodeName(dir.filePath(busy)).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    ASSERT_TRUE(WriteFileAtomically(target, "new"));
    close(held);

    EXPECT_EQ(ReadAll(target), "new");
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_FALSE(left.contains(leftover));
    EXPECT_TRUE(left.contains(busy));
    for (const QString& name : others)
        EXPECT_TRUE(left.contains(name)) << name.toStdString();
}

// A full disk (or a file size limit where no file system can be mounted):
// the writer says so and the old file stays byte for byte, whether the data
// fails at once or only at the end.
TEST(AtomicFile, NearlyFullDiskKeepsTheOldFile)
{
    QTemporaryDir dir;
    const int status = fulldisk::InChild(dir.path(), [](const fulldisk::Disk& disk) {
        int failures = 0;
        auto check = [&failures](bool ok, const char* what) {
            if (!ok) {
                std::fprintf(stderr, "failed: %s\n", what);
                ++failures;
            }
        };
        QByteArray old(20000, '\0');
        for (int i = 0; i < old.size(); ++i)
            old[i] = char('a' + i % 26);
        const QString ini = QDir(disk.dir).filePath(QStringLiteral("tervanda.ini"));
        const QString copy = QDir(disk.dir).filePath(QStringLiteral("copy.bin"));
        const QString source = QDir(disk.dir).filePath(QStringLiteral("source.bin"));
        check(fulldisk::WriteAll(ini, old) && fulldisk::WriteAll(copy, old), "old files");
        check(fulldisk::WriteAll(source, QByteArray(300000, 's')), "source");
        IniFile settings(ini);
        settings.WriteString(QStringLiteral("Tervanda"), QStringLiteral("Long"), QString(200000, QLatin1Char('x')));
        check(disk.LeaveRoom(8192), "filling the disk");

        for (const int size : {12000, 299000}) {
            QString error;
            check(!WriteFileAtomically(ini, QByteArray(size, 'n'), &error), "a write that does not fit is refused");
            check(!error.isEmpty(), "the error is told");
            // The user asked for the file, not for the hidden temporary.
            check(error.startsWith(ini + QStringLiteral(": ")) && !error.contains(QStringLiteral(".tervanda-")),
                  "the error names the file asked for");
            check(fulldisk::ReadAll(ini) == old, "the file is as it was");
        }
        check(!settings.UpdateFile(), "the ini writer reports the full disk");
        check(fulldisk::ReadAll(ini) == old, "the ini file is as it was");
        check(!CopyFileAtomically(source, copy), "the copy reports the full disk");
        check(fulldisk::ReadAll(copy) == old, "the copied-over file is as it was");
        check(fulldisk::Temporaries(disk.dir).isEmpty(), "no temporary left");
        std::fprintf(stderr, "%s\n", disk.mounted ? "on a small tmpfs" : "under a file size limit");
        return failures;
    });
    EXPECT_EQ(status, 0);
}
