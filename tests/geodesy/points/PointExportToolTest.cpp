/*
 * Runs the command-line tool as a separate process on the sample map and checks its exit code, its
 * output and the files it leaves. One command writes a text file, the other creates and fills a
 * point table, which is then read back directly. Exit code 0 means success, 1 a refused export and
 * 2 a faulty command line.
 */
#include "document/tables/PointTable.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

namespace {

class PointExportTool : public GlobalStateTest {
protected:
    // Returns what the command printed, and its exit code through the reference. The command gets
    // empty input.
    QByteArray Tool(const QStringList& args, int& code)
    {
        return RunCommand(BinaryPath("bin/tvdtool"), args, QByteArray(), &code);
    }
    static QByteArray Read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    const QString sample = BinaryPath("bin/MAPY/sample.tvd");
};

} // namespace

TEST_F(PointExportTool, SampleMapMatchesItsReviewedFixture)
{
    const QString out = home->File("punkty.txt");
    int code = -1;
    Tool({"export-points", sample, out}, code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(Read(out), Read(SourcePath("tests/geodesy/points/fixtures/sample_points.txt")));
}

TEST_F(PointExportTool, OptionsChooseAndLayOut)
{
    const QString out = home->File("wybor.txt");
    int code = -1;
    Tool({"export-points", sample, out, "--range", "205 206,202", "--pattern", "20?", "--fmt", "%-4s|%s", "--ctrl",
          "nk"},
         code);
    ASSERT_EQ(code, 0);
    // The range comes first and gives 205, 206, 202 in its own order. The pattern then appends the
    // points still left: 201, 203, 204. %-4s pads each number with one space.
    EXPECT_EQ(Read(out), QByteArray("205 |GRD\r\n206 |GRD\r\n202 |GRD\r\n201 |GRD\r\n203 |GRD\r\n204 |GRD\r\n"));

    // A format for other than strings is refused, with a message.
    Tool({"export-points", sample, out, "--fmt", "%d %s", "--ctrl", "nx"}, code);
    EXPECT_EQ(code, 1);
    // An option without its value is a command-line error, hence 2 rather than 1.
    Tool({"export-points", sample, out, "--range"}, code);
    EXPECT_EQ(code, 2);
}

TEST_F(PointExportTool, ExportZentrixMakesAndFillsTheTable)
{
    const QString dir = home->File("obiekt");
    ASSERT_TRUE(QDir().mkpath(dir));
    int code = -1;
    // The folder holds no table yet, so the command creates one, and it prints the number of
    // points exported.
    EXPECT_EQ(Tool({"export-zentrix", sample, dir}, code).trimmed(), QByteArray("6"));
    ASSERT_EQ(code, 0);
    T_Point_Table t;
    t.DatabaseName = dir;
    ASSERT_TRUE(t.Open()) << t.ErrorText().toStdString();
    ASSERT_EQ(t.Table().RecordCount(), 6);
    // Records follow the numeric key, so row 0 is point 201.
    EXPECT_EQ(t.Table().Value(0, "NR").toString(), "201");
    EXPECT_EQ(t.Table().Value(0, "NRNUM").toInt(), 201);
    EXPECT_DOUBLE_EQ(t.Table().Value(0, "X").toDouble(), 5790112);
    EXPECT_NEAR(t.Table().Value(5, "H").toDouble(), 212.70, 1e-9);
    EXPECT_EQ(t.Table().Value(5, "CODE").toString(), "GRD");
    t.Close();
    // Again: the same points at the same places change nothing.
    EXPECT_EQ(Tool({"export-zentrix", sample, dir}, code).trimmed(), QByteArray("6"));
    ASSERT_TRUE(t.Open());
    EXPECT_EQ(t.Table().RecordCount(), 6);
}
