/*
 * Tests the closure, self-crossing, small-angle and adjacency checks. The interactive ones run on
 * lines placed in the global MapObjects, with the user's answers scripted beforehand in the order
 * the questions must come. Afterwards the tests look at the lines, the hint text, the undo result
 * and whether colours and selection are back to normal. The geometric searches are also called
 * directly on small hand-made cases, and on long or random input their results are compared with
 * the plain loops.
 */
#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/objects/Tfreept.h"
#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "geodesy/topology/LineChecks.h"
#include "geodesy/topology/Sides.h"
#include "geodesy/topology/TopologyChecks.h"
#include "platform/UserPrompt.h"
#include "support/TestSupport.h"
#include "geodesy/topology/PlainLoops.h"
#include "support/PlaneXY.h"

#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <vector>

namespace {

using A = UserPrompt::Answer;

// Colour given to the objects the tests put on the map, so a highlight left behind by a check
// shows up as a different colour.
constexpr TColor Red = RGBColor(255, 0, 0);

// The loop adds the first point as well, although the constructor already got its coordinates; the
// vertex counts expected in the tests rely on this. The returned pointer is for looking at the
// line while it is on the map, not for deleting it.
T_Line* AddLine(const std::vector<XY>& pts, TColor color = Red)
{
    auto* l = new T_Line(pts.front().x, pts.front().y, 0, color, 0, 1.3);
    for (const XY& p : pts)
        l->AddPoint(p.x, p.y);
    MapObjects->Add(l);
    return l;
}

std::vector<XY> Vertices(const T_Line& l)
{
    std::vector<XY> v;
    for (int i = 0; i < l.Count(); ++i)
        v.push_back({l.GetPoint(i).X, l.GetPoint(i).Y});
    return v;
}

// Order and starting vertex matter: the same ring begun at another corner is not equal. The
// tolerance applies to x and y separately.
bool SameVertices(const std::vector<XY>& a, const std::vector<XY>& b, double tol = 1e-9)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::fabs(a[i].x - b[i].x) > tol || std::fabs(a[i].y - b[i].y) > tol)
            return false;
    return true;
}

// Fixture that puts a scripted prompt in place of the user and catches the hint text. The order in
// TearDown matters: the hook holds this fixture's address, so it is cleared while the fixture
// still exists, and the prompt is examined after its scope has ended but before the base class
// cleans up.
class TopologyTest : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        scoped = std::make_unique<ScopedPrompt>(prompt);
        DocumentHooks().HintPanelText = [this](const QString& t) { hint = t; };
        // Start with an empty undo list, so that a later Undo() can only take back what the test
        // itself did.
        UndoList->Clear();
    }
    void TearDown() override
    {
        DocumentHooks().HintPanelText = nullptr;
        scoped.reset();
        EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(prompt.Done());
        GlobalStateTest::TearDown();
    }
    // Run after a check to see that it has put back the colour and selection of the objects it
    // showed to the user, whichever way the walk ended.
    void ExpectPlainColours()
    {
        for (T_Node* n : *MapObjects) {
            EXPECT_EQ(n->PColor, Red);
            EXPECT_FALSE(n->Selected);
        }
    }
    ScriptedPrompt prompt;
    // Declared after prompt, so it is destroyed first and never outlives the object it was built
    // on.
    std::unique_ptr<ScopedPrompt> scoped;
    QString hint;
};

} // namespace

// --- Closure ----------------------------------------------------------------

TEST_F(TopologyTest, TopologyClosureOffersPullCloseOrCutByTheGap)
{
    // The walk goes from the last line to the first.
    T_Line* cut = AddLine({{0, -1}, {0, 10}, {10, 10}, {10, 0}, {-1, 0}});
    // A gap of exactly 0.1.
    T_Line* wide = AddLine({{100, 0.1}, {100, 10}, {110, 10}, {110, 0}, {100, 0}});
    // The ends are 0.05 apart, below the 0.1 of the line above, so the end is pulled in and the
    // count stays at 5. The wider gap gets an extra closing vertex instead, going from 5 to 6.
    T_Line* pull = AddLine({{200, 0}, {200, 10}, {210, 10}, {210, 0}, {200.05, 0}});
    T_Line* closed = AddLine(Square(300, 0, 10));
    (void)closed;
    // The questions come in reverse order of adding: pull, wide, cut. The closed square, added
    // last and so visited first, must raise none. The first two texts stop at the bracket, leaving
    // the number that follows open.
    prompt.ExpectYesNoAbort(QStringLiteral("Ta linia jest lekko niedomknięta, dociągnąć ("), A::Yes)
        .ExpectYesNoAbort(QStringLiteral("Ta linia jest niedomknięta, dodać zamykający bok ("), A::Yes)
        .ExpectYesNoAbort(QStringLiteral("Krańce tej linii przecinają się, obciąć zbędne końcówki?"), A::Yes)
        .ExpectMessage(QStringLiteral("Koniec kontroli"));
    // Cleared first, so that the check itself has to set it.
    MapModified = false;
    CheckLineClosure();
    EXPECT_TRUE(MapModified);
    EXPECT_TRUE(pull->Closed());
    EXPECT_EQ(pull->Count(), 5);
    EXPECT_TRUE(wide->Closed());
    EXPECT_EQ(wide->Count(), 6);
    EXPECT_TRUE(cut->Closed());
    // The first side runs along x = 0 and the last along y = 0, so they cross at (0, 0). Both
    // tails of length 1 are cut back to that point, which becomes the first and last vertex.
    EXPECT_TRUE(SameVertices(Vertices(*cut), {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, 1e-9));
    ExpectPlainColours();
}

TEST_F(TopologyTest, TopologyClosureNumbersInTheQuestionAndAbortStops)
{
    // These points lie on the ends of the line called second, which starts at 7 and finishes at 9.
    // The closing side runs from the last vertex to the first, hence (9-7) in the question. The
    // other line has no points at its ends and gives (-).
    MapObjects->Add(new T_Free_Point(QStringLiteral("7"), 0, 0, 0, QString(), 0, Red));
    MapObjects->Add(new T_Free_Point(QStringLiteral("9"), 20, 0, 0, QString(), 0, Red));
    T_Line* second = AddLine({{0, 0}, {0, 10}, {10, 10}, {20, 0}});
    T_Line* first = AddLine({{100, 0}, {100, 10}, {110, 10}, {120, 0}});
    (void)first;
    prompt.ExpectYesNoAbort(QStringLiteral("(-)?"), A::No)
        .ExpectYesNoAbort(QStringLiteral("Ta linia jest niedomknięta, dodać zamykający bok (9-7)?"), A::Abort)
        .ExpectMessage(QStringLiteral("Koniec kontroli"));
    // The line named first was added last, so it is asked about first. Both stay open, one by No
    // and one by Abort, which leaves them both for the second run below.
    CheckLineClosure();
    EXPECT_FALSE(second->Closed());
    ExpectPlainColours();

    // Abort on the first line asked: the others are not asked.
    prompt.ExpectYesNoAbort(QStringLiteral("niedomknięta"), A::Abort).ExpectMessage(QStringLiteral("Koniec kontroli"));
    CheckLineClosure();
}

TEST_F(TopologyTest, TopologyClosureAsksAboutSegmentsOnceAndOneUndoRestoresAll)
{
    MapObjects->Add(new T_Free_Point(QStringLiteral("1"), 50, 0, 0, QString(), 0, Red));
    MapObjects->Add(new T_Free_Point(QStringLiteral("2"), 50, 5, 0, QString(), 0, Red));
    T_Line* open = AddLine({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0.05, 0}});
    const std::vector<XY> openBefore = Vertices(*open);
    T_Line* keep = AddLine({{60, 0}, {60, 5}});
    // A line with a single vertex: the script holds no question for it, so it must be passed over
    // in silence.
    T_Line* single = AddLine({{70, 0}});
    T_Line* gone = AddLine({{50, 0}, {50, 5}});
    (void)single;
    const int count = MapObjects->Count();
    // The general question about segments comes once, before the walk. Then, from the last line
    // back, gone is deleted, keep is refused and open has its 0.05 gap pulled shut.
    prompt.ExpectYesNo(QStringLiteral("Czy chcesz kontrolować także odcinki?"), true)
        .ExpectYesNoAbort(QStringLiteral("Ta linia jest odcinkiem (1-2), usunąć ją?"), A::Yes)
        .ExpectYesNoAbort(QStringLiteral("Ta linia jest odcinkiem (-), usunąć ją?"), A::No)
        .ExpectYesNoAbort(QStringLiteral("lekko niedomknięta"), A::Yes)
        .ExpectMessage(QStringLiteral("Koniec kontroli"));
    CheckLineClosure();
    EXPECT_EQ(MapObjects->Count(), count - 1);
    // The pointer is only compared, never followed, since the line has left the map by now.
    EXPECT_TRUE(std::find(MapObjects->begin(), MapObjects->end(), gone) == MapObjects->end());
    EXPECT_TRUE(open->Closed());
    ExpectPlainColours();

    // A single Undo must bring back both the deleted segment and the moved end vertex. The lines
    // are then looked up by their vertices, because the old pointers need not belong to the
    // restored objects.
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), count);
    bool sawSegment = false, sawOpen = false;
    for (T_Node* n : *MapObjects) {
        EXPECT_EQ(n->PColor, Red);
        EXPECT_FALSE(n->Selected);
        if (n->TypeTag() != otLine)
            continue;
        const auto& l = static_cast<const T_Line&>(*n);
        if (SameVertices(Vertices(l), {{50, 0}, {50, 5}}))
            sawSegment = true;
        if (SameVertices(Vertices(l), openBefore))
            sawOpen = true;
    }
    EXPECT_TRUE(sawSegment);
    EXPECT_TRUE(sawOpen);
    (void)keep;

    // Segments refused: asked once, then none of them is asked about.
    MapObjects->RemoveList();
    AddLine({{0, 0}, {0, 5}});
    AddLine({{10, 0}, {10, 5}});
    prompt.ExpectYesNo(QStringLiteral("Czy chcesz kontrolować także odcinki?"), false)
        .ExpectMessage(QStringLiteral("Koniec kontroli"));
    CheckLineClosure();
}

TEST_F(TopologyTest, TopologyClosureOfClosedLinesOnlyEndsAtOnce)
{
    AddLine(Square(0, 0, 10));
    MapModified = false;
    prompt.ExpectMessage(QStringLiteral("Koniec kontroli"));
    CheckLineClosure();
    // The flag is set even though no line was changed.
    EXPECT_TRUE(MapModified);
}

// --- Crossings and angles ------------------------------------------------------

TEST_F(TopologyTest, TopologyCrossingSidesOfOneLine)
{
    // The two cases with a side ending near x = 0 bracket the tolerance: an end 0.0015 away counts
    // as a crossing, one 0.01 away does not. The closed square shows that the sides meeting at the
    // closing vertex are not taken for a crossing.
    const struct {
        const char* name;
        std::vector<XY> pts;
        bool crossing;
    } cases[] = {
        {"figure eight", {{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}}, true},
        {"closed square", Square(0, 0, 10), false},
        {"open square", {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0.5, 0}}, false},
        {"touch within 0.002", {{0, 0}, {0, 10}, {10, 10}, {10, 5}, {0.0015, 5}}, true},
        {"passes 0.01 away", {{0, 0}, {0, 10}, {10, 10}, {10, 5}, {0.01, 5}}, false},
        {"segment", {{0, 0}, {5, 5}}, false},
    };
    for (const auto& c : cases) {
        T_Line l(0, 0, 0, 0, 0, 1);
        for (const XY& p : c.pts)
            l.AddPoint(p.x, p.y);
        EXPECT_EQ(HasCrossingSides(l), c.crossing) << c.name;
        EXPECT_EQ(plain::HasCrossingSides(l), c.crossing) << c.name;
    }
}

TEST_F(TopologyTest, TopologyCrossingIndexedEqualsPlainOnLongLines)
{
    // A fixed seed, so a failing round can be repeated.
    std::mt19937 gen(4113);
    std::uniform_real_distribution<double> step(-3, 3);
    for (int round = 0; round < 40; ++round) {
        T_Line l(0, 0, 0, 0, 0, 1);
        double x = 1000, y = 2000;
        // A wandering line: sometimes it crosses itself, sometimes not.
        const int n = 60 + round * 5;
        for (int i = 0; i < n; ++i) {
            l.AddPoint(x, y);
            // In odd rounds x grows by at least 0.5 each step, so the open line cannot cross
            // itself; even rounds wander freely. Every third round is closed, which adds a long
            // side that may cut through the rest.
            x += round % 2 ? std::fabs(step(gen)) + 0.5 : step(gen);
            y += step(gen);
        }
        if (round % 3 == 0)
            l.AddPoint(l.GetPoint(0).X, l.GetPoint(0).Y);
        EXPECT_EQ(HasCrossingSides(l), plain::HasCrossingSides(l)) << round;
    }
}

TEST_F(TopologyTest, TopologyFindSelfCrossingWalksAndStops)
{
    AddLine({{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}});
    AddLine(Square(100, 0, 10));
    AddLine({{200, 0}, {210, 10}, {210, 0}, {200, 10}, {200, 0}});
    // The walk begins with the figure at x = 200, passes the square without asking and stops at
    // the one at x = 0. The closing message comes after No as well.
    prompt.ExpectYesNo(QStringLiteral("Boki tej linii przecinają się. Szukać następnej?"), true)
        .ExpectYesNo(QStringLiteral("Boki tej linii przecinają się. Szukać następnej?"), false)
        .ExpectMessage(QStringLiteral("Koniec kontroli"));
    FindSelfCrossingLines();
    ExpectPlainColours();
}

TEST_F(TopologyTest, TopologySmallAnglesOfSpikesAndFolds)
{
    // Builds a closed line whose angle at (0, 0) is the given one, in grads, 400 to a full turn.
    // The remaining corners are wide enough not to trigger the check themselves.
    const auto spike = [](double grads) {
        // From vertex (0,0): a side to (0,10) and one turned by grads.
        const double a = grads * M_PI / 200;
        return std::vector<XY>{{10 * std::cos(a), 10 * std::sin(a)}, {0, 0}, {10, 0}, {10, -10}, {-10, -10},
                               {10 * std::cos(a), 10 * std::sin(a)}};
    };
    const struct {
        double grads;
        // The angle counts from either side: 399.8 is a spike of 0.2 and is small, while 399.4 is
        // one of 0.6 and is not.
        bool small;
    } cases[] = {{0.3, true}, {399.8, true}, {0.6, false}, {100, false}, {399.4, false}};
    for (const auto& c : cases) {
        T_Line l(0, 0, 0, 0, 0, 1);
        for (const XY& p : spike(c.grads))
            l.AddPoint(p.x, p.y);
        ASSERT_TRUE(l.Closed());
        EXPECT_EQ(HasSmallAngle(l), c.small) << c.grads;
    }
    T_Line square(0, 0, 0, 0, 0, 1);
    for (const XY& p : Square(0, 0, 5))
        square.AddPoint(p.x, p.y);
    EXPECT_FALSE(HasSmallAngle(square));

    AddLine(spike(0.3));
    AddLine(spike(0.3)); // the walk starts here
    // Both lines have a spike, but No after the first one found must end the search, so only one
    // question is scripted.
    prompt.ExpectYesNo(QStringLiteral("W tej linii występują b.małe kąty. Szukać następnej?"), false)
        .ExpectMessage(QStringLiteral("Koniec kontroli"));
    FindSmallAngles();
    ExpectPlainColours();
}

// --- Adjacency ---------------------------------------------------------------------

TEST_F(TopologyTest, TopologyAdjacencyPairsSharedSides)
{
    // Splits each vertex list into sides and checks on every call that the indexed and plain
    // versions leave the same number. Writing i + 1 < size keeps an empty list from wrapping
    // around below zero.
    const auto unpaired = [](const std::vector<std::vector<XY>>& lines) {
        std::vector<TSide> sides;
        for (const auto& pts : lines)
            for (std::size_t i = 0; i + 1 < pts.size(); ++i)
                sides.push_back({pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y});
        const auto got = UnpairedSides(sides, 0.001);
        EXPECT_EQ(got.size(), plain::UnpairedSides(sides, 0.001).size());
        return got;
    };
    // Two squares sharing one side (drawn in opposite directions).
    EXPECT_EQ(unpaired({Square(0, 0, 10), Square(10, 0, 10)}).size(), 6u);
    // A side shared by three lines stays, once.
    const auto three = unpaired({{{0, 0}, {0, 10}}, {{0, 10}, {0, 0}}, {{0, 0.0004}, {0, 10}}});
    // The second side runs the other way and the third is off by 0.0004, within the 0.001
    // tolerance, so all three are one group. Y2 of 10 shows that the reversed side is not the one
    // kept.
    ASSERT_EQ(three.size(), 1u);
    EXPECT_EQ(three[0].Y2, 10);
    // A line drawn twice on itself is paired throughout.
    EXPECT_TRUE(unpaired({Square(0, 0, 10), Square(0, 0, 10)}).empty());
    // Ends 0.001 apart are not the same.
    EXPECT_EQ(unpaired({{{0, 0}, {0, 10}}, {{0, 0.001}, {0, 10}}}).size(), 2u);
}

TEST_F(TopologyTest, TopologyAdjacencyIndexedEqualsPlainOnARandomParcelMap)
{
    std::mt19937 gen(27);
    std::uniform_int_distribution<int> pick(0, 9);
    std::vector<TSide> sides;
    // Parcels on a 20 m grid, some drawn twice, some missing a side,
    // some moved by less than the tolerance, in a shuffled order.
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 30; ++j) {
            const double x = 5000000 + i * 20, y = 6000000 + j * 20;
            // About one parcel in ten is shifted. Copies of a shared side then differ by 0 or
            // 0.0006, always under 0.001, so which sides belong together never depends on the
            // order of comparing.
            const double e = pick(gen) == 0 ? 0.0006 : 0;
            const std::vector<XY> sq = Square(x + e, y, 20);
            // The condition draws a new number on each pass. The first pass always runs, a second
            // follows about one time in ten, and a third cannot happen.
            for (int rep = 0; rep < (pick(gen) == 1 ? 2 : 1); ++rep)
                for (std::size_t k = 0; k + 1 < sq.size(); ++k) {
                    if (pick(gen) == 2 && k == 1)
                        continue;
                    if (pick(gen) < 5)
                        sides.push_back({sq[k].x, sq[k].y, sq[k + 1].x, sq[k + 1].y});
                    else
                        sides.push_back({sq[k + 1].x, sq[k + 1].y, sq[k].x, sq[k].y});
                }
        }
    std::shuffle(sides.begin(), sides.end(), gen);
    const auto a = UnpairedSides(sides, 0.001), b = plain::UnpairedSides(sides, 0.001);
    ASSERT_EQ(a.size(), b.size());
    // Makes sure there is something to compare; the outer edge of the 30 by 30 grid alone has 120
    // side positions.
    EXPECT_GT(a.size(), 100u);
    // Compared exactly and in order: from each group both versions must keep the very same side,
    // with its own direction and shift, not just an equivalent one.
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].X1, b[i].X1);
        EXPECT_EQ(a[i].Y1, b[i].Y1);
        EXPECT_EQ(a[i].X2, b[i].X2);
        EXPECT_EQ(a[i].Y2, b[i].Y2);
    }
}

TEST_F(TopologyTest, TopologyAdjacencySavesOnTopoCheck)
{
    AddLine(Square(0, 0, 10));
    AddLine(Square(10, 0, 10));
    prompt.ExpectYesNo(QStringLiteral("Czy zapisać wyniki kontroli na warstwie TopoCheck?"), true);
    CheckAdjacency();
    EXPECT_EQ(hint, QStringLiteral("Boki bez pary są na niebiesko"));
    const int layer = FindOrAddLayer(QStringLiteral("TopoCheck"), false, 0);
    // Must hold before the cast below, as a negative number would turn into a huge unsigned one
    // and match no layer.
    ASSERT_GE(layer, 0);
    int marks = 0;
    for (T_Node* n : *MapObjects)
        if (n->LayerNumber == unsigned(layer)) {
            ++marks;
            // The cast has no type check, so it relies on the check putting nothing but lines on
            // this layer.
            const auto& l = static_cast<const T_Line&>(*n);
            EXPECT_EQ(l.Count(), 2);
            EXPECT_EQ(l.PColor, HighlightColor);
            EXPECT_EQ(l.Width, 10);
            EXPECT_EQ(l.LineCode, 0);
        }
    // Two squares have 8 sides; the shared one occurs twice and drops out, leaving 6.
    EXPECT_EQ(marks, 6);

    // Answered No: nothing added, the hint says the marks go with a redraw.
    const int count = MapObjects->Count();
    prompt.ExpectYesNo(QStringLiteral("TopoCheck"), false);
    CheckAdjacency();
    EXPECT_EQ(MapObjects->Count(), count);
    EXPECT_EQ(hint, QStringLiteral("Boki bez pary są na niebiesko (po przerysowaniu znikną)"));
}

TEST_F(TopologyTest, TopologyAdjacencyOnAnEmptyMapAsksNothing)
{
    // No answers are scripted here, as no question is expected. The hint is still set, with the
    // same text as after No.
    CheckAdjacency();
    EXPECT_EQ(hint, QStringLiteral("Boki bez pary są na niebiesko (po przerysowaniu znikną)"));
}
