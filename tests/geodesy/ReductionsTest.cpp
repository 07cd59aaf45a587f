// Reductions of lengths and areas between the plane and the terrain.
#include "GeodesyOracle.h"

#include "geodesy/core/Reductions.h"
#include "geodesy/core/TransverseMercator.h"

using namespace oracle;

TEST(GeodesyReduction, PublishedValuesOfEachSystem)
{
    // 1992 on its central meridian: divided by 0.9993.
    EXPECT_NEAR(TerrainDistance(6, 400000, 500000, 401000, 500000), 1000 / 0.9993, 1e-9);
    EXPECT_NEAR(PlaneToTerrainDistance(6, 1000, 400000, 500000), 1000.7005, 1e-4);
    EXPECT_NEAR(TerrainToPlaneDistance(6, 1000, 400000, 500000), 999.3, 1e-9);
    // More than ~372 km from it the scale would change the distance by
    // more than a thousandth: left as it is.
    EXPECT_EQ(TerrainDistance(6, 400000, 900000, 401000, 900000), 1000);
    EXPECT_EQ(PlaneToTerrainDistance(6, 1000, 400000, 900000), 1000);
    // 1965 zone 1 at its centre: -199.566 mm/km.
    EXPECT_NEAR(ZoneScaleCorrection(1, 5467000, 4637000), -199.566, 1e-9);
    EXPECT_NEAR(TerrainDistance(1, 5466500, 4637000, 5467500, 4637000), 1000.199566, 1e-9);
    EXPECT_NEAR(PlaneToTerrainArea(1, 10000, 5467000, 4637000), 10000 * (1 + 2 * 0.000199566), 1e-9);
    EXPECT_NEAR(PlaneToTerrainArea(1, -10000, 5467000, 4637000), -10000 * (1 + 2 * 0.000199566), 1e-9);
    // Zone 5 by its easting only.
    EXPECT_NEAR(ZoneScaleCorrection(5, 0, 237000), -14.24, 1e-9);
    EXPECT_NEAR(ZoneScaleCorrection(5, 0, 337000), 100 * 100 * 0.012271 - 14.24, 1e-9);
    // Far outside its zone a point gets no correction at all.
    EXPECT_EQ(ZoneScaleCorrection(1, 5467000 + 300000, 4637000), 0);
    EXPECT_EQ(TerrainDistance(1, 5767000, 4637000, 5768000, 4637000), 1000);
}

TEST(GeodesyReduction, SystemsWithoutReductionAndZeroLengths)
{
    for (int system : {0, 8, 9, -1, 10}) {
        EXPECT_EQ(TerrainDistance(system, 0, 0, 300, 400), 500) << system;
        EXPECT_EQ(TerrainToPlaneDistance(system, 500, 5e6, 7.5e6), 500) << system;
        EXPECT_EQ(PlaneToTerrainDistance(system, 500, 5e6, 7.5e6), 500) << system;
        EXPECT_EQ(PlaneToTerrainArea(system, -1234.5, 5e6, 7.5e6), -1234.5) << system;
    }
    // The 1992 system reduces lengths but not areas.
    EXPECT_EQ(PlaneToTerrainArea(6, 1234.5, 400000, 700000), 1234.5);
    for (int system = 0; system <= 9; ++system)
        EXPECT_EQ(TerrainDistance(system, 5592000, 7428523, 5592000, 7428523), 0) << system;
    // A 2000 segment that starts outside the zones is not reduced.
    EXPECT_EQ(TerrainDistance(7, 5592000, 4999000, 5592300, 5000400), std::hypot(300.0, 1400.0));
    EXPECT_EQ(AreaCorrection2000(1e6, 5592000, 9000000), 0);
}

// A terrain distance taken to the plane and back returns within a few
// hundredths of a millimetre per kilometre at a point of every system.
TEST(GeodesyReduction, PlaneAndTerrainDistancesAreNearlyInverse)
{
    const struct {
        int system;
        double x, y;
    } points[] = {
        {1, 5400000, 4700000}, {2, 5850000, 4550000}, {3, 5950000, 3550000}, {4, 5650000, 3650000},
        {5, 900000, 300000},   {6, 500000, 700000},   {7, 5790000, 7440000}, {7, 5500000, 5420000},
    };
    for (const auto& p : points) {
        const double d = 1000;
        const double plane = TerrainToPlaneDistance(p.system, d, p.x, p.y);
        EXPECT_NE(plane, d) << p.system;
        EXPECT_NEAR(PlaneToTerrainDistance(p.system, plane, p.x, p.y), d, 5e-5) << p.system;
    }
}

// The 2000 reduction of plane segments against the geodesic distance of
// their ends on the ellipsoid, both ends turned into latitude and
// longitude by PROJ.
TEST(GeodesyReduction, System2000MatchesGeodesicDistance)
{
    REQUIRE_PROGRAM("cs2cs");
    REQUIRE_PROGRAM("geod");
    const struct {
        const char* epsg;
        double lonMin, lonMax;
    } zones[] = {
        {"EPSG:2176", 14.2, 16.4}, {"EPSG:2177", 16.6, 19.4}, {"EPSG:2178", 19.6, 22.4}, {"EPSG:2179", 22.6, 24.1}};
    std::mt19937 gen(2000);
    std::uniform_real_distribution<double> len(100, 5000), dir(0, 2 * std::numbers::pi);
    for (const auto& z : zones) {
        SCOPED_TRACE(z.epsg);
        std::vector<std::vector<double>> ends;
        std::vector<std::vector<double>> segments;
        for (const LatLon& p : Points(80, 49.1, 54.7, z.lonMin, z.lonMax)) {
            double x1, y1;
            System2000Forward(p.lat * Deg, p.lon * Deg, 0, x1, y1);
            const double l = len(gen), a = dir(gen);
            const double x2 = x1 + l * std::cos(a), y2 = y1 + l * std::sin(a);
            ends.push_back({x1, y1});
            ends.push_back({x2, y2});
            segments.push_back({x1, y1, x2, y2});
        }
        const auto geo = RunTool(QStringLiteral("cs2cs"),
                             {QStringLiteral("-d"), QStringLiteral("12"), QString::fromLatin1(z.epsg),
                              QStringLiteral("EPSG:4258")},
                             ends);
        ASSERT_EQ(geo.size(), ends.size());
        std::vector<std::vector<double>> pairs;
        for (size_t i = 0; i < segments.size(); ++i)
            pairs.push_back({geo[2 * i][0], geo[2 * i][1], geo[2 * i + 1][0], geo[2 * i + 1][1]});
        const auto s = RunTool(QStringLiteral("geod"),
                           {QStringLiteral("+ellps=GRS80"), QStringLiteral("-I"), QStringLiteral("-f"),
                            QStringLiteral("%.9f"), QStringLiteral("-F"), QStringLiteral("%.6f")},
                           pairs);
        ASSERT_EQ(s.size(), segments.size());
        double worst = 0;
        for (size_t i = 0; i < segments.size(); ++i) {
            const auto& g = segments[i];
            const double terrain = TerrainDistance(7, g[0], g[1], g[2], g[3]);
            const double geodesic = s[i][2];
            worst = std::max(worst, std::fabs(terrain - geodesic) / geodesic * 1e6);
            EXPECT_LE(std::fabs(terrain - geodesic) / geodesic * 1e6, 1.0)
                << "mm/km, segment " << i << " plane " << std::hypot(g[2] - g[0], g[3] - g[1]) << " terrain "
                << terrain << " geodesic " << geodesic;
        }
        ::testing::Test::RecordProperty(std::string(z.epsg) + "_worst_mm_per_km", std::to_string(worst));
    }
}
