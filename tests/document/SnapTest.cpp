// Snapping of clicked points to free points, symbols, line vertices,
// segments, crossings and the grid, judged in pixels of the screen
// viewport; and the look-ups and bulk edits of the object list (points by
// number, safe point insertion, attribute texts, line recoding, memos).
#include "document/TestNode.h"
#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/objects/Tmemo.h"
#include "document/Tobjlist.h"
#include "document/Tstlist.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "formats/recode/RecodeTable.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <QImage>
#include <memory>

namespace {

class SnapTest : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        image = std::make_unique<QImage>(400, 400, QImage::Format_RGB32);
        canvas = std::make_unique<TCanvas>(image.get());
        MapViewport->Canvas = canvas.get();
        MapViewport->Resize();
        // About 2.5 metres a pixel.
        ASSERT_TRUE(MapViewport->SetNewWindow(0, 0, 1000, 1000));
        px = MapViewport->v2t(1);
        ASSERT_GT(px, 1);
        ASSERT_LT(px, 5);
        TDocumentHooks& d = DocumentHooks();
        d.SnapButtons = [this] { return buttons; };
        d.Beep = [this] { ++beeps; };
        d.ZoomPanelText = [this](const QString& t) { zoomTexts << t; };
        d.HintPanelText = [this](const QString& t) { hintTexts << t; };
    }
    void TearDown() override
    {
        DocumentHooks() = TDocumentHooks{};
        ClearTables();
        MapViewport->Canvas = nullptr;
        GlobalStateTest::TearDown();
    }

    // A terrain point some pixels away from (x, y) on the screen.
    T_Real_Point Off(double x, double y, double pixelsX, double pixelsY, double z = 7) const
    {
        return {x + pixelsX * px, y + pixelsY * px, z};
    }
    T_Line* AddLine(std::initializer_list<std::pair<double, double>> pts)
    {
        auto* line = new T_Line(pts.begin()->first, pts.begin()->second, 0, clBlack, 1, 1);
        for (const auto& p : pts)
            line->AddPoint(p.first, p.second);
        MapObjects->Add(line);
        return line;
    }
    T_Free_Point* AddPoint(const QString& nr, double x, double y, double h = 0, unsigned layer = 0)
    {
        auto* fp = new T_Free_Point(nr, x, y, h, QString(), layer, clBlack);
        MapObjects->Add(fp);
        return fp;
    }
    T_Symbol* AddSymbol(double x, double y, double height = 0)
    {
        auto* s = new T_Symbol(QStringLiteral("sym"), x, y, 0, height, QStringLiteral("SYM"), 0, clBlack);
        MapObjects->Add(s);
        return s;
    }

    std::unique_ptr<QImage> image;
    std::unique_ptr<TCanvas> canvas;
    double px = 0; // terrain metres of one pixel
    TSnapButtons buttons;
    int beeps = 0;
    QStringList zoomTexts, hintTexts;
};

TEST_F(SnapTest, NoButtonDownAcceptsTheClickAsItIs)
{
    AddPoint(QStringLiteral("1"), 500, 500);
    AddLine({{400, 400}, {600, 600}});
    T_Real_Point p = Off(500, 500, 1, 1);
    const T_Real_Point before = p;
    T_Free_Point* aux = reinterpret_cast<T_Free_Point*>(1);
    EXPECT_TRUE(MapObjects->CheckSnap(p, aux));
    EXPECT_EQ(aux, nullptr);
    EXPECT_EQ(p.X, before.X);
    EXPECT_EQ(p.Y, before.Y);
    EXPECT_EQ(p.Z, before.Z);
    EXPECT_EQ(beeps, 0);
    // Both panels are cleared first.
    EXPECT_EQ(hintTexts, QStringList{QString()});
    EXPECT_EQ(zoomTexts, QStringList{QString()});
    // The preview snap answers no.
    EXPECT_FALSE(MapObjects->CalcSnapPoint(p));
    EXPECT_EQ(p.X, before.X);
}

TEST_F(SnapTest, PointSnapTakesTheFreePointWithItsNumberAndHeight)
{
    AddPoint(QStringLiteral("12345678901234567890"), 500, 500, 123.5);
    buttons.Snap = true;
    T_Free_Point* aux = nullptr;

    // Nothing within 4 pixels: refused, the point stays.
    T_Real_Point far = Off(500, 500, 5, 0);
    const T_Real_Point farBefore = far;
    EXPECT_FALSE(MapObjects->CheckSnap(far, aux));
    EXPECT_EQ(far.X, farBefore.X);
    EXPECT_EQ(far.Y, farBefore.Y);
    EXPECT_EQ(aux, nullptr);
    EXPECT_EQ(beeps, 0);

    T_Real_Point p = Off(500, 500, 3, -3);
    zoomTexts.clear();
    EXPECT_TRUE(MapObjects->CheckSnap(p, aux));
    EXPECT_EQ(p.X, 500);
    EXPECT_EQ(p.Y, 500);
    EXPECT_EQ(p.Z, 123.5);
    ASSERT_NE(aux, nullptr);
    EXPECT_EQ(aux->Number, QStringLiteral("12345678901234567890"));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(zoomTexts.last(), QStringLiteral("Nr: 12345678901234567890"));

    // The quiet variant neither beeps nor names the point.
    zoomTexts.clear();
    T_Real_Point q = Off(500, 500, -2, 2);
    EXPECT_TRUE(MapObjects->CalcSnapPoint(q));
    EXPECT_EQ(q.X, 500);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(zoomTexts, QStringList{QString()});
}

TEST_F(SnapTest, PointSnapPrefersFreePointsAndSkipsHiddenOnes)
{
    DocumentHooks().OtherVisible = [](unsigned layer) { return layer != 9; };
    struct Case {
        const char* name;
        std::function<void()> fill;
        double x, y;
        bool freePoint;
        double z = 0; // of a symbol that wins
    };
    const Case cases[] = {
        // A symbol first, then a free point near it: the free point wins.
        {"symbol then point", [&] { AddSymbol(500, 500); AddPoint(QStringLiteral("p"), 500 + 2 * px, 500); },
         500 + 2 * px, 500, true},
        // A free point first ends the scan: the later symbol is not asked.
        {"point then symbol", [&] { AddPoint(QStringLiteral("p"), 500, 500); AddSymbol(500 + px, 500); }, 500, 500,
         true},
        // Symbol after symbol: the scan goes on from the moved point, so a
        // symbol near the first one (but 6 pixels from the click) wins.
        {"symbol chain", [&] { AddSymbol(500 + 3 * px, 500, 7); AddSymbol(500 + 6 * px, 500, 12.5); }, 500 + 6 * px,
         500, false, 12.5},
        // A free point on a hidden layer is not there for the snap.
        {"hidden point", [&] { AddPoint(QStringLiteral("h"), 500, 500, 0, 9); AddSymbol(500 - px, 500); }, 500 - px,
         500, false, 0},
    };
    buttons.Snap = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapObjects->RemoveList();
        c.fill();
        T_Real_Point p{500, 500, 5};
        T_Free_Point* aux = nullptr;
        EXPECT_TRUE(MapObjects->SnapToPoint(p, aux));
        EXPECT_DOUBLE_EQ(p.X, c.x);
        EXPECT_DOUBLE_EQ(p.Y, c.y);
        EXPECT_EQ(aux != nullptr, c.freePoint);
        if (!c.freePoint) {
            EXPECT_EQ(p.Z, c.z); // the height of the symbol that won
        }
    }
}

TEST_F(SnapTest, LineSnapModesForVerticesAndSegments)
{
    // A horizontal (constant X) line along Y.
    AddLine({{500, 400}, {500, 600}});
    struct Case {
        int mode;
        double dx, dy; // pixels from the first vertex or from the line's middle
        bool vertexClick;
        bool snapped;
        double x, y;
    };
    // Near the first vertex (2 pixels off the line, 2 along it), and in the
    // middle of the line, 3 pixels off.
    const double vx = 500, vy = 400;
    const Case cases[] = {
        {0, 2, 2, true, true, vx, vy},            // the vertex
        {1, 2, 2, true, true, vx, vy},            // the vertex comes first
        {2, 2, 2, true, true, vx, vy + 2 * px},   // never a vertex: the foot
        {0, 3, 0, false, false, 0, 0},            // 0 never projects
        {1, 3, 0, false, true, 500, 500},
        {2, -3, 0, false, true, 500, 500},
        // Beyond the vertices' 4 pixels from the line's box but within
        // the segments' 5.
        {1, 4.5, 0, false, true, 500, 500},
        {2, -4.5, 0, false, true, 500, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " vertex " << c.vertexClick);
        T_Real_Point p = c.vertexClick ? Off(vx, vy, c.dx, c.dy) : Off(500, 500, c.dx, c.dy);
        const T_Real_Point before = p;
        EXPECT_EQ(MapObjects->Snap_Line_Point(p, c.mode, false), c.snapped);
        EXPECT_EQ(p.Z, 0);
        if (c.snapped) {
            EXPECT_NEAR(p.X, c.x, 1e-9);
            EXPECT_NEAR(p.Y, c.y, 1e-9);
        } else {
            EXPECT_EQ(p.X, before.X);
            EXPECT_EQ(p.Y, before.Y);
        }
    }
}

TEST_F(SnapTest, LoneSegmentMovesTheIntersectionSnapButRefusesIt)
{
    AddLine({{500, 400}, {500, 600}});
    T_Real_Point a = Off(500, 500, 3, 0);
    EXPECT_TRUE(MapObjects->Snap_Line_Point(a, 1, false));
    EXPECT_NEAR(a.X, 500, 1e-9);
    T_Real_Point b = Off(500, 500, 3, 0);
    EXPECT_FALSE(MapObjects->Snap_Intersection(b, false));
    EXPECT_NEAR(b.X, 500, 1e-9);
    EXPECT_NEAR(b.Y, 500, 1e-9);

    // With only the crossing button down the click is refused (though
    // moved); with the grid button too, the grid decides from there: the
    // click itself lies too far from the grid node, its foot on the line
    // does not.
    T_Free_Point* aux = nullptr;
    buttons.Intersection = true;
    T_Real_Point c = Off(500, 500, 3, 0);
    EXPECT_FALSE(MapObjects->CheckSnap(c, aux));
    EXPECT_NEAR(c.X, 500, 1e-9);
    buttons.Grid = true;
    Cfg.SnapGridStep = -100; // becomes 100
    T_Real_Point d = Off(500, 500, 3.8, 2);
    T_Real_Point alone = d;
    ASSERT_FALSE(MapObjects->SnapToGrid(alone));
    EXPECT_TRUE(MapObjects->CheckSnap(d, aux));
    EXPECT_DOUBLE_EQ(d.X, 500);
    EXPECT_DOUBLE_EQ(d.Y, 500);
    EXPECT_EQ(Cfg.SnapGridStep, 100);
    EXPECT_EQ(beeps, 0);

    // The line button snaps onto the line only when its caption is "X";
    // otherwise it asks for a crossing.
    buttons = TSnapButtons{};
    buttons.Line = true;
    T_Real_Point e = Off(500, 500, 3, 0);
    EXPECT_FALSE(MapObjects->CheckSnap(e, aux));
    buttons.LineCaptionX = true;
    T_Real_Point f = Off(500, 500, 3, 0);
    EXPECT_TRUE(MapObjects->CheckSnap(f, aux));
    EXPECT_NEAR(f.X, 500, 1e-9);
    T_Real_Point g = Off(500, 500, 3, 0);
    EXPECT_TRUE(MapObjects->CalcSnapPoint(g));
    EXPECT_NEAR(g.X, 500, 1e-9);
}

TEST_F(SnapTest, PreviewTriesTheLineBeforeTheCrossing)
{
    // Two parallel lines, 3 and 6.5 pixels from the click: only the first
    // is within 5 pixels of the click, the second within 5 pixels of the
    // click's foot on the first.
    AddLine({{500 + 3 * px, 400}, {500 + 3 * px, 600}});
    AddLine({{500 + 6.5 * px, 400}, {500 + 6.5 * px, 600}});
    buttons.Intersection = true;
    buttons.Line = true;
    buttons.LineCaptionX = true;
    // The crossing snap runs first: it moves the click onto the first line
    // and refuses; the line snap goes on from there and ends on the second.
    T_Real_Point p{500, 500, 0};
    T_Free_Point* aux = nullptr;
    EXPECT_TRUE(MapObjects->CheckSnap(p, aux));
    EXPECT_NEAR(p.X, 500 + 6.5 * px, 1e-9);
    // The preview asks the line snap first, from the click itself.
    T_Real_Point q{500, 500, 0};
    EXPECT_TRUE(MapObjects->CalcSnapPoint(q));
    EXPECT_NEAR(q.X, 500 + 3 * px, 1e-9);
}

TEST_F(SnapTest, CrossingOfTwoLinesWithinFivePixels)
{
    // Two lines crossing at (500, 500).
    AddLine({{400, 400}, {600, 600}});
    AddLine({{400, 600}, {600, 400}});
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        T_Real_Point p = Off(500, 500, 2, 1, 9);
        const bool snapped = mode == 0 ? MapObjects->Snap_Intersection(p, false)
                                       : MapObjects->Snap_Line_Point(p, 2, false);
        EXPECT_TRUE(snapped);
        EXPECT_NEAR(p.X, 500, 1e-9);
        EXPECT_NEAR(p.Y, 500, 1e-9);
        EXPECT_EQ(p.Z, 0);
    }
    // Through the buttons.
    buttons.Intersection = true;
    T_Real_Point q = Off(500, 500, -1, 3);
    T_Free_Point* aux = nullptr;
    EXPECT_TRUE(MapObjects->CheckSnap(q, aux));
    EXPECT_NEAR(q.X, 500, 1e-9);
    EXPECT_NEAR(q.Y, 500, 1e-9);
}

TEST_F(SnapTest, CrossingsThatDoNotCount)
{
    // Two segments of one line meeting at a corner are no crossing.
    AddLine({{400, 500}, {500, 500}, {500, 600}});
    T_Real_Point p = Off(500, 500, -2, 2);
    EXPECT_FALSE(MapObjects->Snap_Intersection(p, false));
    // It lands on the foot on the later segment.
    EXPECT_NEAR(p.X, 500, 1e-9);
    EXPECT_NEAR(p.Y, 500 + 2 * px, 1e-9);

    // Two nearly parallel lines both within 5 pixels of the click but
    // crossing far from it: the crossing is not taken.
    MapObjects->RemoveList();
    AddLine({{500, 400}, {500, 600}});
    AddLine({{500 + 4 * px, 400}, {500 - 4 * px, 600}}); // crosses at Y 500
    T_Real_Point q = Off(500, 420, 1, 0);
    EXPECT_FALSE(MapObjects->Snap_Intersection(q, false));
    EXPECT_GT(std::abs(q.Y - 500), 10 * px);
}

TEST_F(SnapTest, FindPointIsExactAndCaseSensitive)
{
    MapObjects->Add(new T_Test_Node(QStringLiteral("A1"), 0, 0, 0, clBlack, otSymbol));
    AddPoint(QStringLiteral("a1"), 1, 1);
    AddPoint(QStringLiteral("A1"), 2, 2);
    AddPoint(QStringLiteral("A1"), 3, 3);
    struct Case {
        const char* number;
        bool found;
        int index;
    };
    for (const Case& c : {Case{"A1", true, 2}, Case{"a1", true, 1}, Case{"A1 ", false, 0}, Case{"", false, 0}}) {
        SCOPED_TRACE(c.number);
        int index = 77;
        EXPECT_EQ(MapObjects->FindPoint(QString::fromLatin1(c.number), index), c.found);
        EXPECT_EQ(index, c.index);
    }
}

TEST_F(SnapTest, AddFreePointSafeSkipsTheSamePointWithinAMillimetre)
{
    ActiveLayer = 0;
    ActiveColor = RGBColor(255, 0, 0);
    AddPoint(QStringLiteral("12"), 100, 200);
    struct Case {
        const char* nr;
        double x, y;
        bool added;
    };
    const Case cases[] = {
        {" 1\t2 ", 100.0009, 199.9991, false}, // spaces and tabs removed
        {"12", 100.0011, 200, true},
        {"12", 100, 199.9989, true},
        {"13", 100, 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nr);
        const int before = MapObjects->Count();
        T_Object_List::AddFreePointSafe(QString::fromLatin1(c.nr), c.x, c.y);
        ASSERT_EQ(MapObjects->Count(), before + (c.added ? 1 : 0));
        if (c.added) {
            auto* fp = static_cast<T_Free_Point*>(MapObjects->GetItems(MapObjects->Count() - 1));
            ASSERT_EQ(fp->TypeTag(), otFreePoint);
            EXPECT_EQ(fp->X, c.x);
            EXPECT_EQ(fp->Height, 0);
            EXPECT_TRUE(fp->Code.isEmpty());
            EXPECT_EQ(fp->PColor, RGBColor(255, 0, 0));
        }
    }
    // Only the first point of a number is compared.
    T_Object_List::AddFreePointSafe(QStringLiteral("12"), 100.0011, 200);
    EXPECT_EQ(MapObjects->Count(), 5);

    // The variant for made points: a refused point stays with the caller.
    MapModified = false;
    auto* dup = new T_Free_Point(QStringLiteral("13"), 100.0005, 200.0005, 0, QString(), 0, clBlack);
    EXPECT_FALSE(T_Object_List::AddFreePointSafe1(dup));
    EXPECT_EQ(MapObjects->Count(), 5);
    EXPECT_FALSE(MapModified);
    delete dup;
    auto* fresh = new T_Free_Point(QStringLiteral("14"), 100, 200, 0, QString(), 0, clBlack);
    EXPECT_TRUE(T_Object_List::AddFreePointSafe1(fresh));
    EXPECT_EQ(MapObjects->GetItems(5), fresh);
    EXPECT_TRUE(MapModified);
}

TEST_F(SnapTest, ObjectListSetAttrAndMemo)
{
    const TFont font;
    auto text = [&](const QString& attr) {
        auto* t = new T_Text(0, 0, 0, 182, font, QStringLiteral("old"), 0, clBlack);
        t->AttrName = attr;
        MapObjects->Add(t);
        return t;
    };
    T_Text* a = text(QStringLiteral("#godlo"));
    T_Text* b = text(QStringLiteral("#minx"));
    T_Text* c = text(QStringLiteral("#godlo"));
    EXPECT_TRUE(MapObjects->SetAttr(QStringLiteral("#godlo"), QStringLiteral("N-34-1")));
    EXPECT_EQ(a->Text, QStringLiteral("N-34-1"));
    EXPECT_EQ(b->Text, QStringLiteral("old"));
    EXPECT_EQ(c->Text, QStringLiteral("N-34-1"));
    EXPECT_FALSE(MapObjects->SetAttr(QStringLiteral("#GODLO"), QStringLiteral("x")));

    ActiveLayer = 0;
    UndoList->Clear();
    MapObjects->AddMemo(10, 20, 30, 181, {QStringLiteral("one"), QStringLiteral("two")}, font, RGBColor(0, 0, 255));
    auto* memo = static_cast<T_Memo*>(MapObjects->GetItems(MapObjects->Count() - 1));
    ASSERT_EQ(memo->TypeTag(), otMemo);
    EXPECT_EQ(memo->VerseList, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    EXPECT_EQ(memo->X, 10);
    EXPECT_EQ(memo->Angle, 30);
    EXPECT_EQ(memo->HideBackground, 181);
    EXPECT_EQ(memo->PColor, RGBColor(0, 0, 255));
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), 3);
}

// Symbols take their recoded codes, cut to what a symbol keeps, and are
// drawn from the catalogue type of the new code.
TEST_F(SnapTest, ObjectListRecodeSymbols)
{
    SymbolTypes->Add(new T_Symbol_Type(QStringLiteral("NEW"), QStringLiteral("n"), QStringLiteral("linia 0,0 5,5"),
                                       false, 1.3));
    T_Symbol* a = AddSymbol(0, 0);
    a->Code = QStringLiteral("OLD");
    T_Symbol* b = AddSymbol(1, 1);
    b->Code = QStringLiteral("LONG");
    EXPECT_EQ(a->CatalogueType(), nullptr);
    SymbolList().Append(QStringLiteral("OLD"), QStringLiteral("NEW"));
    SymbolList().Append(QStringLiteral("LONG"), QString(RecodeFieldLength, QLatin1Char('x')));
    MapObjects->RecodeSymbols();
    EXPECT_EQ(a->Code, QStringLiteral("NEW"));
    ASSERT_NE(a->CatalogueType(), nullptr);
    EXPECT_EQ(a->CatalogueType()->Code, QStringLiteral("NEW"));
    EXPECT_EQ(b->Code, QString(T_Symbol::CodeLength, QLatin1Char('x')));
}

TEST_F(SnapTest, ObjectListRecodeLinesByNameOrCode)
{
    T_Line* named = AddLine({{0, 0}, {1, 1}});
    named->Name = QStringLiteral("Droga");
    T_Line* coded = AddLine({{0, 0}, {1, 1}});
    coded->LineCode = 4001;
    T_Line* bad = AddLine({{0, 0}, {1, 1}});
    bad->LineCode = 4002;

    // No table: nothing changes.
    MapObjects->RecodeLines();
    EXPECT_EQ(coded->LineCode, 4001);

    LoadRecodeTableBytes(LineList(), "droga 77\r\n4001=5001\r\n4002 abc\r\n");
    UndoList->Clear();
    MapModified = false;
    MapObjects->RecodeLines();
    EXPECT_EQ(named->LineCode, 77);
    EXPECT_EQ(coded->LineCode, 5001);
    EXPECT_EQ(bad->LineCode, 4002);
    EXPECT_FALSE(MapModified);
    // One step holding the two changed lines takes the recode back.
    EXPECT_EQ(UndoList->List.size(), 2u);
    ASSERT_TRUE(UndoList->CanUndo());
    UndoList->Undo();
    ASSERT_EQ(MapObjects->Count(), 3);
    std::vector<int> codes;
    for (int i = 0; i < MapObjects->Count(); ++i)
        codes.push_back(static_cast<T_Line*>(MapObjects->GetItems(i))->LineCode);
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<int>{1, 4001, 4002}));
    EXPECT_FALSE(UndoList->CanUndo());
}

} // namespace
