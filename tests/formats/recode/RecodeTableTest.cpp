#include "formats/recode/RecodeTable.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray Cp(const char* utf8)
{
    // The table files are Windows-1250; iconv makes the bytes, not our codec.
    if (!HaveProgram(QStringLiteral("iconv")))
        return QByteArray();
    return RunCommand(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"),
                                                QStringLiteral("CP1250")},
                      QByteArray(utf8));
}

QString Utf8OfCp(const QByteArray& bytes)
{
    return QString::fromUtf8(RunCommand(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP1250"),
                                                                 QStringLiteral("-t"), QStringLiteral("UTF-8")},
                                        bytes));
}

class RecodeTableTest : public ::testing::Test {
protected:
    void TearDown() override { ClearTables(); }
};

} // namespace

// Each line of the format alone: the entry it gives.
TEST_F(RecodeTableTest, ParsesEveryLineForm)
{
    struct Case {
        const char* line;
        const char* source;
        const char* target;
    };
    const Case cases[] = {
        {"516 K01", "516", "K01"},
        {"516,K01", "516", "K01"},
        {"516\tK01", "516", "K01"},
        {"516 , K01", "516", "K01"},
        {"516 \t K01", "516", "K01"},
        {"   516   K01 ignored words", "516", "K01"},
        {"dashed,3", "DASHED", "3"},
        {"Linia ogrodzenia=2005", "Linia ogrodzenia", "2005"},
        {"ABC = X", "ABC ", "X"},
        {"516", "516", ""},
        {"ab=cd", "ab", "CD"},
        {"=k01", "", "K01"},
        {"", "", ""},
        {"x=K0\t1 rest", "x", "K01"},
        {"a=b=c", "a", "B=C"},
        {"łąka żółw", "ŁĄKA", "ŻÓŁW"},
        {"zieleń=ść", "zieleń", "ŚĆ"},
        // Letters whose capital has no Windows-1250 byte stay.
        {"µß ÿ", "µß", "ÿ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const RecodeEntry e = ParseRecodeLine(QString::fromUtf8(c.line));
        EXPECT_EQ(e.Source, QString::fromUtf8(c.source));
        EXPECT_EQ(e.Target, QString::fromUtf8(c.target));
    }
}

// The look-ups over a table read from bytes as a file holds them.
TEST_F(RecodeTableTest, LookupsOverAFile)
{
    const QByteArray file = Cp("516 K01\r\n516 K02\r\nab=cd\r\n\r\nLinia ogrodzenia=2005\r\nABC = X\r\n"
                               "pusty\r\nłąka=zz\r\n");
    if (file.isEmpty())
        GTEST_SKIP() << "iconv missing";
    TRecodeTable t;
    LoadRecodeTableBytes(t, file);
    EXPECT_EQ(t.Count(), 8);
    struct Case {
        const char* code;
        const char* result;
    };
    const Case cases[] = {
        {"516", "K01"}, // the first of two wins
        {"AB", "CD"},
        {"Ab", "CD"},
        {"ab", "CD"},
        {"", ""}, // the empty line's entry is never found
        {"LINIA OGRODZENIA", "2005"},
        {"ABC", "ABC"}, // the source holds a blank
        {"ABC ", "X"},
        {"pusty", ""},
        {"Nieznany", "Nieznany"}, // unknown: back in its own case
        {"ŁĄKA", "ZZ"},
        {"Łąka", "ZZ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(LookupRecodeTable(t, QString::fromUtf8(c.code)), QString::fromUtf8(c.result));
    }
}

TEST_F(RecodeTableTest, ProcessTablesAndTheirLookups)
{
    EXPECT_EQ(RecodeSymbolCode(QStringLiteral("x")), QStringLiteral("x"));
    LoadRecodeTableBytes(SymbolList(), "a b\r\n");
    LoadRecodeTableBytes(LineList(), "a c\r\n");
    LoadRecodeTableBytes(LayerList(), "a d\r\n");
    EXPECT_EQ(RecodeSymbolCode(QStringLiteral("A")), QStringLiteral("B"));
    EXPECT_EQ(RecodeLineCode(QStringLiteral("A")), QStringLiteral("C"));
    EXPECT_EQ(RecodeLayerName(QStringLiteral("A")), QStringLiteral("D"));
    ClearTables();
    EXPECT_EQ(RecodeLineCode(QStringLiteral("A")), QStringLiteral("A"));
    EXPECT_TRUE(SymbolList().IsEmpty() && LineList().IsEmpty() && LayerList().IsEmpty());
}

// A long table works to its end; the last line needs no line end.
TEST_F(RecodeTableTest, SixHundredLinesAllFound)
{
    QByteArray file;
    for (int i = 1; i <= 600; ++i)
        file += "C" + QByteArray::number(i) + " T" + QByteArray::number(i) + (i < 600 ? "\r\n" : "");
    TRecodeTable t;
    LoadRecodeTableBytes(t, file);
    ASSERT_EQ(t.Count(), 600);
    for (int i : {1, 499, 500, 501, 600})
        EXPECT_EQ(LookupRecodeTable(t, QStringLiteral("c%1").arg(i)), QStringLiteral("T%1").arg(i));
}

// Texts are cut after decoding, so a Polish letter counts as one.
TEST_F(RecodeTableTest, FieldsCutTo150Characters)
{
    const QString longSource = QString(200, QChar(0x017C)); // ż
    const QByteArray line = Cp((longSource + QStringLiteral("=") + QString(180, QLatin1Char('k'))).toUtf8());
    if (line.isEmpty())
        GTEST_SKIP() << "iconv missing";
    TRecodeTable t;
    LoadRecodeTableBytes(t, line);
    ASSERT_EQ(t.Count(), 1);
    EXPECT_EQ(t.Entries().at(0).Source, QString(150, QChar(0x017C)));
    EXPECT_EQ(t.Entries().at(0).Target, QString(150, QLatin1Char('K')));
    t.Append(QString(151, QLatin1Char('a')), QString(151, QLatin1Char('b')));
    EXPECT_EQ(t.Entries().at(1).Source.size(), 150);
    EXPECT_EQ(t.Entries().at(1).Target.size(), 150);
}

// Bytes with no Windows-1250 character come back as they were.
TEST_F(RecodeTableTest, UndefinedBytesRoundTrip)
{
    const QByteArray file("\x81\x83 \x88\x90\r\n\x98 \x98\r\n", 12);
    TRecodeTable t;
    LoadRecodeTableBytes(t, file);
    ASSERT_EQ(t.Count(), 2);
    EXPECT_EQ(RecodeTableBytes(t.Entries(), false), file);
}

// The two styles of writing, read back by iconv.
TEST_F(RecodeTableTest, WritesBothStyles)
{
    if (!HaveProgram(QStringLiteral("iconv")))
        GTEST_SKIP() << "iconv missing";
    const QList<RecodeEntry> rows{{QStringLiteral("516"), QStringLiteral("K01")},
                                  {QString(), QString()},
                                  {QStringLiteral("Linia płotu"), QStringLiteral("2005")},
                                  {QString(), QStringLiteral("Z")},
                                  {QStringLiteral("a,b"), QStringLiteral("c")},
                                  {QStringLiteral("żuk"), QStringLiteral("Ósmy")},
                                  // Found by the fuzzer: targets the other form would not read back.
                                  {QStringLiteral("a"), QStringLiteral("B=C")},
                                  {QStringLiteral("x"), QStringLiteral(",Y")}};
    EXPECT_EQ(Utf8OfCp(RecodeTableBytes(rows, false)),
              QStringLiteral("516 K01\r\n \r\nLinia płotu=2005\r\n=Z\r\na,b=c\r\nżuk Ósmy\r\na=B=C\r\nx=,Y\r\n"));
    EXPECT_EQ(Utf8OfCp(RecodeTableBytes(rows, true)),
              QStringLiteral("516=K01\r\n=\r\nLinia płotu=2005\r\n=Z\r\na,b=c\r\nżuk=Ósmy\r\na=B=C\r\nx=,Y\r\n"));
    // What is written reads back as the same entries (targets upper-cased).
    TRecodeTable t;
    LoadRecodeTableBytes(t, RecodeTableBytes(rows, false));
    ASSERT_EQ(t.Count(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(RecodeUpper(t.Entries().at(i).Source), RecodeUpper(rows.at(i).Source));
        EXPECT_EQ(t.Entries().at(i).Target, RecodeUpper(rows.at(i).Target));
    }
}

TEST_F(RecodeTableTest, LoadAndSaveFiles)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("t.tkd"));
    TRecodeTable t;
    t.Append(QStringLiteral("x"), QStringLiteral("y"));
    QString error;
    EXPECT_FALSE(LoadRecodeTable(t, name, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(t.IsEmpty());

    ASSERT_TRUE(SaveRecodeTable(name, {{QStringLiteral("516"), QStringLiteral("K01")}}, false, &error)) << error.toStdString();
    ASSERT_TRUE(LoadRecodeTable(t, name, &error));
    EXPECT_EQ(LookupRecodeTable(t, QStringLiteral("516")), QStringLiteral("K01"));

    // A write that fails says so and leaves the old file whole.
    QFile::setPermissions(name, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    error.clear();
    EXPECT_FALSE(SaveRecodeTable(name, {{QStringLiteral("1"), QStringLiteral("2")}}, true, &error));
    EXPECT_FALSE(error.isEmpty());
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("516 K01\r\n"));
}

// A shipped table that may not be written is saved as the user's copy in
// the writable data folder; any other table where it is.
TEST_F(RecodeTableTest, ReadOnlyShippedTableGoesToTheUsersCopy)
{
    QTemporaryDir data, user;
    ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("SYMBOLE")));
    const QString shipped = data.filePath(QStringLiteral("SYMBOLE/DxfLin.tkd"));
    ASSERT_TRUE(SaveRecodeTable(shipped, {{QStringLiteral("A"), QStringLiteral("1")}}, false));
    const QString copy = QDir(user.path()).filePath(QStringLiteral("SYMBOLE/DxfLin.tkd"));

    EXPECT_EQ(RecodeTableWritePath(shipped, data.path(), user.path()), shipped);
    QFile::setPermissions(shipped, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    EXPECT_EQ(RecodeTableWritePath(shipped, data.path(), user.path()), copy);
    // One folder for both: nowhere else to go.
    EXPECT_EQ(RecodeTableWritePath(shipped, data.path(), data.path()), shipped);
    // Not a shipped table.
    const QString elsewhere = user.filePath(QStringLiteral("moja.tkd"));
    EXPECT_EQ(RecodeTableWritePath(elsewhere, data.path(), user.path()), elsewhere);

    // The copy's folder is made by the save.
    ASSERT_TRUE(SaveRecodeTable(copy, {{QStringLiteral("A"), QStringLiteral("2")}}, false));
    TRecodeTable t;
    ASSERT_TRUE(LoadRecodeTable(t, copy));
    EXPECT_EQ(LookupRecodeTable(t, QStringLiteral("a")), QStringLiteral("2"));
}
