/*
 * Checks the way of points between the map and a table in a folder: creating the table, writing
 * chosen points, inserting table points into the map, and starting the external program on that
 * folder. Written tables are read back through a separate table object, so the checks rest on what
 * is stored. Message boxes and questions are scripted in advance through a prompt object and
 * settled in TearDown. Program starts go to a recording launcher, so nothing is really run.
 */
#include "document/Globals.h"
#include "document/tables/PointTable.h"
#include "document/objects/Tfreept.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "document/tables/Zentrix.h"
#include "geodesy/points/PointExport.h"
#include "geodesy/points/ZentrixTable.h"
#include "platform/AppPaths.h"
#include "platform/Launcher.h"
#include "platform/UserPrompt.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <memory>

namespace {

class PointExportTable : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        folder = home->File("obiekt");
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    // Every test ends with the script checked: no failures recorded and nothing expected still
    // outstanding. A test that shows a message must therefore announce it beforehand with
    // ExpectMessage or ExpectYesNo.
    void TearDown() override
    {
        EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join('\n').toStdString();
        EXPECT_TRUE(prompt.Done());
        GlobalStateTest::TearDown();
    }
    // These points do not join the map. The fixture owns them, and the returned pointers stay
    // valid while the vector grows, because only the unique_ptr objects move.
    T_Free_Point* Point(const QString& n, double x, double y, double h, const QString& k)
    {
        owned.push_back(std::make_unique<T_Free_Point>(n, x, y, h, k, 0, clBlack));
        return owned.back().get();
    }
    // Height and code stay QVariant so that a null field can be told from zero or an empty string.
    struct Row {
        QString nr;
        double x, y;
        QVariant h;
        QVariant code;
        int nrnum;
    };
    // Rows come in the table's key order, not in the order of writing. A failed open is reported
    // with EXPECT, since the ASSERT macros need a function returning void.
    std::vector<Row> ReadBack()
    {
        T_Point_Table t;
        t.DatabaseName = folder;
        EXPECT_TRUE(t.Open()) << t.ErrorText().toStdString();
        std::vector<Row> rows;
        for (int r = 0; r < t.Table().RecordCount(); ++r)
            rows.push_back({t.Table().Value(r, "NR").toString(), t.Table().Value(r, "X").toDouble(),
                            t.Table().Value(r, "Y").toDouble(), t.Table().Value(r, "H"), t.Table().Value(r, "CODE"),
                            t.Table().Value(r, "NRNUM").toInt()});
        return rows;
    }

    QString folder;
    std::vector<std::unique_ptr<T_Free_Point>> owned;
    ScriptedPrompt prompt;
    // Declared after prompt because it refers to it: members are built in this order and destroyed
    // in reverse.
    ScopedPrompt scoped{prompt};
};

} // namespace

TEST_F(PointExportTable, CodeListOfTheGrid)
{
    const QStringList& codes = PointCodeList();
    ASSERT_EQ(codes.size(), 358);
    EXPECT_EQ(codes.front(), "111");
    EXPECT_EQ(codes.back(), "997");
    EXPECT_EQ(codes.mid(0, 7), (QStringList{"111", "112", "113", "121", "122", "123", "131"}));
    const qsizetype a = codes.indexOf("515a");
    // indexOf gives -1 for a missing code, and the line below reads the entry before it, so the
    // index must be above 0.
    ASSERT_GT(a, 0);
    EXPECT_EQ(codes[a - 1], "514");
    EXPECT_EQ(codes[a + 1], "516");
    // The doubled entries stand one after the other; nothing else repeats.
    QStringList twice;
    for (qsizetype i = 1; i < codes.size(); ++i)
        if (codes[i] == codes[i - 1])
            twice << codes[i];
    EXPECT_EQ(twice, (QStringList{"450", "507", "510", "512", "972"}));
    // 358 entries less the five neighbouring doubles leave 353. A code repeated at a distance
    // would escape the loop above but lower this count.
    EXPECT_EQ(QSet<QString>(codes.begin(), codes.end()).size(), 353);
}

TEST_F(PointExportTable, NewTableIsEmptyKeyedAndNeverReplacesOne)
{
    QString error;
    ASSERT_TRUE(CreatePointTable(folder, error)) << error.toStdString();
    EXPECT_TRUE(HoldsPointTable(folder));
    T_Point_Table t;
    t.DatabaseName = folder;
    ASSERT_TRUE(t.Open());
    EXPECT_EQ(t.Table().RecordCount(), 0);
    EXPECT_EQ(t.Table().KeyFieldCount(), 2);
    // The key fields come first: the numeric part of the number, then the number as text.
    EXPECT_EQ(t.Table().FieldAt(0).name, "NRNUM");
    EXPECT_EQ(t.Table().FieldAt(1).name, "NR");
    for (const char* f : {"X", "Y", "H", "CODE", "TYPE"})
        EXPECT_GE(t.Table().FieldIndex(f), 0) << f;
    t.Close();
    EXPECT_FALSE(AppPaths::FindCaseInsensitive(folder, "Master.DB").isEmpty());
    EXPECT_FALSE(AppPaths::FindCaseInsensitive(folder, "Detail.DB").isEmpty());
    // The folder already holds a table, so a second creation is refused with an error text.
    EXPECT_FALSE(CreatePointTable(folder, error));
    EXPECT_FALSE(error.isEmpty());

    // A table in other letters is a table all the same.
    const QString other = home->File("inny");
    ASSERT_TRUE(QDir().mkpath(other));
    QFile f(other + "/points.db");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a table");
    f.close();
    EXPECT_TRUE(HoldsPointTable(other));
    EXPECT_FALSE(CreatePointTable(other, error));
    // The refusal must leave the existing file byte for byte as it was, even though it is no
    // readable table.
    QFile g(other + "/points.db");
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll(), QByteArray("not a table"));
}

// The result is the number of points handled, or -1 when no table can be used. In the first batch,
// the point without a number is skipped, spaces are removed from numbers and codes ("1 3" becomes
// 13, "K 1" becomes K1), and heights of 0 and -999999 as well as an empty code are stored as null.
// Three of the four points remain, keyed 7, 12 and 13.
TEST_F(PointExportTable, ExportZentrixWritesChosenPointsInOneBatch)
{
    QString error;
    ASSERT_TRUE(CreatePointTable(folder, error));
    T_Point_Table tb;
    // No table connected.
    prompt.ExpectMessage("Najpierw podłącz tabelę - menu Punkty->Tabela ");
    EXPECT_EQ(ExportZentrix(tb, {Point("1", 1, 2, 3, "")}), -1);

    tb.DatabaseName = folder;
    prompt.ExpectMessage("Zapisano 3 punktów\rdo obiektu " + folder);
    const int n = ExportZentrix(tb, {Point("12a", 100.5, 200.25, 0, "K 1"), Point("", 9, 9, 9, "x"),
                                     Point("7", 1, 2, -999999, ""), Point("1 3", 5, 6, 7.5, "AB")});
    EXPECT_EQ(n, 3);
    // The export closes the table when it is done.
    EXPECT_FALSE(tb.Active());
    const std::vector<Row> rows = ReadBack();
    ASSERT_EQ(rows.size(), 3u);
    // Key order: NRNUM, then NR.
    EXPECT_EQ(rows[0].nr, "7");
    EXPECT_TRUE(rows[0].h.isNull());
    EXPECT_TRUE(rows[0].code.isNull());
    EXPECT_EQ(rows[1].nr, "12a");
    EXPECT_EQ(rows[1].nrnum, 12);
    EXPECT_DOUBLE_EQ(rows[1].x, 100.5);
    EXPECT_DOUBLE_EQ(rows[1].y, 200.25);
    EXPECT_TRUE(rows[1].h.isNull());
    EXPECT_EQ(rows[1].code.toString(), "K1");
    EXPECT_EQ(rows[2].nr, "13");
    EXPECT_DOUBLE_EQ(rows[2].h.toDouble(), 7.5);

    // The same number elsewhere asks; No keeps the old record.
    tb.DatabaseName = folder;
    prompt.ExpectYesNo("Punkt 7 już istnieje, zamienić?", false).ExpectMessage("Zapisano 1 punktów");
    // The point still counts as 1 although the answer No left the record alone: X stays 1 instead
    // of becoming 50.
    EXPECT_EQ(ExportZentrix(tb, {Point("7", 50, 2, 0, "")}), 1);
    EXPECT_DOUBLE_EQ(ReadBack()[0].x, 1);

    // No chosen point with a number: said, naming the table, which stays as
    // it was.
    prompt.ExpectMessage("Nie zapisano punktów do tabeli " + folder + ": nie wybrano żadnego punktu z numerem");
    // Nothing to write gives 0, distinct from the -1 for a table that cannot be used.
    EXPECT_EQ(ExportZentrix(tb, {Point("", 9, 9, 9, "x")}), 0);
    EXPECT_FALSE(tb.Active());
    EXPECT_EQ(ReadBack().size(), 3u);

    // A table that does not open: said, with the folder.
    tb.DatabaseName = home->File("pusty");
    prompt.ExpectMessage("Najpierw podłącz tabelę - menu Punkty->Tabela " + home->File("pusty"));
    EXPECT_EQ(ExportZentrix(tb, {Point("1", 1, 2, 3, "")}), -1);
}

TEST_F(PointExportTable, AllTablePointsSkipThoseAlreadyOnTheMap)
{
    QString error;
    ASSERT_TRUE(CreatePointTable(folder, error));
    T_Point_Table tb;
    tb.DatabaseName = folder;
    ASSERT_EQ(WritePointsToTable(tb, {Point("1", 10, 20, 5, "A"), Point("2", 30, 40, 0, ""), Point("3", 1, 1, 0, "")},
                                 error),
              3);
    // On the map: 1 within 0.001, 2 elsewhere, and a later 3 after an
    // earlier 3 elsewhere (only the first point of a number counts).
    MapObjects->Add(new T_Free_Point("1", 10.0009, 19.9991, 0, "", 0, clBlack));
    MapObjects->Add(new T_Free_Point("2", 30.5, 40, 0, "", 0, clBlack));
    MapObjects->Add(new T_Free_Point("3", 7, 7, 0, "", 0, clBlack));
    MapObjects->Add(new T_Free_Point("3", 1, 1, 0, "", 0, clBlack));
    // Emptied so that the single Undo below concerns the insertion alone.
    UndoList->Clear();
    ASSERT_TRUE(tb.Open());
    // Points 2 and 3 are inserted after the four already on the map, hence at indexes 4 and 5.
    EXPECT_EQ(InsertAllTablePoints(tb), 2);
    ASSERT_EQ(MapObjects->Count(), 6);
    const auto* p = static_cast<T_Free_Point*>(MapObjects->GetItems(4));
    EXPECT_EQ(p->Number, "2");
    EXPECT_DOUBLE_EQ(p->X, 30);
    EXPECT_EQ(static_cast<T_Free_Point*>(MapObjects->GetItems(5))->Number, "3");
    EXPECT_EQ(tb.RecNo, 0);
    // One undo step takes them all back.
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), 4);
}

TEST_F(PointExportTable, ZentrixStartsOnTheTableFolder)
{
    RecordingLauncher launcher;
    SetProgramLauncher(&launcher);
    const QString zdir = home->File("Zentrix");
    ASSERT_TRUE(QDir().mkpath(zdir));
    {
        // The inner block ends the life of the QSettings object, whose destructor writes the file.
        // Without that, ZentrixDirectory() could read it before the path is there.
        QSettings reg(ZentrixRegistryFile(), QSettings::IniFormat);
        reg.setValue("Path", zdir);
    }
    ASSERT_EQ(ZentrixDirectory(), zdir);
    QString error;
    // No program there: said, nothing started.
    EXPECT_FALSE(StartZentrix(folder, error));
    EXPECT_TRUE(error.contains("Zentrix")) << error.toStdString();
    EXPECT_TRUE(launcher.Requests.isEmpty());

    // An empty file is enough, since only its presence matters and the launcher merely records the
    // request. The requested path keeps the spelling found on disk.
    QFile exe(zdir + "/ZenTrix.EXE");
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.close();
    EXPECT_TRUE(StartZentrix(folder, error));
    ASSERT_EQ(launcher.Requests.size(), 1);
    EXPECT_EQ(launcher.Requests.back().Program, zdir + "/ZenTrix.EXE");
    // The folder is passed with a closing separator: one is added here, while the path below
    // already ends in a backslash and goes through unchanged.
    EXPECT_EQ(launcher.Requests.back().Arguments, QStringList{folder + "/"});
    EXPECT_TRUE(StartZentrix("C:\\obiekt\\", error));
    EXPECT_EQ(launcher.Requests.back().Arguments, QStringList{"C:\\obiekt\\"});

    // A start that fails is a failure.
    launcher.Result = false;
    // Cleared so that the text checked next can only come from this call.
    error.clear();
    EXPECT_FALSE(StartZentrix(folder, error));
    EXPECT_TRUE(error.contains("no such file"));
    SetProgramLauncher(nullptr);
}
