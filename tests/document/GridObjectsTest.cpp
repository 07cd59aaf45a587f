#include "document/DocumentHooks.h"
#include "document/GridObjects.h"
#include "document/Globals.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "support/TestSupport.h"

#include <map>

namespace {

class GridObjectsTest : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        MapViewport->Scale = 500;
        ActiveLayer = 4;
        ActiveColor = 255;
    }
    void TearDown() override
    {
        DocumentHooks() = TDocumentHooks{};
        GlobalStateTest::TearDown();
    }
    // A window of the given terrain corners.
    void Window(double minx, double miny, double maxx, double maxy)
    {
        MapViewport->minx = minx;
        MapViewport->miny = miny;
        MapViewport->maxx = maxx;
        MapViewport->maxy = maxy;
    }
    static std::map<int, int> Counts()
    {
        std::map<int, int> c;
        for (const T_Node* n : *MapObjects)
            ++c[n->TypeTag()];
        return c;
    }
};

} // namespace

// A step of 10 cm at 1:500 is 50 m: the window holds the nodes X 5600000,
// 050, 100 and Y 7400000 to 150, 3 x 4 of them.
TEST_F(GridObjectsTest, ThreeByFourNodesInOneUndoStep)
{
    Window(5600000, 7400000, 5600120, 7400160);
    UndoList->Clear();
    InsertGridObjects(10, 1);
    const auto c = Counts();
    EXPECT_EQ(c.at(otLine), 24);
    EXPECT_EQ(c.at(otFreePoint), 12);
    EXPECT_EQ(c.at(otText), 2);
    EXPECT_EQ(MapObjects->Count(), 38);
    EXPECT_TRUE(MapModified);
    // Arm 1 cm = 5 m each way; the crosses and points on the nodes.
    for (const T_Node* n : *MapObjects) {
        EXPECT_EQ(n->LayerNumber, 4u);
        EXPECT_EQ(n->PColor, 255u);
        if (const auto* l = dynamic_cast<const T_Line*>(n)) {
            ASSERT_EQ(l->Count(), 2);
            EXPECT_EQ(l->LineCode, 0);
            EXPECT_EQ(l->Width, 1.3);
            const double len = std::hypot(l->Vertex(1).x - l->Vertex(0).x, l->Vertex(1).y - l->Vertex(0).y);
            EXPECT_DOUBLE_EQ(len, 10);
            EXPECT_EQ(std::fmod(l->X, 50), 0);
        } else if (const auto* p = dynamic_cast<const T_Free_Point*>(n)) {
            EXPECT_EQ(std::fmod(p->X, 50), 0);
            EXPECT_EQ(std::fmod(p->Y, 50), 0);
            EXPECT_TRUE(p->Number.isEmpty());
        }
    }
    ASSERT_TRUE(UndoList->CanUndo());
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), 0);
    EXPECT_FALSE(UndoList->CanUndo());
}

// K-1 labels stand at the arm tips, the regulation's on the node itself.
TEST_F(GridObjectsTest, LabelsFollowTheSymbolTableFamily)
{
    for (const int family : {0, 1}) {
        SCOPED_TRACE(family);
        InitGlobalState();
        Cfg.TabelaSymboli = family;
        // The first node lies south-west of the window: labelled all the
        // same.
        Window(1030, 2040, 1090, 2090);
        InsertGridObjects(10, 1);
        std::vector<const T_Text*> texts;
        for (const T_Node* n : *MapObjects)
            if (const auto* t = dynamic_cast<const T_Text*>(n))
                texts.push_back(t);
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0]->Text, QStringLiteral("1000"));
        EXPECT_EQ(texts[1]->Text, QStringLiteral("2000"));
        EXPECT_EQ(texts[0]->HideBackground, HideBackgroundOff);
        EXPECT_EQ(texts[0]->Font.Name, QStringLiteral("Arial"));
        EXPECT_EQ(texts[0]->Font.Size, 5);
        if (family == 0) {
            EXPECT_EQ(QPointF(texts[0]->X, texts[0]->Y), QPointF(1000, 2005));
            EXPECT_EQ(texts[0]->Angle, 0);
            EXPECT_EQ(QPointF(texts[1]->X, texts[1]->Y), QPointF(995, 2000));
            EXPECT_EQ(std::fmod(texts[1]->Angle + 360, 360), 270); // the text keeps it as -90
        } else {
            EXPECT_EQ(QPointF(texts[0]->X, texts[0]->Y), QPointF(1000, 2000));
            EXPECT_EQ(texts[1]->Angle, 90);
            EXPECT_EQ(texts[0]->VertJust, 2);
            EXPECT_EQ(texts[1]->VertJust, 2);
        }
    }
}

// A window holding more nodes than the cap stops there and says so; a
// step that is no length inserts nothing.
TEST_F(GridObjectsTest, StopsAtTheNodeCapAndSaysSo)
{
    QStringList hints;
    DocumentHooks().HintPanelText = [&](const QString& t) { hints << t; };
    // 1 cm at 1:500 is 5 m: 1001 x 1001 nodes in the window.
    Window(0, 0, 5000, 5000);
    InsertGridObjects(1, 0.2);
    const auto c = Counts();
    EXPECT_EQ(c.at(otFreePoint), GridObjectsNodeCap + 1);
    EXPECT_EQ(c.at(otLine), 2 * (GridObjectsNodeCap + 1));
    EXPECT_EQ(hints, QStringList{QString::fromUtf8(GridObjectsCapText)});

    InitGlobalState();
    hints.clear();
    Window(0, 0, 100, 100);
    InsertGridObjects(10, 1);
    EXPECT_TRUE(hints.isEmpty());
    const int before = MapObjects->Count();
    for (const double step : {0.0, -1.0, std::nan("")})
        InsertGridObjects(step, 1);
    EXPECT_EQ(MapObjects->Count(), before);
}
