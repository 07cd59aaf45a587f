// The developer tool on the fixtures: its round trip gives the same bytes,
// its dump names the counts, its generator writes a map that reads back.
#include "support/TestSupport.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

QString Tool()
{
    return BinaryPath(QStringLiteral("bin/tvdtool"));
}

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(TvdTool, RoundTripDumpAndGenerator)
{
    QTemporaryDir dir;
    const QString v50 = SourcePath(QStringLiteral("tests/document/fixtures/map_v50.tvd"));
    const QString out = dir.filePath(QStringLiteral("out.tvd"));
    int code = -1;
    RunCommand(Tool(), {QStringLiteral("roundtrip"), v50, out}, QByteArray(), &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadBytes(out), ReadBytes(v50));

    const QString dump = QString::fromUtf8(RunCommand(Tool(), {QStringLiteral("dump"), v50}, QByteArray(), &code));
    EXPECT_EQ(code, 0);
    for (const char* expected : {"version 50", "scale 1000", "layers 3", "frozen", "blocks 2 entities 2",
                                 "symbol types 2", "line types 2", "objects 4", "type 2: 4"}) {
        EXPECT_TRUE(dump.contains(QString::fromLatin1(expected))) << expected << "\n" << dump.toStdString();
    }

    const QString gen = dir.filePath(QStringLiteral("gen.tvd"));
    RunCommand(Tool(), {QStringLiteral("gen"), QStringLiteral("500"), gen}, QByteArray(), &code);
    EXPECT_EQ(code, 0);
    const QString genDump = QString::fromUtf8(RunCommand(Tool(), {QStringLiteral("dump"), gen}));
    EXPECT_TRUE(genDump.contains(QStringLiteral("layers 10")));
    EXPECT_TRUE(genDump.contains(QStringLiteral("type 2: 500")));
    RunCommand(Tool(), {QStringLiteral("roundtrip"), gen, out}, QByteArray(), &code);
    EXPECT_EQ(ReadBytes(out), ReadBytes(gen));

    const QString png = dir.filePath(QStringLiteral("map.png"));
    RunCommand(Tool(), {QStringLiteral("render"), gen, png, QStringLiteral("--size"), QStringLiteral("200x100")},
               QByteArray(), &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(ReadBytes(png).startsWith("\x89PNG"));
    RunCommand(Tool(), {QStringLiteral("dump"), dir.filePath(QStringLiteral("none.tvd"))}, QByteArray(), &code);
    EXPECT_EQ(code, 1);
}

TEST(TvdTool, RenderShowsTheCrossGridAndTheSheetFrames)
{
    QTemporaryDir dir;
    const QString sample = BinaryPath(QStringLiteral("bin/MAPY/sample.tvd"));
    const QString plain = dir.filePath(QStringLiteral("plain.png"));
    const QString grids = dir.filePath(QStringLiteral("grids.png"));
    // The sample street lies on the 1:500 sheets of the 2000 system; the
    // window holds the sheet edges X 5790000 and 5790250, Y 7500000 and
    // 7500400.
    const QStringList common = {QStringLiteral("--size"), QStringLiteral("1000x700"), QStringLiteral("--window"),
                                QStringLiteral("5789900,7499800,5790300,7500500")};
    int code = -1;
    RunCommand(Tool(), QStringList{QStringLiteral("render"), sample, plain} + common, QByteArray(), &code);
    ASSERT_EQ(code, 0);
    RunCommand(Tool(),
               QStringList{QStringLiteral("render"), sample, grids} + common
                   + QStringList{QStringLiteral("--system"), QStringLiteral("7"), QStringLiteral("--sheets"),
                                 QStringLiteral("--grid"), QStringLiteral("10,0.5")},
               QByteArray(), &code);
    ASSERT_EQ(code, 0);
    const QImage a(plain), b(grids);
    ASSERT_EQ(b.size(), QSize(1000, 700));
    ASSERT_EQ(a.size(), b.size());
    int greyA = 0, greyB = 0, fullRows = 0;
    for (int y = 0; y < b.height(); ++y) {
        int black = 0;
        for (int x = 0; x < b.width(); ++x) {
            greyA += a.pixel(x, y) == qRgb(128, 128, 128);
            greyB += b.pixel(x, y) == qRgb(128, 128, 128);
            black += b.pixel(x, y) == qRgb(0, 0, 0);
        }
        fullRows += black >= b.width() - 2;
    }
    // The grey sheet names, and the two frame lines along Y.
    EXPECT_GT(greyB, greyA + 200);
    EXPECT_GE(fullRows, 2);
    // Options it does not know, or a reference system that does not exist.
    for (const QStringList& bad : {QStringList{QStringLiteral("--system"), QStringLiteral("12")},
                                   QStringList{QStringLiteral("--grid"), QStringLiteral("0,1")},
                                   QStringList{QStringLiteral("--sheets"), QStringLiteral("--grid")}}) {
        RunCommand(Tool(), QStringList{QStringLiteral("render"), sample, grids} + bad, QByteArray(), &code);
        EXPECT_EQ(code, 2) << bad.join(QLatin1Char(' ')).toStdString();
    }
}
