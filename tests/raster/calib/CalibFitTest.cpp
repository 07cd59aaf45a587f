// The control-point fits, checked against least-squares solves of numpy
// and GDAL's polynomial transformer, and the calibration of a raster of
// crosses from end to end through tvdtool.
#include "raster/RasterSupport.h"

#include "document/io/Storage.h"
#include "document/Tobjlist.h"
#include "raster/calib/Calibrate.h"
#include "raster/calib/Trafo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>

namespace {


// Fills the slots from index 0 in list order after clearing the table. The count handed to
// FitTransformation is therefore the length of the list, with excluded pairs counted in.
TransformTab Table(std::initializer_list<TTransformEl> els)
{
    TransformTab t;
    ClearTransformTab(t);
    std::size_t i = 0;
    for (const TTransformEl& e : els)
        t[i++] = e;
    return t;
}

// One control point: (xp, yp) is the source place and (xw, yw) the target the fit should carry it
// to. An excluded pair still takes up a slot in the table.
TTransformEl Pair(double xp, double yp, double xw, double yw, bool excluded = false)
{
    TTransformEl e;
    e.xp = xp;
    e.yp = yp;
    e.xw = xw;
    e.yw = yw;
    e.excluded = excluded;
    return e;
}

// The fields of one "name k=v ..." line of tvdtool fit.
std::map<QString, double> Fields(const QString& line)
{
    std::map<QString, double> m;
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& w : words) {
        // A word needs at least one character before the equals sign, which drops the leading name
        // of the line: "name u=0.5 v=1" gives u and v alone. A repeated key keeps its last value,
        // and text that is not a number reads as 0.
        const qsizetype eq = w.indexOf(QLatin1Char('='));
        if (eq > 0)
            m[w.left(eq)] = w.mid(eq + 1).toDouble();
    }
    return m;
}

} // namespace

TEST(FitTest, PartCases)
{
    // The cases below reuse this record, so the expectations of a case must come before the next
    // fit overwrites it.
    TTransformRec r;
    // Two points: Helmert passes through both, no mean errors, the affine
    // part degenerate onto the centroid.
    TransformTab two = Table({Pair(0, 0, 100, 200), Pair(10, 0, 100, 210)});
    ASSERT_TRUE(FitTransformation(two, 2, r, 0, 0));
    double x, y;
    HelmertPoint(x, y, r, 0, 0);
    EXPECT_NEAR(x, 100, 1e-9);
    EXPECT_NEAR(y, 200, 1e-9);
    HelmertPoint(x, y, r, 10, 0);
    EXPECT_NEAR(x, 100, 1e-9);
    EXPECT_NEAR(y, 210, 1e-9);
    // The source step (10, 0) becomes the target step (0, 10): the same length, turned by a
    // quarter, hence pi/2 and scale 1.
    EXPECT_NEAR(r.fi0, std::numbers::pi / 2, 1e-12);
    EXPECT_NEAR(r.q0, 1, 1e-12);
    // Two pairs give four equations for the four Helmert unknowns, so no surplus is left to
    // estimate an error from. The mean errors are expected as exact zeros, not as small rounding
    // residues.
    EXPECT_EQ(r.mhelm, 0);
    EXPECT_EQ(r.maffin, 0);
    EXPECT_EQ(r.a1, 0);
    EXPECT_EQ(r.b1, 0);
    // With the linear terms at zero, the constants are the mean of the targets: (100 + 100) / 2 =
    // 100 and (200 + 210) / 2 = 205.
    EXPECT_NEAR(r.a0, 100, 1e-9);
    EXPECT_NEAR(r.b0, 205, 1e-9);

    // Identity.
    TransformTab same = Table({Pair(5, 5, 5, 5), Pair(15, 5, 15, 5), Pair(10, 20, 10, 20)});
    // The last two arguments are a point away from the origin, (7, 9). Under the identity no
    // offset may arise there, so dx0, dy0, dxa and dya must all vanish.
    ASSERT_TRUE(FitTransformation(same, 3, r, 7, 9));
    EXPECT_NEAR(r.u, 0, 1e-12);
    EXPECT_NEAR(r.v, 1, 1e-12);
    EXPECT_NEAR(r.fi0, 0, 1e-12);
    EXPECT_NEAR(r.q0, 1, 1e-12);
    EXPECT_NEAR(r.dx0, 0, 1e-9);
    EXPECT_NEAR(r.dy0, 0, 1e-9);
    EXPECT_NEAR(r.dxa, 0, 1e-9);
    EXPECT_NEAR(r.dya, 0, 1e-9);

    // A 90 degree turn about the centroid (10, 10): X' - 10 = -(y - 10),
    // Y' - 10 = x - 10.
    TransformTab turn = Table({Pair(0, 10, 10, 0), Pair(20, 10, 10, 20), Pair(10, 0, 20, 10), Pair(10, 20, 0, 10)});
    // Traced for the first pair: (0, 10) gives X' = 10 - (10 - 10) = 10 and Y' = 10 + (0 - 10) =
    // 0. Four pairs leave 8 - 4 = 4 surplus equations, so the zero mean error here is a computed
    // one, unlike in the two-point case.
    ASSERT_TRUE(FitTransformation(turn, 4, r, 0, 0));
    EXPECT_NEAR(r.fi0, std::numbers::pi / 2, 1e-12);
    EXPECT_NEAR(r.q0, 1, 1e-12);
    EXPECT_NEAR(r.mhelm, 0, 1e-12);

    // An excluded point changes nothing, while the points after it count.
    TransformTab with = Table({Pair(0, 0, 1, 2), Pair(1000, 3, 55, 77, true), Pair(10, 0, 11.2, 2.1),
                               Pair(0, 10, 0.9, 12.3), Pair(7, 8, 8.1, 10.05)});
    TransformTab without = Table({Pair(0, 0, 1, 2), Pair(10, 0, 11.2, 2.1), Pair(0, 10, 0.9, 12.3), Pair(7, 8, 8.1, 10.05)});
    TTransformRec a, b;
    // The count is 5 because it covers table rows, not usable points. The excluded row sits
    // second, so a loop that stopped at it would lose the three points behind it.
    ASSERT_TRUE(FitTransformation(with, 5, a, 3, 4));
    ASSERT_TRUE(FitTransformation(without, 4, b, 3, 4));
    // Exact comparison is intended: skipping the row must leave the same sums over the same points
    // in the same order, down to the last bit.
    EXPECT_EQ(a.u, b.u);
    EXPECT_EQ(a.a1, b.a1);
    EXPECT_EQ(a.mhelm, b.mhelm);
    EXPECT_EQ(a.maffin, b.maffin);
    // The targets carry small deviations on purpose. Without them the equal mean errors above
    // could be a mere match of zeros.
    EXPECT_GT(a.mhelm, 0);

    // Collinear sources: Helmert valid, affine onto the target centroid.
    TransformTab line = Table({Pair(0, 0, 1, 1), Pair(1, 1, 2, 2), Pair(2, 2, 3, 3.1)});
    // Points on one line do not determine an affine mapping across that line, so the linear terms
    // fall back to zero and the constants to the target mean: (1 + 2 + 3) / 3 = 2 and (1 + 2 +
    // 3.1) / 3 = 6.1 / 3.
    ASSERT_TRUE(FitTransformation(line, 3, r, 0, 0));
    EXPECT_EQ(r.a1, 0);
    EXPECT_EQ(r.a2, 0);
    EXPECT_EQ(r.b1, 0);
    EXPECT_EQ(r.b2, 0);
    EXPECT_NEAR(r.a0, 2, 1e-12);
    EXPECT_NEAR(r.b0, 6.1 / 3, 1e-12);
    // The middle source point is the centroid and has no influence on the scale. What remains is
    // the ratio of the end-to-end distances, hypot(2, 2.1) / hypot(2, 2), about 1.0253.
    EXPECT_NEAR(r.q0, std::hypot(1, 1.05) / std::sqrt(2.0), 1e-3);

    // Refusals keep the record as it was.
    TTransformRec kept;
    // Marker values in one field of the Helmert part and one of the affine part, so that a refused
    // fit writing to either is noticed.
    kept.fi0 = 1.25;
    kept.a0 = 77;
    // The refusals in turn: no points, one point, two rows of which one is excluded, and three
    // pairs sharing a source place. The last has enough rows, but coinciding sources give neither
    // direction nor scale.
    const struct {
        TransformTab tab;
        int count;
    } refused[] = {
        {Table({}), 0},
        {Table({Pair(0, 0, 1, 1)}), 1},
        {Table({Pair(0, 0, 1, 1), Pair(5, 5, 2, 2, true)}), 2},
        {Table({Pair(3, 3, 1, 1), Pair(3, 3, 2, 2), Pair(3, 3, 5, 1)}), 3},
    };
    for (const auto& c : refused) {
        // Each case starts from a fresh copy, so a record damaged by one refusal cannot spoil the
        // next.
        TTransformRec t = kept;
        EXPECT_FALSE(FitTransformation(c.tab, c.count, t, 0, 0));
        EXPECT_EQ(t.fi0, 1.25);
        EXPECT_EQ(t.a0, 77);
    }
}

// The fit runs inside tvdtool, and its printed parameters are read back into a record.
// HelmertPoint and AffinePoint then evaluate that record here, and their results are held against
// the outside solvers at the same check points.
TEST(FitTest, AgreesWithGdalAndNumpy)
{
    if (!HaveProgram(QStringLiteral("gdaltransform")) || !QFile::exists(QStringLiteral("/usr/bin/python3")))
        GTEST_SKIP() << "no GDAL or system python";
    if (!QFile::exists(ToolPath()))
        GTEST_SKIP() << "tvdtool not built";
    const QString pairs = SourcePath(QStringLiteral("tests/raster/fixtures/calib_pairs.txt"));
    int rc = -1;
    const QStringList out = QString::fromUtf8(RunCommand(ToolPath(), {QStringLiteral("fit"), pairs}, {}, &rc))
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(rc, 0);
    ASSERT_GE(out.size(), 2);
    const auto h = Fields(out[0]);
    const auto a = Fields(out[1]);
    TTransformRec r;
    // Reading with at() makes a parameter missing from the output throw and fail the test, where
    // operator[] would quietly supply 0.
    r.u = h.at(QStringLiteral("u"));
    r.v = h.at(QStringLiteral("v"));
    r.xp = h.at(QStringLiteral("xp"));
    r.yp = h.at(QStringLiteral("yp"));
    r.xt = h.at(QStringLiteral("xt"));
    r.yt = h.at(QStringLiteral("yt"));
    r.a0 = a.at(QStringLiteral("a0"));
    r.a1 = a.at(QStringLiteral("a1"));
    r.a2 = a.at(QStringLiteral("a2"));
    r.b0 = a.at(QStringLiteral("b0"));
    r.b1 = a.at(QStringLiteral("b1"));
    r.b2 = a.at(QStringLiteral("b2"));

    // Check points inside and around the control points.
    const std::vector<std::pair<double, double>> checks
        = {{5712450.5, 7481250.25}, {5712600.0, 7481480.0}, {5712380.0, 7481190.0}, {5712520.0, 7481333.0}};

    // GDAL's first-order polynomial from the same pairs used (pixel = Y,
    // line = X of the source; easting = Y, northing = X of the target).
    QStringList gdal{QStringLiteral("-order"), QStringLiteral("1")};
    QFile f(pairs);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList pyPairs;
    while (!f.atEnd()) {
        const QStringList w = QString::fromLatin1(f.readLine()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // A blank line still yields one word, its line break, and falls out by the word count.
        if (w.size() < 4 || w[0].startsWith(QLatin1Char('#')))
            continue;
        // A fifth word "x" switches a pair off. It has to be left out for GDAL and numpy as well,
        // or they would solve a different problem from the tool.
        if (w.size() == 5 && w[4].trimmed() == QLatin1String("x"))
            continue;
        // The words go on as text, so no digits are lost. The last word of a line still carries
        // the line break, hence trimmed(). A line "5 7 50 70" becomes -gcp 7 5 70 50.
        gdal << QStringLiteral("-gcp") << w[1] << w[0] << w[3].trimmed() << w[2];
        pyPairs << QStringLiteral("(%1,%2,%3,%4)").arg(w[0], w[1], w[2], w[3].trimmed());
    }
    QByteArray input;
    // Y goes first to match the pixel, line order of the control points. The fixed format is
    // needed because the default of six significant digits would turn 5712450.5 into 5.71245e+06.
    for (const auto& [x, y] : checks)
        input += QByteArray::number(y, 'f', 4) + ' ' + QByteArray::number(x, 'f', 4) + '\n';
    const QStringList gdalOut = QString::fromUtf8(RunCommand(QStringLiteral("gdaltransform"), gdal, input, &rc))
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(gdalOut.size(), qsizetype(checks.size()));

    // numpy: Helmert and affine least squares with their mean errors.
    const QString script = QStringLiteral(R"(
import numpy as np
P = np.array([%1], dtype=float)
C = np.array([%2], dtype=float)
# Centred, so that the normal equations keep their digits.
o = P.mean(axis=0)
x, y, X, Y = P[:,0] - o[0], P[:,1] - o[1], P[:,2] - o[2], P[:,3] - o[3]
C = C - o[:2]
n = len(x)
A = np.zeros((2*n, 4)); L = np.zeros(2*n)
A[0::2] = np.column_stack([x, -y, np.ones(n), np.zeros(n)])
A[1::2] = np.column_stack([y, x, np.zeros(n), np.ones(n)])
L[0::2] = X; L[1::2] = Y
p = np.linalg.lstsq(A, L, rcond=None)[0]
r = A @ p - L
print("%.9f" % np.sqrt(r @ r / (2*n - 4)))
B = np.column_stack([x, y, np.ones(n)])
ax = np.linalg.lstsq(B, X, rcond=None)[0]; ay = np.linalg.lstsq(B, Y, rcond=None)[0]
ra = np.concatenate([B @ ax - X, B @ ay - Y])
print("%.9f" % np.sqrt(ra @ ra / (2*n - 6)))
for cx, cy in C:
    print("%.6f %.6f %.6f %.6f" % (o[2] + p[0]*cx - p[1]*cy + p[2], o[3] + p[1]*cx + p[0]*cy + p[3],
          o[2] + ax[0]*cx + ax[1]*cy + ax[2], o[3] + ay[0]*cx + ay[1]*cy + ay[2]))
)");
    QStringList pyChecks;
    for (const auto& [x, y] : checks)
        pyChecks << QStringLiteral("(%1,%2)").arg(x, 0, 'f', 4).arg(y, 0, 'f', 4);
    // Both lists are filled in by one arg() call. The print formats of the script survive it,
    // since a place marker needs a digit directly after the percent sign.
    const QStringList py = QString::fromUtf8(RunCommand(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"),
                                                         script.arg(pyPairs.join(QLatin1Char(',')), pyChecks.join(QLatin1Char(',')))},
                                                        {}, &rc))
                               .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(rc, 0);
    // Two mean errors come first, then one line for each check point. The loop below indexes by
    // this layout, so a wrong count must end the test here.
    ASSERT_EQ(py.size(), qsizetype(2 + checks.size()));
    // n pairs give 2n equations. The Helmert fit uses up 4 of them and the affine fit 6, so the
    // squared residuals are divided by 2n - 4 and 2n - 6 before the root is taken.
    EXPECT_NEAR(h.at(QStringLiteral("mhelm")), py[0].toDouble(), 1e-6);
    EXPECT_NEAR(a.at(QStringLiteral("maffin")), py[1].toDouble(), 1e-6);
    for (std::size_t i = 0; i < checks.size(); ++i) {
        const QStringList g = gdalOut[qsizetype(i)].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QStringList n = py[qsizetype(2 + i)].split(QLatin1Char(' '));
        double hx, hy, ax, ay;
        HelmertPoint(hx, hy, r, checks[i].first, checks[i].second);
        AffinePoint(ax, ay, r, checks[i].first, checks[i].second);
        // GDAL answers easting first, so X is its second number. Its first-order polynomial has
        // the six coefficients of the affine mapping; the Helmert result is compared with numpy
        // alone.
        EXPECT_NEAR(ax, g[1].toDouble(), 0.001) << i;
        EXPECT_NEAR(ay, g[0].toDouble(), 0.001) << i;
        EXPECT_NEAR(hx, n[0].toDouble(), 0.001) << i;
        EXPECT_NEAR(hy, n[1].toDouble(), 0.001) << i;
        EXPECT_NEAR(ax, n[2].toDouble(), 0.001) << i;
        EXPECT_NEAR(ay, n[3].toDouble(), 0.001) << i;
    }
    // The residual lines follow, the switched-off pair marked.
    EXPECT_EQ(out[2], QStringLiteral("residuals helmert"));
    EXPECT_TRUE(out[8].endsWith(QLatin1String(" *"))) << out[8].toStdString();
}

namespace {

// Build draws the crosses, records their pixels and places the picture in a map file. Check
// derives control pairs from those pixels, lets tvdtool calibrate the file and looks for the
// crosses in the result. Build must therefore run first, and once per test, because it appends to
// the list.
class CalibrateEndToEnd : public RasterFixture {
protected:
    // A raster of crosses, 0.5 m pixels, corner (5000, 3000), 400 x 300
    // pixels: crosses at the pixels (h, v) of a grid.
    std::vector<QPoint> crosses;
    QString Build()
    {
        TBitmap b;
        std::vector<QRgb> grey;
        for (int i = 0; i < 256; ++i)
            grey.push_back(qRgb(i, i, i));
        // Palette entry i is grey i, so the raw value 255 is white and 0 is black. The checks here
        // are EXPECT because the fatal ASSERT forms cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(b.Create(400, 300, 8, grey));
        for (int r = 0; r < 300; ++r)
            std::memset(b.ScanLineForWrite(r), 255, std::size_t(b.RowBytes()));
        // Columns 40 to 360 and rows 40 to 250 give 5 x 4 = 20 crosses. With arms of 6 pixels they
        // stay inside the picture, and their spacing keeps neighbours out of the search window of
        // DarkCentre.
        for (int h = 40; h < 400; h += 80)
            for (int v = 40; v < 300; v += 70) {
                crosses.push_back(QPoint(h, v));
                // Two bars of 13 x 3 pixels, symmetric about (h, v), so the mean of the dark
                // pixels is the cross centre itself.
                for (int d = -6; d <= 6; ++d)
                    for (int t = -1; t <= 1; ++t) {
                        b.SetRawPixel(h + d, v + t, 0);
                        b.SetRawPixel(h + t, v + d, 0);
                    }
            }
        const QString bmp = dir.filePath(QStringLiteral("crosses.bmp"));
        EXPECT_TRUE(b.SaveToFile(bmp));
        const QString empty = dir.filePath(QStringLiteral("empty.tvd"));
        int rc = -1;
        RunCommand(ToolPath(), {QStringLiteral("gen"), QStringLiteral("0"), empty}, {}, &rc);
        EXPECT_EQ(rc, 0);
        const QString placed = dir.filePath(QStringLiteral("placed.tvd"));
        // After the corner come the extents in metres, height before width: 300 rows x 0.5 = 150
        // and 400 columns x 0.5 = 200.
        RunCommand(ToolPath(),
                   {QStringLiteral("add-raster"), empty, bmp, QStringLiteral("5000"), QStringLiteral("3000"),
                    QStringLiteral("150"), QStringLiteral("200"), placed},
                   {}, &rc);
        EXPECT_EQ(rc, 0);
        return placed;
    }

    // The centre of the dark pixels near pixel P of the raster's picture.
    static QPointF DarkCentre(const TBitmap& b, QPoint P)
    {
        double sx = 0, sy = 0;
        int n = 0;
        // The window reaches 10 pixels each way, so a cross with arms of 6 still fits whole when
        // it is off by up to 4. Parts beyond the picture are skipped.
        for (int v = P.y() - 10; v <= P.y() + 10; ++v)
            for (int h = P.x() - 10; h <= P.x() + 10; ++h)
                if (h >= 0 && v >= 0 && h < b.Width() && v < b.Height() && qGray(b.Pixel(h, v)) < 128) {
                    sx += h;
                    sy += v;
                    ++n;
                }
        // Without dark pixels the answer lies far outside the picture, so the distance check in
        // Check fails instead of dividing by zero.
        return n ? QPointF(sx / n, sy / n) : QPointF(-1000, -1000);
    }

    // Calibrates with pairs from the crosses' true places and checks every
    // cross lies within a pixel of its place.
    void Check(const QString& placed, const std::function<void(double, double, double&, double&)>& truth,
               const QString& type, bool safe = false)
    {
        T_BitMap where(5000, 3000, 150, 200, new TBitmap, 0, 0xffffff);
        QString text;
        std::vector<std::pair<double, double>> truePlaces;
        for (const QPoint c : crosses) {
            // Rows run towards falling x and columns towards rising y: the cross at pixel (40, 40)
            // lies at x = 5000 - 20 = 4980, y = 3000 + 20 = 3020.
            const double x = 5000 - c.y() * 0.5, y = 3000 + c.x() * 0.5;
            double X, Y;
            truth(x, y, X, Y);
            truePlaces.push_back({X, Y});
            text += QString::asprintf("%.4f %.4f %.4f %.4f\n", x, y, X, Y);
        }
        const QString pairs = dir.filePath(QStringLiteral("pairs.txt"));
        QFile f(pairs);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toLatin1());
        // Closing writes out the buffered text before tvdtool opens the file.
        f.close();
        const QString out = dir.filePath(QStringLiteral("out.tvd"));
        QStringList args{QStringLiteral("calibrate"), placed, out, QStringLiteral("--pairs"), pairs,
                         QStringLiteral("--type"), type};
        if (safe)
            args << QStringLiteral("--safe");
        int rc = -1;
        RunCommand(ToolPath(), args, {}, &rc);
        ASSERT_EQ(rc, 0);
        ASSERT_TRUE(LoadMapFile(out));
        T_BitMap* raster = nullptr;
        // A failed cast stores null again, so after a loop without a hit the pointer is null and
        // the assertion below catches it.
        for (T_Node* n : *MapObjects)
            if ((raster = dynamic_cast<T_BitMap*>(n)))
                break;
        ASSERT_NE(raster, nullptr);
        ASSERT_NE(raster->Bitmap(), nullptr);
        for (std::size_t i = 0; i < crosses.size(); ++i) {
            int h, v;
            // The loaded raster itself converts the true place to a pixel, so the check holds for
            // whatever corner and size the calibration gave it.
            raster->T2Pixel(truePlaces[i].first, truePlaces[i].second, h, v);
            const QPointF c = DarkCentre(*raster->Bitmap(), QPoint(h, v));
            EXPECT_LE(std::hypot(c.x() - h, c.y() - v), 1.0)
                << type.toStdString() << " cross " << i << " at " << h << "," << v << " found " << c.x() << ","
                << c.y();
        }
    }
};

} // namespace

TEST_F(CalibrateEndToEnd, HelmertAndAffineBringEveryCrossToItsPlace)
{
    if (!QFile::exists(ToolPath()))
        GTEST_SKIP() << "tvdtool not built";
    const QString placed = Build();
    const double a = 2 * std::numbers::pi / 180, q = 1.01;
    const auto helmert = [&](double x, double y, double& X, double& Y) {
        // The turn pivots on (4950, 3080), which itself moves to (4962.5, 3072.75). The cross from
        // (4980, 3020) should land near (4994.90, 3013.24).
        X = 4950 + 12.5 + q * (std::cos(a) * (x - 4950) - std::sin(a) * (y - 3080));
        Y = 3080 - 7.25 + q * (std::sin(a) * (x - 4950) + std::cos(a) * (y - 3080));
    };
    Check(placed, helmert, QStringLiteral("helmert"));
    Check(placed, helmert, QStringLiteral("helmert"), true);
    // An affine shear of a raster already roughly in place.
    const auto shear = [&](double x, double y, double& X, double& Y) {
        // A Helmert mapping needs equal diagonal terms and cross terms of opposite sign and equal
        // size. Here they are 1.004 and 0.996, 0.012 and -0.006, so it takes the six affine
        // parameters to follow it exactly.
        X = 4950 + 1.5 + 1.004 * (x - 4950) + 0.012 * (y - 3080);
        Y = 3080 - 2.0 + 0.996 * (y - 3080) - 0.006 * (x - 4950);
    };
    Check(placed, shear, QStringLiteral("affine"));
}
