// The point file imports: text point lists by template, P89 records made by
// python3's struct, EWA boundaries resolved through a POINTS.DB written by
// our Paradox layer; each import one undo step.
#include "formats/ExchangeSupport.h"

#include "document/tables/ParadoxTable.h"
#include "document/tables/PointTable.h"
#include "formats/pointfiles/EwaReader.h"
#include "formats/pointfiles/P89Reader.h"
#include "formats/pointfiles/TextPointReader.h"
#include "support/PointsTable.h"

#include <cmath>
#include <limits>

namespace {

class PointImport : public ExchangeTest {
protected:
    void TearDown() override
    {
        EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(prompt.Done());
        table.Close();
        ExchangeTest::TearDown();
    }
    bool Text(const QStringList& Lines, const QString& Template = QStringLiteral("nxyhk"))
    {
        ScopedPrompt scope(prompt);
        return ImportTextPoints(WriteLines(QStringLiteral("t.txt"), Lines), Template);
    }
    // P89 records from python3: (number, x, y, h) each, the number's length
    // byte given apart so that it can lie; Tail bytes follow.
    QString P89(const QString& Records, int Tail = 0)
    {
        const QString script = QStringLiteral(
                                   "import struct,sys\n"
                                   "out=b''\n"
                                   "for n,l,x,y,h in [%1]:\n"
                                   "  b=n.encode('cp1250')\n"
                                   "  out+=struct.pack('<B10sddd',l,b,x,y,h)\n"
                                   "out+=b'\\x01'*%2\n"
                                   "sys.stdout.buffer.write(out)\n")
                                   .arg(Records)
                                   .arg(Tail);
        int code = -1;
        const QByteArray bytes = RunCommand(QStringLiteral("python3"), {QStringLiteral("-c"), script}, {}, &code);
        EXPECT_EQ(code, 0);
        return Write(QStringLiteral("p.p89"), bytes);
    }
    void MakeTable()
    {
        ParadoxTable t;
        ASSERT_TRUE(CreatePointsTable(t, home->Path()));
        const struct {
            int n;
            const char* nr;
            double x, y;
        } rows[] = {{1, "1", 100, 200}, {2, "2", 110, 200}, {3, "3", 110, 210}, {12, "12a", 5, 6}};
        for (const auto& r : rows)
            ASSERT_GE(t.Append({{QStringLiteral("NRNUM"), r.n},
                                {QStringLiteral("NR"), QString::fromLatin1(r.nr)},
                                {QStringLiteral("X"), r.x},
                                {QStringLiteral("Y"), r.y},
                                {QStringLiteral("TYPE"), 3}}),
                      0);
        t.Close();
        table.DatabaseName = home->Path();
    }
    bool Ewa(const QStringList& Lines)
    {
        ScopedPrompt scope(prompt);
        return ImportEwaBoundaries(WriteLines(QStringLiteral("o.ewa"), Lines), table);
    }
    static std::vector<std::pair<double, double>> Vertices(const T_Line* L)
    {
        std::vector<std::pair<double, double>> v;
        for (int i = 0; i < L->Count(); ++i)
            v.emplace_back(L->GetPoint(i).X, L->GetPoint(i).Y);
        return v;
    }
    ScriptedPrompt prompt;
    T_Point_Table table;
};

TEST_F(PointImport, TextLinesByTemplate)
{
    const struct {
        const char* line;
        const char* number;
        double x, y, h;
        const char* code;
    } cases[] = {
        {"1;100.5;200.25", "1", 100.5, 200.25, 0, ""},
        {"2 100 200 5.5 K1", "2", 100, 200, 5.5, "K1"},
        {"3\t100\t200\t\tK", "3", 100, 200, 0, "K"},
        {"4   100  200 , 7 | kod", "4", 100, 200, 7, "kod"},
        {"5 100,75 300", "5", 100, 75, 300, ""},
        {"6 -1e2 +2.5E1 1 k 9 9", "6", -100, 25, 1, "k"},
        {"123456789012345678901234 1 2 3 abcdefghijklmnopqrstuvwxyz", "12345678901234567890", 1, 2, 3,
         "abcdefghijklmnopqrst"},
    };
    for (const auto& c : cases) {
        MapObjects->RemoveList();
        ASSERT_TRUE(Text({QLatin1String(c.line)})) << c.line;
        const auto points = Objects<T_Free_Point>();
        ASSERT_EQ(points.size(), 1u) << c.line;
        EXPECT_EQ(points[0]->Number, QLatin1String(c.number)) << c.line;
        EXPECT_DOUBLE_EQ(points[0]->X, c.x) << c.line;
        EXPECT_DOUBLE_EQ(points[0]->Y, c.y) << c.line;
        EXPECT_DOUBLE_EQ(points[0]->Height, c.h) << c.line;
        EXPECT_EQ(points[0]->Code, QLatin1String(c.code)) << c.line;
    }
    // Another template: the code first, a field passed over, no height.
    MapObjects->RemoveList();
    ASSERT_TRUE(Text({"K 9 1 2 3"}, QStringLiteral("k-nyx")));
    ASSERT_EQ(Objects<T_Free_Point>().size(), 1u);
    EXPECT_EQ(Objects<T_Free_Point>()[0]->Number, QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(Objects<T_Free_Point>()[0]->X, 3);
    EXPECT_DOUBLE_EQ(Objects<T_Free_Point>()[0]->Y, 2);
}

TEST_F(PointImport, TextFormatErrorsCountEveryLine)
{
    // Line 3 has a letter in X; the one-character line 2 is passed over
    // without a message but counted.
    prompt.ExpectOkAbort(QStringLiteral("Linia 3 Błędny format liczby [1o0]"), true);
    prompt.ExpectOkAbort(QStringLiteral("Linia 5 Błędny format liczby []"), true);
    ASSERT_TRUE(Text({"1 1 1", "x", "2 1o0 5", "3 3 3", "4 5"}));
    EXPECT_EQ(Objects<T_Free_Point>().size(), 2u);
    MapObjects->RemoveList();
    prompt.ExpectOkAbort(QStringLiteral("Linia 2 Błędny format liczby [y]"), false);
    EXPECT_FALSE(Text({"1 1 1", "2 1 y", "3 3 3"}));
    EXPECT_EQ(Objects<T_Free_Point>().size(), 1u);
    // One undo step however it ended.
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), 0);
}

TEST_F(PointImport, P89RecordsFromPython)
{
    if (!HaveProgram(QStringLiteral("python3")))
        GTEST_SKIP() << "python3 missing";
    const QString two = QStringLiteral("('12',2,5790001.5,7500002.25,100000.0),('Pkt1234567',10,1.0,2.0,100000.5)");
    for (int tail : {0, 10}) {
        MapObjects->RemoveList();
        const QString path = P89(two, tail);
        EXPECT_EQ(QFileInfo(path).size(), 70 + tail);
        ScopedPrompt scope(prompt);
        EXPECT_EQ(ImportP89Points(path), 2);
        const auto points = Objects<T_Free_Point>();
        ASSERT_EQ(points.size(), 2u);
        EXPECT_EQ(points[0]->Number, QStringLiteral("12"));
        EXPECT_DOUBLE_EQ(points[0]->X, 5790001.5);
        EXPECT_DOUBLE_EQ(points[0]->Y, 7500002.25);
        EXPECT_DOUBLE_EQ(points[0]->Height, 100000);
        EXPECT_EQ(points[1]->Number, QStringLiteral("Pkt1234567"));
        EXPECT_DOUBLE_EQ(points[1]->Height, 0);
        EXPECT_TRUE(points[1]->Code.isEmpty());
        UndoList->Undo();
        EXPECT_EQ(MapObjects->Count(), 0);
    }
    // A length beyond 10 reads ten characters; X, Y or the height not
    // finite, or a height of 1e15 or more, makes no point and is told once
    // with the count; a large height below that is the format's "none".
    MapObjects->RemoveList();
    const QString odd = P89(QStringLiteral("('ĄBCDEFGHIJ',200,1.0,2.0,3.0),('n',1,float('nan'),1.0,1.0),"
                                           "('i',1,1.0,float('inf'),1.0),('h',1,1.0,1.0,float('nan')),"
                                           "('e',1,1.0,1.0,1e15),('m',1,1.0,1.0,-1e15),('g',1,1.0,1.0,9.9e14)"));
    prompt.ExpectMessage(QStringLiteral("jest uszkodzony: pominięto rekordy 2–6 (od bajtu 35)."));
    ScopedPrompt scope(prompt);
    EXPECT_EQ(ImportP89Points(odd), 2);
    const auto points = Objects<T_Free_Point>();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0]->Number, QStringLiteral("ĄBCDEFGHIJ"));
    EXPECT_EQ(points[1]->Number, QStringLiteral("g"));
    EXPECT_DOUBLE_EQ(points[1]->Height, 0);
}

TEST_F(PointImport, EwaBoundariesThroughThePointTable)
{
    MakeTable();
    prompt.ExpectMessage(QStringLiteral("Plik EWA %1 kończy się w obwodnicy z linii 10, bez jej zamykającego „0”: "
                                        "obwodnica może być niepełna")
                             .arg(home->File(QStringLiteral("o.ewa"))));
    // " 2 " with a tab is "2"; the first boundary has blanks around its
    // numbers; the second is empty; the last has no closing "0": it is
    // kept, and said.
    ASSERT_TRUE(Ewa({" \t2 ", "nagłówek", "obwód 1", " 1", "2 ", "3", "0", "obwód 2", "0", "obwód 3", "12a", "1"}));
    const auto lines = Objects<T_Line>();
    ASSERT_EQ(lines.size(), 3u);
    using V = std::vector<std::pair<double, double>>;
    EXPECT_EQ(Vertices(lines[0]), (V{{100, 200}, {110, 200}, {110, 210}}));
    EXPECT_EQ(lines[1]->Count(), 0);
    EXPECT_EQ(Vertices(lines[2]), (V{{5, 6}, {100, 200}}));
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), 0);
}

TEST_F(PointImport, EwaMissingNumbersAndWrongFiles)
{
    MakeTable();
    // The missing number ends its boundary's points, the rest of that
    // boundary up to its "0" is passed over, and the next boundary is read.
    // The message names the file the number came from and the table.
    prompt.ExpectMessage(QStringLiteral("Nie znaleziono punktu 77 z pliku EWA ") + home->File(QStringLiteral("o.ewa"))
                         + QStringLiteral(" w tabeli punktów ") + table.DatabaseName);
    // The end of the file where a number should be: said as such, not as
    // a point of no number.
    prompt.ExpectMessage(QStringLiteral("kończy się w obwodnicy z linii 13, bez jej zamykającego „0”"));
    ASSERT_TRUE(Ewa({"2", "", "a", "1", "77", "2", "3", "0", "b", "2", "3", "0", "c", "1"}));
    const auto lines = Objects<T_Line>();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]->Count(), 1);
    EXPECT_EQ(lines[1]->Count(), 2);
    EXPECT_EQ(lines[2]->Count(), 1);
    MapObjects->RemoveList();
    prompt.ExpectMessage(QStringLiteral("To nie jest plik obwodnic w formacie EWA"));
    EXPECT_FALSE(Ewa({"3", "", "a", "1", "0"}));
    EXPECT_EQ(MapObjects->Count(), 0);
    // Without a table.
    table.Close();
    table.DatabaseName = home->File(QStringLiteral("nothing"));
    prompt.ExpectMessage(QStringLiteral("Najpierw podłącz tabelę punktów z Zentrix"));
    EXPECT_FALSE(Ewa({"2", "", "a", "1", "0"}));
}

// A file cut in its last line (no line end after it): that line may hold a
// number cut short ("1" of "12a"), so the boundary it is in is not kept;
// the file is said to be cut there, the boundaries before it kept.
TEST_F(PointImport, EwaCutFileSaysCut)
{
    MakeTable();
    const QString in = Write(QStringLiteral("o.ewa"), "2\r\n\r\na\r\n1\r\n2\r\n0\r\nb\r\n3\r\n1");
    prompt.ExpectMessage(QStringLiteral("Plik %1 jest niepełny (urywa się w linii 9). Wczytano tylko to, co w nim "
                                        "całe: 1 obiekt.")
                             .arg(in));
    {
        ScopedPrompt scope(prompt);
        ASSERT_TRUE(ImportEwaBoundaries(in, table));
    }
    const auto lines = Objects<T_Line>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->Count(), 2);
    EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
}

} // namespace
