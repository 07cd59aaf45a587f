// The numbers of the map file are parsed from the file's bytes. These
// tests hold the byte parsers to the parsers they replaced, kept here as
// the reference, and to python3's float().
#include "document/io/TextFile.h"
#include "document/Utils.h"
#include "platform/DecimalSeparator.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QLocale>
#include <QStringList>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The lenient reader as it was: blanks out, the first ',' as '.', only
// the characters of a plain number, then the C locale's conversion.
double ReferenceParseReal(const QString& S)
{
    QString t;
    for (QChar c : S) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            t.append(c);
    }
    const qsizetype comma = t.indexOf(QLatin1Char(','));
    if (comma >= 0)
        t[comma] = QLatin1Char('.');
    for (QChar c : t) {
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char('.') && c != QLatin1Char('+')
            && c != QLatin1Char('-') && c != QLatin1Char('e') && c != QLatin1Char('E'))
            return 0;
    }
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = c.toDouble(t, &ok);
    return ok && std::isfinite(v) ? v : 0;
}

// A number line as it was read: the whole line as a text, its first '.'
// made the current separator (or "1E20" for a line holding it without a
// '.'), then converted as a text.
bool ReferenceNumberLine(const QByteArray& line, double& value)
{
    QByteArray bytes = line + "\r\n";
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    TTextFile f(&buf);
    QString text;
    return f.ReadNumberLine(text) && TTextFile::ToReal(text, value);
}

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The odd numbers: signs, exponents, decimal commas, blanks, overlong
// digits, out of range, and what only looks like a number.
const std::vector<std::string>& OddNumbers()
{
    static const std::vector<std::string> cases = {
        "0", "-0", "+0", "-0.0", "12", " -7 ", "+5", "++5", "+-1", "-+1", "--1", "1-", "1+2",
        "1.5", "1,5", " 1 , 5 ", "1.2.3", "1,2,3", "1,2.3", "1.2,3", ",5", "5,", ".5", "5.", "-.5", "+.5",
        ".", ",", "-", "+", "", " ", "\t", "1 000,5", "\t-3.25", "  12,5 ", "12\t5",
        "1e3", "1E3", "1e+3", "1e-3", "1e", "1e+", "1e-", "e5", ".e5", "5.e3", "1ee5", "1e--5", "1e+-5",
        "1e5.5", "1e5e5", "1.5e", "-2.5e-3", "2,5e-3", "1E20", "-1E20", "1e0000000000000000000000001",
        "1e308", "1.7976931348623157e308", "1.7976931348623159e308", "1e400", "-1e400",
        "1e-400", "5e-324", "2e-320", "2.4703282292062328e-324", "2.4703282292062327e-324",
        "12345678901234567890123456789", "0.000000000000000000000000000000000000000000000001",
        "123456789012345678901234567890e-10", "5600123.45678901234567890123",
        "99999999999999999999", "9007199254740993", "0.1000000000000000055511151231257827",
        "5600000.0000", "-999999.0000", "45000.500000000000000", "45000,500000000000000",
        "000012", "0x10", "inf", "nan", "infinity", "12a", "abc", "1_000", "1\xb3" "5", "\xa0" "1",
        "1\r", "\r1",
    };
    return cases;
}

// Random strings over the characters numbers are made of, and long runs
// of digits.
std::vector<std::string> RandomNumbers(int count)
{
    std::mt19937_64 gen(2024);
    const char alphabet[] = "0123456789012345678901234567890123456789..,,+-eE \t";
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        std::string s;
        const int n = int(gen() % 14);
        for (int k = 0; k < n; ++k)
            s += alphabet[gen() % (sizeof alphabet - 1)];
        if (i % 50 == 0) {
            s = std::string(gen() % 2 ? "-" : "") + std::string(1 + gen() % 400, char('0' + gen() % 10));
            if (gen() % 2)
                s.insert(gen() % s.size(), 1, '.');
        }
        out.push_back(s);
    }
    return out;
}

// python3's float() of each text made ready as the lenient reader makes it
// (blanks out, the first ',' as '.'): the hexadecimal form of the value,
// "inf" when it is out of range, "-" when python does not take it.
std::vector<std::string> PythonFloats(const std::vector<std::string>& texts)
{
    QByteArray input;
    for (const std::string& t : texts) {
        // One text a line, as hexadecimal bytes: no character is lost.
        input += QByteArray(t.data(), qsizetype(t.size())).toHex() + '\n';
    }
    const char* script = R"(
import math, sys
for line in sys.stdin.read().split("\n")[:-1]:
    t = bytes.fromhex(line).decode("latin-1").replace(" ", "").replace("\t", "").replace(",", ".", 1)
    ok = t != "" and all(c in "0123456789.+-eE" for c in t)
    try:
        v = float(t) if ok else None
    except ValueError:
        v = None
    print("-" if v is None else ("inf" if math.isinf(v) else v.hex()))
)";
    int code = -1;
    const QByteArray out = RunCommand(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(script)},
                                      input, &code);
    std::vector<std::string> result;
    if (code != 0)
        return result;
    for (const QByteArray& l : out.split('\n')) {
        if (!l.isEmpty())
            result.push_back(l.toStdString());
    }
    return result;
}

double FromPythonHex(const std::string& hex)
{
    return std::strtod(hex.c_str(), nullptr);
}

} // namespace

// The lenient reader of time stamps and leader offsets gives, for every
// text, exactly what the conversion through a copied text and the C
// locale gave, and what python3 reads.
TEST(NumberParsing, LenientRealAsTheLocaleReaderAndPython)
{
    std::vector<std::string> texts = OddNumbers();
    const std::vector<std::string> random = RandomNumbers(30000);
    texts.insert(texts.end(), random.begin(), random.end());

    const std::vector<std::string> python = PythonFloats(texts);
    ASSERT_EQ(python.size(), texts.size());
    int comparedWithPython = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& t = texts[i];
        SCOPED_TRACE("text <" + t + ">");
        const QString text = QString::fromLatin1(t.data(), qsizetype(t.size()));
        const double reference = ReferenceParseReal(text);
        const double bytes = ParseReal(std::string_view(t));
        ASSERT_TRUE(SameBits(bytes, reference)) << bytes << " " << reference;
        ASSERT_TRUE(SameBits(ParseReal(text), reference));
        // python takes "1_0", "inf" and "nan", which no map file holds and
        // the filter of both readers refuses; everything else it reads as
        // they do (a value beyond the range of a double is 0 here).
        const std::string& p = python[i];
        if (p == "-" || p == "inf") {
            ASSERT_TRUE(SameBits(bytes, 0.0));
        } else {
            ASSERT_TRUE(SameBits(bytes, FromPythonHex(p))) << p;
            ++comparedWithPython;
        }
    }
    EXPECT_GT(comparedWithPython, 10000);
}

// A number line read from bytes converts as the line converted as a text
// did, with either separator current, and as python3 reads the same
// number.
TEST(NumberParsing, NumberLinesAsTheTextReader)
{
    std::vector<std::string> texts = OddNumbers();
    const std::vector<std::string> random = RandomNumbers(30000);
    texts.insert(texts.end(), random.begin(), random.end());
    for (const QChar sep : {QLatin1Char('.'), QLatin1Char(',')}) {
        SeparatorGuard guard(sep);
        int read = 0;
        for (const std::string& t : texts) {
            SCOPED_TRACE("line <" + t + "> separator " + char(sep.unicode()));
            if (t.find('\r') != std::string::npos)
                continue; // a CR before the line end is the line end's
            double reference = 0, bytes = 0;
            const bool refOk = ReferenceNumberLine(QByteArray(t.data(), qsizetype(t.size())), reference);
            const bool ok = TTextFile::NumberLineToReal(std::string_view(t), bytes);
            ASSERT_EQ(ok, refOk);
            if (ok) {
                ASSERT_TRUE(SameBits(bytes, reference)) << bytes << " " << reference;
                ++read;
            }
        }
        EXPECT_GT(read, 5000);
    }

    // The map file's own lines against python3, '.' current as while a
    // map is read.
    SeparatorGuard guard(QLatin1Char('.'));
    std::vector<std::string> plain;
    std::mt19937_64 gen(7);
    for (int i = 0; i < 20000; ++i) {
        std::string s = gen() % 2 ? "-" : "";
        s += std::to_string(gen() % 100000000);
        s += "." + std::to_string(gen() % 10000 + 10000).substr(1);
        if (i % 4 == 0)
            s += std::to_string(gen() % 100000000000ull);
        plain.push_back(s);
    }
    const std::vector<std::string> python = PythonFloats(plain);
    ASSERT_EQ(python.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        double v = 0;
        ASSERT_TRUE(TTextFile::NumberLineToReal(plain[i], v)) << plain[i];
        ASSERT_TRUE(SameBits(v, FromPythonHex(python[i]))) << plain[i];
    }
}
