#include "document/io/Format.h"
#include "document/Globals.h"
#include "platform/DecimalSeparator.h"
#include "platform/UserPrompt.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace {

// python3's decimal module rounds the exact binary value of each double; our
// rounding treats a value within the midpoint tolerance (a relative
// 5.481726184209375e-16) as the decimal midpoint it was typed as, and rounds
// that to even. The script computes, with exact decimal arithmetic, where
// each value lies: outside the tolerance the expectation is plain
// ROUND_HALF_EVEN of the exact value (flag P); inside, the midpoint rounded
// half-even (flag M when that agrees with plain rounding, D when it
// intentionally differs, e.g. 0.165 stored as 0.16500000000000000777 gives
// 0.16, not 0.17). Values within 1% of the tolerance's edge are left out:
// there the answer hangs on the last bit of the extended-precision product.
// Zero results are written without a sign ("0.00", never "-0.00").
const char* OracleScript = R"PY(
import math, random
from decimal import Decimal, ROUND_HALF_EVEN, getcontext
getcontext().prec = 300
TOL = Decimal('5.481726184209375e-16')
random.seed(1703)
cases = []
for d in range(0, 7):
    q = Decimal(1).scaleb(-d)
    p = Decimal(10) ** d
    top = 10 ** (13 - d)            # keeps value * 10^d below 1e13
    for _ in range(250):
        ip = random.randrange(0, top if random.random() < 0.3 else 1000)
        frac = random.randrange(0, 10 ** d) if d else 0
        typed = float(('%d.%0*d5' % (ip, d, frac)) if d else ('%d.5' % ip))
        sign = -1 if random.random() < 0.3 else 1
        cases.append(sign * typed)
        for k in (1, 2, 3, 4, 6, 9):
            cases.append(sign * (typed + k * math.ulp(typed) * random.choice((-1, 1))))
        cases.append(sign * typed * (1 + 3e-15))
        cases.append(sign * typed * (1 - 3e-15))
        cases.append(sign * random.uniform(0, 1000))
        cases.append(sign * float('%.*f' % (d + random.randint(1, 4), random.uniform(0, 100))))
        cases.append(sign * random.randrange(1, 10 ** 6, 2) / 2.0 ** (d + 1))   # exact binary midpoints
    for v in cases:
        x = Decimal(v)
        g = x * p
        k = g.to_integral_value(rounding='ROUND_FLOOR')
        dist = abs(g - (k + Decimal('0.5')))
        tol = abs(x) * TOL * p
        plain = x.quantize(q, rounding=ROUND_HALF_EVEN)
        if tol > 0 and abs(dist - tol) < tol / 100:
            continue
        if dist <= tol:
            exp = ((k + Decimal('0.5')) / p).quantize(q, rounding=ROUND_HALF_EVEN)
            flag = 'M' if exp == plain else 'D'
        else:
            exp, flag = plain, 'P'
        s = format(exp, 'f')
        if exp == 0:
            s = s.lstrip('-')
        print(repr(v), d, s, flag)
    cases = []
)PY";

} // namespace

TEST(FormatDecimals, AgreesWithPythonDecimalUnderTheMidpointRule)
{
    if (!HaveProgram(QStringLiteral("python3")))
        GTEST_SKIP() << "python3 not installed";
    int rc = -1;
    const QByteArray out = RunCommand(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(OracleScript)},
                                      QByteArray(), &rc);
    ASSERT_EQ(rc, 0);
    const QList<QByteArray> lines = out.split('\n');
    int counts[3] = {0, 0, 0};
    int failures = 0;
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> f = line.split(' ');
        ASSERT_EQ(f.size(), 4) << line.constData();
        bool ok1 = false, ok2 = false;
        const double v = f[0].toDouble(&ok1);
        const int d = f[1].toInt(&ok2);
        ASSERT_TRUE(ok1 && ok2) << line.constData();
        const QString expected = QString::fromLatin1(f[2]);
        counts[f[3] == "P" ? 0 : f[3] == "M" ? 1 : 2]++;
        const QString got = FormatDecimals(d, v);
        if (got != expected && ++failures <= 20)
            ADD_FAILURE() << "value " << f[0].constData() << " digits " << d << " (" << f[3].constData()
                          << "): got " << got.toStdString() << ", expected " << expected.toStdString();
    }
    EXPECT_EQ(failures, 0);
    // The table must exercise all three kinds, the intentional differences
    // from plain decimal rounding included.
    EXPECT_GT(counts[0], 1000);
    EXPECT_GT(counts[1], 200);
    EXPECT_GT(counts[2], 100);
}

TEST(FormatDecimals, MidpointsSpecialValuesAndSeparator)
{
    struct Case {
        int digits;
        double value;
        const char* text;
    } cases[] = {
        {2, 0.125, "0.12"},   // exact binary midpoint: to even
        {2, 0.135, "0.14"},   // typed midpoint stored a little above
        {2, 0.145, "0.14"},   // typed midpoint stored a little below
        {2, 0.165, "0.16"},   // stored above, still the even neighbour
        {2, -0.125, "-0.12"},
        {2, -0.135, "-0.14"},
        {0, 2.5, "2"},
        {0, 3.5, "4"},
        {1, 0.04, "0.0"},
        {2, -0.001, "0.00"},  // no negative zero
        {3, 1234567.8915, "1234567.892"},
        // Where the tolerance reaches half a unit of the last kept digit it
        // would swallow whole digits: such values are rounded plainly.
        {0, 1e20, "100000000000000000000"},
        {0, 1e17, "100000000000000000"},
        {2, 12345678901234.56, "12345678901234.56"},
        {-3, 12.6, "13"},     // digits below 0 count as 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDecimals(c.digits, c.value), QString::fromLatin1(c.text)) << c.value << " " << c.digits;

    // Not a number: printed, not rounded, and no crash.
    EXPECT_FALSE(FormatDecimals(2, std::numeric_limits<double>::quiet_NaN()).isEmpty());
    EXPECT_FALSE(FormatDecimals(2, std::numeric_limits<double>::infinity()).isEmpty());
    EXPECT_EQ(FormatDecimals(25, 0.5).size(), 20); // "0." and 18 decimals

    SwitchDecimalSeparator(QLatin1Char(','));
    EXPECT_EQ(FormatDecimals(2, -1234.5), QStringLiteral("-1234,50"));
    SwitchDecimalSeparator(QChar());
    EXPECT_EQ(FormatDecimals(2, -1234.5), QStringLiteral("-1234.50"));
}

class FormatGlobalsTest : public GlobalStateTest {};

TEST_F(FormatGlobalsTest, AreaUnitsAndConfiguredDecimals)
{
    struct Case {
        int unit;
        double area;
        const char* text;
    } cases[] = {
        {1, -250, "2.50 a"},
        {2, -250, "0.0250 ha"},
        {0, -250, "250.00 m^2"},
        {0, 1234.565, "1234.56 m^2"},
        {7, 12.345, "12.34 m^2"}, // an unknown unit is square metres
        {2, 12345678, "1234.5678 ha"},
        {1, 0.004, "0.00 a"},
    };
    for (const Case& c : cases) {
        Cfg.jedn_pol = c.unit;
        EXPECT_EQ(FormatArea(c.area), QString::fromUtf8(c.text)) << c.unit << " " << c.area;
    }
    Cfg.jedn_pol = 0;
    Cfg.ndigXY = 3;
    EXPECT_EQ(FormatArea(2), QStringLiteral("2.000 m^2"));
    EXPECT_EQ(FormatCoord(5432101.23456), QStringLiteral("5432101.235"));
    Cfg.ndigH = 2;
    EXPECT_EQ(FormatHeight(101.255), QStringLiteral("101.26")); // typed midpoint, 5 is odd -> up to even 6
    EXPECT_EQ(FormatHeight(101.245), QStringLiteral("101.24"));
}

TEST(LeadingNumber, Table)
{
    struct Case {
        const char* text;
        int value;
    } cases[] = {
        {"123A", 123},
        {"A12", 0},
        {"", 0},
        {" 12", 0},
        {"007", 7},
        {"2147483647", 2147483647},
        {"2147483648", 214748364},  // ten digits that do not fit: the first nine
        {"99999999999", 999999999}, // eleven digits: only ten are looked at
        {"12345678901", 1234567890},
        {"12.5", 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LeadingNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(SplitFilePath, Table)
{
    struct Case {
        const char* path;
        const char* dir;
        const char* name;
    } cases[] = {
        {"C:\\MAPY\\a.db", "C:\\MAPY\\", "a.db"},
        {"/home/jan/mapy/plan.tvd", "/home/jan/mapy/", "plan.tvd"},
        {"C:\\MAPY/sub\\x.tvd", "C:\\MAPY/sub\\", "x.tvd"},
        {"a.db", "", "a.db"},
        {"C:\\MAPY\\", "C:\\MAPY\\", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        QString dir, name, scratch = QStringLiteral("junk");
        SplitFilePath(QString::fromLatin1(c.path), dir, name, scratch);
        EXPECT_EQ(dir, QString::fromLatin1(c.dir)) << c.path;
        EXPECT_EQ(name, QString::fromLatin1(c.name)) << c.path;
        EXPECT_EQ(scratch, dir) << c.path;
    }
}

TEST(CopyFileOverwrite, ReplacesTargetAndKeepsItOnFailure)
{
    QTemporaryDir tmp;
    const QString src = tmp.filePath(QStringLiteral("src.bin"));
    const QString dst = tmp.filePath(QStringLiteral("dst.bin"));
    QByteArray payload(3 * 1024 * 1024 + 17, '\0'); // more than one copy chunk
    for (int i = 0; i < payload.size(); ++i)
        payload[i] = char(i * 7 + 3);
    {
        QFile f(src);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(payload);
        QFile g(dst);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write("old target");
    }
    ASSERT_TRUE(CopyFileOverwrite(src, dst));
    QFile g(dst);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll(), payload);
    g.close();

    // A missing source fails and leaves the target alone.
    EXPECT_FALSE(CopyFileOverwrite(tmp.filePath(QStringLiteral("missing")), dst));
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.size(), payload.size());
    g.close();
    // A target in a folder that does not exist fails.
    EXPECT_FALSE(CopyFileOverwrite(src, tmp.filePath(QStringLiteral("no/such/dir/x.bin"))));
    // No temporary files are left behind.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files).size(), 2);
}

TEST(AskYesNo, GoesThroughThePrompt)
{
    ScriptedPrompt prompt;
    prompt.ExpectYesNo(QStringLiteral("Usunąć"), true).ExpectYesNo(QStringLiteral("Zapisać"), false);
    ScopedPrompt scope(prompt);
    EXPECT_TRUE(AskYesNo(QStringLiteral("Usunąć zaznaczone obiekty ?")));
    EXPECT_FALSE(AskYesNo(QStringLiteral("Zapisać zmiany ?")));
    EXPECT_TRUE(prompt.Failures().isEmpty());
    EXPECT_TRUE(prompt.Done());
}
