// The DXF import against independent readers: GDAL's ogr2ogr for straight
// geometry, ezdxf for bulge arcs and object coordinate systems.
#include "formats/dxf/DxfSupport.h"

#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"

#include <QDir>
#include <QRegularExpression>
#include <cmath>

namespace {

// The import fills the global map and the tests read it back with ObjectsOf, while the other
// reader opens the same drawing through Fixture. Both sides list their objects in drawing order,
// so the tests pair them by index.
class DxfOracle : public GlobalStateTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, as the import writes into the global state. A skip raised
        // here keeps the test body from running, so no test sees an empty fixtures path.
        GlobalStateTest::SetUp();
        fixtures = EzdxfFixtures();
        if (fixtures.isEmpty())
            GTEST_SKIP() << "python3-ezdxf missing";
    }
    QString Fixture(const QString& name) const { return QDir(fixtures).filePath(name + QStringLiteral(".dxf")); }
    void Import(const QString& name)
    {
        // No answer is scripted, since these drawings are expected to import without a question.
        ScriptedPrompt quiet;
        ImportUnder(quiet, Fixture(name));
    }
    QString fixtures;
};

// DXF points of one geometry (x, y, z).
using Geometry = std::vector<Point3D>;

// The WKT geometries of the features of the ENTITIES section, in file
// order.
std::vector<Geometry> GdalGeometries(const QString& file)
{
    // Going through env sets the two DXF options for this one process only.
    // DXF_INLINE_BLOCKS=FALSE keeps an INSERT as one point instead of the geometry of its block,
    // which is what can be compared with a symbol. The CSV goes to standard output, so no
    // temporary file is needed.
    const QByteArray out = RunCommand(QStringLiteral("env"),
                                      {QStringLiteral("DXF_ENCODING=CP1250"), QStringLiteral("DXF_INLINE_BLOCKS=FALSE"),
                                       QStringLiteral("ogr2ogr"), QStringLiteral("-f"), QStringLiteral("CSV"),
                                       QStringLiteral("/vsistdout/"), file, QStringLiteral("entities"),
                                       QStringLiteral("-lco"),
                                       QStringLiteral("GEOMETRY=AS_WKT")});
    std::vector<Geometry> result;
    static const QRegularExpression number(QStringLiteral("-?[0-9.]+(?:e[-+]?[0-9]+)?"));
    for (const QString& row : QString::fromUtf8(out).split(QLatin1Char('\n'))) {
        // A feature row begins with its quoted WKT; the header row and the empty piece after the
        // last newline do not.
        if (!row.startsWith(QLatin1Char('"')))
            continue;
        const QString wkt = row.section(QLatin1Char('"'), 1, 1);
        const bool z = wkt.contains(QLatin1String(" Z "));
        // Taking the text after the last "(" up to the next ")" works at any nesting: "LINESTRING
        // Z (0 0 1,10 5 2)" gives "0 0 1,10 5 2". Of a geometry with several parts only the last
        // part would remain.
        const QString coords = wkt.section(QLatin1Char('('), -1).section(QLatin1Char(')'), 0, 0);
        Geometry g;
        for (const QString& pt : coords.split(QLatin1Char(','))) {
            QStringList v;
            for (auto it = number.globalMatch(pt); it.hasNext();)
                v << it.next().captured();
            // An empty geometry holds no numbers and so yields no point, yet the feature is still
            // added below, which keeps the indices in step with the file.
            if (v.size() < 2)
                continue;
            g.push_back(Point3D{v[0].toDouble(), v[1].toDouble(), z && v.size() > 2 ? v[2].toDouble() : 0});
        }
        result.push_back(g);
    }
    return result;
}

// The map point of a DXF point: X north (DXF y), Y east (DXF x).
void ExpectSamePoint(double X, double Y, const Point3D& p, const std::string& what)
{
    // The tolerance is absolute, in drawing units, and leaves room for coordinates that went
    // through decimal text.
    EXPECT_NEAR(X, p.y, 1e-6) << what;
    EXPECT_NEAR(Y, p.x, 1e-6) << what;
}

// Runs a script given as text; the drawing's path reaches it as sys.argv[1]. The exit code starts
// at -1, so a run that never sets it fails as well. A failure is recorded but the output is still
// returned, so callers check the number of rows before they index them.
QByteArray Python(const QString& code, const QString& file)
{
    int rc = -1;
    const QByteArray out = RunCommand(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), code, file},
                                      QByteArray(), &rc);
    EXPECT_EQ(rc, 0) << code.toStdString();
    return out;
}

// Turns printed lines into numbers, one row per line that is not blank. Values must be parted by
// exactly one space, as Python's print does: a second space would add a 0 and shift the columns
// after it. A word that is no number also reads as 0.
std::vector<std::vector<double>> Rows(const QByteArray& out)
{
    std::vector<std::vector<double>> rows;
    for (const QByteArray& line : out.split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        std::vector<double> row;
        for (const QByteArray& v : line.split(' '))
            row.push_back(v.toDouble());
        rows.push_back(row);
    }
    return rows;
}

} // namespace

// Compares vertex by vertex for lines and polylines, then anchor by anchor for points, texts and
// inserts. The global state is rebuilt before each drawing, because ObjectsOf would otherwise also
// return the objects of the drawing before.
TEST_F(DxfOracle, StraightGeometryMatchesGdal)
{
    if (!HaveProgram(QStringLiteral("ogr2ogr")))
        GTEST_SKIP() << "GDAL missing";
    for (const char* kind : {"line", "lwpolyline", "polyline"}) {
        FreeGlobalObjects();
        InitGlobalState();
        Import(QString::fromLatin1(kind));
        const auto gdal = GdalGeometries(Fixture(QString::fromLatin1(kind)));
        const auto lines = ObjectsOf<T_Line>();
        ASSERT_EQ(lines.size(), gdal.size()) << kind;
        // Two empty lists would pass the size check above, so a run of ogr2ogr that read nothing
        // has to fail here.
        ASSERT_FALSE(gdal.empty());
        for (std::size_t i = 0; i < gdal.size(); ++i) {
            // Equal counts also mean that a closing vertex is repeated by both readers or by
            // neither, and they keep the index k below within both lists.
            ASSERT_EQ(std::size_t(lines[i]->Count()), gdal[i].size()) << kind << " " << i;
            for (std::size_t k = 0; k < gdal[i].size(); ++k) {
                const T_Real_Point p = lines[i]->GetPoint(int(k));
                ExpectSamePoint(p.X, p.Y, gdal[i][k], std::string(kind) + " " + std::to_string(i));
            }
        }
    }
    const struct {
        const char* kind;
        int cls; // 0 free point, 1 text, 2 symbol
    } pointKinds[] = {{"point", 0}, {"text", 1}, {"insert", 2}};
    for (const auto& c : pointKinds) {
        FreeGlobalObjects();
        InitGlobalState();
        Import(QString::fromLatin1(c.kind));
        const auto gdal = GdalGeometries(Fixture(QString::fromLatin1(c.kind)));
        // Held by their common base, so that one loop can compare X and Y for all three classes.
        std::vector<T_Node*> ours;
        if (c.cls == 0)
            for (auto* n : ObjectsOf<T_Free_Point>())
                ours.push_back(n);
        else if (c.cls == 1)
            for (auto* n : ObjectsOf<T_Text>())
                ours.push_back(n);
        else
            for (auto* n : ObjectsOf<T_Symbol>())
                ours.push_back(n);
        ASSERT_EQ(ours.size(), gdal.size()) << c.kind;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            ASSERT_EQ(gdal[i].size(), 1u);
            // GDAL places a text at its alignment point on the letters; the
            // map's anchor of the middle-aligned text (0.1 high, upright)
            // stands above it by a twelfth of the height, its font cell's
            // middle. The baseline texts keep their point.
            const double above = c.cls == 1 && i == 1 ? 0.1 / 12 : 0;
            // X grows to the north, so an anchor standing above has the larger X and the offset is
            // taken off it. 0.1 / 12 is about 0.0083, far more than the 1e-6 allowed, so the text
            // would fail without it.
            ExpectSamePoint(ours[i]->X - above, ours[i]->Y, gdal[i][0], std::string(c.kind) + " " + std::to_string(i));
            if (c.cls == 0) {
                // The cast holds because ours was filled from T_Free_Point alone when cls is 0.
                // The z of a DXF point must arrive as the height.
                EXPECT_NEAR(static_cast<T_Free_Point*>(ours[i])->Height, gdal[i][0].z, 1e-9);
            }
        }
    }
}

// Checks what the points cannot show: content, angle, size and justification of the three texts,
// against values written out here.
TEST_F(DxfOracle, TextsMatchGdal)
{
    if (!HaveProgram(QStringLiteral("ogr2ogr")))
        GTEST_SKIP() << "GDAL missing";
    Import(QStringLiteral("text"));
    const auto texts = ObjectsOf<T_Text>();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0]->Text, QStringLiteral("Zażółć gęślą jaźń"));
    EXPECT_DOUBLE_EQ(texts[0]->Angle, 30);
    EXPECT_EQ(texts[0]->Font.Size, 20); // 2.5 at 1:500
    // The leading space belongs to the text and must survive the import. This is also the
    // middle-aligned text whose anchor is shifted in StraightGeometryMatchesGdal.
    EXPECT_EQ(texts[1]->Text, QStringLiteral(" fi200"));
    EXPECT_EQ(texts[1]->HorizJust, 1);
    EXPECT_EQ(texts[1]->VertJust, 1);
    EXPECT_EQ(texts[2]->Text, QStringLiteral("Kąt 45 deg"));
}

// For each bulged segment ezdxf gives the centre and radius, and the imported polyline must hold
// points on that circle between the two vertices, turning the way the bulge's sign says.
TEST_F(DxfOracle, BulgeArcsMatchEzdxf)
{
    Import(QStringLiteral("bulges"));
    // Prints one row per bulged segment: polyline index, both vertices, bulge, centre, radius. A
    // closed polyline has one more segment, from its last vertex back to the first, hence the
    // modulo. Straight segments are skipped, so the rows are matched to lines by k and not by
    // their own position.
    const QString code = QStringLiteral(
        "import sys, ezdxf\n"
        "from ezdxf.math import bulge_to_arc\n"
        "doc = ezdxf.readfile(sys.argv[1])\n"
        "for k, e in enumerate(doc.modelspace().query('LWPOLYLINE')):\n"
        "    pts = list(e.get_points('xyb'))\n"
        "    n = len(pts)\n"
        "    for i in range(n if e.closed else n - 1):\n"
        "        x1, y1, b = pts[i]; x2, y2, _ = pts[(i + 1) % n]\n"
        "        if b == 0: continue\n"
        "        c, a1, a2, r = bulge_to_arc((x1, y1), (x2, y2), b)\n"
        "        print(k, x1, y1, x2, y2, b, c.x, c.y, r)\n");
    const auto rows = Rows(Python(code, Fixture(QStringLiteral("bulges"))));
    ASSERT_EQ(rows.size(), 5u);
    const auto lines = ObjectsOf<T_Line>();
    ASSERT_EQ(lines.size(), 4u);
    for (const auto& r : rows) {
        const T_Line* line = lines[std::size_t(r[0])];
        // The arc runs from the vertex (x1, y1) to the next (x2, y2).
        int from = -1, to = -1;
        // Vertices are compared exactly, since the import must keep them unchanged; only the
        // points between are computed. The end is looked for only after the start is found, so for
        // a closing arc it is the repeated first vertex at the end of the line, not the one at
        // index 0.
        for (int i = 0; i < line->Count(); ++i) {
            const T_Real_Point p = line->GetPoint(i);
            if (from < 0 && p.Y == r[1] && p.X == r[2])
                from = i;
            else if (from >= 0 && to < 0 && p.Y == r[3] && p.X == r[4])
                to = i;
        }
        ASSERT_GE(from, 0) << r[1] << "," << r[2];
        ASSERT_GT(to, from + 1) << "arc points between the vertices";
        const double cx = r[6], cy = r[7], R = r[8];
        for (int i = from; i <= to; ++i) {
            const T_Real_Point p = line->GetPoint(i);
            EXPECT_NEAR(std::hypot(p.Y - cx, p.X - cy), R, 1e-9) << i;
            if (i < to) {
                // Turning counter-clockwise (DXF x, y) for a positive bulge.
                const T_Real_Point q = line->GetPoint(i + 1);
                // Cross product of the rays from the centre to p and to q, in DXF axes. With the
                // centre at (0, 0), p at (1, 0) and q at (0, 1) it is 1, counter-clockwise, so the
                // product with the bulge is positive only if the bulge is too.
                const double cross = (p.Y - cx) * (q.X - cy) - (p.X - cy) * (q.Y - cx);
                EXPECT_GT(cross * r[5], 0) << i;
            }
        }
        // The next vertex is not there twice.
        if (to + 1 < line->Count()) {
            const T_Real_Point q = line->GetPoint(to + 1);
            EXPECT_FALSE(q.X == r[4] && q.Y == r[3]);
        }
    }
}

TEST_F(DxfOracle, ObjectCoordinateSystemsMatchEzdxf)
{
    Import(QStringLiteral("circle_arc"));
    // The angles of an arc count in the entity's own plane, so its end points are computed there
    // first and only then turned into world coordinates. Extrusion (0, 0, -1) flips x: a centre at
    // (3, 4) stands at (-3, 4) in the world. The first column is 1 for an arc, followed by centre,
    // start and end, and 0 for a circle, followed by its centre alone.
    const QString code = QStringLiteral(
        "import sys, math, ezdxf\n"
        "from ezdxf.math import OCS\n"
        "doc = ezdxf.readfile(sys.argv[1])\n"
        "for e in doc.modelspace():\n"
        "    ocs = OCS(e.dxf.extrusion)\n"
        "    c = ocs.to_wcs(e.dxf.center)\n"
        "    if e.dxftype() == 'ARC':\n"
        "        r = e.dxf.radius\n"
        "        s = tuple(ocs.to_wcs((e.dxf.center.x + r * math.cos(math.radians(e.dxf.start_angle)), e.dxf.center.y + r * math.sin(math.radians(e.dxf.start_angle)), e.dxf.center.z)))\n"
        "        t = tuple(ocs.to_wcs((e.dxf.center.x + r * math.cos(math.radians(e.dxf.end_angle)), e.dxf.center.y + r * math.sin(math.radians(e.dxf.end_angle)), e.dxf.center.z)))\n"
        "        print(1, c.x, c.y, s[0], s[1], t[0], t[1])\n"
        "    else:\n"
        "        print(0, c.x, c.y)\n");
    const auto rows = Rows(Python(code, Fixture(QStringLiteral("circle_arc"))));
    const auto lines = ObjectsOf<T_Line>();
    ASSERT_EQ(lines.size(), rows.size());
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        const T_Line* line = lines[i];
        if (r[0] == 0) {
            // A full circle: the centre of the circle through three of
            // its points.
            const int n = line->Count();
            // Points about a third of the way round from each other make a wide triangle, which
            // keeps the divisor d, four times its signed area, well away from zero.
            const T_Real_Point a = line->GetPoint(0), b = line->GetPoint(n / 3), c = line->GetPoint(2 * n / 3);
            const double d = 2 * (a.X * (b.Y - c.Y) + b.X * (c.Y - a.Y) + c.X * (a.Y - b.Y));
            const double a2 = a.X * a.X + a.Y * a.Y, b2 = b.X * b.X + b.Y * b.Y, c2 = c.X * c.X + c.Y * c.Y;
            const double sx = (a2 * (b.Y - c.Y) + b2 * (c.Y - a.Y) + c2 * (a.Y - b.Y)) / d;
            const double sy = (a2 * (c.X - b.X) + b2 * (a.X - c.X) + c2 * (b.X - a.X)) / d;
            ExpectSamePoint(sx, sy, Point3D{r[1], r[2], 0}, "circle " + std::to_string(i));
        } else {
            const T_Real_Point a = line->GetPoint(0), b = line->GetPoint(line->Count() - 1);
            // The polyline of an arc may run either way; its ends are the
            // arc's ends in world coordinates.
            const bool forward = std::hypot(a.Y - r[3], a.X - r[4]) < 1e-6;
            ExpectSamePoint(forward ? a.X : b.X, forward ? a.Y : b.Y, Point3D{r[3], r[4], 0}, "arc start");
            ExpectSamePoint(forward ? b.X : a.X, forward ? b.Y : a.Y, Point3D{r[5], r[6], 0}, "arc end");
            // Every point on the world circle round the world centre.
            const double R = std::hypot(r[3] - r[1], r[4] - r[2]);
            for (int k = 0; k < line->Count(); ++k)
                EXPECT_NEAR(std::hypot(line->GetPoint(k).Y - r[1], line->GetPoint(k).X - r[2]), R, 1e-9);
            // The mirrored arc's middle lies on the world arc's side: the
            // short way from start to end turning clockwise seen from +z.
            const T_Real_Point m = line->GetPoint(line->Count() / 2);
            // Positive when the middle lies counter-clockwise from the start. Half the sweep of an
            // arc is less than half a turn, so the sign is clear for long arcs too, and the middle
            // is the same whichever way the line runs. Row 2 has the mirrored plane, where a
            // counter-clockwise arc looks clockwise from above.
            const double cross = (r[3] - r[1]) * (m.X - r[2]) - (r[4] - r[2]) * (m.Y - r[1]);
            if (i == 2)
                EXPECT_LT(cross, 0) << "the arc of extrusion -z turns clockwise";
            else
                EXPECT_GT(cross, 0);
        }
    }
}
