// Angle packing, the seven-parameter shift between WGS-84 and the 1942
// datum, and geocentric to geodetic coordinates.
#include "GeodesyOracle.h"

#include "geodesy/core/Datum.h"
#include "geodesy/core/GeoAngle.h"

using namespace oracle;

TEST(GeodesyAngles, PackedAnglesRoundUpToTheNextThousandthOfASecond)
{
    const double r = GeoAngleToRadians(0, 52.3015);
    // The factor a hair above 100 adds 0.00003" at most.
    EXPECT_NEAR(r, (52 + 30.0 / 60 + 15.0 / 3600) / PackDegPerRad, 2e-10);
    EXPECT_DOUBLE_EQ(RadiansToGeoAngle(0, r), 52.3015001);
    // 45.30 must not come back as 45.2959999 nor be read as 29 minutes.
    EXPECT_NEAR(GeoAngleToRadians(0, 45.30), 45.5 / PackDegPerRad, 2e-10);
    EXPECT_NEAR(RadiansToGeoAngle(0, GeoAngleToRadians(0, 45.30)), 45.3000001, 1e-12);
    // The sign survives both ways.
    EXPECT_NEAR(GeoAngleToRadians(0, -52.3015), -r, 1e-15);
    EXPECT_DOUBLE_EQ(RadiansToGeoAngle(0, -r), -52.3015001);
    // Decimal degrees use the rounded factor of the packing routines.
    EXPECT_DOUBLE_EQ(GeoAngleToRadians(1, 57.29577951308), 1.0);
    EXPECT_DOUBLE_EQ(RadiansToGeoAngle(1, 1.0), 57.29577951308);
    // Any format other than 1 writes packed; any other than 0 reads decimal.
    EXPECT_DOUBLE_EQ(RadiansToGeoAngle(2, r), 52.3015001);
    EXPECT_DOUBLE_EQ(GeoAngleToRadians(2, 52.5), 52.5 / PackDegPerRad);
}

namespace {

const char* HelmertWgsTo1942 =
    "+proj=pipeline +step +proj=cart +ellps=WGS84 "
    "+step +proj=helmert +x=-33.4297 +y=146.5747 +z=76.2869 +rx=-0.358672 +ry=-0.052836 +rz=0.843544 "
    "+s=0.840752 +convention=coordinate_frame +step +inv +proj=cart +ellps=krass";
const char* Helmert1942ToWgs =
    "+proj=pipeline +step +proj=cart +a=6378245 +es=0.006693421623 "
    "+step +proj=helmert +x=33.4297 +y=-146.5746 +z=-76.2865 +rx=0.358671 +ry=0.052834 +rz=-0.843542 "
    "+s=-0.840767 +convention=coordinate_frame +step +inv +proj=cart +ellps=WGS84";

std::vector<std::vector<double>> Cct(const char* pipeline, const std::vector<LatLon>& pts,
                                     const std::vector<double>& heights)
{
    std::vector<std::vector<double>> rows;
    for (size_t i = 0; i < pts.size(); ++i)
        rows.push_back({pts[i].lon, pts[i].lat, heights[i]});
    QStringList args{QStringLiteral("-d"), QStringLiteral("10")};
    args += QString::fromLatin1(pipeline).split(QLatin1Char(' '));
    return RunTool(QStringLiteral("cct"), args, rows);
}

} // namespace

// The shift in both directions against an explicit Helmert pipeline, with
// heights from below the ellipsoid to mountain tops: the positions agree
// within a millimetre. The height is the distance to the foot point of the
// step before the last, which stops once the point lies within a centimetre
// of its normal: it is long by about 6 parts in a million (1 mm at 150 m).
TEST(GeodesyDatum, ShiftMatchesHelmertPipeline)
{
    REQUIRE_PROGRAM("cct");
    const auto pts = Points(300, 49.0, 54.9, 14.1, 24.2);
    std::vector<double> heights;
    for (size_t i = 0; i < pts.size(); ++i)
        heights.push_back(-60.0 + double(i % 30) * 90);
    for (int dir = 0; dir < 2; ++dir) {
        SCOPED_TRACE(dir == 0 ? "WGS-84 to 1942" : "1942 to WGS-84");
        const auto expected = Cct(dir == 0 ? HelmertWgsTo1942 : Helmert1942ToWgs, pts, heights);
        ASSERT_EQ(expected.size(), pts.size());
        for (size_t i = 0; i < pts.size(); ++i) {
            double x, y, z, b = 0, l = 0, h = 0;
            bool ok;
            if (dir == 0) {
                WgsBLHToKrasowskiXYZ(pts[i].lat * Deg, pts[i].lon * Deg, heights[i], x, y, z);
                ok = KrasowskiXYZToBLH(x, y, z, b, l, h);
            } else {
                KrasowskiBLHToWgsXYZ(pts[i].lat * Deg, pts[i].lon * Deg, heights[i], x, y, z);
                ok = WgsXYZToBLH(x, y, z, b, l, h);
            }
            ASSERT_TRUE(ok) << i;
            EXPECT_LE(GroundDistance(expected[i][1], expected[i][0], b / Deg, l / Deg), 0.001)
                << "at " << pts[i].lat << ", " << pts[i].lon << ", h " << heights[i];
            // A height of exactly 0 is taken as 150 m on the way to WGS-84.
            if (heights[i] != 0 || dir == 0) {
                EXPECT_NEAR(h, expected[i][2], 1e-5 * std::fabs(expected[i][2]) + 0.002) << i;
            }
        }
    }
}

TEST(GeodesyDatum, MissingHeightIs150OnTheWayToWgs)
{
    double x0, y0, z0, x1, y1, z1;
    KrasowskiBLHToWgsXYZ(52 * Deg, 21 * Deg, 0, x0, y0, z0);
    KrasowskiBLHToWgsXYZ(52 * Deg, 21 * Deg, 150, x1, y1, z1);
    EXPECT_EQ(x0, x1);
    EXPECT_EQ(y0, y1);
    EXPECT_EQ(z0, z1);
}

TEST(GeodesyDatum, GeocentricRoundTripKeepsSignedHeights)
{
    for (double h : {-120.0, -0.5, 0.0, 0.004, 37.0, 2499.0}) {
        // The 1942 side: forward by the shift routine, then back.
        double x, y, z, b, l, hh;
        KrasowskiBLHToWgsXYZ(51.1 * Deg, 17.03 * Deg, h, x, y, z);
        ASSERT_TRUE(WgsXYZToBLH(x, y, z, b, l, hh)) << h;
        WgsBLHToKrasowskiXYZ(b, l, hh, x, y, z);
        ASSERT_TRUE(KrasowskiXYZToBLH(x, y, z, b, l, hh)) << h;
        EXPECT_NEAR(b / Deg, 51.1, 1e-8) << h;
        EXPECT_NEAR(l / Deg, 17.03, 1e-8) << h;
        // Each of the two steps lengthens the height by ~6e-6 of it.
        const double expected = h == 0 ? 150 : h;
        EXPECT_NEAR(hh, expected, 2e-5 * std::fabs(expected) + 0.002) << h;
    }
}

TEST(GeodesyDatum, GeocentricFailsOutsideItsRange)
{
    double b = 7, l = 7, h = 7;
    EXPECT_FALSE(WgsXYZToBLH(0, 0, 0, b, l, h));
    EXPECT_FALSE(WgsXYZToBLH(NAN, 1, 1, b, l, h));
    EXPECT_FALSE(KrasowskiXYZToBLH(1, INFINITY, 1, b, l, h));
    EXPECT_EQ(b, 7);
    EXPECT_EQ(l, 7);
    EXPECT_EQ(h, 7);
}
