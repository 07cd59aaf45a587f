// Map sheet names of every scheme, their rectangles, and names that are
// not names.
#include "GeodesyOracle.h"

#include "geodesy/core/SheetNames.h"
#include "geodesy/core/System65.h"
#include "geodesy/core/TransverseMercator.h"

using namespace oracle;

namespace {

struct Rect {
    double minX = -1, minY = -1, maxX = -1, maxY = -1;
};

bool ToRect(int system, const char* name, Rect& r)
{
    return SheetNameToRect(system, QString::fromLatin1(name), r.minX, r.minY, r.maxX, r.maxY);
}

} // namespace

TEST(GeodesySheetNames, NamesAndRectanglesOfThe1965Scheme)
{
    Rect r;
    ASSERT_TRUE(ToRect(3, "343.434.4", r));
    EXPECT_EQ(r.minX, 5960000);
    EXPECT_EQ(r.maxX, 5962500);
    EXPECT_EQ(r.minY, 3500000);
    EXPECT_EQ(r.maxY, 3504000);
    EXPECT_EQ(PointSheetName(3, 5000, 5961000, 3501000), QStringLiteral("343.434.4"));

    // The zone is the name's, not the setting's.
    ASSERT_TRUE(ToRect(3, "143.434", r));
    EXPECT_EQ(r.maxX, 5680000 - 4 * 40000 - 20000 - 10000 - 5000);

    const struct {
        int scale;
        const char* name;
    } byScale[] = {
        {100000, "343"},         {50000, "343.4"},          {25000, "343.43"},
        {10000, "343.434"},      {6000, "343.434.24"},      {5000, "343.434.4"},
        {4000, "343.434.24"},    {2000, "343.434.24"},      {1000, "343.434.241"},
        {500, "343.434.241.1"},
    };
    for (const auto& c : byScale)
        EXPECT_EQ(PointSheetName(3, c.scale, 5961000, 3501000), QString::fromLatin1(c.name)) << c.scale;
    // A point on a sheet edge north-west of the zone's origin belongs to
    // the sheet south-east of the edge, as everywhere else.
    EXPECT_EQ(PointSheetName(1, 100000, 5640000 + 80000, 4416000 - 128000), QStringLiteral("1-1-1"));
    // The 1:2000 sheets number row by row from the north-west.
    EXPECT_EQ(PointSheetName(3, 2000, 5964999, 3498000), QStringLiteral("343.434.02"));
    EXPECT_EQ(PointSheetName(3, 2000, 5960001, 3503999), QStringLiteral("343.434.25"));
}

TEST(GeodesySheetNames, NamesOfThe2000Scheme)
{
    // 1:10000 sheets of 5 x 8 km; the levels below always take a dot.
    EXPECT_EQ(PointSheetName(7, 10000, 5592000, 7428523), QStringLiteral("7.134.12"));
    EXPECT_EQ(PointSheetName(7, 6000, 5592000, 7428523), QStringLiteral("7.134.12"));
    EXPECT_EQ(PointSheetName(7, 5000, 5592000, 7428523), QStringLiteral("7.134.12.3"));
    EXPECT_EQ(PointSheetName(7, 2000, 5592000, 7428523), QStringLiteral("7.134.12.16"));
    EXPECT_EQ(PointSheetName(7, 500, 5592000, 7428523), QStringLiteral("7.134.12.16.1.2"));
    Rect r;
    ASSERT_TRUE(ToRect(7, "7.134.12.16.1.2", r));
    EXPECT_EQ(r.minX, 5591750);
    EXPECT_EQ(r.maxX, 5592000);
    EXPECT_EQ(r.minY, 7428400);
    EXPECT_EQ(r.maxY, 7428800);
    // Eastings outside the zones 5 to 8 have no name.
    EXPECT_EQ(PointSheetName(7, 1000, 5592000, 4999999), QString());
    EXPECT_EQ(PointSheetName(7, 1000, 5592000, 9000000), QString());
}

TEST(GeodesySheetNames, NamesOfThe1992WarsawAndKrakowSchemes)
{
    double x, y;
    ASSERT_TRUE(System1992Forward(52.23 * Deg, 21.01 * Deg, x, y));
    EXPECT_EQ(PointSheetName(6, 500, x, y), QStringLiteral("N34"));
    ASSERT_TRUE(System1992Forward(50.5 * Deg, 16 * Deg, x, y));
    EXPECT_EQ(PointSheetName(6, 500, x, y), QStringLiteral("M33"));
    // Exactly 24 degrees is already in the eastern column.
    ASSERT_TRUE(System1992Forward(50.5 * Deg, 24 * Deg, x, y));
    EXPECT_EQ(PointSheetName(6, 500, x, y), QStringLiteral("M35"));
    ASSERT_TRUE(System1992Forward(50.5 * Deg, 23.9999 * Deg, x, y));
    EXPECT_EQ(PointSheetName(6, 500, x, y), QStringLiteral("M34"));

    // Warsaw: the sheet inside its block, then the block by its ranges of
    // 1500 x 2000 m counted away from the origin.
    EXPECT_EQ(PointSheetName(8, 500, 1000, 500), QStringLiteral("7 N1O1"));
    EXPECT_EQ(PointSheetName(8, 1000, -100, -5000), QStringLiteral("4 S1-2W3-4"));
    EXPECT_EQ(PointSheetName(8, 5000, 16000, 41000), QStringLiteral("21 N11-20O21-30"));

    // Krakow: numbered 1:2000 sheets, letters for the halves, digits for
    // the quarters.
    EXPECT_EQ(PointSheetName(9, 2000, -30000.5, 290000.5), QStringLiteral("1124"));
    EXPECT_EQ(PointSheetName(9, 1000, -30000.5, 290000.5), QStringLiteral("1124D"));
    EXPECT_EQ(PointSheetName(9, 500, -30000.5, 290000.5), QStringLiteral("1124D-3"));
    EXPECT_EQ(PointSheetName(9, 500, -30999.5, 291199.5), QStringLiteral("1124A-1"));
    EXPECT_EQ(PointSheetName(9, 500, -30999.5, 291599.5), QStringLiteral("1123B-2"));

    // No scheme, no name; a coordinate that is not a number has none.
    EXPECT_EQ(PointSheetName(0, 500, 5592000, 7428523), QString());
    EXPECT_EQ(PointSheetName(10, 500, 5592000, 7428523), QString());
    EXPECT_EQ(PointSheetName(7, 500, NAN, 7428523), QString());
    EXPECT_EQ(PointSheetName(2, 500, 5592000, INFINITY), QString());
}

// The rectangle of a point's sheet holds the point and has the size of the
// scale's sheet, over every 1965 zone and every 2000 zone.
TEST(GeodesySheetNames, RectangleOfAPointsSheetHoldsThePoint)
{
    const int scales[] = {500, 1000, 2000, 4000, 5000, 6000, 10000, 25000, 50000, 100000};
    auto expectedSize = [](bool is2000, int scale, double& h, double& w) {
        if (scale >= 100000)
            h = 40000, w = 64000;
        else if (scale >= 50000)
            h = 20000, w = 32000;
        else if (scale >= 25000)
            h = 10000, w = 16000;
        else if (scale >= 10000 || (is2000 && scale > 5000))
            h = 5000, w = 8000;
        else if (scale == 5000)
            h = 2500, w = 4000;
        else if (scale >= 2000)
            h = 1000, w = 1600;
        else if (scale >= 1000)
            h = 500, w = 800;
        else
            h = 250, w = 400;
        if (is2000 && h > 5000)
            h = 5000, w = 8000;
    };
    int checked = 0;
    for (int zone = 1; zone <= 5; ++zone) {
        double b0, l0, x0, y0;
        ASSERT_TRUE(System65ZoneCentre(zone, b0, l0, x0, y0));
        for (const LatLon& d : Points(40, -60000, 60000, -80000, 80000, zone))
            for (int scale : scales) {
                const double x = x0 + d.lat, y = y0 + d.lon;
                const QString name = PointSheetName(zone, scale, x, y);
                Rect r;
                ASSERT_TRUE(SheetNameToRect(zone, name, r.minX, r.minY, r.maxX, r.maxY)) << name.toStdString();
                EXPECT_TRUE(r.minX <= x && x <= r.maxX && r.minY <= y && y <= r.maxY) << name.toStdString();
                double h, w;
                expectedSize(false, scale, h, w);
                EXPECT_EQ(r.maxX - r.minX, h) << name.toStdString();
                EXPECT_EQ(r.maxY - r.minY, w) << name.toStdString();
                ++checked;
            }
    }
    for (const LatLon& p : Points(200, 49.0, 54.8, 14.2, 24.1)) {
        double x, y;
        System2000Forward(p.lat * Deg, p.lon * Deg, 0, x, y);
        for (int scale : scales) {
            const QString name = PointSheetName(7, scale, x, y);
            Rect r;
            ASSERT_TRUE(SheetNameToRect(7, name, r.minX, r.minY, r.maxX, r.maxY)) << name.toStdString();
            EXPECT_TRUE(r.minX <= x && x <= r.maxX && r.minY <= y && y <= r.maxY) << name.toStdString();
            double h, w;
            expectedSize(true, scale, h, w);
            EXPECT_EQ(r.maxX - r.minX, h) << name.toStdString();
            EXPECT_EQ(r.maxY - r.minY, w) << name.toStdString();
            ++checked;
        }
    }
    EXPECT_EQ(checked, 5 * 40 * 10 + 200 * 10);
}

// Names that are not names give False and leave the rectangle alone; none
// of them throws.
TEST(GeodesySheetNames, InvalidNamesAreRefused)
{
    const struct {
        int system;
        const char* name;
    } cases[] = {
        {3, ""},
        {3, "3a3"},
        {3, "3"},
        {3, "34"},
        {3, "3.3"},
        {3, ".43"},
        {3, "643"},
        {3, "043"},
        {3, "343."},
        {3, "343.5"},
        {3, "343.43.1"},
        {3, "343.434.26"},
        {3, "343.434.00"},
        {3, "343.434.5"},
        {3, "343.434.255"},
        {3, "343.434.251."},
        {3, "343.434.251.5"},
        {3, "343.434.251.1.1"},
        {3, "343.434.2511"},
        {3, "343 434"},
        {7, "7.99.05"},
        {7, "7.134.1"},
        {7, "7.134"},
        {7, "7."},
        {7, "4.134.12"},
        {7, "9.134.12"},
        {7, "7134.12"},
        {7, "7.134.12.26"},
        {7, "7.134.12.5"},
        {7, "7.134.12.05.5"},
        {7, "7.134.12.05.1.1.1"},
        {7, "7.134.12.051"},
        {7, ".7.134.12"},
        {6, "N34"},
        {8, "7 N1O1"},
        {9, "1124"},
        {0, "343"},
    };
    for (const auto& c : cases) {
        Rect r;
        EXPECT_FALSE(ToRect(c.system, c.name, r)) << c.system << " " << c.name;
        EXPECT_EQ(r.minX, -1) << c.name;
        EXPECT_EQ(r.maxY, -1) << c.name;
    }
    // The shortest names of both schemes, and a 1965 name with a trailing
    // dot after its quarters, are names.
    Rect r;
    EXPECT_TRUE(ToRect(1, "343", r));
    EXPECT_TRUE(ToRect(1, "343.434.", r));
    EXPECT_TRUE(ToRect(7, "7.134.12", r));
    EXPECT_TRUE(ToRect(7, "7.134.12.", r));
}

TEST(GeodesySheetNames, SheetSizesAndZoneOrigins)
{
    const struct {
        int scale;
        double x65, y65, xW, yW;
    } sizes[] = {
        {500, 250, 400, 300, 400},       {1000, 500, 800, 600, 800},       {2000, 1000, 1600, 1200, 1600},
        {5000, 2500, 4000, 3000, 4000},  {10000, 5000, 8000, 300, 400},    {25000, 10000, 16000, 300, 400},
        {4000, 20000, 32000, 300, 400},
    };
    for (const auto& s : sizes) {
        double x, y;
        Sheet65Size(s.scale, x, y);
        EXPECT_EQ(x, s.x65) << s.scale;
        EXPECT_EQ(y, s.y65) << s.scale;
        SheetWarsawSize(s.scale, x, y);
        EXPECT_EQ(x, s.xW) << s.scale;
        EXPECT_EQ(y, s.yW) << s.scale;
    }
    double x = 1, y = 2;
    ASSERT_TRUE(Sheet65ZoneOrigin(1, x, y));
    EXPECT_EQ(x, 5640000);
    EXPECT_EQ(y, 4416000);
    x = 1, y = 2;
    EXPECT_FALSE(Sheet65ZoneOrigin(0, x, y));
    EXPECT_FALSE(Sheet65ZoneOrigin(6, x, y));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
}
