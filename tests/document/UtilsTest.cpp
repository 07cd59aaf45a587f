#include "document/Utils.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <vector>

namespace {

// Splits Text with the program-wide tokenizer until the buffer is used up,
// plus one more call that must give an empty token.
std::vector<QString> SplitAll(const QString& text, const TCharSet& delims)
{
    std::vector<QString> tokens;
    QString tok;
    NextToken(text, delims, tok);
    tokens.push_back(tok);
    for (int guard = 0; guard < 50; ++guard) {
        NextToken(QString(), delims, tok);
        tokens.push_back(tok);
        if (tok.isEmpty() && tokens.size() > 1 && tokens[tokens.size() - 2].isEmpty())
            break;
    }
    // Trailing empties: keep one, the sign of an exhausted buffer.
    while (tokens.size() > 1 && tokens.back().isEmpty() && tokens[tokens.size() - 2].isEmpty())
        tokens.pop_back();
    return tokens;
}

QString Joined(const std::vector<QString>& v)
{
    QStringList l;
    for (const QString& s : v)
        l << QLatin1Char('<') + s + QLatin1Char('>');
    return l.join(QString());
}

} // namespace

TEST(NextToken, SplittingTable)
{
    struct Case {
        const char* text; // UTF-8
        const char* delims;
        const char* tokens; // each token in <>, the last one empty
    } cases[] = {
        {"10 20", " ", "<10><20><>"},
        {"a;b", ";", "<a><b><>"},
        {"a , b", " ,", "<a><b><>"},             // blanks and one delimiter after a blank
        {"  lead   trail  ", " ", "<lead><trail><>"},
        {"a b  ,c", " ,", "<a><b><c><>"},
        {"a,,b", ",", "<a><><b><>"},              // two delimiters enclose an empty field
        {"a, ,b", " ,", "<a><><b><>"},
        {"a;", ";", "<a><>"},
        {"\t1\t2", "\t ", "<><1><2><>"},          // tabs are not skipped like blanks
        {"x=1", "=", "<x><1><>"},
        {"łódź;żółw", ";", "<łódź><żółw><>"},
        {"łódź", "ł", "<łódź><>"},               // characters above 255 never delimit
        {"a§b", "§", "<a><b><>"},                 // 8-bit characters do
        {"no delimiters here", ",", "<no delimiters here><>"},
        {"   ", " ", "<>"},
    };
    for (const Case& c : cases) {
        const auto tokens = SplitAll(QString::fromUtf8(c.text), TCharSet(QString::fromUtf8(c.delims)));
        EXPECT_EQ(Joined(tokens), QString::fromUtf8(c.tokens)) << c.text;
    }
}

TEST(NextToken, RemembersTheDelimiterThatEndedTheToken)
{
    QString tok;
    NextToken(QStringLiteral("ab^2{x}"), TCharSet("^{"), tok);
    EXPECT_EQ(tok, QStringLiteral("ab"));
    NextToken(QString(), TCharSet(), tok);
    EXPECT_EQ(tok, QStringLiteral("^"));
    NextToken(QString(), TCharSet("{"), tok);
    EXPECT_EQ(tok, QStringLiteral("2"));
    NextToken(QString(), TCharSet(), tok);
    EXPECT_EQ(tok, QStringLiteral("{"));
    NextToken(QString(), TCharSet("}"), tok);
    EXPECT_EQ(tok, QStringLiteral("x"));
    // The last token ended at the buffer's end: no delimiter.
    NextToken(QString(), TCharSet("}"), tok);
    EXPECT_EQ(tok, QString());
    NextToken(QString(), TCharSet(), tok);
    EXPECT_EQ(tok, QString());

    NextToken(QStringLiteral("tail"), TCharSet(";"), tok);
    EXPECT_EQ(tok, QStringLiteral("tail"));
    NextToken(QString(), TCharSet(), tok);
    EXPECT_EQ(tok, QString()) << "no delimiter ended the token";
}

TEST(NextToken, DelimiterSetEditsAndOwnTokenizers)
{
    // The clipboard point paste: blanks, tabs, ',' and ';' less the decimal
    // separator.
    TCharSet d("\t ,;");
    d.Remove(QLatin1Char(','));
    EXPECT_TRUE(SplitAll(QStringLiteral("12 5,5;7"), d) == (std::vector<QString>{
                    QStringLiteral("12"), QStringLiteral("5,5"), QStringLiteral("7"), QString()}));
    EXPECT_FALSE(TCharSet(QStringLiteral("ł")).Contains(QChar(0x0142)));
    EXPECT_TRUE(TCharSet().Empty());

    // A private tokenizer and the point filter leave the program-wide one
    // where it was.
    QString tok;
    NextToken(QStringLiteral("a b c"), TCharSet(" "), tok);
    TTokenizer own;
    QString other;
    own.Next(QStringLiteral("x,y"), TCharSet(","), other);
    EXPECT_TRUE(PointNumberMatches(QStringLiteral("5"), QStringLiteral("1 10,A5")));
    NextToken(QString(), TCharSet(" "), tok);
    EXPECT_EQ(tok, QStringLiteral("b"));
    own.Next(QString(), TCharSet(","), other);
    EXPECT_EQ(other, QStringLiteral("y"));
}

TEST(TextHelpers, TrimStripRemoveDigit)
{
    QString s = QStringLiteral("   \tx y ");
    EXPECT_EQ(TrimLeadingSpaces(s), QStringLiteral("\tx y "));
    EXPECT_EQ(s, QStringLiteral("\tx y "));
    EXPECT_EQ(StripSpacesAndTabs(QStringLiteral(" 1 2\t3 ")), QStringLiteral("123"));
    EXPECT_EQ(RemoveCharacter(QStringLiteral("a-b-c"), QLatin1Char('-')), QStringLiteral("abc"));
    EXPECT_TRUE(IsDigitChar(QLatin1Char('0')));
    EXPECT_TRUE(IsDigitChar(QLatin1Char('9')));
    EXPECT_FALSE(IsDigitChar(QLatin1Char('a')));
    EXPECT_FALSE(IsDigitChar(QChar(0x0663))); // Arabic-Indic three
}

TEST(ParseReal, Table)
{
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"  12,5 ", 12.5},
        {"\t-3.25", -3.25},
        {"1 000,5", 1000.5},  // blanks go before the conversion
        {"1.2.3", 0},
        {"1,2,3", 0},         // only the first comma becomes a point
        {"", 0},
        {"abc", 0},
        {"12abc", 0},
        {"1e3", 1000},
        {"+7", 7},
        {".5", 0.5},
        {"inf", 0},
        {"nan", 0},
        {"1e999", 0},         // out of range is not a number
        {"-0,001", -0.001},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ParseReal(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(PointNumbers, NextPointNumberTable)
{
    struct Case {
        const char* number;
        bool increment;
        const char* next;
    } cases[] = {
        {"P007", true, "P008"},
        {"009", true, "0010"},
        {"12a", true, "13a"},
        {"1,5", true, "1,5"},
        {"ABC", true, "ABC"},
        {"A00B", true, "A00B"},
        {"0a", true, "0a"},
        {"y", true, "z"},
        {"Y", false, "Z"},       // a single letter always steps forward
        {"z", true, "z"},
        {"Z9", true, "Z10"},
        {"", true, ""},
        {"0", true, "1"},
        {"00", true, "01"},
        {"9", true, "10"},
        {"A1B2C", true, "A1B3C"},
        {"1-5", true, "1-6"},
        {"2147483647", true, "2147483647"},   // no successor in an int
        {"99999999999", true, "99999999999"}, // does not convert
        {"P008", false, "P007"},
        {"10", false, "9"},
        {"0", false, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextPointNumber(QString::fromLatin1(c.number), c.increment), QString::fromLatin1(c.next))
            << c.number << " " << c.increment;
}

TEST(PointNumbers, CompareTable)
{
    struct Case {
        const char* a; // UTF-8
        const char* b;
        int result;
    } cases[] = {
        {"9", "10", -1},  // by number although "9" > "10" as text
        {"10", "9", 1},
        {"12a", "12b", -1},
        {"12", "12", 0},
        {"12", "012", 1},   // same number: the text decides ('1' > '0')
        {"A5", "5", -1},    // no leading digits counts as 0
        {"A", "B", -1},
        {"ś", "ł", -1},     // Windows-1250 order: 0x9C before 0xB3
        {"Ś", "Z", 1},      // 0x8C after 'Z'
        {"P1", "P10", -1},
    };
    for (const Case& c : cases) {
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        EXPECT_EQ(ComparePointNumbers(a, b), c.result) << c.a << " " << c.b;
        EXPECT_EQ(ComparePointNumbers(b, a), -c.result) << c.b << " " << c.a;
    }
}

TEST(PointNumbers, FilterTable)
{
    struct Case {
        const char* number;
        const char* filter;
        bool matches;
    } cases[] = {
        {"1", "1 20,A5", true},
        {"20", "1 20,A5", true},
        {"15", "1 20,A5", true},
        {"21", "1 20,A5", false},
        {"0", "1 20,A5", false},
        {"A5", "1 20,A5", true},
        {"A6", "1 20,A5", false},
        {"A5", "1 20, A5", true},   // a blank after the comma is no range
        {"A1", "1 20, A5", false},
        {"7", "5 ", false},         // nor a blank at the end
        {"5", " 5 ", true},
        {"5", "5 ", true},
        {"5", "", true},
        {"05", "5", false},         // single items must be equal
        {"12a", "12 12", false},    // 12a has the number 12 but sorts after "12"
        {"12a", "12 12b", true},
        {"100", "1 20,50 150", true},
        {"P7", "P1 P9", true},
        {"7", "3\t9", false},       // the split is at a blank only: a tab is dropped
        {"39", "3\t9", true},
        {"7", "3\t 9", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointNumberMatches(QString::fromLatin1(c.number), QString::fromLatin1(c.filter)), c.matches)
            << c.number << " in '" << c.filter << "'";
}

TEST(WildcardMatch, Table)
{
    struct Case {
        const char* text;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"P123", "P*3", true},
        {"P123", "p*", false},  // case-sensitive
        {"abc", "", true},
        {"", "", true},
        {"", "*", true},
        {"", "?", false},
        {"abc", "*", true},
        {"abc", "a?c", true},
        {"abc", "a?", false},
        {"abc", "*c", true},
        {"abc", "*b", false},
        {"abc", "abc*", true},
        {"abc", "abc**", true},
        {"aXbXc", "a*b*c", true},
        {"ab", "a*b*c", false},
        {"abcbd", "a*bd", true}, // the first 'b' is not the one
        {"ab", "abc", false},
        {"abc", "ab", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WildcardMatch(QString::fromLatin1(c.text), QString::fromLatin1(c.pattern)), c.matches)
            << c.text << " / " << c.pattern;

    // A pattern that makes naive backtracking explode ends at once.
    const QString text = QString(300, QLatin1Char('a')) + QLatin1Char('b');
    const QString pattern = QStringLiteral("*a*a*a*a*a*a*a*a*a*a*a*a*c");
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(WildcardMatch(text, pattern));
    EXPECT_TRUE(WildcardMatch(text, QStringLiteral("*a*a*a*a*a*a*a*a*a*a*a*a*b")));
    EXPECT_LT(t.elapsed(), 2000);
}

TEST(DxfSafeName, Table)
{
    struct Case {
        const char* name; // UTF-8
        const char* safe;
    } cases[] = {
        {"Łąka 1/2", "Laka_1_2"},
        {"ĄĆĘŁŃÓŚŹŻąćęłńóśźż", "ACELNOSZZacelnoszz"},
        {"a$b-c_D9", "a$b-c_D9"},
        {"x'y,z.w", "x_y_z_w"},
        {"Éé€", "___"},
        {"", ""},
        {"abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvwxyz01234"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DxfSafeName(QString::fromUtf8(c.name)), QString::fromUtf8(c.safe)) << c.name;
}

TEST(TextOnMap, ScalesWithTextFontAndMapScale)
{
    TFont f;
    f.Name = QStringLiteral("Arial");
    f.Size = 8;
    const double w1 = TextWidthOnMap(f, 500, QStringLiteral("W"));
    const double w4 = TextWidthOnMap(f, 500, QStringLiteral("WWWW"));
    EXPECT_GT(w1, 0);
    EXPECT_NEAR(w4, 4 * w1, 0.05 * w4);
    EXPECT_DOUBLE_EQ(TextWidthOnMap(f, 1000, QStringLiteral("WWWW")), 2 * w4);
    EXPECT_DOUBLE_EQ(TextWidthOnMap(f, 500, QString()), 0);
    EXPECT_LT(TextWidthOnMap(f, 500, QStringLiteral("iiii")), w4);

    // An 8-point font is 2.82 mm on paper, 1.41 m of terrain at 1:500; its
    // line height is a little more than that.
    const double h = TextHeightOnMap(f, 500, QStringLiteral("Ag"));
    EXPECT_GT(h, 1.0 * 1.411);
    EXPECT_LT(h, 1.6 * 1.411);
    TFont big = f;
    big.Size = 16;
    EXPECT_NEAR(TextHeightOnMap(big, 500, QStringLiteral("Ag")), 2 * h, 0.15 * h);
}

TEST(WaitMilliseconds, WaitsAndKeepsEventsFlowing)
{
    bool fired = false;
    QTimer::singleShot(0, [&fired] { fired = true; });
    QElapsedTimer t;
    t.start();
    WaitMilliseconds(40);
    EXPECT_GE(t.elapsed(), 40);
    EXPECT_TRUE(fired);
    t.restart();
    WaitMilliseconds(-5);
    EXPECT_LT(t.elapsed(), 20);
}

TEST(ProgramFolders, ExeDirectoryAndTempFiles)
{
    const QString exe = ExeDirectory();
    EXPECT_FALSE(exe.endsWith(QLatin1Char('/')));
    EXPECT_EQ(QFileInfo(exe).canonicalFilePath(), QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath());

    const QString a = TempBitmapFileName();
    const QString b = TempBitmapFileName();
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFileInfo::exists(a)); // created, so the name stays ours
    EXPECT_TRUE(QFileInfo(a).fileName().startsWith(QLatin1String("BMP")));
    QFile::remove(a);
    QFile::remove(b);
}

TEST(ProgramFolders, MapsAndSymbolsFilesIgnoreCase)
{
    TempHome home;
    QDir(home.Path()).mkpath(QStringLiteral("symbole"));
    QFile f(home.File(QStringLiteral("symbole/Sk1_500.db")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    EXPECT_EQ(SymbolsFilePath(QStringLiteral("SK1_500.DB")), home.File(QStringLiteral("symbole/Sk1_500.db")));
    EXPECT_EQ(SymbolsFilePath(QStringLiteral("\\SK1_500.DB")), home.File(QStringLiteral("symbole/Sk1_500.db")));
    // A missing file goes into the existing folder, whatever its case.
    EXPECT_EQ(SymbolsFilePath(QStringLiteral("\\ewmapa.tkd")), home.File(QStringLiteral("symbole/ewmapa.tkd")));
    EXPECT_EQ(SymbolsFilePath(QString()), home.File(QStringLiteral("symbole")));

    const QString m = MapsFilePath(QStringLiteral("\\~wycinek.tvd"));
    EXPECT_EQ(m, home.File(QStringLiteral("MAPY/~wycinek.tvd")));
    EXPECT_FALSE(m.contains(QLatin1String("//")));
    EXPECT_EQ(MapsFilePath(QString()), home.File(QStringLiteral("MAPY")));
}
