// Imports that find nothing they can read say so, naming the file, in the
// window's message and on the tool's standard error (exit 1, no map
// written); files whose lines end in CR alone read as those ending in LF or
// CR LF.
#include "formats/ExchangeSupport.h"

#include "formats/geomap/GeoMapReader.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace {

QByteArray WithCrOnly(QByteArray bytes)
{
    bytes.replace("\r\n", "\r");
    bytes.replace('\n', '\r');
    return bytes;
}

// One P89 record: the number, then X, Y and the height.
QByteArray P89Record(double x, double y)
{
    QByteArray r(35, '\0');
    r[0] = 1;
    r[1] = '7';
    const double v[3] = {x, y, 0};
    std::memcpy(r.data() + 11, v, sizeof v);
    return r;
}

// A dump without what every import makes anew: the objects' ids, the
// times they were made and the masters' ids texts point at.
QByteArray Stable(const QByteArray& dump)
{
    static const QRegularExpression fresh(QStringLiteral(" (id|time|masterid)=\\S+"));
    return QString::fromUtf8(dump).replace(fresh, QString()).toUtf8();
}

} // namespace

class EmptyImport : public ExchangeTest {};

TEST_F(EmptyImport, EmptyImportSaysSoThroughTheTool)
{
    QByteArray notANumber = P89Record(std::nan(""), 1);
    const struct {
        const char* verb;
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"import-p89", "pusty.p89", QByteArray()},
        {"import-p89", "krotki.p89", QByteArray("za krótki")},
        {"import-p89", "nan.p89", notANumber},
        {"import-swde", "pusty.swd", QByteArray()},
        {"import-swde", "smieci.swd", QByteArray("to nie jest SWDE\r\n\x01\x02\x03\r\n")},
        {"import-swde", "naglowek.swd", ReadBytes(SourcePath(QStringLiteral("tests/formats/swde/empty.swd")))},
        {"import-geomap", "pusty.gmp", QByteArray()},
        {"import-geomap", "komentarze.gmp", QByteArray(";komentarz\r\n;# drugi\r\n")},
        {"import-ewmapa-points", "pusty.txt", QByteArray()},
        {"import-ewmapa-points", "smieci.txt", QByteArray("\r\n\r\n")},
        {"import-dgn", "pusty.dgn", QByteArray()},
        {"import-dgn", "smieci.dgn", QByteArray(2048, '\x7f')},
    };
    for (const auto& c : cases) {
        const QString in = Write(QString::fromLatin1(c.name), c.bytes);
        const QString out = home->File(QStringLiteral("out.tvd"));
        QFile::remove(out);
        const TToolRun run = RunTool({QLatin1String(c.verb), in, out});
        EXPECT_EQ(run.Code, 1) << c.name << "\n" << run.Errors.toStdString();
        EXPECT_TRUE(run.Errors.contains(QDir::toNativeSeparators(in))) << c.name << "\n" << run.Errors.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out)) << c.name;
    }

    // A design file of its control element alone (the seed's first one,
    // then the end-of-design word): nothing to convert.
    const QString seed = home->File(QStringLiteral("seed.dgn"));
    const TToolRun made = RunTool({QStringLiteral("make-seed-dgn"), seed});
    ASSERT_EQ(made.Code, 0) << made.Errors.toStdString();
    QByteArray control = ReadBytes(seed);
    ASSERT_GE(control.size(), 4);
    const int words = static_cast<unsigned char>(control[2]) | static_cast<unsigned char>(control[3]) << 8;
    ASSERT_GE(control.size(), 4 + 2 * words);
    control.truncate(4 + 2 * words);
    control.append("\xff\xff", 2);
    const QString alone = Write(QStringLiteral("sterowanie.dgn"), control);
    const TToolRun run = RunTool({QStringLiteral("import-dgn"), alone, home->File(QStringLiteral("seed.tvd"))});
    EXPECT_EQ(run.Code, 1);
    EXPECT_TRUE(run.Errors.contains(alone)) << run.Errors.toStdString();
}

// The window's import tells the same in its message, and leaves the map.
TEST_F(EmptyImport, EmptyImportSaysSoInTheWindowsMessage)
{
    const QString in = Write(QStringLiteral("pusty.gmp"), QByteArray(";tylko komentarz\r\n"));
    ScriptedPrompt prompt;
    prompt.ExpectMessage(QStringLiteral("W pliku %1 nie ma niczego, co można wczytać").arg(QDir::toNativeSeparators(in)));
    {
        ScopedPrompt scope(prompt);
        EXPECT_FALSE(ImportGeoMap(in));
    }
    EXPECT_TRUE(prompt.Done());
    EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(MapObjects->Count(), 0);
}

// The same files with CR alone at the line ends give the same map.
TEST_F(EmptyImport, EmptyImportSaysNothingOfCrOnlyLineEnds)
{
    const QByteArray points = "1 100.5 200.25 7 T\r\n2 110 210 8\r\n3 120.5 190 9.5\r\n";
    const struct {
        const char* verb;
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"import-geomap", "mapa.gmp", ReadBytes(SourcePath(QStringLiteral("tests/formats/geomap/small.gmp")))},
        {"import-swde", "mapa.swd", ReadBytes(SourcePath(QStringLiteral("tests/formats/swde/points_lines.swd")))},
        {"import-ewmapa-points", "punkty.txt", points},
        {"import-text-points", "punkty.xyh", points},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.bytes.isEmpty()) << c.name;
        ASSERT_TRUE(c.bytes.contains('\n')) << c.name;
        QByteArray dumps[2];
        for (int cr = 0; cr < 2; ++cr) {
            const QString in = Write(QString::number(cr) + QLatin1String(c.name), cr ? WithCrOnly(c.bytes) : c.bytes);
            const QString out = home->File(QStringLiteral("out%1.tvd").arg(cr));
            const TToolRun run = RunTool({QLatin1String(c.verb), in, out});
            ASSERT_EQ(run.Code, 0) << c.name << cr << run.Errors.toStdString();
            int code = -1;
            dumps[cr] = RunCommand(ToolPath(), {QStringLiteral("dump"), out, QStringLiteral("--objects")}, QByteArray(), &code);
            EXPECT_EQ(code, 0);
        }
        EXPECT_TRUE(dumps[0].contains("objects ")) << c.name;
        EXPECT_EQ(Stable(dumps[1]), Stable(dumps[0])) << c.name;
    }
}
