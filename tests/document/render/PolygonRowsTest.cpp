// The runs of rows of a polygon are the pixels of the toolkit's region of
// the same polygon under alternate filling, row by row and pixel by pixel.
#include "document/render/PolygonRows.h"

#include <QPolygon>
#include <QRegion>
#include <algorithm>
#include <climits>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using TRows = std::map<int, std::vector<std::pair<int, int>>>;

// Touching runs of a row joined: the region may keep them apart.
void Join(TRows& Rows)
{
    for (auto& [y, runs] : Rows) {
        std::sort(runs.begin(), runs.end());
        std::vector<std::pair<int, int>> joined;
        for (const auto& r : runs) {
            if (!joined.empty() && joined.back().second >= r.first)
                joined.back().second = std::max(joined.back().second, r.second);
            else
                joined.push_back(r);
        }
        runs = joined;
    }
}

TRows RegionRows(const std::vector<QPoint>& Points, int From, int To)
{
    const QRegion region(QPolygon(QList<QPoint>(Points.begin(), Points.end())), Qt::OddEvenFill);
    TRows rows;
    for (const QRect& r : region) {
        for (int y = std::max(r.top(), From); y <= r.bottom() && y < To; ++y)
            rows[y].emplace_back(r.left(), r.left() + r.width());
    }
    Join(rows);
    return rows;
}

TRows ScannedRows(const TPolygonRows& Scanned)
{
    TRows rows;
    int lastY = INT_MIN;
    for (const TPolygonRows::Span& s : Scanned.Spans()) {
        // In order, rows by rows and left to right.
        EXPECT_GE(s.Y, lastY);
        EXPECT_LT(s.Left, s.Right);
        if (s.Y == lastY) {
            EXPECT_GT(s.Left, rows[s.Y].back().second);
        }
        lastY = s.Y;
        rows[s.Y].emplace_back(s.Left, s.Right);
    }
    return rows;
}

std::string Describe(const std::vector<QPoint>& Points)
{
    std::ostringstream out;
    for (const QPoint& p : Points)
        out << " (" << p.x() << ", " << p.y() << ")";
    return out.str();
}

// The first row where the two differ, or an empty string.
std::string FirstDifference(const TRows& Mine, const TRows& Region)
{
    std::map<int, int> rows;
    for (const auto& [y, runs] : Mine)
        rows[y] = 0;
    for (const auto& [y, runs] : Region)
        rows[y] = 0;
    for (const auto& [y, unused] : rows) {
        const auto mine = Mine.find(y), region = Region.find(y);
        const std::vector<std::pair<int, int>> none;
        const auto& m = mine == Mine.end() ? none : mine->second;
        const auto& r = region == Region.end() ? none : region->second;
        if (m != r) {
            std::ostringstream out;
            out << "row " << y << ": scanned";
            for (const auto& s : m)
                out << " [" << s.first << ", " << s.second << ")";
            out << ", region";
            for (const auto& s : r)
                out << " [" << s.first << ", " << s.second << ")";
            return out.str();
        }
    }
    return {};
}

// Scans the polygon over all its rows and compares with the region; the
// same scanner is reused, as the fill reuses it.
void ExpectRegionPixels(TPolygonRows& Rows, const std::vector<QPoint>& Points, const std::string& Name)
{
    ASSERT_TRUE(Rows.Scan(Points.data(), int(Points.size()), INT_MIN, INT_MAX)) << Name;
    const QRegion region(QPolygon(QList<QPoint>(Points.begin(), Points.end())), Qt::OddEvenFill);
    EXPECT_EQ(Rows.Bounds(), region.boundingRect()) << Name << Describe(Points);
    const std::string diff = FirstDifference(ScannedRows(Rows), RegionRows(Points, INT_MIN, INT_MAX));
    EXPECT_EQ(diff, "") << Name << Describe(Points);
}

} // namespace

TEST(PolygonRows, TrickyOutlinesCoverTheRegionsPixels)
{
    const std::vector<std::pair<std::string, std::vector<QPoint>>> cases{
        {"triangle", {{10, 10}, {40, 17}, {23, 45}}},
        {"closed square", {{5, 5}, {25, 5}, {25, 25}, {5, 25}, {5, 5}}},
        {"square turned the other way", {{5, 5}, {5, 25}, {25, 25}, {25, 5}}},
        {"diamond, edges of slope one", {{20, 0}, {40, 20}, {20, 40}, {0, 20}}},
        {"bow tie crossing itself", {{0, 0}, {30, 20}, {30, 0}, {0, 20}}},
        {"pentagram with its hole", {{50, 0}, {79, 90}, {2, 35}, {97, 35}, {20, 90}}},
        {"concave comb", {{0, 0}, {40, 0}, {40, 30}, {30, 30}, {30, 5}, {20, 5}, {20, 30}, {10, 30}, {10, 5}, {0, 30}}},
        {"collinear and repeated vertices",
         {{0, 0}, {10, 0}, {10, 0}, {20, 0}, {20, 10}, {20, 20}, {20, 20}, {10, 20}, {0, 20}, {0, 10}}},
        {"steep sliver", {{0, 0}, {1, 60}, {2, 0}}},
        {"flat sliver", {{0, 0}, {60, 1}, {0, 2}}},
        {"long thin diagonal", {{0, 0}, {97, 61}, {98, 61}, {1, 0}}},
        {"zero area: there and back", {{0, 0}, {30, 17}, {0, 0}}},
        {"zero area: a line of three points", {{0, 0}, {10, 10}, {20, 20}}},
        {"two points", {{0, 0}, {30, 17}}},
        {"one point", {{3, 4}}},
        {"all one point", {{3, 4}, {3, 4}, {3, 4}}},
        {"one row high", {{0, 0}, {50, 0}, {50, 1}, {0, 1}}},
        {"one column wide", {{0, 0}, {1, 0}, {1, 50}, {0, 50}}},
        {"negative coordinates", {{-50, -40}, {-3, -45}, {-10, -1}, {-47, -9}}},
        {"edges crossing at a vertex", {{0, 0}, {20, 20}, {40, 0}, {40, 40}, {20, 20}, {0, 40}}},
        {"square over itself twice", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"nested squares in one outline", {{0, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 0}, {10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}}},
        {"wide and flat, near the limit",
         {{-32767, -3}, {32767, 2}, {32000, 9}, {-32000, 4}}},
        {"tall, near the limit", {{-5, -32767}, {7, 32767}, {-2, 32000}}},
        {"in the near corner of the limit", {{-32767, -32767}, {-32600, -32767}, {-32767, -32555}}},
        {"in the far corner", {{32767, 32767}, {32767, 32500}, {32540, 32767}, {32600, 32600}}},
    };
    TPolygonRows rows;
    for (const auto& [name, points] : cases)
        ExpectRegionPixels(rows, points, name);
}

TEST(PolygonRows, RandomOutlinesCoverTheRegionsPixels)
{
    std::mt19937 rnd(20261213);
    TPolygonRows rows;
    for (int round = 0; round < 4000; ++round) {
        // Mostly small outlines whose edges often end on the same rows and
        // columns and cross at ties, some larger (the region of a large
        // outline takes the toolkit long), some of many points.
        const int scale = round % 300 == 0 ? 1000 : round % 10 == 0 ? 200 : round % 3 == 0 ? 8 : 60;
        std::uniform_int_distribution<int> coord(-scale, scale), count(3, round % 7 == 0 ? 40 : 9);
        std::vector<QPoint> points;
        for (int i = count(rnd); i > 0; --i)
            points.emplace_back(coord(rnd), coord(rnd));
        if (round % 4 == 1) {
            // Snapped to a coarse grid: horizontal, vertical and collinear
            // edges, repeated vertices.
            for (QPoint& p : points)
                p = QPoint(p.x() / 5 * 5, p.y() / 5 * 5);
        }
        if (round % 5 == 2)
            points.push_back(points.front());
        ExpectRegionPixels(rows, points, "round " + std::to_string(round));
        if (HasFailure())
            return;
    }
}

// Only the rows asked for are kept, but the box is that of all rows, as
// the hatch's lines are placed from it.
TEST(PolygonRows, RowsOutsideTheWindowCountOnlyTowardsTheBox)
{
    const std::vector<QPoint> points{{-40, -30}, {90, -12}, {70, 140}, {30, 60}, {-20, 150}};
    const QRegion region(QPolygon(QList<QPoint>(points.begin(), points.end())), Qt::OddEvenFill);
    TPolygonRows rows;
    for (const auto& [from, to] : std::vector<std::pair<int, int>>{{0, 100}, {-30, -29}, {149, 400}, {200, 300}, {5, 5}}) {
        ASSERT_TRUE(rows.Scan(points.data(), int(points.size()), from, to));
        EXPECT_EQ(rows.Bounds(), region.boundingRect());
        EXPECT_EQ(FirstDifference(ScannedRows(rows), RegionRows(points, from, to)), "") << from << " to " << to;
    }
}

TEST(PolygonRows, VerticesBeyondTheLimitAreRefused)
{
    TPolygonRows rows;
    const std::vector<QPoint> small{{0, 0}, {10, 0}, {0, 10}};
    ASSERT_TRUE(rows.Scan(small.data(), 3, 0, 100));
    ASSERT_FALSE(rows.Spans().empty());
    for (const QPoint far : {QPoint(TPolygonRows::CoordinateLimit + 1, 0), QPoint(0, -TPolygonRows::CoordinateLimit - 1),
                             QPoint(INT_MIN, INT_MAX)}) {
        const std::vector<QPoint> points{{0, 0}, {10, 0}, far};
        EXPECT_FALSE(rows.Scan(points.data(), 3, 0, 100));
        // Nothing is left over from the scan before.
        EXPECT_TRUE(rows.Spans().empty());
        EXPECT_TRUE(rows.Bounds().isEmpty());
    }
}
