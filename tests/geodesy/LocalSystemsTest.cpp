// The Warsaw and Krakow local systems: the published anchor points and
// the round trips of each transform pair.
#include "GeodesyOracle.h"

#include "geodesy/core/LocalSystems.h"

using namespace oracle;

TEST(GeodesyLocalSystems, AnchorPoints)
{
    double x, y;
    // Local (0, 0) of both Warsaw variants lies within a few decimetres of
    // each other in zone 2 of the 1965 system.
    Warsaw8To65(0, 0, x, y);
    EXPECT_NEAR(x, 5721212.780, 0.0005);
    EXPECT_NEAR(y, 4569566.462, 0.0005);
    Warsaw9To65(0, 0, x, y);
    EXPECT_NEAR(x, 5721212.833, 0.0005);
    EXPECT_NEAR(y, 4569566.493, 0.0005);
    KrakowLocalTo2000(-25000, 304000, x, y);
    EXPECT_NEAR(x, 5540548.913, 0.0005);
    EXPECT_NEAR(y, 7413788.276, 0.0005);
    double bx, by;
    System2000ToKrakow(x, y, bx, by);
    EXPECT_NEAR(bx, -25000, 1e-5);
    EXPECT_NEAR(by, 304000, 1e-5);
}

TEST(GeodesyLocalSystems, EachPairReturnsWithinAHundredthOfAMillimetre)
{
    using Fn = void (*)(double, double, double&, double&);
    const struct {
        const char* name;
        Fn to65, from65;
        double x0, y0; // centre of the local area
    } pairs[] = {
        {"Warsaw 8", Warsaw8To65, System65ToWarsaw8, 0, 0},
        {"Warsaw 9", Warsaw9To65, System65ToWarsaw9, 0, 0},
        {"Krakow", KrakowTo65, System65ToKrakow, -30000, 290000},
    };
    for (const auto& p : pairs) {
        for (const LatLon& d : Points(200, -12000, 12000, -12000, 12000)) {
            double x, y, bx, by;
            p.to65(p.x0 + d.lat, p.y0 + d.lon, x, y);
            p.from65(x, y, bx, by);
            EXPECT_NEAR(bx, p.x0 + d.lat, 1e-5) << p.name;
            EXPECT_NEAR(by, p.y0 + d.lon, 1e-5) << p.name;
        }
    }
    for (const LatLon& d : Points(200, -8000, 8000, -8000, 8000)) {
        double x, y, bx, by;
        KrakowLocalTo2000(-30000 + d.lat, 290000 + d.lon, x, y);
        System2000ToKrakow(x, y, bx, by);
        EXPECT_NEAR(bx, -30000 + d.lat, 1e-5);
        EXPECT_NEAR(by, 290000 + d.lon, 1e-5);
    }
}
