#pragma once
// The one way the program writes a file. The new content goes to a hidden
// temporary beside the target, is flushed and synced, and only then takes
// the target's place by a rename (the folder synced after it): whatever
// fails, the old file is still there byte for byte, the temporary is gone
// and the caller is told. A target reached through a symbolic link is
// written where the link points and the link stays, unless the link lies in
// a sticky folder open to everyone and belongs neither to the user nor to
// the folder's owner: such a link is refused, as the kernel refuses it.
//
// QSaveFile is not used: on the Qt we build with, its commit can rename a
// file that the last flush left short (a full disk) and report success.
#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>

#include <sys/types.h>

class AtomicFile {
public:
    explicit AtomicFile(const QString& target);
    ~AtomicFile(); // discards what was not committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // The mode the new file gets; by default that of the old file, or the
    // usual one (0666 less the umask) for a new file. The temporary is
    // readable by its owner alone until its content is complete: the mode
    // is given to it only then, before it takes the target's place.
    void SetMode(mode_t mode) { mode_ = mode; hasMode_ = true; }

    // Refuses a target that is not a plain file or whose mode bits forbid
    // writing (for root too, who would otherwise pass), then removes the
    // temporaries that an interrupted write of the same target left and
    // creates a fresh one.
    bool Open();
    // Where the data goes until Replace(); writes are unbuffered, and one
    // that fails, even in part, fails the whole file.
    QIODevice* Device() { return &sink_; }
    bool Write(const QByteArray& bytes);
    // The temporary's descriptor (-1 when none is open), for a writer that
    // must seek: what it writes there is its own to check; Finish() still
    // syncs it.
    int Descriptor() const { return sink_.fd; }

    // Flushes, syncs and closes the temporary; false when anything written
    // (or the sync) failed, including writes whose result the caller did
    // not look at.
    bool Finish();
    // Renames the finished temporary over the target and syncs the folder.
    bool Replace();
    // Finish() and Replace(); the temporary is removed when either fails.
    bool Commit();
    // Drops the temporary; the target stays as it was.
    void Discard();

    // The file that is really written: the target with symbolic links
    // followed, as an absolute path.
    const QString& Target() const { return target_; }
    // Why the write failed, naming the file as the caller gave it: the user
    // asked for that file and has never heard of the temporary.
    const QString& ErrorString() const { return error_; }

    // The hidden temporaries are ".NAME.tervanda-XXXXXXXX.tmp" (eight hex
    // digits) beside the file NAME; true when fileName is one of target's.
    static bool IsTemporaryOf(const QString& fileName, const QString& targetName);
    // Removes the leftover temporaries of a target (symbolic links followed)
    // that no running writer holds; returns how many went.
    static int RemoveLeftovers(const QString& target);
    // The path with every symbolic link on the way followed; a link to a
    // file that does not exist yet gives the path it would have. Empty for a
    // loop of links and for a link that may not be followed (another user's
    // in a sticky folder open to everyone, the folder not theirs either).
    static QString ResolveLinks(const QString& path);
    // Whether the file may be written: for an ordinary user as the system
    // judges it; for root, who passes every check, when its mode has any
    // write bit (a read-only file stays read-only for us).
    static bool ModeAllowsWriting(const QString& path);

    // Tests look at the temporary when it has just been created and when
    // it is about to be renamed (its content complete and its mode set).
    enum class Stage { Created, Renaming };
    static std::function<void(Stage, const QString& temporary)>& StageHookForTests();

private:
    // Writes straight to the temporary's descriptor and remembers the first
    // error: a short write that a caller overlooks still fails Finish().
    class Sink : public QIODevice {
    public:
        int fd = -1;
        int error = 0;
        bool isSequential() const override { return true; }

    protected:
        qint64 readData(char*, qint64) override { return -1; }
        qint64 writeData(const char* data, qint64 len) override;
    };

    // ResolveLinks; a link that may not be followed goes to *refusedLink.
    static QString resolve(const QString& path, QString* refusedLink);
    bool fail(const QString& what, int err);
    void closeSink();

    QString refusedLink_; // before target_, which is resolved into it
    QString target_;
    QString asked_; // the target as the caller gave it, for the messages
    QString temp_;
    QString error_;
    Sink sink_;
    mode_t mode_ = 0;
    bool hasMode_ = false;
    mode_t finalMode_ = 0;
    bool finished_ = false;
};

// The whole of bytes as the new content of fileName, through AtomicFile.
bool WriteFileAtomically(const QString& fileName, const QByteArray& bytes, QString* error = nullptr);
// A copy of source's content as the new content of target, through
// AtomicFile, read and written in pieces.
bool CopyFileAtomically(const QString& source, const QString& target, QString* error = nullptr);
