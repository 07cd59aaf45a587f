#include "document/Globals.h"
#include "document/objects/Tarc.h"
#include "document/objects/Tline.h"
#include "document/objects/Tmemo.h"
#include "document/objects/Tole.h"
#include "document/Tobjlist.h"
#include "document/Transform.h"
#include "document/objects/Trtf.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "platform/UserPrompt.h"
#include "support/TestSupport.h"

#include "document/TestNode.h"

#include <cmath>
#include <memory>
#include <random>

namespace {

class TransformTest : public GlobalStateTest {};

// The vertices of a line in terrain coordinates.
std::vector<std::pair<double, double>> Absolute(const T_Line& line)
{
    std::vector<std::pair<double, double>> out;
    for (const T_Line_Point& p : line.Vertices())
        out.emplace_back(line.X + p.x, line.Y + p.y);
    return out;
}

std::unique_ptr<T_Line> MakeLine(double x0, double y0, std::initializer_list<std::pair<double, double>> points)
{
    auto line = std::make_unique<T_Line>(x0, y0, 0, 0, 0, 1.3);
    for (const auto& [x, y] : points)
        line->AddPoint(x, y);
    line->SetExtends();
    return line;
}

} // namespace

// Quarter turns about a centre, in the map's sense: north up, east to the
// right, a positive angle counter-clockwise. A point east of the centre
// goes north, one north goes west.
TEST_F(TransformTest, RotatePointTurnsCounterClockwiseOnTheMap)
{
    struct Case {
        double x, y, angle, cx, cy, ex, ey;
    };
    const double q = M_PI / 2;
    const Case cases[] = {
        {100, 210, q, 100, 200, 110, 200},   // east of the centre -> north
        {110, 200, q, 100, 200, 100, 190},   // north -> west
        {100, 190, q, 100, 200, 90, 200},    // west -> south
        {100, 210, -q, 100, 200, 90, 200},   // east -> south
        {100, 210, 2 * q, 100, 200, 100, 190}, // half turn
        {100, 200, 1.234, 100, 200, 100, 200}, // the centre stays
    };
    for (const Case& c : cases) {
        double x = c.x, y = c.y;
        RotatePoint(x, y, c.angle, c.cx, c.cy);
        EXPECT_NEAR(x, c.ex, 1e-9) << c.x << "," << c.y << " by " << c.angle;
        EXPECT_NEAR(y, c.ey, 1e-9) << c.x << "," << c.y << " by " << c.angle;
    }
}

// Rotating by a and then by -a gives every vertex, origin and leader
// point back within 1e-9, at coordinates of the size survey maps have
// (below 2^22 m a double carries them to about 5e-10).
TEST_F(TransformTest, RotateThenRotateBackReturnsEveryVertex)
{
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> coord(-500, 500);
    for (double a : {0.3, 1.0, -2.5, 3.14159, 1e-7}) {
        SCOPED_TRACE(a);
        auto line = std::make_unique<T_Line>(512000.5, 4112000.25, 0, 0, 0, 1.3);
        for (int i = 0; i < 200; ++i)
            line->AddPoint(512000.5 + coord(rng), 4112000.25 + coord(rng));
        line->SetExtends();
        TFont f;
        f.Size = 10;
        auto text = std::make_unique<T_Text>(512100, 4112200, 15, HideBackgroundOff, f, QStringLiteral("t"), 0, 0);
        text->xo = 512110;
        text->yo = 4112190;
        auto point = std::make_unique<T_Test_Node>(QStringLiteral("p"), 511950, 4112300);
        const auto before = Absolute(*line);
        const std::vector<T_Node*> list = {line.get(), text.get(), point.get()};

        RotateObjects(list, false, true, a, 512000, 4112000);
        RotateObjects(list, false, true, -a, 512000, 4112000);

        const auto after = Absolute(*line);
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_NEAR(after[i].first, before[i].first, 1e-9) << i;
            EXPECT_NEAR(after[i].second, before[i].second, 1e-9) << i;
        }
        EXPECT_NEAR(text->X, 512100, 1e-9);
        EXPECT_NEAR(text->Y, 4112200, 1e-9);
        EXPECT_NEAR(text->xo, 512110, 1e-9);
        EXPECT_NEAR(text->yo, 4112190, 1e-9);
        EXPECT_NEAR(text->Angle, 15, 1e-9);
        EXPECT_NEAR(point->X, 511950, 1e-9);
        EXPECT_NEAR(point->Y, 4112300, 1e-9);
    }
}

// A turned line keeps absolute vertices around an origin of 0, 0, with
// extents that follow; horizontal texts stay horizontal unless asked.
TEST_F(TransformTest, RotateObjectsLinesAbsoluteAndTextAngles)
{
    auto line = MakeLine(100, 200, {{100, 200}, {100, 210}});
    TFont f;
    auto flat = std::make_unique<T_Text>(100, 210, 0, HideBackgroundOff, f, QStringLiteral("a"), 0, 0);
    auto slanted = std::make_unique<T_Text>(100, 210, 10, HideBackgroundOff, f, QStringLiteral("b"), 0, 0);
    auto memo = std::make_unique<T_Memo>(QStringList{QStringLiteral("m")}, 100, 210, 0, HideBackgroundOff, f, 0, 0);
    RotateObjects({line.get(), flat.get(), slanted.get(), memo.get()}, false, false, M_PI / 2, 100, 200);

    EXPECT_EQ(line->X, 0);
    EXPECT_EQ(line->Y, 0);
    const auto v = Absolute(*line);
    EXPECT_NEAR(v[0].first, 100, 1e-9);
    EXPECT_NEAR(v[0].second, 200, 1e-9);
    EXPECT_NEAR(v[1].first, 110, 1e-9);
    EXPECT_NEAR(v[1].second, 200, 1e-9);
    double minx = 1e37, miny = 1e37, maxx = -1e37, maxy = -1e37;
    line->GetMax(minx, miny, maxx, maxy);
    EXPECT_NEAR(minx, 100, 1e-9);
    EXPECT_NEAR(maxx, 110, 1e-9);
    EXPECT_NEAR(miny, 200, 1e-9);
    EXPECT_NEAR(maxy, 200, 1e-9);

    EXPECT_EQ(flat->Angle, 0);
    EXPECT_NEAR(slanted->Angle, 100, 1e-6);
    EXPECT_EQ(memo->Angle, 0);
    EXPECT_NEAR(flat->X, 110, 1e-9);
    EXPECT_NEAR(flat->Y, 200, 1e-9);

    RotateObjects({flat.get(), memo.get()}, false, true, M_PI / 2, 100, 200);
    EXPECT_NEAR(flat->Angle, 90, 1e-6);
    EXPECT_NEAR(memo->Angle, 90, 1e-6);
}

// Translation moves origins and leader points, never the relative
// vertices; scaling acts about 0, 0 on vertices, leaders and (when asked)
// font sizes rounded to whole sizes.
TEST_F(TransformTest, TranslateAndScale)
{
    auto line = MakeLine(10, 20, {{10, 20}, {14, 26}});
    TFont f;
    f.Size = 10;
    auto text = std::make_unique<T_Text>(5, 5, 0, HideBackgroundOff, f, QStringLiteral("a"), 0, 0);
    text->xo = 6;
    text->yo = 7;
    auto bare = std::make_unique<T_Text>(1, 1, 0, HideBackgroundOff, f, QStringLiteral("b"), 0, 0);
    const std::vector<T_Node*> list = {line.get(), text.get(), bare.get()};

    TranslateObjects(list, false, 100, -50);
    EXPECT_EQ(line->X, 110);
    EXPECT_EQ(line->Y, -30);
    EXPECT_EQ(line->Vertex(1).x, 4);
    EXPECT_EQ(line->Vertex(1).y, 6);
    EXPECT_EQ(text->xo, 106);
    EXPECT_EQ(text->yo, -43);
    EXPECT_FALSE(bare->MaOdnosnik());

    ScaleObjects(list, false, true, 1.25, 2);
    const auto v = Absolute(*line);
    EXPECT_DOUBLE_EQ(v[1].first, 114 * 1.25);
    EXPECT_DOUBLE_EQ(v[1].second, -24 * 2.0);
    EXPECT_DOUBLE_EQ(text->xo, 106 * 1.25);
    EXPECT_DOUBLE_EQ(text->yo, -43 * 2.0);
    EXPECT_EQ(text->Font.Size, 12); // 12.5 to the even neighbour
    EXPECT_FALSE(bare->MaOdnosnik());

    ScaleObjects({text.get()}, false, false, 3, 3);
    EXPECT_EQ(text->Font.Size, 12);
}

// With undo recording the whole change is one step that undo reverses.
TEST_F(TransformTest, RecordedTransformUndoesAsOneStep)
{
    auto* line = MakeLine(10, 20, {{10, 20}, {14, 26}}).release();
    auto* point = new T_Test_Node(QStringLiteral("p"), 3, 4);
    MapObjects->Add(line);
    MapObjects->Add(point);
    UndoList->Clear();

    std::vector<T_Node*> list(MapObjects->begin(), MapObjects->end());
    UndoList->BeginUndo();
    RotateObjects(list, true, true, 0.7, 0, 0);
    UndoList->EndUndo();
    UndoList->Undo();

    ASSERT_EQ(MapObjects->Count(), 2);
    for (const T_Node* node : *MapObjects) {
        if (const auto* l = dynamic_cast<const T_Line*>(node)) {
            const auto v = Absolute(*l);
            EXPECT_DOUBLE_EQ(v[1].first, 14);
            EXPECT_DOUBLE_EQ(v[1].second, 26);
        } else {
            EXPECT_EQ(node->X, 3);
            EXPECT_EQ(node->Y, 4);
        }
    }
}

// Objects that only move are announced once, and only when recording.
TEST_F(TransformTest, RasterLikeObjectsWarnOnceWhenRecorded)
{
    auto ole = std::make_unique<T_Test_Node>(QStringLiteral("o"), 10, 0, 0, clBlack, otOle);
    auto rtf = std::make_unique<T_Test_Node>(QStringLiteral("r"), 0, 10, 0, clBlack, otRtf);
    ScriptedPrompt prompt;
    prompt.ExpectMessage(QStringLiteral("Rastry i dokumenty wstawiane OLE nie będą obrócone"));
    {
        ScopedPrompt scoped(prompt);
        RotateObjects({ole.get(), rtf.get()}, false, true, M_PI / 2, 0, 0);
        UndoList->BeginUndo();
        RotateObjects({ole.get(), rtf.get()}, true, true, -M_PI / 2, 0, 0);
        UndoList->EndUndo();
    }
    EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(prompt.Done());
    EXPECT_NEAR(ole->X, 10, 1e-9);
    EXPECT_NEAR(ole->Y, 0, 1e-9);
}

// A class that registers its own geometry gets it transformed.
TEST_F(TransformTest, RegisteredClassGeometryFollows)
{
    struct Sized : T_Test_Node {
        using T_Test_Node::T_Test_Node;
        double W = 2, H = 3, Turn = 0;
    };
    const int tag = 99;
    T_Transform_Ops ops;
    ops.Scale = [](T_Node& n, double fx, double fy) {
        auto& s = static_cast<Sized&>(n);
        s.W *= fx;
        s.H *= fy;
    };
    ops.Rotate = [](T_Node& n, double a, double, double) { static_cast<Sized&>(n).Turn += a; };
    RegisterTransformOps(tag, ops);
    Sized s(QStringLiteral("s"), 1, 1, 0, clBlack, tag);
    ScaleObjects({&s}, false, false, 2, 5);
    RotateObjects({&s}, false, true, 0.5, 0, 0);
    RegisterTransformOps(tag, T_Transform_Ops{});
    EXPECT_EQ(s.W, 4);
    EXPECT_EQ(s.H, 15);
    EXPECT_EQ(s.Turn, 0.5);
}

// Arcs, OLE documents and notes bring their own geometry: an arc's box
// stays upright around its turned centre while its end points turn, and
// scaling reaches every relative coordinate; documents scale their size
// and only move when turned.
TEST_F(TransformTest, ArcsAndDocumentsFollowTheirGeometry)
{
    // A half circle of radius 5 about (10, 0): box corners and the two ends
    // relative to an origin of (1, 2).
    T_Arc arc(4, -7, 14, 3, 14, -2, 4, -2, 1.3, 0, 0, clBlack);
    arc.X = 1;
    arc.Y = 2;
    T_Ole ole(10, 0, 4, 6, nullptr, 0);
    T_Rtf rtf(0, 10, 4, 6, nullptr, 0);

    ScaleObjects({&arc, &ole, &rtf}, false, false, 2, 3);
    EXPECT_EQ(arc.X, 2);
    EXPECT_EQ(arc.Y, 6);
    EXPECT_EQ(arc.X1, 8);
    EXPECT_EQ(arc.Y1, -21);
    EXPECT_EQ(arc.X4, 8);
    EXPECT_EQ(arc.Y4, -6);
    EXPECT_EQ(ole.Wys, 8);
    EXPECT_EQ(ole.Szer, 18);
    EXPECT_EQ(rtf.Wys, 8);
    EXPECT_EQ(rtf.Szer, 18);

    // A quarter turn about the terrain origin: north goes west.
    T_Arc q(4, -7, 14, 3, 14, -2, 4, -2, 1.3, 0, 0, clBlack);
    q.X = 1;
    q.Y = 2;
    RotateObjects({&q, &ole}, false, true, M_PI / 2, 0, 0);
    EXPECT_EQ(q.X, 0);
    EXPECT_EQ(q.Y, 0);
    // The centre (10, 0) goes to (0, -10); the box keeps its 10 by 10 shape.
    EXPECT_NEAR((q.X1 + q.X2) / 2, 0, 1e-9);
    EXPECT_NEAR((q.Y1 + q.Y2) / 2, -10, 1e-9);
    EXPECT_NEAR(q.X2 - q.X1, 10, 1e-9);
    EXPECT_NEAR(q.Y2 - q.Y1, 10, 1e-9);
    // The start (15, 0) goes to (0, -15), the end (5, 0) to (0, -5).
    EXPECT_NEAR(q.X3, 0, 1e-9);
    EXPECT_NEAR(q.Y3, -15, 1e-9);
    EXPECT_NEAR(q.X4, 0, 1e-9);
    EXPECT_NEAR(q.Y4, -5, 1e-9);
    // The document's origin turns, its size stays.
    EXPECT_NEAR(ole.X, 0, 1e-9);
    EXPECT_NEAR(ole.Y, -20, 1e-9);
    EXPECT_EQ(ole.Wys, 8);
    EXPECT_EQ(ole.Szer, 18);
}

// Symbols carry their own size and turn: a scaling multiplies the rescale
// factors, a turn adds to the angle (radians) while the insertion point
// turns about the centre.
TEST_F(TransformTest, SymbolsScaleTheirFactorsAndTurnTheirAngle)
{
    struct Case {
        double rx, ry, angle;   // before
        double fx, fy, turn;    // scaled by (fx, fy), then turned about (0, 0)
        double erx, ery, eangle, ex, ey;
    };
    const double q = M_PI / 2;
    const Case cases[] = {
        {1, 1, 0, 2, 3, q, 2, 3, q, 30, -20},          // origin (10, 10) -> (20, 30) -> (30, -20)
        {1.5, 0.5, 0.25, 2, 3, 0, 3, 1.5, 0.25, 20, 30},
        {1, 1, 1, 1, 1, -q, 1, 1, 1 - q, -10, 10},
    };
    for (const Case& c : cases) {
        T_Symbol s(QStringLiteral("7"), 10, 10, c.angle, 101.5, QStringLiteral("BLOK"), 0, clBlack);
        s.ReScaleX = c.rx;
        s.ReScaleY = c.ry;
        ScaleObjects({&s}, false, true, c.fx, c.fy);
        RotateObjects({&s}, false, true, c.turn, 0, 0);
        EXPECT_DOUBLE_EQ(s.ReScaleX, c.erx);
        EXPECT_DOUBLE_EQ(s.ReScaleY, c.ery);
        EXPECT_NEAR(s.Angle, c.eangle, 1e-12);
        EXPECT_NEAR(s.X, c.ex, 1e-9);
        EXPECT_NEAR(s.Y, c.ey, 1e-9);
        EXPECT_EQ(s.Height, 101.5);
    }
}
