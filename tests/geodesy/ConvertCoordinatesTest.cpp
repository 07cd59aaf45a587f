// The conversion dispatcher: round trips of every pair, heights, the short
// cuts, the optional Warsaw library and the refusals.
#include "GeodesyOracle.h"

#include "geodesy/core/ConvertCoordinates.h"
#include "geodesy/core/Datum.h"
#include "geodesy/core/GeoAngle.h"
#include "geodesy/core/LocalSystems.h"
#include "geodesy/core/System65.h"
#include "geodesy/core/System65Correction.h"
#include "geodesy/core/TransWawa.h"
#include "geodesy/core/TransverseMercator.h"
#include "platform/UserPrompt.h"

using namespace oracle;

namespace {

struct Out {
    double x1 = -1, x2 = -1, h = -1;
};

ConvertStatus Convert(int source, int target, int zone, double x1, double x2, double h, Out& o,
                      int angleFmt = 1, bool corr = true, double gk = 21, double m2000 = 0, int targetZone = -1)
{
    return ConvertCoordinates(source, target, zone, x1, x2, h, gk, m2000, targetZone < 0 ? zone : targetZone,
                              angleFmt, o.x1, o.x2, o.h, corr, false);
}

bool Touches65(int code)
{
    return code == 4 || code == 7 || code == 8 || code == 9;
}

class ConvertTest : public ::testing::Test {
protected:
    void SetUp() override { SetSystem65Correction(nullptr); }
    void TearDown() override
    {
        SetSystem65Correction(nullptr);
        SetTransWawaLibraryName(QStringLiteral("TransWawa"));
    }
};

} // namespace

// Every pair of codes that share an area, there and back: near Warsaw
// (1965 zone 2, both Warsaw systems) and near Krakow (zone 1, the Krakow
// system). The datum shift's two directions differ by 0.4 mm and the 1965
// polynomials return within a few millimetres; nothing else may drift.
TEST_F(ConvertTest, EveryPairReturnsToItsStart)
{
    const struct {
        const char* name;
        double lat, lon;
        int zone;
        std::vector<int> codes;
    } areas[] = {
        {"Warsaw", 52.23, 21.01, 2, {0, 1, 2, 3, 4, 5, 6, 8, 9}},
        {"Krakow", 50.06, 19.94, 1, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    int pairs = 0;
    for (const auto& a : areas) {
        for (const LatLon& p : Points(4, a.lat - 0.08, a.lat + 0.08, a.lon - 0.1, a.lon + 0.1)) {
            std::map<int, Out> start;
            for (int code : a.codes) {
                ASSERT_EQ(Convert(0, code, a.zone, p.lat, p.lon, 120, start[code]), ConvertStatus::Ok) << code;
            }
            for (int s : a.codes)
                for (int t : a.codes) {
                    if (s == t)
                        continue;
                    SCOPED_TRACE(testing::Message() << a.name << " " << s << " -> " << t << " -> " << s);
                    Out there, back;
                    ASSERT_EQ(Convert(s, t, a.zone, start[s].x1, start[s].x2, start[s].h, there), ConvertStatus::Ok);
                    ASSERT_EQ(Convert(t, s, a.zone, there.x1, there.x2, there.h, back), ConvertStatus::Ok);
                    const double metres = Touches65(s) || Touches65(t) ? 0.01 : 0.002;
                    const double tol = s == 0 || s == 2 ? metres / 111000 : metres;
                    EXPECT_NEAR(back.x1, start[s].x1, tol);
                    EXPECT_NEAR(back.x2, start[s].x2, tol);
                    if (s == 1) {
                        EXPECT_NEAR(back.h, start[s].h, tol);
                    }
                    ++pairs;
                }
        }
    }
    EXPECT_EQ(pairs, 4 * (9 * 8 + 8 * 7));
}

// A given height goes through the chain as it is, however low; only a
// height of exactly 0 counts as missing.
TEST_F(ConvertTest, HeightsGoThroughTheChainAsGiven)
{
    const double B = 52.1, L = 20.7;
    auto viaRoutines = [&](double h, double& b, double& l, double& hw) {
        double x, y, z;
        KrasowskiBLHToWgsXYZ(GeoAngleToRadians(1, B), GeoAngleToRadians(1, L), h, x, y, z);
        ASSERT_TRUE(WgsXYZToBLH(x, y, z, b, l, hw));
    };
    for (double h : {10.0, 49.99, 50.0, 300.0}) {
        Out o;
        ASSERT_EQ(Convert(2, 0, 0, B, L, h, o), ConvertStatus::Ok);
        double b, l, hw;
        viaRoutines(h, b, l, hw);
        EXPECT_DOUBLE_EQ(o.x1, RadiansToGeoAngle(1, b)) << h;
        EXPECT_DOUBLE_EQ(o.x2, RadiansToGeoAngle(1, l)) << h;
        EXPECT_DOUBLE_EQ(o.h, hw) << h;
    }
    // No height: the step to WGS-84 takes 150 m, and none comes out.
    Out o;
    ASSERT_EQ(Convert(2, 0, 0, B, L, 0, o), ConvertStatus::Ok);
    double b, l, hw;
    viaRoutines(150, b, l, hw);
    EXPECT_DOUBLE_EQ(o.x1, RadiansToGeoAngle(1, b));
    EXPECT_EQ(o.h, 0);
    // A geocentric target gets the point at the height given, 150 m for none.
    double x, y, z;
    KrasowskiBLHToWgsXYZ(GeoAngleToRadians(1, B), GeoAngleToRadians(1, L), 10, x, y, z);
    ASSERT_EQ(Convert(2, 1, 0, B, L, 10, o), ConvertStatus::Ok);
    EXPECT_DOUBLE_EQ(o.x1, x);
    EXPECT_DOUBLE_EQ(o.h, z);
    KrasowskiBLHToWgsXYZ(GeoAngleToRadians(1, B), GeoAngleToRadians(1, L), 150, x, y, z);
    ASSERT_EQ(Convert(2, 1, 0, B, L, 0, o), ConvertStatus::Ok);
    EXPECT_DOUBLE_EQ(o.h, z);
    // Low WGS-84 heights lie below the 1942 ellipsoid: the chain still
    // settles and gives the negative height.
    ASSERT_EQ(Convert(0, 2, 0, B, L, 5, o), ConvertStatus::Ok);
    EXPECT_LT(o.h, 0);
    EXPECT_GT(o.h, -60);
    Out plane;
    ASSERT_EQ(Convert(6, 4, 2, 5790000, 7480000, 0, plane), ConvertStatus::Ok);
    EXPECT_EQ(plane.h, 0);
}

TEST_F(ConvertTest, ShortCutsAndPackedAngles)
{
    Out o;
    // Same geographic system: only packed again, a thousandth of a second up.
    ASSERT_EQ(Convert(0, 0, 0, 52.3015, 21.0005, 0, o, 0), ConvertStatus::Ok);
    EXPECT_DOUBLE_EQ(o.x1, 52.3015001);
    EXPECT_DOUBLE_EQ(o.x2, 21.0005001);
    // Format 2 reads decimal degrees and writes packed.
    ASSERT_EQ(Convert(2, 2, 0, 52.5, 21.25, 0, o, 2), ConvertStatus::Ok);
    EXPECT_DOUBLE_EQ(o.x1, 52.3000001);
    EXPECT_DOUBLE_EQ(o.x2, 21.1500001);
    // Plane systems to themselves keep the coordinates.
    ASSERT_EQ(Convert(5, 5, 0, 480000.5, 630000.25, 7, o), ConvertStatus::Ok);
    EXPECT_EQ(o.x1, 480000.5);
    EXPECT_EQ(o.x2, 630000.25);
    EXPECT_EQ(o.h, 7);

    // 2000 to 2000 with meridian 0 moves a point given in the wrong zone
    // into the zone of its longitude.
    double x6, y6, x7, y7;
    System2000Forward(52 * Deg, 20.9 * Deg, 18, x6, y6);
    System2000Forward(52 * Deg, 20.9 * Deg, 0, x7, y7);
    ASSERT_GT(y7, 7e6);
    ASSERT_EQ(Convert(6, 6, 0, x6, y6, 0, o), ConvertStatus::Ok);
    EXPECT_NEAR(o.x1, x7, 1e-6);
    EXPECT_NEAR(o.x2, y7, 1e-6);
    // Half-way between meridians the eastern zone is taken.
    ASSERT_EQ(Convert(0, 6, 0, 52, 16.5, 0, o), ConvertStatus::Ok);
    EXPECT_EQ(std::trunc(o.x2 / 1e6), 6);

    // 1965 to a Warsaw system works in zone 2 whatever zone is passed.
    Out z1, z2;
    ASSERT_EQ(Convert(4, 8, 1, 5790000, 4580000, 0, z1), ConvertStatus::Ok);
    ASSERT_EQ(Convert(4, 8, 2, 5790000, 4580000, 0, z2), ConvertStatus::Ok);
    EXPECT_EQ(z1.x1, z2.x1);
    EXPECT_EQ(z1.x2, z2.x2);
    double lx, ly;
    System65ToWarsaw8(5790000, 4580000, lx, ly);
    EXPECT_EQ(z1.x1, lx);

    // Krakow to Warsaw goes through latitude and longitude.
    Out k, viaHub, w;
    ASSERT_EQ(Convert(7, 2, 0, -30000, 290000, 200, k), ConvertStatus::Ok);
    ASSERT_EQ(Convert(2, 8, 0, k.x1, k.x2, 200, viaHub), ConvertStatus::Ok);
    ASSERT_EQ(Convert(7, 8, 0, -30000, 290000, 200, w), ConvertStatus::Ok);
    EXPECT_NEAR(w.x1, viaHub.x1, 1e-6);
    EXPECT_NEAR(w.x2, viaHub.x2, 1e-6);
}

// Between two 1965 zones the plain polynomials are compared even when the
// caller asks for the correction.
TEST_F(ConvertTest, ZoneToZoneIgnoresTheCorrection)
{
    // A correction that shifts every point by (0.25, -0.5) in zones 1, 2.
    System65CorrectionTable table;
    for (int dir = 1; dir <= 2; ++dir)
        for (int zone = 1; zone <= 2; ++zone) {
            System65CorrectionSet& s = table.Sets[dir - 1][zone - 1];
            s.Defined = true;
            s.Degree = 1;
            for (int i = 0; i <= 1; ++i)
                for (int j = 0; i + j <= 1; ++j)
                    s.GivenA[i][j] = s.GivenB[i][j] = true;
            s.K = 1;
            s.A[1][0] = s.B[0][1] = 1;
            s.X0 = dir == 1 ? 0.25 : -0.25;
            s.Y0 = dir == 1 ? -0.5 : 0.5;
        }
    SetSystem65Correction(&table);
    Out plain, corrected;
    ASSERT_EQ(Convert(4, 4, 1, 5500000, 4700000, 0, plain, 1, false, 0, 0, 2), ConvertStatus::Ok);
    ASSERT_EQ(Convert(4, 4, 1, 5500000, 4700000, 0, corrected, 1, true, 0, 0, 2), ConvertStatus::Ok);
    EXPECT_EQ(plain.x1, corrected.x1);
    EXPECT_EQ(plain.x2, corrected.x2);
    // Elsewhere the flag does apply the set.
    Out g0, g1;
    ASSERT_EQ(Convert(4, 2, 1, 5500000, 4700000, 0, g0, 1, false), ConvertStatus::Ok);
    ASSERT_EQ(Convert(4, 2, 1, 5500000, 4700000, 0, g1, 1, true), ConvertStatus::Ok);
    Out shifted;
    ASSERT_EQ(Convert(4, 2, 1, 5500000 - 0.25, 4700000 + 0.5, 0, shifted, 1, false), ConvertStatus::Ok);
    EXPECT_NE(g0.x1, g1.x1);
    EXPECT_DOUBLE_EQ(g1.x1, shifted.x1);
    EXPECT_DOUBLE_EQ(g1.x2, shifted.x2);
}

TEST_F(ConvertTest, RefusalsLeaveTheOutputsAndSayWhy)
{
    const struct {
        int source, target, zone, targetZone;
        double x1, x2;
        ConvertStatus status;
        const char* message; // nullptr: none
    } cases[] = {
        {10, 0, 0, 0, 1, 2, ConvertStatus::UnknownCode, nullptr},
        {0, -1, 0, 0, 52, 21, ConvertStatus::UnknownCode, nullptr},
        {4, 0, 6, 0, 5.5e6, 4.6e6, ConvertStatus::BadZone, "Bledny numer strefy. Nalezy podac liczbe z przedzialu (1-5)"},
        {0, 4, 0, 0, 52, 21, ConvertStatus::BadZone, "Bledny numer strefy. Nalezy podac liczbe z przedzialu (1-5)\\n"},
        {4, 4, 2, 9, 5.8e6, 4.6e6, ConvertStatus::BadZone, "(1-5)\\n"},
        {0, 5, 0, 0, 52, 25.0000001, ConvertStatus::OutsideArea, "wspolrzedne z poza obszaru odwzorowania"},
        {1, 0, 0, 0, 0, 0, ConvertStatus::NoConvergence, "Przeliczenie niemożliwe (punkt spoza strefy?)"},
        {3, 2, 0, 0, NAN, 4.5e6, ConvertStatus::NoConvergence, "Przeliczenie niemożliwe"},
        // Plane points no latitude and longitude lead back to.
        {5, 0, 0, 0, 1e12, 1e12, ConvertStatus::NoConvergence, "Przeliczenie niemożliwe"},
        {6, 2, 0, 0, -3e9, 6.5e6, ConvertStatus::NoConvergence, "Przeliczenie niemożliwe"},
        {6, 6, 0, 0, 5.8e6, INFINITY, ConvertStatus::NoConvergence, "Przeliczenie niemożliwe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << " -> " << c.target);
        ScriptedPrompt prompt;
        if (c.message)
            prompt.ExpectMessage(QString::fromUtf8(c.message));
        ScopedPrompt scope(prompt);
        double o1 = 11, o2 = 22, oh = 33;
        EXPECT_EQ(ConvertCoordinates(c.source, c.target, c.zone, c.x1, c.x2, 0, 21, 0, c.targetZone, 1, o1, o2, oh,
                                     true),
                  c.status);
        EXPECT_EQ(o1, 11);
        EXPECT_EQ(o2, 22);
        EXPECT_EQ(oh, 33);
        EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(prompt.Done());
        if (c.message) {
            ASSERT_EQ(prompt.Shown().size(), 1);
            EXPECT_TRUE(prompt.Shown()[0].contains(QString::fromUtf8(c.message)));
        }
    }
    // Exactly 25 degrees is still inside the 1992 system.
    Out o;
    EXPECT_EQ(Convert(0, 5, 0, 52, 25, 0, o), ConvertStatus::Ok);
}

// Between the 2000 and the Warsaw systems the outside library answers when
// it loads; without it, or with a library that lacks an entry point, the
// route through the 1965 zone 2 does.
TEST_F(ConvertTest, WarsawLibraryWhenPresent)
{
    const double x = 5789000, y = 7499000;
    auto chain = [&](int target, Out& o) {
        Out z2;
        ASSERT_EQ(Convert(6, 4, 0, x, y, 0, z2, 1, true, 0, 0, 2), ConvertStatus::Ok);
        ASSERT_EQ(Convert(4, target, 2, z2.x1, z2.x2, 0, o), ConvertStatus::Ok);
    };
    Out builtIn8, builtIn9, o;
    chain(8, builtIn8);
    chain(9, builtIn9);
    for (const char* setting : {"absent", "TransWawaHalf"}) {
        SCOPED_TRACE(setting);
        SetTransWawaLibraryName(QString::fromLatin1(setting) == QLatin1String("absent")
                                    ? QStringLiteral("TransWawaNowhere")
                                    : BinaryPath(QStringLiteral("tests/TransWawaHalf/TransWawa")));
        EXPECT_FALSE(LoadTransWawa());
        ASSERT_EQ(Convert(6, 8, 0, x, y, 0, o), ConvertStatus::Ok);
        EXPECT_NEAR(o.x1, builtIn8.x1, 1e-6);
        EXPECT_NEAR(o.x2, builtIn8.x2, 1e-6);
        ASSERT_EQ(Convert(6, 9, 0, x, y, 0, o), ConvertStatus::Ok);
        EXPECT_NEAR(o.x1, builtIn9.x1, 1e-6);
    }

    SetTransWawaLibraryName(BinaryPath(QStringLiteral("tests/TransWawaStub/TransWawa")));
    ASSERT_TRUE(LoadTransWawa());
    // The stub shifts by 1000 * mode in X and -10 * mode in Y.
    const struct {
        int source, target, mode;
    } pairs[] = {{6, 8, 4}, {6, 9, 3}, {8, 6, 2}, {9, 6, 1}};
    for (const auto& p : pairs) {
        ASSERT_EQ(Convert(p.source, p.target, 0, 1000.5, -2000.25, 0, o), ConvertStatus::Ok);
        EXPECT_EQ(o.x1, 1000.5 + 1000 * p.mode) << p.source << p.target;
        EXPECT_EQ(o.x2, -2000.25 - 10 * p.mode) << p.source << p.target;
    }
    // Other pairs do not ask the library.
    ASSERT_EQ(Convert(8, 4, 0, 0, 0, 0, o), ConvertStatus::Ok);
    double wx, wy;
    Warsaw8To65(0, 0, wx, wy);
    EXPECT_EQ(o.x1, wx);
}
