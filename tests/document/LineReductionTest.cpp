// Lengths and areas of lines reduced to the terrain for the map's reference
// system: hand-worked values where the reduction is a published constant,
// PROJ's geodesic distances where it is the 2000 system's series.
#include "document/Globals.h"
#include "document/LineReduction.h"
#include "document/objects/Tline.h"
#include "platform/DecimalSeparator.h"
#include "geodesy/GeodesyOracle.h"
#include "support/TestSupport.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

class LineReduction : public GlobalStateTest {
protected:
    // A line with its origin at the first point and the others relative
    // to it, as the map keeps them.
    static std::unique_ptr<T_Line> Line(const std::vector<std::pair<double, double>>& points)
    {
        auto line = std::make_unique<T_Line>(points.front().first, points.front().second, 0, 0, 0, 1);
        for (const auto& [x, y] : points)
            line->AddPoint(x, y);
        return line;
    }
    // A square of side a with its south-west corner at (x, y), clockwise
    // on the map (north, east, south, west), closed.
    static std::unique_ptr<T_Line> Square(double x, double y, double a)
    {
        return Line({{x, y}, {x + a, y}, {x + a, y + a}, {x, y + a}, {x, y}});
    }
};

TEST_F(LineReduction, SquaresInSystemsWithPublishedCorrections)
{
    Cfg.ndigXY = 3;
    const struct {
        int setting;
        double x, y;
        double lengthFactor, areaFactor;
    } cases[] = {
        // No reference system, the local systems: as on the plane.
        {0, 5467000, 4637000, 1, 1},
        {8, 10000, -5000, 1, 1},
        {9, -50000, 330000, 1, 1},
        // 1965 zone 1 at its centre: -199.566 mm per km, twice for areas.
        {1, 5467000, 4637000, 1.000199566, 1.000399132},
        // 1992 on its central meridian: lengths divided by 0.9993, areas
        // left as they are.
        {6, 400000, 500000, 1 / 0.9993, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        Cfg.Strefa65 = c.setting;
        const auto sq = Square(c.x, c.y, 10);
        EXPECT_NEAR(ReducedLineLength(*sq), 40 * c.lengthFactor, 1e-7);
        EXPECT_NEAR(ReducedLineArea(*sq), 100 * c.areaFactor, 1e-7);
        EXPECT_NEAR(ReducedLineAreaUnrounded(*sq), 100 * c.areaFactor, 1e-7);
        // The other way round the area changes its sign only; an open
        // ring gives the area of the closed one.
        const auto back = Line({{c.x, c.y}, {c.x, c.y + 10}, {c.x + 10, c.y + 10}, {c.x + 10, c.y}});
        EXPECT_NEAR(ReducedLineArea(*back), -100 * c.areaFactor, 1e-7);
        EXPECT_NEAR(ReducedLineAreaUnrounded(*back), -100 * c.areaFactor, 1e-7);
        EXPECT_NEAR(ReducedLineLength(*back), 30 * c.lengthFactor, 1e-7);
    }
}

TEST_F(LineReduction, TooFewVerticesGiveNothing)
{
    for (int setting : {0, 1, 6, 7}) {
        Cfg.Strefa65 = setting;
        const auto point = Line({{5796000, 7534000}});
        const auto segment = Line({{5796000, 7534000}, {5796003, 7534004}});
        EXPECT_EQ(ReducedLineLength(*point), 0);
        EXPECT_EQ(ReducedLineArea(*segment), 0);
        EXPECT_EQ(ReducedLineAreaUnrounded(*segment), 0);
        EXPECT_GT(ReducedLineLength(*segment), 4.99);
    }
    T_Real_Point v{1, 2, 3};
    RoundedVertex(*Line({{5, 6}}), 1, v);
    EXPECT_EQ(v.X, 1);
    EXPECT_EQ(v.Y, 2);
}

TEST_F(LineReduction, AreaTakesTheCoordinatesAsShown)
{
    Cfg.Strefa65 = 0;
    // A right triangle of legs 10.004 m: 50.04 m2 as stored, but its
    // legs and origin read with two decimals make it 10.00 by 10.00.
    const auto tri = Line({{1000.003, 2000.006}, {1010.007, 2000.006}, {1000.003, 2010.010}});
    EXPECT_NEAR(ReducedLineAreaUnrounded(*tri), 10.004 * 10.004 / 2, 1e-9);
    Cfg.ndigXY = 2;
    T_Real_Point v;
    RoundedVertex(*tri, 1, v);
    // The offset and the origin are each rounded, not their sum (1010.007).
    EXPECT_NEAR(v.X, 1010.00, 1e-9);
    EXPECT_NEAR(v.Y, 2000.01, 1e-9);
    EXPECT_EQ(v.Z, T_Line::NoHeight);
    EXPECT_NEAR(ReducedLineArea(*tri), 50, 1e-9);
    // With fewer decimals the rounding would distort the area more than it
    // shows: the stored coordinates are used.
    Cfg.ndigXY = 1;
    EXPECT_NEAR(ReducedLineArea(*tri), 10.004 * 10.004 / 2, 1e-9);
    // The separator of the user's numbers does not matter.
    Cfg.ndigXY = 2;
    const QChar sep = GetDecimalSeparator();
    SetDecimalSeparator(QLatin1Char(','));
    EXPECT_NEAR(ReducedLineArea(*tri), 50, 1e-9);
    SetDecimalSeparator(sep);
}

// The 2000 system near the eastern edge of zone 7, where the plane is
// three parts in a hundred thousand too long: the line's length against
// the sum of PROJ's geodesic distances, its area against the plane area
// divided by the square of PROJ's scale at the first vertex.
TEST_F(LineReduction, System2000AgainstProj)
{
    REQUIRE_PROGRAM("cs2cs");
    REQUIRE_PROGRAM("geod");
    Cfg.Strefa65 = 7;
    Cfg.ndigXY = 3;
    const double x0 = 5797201.461, y0 = 7595495.426;
    const std::vector<std::pair<double, double>> ring = {
        {x0, y0}, {x0 + 1800, y0 + 300}, {x0 + 2100, y0 + 2600}, {x0 - 400, y0 + 3100}, {x0, y0}};
    const auto line = Line(ring);
    // One more point 100 m east of the first gives the scale there.
    std::vector<std::vector<double>> plane;
    for (const auto& [x, y] : ring)
        plane.push_back({x, y});
    plane.push_back({x0, y0 + 100});
    const auto geo = oracle::RunTool(
        QStringLiteral("cs2cs"), {QStringLiteral("-d"), QStringLiteral("12"), QStringLiteral("EPSG:2178"),
                                  QStringLiteral("EPSG:4258")},
        plane);
    ASSERT_EQ(geo.size(), plane.size());
    std::vector<std::vector<double>> pairs;
    for (std::size_t i = 0; i + 1 < ring.size(); ++i)
        pairs.push_back({geo[i][0], geo[i][1], geo[i + 1][0], geo[i + 1][1]});
    pairs.push_back({geo[0][0], geo[0][1], geo.back()[0], geo.back()[1]});
    const auto s = oracle::RunTool(QStringLiteral("geod"),
                                   {QStringLiteral("+ellps=GRS80"), QStringLiteral("-I"), QStringLiteral("-f"),
                                    QStringLiteral("%.9f"), QStringLiteral("-F"), QStringLiteral("%.6f")},
                                   pairs);
    ASSERT_EQ(s.size(), pairs.size());
    double geodesic = 0, planeLength = 0;
    for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
        geodesic += s[i][2];
        planeLength += std::hypot(ring[i + 1].first - ring[i].first, ring[i + 1].second - ring[i].second);
    }
    const double length = ReducedLineLength(*line);
    // The plane is ~30 mm/km longer; the reduction leaves under 1 mm/km.
    ASSERT_GT(planeLength - geodesic, 20e-6 * geodesic);
    EXPECT_NEAR(length, geodesic, 1e-6 * geodesic);

    const double k = 100 / s.back()[2];
    double planeArea = 0;
    for (std::size_t i = 0; i + 1 < ring.size(); ++i)
        planeArea += (ring[i].first - x0) * (ring[i + 1].second - y0)
            - (ring[i + 1].first - x0) * (ring[i].second - y0);
    planeArea /= 2; // clockwise on the map (north to east) is positive
    const double terrain = planeArea / (k * k);
    ASSERT_GT(planeArea, 5e6);
    ASSERT_GT(planeArea - terrain, 40e-6 * terrain);
    EXPECT_NEAR(ReducedLineArea(*line), terrain, 2e-6 * terrain);
    EXPECT_NEAR(ReducedLineAreaUnrounded(*line), terrain, 2e-6 * terrain);
}

} // namespace
