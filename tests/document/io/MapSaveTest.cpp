// Saving a map: the backups of every target name, symbolic links, files
// that may not be written, interrupted saves, the emergency copy, and every
// writer of files on a nearly full disk.
#include "document/DocumentHooks.h"
#include "document/io/Format.h"
#include "document/Globals.h"
#include "document/tables/ParadoxTable.h"
#include "document/io/Storage.h"
#include "document/objects/Tnode.h"
#include "document/Tobjlist.h"
#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"
#include "platform/NearlyFullDisk.h"
#include "platform/UserPrompt.h"
#include "support/TestSupport.h"
#include "document/DocumentFixtures.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <cstdlib>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using fulldisk::ReadAll;
using fulldisk::Temporaries;
using fulldisk::WriteAll;

const char* const kCreateError = "Błąd przy tworzeniu pliku, nie mogę zrobić zapisu";
const char* const kWriteError = "Błąd podczas zapisu danych do pliku !";
const char* const kEmergency = "Dla bezpieczeństwa mapę zapisano do schowka i pliku tymczasowego: ";

bool IsLink(const QString& path)
{
    struct stat st {};
    return lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

QString LinkTarget(const QString& link)
{
    char buffer[4096];
    const ssize_t n = readlink(QFile::encodeName(link).constData(), buffer, sizeof buffer);
    return n < 0 ? QString() : QFile::decodeName(QByteArray(buffer, n));
}

// Every file of a folder (hidden ones too) with its content.
std::map<QString, QByteArray> Folder(const QString& dir)
{
    std::map<QString, QByteArray> files;
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System))
        files[name] = ReadAll(QDir(dir).filePath(name));
    return files;
}

std::string Describe(const std::map<QString, QByteArray>& files)
{
    std::string out;
    for (const auto& [name, bytes] : files)
        out += name.toStdString() + "=" + (bytes.size() < 40 ? bytes.toStdString() : "<map>") + " ";
    return out;
}

class MapSaveTest : public GlobalStateTest {
protected:
    // A save of the open map to Path, killed (SIGKILL) in a child process
    // when its progress reaches 60 %: it leaves its temporary behind.
    static void SaveKilledMidway(const QString& Path)
    {
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            DocumentHooks().ProgressBar = [](int percent) {
                if (percent >= 60)
                    ::raise(SIGKILL);
            };
            SaveMapFile(Path, MapFileVersion);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        SaveFaultForTests = nullptr;
        hadData_ = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        oldData_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    }
    void TearDown() override
    {
        SaveFaultForTests = nullptr;
        DocumentHooks() = TDocumentHooks{};
        if (hadData_)
            qputenv("XDG_DATA_HOME", oldData_);
        else
            qunsetenv("XDG_DATA_HOME");
        GlobalStateTest::TearDown();
    }

    void Open(const QString& path)
    {
        ScriptedPrompt prompt;
        ScopedPrompt scoped(prompt);
        ASSERT_TRUE(LoadMapFile(path)) << prompt.Shown().join(QStringLiteral(" | ")).toStdString();
    }

    // A map of `lines` lines, written by the tool, as the open map.
    void OpenGenerated(int lines)
    {
        const QString path = dir.filePath(QStringLiteral("generated.tvd"));
        int code = -1;
        RunCommand(ToolPath(), {QStringLiteral("gen"), QString::number(lines), path}, QByteArray(), &code);
        ASSERT_EQ(code, 0);
        Open(path);
    }

    QTemporaryDir dir;
    QTemporaryDir data; // XDG_DATA_HOME

private:
    bool hadData_ = false;
    QByteArray oldData_;
};

} // namespace

// Saving to the map file or onto one of its own backup names, with each of
// the three files there or not, and the save succeeding or failing at the
// last step: the new file always ends at the target, a backup step never
// touches the target, and no file is lost that should survive. A failed
// save leaves the folder as it was.
TEST_F(MapSaveTest, BackupsOfEveryTargetNameKeepEveryFile)
{
    Open(Fixture(QStringLiteral("map_v50.tvd")));
    const QByteArray fresh = FixtureBytes(QStringLiteral("map_v50.tvd"));
    const QString names[] = {QStringLiteral("mapa.tvd"), QStringLiteral("mapa.BAK"), QStringLiteral("mapa.BA2")};
    const QByteArray contents[] = {"old tvd", "old bak", "old ba2"};

    // A backup name in other letters is a backup name too: saving it would
    // otherwise rotate the backups of mapa.tvd.
    for (const QString& target : {names[0], names[1], names[2], QStringLiteral("mapa.bak")}) {
        for (int present = 0; present < 8; ++present) {
            for (const bool fail : {false, true}) {
                SCOPED_TRACE(target.toStdString() + " present " + std::to_string(present) + (fail ? " failing" : ""));
                QTemporaryDir folder;
                std::map<QString, QByteArray> before;
                for (int i = 0; i < 3; ++i) {
                    if (present & (1 << i)) {
                        ASSERT_TRUE(WriteAll(folder.filePath(names[i]), contents[i]));
                        before[names[i]] = contents[i];
                    }
                }
                std::map<QString, QByteArray> expected = before;
                if (!fail) {
                    expected[target] = fresh;
                    if (target == names[0] && before.count(names[0])) {
                        expected[names[1]] = before[names[0]];
                        if (before.count(names[1]))
                            expected.erase(names[2]);
                    }
                }
                SaveFaultForTests = [fail](T_Save_Step s) { return fail && s == T_Save_Step::ReplaceFile; };
                ScriptedPrompt prompt;
                if (fail)
                    prompt.ExpectMessage(QString::fromUtf8(kWriteError));
                bool ok = false;
                {
                    ScopedPrompt scoped(prompt);
                    ok = SaveMapFile(folder.filePath(target), MapFileVersion);
                }
                SaveFaultForTests = nullptr;
                EXPECT_EQ(ok, !fail);
                EXPECT_TRUE(prompt.Done());
                EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QStringLiteral(" | ")).toStdString();
                const auto after = Folder(folder.path());
                EXPECT_EQ(after, expected) << "got " << Describe(after) << "\nwanted " << Describe(expected);
            }
        }
    }
}

// Saving through a symbolic link writes the file the link points to and
// keeps the link; the backup beside the link is a plain copy of the old
// content, not another link to the shared file.
TEST_F(MapSaveTest, SaveThroughASymbolicLinkKeepsTheLink)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("shared")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("user")));
    const QString shared = dir.filePath(QStringLiteral("shared/wspolna.tvd"));
    const QString link = dir.filePath(QStringLiteral("user/mapa.tvd"));
    const QString bak = dir.filePath(QStringLiteral("user/mapa.BAK"));
    ASSERT_TRUE(WriteAll(shared, "old shared"));
    ASSERT_EQ(symlink("../shared/wspolna.tvd", QFile::encodeName(link).constData()), 0);
    Open(Fixture(QStringLiteral("map_v50.tvd")));
    const QByteArray first = FixtureBytes(QStringLiteral("map_v50.tvd"));

    ScriptedPrompt prompt;
    ScopedPrompt scoped(prompt);
    ASSERT_TRUE(SaveMapFile(link, MapFileVersion));
    EXPECT_TRUE(IsLink(link));
    EXPECT_EQ(LinkTarget(link), QStringLiteral("../shared/wspolna.tvd"));
    EXPECT_EQ(ReadAll(shared), first);
    EXPECT_FALSE(IsLink(bak));
    EXPECT_EQ(ReadAll(bak), "old shared");

    T_Node* gone = MapObjects->GetItems(0);
    MapObjects->Remove(gone);
    delete gone;
    ASSERT_TRUE(SaveMapFile(link, MapFileVersion));
    const QByteArray second = ReadAll(shared);
    EXPECT_NE(second, first);
    EXPECT_TRUE(IsLink(link));
    EXPECT_FALSE(IsLink(bak));
    EXPECT_EQ(ReadAll(bak), first);
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("user"))).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{QStringLiteral("mapa.BAK"), QStringLiteral("mapa.tvd")}));
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("shared"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("wspolna.tvd")});
    EXPECT_TRUE(prompt.Shown().isEmpty()) << prompt.Shown().join(QStringLiteral(" | ")).toStdString();
}

// A map file without write permission is not replaced, even by root: the
// save's message, and the emergency copy in the user's recovery folder,
// named after the map and the time, with its path in the message and on
// the clipboard.
TEST_F(MapSaveTest, ReadOnlyMapIsRefusedAndAnEmergencyCopyKept)
{
    Open(Fixture(QStringLiteral("map_v50.tvd")));
    const QString path = dir.filePath(QStringLiteral("mapa.tvd"));
    const QString link = dir.filePath(QStringLiteral("skrot.tvd"));
    ASSERT_TRUE(WriteAll(path, "current"));
    ASSERT_TRUE(WriteAll(dir.filePath(QStringLiteral("mapa.BAK")), "previous"));
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0444), 0);
    ASSERT_EQ(symlink("mapa.tvd", QFile::encodeName(link).constData()), 0);
    const auto before = Folder(dir.path());
    const QString recovery = data.filePath(QStringLiteral("tervanda/recovery"));
    EXPECT_EQ(AppPaths::RecoveryDir(), recovery);

    for (const QString& target : {path, link}) {
        SCOPED_TRACE(target.toStdString());
        MapModified = true;
        ScriptedPrompt prompt;
        prompt.ExpectMessage(QString::fromUtf8(kCreateError));
        prompt.ExpectMessage(QString::fromUtf8(kEmergency));
        bool ok = true;
        {
            ScopedPrompt scoped(prompt);
            ok = SaveMapFile(target, MapFileVersion);
        }
        EXPECT_FALSE(ok);
        EXPECT_TRUE(prompt.Done());
        EXPECT_TRUE(MapModified);
        EXPECT_EQ(Folder(dir.path()), before);
        EXPECT_TRUE(IsLink(link));
        struct stat st {};
        ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0444u);

        const QString copy = prompt.Shown().value(1).mid(QString::fromUtf8(kEmergency).size());
        const QString expectedBase = QFileInfo(target).completeBaseName();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1/%2-\\d{8}-\\d{6}(-\\d+)?\\.tvd$")
                                           .arg(QRegularExpression::escape(recovery), expectedBase))
                        .match(copy)
                        .hasMatch())
            << copy.toStdString();
        EXPECT_EQ(ReadAll(copy), FixtureBytes(QStringLiteral("map_v50.tvd")));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), copy);
        EXPECT_TRUE(Temporaries(recovery).isEmpty());
    }
    // Each failure keeps a copy of its own.
    EXPECT_EQ(QDir(recovery).entryList(QDir::Files).size(), 2);

    ScriptedPrompt prompt;
    prompt.ExpectMessage(QString::fromUtf8(kWriteError));
    {
        ScopedPrompt scoped(prompt);
        EXPECT_FALSE(SaveMapWindow(path, MapFileVersion, 0, 0, 1e9, 1e9));
    }
    EXPECT_TRUE(prompt.Done());
    EXPECT_EQ(Folder(dir.path()), before);
}

// A save killed half-way leaves its hidden temporary; the next save of that
// map removes it, and only it.
TEST_F(MapSaveTest, NextSaveRemovesTheTemporaryOfAKilledSave)
{
    OpenGenerated(3000);
    const QString path = dir.filePath(QStringLiteral("mapa.tvd"));
    ASSERT_TRUE(WriteAll(path, "current"));
    const QString other = QStringLiteral(".inna.tvd.tervanda-00c0ffee.tmp");
    ASSERT_TRUE(WriteAll(dir.filePath(other), "another map's"));

    ASSERT_NO_FATAL_FAILURE(SaveKilledMidway(path));
    QStringList temps = Temporaries(dir.path());
    temps.removeAll(other);
    ASSERT_EQ(temps.size(), 1);
    EXPECT_TRUE(AtomicFile::IsTemporaryOf(temps.first(), QStringLiteral("mapa.tvd")));
    EXPECT_EQ(ReadAll(path), "current");

    ScriptedPrompt prompt;
    ScopedPrompt scoped(prompt);
    ASSERT_TRUE(SaveMapFile(path, MapFileVersion));
    EXPECT_EQ(Temporaries(dir.path()), QStringList{other});
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("mapa.BAK"))), "current");
}

// The same temporary goes when the map is opened, long before any save:
// only the opened map's own, and none that a running save holds.
TEST_F(MapSaveTest, OpeningAMapRemovesTheTemporaryOfAKilledSave)
{
    OpenGenerated(3000);
    const QString path = dir.filePath(QStringLiteral("mapa.tvd"));
    {
        ScriptedPrompt prompt;
        ScopedPrompt scoped(prompt);
        ASSERT_TRUE(SaveMapFile(path, MapFileVersion));
    }
    const QByteArray saved = ReadAll(path);
    const QString other = QStringLiteral(".inna.tvd.tervanda-00c0ffee.tmp");
    ASSERT_TRUE(WriteAll(dir.filePath(other), "another map's"));

    ASSERT_NO_FATAL_FAILURE(SaveKilledMidway(path));
    QStringList temps = Temporaries(dir.path());
    temps.removeAll(other);
    ASSERT_EQ(temps.size(), 1);
    EXPECT_GT(QFileInfo(dir.filePath(temps.first())).size(), 0);

    // A save of the same map running elsewhere keeps its temporary.
    AtomicFile running(path);
    ASSERT_TRUE(running.Open());
    QStringList held = Temporaries(dir.path());
    held.removeAll(other);
    held.removeAll(temps.first());
    ASSERT_EQ(held.size(), 1);

    Open(path);
    EXPECT_EQ(ReadAll(path), saved);
    QStringList left = Temporaries(dir.path());
    left.sort();
    QStringList expected{other, held.first()};
    expected.sort();
    EXPECT_EQ(left, expected);
    running.Discard();
    EXPECT_EQ(Temporaries(dir.path()), QStringList{other});
}

// A private map is never readable by others while it is saved: its
// temporary is created for the owner alone and renamed with the map's mode.
TEST_F(MapSaveTest, TempFileModeOfAPrivateMap)
{
    OpenGenerated(200);
    const QString path = dir.filePath(QStringLiteral("prywatna.tvd"));
    ASSERT_TRUE(WriteAll(path, "old"));
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0600), 0);
    std::vector<mode_t> seen;
    AtomicFile::StageHookForTests() = [&](AtomicFile::Stage, const QString& temporary) {
        // The save writes the settings file too: only the map's own
        // temporary counts here.
        if (!AtomicFile::IsTemporaryOf(QFileInfo(temporary).fileName(), QStringLiteral("prywatna.tvd")))
            return;
        struct stat st {};
        seen.push_back(::stat(QFile::encodeName(temporary).constData(), &st) == 0 ? st.st_mode & 07777 : 07777);
    };
    const mode_t mask = umask(0);
    ScriptedPrompt prompt;
    ScopedPrompt scoped(prompt);
    const bool ok = SaveMapFile(path, MapFileVersion);
    umask(mask);
    AtomicFile::StageHookForTests() = nullptr;
    ASSERT_TRUE(ok) << prompt.Shown().join(QStringLiteral(" | ")).toStdString();
    // Created, then about to be renamed.
    ASSERT_EQ(seen.size(), 2u);
    for (const mode_t mode : seen)
        EXPECT_EQ(mode, 0600u);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// The map on a nearly full disk: the save says so, and the old file and its
// backup stay byte for byte.
TEST_F(MapSaveTest, FullDiskKeepsTheMapAndItsBackup)
{
    OpenGenerated(2000);
    QTemporaryDir disk;
    const int status = fulldisk::InChild(disk.path(), [](const fulldisk::Disk& d) {
        const QString path = QDir(d.dir).filePath(QStringLiteral("mapa.tvd"));
        const QString bak = QDir(d.dir).filePath(QStringLiteral("mapa.BAK"));
        const QByteArray old(30000, 'o');
        if (!WriteAll(path, old) || !WriteAll(bak, "previous") || !d.LeaveRoom(16384))
            return 90;
        ScriptedPrompt prompt;
        prompt.ExpectMessage(QString::fromUtf8(kWriteError));
        bool ok = true;
        {
            ScopedPrompt scoped(prompt);
            ok = SaveMapFile(path, MapFileVersion);
        }
        int failures = 0;
        auto check = [&failures](bool held, const char* what) {
            if (!held) {
                std::fprintf(stderr, "failed: %s\n", what);
                ++failures;
            }
        };
        check(!ok, "the save reports failure");
        check(prompt.Done() && prompt.Failures().isEmpty(), "the write error is shown");
        check(ReadAll(path) == old, "the map is as it was");
        check(ReadAll(bak) == "previous", "the backup is as it was");
        check(!QFile::exists(QDir(d.dir).filePath(QStringLiteral("mapa.BA2"))), "no second backup");
        check(Temporaries(d.dir).isEmpty(), "no temporary left");
        return failures;
    });
    EXPECT_EQ(status, 0);
}

namespace {

// Room for all of a file but its last page: the failure comes only when the
// last bytes are flushed, where a writer that trusts its final flush (as
// QSaveFile's commit on our Qt does) would put a truncated file in place
// and report success.
qint64 AllButTheLastPage(qint64 size)
{
    return (size - 1) / 4096 * 4096;
}

const QList<ParadoxTable::FieldDef> kPointFields{{QStringLiteral("Nr"), ParadoxTable::Alpha, 20},
                                                 {QStringLiteral("Opis"), ParadoxTable::Alpha, 200}};

bool FillTable(ParadoxTable& table, int records)
{
    table.BeginBatch();
    for (int i = 2; i < 2 + records; ++i)
        table.Append({{QStringLiteral("Nr"), QString::number(i)}, {QStringLiteral("Opis"), QString(150, u'x')}});
    return table.EndBatch();
}

} // namespace

// The other writers of files on a nearly full disk: the copy over a file,
// a Paradox table, and the developer tool's round trip.
TEST_F(MapSaveTest, EveryWriterOnAFullDiskKeepsTheOldFile)
{
    // A map whose last piece (after the text writer's blocks of 256 KiB)
    // is small enough to wait in a file buffer for the final flush.
    const QString small = dir.filePath(QStringLiteral("small.tvd"));
    qint64 mapSize = 0;
    for (int lines = 382, tries = 0; tries < 8; ++tries) {
        int code = -1;
        RunCommand(ToolPath(), {QStringLiteral("gen"), QString::number(lines), small, QStringLiteral("--lines")},
                   QByteArray(), &code);
        ASSERT_EQ(code, 0);
        mapSize = QFileInfo(small).size();
        if (mapSize < (1 << 18) + 2048)
            lines += 3;
        else if (mapSize > (1 << 18) + 12000)
            lines -= 3;
        else
            break;
    }
    ASSERT_GT(mapSize, (1 << 18) + 2048);
    ASSERT_LT(mapSize, (1 << 18) + 12000);
    const QString source = dir.filePath(QStringLiteral("source.bin"));
    QByteArray payload((1 << 20) + 5000, '\0');
    for (int i = 0; i < payload.size(); ++i)
        payload[i] = char(i * 13 + 1);
    ASSERT_TRUE(WriteAll(source, payload));
    // The size the table will have, measured where there is room.
    qint64 tableSize = 0;
    {
        QTemporaryDir scratch;
        ParadoxTable table;
        ASSERT_TRUE(table.Create(scratch.path(), QStringLiteral("PUNKTY.DB"), kPointFields, 1));
        ASSERT_TRUE(FillTable(table, 30));
        tableSize = QFileInfo(scratch.filePath(QStringLiteral("PUNKTY.DB"))).size();
        ASSERT_GT(tableSize, 4096);
    }
    const QString tool = ToolPath();

    QTemporaryDir disk;
    const int status = fulldisk::InChild(disk.path(), [&](const fulldisk::Disk& d) {
        int failures = 0;
        auto check = [&failures](bool held, const char* what) {
            if (!held) {
                std::fprintf(stderr, "failed: %s\n", what);
                ++failures;
            }
        };
        const QDir folder(d.dir);
        const QByteArray old(3000, 'o');
        const QString copied = folder.filePath(QStringLiteral("kopia.bin"));
        const QString written = folder.filePath(QStringLiteral("wynik.tvd"));
        check(WriteAll(copied, old) && WriteAll(written, old), "old files");
        ParadoxTable table;
        check(table.Create(d.dir, QStringLiteral("PUNKTY.DB"), kPointFields, 1), "the table is made");
        const QByteArray oldTable = ReadAll(folder.filePath(QStringLiteral("PUNKTY.DB")));
        const QByteArray oldIndex = ReadAll(folder.filePath(QStringLiteral("PUNKTY.PX")));
        check(!oldTable.isEmpty() && !oldIndex.isEmpty(), "the table and its index are there");

        check(d.LeaveRoom(AllButTheLastPage(payload.size())), "filling the disk");
        check(!CopyFileOverwrite(source, copied), "the copy reports the full disk");
        check(ReadAll(copied) == old, "the copied-over file is as it was");

        check(d.LeaveRoom(AllButTheLastPage(tableSize)), "filling the disk");
        check(!FillTable(table, 30), "the table reports the full disk");
        check(ReadAll(folder.filePath(QStringLiteral("PUNKTY.DB"))) == oldTable, "the table is as it was");
        check(ReadAll(folder.filePath(QStringLiteral("PUNKTY.PX"))) == oldIndex, "the index is as it was");

        check(d.LeaveRoom(AllButTheLastPage(mapSize)), "filling the disk");
        const QByteArray command = QFile::encodeName(tool) + " roundtrip '" + QFile::encodeName(small) + "' '"
            + QFile::encodeName(written) + "' 2>/dev/null";
        const int result = std::system(command.constData());
        check(result != -1 && WIFEXITED(result) && WEXITSTATUS(result) != 0, "the tool exits with failure");
        check(ReadAll(written) == old, "the tool's output file is as it was");

        check(Temporaries(d.dir).isEmpty(), "no temporary left");
        return failures;
    });
    EXPECT_EQ(status, 0);
}
