/*
 * Checks how a terrain model is built from points on the map, read back from drawn edge lines, and
 * used to mask lines inside an outline. Tests put free points and lines into the global
 * MapObjects, call the function under test and look at its result, the global Triangulation or the
 * map. Questions and messages meet a scripted prompt, so the expected ones are queued before the
 * call that raises them. The fixture installs the terrain model first, as masking is reached
 * through the document hooks.
 */
#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "geodesy/tin/TerrainMap.h"
#include "geodesy/tin/TerrainModel.h"
#include "geodesy/tin/Trian.h"
#include "platform/UserPrompt.h"
#include "support/TestSupport.h"

#include <memory>
#include <set>

namespace {

class TerrainModelTest : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        InstallTerrainModel();
        scoped = std::make_unique<ScopedPrompt>(prompt);
    }
    void TearDown() override
    {
        // Taken down in reverse order: the prompt guard goes before the terrain model and the
        // global state. prompt itself lives on, so its failures can still be read at the end.
        scoped.reset();
        UninstallTerrainModel();
        GlobalStateTest::TearDown();
        EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
    }
    T_Free_Point* Point(const QString& nr, double x, double y, double h, bool selected = false)
    {
        auto* p = new T_Free_Point(nr, x, y, h, QString(), 0, 0);
        p->Selected = selected;
        MapObjects->Add(p);
        return p;
    }
    T_Line* Line(std::initializer_list<std::pair<double, double>> v, float height = T_Line::NoHeight)
    {
        auto* l = new T_Line(0, 0, 0, 0, 0, 1.3);
        for (auto [x, y] : v)
            l->AddPoint(x, y);
        l->ContourHeight = height;
        l->SetExtends();
        MapObjects->Add(l);
        return l;
    }
    // Declared before scoped, so it is destroyed after the guard that was made from it.
    ScriptedPrompt prompt;
    std::unique_ptr<ScopedPrompt> scoped;
};

} // namespace

TEST_F(TerrainModelTest, BuildAsksAboutZeroHeightAndMergesSamePlace)
{
    std::vector<const T_Free_Point*> pts = {Point("1", 0, 0, 10), Point("2", 0, 10, 0), Point("3", 10, 0, 12),
                                            Point("4", 10, 10, 0), Point("5", 0, 0, 11), Point("6", 5, 5, 11)};
    // No keeps point 2 with its height 0, Yes leaves out point 4, and the (1) stands for point 5,
    // which shares the place of point 1. That leaves points 1, 2, 3 and 6.
    prompt.ExpectYesNoCancel(QStringLiteral("Punkt 2 ma wysokość 0, pominąć go ?"), UserPrompt::Answer::No)
        .ExpectYesNoCancel(QStringLiteral("Punkt 4 ma wysokość 0"), UserPrompt::Answer::Yes)
        .ExpectMessage(QStringLiteral("(1)"));
    ASSERT_EQ(BuildTerrainModelFrom(pts, false), TBuildResult::Built);
    ASSERT_EQ(Triangulation->Punkty.size(), 4u);
    EXPECT_EQ(Triangulation->Punkty[0].z, 10); // the first height kept
    // Point 6 at (5, 5) lies on the line from point 2 to point 3, so it halves the one large
    // triangle instead of making three.
    EXPECT_EQ(Triangulation->Trojkaty.size(), 2u);
    // Abort: the points so far, no triangles.
    prompt.ExpectYesNoCancel(QStringLiteral("Punkt 2"), UserPrompt::Answer::Cancel);
    EXPECT_EQ(BuildTerrainModelFrom(pts, false), TBuildResult::Aborted);
    EXPECT_EQ(Triangulation->Punkty.size(), 1u);
    EXPECT_TRUE(Triangulation->Trojkaty.empty());
    // Nothing left, and points on one line.
    prompt.ExpectMessage(QStringLiteral("Musi być co najmniej jeden punkt"));
    // With true, points of height 0 are left out without a question; both given here have height
    // 0, so none remain.
    EXPECT_EQ(BuildTerrainModelFrom({pts[1], pts[3]}, true), TBuildResult::NoPoints);
    prompt.ExpectMessage(QStringLiteral("prostej"));
    // Points 1 and 3 both have y 0, so the set has no extent in y.
    EXPECT_EQ(BuildTerrainModelFrom({pts[0], pts[2]}, true), TBuildResult::NoExtent);
    EXPECT_TRUE(Triangulation->Trojkaty.empty());
}

TEST_F(TerrainModelTest, SelectedAndNamedPoints)
{
    Point("7", 0, 0, 1, true);
    Point("8", 0, 5, 1);
    Point("9", 5, 0, 1, true);
    EXPECT_TRUE(HasSelectedFreePoint());
    const auto sel = SelectedFreePoints();
    ASSERT_EQ(sel.size(), 2u);
    // Selected points come in map order. Named ones, below, come in the order asked for, and a
    // name with no point is left out without a gap.
    EXPECT_EQ(sel[1]->Number, QStringLiteral("9"));
    const auto named = FreePointsNamed({QStringLiteral("9"), QStringLiteral("none"), QStringLiteral("8")});
    ASSERT_EQ(named.size(), 2u);
    EXPECT_EQ(named[0]->Number, QStringLiteral("9"));
    EXPECT_EQ(named[1]->Number, QStringLiteral("8"));
}

// The companion program's model: points of non-zero height, edges drawn as
// lines of contour height 1.
TEST_F(TerrainModelTest, DtmImport)
{
    Point("1", 0, 0, 5);
    Point("2", 0, 10, -3);
    Point("3", 10, 0, 0); // not loaded
    Point("4", 10, 10, 7);
    Point("5", 20, 20, 7); // linked to one neighbour only
    Line({{0, 0}, {0, 10}}, 1);
    Line({{0.00005, 10}, {10, 10}}, 1); // within 1e-4
    Line({{10, 10}, {0, 0}}, 1);
    Line({{10, 10}, {20, 20}}, 1);
    Line({{0, 0}}, 1);                 // one vertex: no edge
    Line({{0, 0}, {20, 20}}, 2);       // not an edge line
    LoadDtmPoints();
    ASSERT_EQ(Triangulation->Punkty.size(), 4u);
    // Point 2 has height -3 and comes in as 1e-8, not dropped like the zero height of point 3.
    EXPECT_EQ(Triangulation->Punkty[1].z, 1e-8);
    RebuildDtmTriangles();
    ASSERT_EQ(Triangulation->Trojkaty.size(), 1u);
    // Point 3 was not loaded, so indexes 0, 1 and 2 stand for points 1, 2 and 4, whose three edges
    // close a ring.
    EXPECT_EQ(Triangulation->Trojkaty[0], (TTriangle{0, 1, 2}));
}

// Masking: the parts of other lines inside the outline go, as one undo step.
TEST_F(TerrainModelTest, MaskLinesInside)
{
    Line({{-10, 5}, {20, 5}});
    Line({{2, 2}, {3, 3}}); // wholly inside
    Line({{30, 30}, {40, 40}}); // outside
    T_Line outline(0, 0, 0, 0, 0, 1.3);
    for (auto [x, y] : {std::pair{0.0, 0.0}, {0.0, 10.0}, {10.0, 10.0}, {10.0, 0.0}, {0.0, 0.0}})
        outline.AddPoint(x, y);
    ASSERT_TRUE(DocumentHooks().MaskLinesInside);
    UndoList->BeginUndo();
    DocumentHooks().MaskLinesInside(outline);
    UndoList->EndUndo();
    // The outside line and the two outer pieces of the crossing line.
    ASSERT_EQ(MapObjects->Count(), 3);
    std::set<double> ends;
    for (int i = 0; i < MapObjects->Count(); ++i) {
        auto* l = dynamic_cast<T_Line*>(MapObjects->GetItems(i));
        ASSERT_TRUE(l);
        for (int k = 0; k < l->Count(); ++k) {
            const double x = l->GetPoint(k).X;
            if (x != 30 && x != 40) {
                // The cuts lie at x 0 and 10; the millimetre at both ends allows for rounding
                // there.
                EXPECT_FALSE(x > 0.001 && x < 9.999);
            }
        }
        ends.insert(l->GetPoint(0).X);
    }
    EXPECT_FALSE(ends.count(2));
    // Undo brings back the crossing line and the one inside.
    UndoList->Undo();
    // The count is 3 before and after the undo, so the starting x values below are what tell the
    // restored lines from the cut pieces.
    ASSERT_EQ(MapObjects->Count(), 3);
    std::set<double> starts;
    for (int i = 0; i < MapObjects->Count(); ++i)
        starts.insert(dynamic_cast<T_Line*>(MapObjects->GetItems(i))->GetPoint(0).X);
    EXPECT_EQ(starts, (std::set<double>{-10, 2, 30}));
}

// A point set no survey spans: refused with the message before any
// triangle is made; the map's points stay as they were.
TEST_F(TerrainModelTest, BuildRefusesPointsBeyondASurvey)
{
    // The first three points are only millimetres apart, while y of the fourth is -2e12 m, far
    // past the 1e8 m (100 000 km) the message allows.
    const std::vector<const T_Free_Point*> pts = {Point("1", 5800000, 7400000, 10), Point("2", 5800000.001, 7400000, 11),
                                                  Point("3", 5800000, 7400000.002, 12),
                                                  Point("4", 5800000.003, -2e12, 13)};
    prompt.ExpectMessage(QStringLiteral("Punkty nie mieszczą się w obszarze pomiaru (współrzędne do 100 000 km, "
                                        "rozpiętość od 1 mm do 1000 km) - nie można utworzyć modelu terenu"));
    EXPECT_EQ(BuildTerrainModelFrom(pts, true), TBuildResult::OutOfRange);
    EXPECT_TRUE(Triangulation->Trojkaty.empty());
    ASSERT_EQ(MapObjects->Count(), 4);
    EXPECT_EQ(static_cast<T_Free_Point*>(MapObjects->GetItems(3))->Y, -2e12);
    EXPECT_EQ(static_cast<T_Free_Point*>(MapObjects->GetItems(1))->X, 5800000.001);
}
