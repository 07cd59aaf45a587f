// The autosave of a modified map on a clock the test moves: when the copy
// is written, where it goes, that it is the whole map and never the map's
// own file, and that a failure is reported once.
#include "document/Globals.h"
#include "document/io/Autosave.h"
#include "document/io/Storage.h"
#include "document/Tobjlist.h"
#include "platform/AppPaths.h"
#include "platform/UserPrompt.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

constexpr long long Minute = 60 * 1000;

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class AutosaveTest : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        Cfg.AutoSave = true;
        Cfg.AutosaveInterval = 10;
        Cfg.autosavename = QStringLiteral("autosave.tvd");
        folder = home->File(QStringLiteral("mapy"));
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    void TearDown() override
    {
        // A folder a test made read-only must go with the home.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GlobalStateTest::TearDown();
    }

    // The shipped sample map, copied as NAME into the maps folder, opened.
    QString OpenSample(const QString& name = QStringLiteral("dom.tvd"))
    {
        const QString map = QDir(folder).filePath(name);
        EXPECT_TRUE(QFile::copy(BinaryPath(QStringLiteral("bin/MAPY/sample.tvd")), map));
        ScriptedPrompt prompt;
        ScopedPrompt scoped(prompt);
        EXPECT_TRUE(LoadMapFile(map));
        MapFileName = map;
        MapModified = false;
        return map;
    }

    QString Beside() const { return QDir(folder).filePath(QStringLiteral("autosave.tvd")); }
    QString InRecovery(const QString& name = QStringLiteral("autosave.tvd")) const
    {
        return QDir(AppPaths::RecoveryDir()).filePath(name);
    }

    long long now = 0;
    T_Autosave autosave{[this] { return now; }};
    QString folder;
};

using R = T_Autosave::T_Result;

} // namespace

// Nothing while the map is unchanged; the first copy ten minutes after the
// map was first seen modified, then every ten minutes while it stays so; a
// save starts the count afresh. The copy holds exactly what a save writes,
// and the map, its name and its modified flag stay as they were.
TEST_F(AutosaveTest, AutosaveEveryIntervalWhileModified)
{
    const QString map = OpenSample();
    const QByteArray original = Bytes(map);

    EXPECT_EQ(autosave.Tick(), R::Idle);
    now = 60 * Minute;
    EXPECT_EQ(autosave.Tick(), R::Idle) << "an unchanged map is not copied";
    EXPECT_FALSE(QFileInfo::exists(Beside()));

    MapModified = true;
    EXPECT_EQ(autosave.Tick(), R::Idle);
    now += 10 * Minute - 1;
    EXPECT_EQ(autosave.Tick(), R::Idle);
    EXPECT_FALSE(QFileInfo::exists(Beside()));
    now += 1;
    ASSERT_EQ(autosave.Tick(), R::Written);
    EXPECT_EQ(autosave.LastTarget(), Beside());

    // The copy is the map as a save would write it.
    const QString saved = home->File(QStringLiteral("zapis.tvd"));
    ASSERT_TRUE(SaveMapFile(saved, MapFileVersion));
    EXPECT_EQ(Bytes(Beside()), Bytes(saved));
    T_Map_Document back;
    ASSERT_TRUE(ReadMapFile(Beside(), back));
    EXPECT_EQ(back.Objects->Count(), MapObjects->Count());
    EXPECT_GT(back.Objects->Count(), 0);

    EXPECT_EQ(Bytes(map), original) << "the map itself is never written";
    EXPECT_EQ(MapFileName, map);
    EXPECT_TRUE(MapModified);

    // Again ten minutes after the last copy, with the latest changes.
    QFile::remove(Beside());
    now += 5 * Minute;
    EXPECT_EQ(autosave.Tick(), R::Idle);
    now += 5 * Minute;
    EXPECT_EQ(autosave.Tick(), R::Written);
    EXPECT_TRUE(QFileInfo::exists(Beside()));

    // Saved: the count stops, and starts again with the next change.
    QFile::remove(Beside());
    MapModified = false;
    now += 30 * Minute;
    EXPECT_EQ(autosave.Tick(), R::Idle);
    MapModified = true;
    EXPECT_EQ(autosave.Tick(), R::Idle);
    now += 9 * Minute;
    EXPECT_EQ(autosave.Tick(), R::Idle);
    EXPECT_FALSE(QFileInfo::exists(Beside()));
    now += Minute;
    EXPECT_EQ(autosave.Tick(), R::Written);

    // The interval is read at each tick: a shorter one counts at once.
    Cfg.AutosaveInterval = 1;
    now += Minute;
    EXPECT_EQ(autosave.Tick(), R::Written);
}

// Unticked, or ticked with 0 minutes: never anything, anywhere.
TEST_F(AutosaveTest, AutosaveOffOrZeroMinutesWritesNothing)
{
    OpenSample();
    struct Case {
        bool on;
        int minutes;
    };
    for (const Case c : {Case{false, 10}, Case{true, 0}, Case{false, 0}}) {
        SCOPED_TRACE(testing::Message() << "on " << c.on << ", minutes " << c.minutes);
        Cfg.AutoSave = c.on;
        Cfg.AutosaveInterval = c.minutes;
        MapModified = true;
        for (int i = 0; i < 30; ++i) {
            EXPECT_EQ(autosave.Tick(), R::Idle);
            now += 7 * Minute;
        }
        EXPECT_FALSE(QFileInfo::exists(Beside()));
        EXPECT_FALSE(QFileInfo::exists(InRecovery()));
    }
    // Turned on again, the count starts from that moment.
    Cfg.AutoSave = true;
    Cfg.AutosaveInterval = 10;
    EXPECT_EQ(autosave.Tick(), R::Idle);
    now += 10 * Minute;
    EXPECT_EQ(autosave.Tick(), R::Written);
}

// Where the copy goes: beside the map when its folder may be written, else
// (read-only folder, a new map without a file) in the recovery folder the
// emergency copy uses, never over the map itself.
TEST_F(AutosaveTest, AutosaveTargetBesideOrInRecoveryFolder)
{
    const QString map = OpenSample();
    const QString sub = QDir(folder).filePath(QStringLiteral("kopie"));
    ASSERT_TRUE(QDir().mkpath(sub));
    const QString elsewhere = home->File(QStringLiteral("inne"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    struct Case {
        QString mapFile, name, expected;
    };
    const Case cases[] = {
        {map, QStringLiteral("autosave.tvd"), Beside()},
        {map, QStringLiteral("kopie/zapas.tvd"), QDir(sub).filePath(QStringLiteral("zapas.tvd"))},
        {map, QStringLiteral("kopie\\zapas.tvd"), QDir(sub).filePath(QStringLiteral("zapas.tvd"))},
        {map, elsewhere + QStringLiteral("/a.tvd"), elsewhere + QStringLiteral("/a.tvd")},
        {map, QString(), Beside()},
        // A folder that does not exist: the recovery folder, with the name.
        {map, QStringLiteral("brak/zapas.tvd"), InRecovery(QStringLiteral("zapas.tvd"))},
        // A new map has no folder of its own.
        {QStringLiteral("beznazwy.tvd"), QStringLiteral("autosave.tvd"), InRecovery()},
        {QString(), QStringLiteral("autosave.tvd"), InRecovery()},
        // The map itself is never the target.
        {map, QStringLiteral("dom.tvd"), InRecovery(QStringLiteral("dom.tvd"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mapFile.toStdString() + " / " + c.name.toStdString());
        EXPECT_EQ(AutosavePath(c.mapFile, c.name), c.expected);
    }

    // A map reached through a link, named as the link's target: not written.
    const QString link = QDir(elsewhere).filePath(QStringLiteral("lacze.tvd"));
    ASSERT_TRUE(QFile::link(map, link));
    EXPECT_EQ(AutosavePath(link, map), InRecovery(QStringLiteral("dom.tvd")));

    // A map reopened from the recovery folder under the copy's own name.
    ASSERT_TRUE(QDir().mkpath(AppPaths::RecoveryDir()));
    ASSERT_TRUE(QFile::copy(map, InRecovery()));
    EXPECT_EQ(AutosavePath(InRecovery(), QStringLiteral("autosave.tvd")), InRecovery(QStringLiteral("autosave-1.tvd")));

    // Read-only folder (for root too): the copy lands in the recovery folder,
    // which is made private to the user when it is first needed.
    QDir(AppPaths::RecoveryDir()).removeRecursively();
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    EXPECT_EQ(AutosavePath(map, QStringLiteral("autosave.tvd")), InRecovery());
    MapModified = true;
    autosave.Tick();
    now += 10 * Minute;
    ASSERT_EQ(autosave.Tick(), R::Written);
    EXPECT_EQ(autosave.LastTarget(), InRecovery());
    EXPECT_TRUE(QFileInfo::exists(InRecovery()));
    EXPECT_FALSE(QFileInfo::exists(Beside()));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(AppPaths::RecoveryDir()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// A copy that cannot be written: Failed the first time, StillFailing while
// it goes on (the caller tells the user once), Written when it works again;
// a later failure is news again.
TEST_F(AutosaveTest, AutosaveFailureReportedOnce)
{
    const QString map = OpenSample();
    const QByteArray original = Bytes(map);
    // A folder where the file should be: no file can take its place.
    ASSERT_TRUE(QDir().mkpath(Beside()));
    MapModified = true;
    autosave.Tick();
    now += 10 * Minute;
    EXPECT_EQ(autosave.Tick(), R::Failed);
    now += 10 * Minute;
    EXPECT_EQ(autosave.Tick(), R::StillFailing);
    now += 10 * Minute;
    EXPECT_EQ(autosave.Tick(), R::StillFailing);
    EXPECT_TRUE(QFileInfo(Beside()).isDir()) << "nothing replaced it";
    EXPECT_EQ(Bytes(map), original);

    ASSERT_TRUE(QDir(Beside()).removeRecursively());
    now += 10 * Minute;
    EXPECT_EQ(autosave.Tick(), R::Written);
    ASSERT_TRUE(QFile::remove(Beside()));
    ASSERT_TRUE(QDir().mkpath(Beside()));
    now += 10 * Minute;
    EXPECT_EQ(autosave.Tick(), R::Failed);
    // No temporaries left beside the map.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1) << "only the map";
}
