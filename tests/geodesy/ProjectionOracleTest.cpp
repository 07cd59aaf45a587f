// The projections against PROJ on generated points over the country: every
// plane coordinate within a millimetre both ways.
#include "GeodesyOracle.h"

#include "geodesy/core/GaussKruger.h"
#include "geodesy/core/System65.h"
#include "geodesy/core/TransverseMercator.h"

#include <functional>

using namespace oracle;

namespace {

using Forward = std::function<void(double B, double L, double& X, double& Y)>;
using Inverse = std::function<void(double X, double Y, double& B, double& L)>;

// Asks cs2cs for the plane coordinates of the points and compares ours;
// then turns PROJ's plane coordinates back with ours and compares the
// ground distance to the starting point.
void CheckBothWays(const char* geog, const char* projected, const std::vector<LatLon>& pts,
                   const Forward& forward, const Inverse& inverse, double tolerance = 0.001)
{
    // Latitude goes first because cs2cs keeps the axis order of the EPSG definitions; its answers
    // likewise come northing first, which is why column 0 is compared with X.
    std::vector<std::vector<double>> rows;
    for (const LatLon& p : pts)
        rows.push_back({p.lat, p.lon});
    const auto plane = RunTool(QStringLiteral("cs2cs"), {QStringLiteral("-d"), QStringLiteral("6"),
                                                     QString::fromLatin1(geog), QString::fromLatin1(projected)},
                           rows);
    // RunTool returns an empty result on failure, so this stops plane[i] from being read out of
    // range. It leaves only this helper: a caller looping over zones goes on to the next one.
    ASSERT_EQ(plane.size(), pts.size()) << geog << " -> " << projected;
    double worstForward = 0, worstInverse = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        // An ASSERT_TRUE failing inside a forward or inverse lambda returns from the lambda alone,
        // so the lines below still run and need defined values.
        double x = 0, y = 0;
        forward(pts[i].lat * Deg, pts[i].lon * Deg, x, y);
        const double d = std::hypot(x - plane[i][0], y - plane[i][1]);
        // std::max keeps the old worst when d is NaN, so such a point shows up as a failed
        // EXPECT_LE but not in the recorded property.
        worstForward = std::max(worstForward, d);
        EXPECT_LE(d, tolerance) << projected << " forward at " << pts[i].lat << ", " << pts[i].lon
                                << ": ours " << x << ", " << y << " PROJ " << plane[i][0] << ", " << plane[i][1];
        double b = 0, l = 0;
        // Feeding in PROJ's coordinates instead of x and y keeps matching errors in the two
        // directions from cancelling out.
        inverse(plane[i][0], plane[i][1], b, l);
        const double g = GroundDistance(pts[i].lat, pts[i].lon, b / Deg, l / Deg);
        worstInverse = std::max(worstInverse, g);
        EXPECT_LE(g, tolerance) << projected << " inverse at " << pts[i].lat << ", " << pts[i].lon;
    }
    ::testing::Test::RecordProperty(std::string(projected) + "_forward_mm", std::to_string(worstForward * 1000));
    ::testing::Test::RecordProperty(std::string(projected) + "_inverse_mm", std::to_string(worstInverse * 1000));
}

} // namespace

TEST(GeodesyProjOracle, System1992BothWays)
{
    // The skip works by returning, so it has to stand in the test body; inside CheckBothWays it
    // would leave only the helper.
    REQUIRE_PROGRAM("cs2cs");
    CheckBothWays("EPSG:4258", "EPSG:2180", Points(300, 49.0, 54.9, 14.1, 24.2),
                  [](double B, double L, double& X, double& Y) { ASSERT_TRUE(System1992Forward(B, L, X, Y)); },
                  System1992Inverse);
}

TEST(GeodesyProjOracle, System2000ZonesBothWays)
{
    REQUIRE_PROGRAM("cs2cs");
    // Each zone over the country's part of its 3-degree strip.
    const struct {
        const char* epsg;
        double lonMin, lonMax;
    } zones[] = {
        {"EPSG:2176", 14.1, 16.5},
        {"EPSG:2177", 16.5, 19.5},
        {"EPSG:2178", 19.5, 22.5},
        {"EPSG:2179", 22.5, 24.2},
    };
    for (const auto& z : zones) {
        SCOPED_TRACE(z.epsg);
        // The forward call gets 0 for every zone and is not told which one is expected. The 1e-6
        // degree margin, 6 to 7 cm on the ground, keeps points off 16.5, 19.5 and 22.5, where two
        // zones meet.
        CheckBothWays("EPSG:4258", z.epsg, Points(100, 49.0, 54.9, z.lonMin + 1e-6, z.lonMax - 1e-6),
                      [](double B, double L, double& X, double& Y) { System2000Forward(B, L, 0, X, Y); },
                      System2000Inverse);
    }
}

TEST(GeodesyProjOracle, GaussKrugerStripsOn1942Datum)
{
    REQUIRE_PROGRAM("cs2cs");
    const struct {
        const char* epsg;
        double meridian, lonMin, lonMax;
    } strips[] = {
        {"EPSG:3333", 15, 14.1, 18.0},
        {"EPSG:3334", 21, 18.0, 24.0},
        {"EPSG:3335", 27, 24.0, 25.5},
    };
    for (const auto& s : strips) {
        SCOPED_TRACE(s.epsg);
        // The meridian is passed in degrees, unlike B and L, which are in radians.
        const double m = s.meridian;
        CheckBothWays("EPSG:4179", s.epsg, Points(100, 49.0, 54.9, s.lonMin, s.lonMax),
                      [m](double B, double L, double& X, double& Y) { GaussKrugerForward(m, B, L, X, Y); },
                      [m](double X, double Y, double& B, double& L) { ASSERT_TRUE(GaussKrugerInverse(m, X, Y, B, L)); });
    }
}

// Without the correction the 1965 polynomials stand for the published
// projections of the zones; within some 55 km of each zone's centre they
// agree to a millimetre (farther out the inverse drifts to several).
TEST(GeodesyProjOracle, System65ZonesNearTheirCentres)
{
    REQUIRE_PROGRAM("cs2cs");
    const char* epsg[5] = {"EPSG:3120", "EPSG:2172", "EPSG:2173", "EPSG:2174", "EPSG:2175"};
    for (int zone = 1; zone <= 5; ++zone) {
        SCOPED_TRACE(epsg[zone - 1]);
        double b0, l0, x0, y0;
        ASSERT_TRUE(System65ZoneCentre(zone, b0, l0, x0, y0));
        const double lat = b0 / Deg, lon = l0 / Deg;
        // Half a degree of latitude is about 55.6 km, and 0.75 degrees of longitude about 51 km at
        // 52 degrees north. The boxes are equal in size, so one shared seed would probe every zone
        // at the same offsets from its centre; seeds 66 to 70 vary them.
        CheckBothWays("EPSG:4179", epsg[zone - 1], Points(60, lat - 0.5, lat + 0.5, lon - 0.75, lon + 0.75, 65 + zone),
                      [zone](double B, double L, double& X, double& Y) {
                          ASSERT_TRUE(System65Forward(zone, B, L, false, X, Y));
                      },
                      [zone](double X, double Y, double& B, double& L) {
                          ASSERT_TRUE(System65Inverse(zone, X, Y, false, B, L));
                      });
    }
}
