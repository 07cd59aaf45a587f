// Text exchange files that end early, or hold a record cut short, are said
// so, naming the file and where; what is whole in them is read, a record
// cut short is not (a cut closed line never comes back as a shorter one).
// Lines of numbers written as no finite one are passed over and counted.
#include "formats/ExchangeSupport.h"

#include "document/io/ExchangeFile.h"
#include "formats/ewmapa/EwmapaPointReader.h"
#include "formats/ewmapa/EwmapaReader.h"
#include "formats/geomap/GeoMapReader.h"
#include "formats/pointfiles/TextPointReader.h"
#include "formats/tango/TangoReader.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Keeps every message and answers every question yes.
class YesPrompt : public KeepingPrompt {
public:
    bool AskYesNo(const QString&) override { return true; }
};

class CutTextImport : public ExchangeTest {
protected:
    QString Told() const { return prompt.Messages.join(QLatin1Char('\n')); }
    // The message of a file that ended early names it and where.
    void ExpectEndedEarly(const QString& Path, const QString& Where) const
    {
        EXPECT_TRUE(Told().contains(QStringLiteral("Plik %1 jest niepełny (").arg(QDir::toNativeSeparators(Path))))
            << Told().toStdString();
        EXPECT_TRUE(Told().contains(Where)) << Told().toStdString();
    }
    YesPrompt prompt;
};

// Our own exports of the sample map, cut in the first line and at 35, 60
// and 85 % of their bytes, imported by the tool: each cut is said with the
// file named; the objects read are those of the whole file's import, in
// order, up to where the cut file holds them whole, so no cut line comes
// back shorter; the tool ends with 0, or with 1 where nothing was whole.
TEST(CutExportsOfTheSample, CutImportSaysSo_GeoMapTangoEwmapaAndPointFilesAtFractions)
{
    TempHome home;
    const QString sample = BinaryPath(QStringLiteral("bin/MAPY/sample.tvd"));
    const struct {
        const char* name;
        const char* exportVerb;
        QStringList exportOptions;
        const char* importVerb;
    } formats[] = {
        {"mapa.gmp", "export-geomap", {}, "import-geomap"},
        {"mapa.tng", "export-tango", {}, "import-tango"},
        {"mapa.ewm", "export-ewmapa", {}, "import-ewmapa"},
        {"punkty.txt", "export-points", {}, "import-text-points"},
        {"punkty.ewp", "export-points", {}, "import-ewmapa-points"},
    };
    for (const auto& f : formats) {
        SCOPED_TRACE(f.name);
        const QString whole = home.File(QString::fromLatin1(f.name));
        ASSERT_EQ(RunTool(QStringList{QLatin1String(f.exportVerb), sample, whole} + f.exportOptions).Code, 0);
        const QByteArray bytes = ReadBytes(whole);
        const QString wholeMap = home.File(QStringLiteral("whole.tvd"));
        const TToolRun read = RunTool({QLatin1String(f.importVerb), whole, wholeMap});
        ASSERT_EQ(read.Code, 0) << read.Errors.toStdString();
        EXPECT_FALSE(read.Errors.contains(QStringLiteral("niepełny"))) << read.Errors.toStdString();
        const QStringList all = DumpedObjects(wholeMap);
        ASSERT_GT(all.size(), 4);
        const qsizetype firstLine = std::max<qsizetype>(1, bytes.indexOf('\n') - 3);
        for (const qsizetype at : {firstLine, bytes.size() * 35 / 100, bytes.size() * 60 / 100, bytes.size() * 85 / 100}) {
            SCOPED_TRACE(at);
            const QString cut = home.File(QStringLiteral("ciety-") + QString::fromLatin1(f.name));
            QFile out(cut);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes.left(at));
            out.close();
            const QString cutMap = home.File(QStringLiteral("cut.tvd"));
            QFile::remove(cutMap);
            const TToolRun run = RunTool({QLatin1String(f.importVerb), cut, cutMap});
            EXPECT_TRUE(run.Errors.contains(QStringLiteral("Plik %1 jest niepełny (").arg(QDir::toNativeSeparators(cut))))
                << run.Errors.toStdString();
            if (at == firstLine) {
                EXPECT_EQ(run.Code, 1) << run.Errors.toStdString();
                EXPECT_TRUE(run.Errors.contains(QStringLiteral("nie ma niczego, co można wczytać")))
                    << run.Errors.toStdString();
                continue;
            }
            ASSERT_EQ(run.Code, 0) << run.Errors.toStdString();
            const QStringList kept = DumpedObjects(cutMap);
            EXPECT_GT(kept.size(), 0);
            EXPECT_LT(kept.size(), all.size());
            // The first object that differs, if any.
            qsizetype same = 0;
            while (same < kept.size() && kept[same] == all[same])
                ++same;
            EXPECT_EQ(same, kept.size()) << kept.value(same).toStdString() << "\ninstead of\n"
                                         << all.value(same).toStdString();
        }
    }
}

// A closed line of the file announces five points and holds four (its
// closing point is lost) between two whole records: it is said and left
// out, the records around it are read.
TEST_F(CutTextImport, CutImportSaysSo_GeoMapRecordShortOfItsPointsInTheMiddle)
{
    const QString in = SourcePath(QStringLiteral("tests/formats/geomap/short_record.gmp"));
    ScopedPrompt scope(prompt);
    ASSERT_TRUE(ImportGeoMap(in));
    ExpectEndedEarly(in, QStringLiteral("w rekordzie z linii 6 brakuje 1 z 5 punktów"));
    const auto lines = Objects<T_Line>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->Count(), 3);
    // The boundary's mark and its points went with it.
    const auto symbols = Objects<T_Symbol>();
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0]->Code, QStringLiteral("1101"));
    EXPECT_EQ(Objects<T_Free_Point>().size(), 4u);
    EXPECT_EQ(AttributeTexts(true).size(), 1u);
}

// GEO-MAP and TANGO files cut in the middle of a line, at its start and at
// the end of a line: the record the cut falls in is not read, those before
// it are.
TEST_F(CutTextImport, CutImportSaysSo_GeoMapAndTangoCutInTheLastRecord)
{
    const QByteArray geomap = "*1101 0 0 0 1 0 0\r\n"
                              " 7           5.000 5.000 1.0\r\n"
                              "*4216 0 0 0 4 0 0\r\n"
                              ":A2[Dz 12]\r\n"
                              "             0.000 0.000\r\n"
                              "             0.000 10.000\r\n"
                              "             10.000 10.000\r\n"
                              "             0.000 0.000\r\n";
    const QByteArray tango = "[OPCJE]\r\nSkala=500\r\n[OBIEKTY]\r\n"
                             "A,1101,1,,0,\r\nB,7,5.000,5.000,1.000,0\r\n"
                             "A,4216,2,,0,\r\nB,,0.000,0.000,,1\r\nB,,0.000,10.000,,1\r\nB,,10.000,10.000,,1\r\n"
                             "B,,0.000,0.000,,1\r\nC,GNE=Dz 12\r\n";
    const struct {
        const char* name;
        QByteArray bytes;
        int cut;           // bytes cut off the end
        const char* where; // nullptr: whole
        int lines;         // lines read
    } cases[] = {
        {"whole.gmp", geomap, 0, nullptr, 1},
        {"mid-number.gmp", geomap, 6, "urywa się w linii 8", 0},
        {"blanks-left.gmp", geomap, 23, "urywa się w linii 8", 0},
        {"line-end.gmp", geomap, 26, "w rekordzie z linii 3 brakuje 1 z 4 punktów", 0},
        {"whole.tng", tango, 0, nullptr, 1},
        {"mid-number.tng", tango, 40, "urywa się w linii 9", 0},
        {"attribute.tng", tango, 4, "urywa się w linii 11", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MapObjects->RemoveList();
        prompt.Messages.clear();
        const QString in = Write(QString::fromLatin1(c.name), c.bytes.left(c.bytes.size() - c.cut));
        ScopedPrompt scope(prompt);
        const bool tangoFile = in.endsWith(QLatin1String(".tng"));
        ASSERT_TRUE(tangoFile ? ImportTango(in) : ImportGeoMap(in));
        if (c.where) {
            ExpectEndedEarly(in, QString::fromUtf8(c.where));
        } else {
            EXPECT_TRUE(prompt.Messages.isEmpty()) << Told().toStdString();
        }
        const auto lines = Objects<T_Line>();
        ASSERT_EQ(int(lines.size()), c.lines);
        if (c.lines) {
            EXPECT_EQ(lines[0]->Count(), 4);
        }
        // The symbol before is whole.
        ASSERT_EQ(Objects<T_Symbol>().size(), 1u);
        EXPECT_DOUBLE_EQ(Objects<T_Symbol>()[0]->X, 5);
    }
}

// A file cut before anything whole in it gives nothing: the import fails
// and says both.
TEST_F(CutTextImport, CutImportSaysSo_NothingWholeFails)
{
    const struct {
        const char* name;
        QByteArray bytes;
        bool (*import)(const QString&);
    } cases[] = {
        {"a.gmp", "*2283 0 0 0 4 0 0\r\n             0.000 0.000\r\n             0.0", &ImportGeoMap},
        {"b.tng", "[OPCJE]\r\nSkala=500\r\n[OBIE", &ImportTango},
        {"c.tng", "[OPCJE]\r\n[OBIEKTY]\r\nA,2283,2,,0,\r\nB,,0.000,0.000,,1\r\nB,,0.0", &ImportTango},
        {"d.txt", "1 5500000.00 7500123.45 100", &ImportEwmapaPoints},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MapObjects->RemoveList();
        prompt.Messages.clear();
        const QString in = Write(QString::fromLatin1(c.name), c.bytes);
        ScopedPrompt scope(prompt);
        EXPECT_FALSE(c.import(in));
        EXPECT_EQ(MapObjects->Count(), 0);
        ExpectEndedEarly(in, QStringLiteral("urywa się w linii"));
        EXPECT_TRUE(Told().contains(QStringLiteral("nie ma niczego, co można wczytać"))) << Told().toStdString();
    }
}

// A text point file cut in its last line: the cut number (7500 of
// 7500123.45) cannot be told by the fields, so a last line without its line
// end is the cut and makes no point. The DOS end byte there is no line.
TEST_F(CutTextImport, CutImportSaysSo_TextPointsLastLineWithoutItsEnd)
{
    const QByteArray whole = "1 5500000.00 7500123.45 100\r\n2 5500010.00 7500123.45 101\r\n";
    const struct {
        const char* name;
        QByteArray tail;
        bool cut;
    } cases[] = {
        {"a.txt", "3 5500020.00 7500", true},
        {"b.txt", "3 5500020.00 7500123.45 102", true},
        {"c.txt", "3 55", true},
        {"g.txt", "   ", true},
        {"d.txt", "", false},
        {"e.txt", "\x1a", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MapObjects->RemoveList();
        prompt.Messages.clear();
        const QString in = Write(QString::fromLatin1(c.name), whole + c.tail);
        ScopedPrompt scope(prompt);
        ASSERT_TRUE(ImportTextPoints(in, QStringLiteral("nxyhk")));
        const auto points = Objects<T_Free_Point>();
        ASSERT_EQ(points.size(), 2u);
        EXPECT_DOUBLE_EQ(points[1]->Y, 7500123.45);
        if (c.cut) {
            ExpectEndedEarly(in, QStringLiteral("urywa się w linii 3"));
        } else {
            EXPECT_TRUE(prompt.Messages.isEmpty()) << Told().toStdString();
        }
    }
}

// EWMAPA: a drawing that ends in its layer definitions has lost the
// drawing; one cut in a record loses that record alone; a parcel file that
// ends inside a parcel loses the parcel.
TEST_F(CutTextImport, CutImportSaysSo_EwmapaSectionsRecordsAndParcels)
{
    ClearLayerList();
    const QByteArray layers = "***\r\nTyp warstwy=L\r\nNazwa warstwy=DROGI\r\n**\r\nNumer podwarstwy=0\r\n"
                              "Kolor=00FF00\r\n";
    QString in = Write(QStringLiteral("warstwy.ewm"), layers);
    {
        ScopedPrompt scope(prompt);
        EXPECT_TRUE(ImportEwmapa(in));
    }
    ExpectEndedEarly(in, QStringLiteral("kończy się przed sekcją rysunku „****”"));
    EXPECT_EQ(MapLayers->Count(), 1);

    prompt.Messages.clear();
    in = Write(QStringLiteral("rys.ewm"), "****\r\nA 23\r\n0 16 1 2 3 4 0 0.5\r\n0 16 5 6 7 8 0 0.5\r\n**\r\n"
                                           "B 121\r\n1 2 2.5 0 5 \"Ab");
    {
        ScopedPrompt scope(prompt);
        EXPECT_TRUE(ImportEwmapa(in));
    }
    ExpectEndedEarly(in, QStringLiteral("urywa się w linii 7"));
    EXPECT_EQ(Objects<T_Line>().size(), 2u);
    EXPECT_TRUE(Objects<T_Text>().empty());

    MapObjects->RemoveList();
    prompt.Messages.clear();
    const QByteArray parcel = "A\r\n5 5\r\n4\r\n1 0 0\r\n2 0 10\r\n3 10 10\r\n1 0 0\r\n\r\n";
    // Cut in the closing vertex, after the third vertex line, in the
    // second one.
    for (int lost : {4, 9, 20}) {
        SCOPED_TRACE(lost);
        MapObjects->RemoveList();
        prompt.Messages.clear();
        in = Write(QStringLiteral("dzialki.txt"), parcel + "B" + parcel.mid(1).left(parcel.size() - 1 - lost));
        ScopedPrompt scope(prompt);
        EXPECT_TRUE(ImportEwmapaParcels(in));
        ExpectEndedEarly(in, lost == 9 ? QStringLiteral("kończy się w opisie działki B")
                                        : QStringLiteral("urywa się w linii"));
        const auto lines = Objects<T_Line>();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]->Name, QStringLiteral("A"));
        EXPECT_EQ(lines[0]->Count(), 4);
        EXPECT_EQ(Objects<T_Free_Point>().size(), 3u);
    }
}

// A line whose number is written as no finite one is passed over and
// counted where the point readers pass it over: a parcel's label (the
// parcel stays), a parcel's vertex (the parcel, short of it, does not, and
// is named). A text point's height no point can keep (1e15 and more is the
// no-height mark) is passed over as well; 1e10 is kept.
TEST_F(CutTextImport, WildLineCounted_ParcelVerticesAndTextPointHeights)
{
    QString in = Write(QStringLiteral("dzialki.txt"),
                       "A\r\nnan 5\r\n4\r\n1 0 0\r\n2 0 10\r\n3 10 10\r\n1 0 0\r\n\r\n"
                       "B\r\n0 0\r\n2\r\n4 1e400 0\r\n5 20 20\r\n\r\n");
    {
        ScopedPrompt scope(prompt);
        ASSERT_TRUE(ImportEwmapaParcels(in));
    }
    EXPECT_TRUE(Told().contains(PassedOverText(in, 2, 2))) << Told().toStdString();
    EXPECT_TRUE(Told().contains(QStringLiteral("pominięto działkę B (błędny wierzchołek w linii 12)")))
        << Told().toStdString();
    auto lines = Objects<T_Line>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->Count(), 4);
    // The label with no number goes to the middle of the vertices.
    const auto texts = Objects<T_Text>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NEAR(texts[0]->X, 10.0 / 4, 1e-9);

    MapObjects->RemoveList();
    prompt.Messages.clear();
    in = Write(QStringLiteral("wysokosci.txt"), "1 10 10 1e15\r\n2 20 20 1e10\r\n3 30 30 -2e15\r\n4 40 40 7\r\n");
    {
        ScopedPrompt scope(prompt);
        ASSERT_TRUE(ImportTextPoints(in, QStringLiteral("nxyhk")));
    }
    EXPECT_TRUE(Told().contains(PassedOverText(in, 2, 1))) << Told().toStdString();
    const auto points = Objects<T_Free_Point>();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0]->Number, QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(points[0]->Height, 1e10);
    EXPECT_EQ(points[1]->Number, QStringLiteral("4"));
}

} // namespace
