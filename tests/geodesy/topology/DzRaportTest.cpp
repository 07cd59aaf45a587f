#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "geodesy/parcels/ParcelCommands.h"
#include "platform/AppPaths.h"
#include "platform/Launcher.h"
#include "platform/UserPrompt.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

T_Line* AddParcel(const std::vector<std::pair<double, double>>& pts, const QString& name)
{
    auto* l = new T_Line(pts[0].first, pts[0].second, 0, 0, 0, 1.3);
    for (const auto& p : pts)
        l->AddPoint(p.first, p.second);
    l->Name = name;
    l->Selected = true;
    MapObjects->Add(l);
    return l;
}

class DzRaportTest : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        scoped = std::make_unique<ScopedPrompt>(prompt);
        SetProgramLauncher(&launcher);
        previousDir = QDir::currentPath();
        QDir::setCurrent(home->Path());
        // A saved map in the working folder.
        MapFileName = home->File(QStringLiteral("mapa.tvd"));
        ASSERT_TRUE(WriteBytes(MapFileName, "[OBJECTS]\r\n"));
        DocumentHooks().HintPanelText = [this](const QString& Text) { hints << Text; };
    }
    void TearDown() override
    {
        DocumentHooks().HintPanelText = nullptr;
        QDir::setCurrent(previousDir);
        SetProgramLauncher(nullptr);
        scoped.reset();
        EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(prompt.Done());
        GlobalStateTest::TearDown();
    }
    void AddSampleParcels()
    {
        AddParcel({{1000.123, 2000.456}, {1000.123, 2020.456}, {1015.5, 2020.456}, {1015.5, 2000.456},
                   {1000.123, 2000.456}},
                  QStringLiteral("12/3"));
        MapObjects->Add(new T_Free_Point(QStringLiteral("101"), 1000.123, 2000.456, 0, QString(), 0, 0));
        MapObjects->Add(new T_Free_Point(QStringLiteral("102"), 1000.123, 2020.456, 0, QString(), 0, 0));
        AddParcel({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, QString());
        // Open, or not selected: not reported.
        AddParcel({{50, 50}, {50, 60}, {60, 60}}, QStringLiteral("9"));
        AddParcel({{70, 70}, {70, 80}, {80, 80}, {70, 70}}, QStringLiteral("10"))->Selected = false;
    }
    ScriptedPrompt prompt;
    std::unique_ptr<ScopedPrompt> scoped;
    RecordingLauncher launcher;
    QString previousDir;
    QStringList hints;
};

} // namespace

TEST_F(DzRaportTest, DzRaportBytesMatchTheFixture)
{
    SeparatorGuard comma(QLatin1Char(','));
    AddSampleParcels();
    WriteParcelReport();
    QFile out(home->File(QStringLiteral("DzRaport.txt")));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray got = out.readAll();
    QFile fixture(SourcePath(QStringLiteral("tests/geodesy/topology/fixtures/DzRaport.txt")));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    EXPECT_EQ(got, fixture.readAll());
    // Opened in the text editor.
    ASSERT_EQ(launcher.Requests.size(), 1);
    EXPECT_EQ(launcher.Requests[0].Arguments, QStringList{QDir(home->Path()).filePath(QStringLiteral("DzRaport.txt"))});

    // iconv reads it as Windows-1250; the parcel without a number has no
    // "Działka" line: its area follows the empty line.
    if (!HaveProgram(QStringLiteral("iconv")))
        GTEST_SKIP() << "iconv is not installed";
    int code = -1;
    const QString text = QString::fromUtf8(RunCommand(QStringLiteral("iconv"),
                                                      {QStringLiteral("-f"), QStringLiteral("CP1250"), QStringLiteral("-t"),
                                                       QStringLiteral("UTF-8"), out.fileName()},
                                                      QByteArray(), &code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(text.count(QStringLiteral("Działka")), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("         102      1000,12      2020,46\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("46\r\n\r\nPole pow. 100,00 m2\r\n")));
}

TEST_F(DzRaportTest, DzRaportWithNothingSelectedSaysSoAndOpensNothing)
{
    AddSampleParcels();
    MapObjects->UnselectAll();
    prompt.ExpectMessage(QStringLiteral("Najpierw zaznacz działki z których chcesz raport"));
    WriteParcelReport();
    EXPECT_TRUE(launcher.Requests.isEmpty());
    // A report of nothing is no file.
    EXPECT_FALSE(QFile::exists(home->File(QStringLiteral("DzRaport.txt"))));
    EXPECT_FALSE(QFile::exists(QDir(AppPaths::UserDataDir()).filePath(QStringLiteral("DzRaport.txt"))));
}

// The report goes beside the map when its folder may be written, else (a
// folder made read-only, which holds for root too; a map not saved yet) to
// the user's data folder; never to the working folder, which may be the
// program's own. The hint panel says where, and the editor opens it there.
TEST_F(DzRaportTest, ReportWhereWritableBesideTheMapElseInTheUsersFolder)
{
    const QString maps = home->File(QStringLiteral("mapy"));
    const QString data = QDir(AppPaths::UserDataDir()).filePath(QStringLiteral("DzRaport.txt"));
    const struct {
        const char* name;
        QString map;      // the map's file, written unless it is "beznazwy.tvd"
        mode_t folderMode; // of the map's folder
        QString expected;
    } cases[] = {
        {"writable folder", maps + QStringLiteral("/a.tvd"), 0755, maps + QStringLiteral("/DzRaport.txt")},
        {"read-only folder", maps + QStringLiteral("/b.tvd"), 0555, data},
        {"map not saved yet", QStringLiteral("beznazwy.tvd"), 0755, data},
    };
    ASSERT_TRUE(QDir().mkpath(maps));
    AddSampleParcels();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        launcher.Requests.clear();
        hints.clear();
        QFile::remove(data);
        ASSERT_EQ(chmod(QFile::encodeName(maps).constData(), 0755), 0);
        if (c.map != QLatin1String("beznazwy.tvd")) {
            ASSERT_TRUE(WriteBytes(c.map, "[OBJECTS]\r\n"));
        }
        ASSERT_EQ(chmod(QFile::encodeName(maps).constData(), c.folderMode), 0);
        MapFileName = c.map;
        WriteParcelReport();
        ASSERT_EQ(chmod(QFile::encodeName(maps).constData(), 0755), 0);
        EXPECT_FALSE(ReadBytes(c.expected).isEmpty());
        ASSERT_EQ(launcher.Requests.size(), 1);
        EXPECT_EQ(launcher.Requests[0].Arguments, QStringList{c.expected});
        EXPECT_EQ(hints, QStringList{QStringLiteral("Zapisano plik ") + c.expected});
        EXPECT_FALSE(QFile::exists(home->File(QStringLiteral("DzRaport.txt")))) << "the working folder";
        if (c.expected == data) {
            EXPECT_FALSE(QFile::exists(maps + QStringLiteral("/DzRaport.txt")));
        }
        QFile::remove(c.expected);
    }
}

// Where the desktop has no viewer for the report, the report is written all
// the same and the hint panel names it and says it could not be opened.
TEST_F(DzRaportTest, DzRaportWithoutAViewerSaysWhereTheReportIs)
{
    AddSampleParcels();
    launcher.Result = false;
    WriteParcelReport();
    const QString path = QDir(home->Path()).filePath(QStringLiteral("DzRaport.txt"));
    EXPECT_FALSE(ReadBytes(path).isEmpty());
    ASSERT_EQ(launcher.Requests.size(), 1);
    ASSERT_FALSE(hints.isEmpty());
    EXPECT_EQ(hints.last(),
              QStringLiteral("Zapisano plik ") + path + QStringLiteral(", ale nie znaleziono programu, który by go otworzył"));
}
