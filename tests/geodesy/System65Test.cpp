// The 1965 zone polynomials and the correction evaluator with its
// coefficient file.
#include "GeodesyOracle.h"

#include "geodesy/core/System65.h"
#include "geodesy/core/System65Correction.h"

#include <QFile>

using namespace oracle;

namespace {

// Leaves no correction table behind for the other tests.
struct CorrectionTableGuard {
    ~CorrectionTableGuard() { SetSystem65Correction(nullptr); }
};

QByteArray ShippedFile()
{
    QFile f(SourcePath(QStringLiteral("data/System65Correction.txt")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Evaluates the polynomial of one set of a coefficient file in python's
// decimal arithmetic: an evaluation independent of ours.
// Rows come out direction by direction, point by point.
std::vector<std::vector<double>> DecimalCorrection(const QByteArray& file, int zone, const QStringList& dirs,
                                                   const std::vector<std::vector<double>>& points)
{
    const QString script = QStringLiteral(R"(
import sys
from decimal import Decimal as D, getcontext
getcontext().prec = 50
zone = int(sys.argv[1])
text, pts = sys.stdin.read().split('%%\n')
sets = {}; cur = None
for line in text.splitlines():
    t = line.split('#')[0].split()
    if not t: continue
    if t[0] == 'set':
        cur = (int(t[1]), int(t[2]))
        sets[cur] = ([D(x) for x in t[4:9]], {}, {})
    else:
        sets[cur][1 if t[0] == 'A' else 2][(int(t[1]), int(t[2]))] = D(t[3])
pw = lambda b, e: D(1) if e == 0 else b ** e
for dir in sys.argv[2:]:
    (k, xc, yc, x0, y0), A, B = sets[(int(dir), zone)]
    for line in pts.splitlines():
        x, y = [D(v) for v in line.split()]
        u = (x - xc) * k; v = (y - yc) * k
        X = x0 + sum(c * pw(u, i) * pw(v, j) for (i, j), c in A.items())
        Y = y0 + sum(c * pw(u, i) * pw(v, j) for (i, j), c in B.items())
        print(X, Y)
)");
    QByteArray input = file + "%%\n";
    for (const auto& p : points)
        input += QByteArray::number(p[0], 'f', 6) + ' ' + QByteArray::number(p[1], 'f', 6) + '\n';
    int code = 0;
    const QByteArray out = RunCommand(QStringLiteral("python3"),
                                      QStringList{QStringLiteral("-c"), script, QString::number(zone)} + dirs,
                                      input, &code);
    std::vector<std::vector<double>> rows;
    for (const QByteArray& line : out.trimmed().split('\n')) {
        const QList<QByteArray> cells = line.split(' ');
        if (cells.size() == 2)
            rows.push_back({cells[0].toDouble(), cells[1].toDouble()});
    }
    return rows;
}

} // namespace

TEST(GeodesySystem65, ExpansionPointsMapToTheirConstants)
{
    // Zone 5 is not centred like the others: its forward constant lands
    // 13.2308 m south of its inverse origin.
    const double expectedX[5] = {5467000, 5806000, 5999000, 5627000, 869986.7692};
    for (int zone = 1; zone <= 5; ++zone) {
        double b0, l0, x0, y0, x, y;
        ASSERT_TRUE(System65ZoneCentre(zone, b0, l0, x0, y0));
        ASSERT_TRUE(System65Forward(zone, b0, l0, false, x, y));
        EXPECT_NEAR(x, expectedX[zone - 1], 1e-6) << zone;
        EXPECT_NEAR(y, y0, 1e-6) << zone;
    }
    double b0, l0, x0, y0, b, l;
    ASSERT_TRUE(System65ZoneCentre(1, b0, l0, x0, y0));
    EXPECT_NEAR(b0 / Deg, 50 + 37.5 / 60, 1e-12);
    EXPECT_NEAR(l0 / Deg, 21 + 5.0 / 60, 1e-12);
    // The inverse at the origin gives the expansion point.
    ASSERT_TRUE(System65Inverse(1, 5467000, 4637000, false, b, l));
    EXPECT_NEAR(b, b0, 1e-14);
    EXPECT_NEAR(l, l0, 1e-14);
}

TEST(GeodesySystem65, ForwardThenInverseReturnsWithinTwoTenThousandthsOfASecond)
{
    const double tol = 0.0002 / 3600 * Deg;
    for (int zone = 1; zone <= 5; ++zone) {
        double b0, l0, x0, y0;
        ASSERT_TRUE(System65ZoneCentre(zone, b0, l0, x0, y0));
        for (const LatLon& p : Points(50, -0.6, 0.6, -1.0, 1.0, zone)) {
            const double B = b0 + p.lat * Deg, L = l0 + p.lon * Deg;
            double x, y, b, l;
            ASSERT_TRUE(System65Forward(zone, B, L, false, x, y));
            ASSERT_TRUE(System65Inverse(zone, x, y, false, b, l));
            EXPECT_NEAR(b, B, tol) << zone;
            EXPECT_NEAR(l, L, tol) << zone;
        }
    }
}

TEST(GeodesySystem65, BadZoneFailsAndLeavesTheOutputs)
{
    for (int zone : {0, 6, -1, 1000}) {
        double x = 1, y = 2;
        EXPECT_FALSE(System65Forward(zone, 0.9, 0.37, true, x, y));
        EXPECT_FALSE(System65Inverse(zone, 5.5e6, 4.5e6, true, x, y));
        EXPECT_EQ(x, 1);
        EXPECT_EQ(y, 2);
    }
}

// The shipped file holds what is known of the coefficients: every set's
// centres and factor, and a few coefficients of zone 1. No set is complete,
// so none is applied.
TEST(GeodesySystem65, ShippedCoefficientsAreLoadedButNotApplied)
{
    CorrectionTableGuard guard;
    QString error;
    ASSERT_TRUE(LoadSystem65Correction(SourcePath(QStringLiteral("data/System65Correction.txt")), &error)) << error.toStdString();
    for (int dir = 1; dir <= 2; ++dir)
        for (int zone = 1; zone <= 5; ++zone) {
            const System65CorrectionSet* set = System65CorrectionSetOf(zone, dir);
            ASSERT_NE(set, nullptr) << dir << zone;
            EXPECT_EQ(set->Degree, zone == 5 ? 12 : 16);
            EXPECT_FALSE(System65CorrectionAvailable(zone, dir));
        }
    const System65CorrectionSet* set = System65CorrectionSetOf(2, 2);
    EXPECT_EQ(double(set->Xc), 5796241.21486);
    EXPECT_EQ(double(set->Y0), 4559496.86327);
    double x = 5467000, y = 4637000;
    EXPECT_FALSE(System65Correction(x, y, 1, 1));
    EXPECT_EQ(x, 5467000);
    EXPECT_EQ(y, 4637000);
}

// The evaluator against python's decimal arithmetic on the same files: the
// partial sets of the shipped file, and a complete one of degree 3.
TEST(GeodesySystem65, CorrectionPolynomialMatchesDecimalEvaluation)
{
    REQUIRE_PROGRAM("python3");
    CorrectionTableGuard guard;
    const std::vector<std::vector<double>> pts = {
        {5467000, 4637000}, {5517488.5, 4598889.1}, {5380000.25, 4720000.75}, {5650000, 4500000}};
    const QByteArray shipped = ShippedFile();
    ASSERT_FALSE(shipped.isEmpty());
    System65CorrectionTable table;
    QString error;
    ASSERT_TRUE(ParseSystem65Correction(shipped, table, &error)) << error.toStdString();
    const auto both = DecimalCorrection(shipped, 1, {QStringLiteral("1"), QStringLiteral("2")}, pts);
    ASSERT_EQ(both.size(), 2 * pts.size());
    for (int dir = 1; dir <= 2; ++dir)
        for (size_t i = 0; i < pts.size(); ++i) {
            const auto& expected = both[(dir - 1) * pts.size() + i];
            double x = pts[i][0], y = pts[i][1];
            EvaluateSystem65Correction(table.Sets[dir - 1][0], x, y);
            EXPECT_NEAR(x, expected[0], 1e-6) << dir << " " << i;
            EXPECT_NEAR(y, expected[1], 1e-6) << dir << " " << i;
        }

    QByteArray complete = "set 1 3 3 1e-5 5970000 3548000 5970000.1 3548000.2\n";
    int n = 0;
    for (int i = 0; i <= 3; ++i)
        for (int j = 0; i + j <= 3; ++j, ++n) {
            const double a = i == 1 && j == 0 ? 1e5 : 0.01 * (n + 1);
            const double b = i == 0 && j == 1 ? 1e5 : -0.02 * (n + 1);
            complete += "A " + QByteArray::number(i) + ' ' + QByteArray::number(j) + ' ' + QByteArray::number(a, 'g', 17) + '\n';
            complete += "B " + QByteArray::number(i) + ' ' + QByteArray::number(j) + ' ' + QByteArray::number(b, 'g', 17) + '\n';
        }
    ASSERT_TRUE(ParseSystem65Correction(complete, table, &error)) << error.toStdString();
    SetSystem65Correction(&table);
    ASSERT_TRUE(System65CorrectionAvailable(3, 1));
    EXPECT_FALSE(System65CorrectionAvailable(3, 2));
    const std::vector<std::vector<double>> pts3 = {{5970000, 3548000}, {5990000.5, 3520000.25}};
    const auto expected = DecimalCorrection(complete, 3, {QStringLiteral("1")}, pts3);
    ASSERT_EQ(expected.size(), pts3.size());
    for (size_t i = 0; i < pts3.size(); ++i) {
        double x = pts3[i][0], y = pts3[i][1];
        ASSERT_TRUE(System65Correction(x, y, 3, 1));
        EXPECT_NEAR(x, expected[i][0], 1e-6);
        EXPECT_NEAR(y, expected[i][1], 1e-6);
    }
    // The forward routine applies a complete set, the inverse finds none
    // for its direction and leaves the coordinates alone.
    double b0, l0, x0, y0, x1, y1, x2, y2;
    ASSERT_TRUE(System65ZoneCentre(3, b0, l0, x0, y0));
    ASSERT_TRUE(System65Forward(3, b0, l0, false, x1, y1));
    ASSERT_TRUE(System65Forward(3, b0, l0, true, x2, y2));
    double cx = x1, cy = y1;
    ASSERT_TRUE(System65Correction(cx, cy, 3, 1));
    EXPECT_EQ(x2, cx);
    EXPECT_EQ(y2, cy);
    double b1, l1, b2, l2;
    ASSERT_TRUE(System65Inverse(3, x1, y1, false, b1, l1));
    ASSERT_TRUE(System65Inverse(3, x1, y1, true, b2, l2));
    EXPECT_EQ(b1, b2);
    EXPECT_EQ(l1, l2);
}

TEST(GeodesySystem65, DamagedCoefficientFilesAreRefusedWithTheirLine)
{
    const struct {
        const char* text;
        int line;
    } cases[] = {
        {"A 0 0 1\n", 1},                                       // before any set
        {"set 1 1 2 1 0 0 0 0\nA 2 1 1\n", 2},                  // beyond the degree
        {"set 1 1 2 1 0 0 0 0\nA -1 0 1\n", 2},                 // negative index
        {"set 1 1 2 1 0 0 0 0\nB 0 0 1\nB 0 0 2\n", 3},         // given twice
        {"set 1 1 2 1 0 0 0 0\n# fine\nset 1 1 2 1 0 0 0 0\n", 3}, // set twice
        {"set 3 1 2 1 0 0 0 0\n", 1},                           // direction
        {"set 1 6 2 1 0 0 0 0\n", 1},                           // zone
        {"set 1 1 17 1 0 0 0 0\n", 1},                          // degree
        {"set 1 1 2 1 0 0 0\n", 1},                             // too few values
        {"set 1 1 2 1 0 0 0 0\nA 0 0 1,5\n", 2},                // decimal comma
        {"set 1 1 2 1 0 0 0 0\nA 0 0 nan\n", 2},                // not a number
        {"set 1 1 2 1 0 0 0 0\nA 0 0 1e99999\n", 2},            // overflow
        {"set 1 1 2 1 0 0 0 0\nC 0 0 1\n", 2},                  // unknown line
    };
    for (const auto& c : cases) {
        System65CorrectionTable table;
        QString error;
        EXPECT_FALSE(ParseSystem65Correction(c.text, table, &error)) << c.text;
        EXPECT_TRUE(error.startsWith(QStringLiteral("wiersz %1:").arg(c.line))) << c.text << " " << error.toStdString();
    }
    // A failed load keeps the table in use.
    CorrectionTableGuard guard;
    System65CorrectionTable table;
    QString error;
    ASSERT_TRUE(ParseSystem65Correction("set 1 2 0 1 0 0 0 0\nA 0 0 1\nB 0 0 2\n", table, &error)) << error.toStdString();
    SetSystem65Correction(&table);
    TempHome home;
    QFile bad(home.File(QStringLiteral("bad.txt")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("set 9 9 9\n");
    bad.close();
    EXPECT_FALSE(LoadSystem65Correction(bad.fileName(), &error));
    EXPECT_FALSE(LoadSystem65Correction(home.File(QStringLiteral("missing.txt")), &error));
    EXPECT_TRUE(System65CorrectionAvailable(2, 1));
    double x = 10, y = 20;
    ASSERT_TRUE(System65Correction(x, y, 2, 1));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
}
