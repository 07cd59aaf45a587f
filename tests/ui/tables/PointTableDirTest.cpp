/*
 * Checks what connecting and disconnecting the point table folder does to the process's current
 * folder and to the start folders of the import and export dialogs. The fixture begins each test
 * in a neutral folder, so a move to the table folder or to MAPY shows up as a changed path. Two
 * tests call SetPointTableDir directly; the last one reaches the same state by saving a map and
 * opening it again.
 */
#include "ui/MainFormFixture.h"

#include "document/Globals.h"
#include "document/io/Storage.h"
#include "ui/FileDialog.h"
#include "ui/tables/PointTableDir.h"

#include <QDir>

namespace {

class PointTableDirTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        start = QDir::currentPath();
        elsewhere = home->File(QStringLiteral("elsewhere"));
        object = home->File(QStringLiteral("obiekt Zentrix"));
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        ASSERT_TRUE(QDir().mkpath(object));
        Start();
        ASSERT_TRUE(QDir::setCurrent(elsewhere));
        // Kept for TearDown to put back, and as the expected value while the setting is off.
        importDir = ImportDialog().InitialDir;
        exportDir = ExportDlg().InitialDir;
    }
    void TearDown() override
    {
        ImportDialog().InitialDir = importDir;
        ExportDlg().InitialDir = exportDir;
        QDir::setCurrent(start);
        MainFormTest::TearDown();
    }
    // Canonical paths make two spellings of one folder, such as through a symbolic link, compare
    // equal. A folder that doesn't exist gives an empty string, so compare existing folders only.
    static QString Current() { return QDir::current().canonicalPath(); }
    static QString Canonical(const QString& p) { return QDir(p).canonicalPath(); }

    QString start, elsewhere, object, importDir, exportDir;
};

} // namespace

TEST_F(PointTableDirTest, ConnectingFollowsTheSetting)
{
    // Off: connected, the current folder stays.
    Cfg.ChangeZentrixDir = false;
    SetPointTableDir(object);
    EXPECT_EQ(form->GetPointTb.DatabaseName, object);
    EXPECT_EQ(Current(), Canonical(elsewhere));
    EXPECT_EQ(ImportDialog().InitialDir, importDir);

    // On: the folder becomes current and the dialogs' start.
    Cfg.ChangeZentrixDir = true;
    SetPointTableDir(object);
    EXPECT_EQ(Current(), Canonical(object));
    EXPECT_EQ(Canonical(ImportDialog().InitialDir), Canonical(object));
    EXPECT_EQ(Canonical(ExportDlg().InitialDir), Canonical(object));

    // A folder that is not there: connected all the same, nothing said.
    QDir::setCurrent(elsewhere);
    const QString gone = home->File(QStringLiteral("nie ma"));
    SetPointTableDir(gone);
    EXPECT_EQ(form->GetPointTb.DatabaseName, gone);
    EXPECT_EQ(Current(), Canonical(elsewhere));
}

TEST_F(PointTableDirTest, DisconnectingGoesToTheMapsFolderWhenThere)
{
    Cfg.ChangeZentrixDir = true;
    // Assigned directly, because SetPointTableDir(object) would also move the current folder with
    // the setting on.
    form->GetPointTb.DatabaseName = object;
    // No MAPY folder: the current folder stays.
    SetPointTableDir(QString());
    EXPECT_TRUE(form->GetPointTb.DatabaseName.isEmpty());
    EXPECT_EQ(Current(), Canonical(elsewhere));
    const QString maps = home->File(QStringLiteral("MAPY"));
    ASSERT_TRUE(QDir().mkpath(maps));
    SetPointTableDir(QString());
    EXPECT_EQ(Current(), Canonical(maps));
    // Whatever the setting.
    Cfg.ChangeZentrixDir = false;
    // Without this step back, the check below would pass on the move already made above.
    QDir::setCurrent(elsewhere);
    SetPointTableDir(QString());
    EXPECT_EQ(Current(), Canonical(maps));
}

TEST_F(PointTableDirTest, AMapWithAStoredFolderReconnectsIt)
{
    Cfg.ChangeZentrixDir = true;
    form->GetPointTb.DatabaseName = object;
    const QString map = home->File(QStringLiteral("z tabelą.tvd"));
    ASSERT_TRUE(SaveMapFile(map, MapFileVersion));
    // Cleared so that the name found after OpenMap can't be a leftover from before the save.
    form->GetPointTb.DatabaseName.clear();
    QDir::setCurrent(elsewhere);
    form->OpenMap(map, false);
    EXPECT_EQ(form->GetPointTb.DatabaseName, object);
    EXPECT_EQ(Current(), Canonical(object));
    RefreshMainTitle();
    EXPECT_EQ(form->windowTitle(), ProgramTitle() + QStringLiteral(" - ") + MapFileName);
}
