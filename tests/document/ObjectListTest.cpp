// The object list: access, recording of insertions and removals, private
// lists, drawing passes, monochrome drawing and the grid snap.
#include "document/TestNode.h"
#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "support/TestSupport.h"

#include <QImage>
#include <memory>
#include <stdexcept>

namespace {

// Drives the shared map list, private lists and the clipboard list with logging test nodes, and
// checks membership, undo records, drawing order and grid snapping. The tests share global state:
// MapObjects, UndoList, MapModified, EditedLine, MapViewport, Cfg and the static log of
// T_Test_Node. Adding to the map list is itself recorded, so tests about undo first fill the list,
// then clear UndoList and MapModified, and only then act. Drawing tests read the order of calls
// from the log or the colours a node saw while drawn. The fixture empties the log around each test
// and resets the hooks afterwards.
class ObjectListTest : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        T_Test_Node::Log().clear();
    }
    void TearDown() override
    {
        // PassesFollowTheButtons installs hooks that capture its locals by reference; those locals
        // are gone by now, so the hooks are dropped before the base class tears down.
        DocumentHooks() = TDocumentHooks{};
        T_Test_Node::Log().clear();
        GlobalStateTest::TearDown();
    }
};

TEST_F(ObjectListTest, IndexAccess)
{
    // A null is refused, yet the result is 0, the same as the index of a first insertion. The
    // return value alone does not tell the two apart; the count does.
    EXPECT_EQ(MapObjects->Add(nullptr), 0);
    EXPECT_EQ(MapObjects->Count(), 0);
    EXPECT_FALSE(MapModified);
    auto* a = new T_Test_Node("a");
    auto* b = new T_Test_Node("b");
    EXPECT_EQ(MapObjects->Add(a), 0);
    EXPECT_EQ(MapObjects->Add(b), 1);
    EXPECT_EQ(MapObjects->GetItems(1), b);
    // The two ends differ: -1 gives a null pointer, while an index equal to the count throws.
    EXPECT_EQ(MapObjects->GetItems(-1), nullptr);
    EXPECT_THROW(MapObjects->GetItems(2), std::out_of_range);
    EXPECT_EQ(MapObjects->Remove(nullptr), 0);
    // The result is the index the object had, and b moves down to 0. Remove does not free the
    // object, hence the delete at the end.
    EXPECT_EQ(MapObjects->Remove(a), 0);
    EXPECT_EQ(MapObjects->GetItems(0), b);
    delete a;
}

TEST_F(ObjectListTest, RemovingAStrangerRecordsNothing)
{
    MapObjects->Add(new T_Test_Node("a"));
    UndoList->Clear();
    MapModified = false;
    // The stranger lives on the stack, so the list must neither keep nor free it.
    T_Test_Node stranger("s");
    EXPECT_EQ(MapObjects->Remove(&stranger), -1);
    EXPECT_TRUE(UndoList->List.empty());
    EXPECT_EQ(UndoList->UndoLevel, 1u);
    EXPECT_FALSE(MapModified);
    // With no record left, Undo must be harmless: "a" was added before the Clear and has to stay.
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), 1);
}

TEST_F(ObjectListTest, RemoveSelectedIsOneStep)
{
    QStringList names;
    for (int i = 0; i < 6; ++i) {
        auto* n = new T_Test_Node(QString::number(i));
        // Objects 1, 3 and 5 are selected, so 0, 2 and 4 remain, which is names[i * 2] below.
        n->Selected = i % 2 == 1;
        MapObjects->Add(n);
        names << n->Name;
    }
    // Object 3 is among the selected ones, so the removal has to reset this pointer.
    EditedLine = MapObjects->GetItems(3);
    UndoList->Clear();
    MapModified = false;

    MapObjects->RemoveSelectedNode();
    ASSERT_EQ(MapObjects->Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<T_Test_Node*>(MapObjects->GetItems(i))->Name, names[i * 2]);
    EXPECT_EQ(EditedLine, nullptr);
    EXPECT_TRUE(MapModified);
    // Three records, one for each removed object, but the level rises only from 1 to 2, so a
    // single Undo brings back all three.
    EXPECT_EQ(UndoList->List.size(), 3u);
    EXPECT_EQ(UndoList->UndoLevel, 2u);

    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), 6);
    EXPECT_EQ(UndoList->UndoLevel, 1u);

    // Nothing selected: an empty step.
    for (T_Node* n : *MapObjects)
        n->Selected = false;
    MapObjects->RemoveSelectedNode();
    EXPECT_EQ(MapObjects->Count(), 6);
    EXPECT_EQ(UndoList->UndoLevel, 1u);
}

TEST_F(ObjectListTest, PrivateListsTouchNeitherUndoNorModified)
{
    auto* a = new T_Test_Node("a", 1, 2);
    a->Value = 3;
    MapObjects->Add(a);
    UndoList->Clear();
    MapModified = false;

    std::unique_ptr<T_Object_List> copy(MapObjects->Duplicate());
    ASSERT_EQ(copy->Count(), 1);
    // The copy holds objects of its own that are equal in value, so changing its selection below
    // leaves a untouched.
    EXPECT_NE(copy->GetItems(0), a);
    EXPECT_TRUE(copy->GetItems(0)->Equals(a));
    auto* c = new T_Test_Node("c");
    copy->Add(c);
    copy->Remove(c);
    // After Remove from a private list the caller owns the object and frees it.
    delete c;
    copy->GetItems(0)->Selected = true;
    copy->RemoveSelectedNode();
    ClipboardObjects->Add(new T_Test_Node("clip"));
    ClipboardObjects->RemoveList();

    EXPECT_FALSE(MapModified);
    EXPECT_EQ(UndoList->UndoLevel, 1u);
    EXPECT_TRUE(UndoList->List.empty());
    EXPECT_FALSE(copy->Recorded());
    EXPECT_TRUE(MapObjects->Recorded());
}

TEST_F(ObjectListTest, RemoveListFreesWithoutRecording)
{
    MapObjects->Add(new T_Test_Node("a"));
    MapObjects->Add(new T_Test_Node("b"));
    EditedLine = MapObjects->GetItems(1);
    // Read after both additions, so an equal level later shows that RemoveList opened no step. The
    // undo list must also end up empty, leaving no entry that refers to a freed object.
    const unsigned level = UndoList->UndoLevel;
    MapObjects->RemoveList();
    EXPECT_EQ(MapObjects->Count(), 0);
    EXPECT_EQ(UndoList->UndoLevel, level);
    EXPECT_TRUE(UndoList->List.empty());
    EXPECT_EQ(EditedLine, nullptr);
}

// Caches keyed on the list's contents see every change of membership,
// objects taken out and put back included.
TEST_F(ObjectListTest, EveryMembershipChangeMovesTheChangeCount)
{
    auto* a = new T_Test_Node("a");
    auto* b = new T_Test_Node("b");
    std::uint64_t last = T_Object_List::Changes();
    // Each call compares the counter with the value seen by the previous call and then stores the
    // new one, so it answers for just the operation in between.
    const auto moved = [&last] {
        const std::uint64_t now = T_Object_List::Changes();
        const bool changed = now != last;
        last = now;
        return changed;
    };
    MapObjects->Add(a);
    EXPECT_TRUE(moved());
    MapObjects->Add(b);
    EXPECT_TRUE(moved());
    std::vector<T_Node*> out;
    // A predicate that matches nothing must leave the counter alone, or caches would be rebuilt
    // for no reason.
    MapObjects->TakeOut([](const T_Node*) { return false; }, out, 0);
    EXPECT_FALSE(moved());
    MapObjects->TakeOut([b](const T_Node* n) { return n == b; }, out, 0);
    ASSERT_EQ(out, std::vector<T_Node*>{b});
    EXPECT_TRUE(moved());
    MapObjects->PutBack(b);
    EXPECT_TRUE(moved());
    EXPECT_EQ(MapObjects->Remove(a), 0);
    EXPECT_TRUE(moved());
    delete a;
}

// One object of every class in a mixed order; the passes draw rasters, OLE
// and rich text first, then lines and arcs, symbols, and last texts, memos
// and points. A failing object in any pass is skipped.
TEST_F(ObjectListTest, FourPassesAndFailingDraws)
{
    const QList<QPair<const char*, int>> objects = {
        {"text", otText},   {"line", otLine}, {"raster", otBitMap}, {"point", otFreePoint},
        {"symbol", otSymbol}, {"arc", otArc}, {"memo", otMemo},     {"ole", otOle},
        {"rtf", otRtf},
    };
    for (bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "every other object fails" : "all draw");
        MapObjects->RemoveList();
        T_Test_Node::Log().clear();
        int i = 0;
        for (const auto& o : objects) {
            auto* n = new T_Test_Node(QString::fromLatin1(o.first), 0, 0, 0, clBlack, o.second);
            // The short circuit keeps i at 0 in the first round. In the second, indices 0, 2, 4, 6
            // and 8 fail: text, raster, symbol, memo and rtf.
            n->FailDraw = failing && i++ % 2 == 0;
            MapObjects->Add(n);
        }
        EXPECT_NO_THROW(MapObjects->DrawObjects(*MapViewport, false));
        // Within a pass the list order holds: text, point and memo were added at 0, 3 and 6. The
        // same log is expected in both rounds, since a failing node still leaves its name and must
        // not stop those after it.
        EXPECT_EQ(T_Test_Node::Log(), (QStringList{"raster", "ole", "rtf", "line", "arc", "symbol", "text",
                                                   "point", "memo"}));
    }
}

TEST_F(ObjectListTest, PassesFollowTheButtons)
{
    bool hideRasters = true, showNodes = true, printing = false;
    DocumentHooks().HideRasterBtnDown = [&] { return hideRasters; };
    DocumentHooks().ShowNodesBtnDown = [&] { return showNodes; };
    DocumentHooks().PrinterPrinting = [&] { return printing; };
    MapObjects->Add(new T_Test_Node("r", 0, 0, 0, clBlack, otBitMap));
    MapObjects->Add(new T_Test_Node("t", 0, 0, 0, clBlack, otText));
    MapObjects->DrawObjects(*MapViewport, false);
    // With rasters hidden, r leaves just its "#" entry, while t leaves a "#" entry and then its
    // plain one.
    EXPECT_EQ(T_Test_Node::Log(), (QStringList{"r#", "t#", "t"}));

    T_Test_Node::Log().clear();
    hideRasters = false;
    // The hooks read these locals by reference, so changing them is enough. While printing no "#"
    // entry appears, although showNodes is still true.
    printing = true;
    MapObjects->DrawObjects(*MapViewport, false);
    EXPECT_EQ(T_Test_Node::Log(), (QStringList{"r", "t"}));
}

TEST_F(ObjectListTest, MonoDrawsBlackAndRestores)
{
    auto* line = new T_Test_Node("l", 0, 0, 0, RGBColor(255, 0, 0), otLine);
    line->Filled = true;
    line->Brush = RGBColor(0, 255, 0);
    auto* white = new T_Test_Node("w", 0, 0, 0, RGBColor(0, 0, 255), otLine);
    white->Filled = true;
    white->Brush = clWhite;
    auto* raster = new T_Test_Node("r", 0, 0, 0, RGBColor(0, 0, 255), otBitMap);
    MapObjects->Add(line);
    MapObjects->Add(white);
    MapObjects->Add(raster);

    MapObjects->DrawObjects(*MapViewport, true);
    EXPECT_EQ(line->DrawnColor, clBlack);
    EXPECT_EQ(line->DrawnBrush, clBlack);
    // A white fill stays white in monochrome; turning it black would hide what the object is meant
    // to cover.
    EXPECT_EQ(white->DrawnBrush, clWhite);
    EXPECT_EQ(raster->DrawnColor, RGBColor(0, 0, 255)); // rasters keep their colours
    EXPECT_EQ(line->PColor, RGBColor(255, 0, 0));
    EXPECT_EQ(line->Brush, RGBColor(0, 255, 0));

    // The colours are swapped on the object itself during the draw, so they must be put back even
    // when the draw fails.
    line->FailDraw = true;
    MapObjects->DrawObjects(*MapViewport, true);
    EXPECT_EQ(line->PColor, RGBColor(255, 0, 0));
    EXPECT_EQ(line->Brush, RGBColor(0, 255, 0));
}

TEST_F(ObjectListTest, DrawsOnAnImageCanvas)
{
    // QImage leaves its pixels uninitialised, so the white expected at (0, 0) has to come from
    // painting.
    QImage image(200, 100, QImage::Format_RGB32);
    TCanvas canvas(&image);
    MapViewport->Canvas = &canvas;
    MapViewport->Clear();
    MapViewport->Resize();
    // 1:500 at 96 dpi: a terrain metre is 7.56 pixels.
    MapObjects->Add(new T_Test_Node("p", 5, 10, 0, RGBColor(255, 0, 0), otFreePoint));
    MapObjects->DrawObjects(*MapViewport, false);
    // Terrain X runs along the rows and Y along the columns, so pixel() takes the Y result first.
    const int row = MapViewport->t2vx(5), col = MapViewport->t2vy(10);
    EXPECT_EQ(image.pixel(col, row), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
    // The canvas is a local, so the global viewport must let go of it before the test returns.
    MapViewport->Canvas = nullptr;
}

TEST_F(ObjectListTest, SnapToGrid)
{
    QImage image(400, 400, QImage::Format_RGB32);
    TCanvas canvas(&image);
    MapViewport->Canvas = &canvas;
    MapViewport->Resize();

    struct Case {
        double step, x, y;
        bool snapped;
        double sx, sy, stepAfter;
    };
    // With step 10, (10.2, 19.8) is 0.2 from a node on both axes and snaps to (10, 20), while (5,
    // 5) lies midway between nodes and stays. A step of -10 loses its sign and 0 becomes 1, and
    // both corrections are written back to Cfg.
    const Case cases[] = {
        {10, 10.2, 19.8, true, 10, 20, 10},
        {10, 5, 5, false, 5, 5, 10},
        {-10, 29.7, 40.3, true, 30, 40, 10},
        {0, 3.1, 4.05, true, 3, 4, 1},
        // A step far finer than a pixel ends after its node budget.
        {1e-9, 20.5, 20.5, false, 20.5, 20.5, 1e-9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        Cfg.SnapGridStep = c.step;
        // SnapToGrid changes the point in place, so a case that does not snap expects its own
        // coordinates back.
        T_Real_Point p{c.x, c.y, 0};
        EXPECT_EQ(MapObjects->SnapToGrid(p), c.snapped);
        EXPECT_NEAR(p.X, c.sx, 1e-9);
        EXPECT_NEAR(p.Y, c.sy, 1e-9);
        EXPECT_DOUBLE_EQ(Cfg.SnapGridStep, c.stepAfter);
    }
    MapViewport->Canvas = nullptr;
}

} // namespace
