// The DXF output of lines: the plain POLYLINE or LINEs, heights, and the
// codes drawn out as geometry at the K-1 sizes, read back by ezdxf and
// checked against positions worked out by hand.
#include "formats/dxf/DxfExportSupport.h"

#include "document/io/ExchangeFile.h"
#include "document/objects/Tfreept.h"
#include "document/Tltlist.h"

namespace {

class DxfLine : public DxfExportTestBase {
protected:
    QJsonArray ExportedEntities()
    {
        if (!HaveEzdxf())
            return {};
        return Entities(Ezdxf(Export()));
    }
    void SetUp() override
    {
        DxfExportTestBase::SetUp();
        if (!HaveEzdxf())
            GTEST_SKIP() << "ezdxf not installed";
    }
};

// Distance of a DXF point from a terrain point.
double DistanceTo(const QJsonValue& dxf, double north, double east)
{
    const QJsonArray a = dxf.toArray();
    return std::hypot(a.at(0).toDouble() - east, a.at(1).toDouble() - north);
}

TEST_F(DxfLine, OneVertexWritesNothing)
{
    // Alone it is a map of nothing the export writes: no file.
    AddLine(0, {{100, 200}});
    const QString alone = home->File(QStringLiteral("alone.dxf"));
    QString error;
    EXPECT_FALSE(ExportMapToDxf(alone, dxfAll, &error));
    EXPECT_TRUE(IsNothingToWriteText(error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(alone));
    // Beside a point, the point alone is written.
    MapObjects->Add(new T_Free_Point(QStringLiteral("1"), 300, 400, 0, QString(), 0, clBlack));
    const QJsonArray e = ExportedEntities();
    ASSERT_EQ(e.size(), 1);
    EXPECT_EQ(e[0].toObject()[QStringLiteral("type")].toString(), QStringLiteral("POINT"));
}

TEST_F(DxfLine, PlainPolylineWithoutLineTypeGroup)
{
    AddLine(0, {{100, 200}, {110, 230}});
    const auto groups = EntityGroups(Bytes(Export()));
    for (const auto& [c, v] : groups)
        EXPECT_NE(c, QStringLiteral("  6")) << v.toStdString();
    const QJsonArray e = ExportedEntities();
    ASSERT_EQ(e.size(), 1);
    const QJsonObject p = e[0].toObject();
    EXPECT_EQ(p[QStringLiteral("type")].toString(), QStringLiteral("POLYLINE"));
    const QJsonArray v = p[QStringLiteral("v")].toArray();
    ASSERT_EQ(v.size(), 2);
    EXPECT_TRUE(NearTerrain(v[0], 100, 200));
    EXPECT_TRUE(NearTerrain(v[1], 110, 230));
    EXPECT_EQ(p[QStringLiteral("vlayers")].toArray()[0].toString(), QStringLiteral("0"));
}

TEST_F(DxfLine, WidthInGroundMetresAndLineWeight)
{
    MapViewport->Scale = 500;
    AddLine(5, {{100, 200}, {110, 200}, {110, 210}}, 5);
    const auto groups = EntityGroups(Bytes(Export()));
    ASSERT_GE(groups.size(), 12);
    int widths = 0;
    for (const auto& [c, v] : groups) {
        if (c == QLatin1String(" 40") || c == QLatin1String(" 41")) {
            EXPECT_EQ(v, QStringLiteral("0.250000"));
            ++widths;
        }
    }
    EXPECT_EQ(widths, 2);

    Cfg.DXFNormalLine = true;
    const QJsonArray lines = OfType(ExportedEntities(), "LINE");
    ASSERT_EQ(lines.size(), 2);
    for (const auto& l : lines)
        EXPECT_EQ(l.toObject()[QStringLiteral("lineweight")].toInt(), 50);
    EXPECT_TRUE(NearTerrain(lines[1].toObject()[QStringLiteral("s")], 110, 200));
    EXPECT_TRUE(NearTerrain(lines[1].toObject()[QStringLiteral("e")], 110, 210));
}

TEST_F(DxfLine, Heights)
{
    T_Line* line = AddLine(0, {{100, 200}, {110, 200}, {120, 200}});
    MapObjects->Add(new T_Free_Point(QStringLiteral("1"), 110.008, 199.995, 123.5, QString(), 0, clBlack));
    MapObjects->Add(new T_Free_Point(QStringLiteral("2"), 120.02, 200, 99, QString(), 0, clBlack));

    // Off: every z is written as "0".
    Cfg.DXF3D = false;
    for (const auto& [c, v] : EntityGroups(Bytes(Export()))) {
        if (c == QLatin1String(" 30")) {
            EXPECT_EQ(v, QStringLiteral("0"));
        }
    }

    Cfg.DXF3D = true;
    QJsonArray v = OfType(ExportedEntities(), "POLYLINE")[0].toObject()[QStringLiteral("v")].toArray();
    ASSERT_EQ(v.size(), 3);
    EXPECT_DOUBLE_EQ(At(v[0], 2), 0);
    EXPECT_DOUBLE_EQ(At(v[1], 2), 123.5); // the point within 0.01 m
    EXPECT_DOUBLE_EQ(At(v[2], 2), 0);     // 0.02 m away: none

    line->SetHeight(250.25);
    v = OfType(ExportedEntities(), "POLYLINE")[0].toObject()[QStringLiteral("v")].toArray();
    for (const auto& p : v)
        EXPECT_DOUBLE_EQ(At(p, 2), 250.25);
}

// Code 850 at 1:1000: rails 0.35 m either side, 0.13 m wide, meeting at the
// mitre of the right angle, and no polyline of the line itself.
TEST_F(DxfLine, DoubleLineAtRightAngle)
{
    AddLine(850, {{100, 200}, {100, 220}, {120, 220}});
    const QJsonArray e = ExportedEntities();
    ASSERT_EQ(e.size(), 4);
    const double m = 0.35;
    const double want[4][4] = {
        {100 - m, 200, 100 - m, 220 + m}, {100 + m, 200, 100 + m, 220 - m},
        {100 - m, 220 + m, 120, 220 + m}, {100 + m, 220 - m, 120, 220 - m},
    };
    for (int i = 0; i < 4; ++i) {
        const QJsonObject p = e[i].toObject();
        EXPECT_EQ(p[QStringLiteral("type")].toString(), QStringLiteral("POLYLINE"));
        EXPECT_NEAR(p[QStringLiteral("w0")].toDouble(), 0.13, 1e-9);
        EXPECT_NEAR(p[QStringLiteral("w1")].toDouble(), 0.13, 1e-9);
        const QJsonArray v = p[QStringLiteral("v")].toArray();
        ASSERT_EQ(v.size(), 2);
        EXPECT_TRUE(NearTerrain(v[0], want[i][0], want[i][1])) << i;
        EXPECT_TRUE(NearTerrain(v[1], want[i][2], want[i][3])) << i;
    }
    // The mitre point lies h / sin 45 degrees from the vertex.
    EXPECT_NEAR(DistanceTo(e[0].toObject()[QStringLiteral("v")].toArray()[1], 100, 220), m / std::sin(M_PI / 4),
                1e-4);
}

TEST_F(DxfLine, SharpVertexIsCappedAtTenHalfOffsets)
{
    AddLine(850, {{100, 200}, {100, 220}, {100.5, 200}});
    const QJsonArray e = ExportedEntities();
    ASSERT_EQ(e.size(), 4);
    double farthest = 0;
    for (const auto& p : e) {
        for (const auto& v : p.toObject()[QStringLiteral("v")].toArray()) {
            if (DistanceTo(v, 100, 220) < 10) // the corners at the sharp vertex
                farthest = std::max(farthest, DistanceTo(v, 100, 220));
        }
    }
    EXPECT_NEAR(farthest, 3.5, 1e-4);
}

// Code 901 at 1:1000: dots of 0.7 m every 10 m, the spacing carried into a
// segment that starts where the last one ended.
TEST_F(DxfLine, DotChainCarriesIntoTheNextSegment)
{
    AddLine(901, {{100, 200}, {100, 225}, {100, 240}});
    const QJsonArray e = ExportedEntities();
    ASSERT_EQ(OfType(e, "POLYLINE").size(), 1);
    const QJsonArray circles = OfType(e, "CIRCLE");
    ASSERT_EQ(circles.size(), 27);
    const double east[3] = {210, 220, 230};
    for (int d = 0; d < 3; ++d) {
        for (int k = 0; k < 9; ++k) {
            const QJsonObject c = circles[d * 9 + k].toObject();
            EXPECT_TRUE(NearTerrain(c[QStringLiteral("c")], 100, east[d])) << d;
            EXPECT_NEAR(c[QStringLiteral("r")].toDouble(), 0.35 - k * 0.035, 1e-4);
        }
    }
}

// A line that ends where it starts: the dot chain of a first export would
// carry into a second one if it lived on, so both must match.
TEST_F(DxfLine, EachExportStartsItsChainsAfresh)
{
    AddLine(901, {{100, 200}, {100, 225}, {100, 200}});
    AddLine(450, {{0, 0}, {0, 25}, {0, 0}});
    AddLine(3128, {{50, 0}, {50, 25}, {50, 0}});
    const QByteArray first = Bytes(Export(0, QStringLiteral("a.dxf")));
    const QByteArray second = Bytes(Export(0, QStringLiteral("b.dxf")));
    EXPECT_EQ(first, second);
    const QJsonArray circles = OfType(Entities(Ezdxf(home->File(QStringLiteral("b.dxf")))), "CIRCLE");
    ASSERT_FALSE(circles.isEmpty());
    EXPECT_TRUE(NearTerrain(circles[0].toObject()[QStringLiteral("c")], 100, 210));
}

// Code 903 on a 10 m segment at 1:1000: arcs at 0.5 and 1.5 m, reversed at
// 3.5 and 4.5, arcs at 6.5 and 7.5, reversed at 9.5.
TEST_F(DxfLine, HalfCircleChain)
{
    AddLine(903, {{100, 200}, {100, 210}});
    const QJsonArray e = ExportedEntities();
    ASSERT_EQ(e.size(), 7);
    const struct {
        double along;
        bool reversed;
    } want[] = {{0.5, false}, {1.5, false}, {3.5, true}, {4.5, true}, {6.5, false}, {7.5, false}, {9.5, true}};
    for (int i = 0; i < 7; ++i) {
        const QJsonObject a = e[i].toObject();
        EXPECT_EQ(a[QStringLiteral("type")].toString(), QStringLiteral("ARC"));
        EXPECT_TRUE(NearTerrain(a[QStringLiteral("c")], 100, 200 + want[i].along)) << i;
        EXPECT_NEAR(a[QStringLiteral("r")].toDouble(), 0.5, 1e-9);
        // Travelling east, the arc on the right runs from west through south
        // to east (180 to 360 degrees); the reversed one over the north.
        const double a0 = std::fmod(a[QStringLiteral("a0")].toDouble() + 720, 360);
        const double a1 = std::fmod(a[QStringLiteral("a1")].toDouble() + 720, 360);
        EXPECT_NEAR(a0, want[i].reversed ? 0 : 180, 1e-4) << i;
        EXPECT_NEAR(a1, want[i].reversed ? 180 : 0, 1e-4) << i;
    }
}

TEST_F(DxfLine, FilledTrianglesEverySevenBases)
{
    AddLine(7955, {{100, 200}, {100, 225}});
    const QJsonArray solids = OfType(ExportedEntities(), "SOLID");
    ASSERT_EQ(solids.size(), 3);
    const double starts[3] = {0, 10.5, 21};
    for (int i = 0; i < 3; ++i) {
        const QJsonArray v = solids[i].toObject()[QStringLiteral("v")].toArray();
        EXPECT_TRUE(NearTerrain(v[0], 100, 200 + starts[i])) << i;
        EXPECT_TRUE(NearTerrain(v[1], 98, 200 + starts[i] + 0.75)) << i; // apex 2 m to the right
        EXPECT_TRUE(NearTerrain(v[2], 100, 200 + starts[i])) << i;
        EXPECT_TRUE(NearTerrain(v[3], 100, 200 + starts[i] + 1.5)) << i;
    }
}

TEST_F(DxfLine, OutlinedTrianglesTakeTheWidthAtTheScale)
{
    AddLine(7956, {{100, 200}, {100, 213}}, 5);
    const auto groups = EntityGroups(Bytes(Export()));
    int halfMetre = 0;
    for (const auto& [c, v] : groups) {
        if (c == QLatin1String(" 40"))
            halfMetre += v == QLatin1String("0.500000");
    }
    EXPECT_EQ(halfMetre, 3); // the line's own polyline and two triangles
    const QJsonArray polys = OfType(ExportedEntities(), "POLYLINE");
    ASSERT_EQ(polys.size(), 3);
    EXPECT_TRUE(polys[1].toObject()[QStringLiteral("closed")].toBool());
    EXPECT_TRUE(NearTerrain(polys[2].toObject()[QStringLiteral("v")].toArray()[0], 100, 210.5));
}

// The other drawn-out kinds on one straight segment eastwards at 1:1000:
// each entity's type, line type, width and end points by hand.
TEST_F(DxfLine, OffsetHatchAndTickLines)
{
    struct Piece {
        const char* type;
        const char* linetype; // "" for none
        double width;
        double n0, e0, n1, e1;
    };
    const double d = 0.35; // half a hatch stroke along each axis: 0.7 m strokes at 45 degrees
    const struct {
        int code;
        double length;
        QList<Piece> want;
    } cases[] = {
        // 1392: the offset line 1 m to the right in line type "2", then the
        // centre line.
        {1392, 10, {{"POLYLINE", "2", 0.18, 99, 200, 99, 210}, {"POLYLINE", "", 0.35, 100, 200, 100, 210}}},
        {1303, 10, {{"POLYLINE", "4", 0.18, 99.65, 200, 99.65, 210}, {"POLYLINE", "", 0.18, 100, 200, 100, 210}}},
        // 450: the rails, then pairs of strokes 1 m apart every 10 m.
        {450, 25, {{"POLYLINE", "", 0.13, 99.65, 200, 99.65, 225}, {"POLYLINE", "", 0.13, 100.35, 200, 100.35, 225},
                   {"POLYLINE", "", 0.13, 100 + d, 210 + d, 100 - d, 210 - d},
                   {"POLYLINE", "", 0.13, 100 + d, 211 + d, 100 - d, 211 - d},
                   {"POLYLINE", "", 0.13, 100 + d, 220 + d, 100 - d, 220 - d},
                   {"POLYLINE", "", 0.13, 100 + d, 221 + d, 100 - d, 221 - d}}},
        // 3128: the rails 0.4 m either side, then 0.8 m ticks every 0.8 m.
        {3128, 2, {{"POLYLINE", "", 0.13, 99.6, 200, 99.6, 202}, {"POLYLINE", "", 0.13, 100.4, 200, 100.4, 202},
                   {"LINE", "", 0, 100.4, 200.8, 99.6, 200.8}, {"LINE", "", 0, 100.4, 201.6, 99.6, 201.6}}},
    };
    // The line types the offset lines name.
    LineTypes->Add(new T_Line_Type(2, QStringLiteral("kreskowa"), QStringLiteral("40 -20")));
    LineTypes->Add(new T_Line_Type(4, QStringLiteral("kropkowa"), QStringLiteral("5 -20")));
    for (const auto& c : cases) {
        MapObjects->RemoveList();
        AddLine(c.code, {{100, 200}, {100, 200 + c.length}});
        const QJsonArray e = ExportedEntities();
        ASSERT_EQ(e.size(), c.want.size()) << c.code;
        for (qsizetype i = 0; i < e.size(); ++i) {
            const QJsonObject o = e[i].toObject();
            const Piece& w = c.want[i];
            EXPECT_EQ(o[QStringLiteral("type")].toString(), QLatin1String(w.type)) << c.code << " " << i;
            const QString lt = o[QStringLiteral("linetype")].toString();
            EXPECT_EQ(lt == QLatin1String("BYLAYER") ? QString() : lt, QLatin1String(w.linetype)) << c.code << " " << i;
            if (o[QStringLiteral("type")].toString() == QLatin1String("POLYLINE")) {
                EXPECT_NEAR(o[QStringLiteral("w0")].toDouble(), w.width, 1e-9) << c.code << " " << i;
                const QJsonArray v = o[QStringLiteral("v")].toArray();
                ASSERT_EQ(v.size(), 2);
                EXPECT_TRUE(NearTerrain(v[0], w.n0, w.e0)) << c.code << " " << i;
                EXPECT_TRUE(NearTerrain(v[1], w.n1, w.e1)) << c.code << " " << i;
            } else {
                EXPECT_TRUE(NearTerrain(o[QStringLiteral("s")], w.n0, w.e0)) << c.code << " " << i;
                EXPECT_TRUE(NearTerrain(o[QStringLiteral("e")], w.n1, w.e1)) << c.code << " " << i;
            }
        }
    }
}

// Degenerate input writes finite numbers and ends: repeated vertices,
// a line folded back on itself, a scale of 0.
TEST_F(DxfLine, DegenerateSegmentsWriteNoNan)
{
    const int codes[] = {850, 450, 3128, 1392, 1303, 901, 903, 7955, 7956};
    for (int code : codes) {
        AddLine(code, {{100, 200}, {100, 200}, {100, 210}, {100, 200}, {100, 200}});
    }
    for (int scale : {1000, 0}) {
        MapViewport->Scale = scale;
        const QByteArray bytes = Bytes(Export());
        EXPECT_FALSE(bytes.contains("nan")) << scale;
        EXPECT_FALSE(bytes.contains("inf")) << scale;
    }
}

} // namespace
