#pragma once
// A folder on a nearly full file system, for the writers' tests. A child
// process mounts a small tmpfs of its own over the folder (a private mount
// namespace, so nothing outside sees it); where mounting is refused, the
// child limits the size of the files it writes instead (RLIMIT_FSIZE, with
// SIGXFSZ ignored, so a write past the limit fails as on a full disk).
//
// The body runs in the child and returns 0 when all its checks held; it
// prints what failed to standard error. No gtest assertion works there.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fulldisk {

struct Disk {
    QString dir;
    bool mounted = false; // a tmpfs, else a size limit

    // Leaves about `room` bytes that can still be written: fills the tmpfs
    // with a file "filler" up to that, or limits every file to that size.
    bool LeaveRoom(qint64 room) const
    {
        if (!mounted) {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = rlim_t(room);
            return setrlimit(RLIMIT_FSIZE, &limit) == 0;
        }
        QFile filler(QDir(dir).filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
        const qint64 full = filler.size();
        filler.close();
        return full > room && filler.resize(full - room);
    }
};

// Runs body in a child process; returns its exit status (0: all held), or
// -1 when the child did not end normally.
inline int InChild(const QString& dir, const std::function<int(const Disk&)>& body)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        Disk disk{dir, false};
        const QByteArray path = QFile::encodeName(dir);
        disk.mounted = unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
            && mount("tmpfs", path.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=4m,mode=0755") == 0;
        int status = 99;
        try {
            status = body(disk);
        } catch (...) {
            std::fprintf(stderr, "exception in the child\n");
        }
        std::fflush(nullptr);
        _exit(status);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

inline bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

// Runs a program from the child (so on its nearly full disk), standard
// output dropped and standard error kept in *errors; its exit status, -1
// when it did not end normally.
inline int RunProgram(const QString& program, const QStringList& args, QByteArray* errors)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString& a : args)
        words.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        dup2(pipeEnds[1], 2);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
            dup2(null, 1);
        close(pipeEnds[0]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0 && errors)
            errors->append(buffer, n);
    }
    close(pipeEnds[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The checks of a child: each one that does not hold is printed to
// standard error and counted; the body returns the count.
struct Checks {
    int failures = 0;
    void operator()(bool ok, const char* what, const QByteArray& more = QByteArray())
    {
        if (!ok) {
            std::fprintf(stderr, "failed: %s %s\n", what, more.constData());
            ++failures;
        }
    }
};

// The hidden temporaries of the atomic writer left in a folder.
inline QStringList Temporaries(const QString& dir)
{
    return QDir(dir).entryList(QStringList{QStringLiteral(".*.tervanda-*")}, QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace fulldisk
