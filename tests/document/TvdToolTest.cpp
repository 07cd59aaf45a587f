// The developer tool on the fixtures: its round trip gives the same bytes,
// its dump names the counts, its generator writes a map that reads back.
#include "support/TestSupport.h"

#include <QFile>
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
