// Checks the line tables we ship, as built into the executables' folder,
// through the same table class the program reads them with.
#include "document/tables/ParadoxTable.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

namespace {

// Codes drawn by their K-1 line signature: their rows must have an empty
// dash pattern, or the dash drawer would take over from the signature.
const QList<int> kSignatureCodes = {
    354, 3540, 3354, 414, 425, 428, 450, 3045, 820, 3819, 850, 901, 3901, 9010, 903, 952, 956,
    957, 3092, 1001, 1002, 1003, 1008, 1303, 1311, 1324, 1392, 2000, 2001, 2002, 2003, 2004, 2007,
    2005, 2006, 2008, 2009, 2205, 3014, 3954, 3035, 3037, 3038, 3039, 3040, 3064, 3066, 3067, 3074,
    3100, 3128, 3151, 3449, 3967, 5155, 6248, 6249, 6250, 6251, 6252, 6253, 6254, 6255, 6256, 6257,
    6258, 6259, 6260, 7257, 7601, 7602, 7603, 7955, 7956, 9001, 9011, 9012, 9013, 10201, 10202,
    10203, 10204, 10205, 10301};
// The plain line, and the base line drawn under the end symbols of 10301.
const QList<int> kPlainCodes = {0, 1142};
// Codes that may be plain lines in a table: the parcel boundary, the road
// edge and the utility lines the EWMAPA import makes; K-1 draws them solid.
const QList<int> kMayBePlain = {113, 1053, 1102, 1103, 1104, 1174, 1186};

// Line codes the exchange formats and the program write into maps: the
// styles of the EWMAPA export and import, the fixed GEO-MAP table and the
// flow lines of its import, the DXF multiline default, the wall code of old
// map files, and the perpendicular of the measuring tools.
const QList<int> kNamedCodes = {
    0,    1,    2,    3,    4,    5,     6,     7,     8,     9,     10,    11,    12,   13,
    14,   15,   354,  428,  450,  820,   901,   9011,  9012,  9013,  903,   952,   956,  957,
    1001, 1002, 1053, 3901, 1102, 10201, 10202, 10203, 10204, 1103,  1104,  10205, 1174, 1186,
    10301, 2283, 2284, 3540};

struct LineFamily {
    const char* table;
    QList<int> contourCodes; // half and quarter contours made by the contour wizard
};
const QList<LineFamily> kLineTables = {
    {"LK1.DB", {14, 4}},
    {"lrm500.DB", {1097, 1}},
    {"lrm1000.DB", {1097, 1}},
    {"lrm2000.DB", {1097, 1}},
    {"lrm5000.DB", {1097, 1}},
};

// A dash pattern: whole numbers (optional sign) separated by blanks, in
// tenths of a millimetre; a blank at either end would make an empty word,
// which stops the drawing. Returns the reason when the pattern is unusable.
QString PatternProblem(const QString& pattern)
{
    static const QRegularExpression word(QStringLiteral("^[+-]?[0-9]+$"));
    if (pattern != pattern.trimmed())
        return QStringLiteral("blank at an end");
    const QStringList words = pattern.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int dashes = 0;
    qint64 length = 0;
    for (const QString& w : words) {
        if (!word.match(w).hasMatch())
            return QStringLiteral("word \"%1\" is not a whole number").arg(w);
        const int v = w.toInt();
        if (v == 0)
            return QStringLiteral("zero element");
        if (qAbs(v) > 1000)
            return QStringLiteral("element longer than 10 cm");
        dashes += v > 0 ? 1 : 0;
        length += qAbs(v);
    }
    if (dashes == 0)
        return QStringLiteral("no dash");
    if (length < 2)
        return QStringLiteral("repeats in under 0.2 mm");
    return QString();
}

} // namespace

TEST(LineTablesLint, PatternChecker)
{
    for (const char* ok : {"7 -7", "30 -20 30", "+5 -5", "25  -5 3 -5"})
        EXPECT_EQ(PatternProblem(QString::fromLatin1(ok)), QString()) << ok;
    for (const char* bad : {"7 -7 ", " 7 -7", "7,5 -7", "0", "0 0", "-5 -5", "7 -x", "1"})
        EXPECT_NE(PatternProblem(QString::fromLatin1(bad)), QString()) << bad;
}

TEST(LineTablesLint, EveryShippedTableIsSound)
{
    const QString folder = BinaryPath(QStringLiteral("bin/LINIE"));
    for (const LineFamily& family : kLineTables) {
        SCOPED_TRACE(family.table);
        ParadoxTable t;
        // The program names the tables in any letter case.
        ASSERT_TRUE(t.Open(folder, QString::fromLatin1(family.table).toLower())) << qPrintable(t.ErrorText());
        const int code = t.FieldIndex(QStringLiteral("Code"));
        const int name = t.FieldIndex(QStringLiteral("Name"));
        const int desc = t.FieldIndex(QStringLiteral("Desc"));
        ASSERT_GE(code, 0);
        ASSERT_GE(name, 0);
        ASSERT_GE(desc, 0);
        EXPECT_EQ(t.FieldAt(code).type, ParadoxTable::Short);
        EXPECT_EQ(t.FieldAt(name).type, ParadoxTable::Alpha);
        EXPECT_EQ(t.FieldAt(name).size, 255);
        EXPECT_EQ(t.FieldAt(desc).type, ParadoxTable::Alpha);
        EXPECT_EQ(t.FieldAt(desc).size, 255);

        QHash<int, QString> patterns;
        for (int r = 0; r < t.RecordCount(); ++r) {
            ASSERT_FALSE(t.IsBlank(r, code)) << "row " << r;
            const int c = t.Value(r, code).toInt();
            const QString d = t.Value(r, desc).toString();
            EXPECT_FALSE(patterns.contains(c)) << "code " << c << " twice";
            EXPECT_FALSE(t.Value(r, name).toString().trimmed().isEmpty()) << "code " << c;
            patterns.insert(c, d);
            if (d.isEmpty())
                EXPECT_TRUE(kSignatureCodes.contains(c) || kPlainCodes.contains(c) || kMayBePlain.contains(c))
                    << "code " << c << " has no pattern and no signature";
            else
                EXPECT_EQ(PatternProblem(d), QString()) << "code " << c << " \"" << qPrintable(d) << "\"";
        }
        for (int c : kSignatureCodes + kPlainCodes) {
            EXPECT_TRUE(patterns.contains(c)) << "code " << c << " missing";
            EXPECT_TRUE(patterns.value(c).isEmpty()) << "code " << c << " must be drawn by its signature";
        }
        for (int c : kNamedCodes)
            EXPECT_TRUE(patterns.contains(c)) << "code " << c << " missing";
        for (int c : family.contourCodes) {
            EXPECT_TRUE(patterns.contains(c)) << "contour code " << c << " missing";
            EXPECT_FALSE(patterns.value(c).isEmpty()) << "contour code " << c;
        }
    }
}

// Reads a built table into code -> (name, pattern).
static QHash<int, QPair<QString, QString>> ReadTable(const char* table)
{
    QHash<int, QPair<QString, QString>> out;
    ParadoxTable t;
    if (!t.Open(BinaryPath(QStringLiteral("bin/LINIE")), QString::fromLatin1(table)))
        return out;
    for (int r = 0; r < t.RecordCount(); ++r)
        out.insert(t.Value(r, QStringLiteral("Code")).toInt(),
                   {t.Value(r, QStringLiteral("Name")).toString(), t.Value(r, QStringLiteral("Desc")).toString()});
    return out;
}

TEST(LineTablesLint, NamesSayWhatTheLineMaps)
{
    // A surveyor picks "Ogrodzenie trwałe", not "Linia z kółkami": a name
    // that only describes the drawing is a leftover.
    static const QRegularExpression look(QStringLiteral(
        "^(Linia (z |podwójna|przerywana|kropkowa|pogrubiona|gruba|kreskowa|łamana|czerwona)|Kreski|Szereg|Strzałki|Tor z)"));
    for (const LineFamily& family : kLineTables) {
        const auto table = ReadTable(family.table);
        ASSERT_FALSE(table.isEmpty()) << family.table;
        for (auto it = table.begin(); it != table.end(); ++it)
            EXPECT_FALSE(look.match(it->first).hasMatch()) << family.table << " " << it.key() << " "
                                                           << qPrintable(it->first);
    }
}

TEST(LineTablesLint, TheFamilyAndTheScaleMatter)
{
    // The regulation draws boundaries, utilities and contours with dashes
    // of its own; a copy of the K-1 table would make the family choice
    // change nothing on the map.
    const auto k1 = ReadTable("LK1.DB");
    const auto r500 = ReadTable("lrm500.DB");
    const auto r5000 = ReadTable("lrm5000.DB");
    ASSERT_FALSE(k1.isEmpty());
    ASSERT_FALSE(r500.isEmpty());
    ASSERT_FALSE(r5000.isEmpty());
    EXPECT_EQ(QSet<int>(k1.keyBegin(), k1.keyEnd()), QSet<int>(r500.keyBegin(), r500.keyEnd()));
    int differ = 0, differByScale = 0;
    for (auto it = k1.begin(); it != k1.end(); ++it) {
        differ += r500.value(it.key()).second != it->second;
        differByScale += r5000.value(it.key()).second != r500.value(it.key()).second;
    }
    EXPECT_GE(differ, 20);
    EXPECT_GE(differByScale, 10);
    for (const int boundary : {101, 105, 106, 107})
        EXPECT_NE(r500.value(boundary).second, k1.value(boundary).second) << boundary;
    // Signatures are drawn by code, whatever the family.
    for (const int c : kSignatureCodes)
        EXPECT_EQ(r500.value(c).second, QString()) << c;
}

TEST(LineTablesLint, SourcesAreWhatTheScriptWrites)
{
    if (!HaveProgram(QStringLiteral("python3")))
        GTEST_SKIP() << "python3 missing";
    QTemporaryDir dir;
    int rc = -1;
    RunCommand(QStringLiteral("python3"), {SourcePath(QStringLiteral("scripts/make_line_tables.py")), dir.path()},
               QByteArray(), &rc);
    ASSERT_EQ(rc, 0);
    for (const char* name : {"LK1.txt", "lrm500.txt", "lrm1000.txt", "lrm2000.txt", "lrm5000.txt"}) {
        QFile made(dir.filePath(QString::fromLatin1(name)));
        QFile kept(SourcePath(QStringLiteral("data/LINIE/") + QString::fromLatin1(name)));
        ASSERT_TRUE(made.open(QIODevice::ReadOnly)) << name;
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(made.readAll(), kept.readAll()) << name << ": run scripts/make_line_tables.py";
    }
}

// The tool prints a built table exactly as its source says, and a dump
// builds the same table again.
TEST(LineTablesLint, ToolDumpsWhatItBuilt)
{
    const QString tool = BinaryPath(QStringLiteral("bin/tvdtables"));
    ASSERT_TRUE(QFile::exists(tool));
    QFile src(SourcePath(QStringLiteral("data/LINIE/LK1.txt")));
    ASSERT_TRUE(src.open(QIODevice::ReadOnly));
    QByteArray expected;
    for (const QByteArray& line : src.readAll().split('\n'))
        if (!line.isEmpty() && !line.startsWith('#'))
            expected += line + '\n';
    int rc = -1;
    const QByteArray dumped = RunCommand(tool, {QStringLiteral("dump"), BinaryPath(QStringLiteral("bin/LINIE/LK1.DB"))},
                                         QByteArray(), &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(dumped, expected);

    // Escapes, blanks, Polish letters, keys and every creatable type survive
    // build and dump.
    QTemporaryDir dir;
    const QByteArray source = QByteArray("# comment\n")
        + "K:I*\tTekst:A40\tN:N\tL:L\tD:D\tT:T\tS:S\n"
        + "2\tdwa\\tpola; a,b\\\\n C:\\ZENTRIX\t-0.1\tFalse\t2024-02-29\t13:45:00.250\t-7\n"
        + "1\tŹdźbło\t1e+300\tTrue\t\t\t\n"
        + "3\n";
    QFile s(dir.filePath(QStringLiteral("t.txt")));
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    s.write(source);
    s.close();
    RunCommand(tool, {QStringLiteral("build"), s.fileName(), dir.filePath(QStringLiteral("T.DB"))}, QByteArray(), &rc);
    ASSERT_EQ(rc, 0);
    const QByteArray out = RunCommand(tool, {QStringLiteral("dump"), dir.filePath(QStringLiteral("T.DB"))}, QByteArray(), &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(out, QByteArray("K:I*\tTekst:A40\tN:N\tL:L\tD:D\tT:T\tS:S\n"
                              "1\tŹdźbło\t1e+300\tTrue\t\t\t\n"
                              "2\tdwa\\tpola; a,b\\\\n C:\\ZENTRIX\t-0.1\tFalse\t2024-02-29\t13:45:00.250\t-7\n"
                              "3\t\t\t\t\t\t\n"));
    ParadoxTable t;
    ASSERT_TRUE(t.Open(dir.path(), QStringLiteral("t")));
    EXPECT_EQ(t.Value(1, QStringLiteral("Tekst")).toString(), QStringLiteral("dwa\tpola; a,b\\n C:\\ZENTRIX"));

    // A bad source leaves no table behind and says where it failed.
    QFile b(dir.filePath(QStringLiteral("bad.txt")));
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write("Code:S\tName:A255\tDesc:A255\n0\tok\t\n70000\tza duży kod\t\n");
    b.close();
    RunCommand(tool, {QStringLiteral("build"), b.fileName(), dir.filePath(QStringLiteral("BAD.DB"))}, QByteArray(), &rc);
    EXPECT_EQ(rc, 1);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("BAD.DB"))));
}
