// The developer tool on the fixtures: its round trip gives the same bytes,
// its dump names the counts, its generator writes a map that reads back.
#include "platform/NearlyFullDisk.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// The tool's last word on standard error.
QByteArray LastLine(const QByteArray& errors)
{
    const QList<QByteArray> lines = errors.trimmed().split('\n');
    return lines.isEmpty() ? QByteArray() : lines.last();
}

// The exports that once said only "cannot write FILE": the verb and where
// its file goes, given the target folder.
struct TWriteVerb {
    const char* verb;
    QString (*Target)(const QString& Folder); // the tool's argument
    QString (*Written)(const QString& Folder); // the file it writes
};
const TWriteVerb WriteVerbs[] = {
    {"export-dgn", [](const QString& f) { return f + QStringLiteral("/plan.dgn"); },
     [](const QString& f) { return f + QStringLiteral("/plan.dgn"); }},
    {"export-bmp", [](const QString& f) { return f + QStringLiteral("/plan"); },
     [](const QString& f) { return f + QStringLiteral("/plan.bmp"); }},
    {"export-zentrix", [](const QString& f) { return f; },
     [](const QString& f) { return f + QStringLiteral("/POINTS.DB"); }},
};

} // namespace

TEST(TvdTool, RoundTripDumpAndGenerator)
{
    QTemporaryDir dir;
    const QString v50 = SourcePath(QStringLiteral("tests/document/fixtures/map_v50.tvd"));
    const QString out = dir.filePath(QStringLiteral("out.tvd"));
    int code = -1;
    RunCommand(ToolPath(), {QStringLiteral("roundtrip"), v50, out}, QByteArray(), &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadBytes(out), ReadBytes(v50));

    const QString dump = QString::fromUtf8(RunCommand(ToolPath(), {QStringLiteral("dump"), v50}, QByteArray(), &code));
    EXPECT_EQ(code, 0);
    for (const char* expected : {"version 50", "scale 1000", "layers 3", "frozen", "blocks 2 entities 2",
                                 "symbol types 2", "line types 2", "objects 4", "type 2: 4"}) {
        EXPECT_TRUE(dump.contains(QString::fromLatin1(expected))) << expected << "\n" << dump.toStdString();
    }

    const QString gen = dir.filePath(QStringLiteral("gen.tvd"));
    RunCommand(ToolPath(), {QStringLiteral("gen"), QStringLiteral("500"), gen}, QByteArray(), &code);
    EXPECT_EQ(code, 0);
    const QString genDump = QString::fromUtf8(RunCommand(ToolPath(), {QStringLiteral("dump"), gen}));
    EXPECT_TRUE(genDump.contains(QStringLiteral("layers 10")));
    EXPECT_TRUE(genDump.contains(QStringLiteral("objects 500")));
    const QString lines = dir.filePath(QStringLiteral("lines.tvd"));
    RunCommand(ToolPath(), {QStringLiteral("gen"), QStringLiteral("500"), lines, QStringLiteral("--lines")}, QByteArray(),
               &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(QString::fromUtf8(RunCommand(ToolPath(), {QStringLiteral("dump"), lines}))
                    .contains(QStringLiteral("type 2: 500")));
    RunCommand(ToolPath(), {QStringLiteral("roundtrip"), gen, out}, QByteArray(), &code);
    EXPECT_EQ(ReadBytes(out), ReadBytes(gen));

    const QString png = dir.filePath(QStringLiteral("map.png"));
    RunCommand(ToolPath(), {QStringLiteral("render"), gen, png, QStringLiteral("--size"), QStringLiteral("200x100")},
               QByteArray(), &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(ReadBytes(png).startsWith("\x89PNG"));
    RunCommand(ToolPath(), {QStringLiteral("dump"), dir.filePath(QStringLiteral("none.tvd"))}, QByteArray(), &code);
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
    RunCommand(ToolPath(), QStringList{QStringLiteral("render"), sample, plain} + common, QByteArray(), &code);
    ASSERT_EQ(code, 0);
    RunCommand(ToolPath(),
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
        RunCommand(ToolPath(), QStringList{QStringLiteral("render"), sample, grids} + bad, QByteArray(), &code);
        EXPECT_EQ(code, 2) << bad.join(QLatin1Char(' ')).toStdString();
    }
}

namespace {

QStringList TestMaps()
{
    QStringList maps;
    QDirIterator it(SourcePath(QStringLiteral("tests")), {QStringLiteral("*.tvd")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        maps << it.next();
    maps.sort();
    return maps;
}

// The detailed part of a dump (from the layer list on). Files before
// version 45 hold no identities and time stamps: the reader makes them,
// so they are left out there.
QStringList Details(const QByteArray& dump, bool withIdentity)
{
    QStringList lines = QString::fromUtf8(dump).split(QLatin1Char('\n'));
    while (!lines.isEmpty() && !lines.first().startsWith(QLatin1String("layers ")))
        lines.removeFirst();
    // Records lost while reading, and the end of a cut file, are lost to
    // the written file too.
    lines.removeIf([](const QString& l) {
        return l.startsWith(QLatin1String("unread objects ")) || l.startsWith(QLatin1String("file ends early "));
    });
    if (!withIdentity) {
        static const QRegularExpression identity(QStringLiteral(" id=-?\\d+ time=\\S+"));
        for (QString& l : lines)
            l.replace(identity, QString());
    }
    return lines;
}

} // namespace

// Every field of every map of the tests survives a round trip through the
// writer: what the writer wrote reads back to the last bit, and the map as
// read from its own file equals the map read back from the written one,
// but for what the format rules change on the way (below).
TEST(TvdTool, ObjectsDumpSurvivesTheRoundTrip)
{
    QTemporaryDir dir;
    const QString mixed = dir.filePath(QStringLiteral("mixed.tvd"));
    int code = -1;
    RunCommand(ToolPath(), {QStringLiteral("gen"), QStringLiteral("400"), mixed}, QByteArray(), &code);
    ASSERT_EQ(code, 0);
    QStringList maps = TestMaps();
    ASSERT_GE(maps.size(), 15);
    maps << mixed << BinaryPath(QStringLiteral("bin/MAPY/sample.tvd"));
    // Maps whose reading and writing change them by the format's rules: a
    // NodeID 0 becomes a random one, a line of one vertex is not written,
    // a rescale beyond what "%d" holds is written as 1, an arc becomes its
    // polyline of computed vertices (written with four decimals; the
    // sample map has arcs), rasters and OLE documents are written after
    // every other object.
    const QStringList changedByTheRules = {QStringLiteral("map_v45.tvd"),
                                           QStringLiteral("oriented-symbol-angle-of-many-turns.tvd"),
                                           QStringLiteral("symbol-rescale-near-one.tvd"),
                                           QStringLiteral("map_v50_records.tvd"), QStringLiteral("map_v50_arc.tvd"),
                                           QStringLiteral("claiming-rasters.tvd"), QStringLiteral("sample.tvd")};
    const QString first = dir.filePath(QStringLiteral("first.tvd")), second = dir.filePath(QStringLiteral("second.tvd"));
    auto dumpOf = [&](const QString& path) {
        const QByteArray d = RunCommand(ToolPath(), {QStringLiteral("dump"), path, QStringLiteral("--objects")},
                                        QByteArray(), &code);
        EXPECT_EQ(code, 0) << path.toStdString();
        return d;
    };
    // Maps cut inside their header, or whose header is out of its shape
    // (a window value split over two lines, control bytes where the
    // empty line closes it), are refused: nothing to write.
    const QStringList refused = {QStringLiteral("header-layers-cut.tvd"), QStringLiteral("header-symbols-cut.tvd"),
                                 QStringLiteral("header-lines-cut.tvd"),
                                 QStringLiteral("oriented-symbol-angle-of-many-turns.tvd"),
                                 QStringLiteral("window-empty-once-written.tvd")};
    int compared = 0;
    for (const QString& map : maps) {
        SCOPED_TRACE(map.toStdString());
        if (refused.contains(QFileInfo(map).fileName()))
            continue;
        QFile::remove(first);
        QFile::remove(second);
        RunCommand(ToolPath(), {QStringLiteral("roundtrip"), map, first}, QByteArray(), &code);
        ASSERT_EQ(code, 0);
        RunCommand(ToolPath(), {QStringLiteral("roundtrip"), first, second}, QByteArray(), &code);
        ASSERT_EQ(code, 0);
        const QByteArray original = dumpOf(map), written = dumpOf(first), again = dumpOf(second);
        // Everything the writer writes, to the last bit.
        const QStringList a = Details(written, true), b = Details(again, true);
        ASSERT_GT(a.size(), 1);
        EXPECT_EQ(a.size(), b.size());
        for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
            ASSERT_EQ(a[i].toStdString(), b[i].toStdString()) << "line " << i;
        if (changedByTheRules.contains(QFileInfo(map).fileName()))
            continue;
        // The map as its own file gives it. Files before version 45 hold
        // no identities and time stamps: the reader makes them.
        const int version = QString::fromUtf8(original).section(QLatin1Char('\n'), 0, 0).section(QLatin1Char(' '), 1).toInt();
        const QStringList c = Details(original, version >= 45), d = Details(written, version >= 45);
        EXPECT_EQ(c.size(), d.size());
        for (qsizetype i = 0; i < std::min(c.size(), d.size()); ++i)
            ASSERT_EQ(c[i].toStdString(), d[i].toStdString()) << "line " << i;
        ++compared;
    }
    EXPECT_GE(compared, 12);

    // The mixed map holds every kind the generator promises.
    const QString dump = QString::fromUtf8(
        RunCommand(ToolPath(), {QStringLiteral("dump"), mixed, QStringLiteral("--objects")}, QByteArray(), &code));
    for (const char* expected : {"layers 10", "objects 400", "class=T_Line", "class=T_Text", "class=T_Memo",
                                 "class=T_Free_Point", "class=T_Symbol", "brushstyle=0", "brushstyle=-1",
                                 "\n  vertex 0 0 0\n", "ł", "Ż", "ą"}) {
        EXPECT_TRUE(dump.contains(QString::fromUtf8(expected))) << expected;
    }
    const QRegularExpression heightOfPoint(QStringLiteral("class=T_Free_Point number=\"\\d+\" code=\"\\w*\" height=[1-9]"));
    EXPECT_TRUE(heightOfPoint.match(dump).hasMatch());
}

// The dump shows the map as File > Open leaves it: the line without
// vertices is dropped, the lost records are said, on standard error.
TEST(TvdTool, DumpAppliesTheRulesOfOpen)
{
    const QString records = SourcePath(QStringLiteral("tests/document/fixtures/map_v50_records.tvd"));
    int code = -1;
    const QString dump = QString::fromUtf8(
        RunCommand(ToolPath(), {QStringLiteral("dump"), records, QStringLiteral("--objects")}, QByteArray(), &code));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(dump.contains(QStringLiteral("\nobjects 4\n"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("\nunread objects 4\n")));
    QStringList ids;
    static const QRegularExpression id(QStringLiteral("^object \\d+ .* id=(-?\\d+) "));
    for (const QString& line : dump.split(QLatin1Char('\n'))) {
        const auto m = id.match(line);
        if (m.hasMatch())
            ids << m.captured(1);
    }
    EXPECT_EQ(ids, (QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("6")}));

    QProcess p;
    p.start(ToolPath(), {QStringLiteral("dump"), records});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("Mapa jest uszkodzona: nie udało się odczytać 4 obiektów.")));
    // Options it does not know.
    RunCommand(ToolPath(), {QStringLiteral("dump"), records, QStringLiteral("--all")}, QByteArray(), &code);
    EXPECT_EQ(code, 2);
}

// A map cut inside a record: the dump says that the file ends early, where,
// and what was read.
TEST(TvdTool, CutMapSaysCutInTheDump)
{
    const QString cut = SourcePath(QStringLiteral("tests/document/fixtures/damaged/cut-inside-record.tvd"));
    QProcess p;
    p.start(ToolPath(), {QStringLiteral("dump"), cut});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    const QString said = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral("Mapa jest uszkodzona: plik kończy się przedwcześnie w linii 247, wewnątrz "
                                             "obiektu; odczytano 8 obiektów")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(cut))) << said.toStdString();
    const QString dump = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(dump.contains(QStringLiteral("\nobjects 8\n"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("\nfile ends early in line 247\n"))) << dump.toStdString();
}

// A map whose last line has no line end: the dump says where the file
// ends and the message that it may be cut; one cut inside its header is
// refused with the section's message and exit 1.
TEST(UnendedLastLineSaid, InTheDumpAndAHeaderCutRefused)
{
    QTemporaryDir dir;
    const QByteArray map = ReadBytes(BinaryPath(QStringLiteral("bin/MAPY/sample.tvd")));
    ASSERT_TRUE(map.endsWith("\r\n~\r\n"));
    const QString unended = dir.filePath(QStringLiteral("unended.tvd"));
    {
        QFile f(unended);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(map.chopped(2));
    }
    const long long last = map.count('\n');
    QProcess p;
    p.start(ToolPath(), {QStringLiteral("dump"), unended});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    const QString said = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral("Mapa jest uszkodzona: plik kończy się w linii %1 bez znaku końca linii, więc "
                                             "może być ucięty; odczytano 101 obiektów.")
                                  .arg(last)))
        << said.toStdString();
    const QString dump = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(dump.contains(QStringLiteral("\nobjects 101\n"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("\nfile ends without a line end in line %1\n").arg(last))) << dump.toStdString();

    const QString cut = dir.filePath(QStringLiteral("cut.tvd"));
    {
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(map.left(map.indexOf("[LAYERS]\r\n") + 10));
    }
    QProcess q;
    q.start(ToolPath(), {QStringLiteral("dump"), cut});
    ASSERT_TRUE(q.waitForFinished(60000));
    EXPECT_EQ(q.exitCode(), 1);
    const QString refused = QString::fromUtf8(q.readAllStandardError());
    EXPECT_TRUE(refused.contains(QStringLiteral("Błąd podczas odczytu warstw !"))) << refused.toStdString();
    EXPECT_TRUE(refused.contains(QStringLiteral("linia 16."))) << refused.toStdString();
    EXPECT_TRUE(q.readAllStandardOutput().isEmpty());
}

// The usage is printed from the tool's table of verbs; the README lists
// every verb of it with the same usage line, and no verb the tool lacks.
TEST(TvdtoolVerbsInReadme, EveryVerbWithItsUsageLine)
{
    QProcess p;
    p.start(ToolPath(), QStringList());
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 2);
    const QString usage = QString::fromLocal8Bit(p.readAllStandardError());
    const QString readme = QString::fromUtf8(ReadBytes(SourcePath(QStringLiteral("README.md"))));
    ASSERT_FALSE(readme.isEmpty());

    static const QRegularExpression usageLine(QStringLiteral("^(?:usage:| {6}) tvdtool (\\S+)(.*)$"),
                                              QRegularExpression::MultilineOption);
    QSet<QString> verbs;
    for (auto it = usageLine.globalMatch(usage); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        EXPECT_FALSE(verbs.contains(m.captured(1))) << "twice in the table: " << m.captured(1).toStdString();
        verbs.insert(m.captured(1));
        const QString entry = QStringLiteral("- `tvdtool ") + m.captured(1) + m.captured(2) + QStringLiteral("`: ");
        EXPECT_TRUE(readme.contains(entry)) << "README lacks " << entry.toStdString();
    }
    EXPECT_GE(verbs.size(), 40);

    static const QRegularExpression listed(QStringLiteral("^- `tvdtool (\\S+)"), QRegularExpression::MultilineOption);
    int entries = 0;
    for (auto it = listed.globalMatch(readme); it.hasNext(); ++entries) {
        const QString verb = it.next().captured(1);
        EXPECT_TRUE(verbs.contains(verb)) << "README lists a verb the tool lacks: " << verb.toStdString();
    }
    EXPECT_EQ(entries, verbs.size());

    // An unknown verb prints the same usage.
    QProcess unknown;
    unknown.start(ToolPath(), {QStringLiteral("no-such-verb")});
    ASSERT_TRUE(unknown.waitForFinished(60000));
    EXPECT_EQ(unknown.exitCode(), 2);
    EXPECT_EQ(QString::fromLocal8Bit(unknown.readAllStandardError()), usage);
}

// The DGN, BMP and Zentrix exports that cannot write end their message with
// the reason, as the other writers do: a read-only file (root too), a
// folder that is a plain file, a full disk. The old file stays and nothing
// is left beside it.
TEST(TvdTool, WriteReasonOfTheDgnBmpAndZentrixExports)
{
    QTemporaryDir dir;
    const QString tool = ToolPath();
    // A map with free points and a raster.
    const QString image = dir.filePath(QStringLiteral("image.bmp"));
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(image, "BMP"));
    const QString gen = dir.filePath(QStringLiteral("gen.tvd")), map = dir.filePath(QStringLiteral("map.tvd"));
    int rc = -1;
    RunCommand(tool, {QStringLiteral("gen"), QStringLiteral("300"), gen}, QByteArray(), &rc);
    ASSERT_EQ(rc, 0);
    RunCommand(tool, {QStringLiteral("add-raster"), gen, image, QStringLiteral("100"), QStringLiteral("0"),
                      QStringLiteral("20"), QStringLiteral("30"), map},
               QByteArray(), &rc);
    ASSERT_EQ(rc, 0);
    const QString plain = dir.filePath(QStringLiteral("plik"));
    ASSERT_TRUE(fulldisk::WriteAll(plain, "not a folder"));

    for (const TWriteVerb& v : WriteVerbs) {
        SCOPED_TRACE(v.verb);
        const QString folder = dir.filePath(QLatin1String(v.verb));
        ASSERT_TRUE(QDir().mkpath(folder));
        QByteArray errors;
        // Written once, then made read-only.
        ASSERT_EQ(fulldisk::RunProgram(tool, {QLatin1String(v.verb), map, v.Target(folder)}, &errors), 0)
            << errors.constData();
        const QString written = v.Written(folder);
        const QByteArray old = fulldisk::ReadAll(written);
        ASSERT_FALSE(old.isEmpty());
        ASSERT_EQ(chmod(QFile::encodeName(written).constData(), 0444), 0);
        errors.clear();
        EXPECT_EQ(fulldisk::RunProgram(tool, {QLatin1String(v.verb), map, v.Target(folder)}, &errors), 1);
        const QByteArray said = LastLine(errors);
        EXPECT_TRUE(said.contains(QFile::encodeName(written))) << errors.constData();
        EXPECT_TRUE(said.endsWith(std::strerror(EACCES))) << errors.constData();
        EXPECT_EQ(fulldisk::ReadAll(written), old);
        EXPECT_TRUE(fulldisk::Temporaries(folder).isEmpty());

        // A folder on the way that is a plain file (the point table's
        // folder must exist, and says so).
        if (QLatin1String(v.verb) != QLatin1String("export-zentrix")) {
            errors.clear();
            EXPECT_EQ(fulldisk::RunProgram(tool, {QLatin1String(v.verb), map, v.Target(plain)}, &errors), 1);
            const QByteArray line = LastLine(errors);
            EXPECT_TRUE(line.startsWith("tvdtool: cannot write " + QFile::encodeName(v.Written(plain)) + ": "))
                << errors.constData();
            EXPECT_TRUE(line.endsWith(std::strerror(ENOTDIR))) << errors.constData();
        }
    }

    // A full disk, or a file size limit where no file system can be mounted.
    QTemporaryDir disk;
    const int status = fulldisk::InChild(disk.path(), [&](const fulldisk::Disk& d) {
        fulldisk::Checks check;
        const char* reason = std::strerror(d.mounted ? ENOSPC : EFBIG);
        check(d.LeaveRoom(1000), "filling the disk");
        for (const TWriteVerb& v : WriteVerbs) {
            QByteArray errors;
            check(fulldisk::RunProgram(tool, {QLatin1String(v.verb), map, v.Target(d.dir)}, &errors) == 1, v.verb,
                  errors);
            const QByteArray said = LastLine(errors);
            check(said.contains(QFile::encodeName(d.dir)) && said.endsWith(reason), v.verb, errors);
            check(!QFileInfo::exists(v.Written(d.dir)), v.verb, "left a file");
            check(fulldisk::Temporaries(d.dir).isEmpty(), v.verb, "left a temporary");
        }
        std::fprintf(stderr, "%s\n", d.mounted ? "on a small tmpfs" : "under a file size limit");
        return check.failures;
    });
    EXPECT_EQ(status, 0);
}

// The dump leaves the map as File > Open does: the temporary that a killed
// save left beside it goes, and only that one.
TEST(TvdTool, DumpRemovesAKilledSavesTemporaryAsOpenDoes)
{
    QTemporaryDir dir;
    const QString map = dir.filePath(QStringLiteral("mapa.tvd"));
    ASSERT_TRUE(QFile::copy(SourcePath(QStringLiteral("tests/document/fixtures/map_v50.tvd")), map));
    const QString leftover = dir.filePath(QStringLiteral(".mapa.tvd.tervanda-0badf00d.tmp"));
    const QString other = dir.filePath(QStringLiteral(".inna.tvd.tervanda-0badf00d.tmp"));
    ASSERT_TRUE(fulldisk::WriteAll(leftover, QByteArray(100000, 'h')));
    ASSERT_TRUE(fulldisk::WriteAll(other, "other map's"));
    int code = -1;
    const QString dump = QString::fromUtf8(RunCommand(ToolPath(), {QStringLiteral("dump"), map}, QByteArray(), &code));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(dump.contains(QStringLiteral("objects 4"))) << dump.toStdString();
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_TRUE(QFileInfo::exists(map));
    // A map that cannot be read leaves everything as it was.
    const QString broken = dir.filePath(QStringLiteral("zla.tvd"));
    const QString kept = dir.filePath(QStringLiteral(".zla.tvd.tervanda-0badf00d.tmp"));
    ASSERT_TRUE(fulldisk::WriteAll(broken, "[VERSION]\r\n50\r\n[PARAMETERS]\r\n500\r\n0\r\n"));
    ASSERT_TRUE(fulldisk::WriteAll(kept, "x"));
    RunCommand(ToolPath(), {QStringLiteral("dump"), broken}, QByteArray(), &code);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(QFileInfo::exists(kept));
}
