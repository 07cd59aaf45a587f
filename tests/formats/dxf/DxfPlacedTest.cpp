// Where the DXF import puts what other programs draw, against what ezdxf
// computes of the same drawings (the fixtures and their .expected rows come
// from placed/make_placed.py): inserts through their planes with every
// copy of a grid, the world points of POINT, MTEXT, MLINE and WIPEOUT,
// ellipse arcs, measured dimension texts, hatch edges, and what the import
// leaves out said by kind and count.
#include "formats/dxf/DxfSupport.h"
#include "formats/ExchangeSupport.h"

#include "document/Geometry.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>

namespace {

QString Placed(const QString& name, const char* ext = ".dxf")
{
    return SourcePath(QStringLiteral("tests/formats/dxf/placed/") + name + QLatin1String(ext));
}

// The rows of NAME.expected that begin with Word: the numbers after it.
std::vector<std::vector<double>> Rows(const QString& name, const QString& word)
{
    QFile f(Placed(name, ".expected"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    std::vector<std::vector<double>> rows;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        QStringList v = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (v.isEmpty() || v.takeFirst() != word)
            continue;
        std::vector<double> row;
        for (const QString& s : v)
            row.push_back(s.toDouble());
        rows.push_back(row);
    }
    return rows;
}

// The text after Word in the rows of NAME.expected that begin with it.
QStringList Texts(const QString& name, const QString& word)
{
    QFile f(Placed(name, ".expected"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    QStringList texts;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(word + QLatin1Char(' ')))
            texts << line.mid(word.size() + 1);
    }
    return texts;
}

class DxfPlaced : public GlobalStateTest {
protected:
    // Imports the fixture; LeftOut, when given, is the list the import
    // must say after "pominięto: ".
    void Import(const QString& name, const QString& LeftOut = QString())
    {
        ScriptedPrompt prompt;
        if (!LeftOut.isEmpty())
            prompt.ExpectMessage(QStringLiteral("pominięto: ") + LeftOut + QLatin1Char('.'));
        ImportUnder(prompt, Placed(name));
    }
};

// DXF x is the map's Y, DXF y its X.
void ExpectAt(double X, double Y, double x, double y, const std::string& what, double tolerance = 1e-9)
{
    EXPECT_NEAR(X, y, tolerance) << what;
    EXPECT_NEAR(Y, x, tolerance) << what;
}

// The points GDAL's ogr2ogr reads of the file's point features (inserts,
// points, texts), in file order.
std::vector<Point3D> GdalPoints(const QString& file)
{
    const QByteArray out = RunCommand(QStringLiteral("env"),
                                      {QStringLiteral("DXF_INLINE_BLOCKS=FALSE"), QStringLiteral("ogr2ogr"),
                                       QStringLiteral("-f"), QStringLiteral("CSV"), QStringLiteral("/vsistdout/"), file,
                                       QStringLiteral("entities"), QStringLiteral("-lco"),
                                       QStringLiteral("GEOMETRY=AS_WKT")});
    std::vector<Point3D> points;
    for (const QString& row : QString::fromUtf8(out).split(QLatin1Char('\n'))) {
        if (!row.startsWith(QLatin1String("\"POINT Z (")))
            continue;
        const QString coords = row.section(QLatin1Char('('), 1, 1).section(QLatin1Char(')'), 0, 0);
        const QStringList v = coords.split(QLatin1Char(' '));
        if (v.size() == 3)
            points.push_back(Point3D{v[0].toDouble(), v[1].toDouble(), v[2].toDouble()});
    }
    return points;
}

double AngleDifference(double a, double b)
{
    return std::remainder(a - b, 2 * M_PI);
}

class DxfExtrusionPlaced : public DxfPlaced {};
class DxfWorldPoints : public DxfPlaced {};
class DxfEllipseArc : public DxfPlaced {};
class DxfDimensionMeasured : public DxfPlaced {};
class DxfHatchEdge : public DxfPlaced {};
class DxfLeftOutSaid : public DxfPlaced {
protected:
    QTemporaryDir dir;
};

} // namespace

// Inserts in planes of their own (mirrored by extrusion -z, standing in
// (0, 1, 0), tilted) and grids of copies, turned and mirrored, land where
// ezdxf's block-reference transform puts them, turned as it turns the
// block's x axis and mirrored where it mirrors it.
TEST_F(DxfExtrusionPlaced, InsertsAndEveryCopyLandOnEzdxfsWorldPoints)
{
    Import(QStringLiteral("extrusion"));
    const auto expected = Rows(QStringLiteral("extrusion"), QStringLiteral("INSERT"));
    const auto symbols = ObjectsOf<T_Symbol>();
    ASSERT_EQ(expected.size(), 21u);
    ASSERT_EQ(symbols.size(), expected.size());
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        const auto& r = expected[i];
        const T_Symbol* s = symbols[i];
        const std::string what = "insert " + std::to_string(i);
        ExpectAt(s->X, s->Y, r[0], r[1], what);
        EXPECT_NEAR(s->Height, r[2], 1e-9) << what;
        EXPECT_NEAR(AngleDifference(s->Angle, r[3]), 0, 1e-9) << what;
        EXPECT_EQ(s->ReScaleX < 0, r[4] == 1) << what;
    }
    // The block mirrored by its plane at (-600, 500) in it stands at
    // (600, 500) of the world.
    ExpectAt(symbols[0]->X, symbols[0]->Y, 600, 500, "mirrored");
    // Scales stay with their axes.
    EXPECT_DOUBLE_EQ(symbols[4]->ReScaleY, 2);
    EXPECT_DOUBLE_EQ(symbols[4]->ReScaleX, 3);
}

// GDAL reads the same inserts, copies, points and texts where the import
// puts them (it repeats copies that share a place, which are one symbol).
TEST_F(DxfExtrusionPlaced, GdalReadsTheSamePoints)
{
    if (!HaveProgram(QStringLiteral("ogr2ogr")))
        GTEST_SKIP() << "GDAL missing";
    for (const char* name : {"extrusion", "world_points"}) {
        FreeGlobalObjects();
        InitGlobalState();
        Import(QString::fromLatin1(name));
        std::vector<const T_Node*> ours;
        for (const T_Symbol* s : ObjectsOf<T_Symbol>())
            ours.push_back(s);
        for (const T_Free_Point* p : ObjectsOf<T_Free_Point>())
            ours.push_back(p);
        for (const T_Text* t : ObjectsOf<T_Text>())
            ours.push_back(t);
        const auto gdal = GdalPoints(Placed(QString::fromLatin1(name)));
        ASSERT_GE(gdal.size(), ours.size()) << name;
        ASSERT_GE(ours.size(), 4u) << name;
        for (const Point3D& g : gdal) {
            bool found = false;
            for (const T_Node* n : ours)
                found = found || (std::fabs(n->X - g.y) < 1e-6 && std::fabs(n->Y - g.x) < 1e-6);
            EXPECT_TRUE(found) << name << ": " << g.x << " " << g.y;
        }
    }
}

// POINT, MTEXT and MLINE hold world points whatever their extrusion; a
// WIPEOUT's frame comes of its clip points through its pixel vectors.
TEST_F(DxfWorldPoints, PointsTextsMultilinesAndWipeoutsStandWhereEzdxfHasThem)
{
    Import(QStringLiteral("world_points"));
    const QString name = QStringLiteral("world_points");
    const auto points = ObjectsOf<T_Free_Point>();
    const auto pointRows = Rows(name, QStringLiteral("POINT"));
    ASSERT_EQ(pointRows.size(), 2u);
    ASSERT_EQ(points.size(), pointRows.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        ExpectAt(points[i]->X, points[i]->Y, pointRows[i][0], pointRows[i][1], "point " + std::to_string(i));
        EXPECT_NEAR(points[i]->Height, pointRows[i][2], 1e-9);
    }
    const auto texts = ObjectsOf<T_Text>();
    const auto textRows = Rows(name, QStringLiteral("MTEXT"));
    ASSERT_EQ(textRows.size(), 2u);
    ASSERT_EQ(texts.size(), textRows.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        ExpectAt(texts[i]->X, texts[i]->Y, textRows[i][0], textRows[i][1], "mtext " + std::to_string(i));
    EXPECT_EQ(texts[1]->Text, QStringLiteral("Działka"));
    // The multi-line, then the two frames, each closed.
    const auto lines = ObjectsOf<T_Line>();
    auto rows = Rows(name, QStringLiteral("MLINE"));
    for (const auto& r : Rows(name, QStringLiteral("WIPEOUT")))
        rows.push_back(r);
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_EQ(lines.size(), rows.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t n = rows[i].size() / 2;
        const bool frame = i > 0;
        ASSERT_EQ(std::size_t(lines[i]->Count()), n + (frame ? 1 : 0)) << i;
        for (std::size_t k = 0; k < n; ++k) {
            const T_Real_Point p = lines[i]->GetPoint(int(k));
            ExpectAt(p.X, p.Y, rows[i][2 * k], rows[i][2 * k + 1], "line " + std::to_string(i), 1e-9);
        }
        if (frame) {
            EXPECT_EQ(lines[i]->GetPoint(0).X, lines[i]->GetPoint(int(n)).X);
            EXPECT_EQ(lines[i]->GetPoint(0).Y, lines[i]->GetPoint(int(n)).Y);
        }
    }
    // The frame of 0.15 m is 0.15 m wide.
    EXPECT_NEAR(std::fabs(lines[1]->GetPoint(1).Y - lines[1]->GetPoint(0).Y), 0.15, 1e-9);
}

// An ELLIPSE with start and end parameters is the arc between them: its
// ends are ezdxf's start and end points and every vertex lies on ezdxf's
// ellipse (seen from above) between them, the parameters running the way
// the extrusion says; the whole ellipse stays closed.
TEST_F(DxfEllipseArc, ArcsRunBetweenTheirParametersOnEzdxfsEllipse)
{
    Import(QStringLiteral("ellipse_arcs"));
    const auto rows = Rows(QStringLiteral("ellipse_arcs"), QStringLiteral("ELLIPSE"));
    const auto lines = ObjectsOf<T_Line>();
    ASSERT_EQ(rows.size(), 5u);
    ASSERT_EQ(lines.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        const T_Line* line = lines[i];
        const std::string what = "ellipse " + std::to_string(i);
        const double cx = r[0], cy = r[1], Mx = r[3], My = r[4], mx = r[6], my = r[7];
        const double start = r[9], end = r[10];
        const double sweep = end - start > 0 ? end - start : end - start + 2 * M_PI;
        const bool whole = std::fabs(sweep - 2 * M_PI) < 1e-12;
        ASSERT_GE(line->Count(), 3) << what;
        const T_Real_Point first = line->GetPoint(0), last = line->GetPoint(line->Count() - 1);
        ExpectAt(first.X, first.Y, r[11], r[12], what + " start");
        ExpectAt(last.X, last.Y, r[13], r[14], what + " end");
        EXPECT_EQ(whole, first.X == last.X && first.Y == last.Y) << what;
        const double det = Mx * my - My * mx;
        ASSERT_GT(std::fabs(det), 1e-6);
        for (int k = 0; k < line->Count(); ++k) {
            const T_Real_Point p = line->GetPoint(k);
            const double dx = p.Y - cx, dy = p.X - cy;
            // P - C = M cos t + m sin t, seen from above.
            const double c = (dx * my - dy * mx) / det, s = (Mx * dy - My * dx) / det;
            EXPECT_NEAR(c * c + s * s, 1, 1e-9) << what << " vertex " << k;
            double along = std::atan2(s, c) - start;
            along -= 2 * M_PI * std::floor(along / (2 * M_PI));
            if (along > 2 * M_PI - 1e-9)
                along = 0;
            EXPECT_LE(along, sweep + 1e-9) << what << " vertex " << k;
        }
    }
}

// "<>" in a dimension's text is the measured value as the conversion
// writes it; a text without it stays.
TEST_F(DxfDimensionMeasured, AngleBracketsBecomeTheMeasuredValue)
{
    Import(QStringLiteral("dimensions"));
    const QStringList expected = Texts(QStringLiteral("dimensions"), QStringLiteral("DIMENSION"));
    ASSERT_EQ(expected.size(), 4);
    EXPECT_EQ(expected[0], QStringLiteral("10.14 (2C)"));
    QStringList texts;
    for (const T_Text* t : ObjectsOf<T_Text>())
        texts << t->Text;
    EXPECT_EQ(texts, expected);
}

// An angular dimension of three points says its angle in place of "<>".
TEST_F(DxfDimensionMeasured, AnAngularDimensionSaysItsAngle)
{
    QTemporaryDir dir;
    const QString path = WriteFile(
        dir, QStringLiteral("k.dxf"),
        DxfText(EntitiesOnly({"0", "DIMENSION", "8", "0", "70", "5", "1", "<> (2C)", "10", "5", "20", "5", "11", "6",
                              "21", "6", "13", "10", "23", "0", "14", "0", "24", "10", "15", "0", "25", "0"})));
    ScriptedPrompt quiet;
    ImportUnder(quiet, path);
    const auto texts = ObjectsOf<T_Text>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->Text, QString::asprintf("%0.4f", RadiansToAngle(0, M_PI / 2)) + QStringLiteral(" (2C)"));
}

// Only a first boundary edge that is a circular arc gives an arc, turning
// as ezdxf turns it; an elliptical first edge, a polyline path and a path
// of lines give nothing, said.
TEST_F(DxfHatchEdge, OnlyACircularArcFirstEdgeGivesItsArc)
{
    Import(QStringLiteral("hatches"), Texts(QStringLiteral("hatches"), QStringLiteral("LEFTOUT")).value(0));
    const auto rows = Rows(QStringLiteral("hatches"), QStringLiteral("ARC"));
    const auto lines = ObjectsOf<T_Line>();
    ASSERT_EQ(rows.size(), 4u);
    ASSERT_EQ(lines.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        const T_Line* line = lines[i];
        const std::string what = "arc " + std::to_string(i);
        const double cx = r[0], cy = r[1], R = r[2];
        double nearMiddle = 1e300, nearOpposite = 1e300;
        for (int k = 0; k < line->Count(); ++k) {
            const T_Real_Point p = line->GetPoint(k);
            EXPECT_NEAR(std::hypot(p.Y - cx, p.X - cy), R, 1e-9) << what;
            nearMiddle = std::min(nearMiddle, std::hypot(p.Y - r[7], p.X - r[8]));
            nearOpposite = std::min(nearOpposite, std::hypot(p.Y - (2 * cx - r[7]), p.X - (2 * cy - r[8])));
        }
        // Its ends are the arc's, either way round.
        const T_Real_Point a = line->GetPoint(0), b = line->GetPoint(line->Count() - 1);
        const bool forward = std::hypot(a.Y - r[3], a.X - r[4]) < 1e-6;
        ExpectAt(forward ? a.X : b.X, forward ? a.Y : b.Y, r[3], r[4], what + " start", 1e-6);
        ExpectAt(forward ? b.X : a.X, forward ? b.Y : a.Y, r[5], r[6], what + " end", 1e-6);
        // It runs through the arc's middle, not the other way round.
        EXPECT_LT(nearMiddle, 0.1 * R) << what;
        if (i > 0) {
            EXPECT_GT(nearOpposite, R) << what;
        }
    }
    // No small circle round the 246 m ring's centre.
    for (const T_Line* line : lines)
        EXPECT_GT(std::hypot(line->GetPoint(0).Y - 5000, line->GetPoint(0).X - 6000), 300);
}

// The kinds the import leaves out are said after it with their counts, in
// the order met; what lies on the paper is not said.
TEST_F(DxfLeftOutSaid, KindsAndCountsAreSaidAfterTheImport)
{
    Import(QStringLiteral("left_out"), Texts(QStringLiteral("left_out"), QStringLiteral("LEFTOUT")).value(0));
    EXPECT_EQ(ObjectsOf<T_Line>().size(), 1u);
}

// A drawing of hatches alone is refused in one message that says it held
// hatches.
TEST_F(DxfLeftOutSaid, ADrawingOfHatchesAloneSaysItHeldThem)
{
    ScriptedPrompt prompt;
    prompt.ExpectMessage(QStringLiteral("pominięto: 3 HATCH."));
    ImportUnder(prompt, Placed(QStringLiteral("only_hatches")));
    ASSERT_EQ(prompt.Shown().size(), 1);
    EXPECT_TRUE(prompt.Shown()[0].contains(QStringLiteral("nie ma niczego, co można wczytać")));
    EXPECT_EQ(MapObjects->Count(), 0);
}

// Inline drawings: what is left out, or not, and what the message says.
TEST_F(DxfLeftOutSaid, EachKindLeftOutIsCounted)
{
    const QStringList line{"0", "LINE", "8", "0", "10", "0", "20", "0", "11", "1", "21", "1"};
    const QStringList trace{"0", "TRACE", "8", "0", "10", "0", "20", "0", "11", "1", "21", "0"};
    const QStringList paperTrace{"0", "TRACE", "8", "0", "67", "1", "10", "0", "20", "0"};
    const QStringList proxy{"0", "ACAD_PROXY_ENTITY", "10", "1", "20", "1"};
    // A WIPEOUT without its pixel vectors has no size.
    const QStringList wipeout{"0", "WIPEOUT", "8", "0", "10", "0", "20", "0", "91", "2",
                              "14", "-0.5", "24", "-0.5", "14", "0.5", "24", "0.5"};
    const QStringList diameter{"0", "DIMENSION", "8", "0", "70", "3", "10", "0", "20", "0", "15", "1", "25", "1"};
    // A damaged file may name any number of kinds: twenty are named.
    QStringList manyKinds = line;
    QStringList named;
    for (int k = 0; k < 22; ++k) {
        manyKinds << "0" << QStringLiteral("K%1").arg(k);
        if (k < 20)
            named << QStringLiteral("1 K%1").arg(k);
    }
    const QByteArray manySaid = (named.join(QStringLiteral(", ")) + QStringLiteral(", inne: 2")).toUtf8();
    const struct {
        const char* what;
        QStringList entities;
        const char* said; // empty: nothing
    } cases[] = {
        {"trace", line + trace + trace, "2 TRACE"},
        {"trace on the paper", line + paperTrace, ""},
        {"proxy, orphan vertex and sequence end", line + proxy + QStringList{"0", "VERTEX", "0", "SEQEND"},
         "1 ACAD_PROXY_ENTITY, 1 VERTEX"},
        {"wipeout without size", line + wipeout, "1 WIPEOUT"},
        {"diameter dimension", line + diameter + trace, "1 DIMENSION, 1 TRACE"},
        {"many kinds", manyKinds, manySaid.constData()},
    };
    QTemporaryDir tmp;
    for (const auto& c : cases) {
        FreeGlobalObjects();
        InitGlobalState();
        const QString path = WriteFile(tmp, QStringLiteral("t.dxf"), DxfText(EntitiesOnly(c.entities)));
        ScriptedPrompt prompt;
        if (*c.said)
            prompt.ExpectMessage(QStringLiteral("Rysunek %1 zawiera elementy, których import nie przenosi na mapę; "
                                                "pominięto: %2.")
                                     .arg(QDir::toNativeSeparators(path), QString::fromUtf8(c.said)));
        ImportUnder(prompt, path);
        EXPECT_EQ(ObjectsOf<T_Line>().size(), 1u) << c.what;
    }
}

// A grid of more copies than an INSERT places says the rest.
TEST_F(DxfLeftOutSaid, CopiesBeyondTheBoundAreSaid)
{
    const QString path = WriteFile(
        dir, QStringLiteral("g.dxf"),
        DxfText(EntitiesOnly({"0", "INSERT", "8", "0", "2", "X", "10", "0", "20", "0", "70", "200", "71", "200", "44",
                              "1", "45", "1"})));
    ScriptedPrompt prompt;
    prompt.ExpectMessage(QStringLiteral("pominięto: 30000 INSERT (kopie)."));
    ImportUnder(prompt, path);
    EXPECT_EQ(ObjectsOf<T_Symbol>().size(), 10000u);
}

// The map tool says the same on standard error.
TEST_F(DxfLeftOutSaid, TheMapToolSaysItToo)
{
    const auto run = RunTool({QStringLiteral("import-dxf"), Placed(QStringLiteral("left_out")),
                              dir.filePath(QStringLiteral("out.tvd"))});
    EXPECT_EQ(run.Code, 0) << run.Errors.toStdString();
    EXPECT_TRUE(run.Errors.contains(QStringLiteral("pominięto: ")
                                 + Texts(QStringLiteral("left_out"), QStringLiteral("LEFTOUT")).value(0)))
        << run.Errors.toStdString();
    const auto hatches = RunTool({QStringLiteral("import-dxf"), Placed(QStringLiteral("only_hatches")),
                                  dir.filePath(QStringLiteral("none.tvd"))});
    EXPECT_NE(hatches.Code, 0);
    EXPECT_TRUE(hatches.Errors.contains(QStringLiteral("pominięto: 3 HATCH"))) << hatches.Errors.toStdString();
}
