// Blocks: definition from a selection, placement, nesting and blocks that
// hold themselves, replacement and pruning without dangling links, the
// map file's [BLOCKS] section.
#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/io/Storage.h"
#include "document/objects/TBlocks.h"
#include "document/io/TextFile.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tstlist.h"
#include "document/objects/Tsymbol.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "platform/Cp1250.h"
#include "platform/UserPrompt.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <cmath>

namespace {

T_Line* NewLine(double x1, double y1, double x2, double y2, TColor color = clBlack)
{
    auto* l = new T_Line(0, 0, 0, color, 0, 1.3);
    l->AddPoint(x1, y1);
    l->AddPoint(x2, y2);
    return l;
}

struct Extent {
    double minx = 1e37, miny = 1e37, maxx = -1e37, maxy = -1e37;
};

Extent Measure(T_Node& node)
{
    Extent e;
    node.GetMax(e.minx, e.miny, e.maxx, e.maxy);
    return e;
}

} // namespace

class BlockTest : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        img = QImage(300, 300, QImage::Format_RGB32);
        img.fill(Qt::white);
        canvas = std::make_unique<TCanvas>(&img);
        MapViewport->Canvas = canvas.get();
        MapViewport->SetTerrain(0, 0, 30, 30);
        ASSERT_TRUE(MapViewport->SetNewWindow(0, 0, 30, 30));
        UndoList->UndoOff();
    }
    void TearDown() override
    {
        MapViewport->Canvas = nullptr;
        canvas.reset();
        GlobalStateTest::TearDown();
    }
    int Dark()
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixel(x, y) != qRgb(255, 255, 255);
        return n;
    }
    T_Symbol* AddSymbol(const QString& code, double x, double y, double angle = 0)
    {
        auto* s = new T_Symbol(QString(), x, y, angle, 0, code, 0, clBlack);
        MapObjects->Add(s);
        return s;
    }
    bool ReadBlocks(T_Block_List& list, const QStringList& lines, bool cut)
    {
        QBuffer buffer;
        buffer.setData(cp1250::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        buffer.open(QIODevice::ReadOnly);
        TTextFile f(&buffer);
        return cut ? list.SerializeCut(f, 0) : list.Serialize(f, 0);
    }
    // A [Block] record of one line from (0, 0) to (dx, dy).
    static QStringList BlockRecord(const QString& name, double dx, double dy)
    {
        T_Line* l = NewLine(0, 0, dx, dy);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        {
            TTextFile f(&buffer);
            T_Block b(name, 0, 0, {l});
            EXPECT_TRUE(b.Serialize(f, 1));
        }
        QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
        lines.removeLast();
        return lines;
    }

    QImage img;
    std::unique_ptr<TCanvas> canvas;
};

TEST_F(BlockTest, DefinedFromSelectionAroundTheCentreOfItsExtents)
{
    {
        ScriptedPrompt prompt;
        prompt.ExpectMessage(QStringLiteral("Najpierw zaznacz na rysunku obiekty"));
        ScopedPrompt scoped(prompt);
        DefineBlockFromSelection();
        EXPECT_TRUE(prompt.Done());
        EXPECT_EQ(MapBlocks->Count(), 0);
    }
    T_Line* a = NewLine(100, 200, 105, 220);
    T_Line* b = NewLine(110, 200, 101, 210);
    MapObjects->Add(a);
    MapObjects->Add(b);
    MapObjects->Add(NewLine(0, 0, 1, 1)); // not selected
    a->Selected = b->Selected = true;
    {
        ScriptedPrompt prompt;
        prompt.ExpectInput(QStringLiteral("Podaj nazwę bloku"), QStringLiteral("Dom"));
        ScopedPrompt scoped(prompt);
        DefineBlockFromSelection();
        EXPECT_TRUE(prompt.Done());
        EXPECT_TRUE(prompt.Failures().isEmpty());
    }
    ASSERT_EQ(MapBlocks->Count(), 1);
    T_Block* dom = MapBlocks->GetItems(0);
    EXPECT_EQ(dom->Name, QStringLiteral("Dom"));
    EXPECT_DOUBLE_EQ(dom->xs, 105);
    EXPECT_DOUBLE_EQ(dom->ys, 210);
    EXPECT_EQ(dom->Entities.size(), 2u);
    EXPECT_EQ(MapObjects->Count(), 3); // the selection stays, no symbol is placed

    // A symbol of the block at the origin draws the lines around it.
    T_Symbol* s = AddSymbol(QStringLiteral("DOM"), 0, 0);
    Extent e = Measure(*s);
    EXPECT_DOUBLE_EQ(e.minx, -5);
    EXPECT_DOUBLE_EQ(e.maxx, 5);
    EXPECT_DOUBLE_EQ(e.miny, -10);
    EXPECT_DOUBLE_EQ(e.maxy, 10);

    // Replacing: refused, then agreed. The old block is freed and the
    // symbol finds the new one (ASan would catch a stale link).
    a->Selected = false;
    {
        ScriptedPrompt prompt;
        prompt.ExpectInput(QStringLiteral("Podaj nazwę bloku"), QStringLiteral("dom"));
        prompt.ExpectYesNo(QStringLiteral("Blok o tej nazwie już istnieje, zamienić?"), false);
        prompt.ExpectInput(QStringLiteral("Podaj nazwę bloku"), QStringLiteral("dom"));
        prompt.ExpectYesNo(QStringLiteral("Blok o tej nazwie już istnieje, zamienić?"), true);
        prompt.ExpectInput(QStringLiteral("Podaj nazwę bloku"), QString());
        ScopedPrompt scoped(prompt);
        DefineBlockFromSelection();
        EXPECT_EQ(MapBlocks->GetItems(0), dom);
        DefineBlockFromSelection();
        DefineBlockFromSelection(); // an empty name: nothing
        EXPECT_TRUE(prompt.Done());
        EXPECT_TRUE(prompt.Failures().isEmpty());
    }
    ASSERT_EQ(MapBlocks->Count(), 1);
    EXPECT_EQ(MapBlocks->GetItems(0)->Entities.size(), 1u);
    e = Measure(*s);
    EXPECT_DOUBLE_EQ(e.minx, -4.5);
    EXPECT_DOUBLE_EQ(e.maxx, 4.5);
    s->Draw(*MapViewport, false);
}

TEST_F(BlockTest, PlacementScalesThenTurnsThenMoves)
{
    MapBlocks->Add(new T_Block(QStringLiteral("B"), 10, 20, {NewLine(10, 20, 11, 20)}));
    T_Symbol* s = AddSymbol(QStringLiteral("b"), 500, 600, M_PI / 2);
    s->ReScaleX = 2;
    s->ReScaleY = 1;
    // (1, 0) north, doubled, turned a quarter counter-clockwise: (0, -2).
    const Extent e = Measure(*s);
    EXPECT_NEAR(e.minx, 500, 1e-9);
    EXPECT_NEAR(e.maxx, 500, 1e-9);
    EXPECT_NEAR(e.miny, 598, 1e-9);
    EXPECT_NEAR(e.maxy, 600, 1e-9);
    // Placing again from the kept copy gives the same, not a compounded,
    // result; the block's own entities stay where they were.
    const Extent again = Measure(*s);
    EXPECT_NEAR(again.miny, 598, 1e-9);
    const T_Line* own = static_cast<const T_Line*>(MapBlocks->GetItems(0)->Entities[0]);
    EXPECT_EQ(own->GetPoint(1).X, 11);
    // Factors of 0 or 1 alone leave the size; once one counts, both apply.
    s->Angle = 0;
    s->ReScaleX = 0;
    s->ReScaleY = 1;
    Extent flat = Measure(*s);
    EXPECT_NEAR(flat.maxx, 501, 1e-9);
    s->ReScaleY = 3;
    flat = Measure(*s);
    EXPECT_NEAR(flat.maxx, 500, 1e-9);

    // Colours and widths given to the block show in the next placement.
    s->ReScaleX = s->ReScaleY = 1;
    s->X = 15;
    s->Y = 15;
    MapBlocks->GetItems(0)->SetColor(RGBColor(0, 200, 0));
    s->Draw(*MapViewport, false);
    bool green = false;
    for (int y = 0; y < img.height() && !green; ++y)
        for (int x = 0; x < img.width() && !green; ++x)
            green = img.pixel(x, y) == qRgb(0, 200, 0);
    EXPECT_TRUE(green);
}

TEST_F(BlockTest, BlocksHoldingThemselvesDrawOnceAndStop)
{
    // A holds a symbol A; B holds C, C holds B.
    auto* selfRef = new T_Symbol(QString(), 1, 1, 0.3, 0, QStringLiteral("A"), 0, clBlack);
    MapBlocks->Add(new T_Block(QStringLiteral("A"), 0, 0, {NewLine(0, 0, 2, 0), selfRef}));
    auto* toC = new T_Symbol(QString(), 0, 1, 0, 0, QStringLiteral("C"), 0, clBlack);
    auto* toB = new T_Symbol(QString(), 1, 0, 0, 0, QStringLiteral("B"), 0, clBlack);
    MapBlocks->Add(new T_Block(QStringLiteral("B"), 0, 0, {NewLine(0, 0, 0, 2), toC}));
    MapBlocks->Add(new T_Block(QStringLiteral("C"), 0, 0, {NewLine(0, 0, 1, 1), toB}));
    T_Symbol* a = AddSymbol(QStringLiteral("A"), 10, 10);
    T_Symbol* b = AddSymbol(QStringLiteral("B"), 20, 20);
    MapObjects->DrawObjects(*MapViewport, false);
    EXPECT_GT(Dark(), 20);
    for (T_Symbol* s : {a, b}) {
        const Extent e = Measure(*s);
        EXPECT_LT(e.minx, e.maxx);
        EXPECT_FALSE(s->VisibleCut(100, 100, 200, 200));
        EXPECT_FALSE(s->Selection(*MapViewport, 0, 0));
        s->DrawShape(*MapViewport);
    }
    // Every block is in use through the nesting.
    EXPECT_EQ(MapBlocks->RemoveUnused(), 0);

    // A chain of thousands of blocks, each holding a symbol of the next, is
    // cut off deep down instead of running out of stack.
    for (int i = 0; i < 5000; ++i) {
        auto* next = new T_Symbol(QString(), 0, 0, 0, 0, QStringLiteral("L%1").arg(i + 1), 0, clBlack);
        MapBlocks->Add(new T_Block(QStringLiteral("L%1").arg(i), 0, 0, {NewLine(0, 0, 0.01, 0), next}));
    }
    T_Symbol* chain = AddSymbol(QStringLiteral("L0"), 15, 15);
    chain->Draw(*MapViewport, false);
    const Extent e = Measure(*chain);
    EXPECT_DOUBLE_EQ(e.minx, 15);
    EXPECT_FALSE(chain->Selection(*MapViewport, 0, 0));
}

TEST_F(BlockTest, ReplacedAndPrunedBlocksLeaveNoStaleLinks)
{
    ASSERT_TRUE(ReadBlocks(*MapBlocks, BlockRecord(QStringLiteral("A"), 1, 0) + BlockRecord(QStringLiteral("a"), 5, 0)
                               + QStringList{QStringLiteral("[SYMBOLS]")},
                           false));
    ASSERT_EQ(MapBlocks->Count(), 1); // a repeated name keeps the first
    RelinkSymbolBlocks();
    T_Symbol* s = AddSymbol(QStringLiteral("A"), 0, 0);
    EXPECT_DOUBLE_EQ(Measure(*s).maxx, 1);

    // An inserted map's block of the same name: kept out, then let in.
    const QStringList cut = BlockRecord(QStringLiteral("A"), 3, 0) + QStringList{QStringLiteral("[SYMBOLS]")};
    ASSERT_TRUE(ReadBlocks(*MapBlocks, cut, true));
    EXPECT_DOUBLE_EQ(Measure(*s).maxx, 1);
    MapBlocks->OverrideCut = true;
    ASSERT_TRUE(ReadBlocks(*MapBlocks, cut, true));
    ASSERT_EQ(MapBlocks->Count(), 1);
    EXPECT_DOUBLE_EQ(Measure(*s).maxx, 3);
    s->Draw(*MapViewport, false);

    // Pruning: U is used, N only inside U, X by nobody.
    auto* nested = new T_Symbol(QString(), 0, 0, 0, 0, QStringLiteral("N"), 0, clBlack);
    MapBlocks->Add(new T_Block(QStringLiteral("U"), 0, 0, {nested}));
    MapBlocks->Add(new T_Block(QStringLiteral("N"), 0, 0, {NewLine(0, 0, 0, 4)}));
    MapBlocks->Add(new T_Block(QStringLiteral("X"), 0, 0, {NewLine(0, 0, 0, 4)}));
    T_Symbol* u = AddSymbol(QStringLiteral("U"), 5, 5);
    T_Symbol* x = AddSymbol(QStringLiteral("x"), 5, 5);
    EXPECT_DOUBLE_EQ(Measure(*x).maxy, 9);
    MapObjects->Remove(x);
    delete x;
    EXPECT_EQ(MapBlocks->RemoveUnused(), 1);
    EXPECT_EQ(MapBlocks->GetBlock(QStringLiteral("X")), nullptr);
    EXPECT_DOUBLE_EQ(Measure(*u).maxy, 9);

    // The list dialog's edits: renaming and deleting relink at once.
    T_Block* n = MapBlocks->GetBlock(QStringLiteral("N"));
    MapBlocks->Rename(n, QStringLiteral("M"));
    EXPECT_DOUBLE_EQ(Measure(*u).maxy, 5); // U's symbol N now names nothing
    MapBlocks->Delete(MapBlocks->GetBlock(QStringLiteral("a")));
    EXPECT_DOUBLE_EQ(Measure(*s).maxx, 0); // no block: its own point
    MapObjects->DrawObjects(*MapViewport, false);
    RelinkSymbolBlocks();
    EXPECT_FALSE(RelinkBlocks);
}

TEST_F(BlockTest, UseBySelectionComparesExactlyAndExplodeKeepsTheSymbol)
{
    MapBlocks->Add(new T_Block(QStringLiteral("Dom"), 0, 0, {NewLine(0, 0, 1, 1), NewLine(1, 1, 2, 0)}));
    T_Symbol* s = AddSymbol(QStringLiteral("DOM"), 10, 10);
    s->LayerNumber = 3;
    s->Selected = true;
    EXPECT_NE(MapBlocks->GetBlock(QStringLiteral("dOm")), nullptr);
    EXPECT_FALSE(BlockUsedBySelection(*MapBlocks->GetItems(0)));
    s->Code = QStringLiteral("Dom");
    EXPECT_TRUE(BlockUsedBySelection(*MapBlocks->GetItems(0)));

    EXPECT_TRUE(s->Explode());
    ASSERT_EQ(MapObjects->Count(), 3);
    EXPECT_EQ(MapObjects->GetItems(0), s);
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(MapObjects->GetItems(i)->TypeTag(), otLine);
        EXPECT_EQ(MapObjects->GetItems(i)->LayerNumber, 3u);
    }
    EXPECT_DOUBLE_EQ(static_cast<T_Line*>(MapObjects->GetItems(2))->GetPoint(1).X, 12);
    T_Symbol lone(QString(), 0, 0, 0, 0, QStringLiteral("nic"), 0, clBlack);
    EXPECT_FALSE(lone.Explode());

    const QStringList names = {QStringLiteral("Dom1"), QStringLiteral("dom2"), QStringLiteral("Szopa")};
    EXPECT_EQ(BlocksMatching(names, QStringLiteral("Dom*")), QList<int>{0});
    EXPECT_EQ(BlocksMatching(names, QStringLiteral("?o*")), (QList<int>{0, 1}));
    EXPECT_EQ(BlocksMatching(names, QString()), (QList<int>{0, 1, 2}));
}

TEST_F(BlockTest, MapWithSymbolsAndBlocksRoundTripsByteForByte)
{
    SymbolTypes->Add(new T_Symbol_Type(QStringLiteral("516"), QStringLiteral("Wejście"),
                                       QStringLiteral("linia 0,-20 0,20"), true, 1.3));
    auto* inner = new T_Symbol(QStringLiteral("7"), 1, 2, 0.5, 0, QStringLiteral("516"), 0, clBlack);
    MapBlocks->Add(new T_Block(QStringLiteral("Studnia"), 0.5, 0.25, {NewLine(0, 0, 1, 1), inner}));
    MapBlocks->Add(new T_Block(QStringLiteral("Pusty"), 0, 0, {}));
    T_Symbol* a = AddSymbol(QStringLiteral("Studnia"), 100, 200, 1.25);
    a->ReScaleX = 1.5;
    a->ReScaleY = 0.8;
    T_Symbol* b = AddSymbol(QStringLiteral("516"), 101, 201, -0.5);
    b->Number = QStringLiteral("P-12");
    b->Height = 123.456;
    MapObjects->Add(NewLine(100, 200, 110, 220));

    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("a.tvd")), second = dir.filePath(QStringLiteral("b.tvd"));
    ScriptedPrompt prompt;
    ScopedPrompt scoped(prompt);
    ASSERT_TRUE(SaveMapFile(first, MapFileVersion));
    ASSERT_TRUE(LoadMapFile(first));
    ASSERT_TRUE(SaveMapFile(second, MapFileVersion));
    EXPECT_TRUE(prompt.Shown().isEmpty()) << prompt.Shown().join(QStringLiteral(" | ")).toStdString();

    QFile fa(first), fb(second);
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly));
    ASSERT_TRUE(fb.open(QIODevice::ReadOnly));
    const QByteArray bytes = fa.readAll();
    EXPECT_EQ(bytes, fb.readAll());
    EXPECT_TRUE(bytes.contains("\r\n1500.800e000\r\nStudnia\r\n"));
    EXPECT_TRUE(bytes.contains("[Block]\r\nStudnia\r\n"));

    ASSERT_EQ(MapBlocks->Count(), 2);
    ASSERT_EQ(MapObjects->Count(), 3);
    const auto* back = static_cast<const T_Symbol*>(MapObjects->GetItems(0));
    EXPECT_EQ(back->Code, QStringLiteral("Studnia"));
    EXPECT_DOUBLE_EQ(back->ReScaleX, 1.5);
    EXPECT_DOUBLE_EQ(back->ReScaleY, 0.8);
    const auto* oriented = static_cast<const T_Symbol*>(MapObjects->GetItems(1));
    EXPECT_EQ(oriented->ZeroKata, -1);
    EXPECT_NEAR(oriented->Angle, 2 * M_PI - 0.5, 1e-4);
    EXPECT_NEAR(oriented->Height, 123.456, 1e-4);
    // The loaded map draws.
    MapObjects->DrawObjects(*MapViewport, false);

    // The developer tool reads it too.
    const QString tool = BinaryPath(QStringLiteral("bin/tvdtool"));
    int rc = -1;
    const QString dump = QString::fromUtf8(RunCommand(tool, {QStringLiteral("dump"), first}, QByteArray(), &rc));
    EXPECT_EQ(rc, 0);
    for (const char* expected : {"blocks 2 entities 2", "symbol types 1", "objects 3", "type 3: 2"})
        EXPECT_TRUE(dump.contains(QString::fromLatin1(expected))) << expected << "\n" << dump.toStdString();
    const QString png = dir.filePath(QStringLiteral("a.png"));
    RunCommand(tool, {QStringLiteral("render"), first, png, QStringLiteral("--size"), QStringLiteral("200x200"),
                      QStringLiteral("--window"), QStringLiteral("95,195,115,225")},
               QByteArray(), &rc);
    EXPECT_EQ(rc, 0);
    const QImage rendered(png);
    ASSERT_FALSE(rendered.isNull());
    int dark = 0;
    for (int y = 0; y < rendered.height(); ++y)
        for (int x = 0; x < rendered.width(); ++x)
            dark += rendered.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(dark, 20);
}

// A stored map with a block holding an oriented symbol, an empty block, a
// rescaled block symbol and a catalogue symbol: the tool's round trip keeps
// every byte, and the reader gives the values back.
TEST_F(BlockTest, FixtureWithSymbolsAndBlocks)
{
    const QString fixture = SourcePath(QStringLiteral("tests/document/fixtures/map_symbols.tvd"));
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.tvd"));
    int rc = -1;
    RunCommand(BinaryPath(QStringLiteral("bin/tvdtool")), {QStringLiteral("roundtrip"), fixture, out}, QByteArray(),
               &rc);
    EXPECT_EQ(rc, 0);
    QFile a(fixture), b(out);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());

    ScriptedPrompt prompt;
    ScopedPrompt scoped(prompt);
    ASSERT_TRUE(LoadMapFile(fixture));
    ASSERT_EQ(MapBlocks->Count(), 2);
    const T_Block* studnia = MapBlocks->GetItems(0);
    ASSERT_EQ(studnia->Entities.size(), 2u);
    const auto* inner = static_cast<const T_Symbol*>(studnia->Entities[1]);
    EXPECT_EQ(inner->ZeroKata, -1);
    EXPECT_NEAR(inner->Angle, 0.5, 1e-4);
    const auto* placed = static_cast<const T_Symbol*>(MapObjects->GetItems(0));
    EXPECT_DOUBLE_EQ(placed->ReScaleX, 1.5);
    EXPECT_EQ(SymbolTypes->Count(), 1);
}

// A map of twelve kilobytes whose blocks nest eight deep, twenty symbols
// each (make_nested_blocks.py), would place 20^7 blocks to draw its one
// symbol. The symbol is drawn as its block's frame, with a word in the
// hint panel once, and measuring, hitting and cutting it stay as cheap.
TEST_F(BlockTest, FanOutPastTheBudgetDrawsTheFrameAndSaysSoOnce)
{
    ASSERT_TRUE(LoadMapFile(SourcePath(QStringLiteral("tests/document/fixtures/nested-blocks.tvd"))));
    QStringList hints;
    DocumentHooks().HintPanelText = [&hints](const QString& text) {
        if (text.contains(QStringLiteral("Blok")))
            hints.append(text);
    };
    ASSERT_EQ(MapBlocks->Count(), 8);
    T_Symbol* top = nullptr;
    for (T_Node* n : *MapObjects)
        if (n->TypeTag() == otSymbol)
            top = static_cast<T_Symbol*>(n);
    ASSERT_TRUE(top);
    T_Block* n1 = MapBlocks->GetBlock(QStringLiteral("N1"));
    ASSERT_TRUE(n1);
    EXPECT_GT(n1->Expansion(), MaxBlockExpansion);

    // The frame of the whole nest: block N1 spans four rows and five
    // columns of cells 0.05 * 6^7 m apart, the last cell holding the rest.
    const Extent e = Measure(*top);
    EXPECT_DOUBLE_EQ(e.minx, 5600000);
    EXPECT_DOUBLE_EQ(e.miny, 7400000);
    EXPECT_GT(e.maxx, 5600000 + 3 * 0.05 * 279936);
    EXPECT_GT(e.maxy, 7400000 + 4 * 0.05 * 279936);

    MapViewport->SetTerrain(e.minx - 2000, e.miny - 2000, e.maxx + 2000, e.maxy + 2000);
    ASSERT_TRUE(MapViewport->SetNewWindow(e.minx - 2000, e.miny - 2000, e.maxx + 2000, e.maxy + 2000));
    const long long drawsBefore = BlockEntityDraws();
    MapObjects->DrawObjects(*MapViewport, false);
    MapObjects->DrawObjects(*MapViewport, false);
    EXPECT_EQ(BlockEntityDraws(), drawsBefore);
    ASSERT_EQ(hints.size(), 1);
    EXPECT_TRUE(hints[0].contains(QStringLiteral("N1"))) << hints[0].toStdString();
    // The frame's edges: the corner at the symbol and the opposite one.
    const int left = MapViewport->t2vy(e.miny), right = MapViewport->t2vy(e.maxy);
    const int top_ = MapViewport->t2vx(e.maxx), bottom = MapViewport->t2vx(e.minx);
    EXPECT_NE(img.pixel((left + right) / 2, top_), qRgb(255, 255, 255));
    EXPECT_NE(img.pixel((left + right) / 2, bottom), qRgb(255, 255, 255));
    EXPECT_NE(img.pixel(left, (top_ + bottom) / 2), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel((left + right) / 2, (top_ + bottom) / 2), qRgb(255, 255, 255));

    EXPECT_TRUE(top->Selection(*MapViewport, (left + right) / 2, (top_ + bottom) / 2));
    EXPECT_FALSE(top->Selection(*MapViewport, right + 5, bottom + 5));
    EXPECT_TRUE(top->VisibleCut(e.minx + 1, e.miny + 1, e.minx + 2, e.miny + 2));
    EXPECT_FALSE(top->VisibleCut(e.maxx + 1, e.maxy + 1, e.maxx + 2, e.maxy + 2));
    top->DrawShape(*MapViewport);
    EXPECT_EQ(MapBlocks->RemoveUnused(), 0);
    DocumentHooks().HintPanelText = nullptr;
}

// Under the budget a nest is drawn in full; a placed block is skipped
// whole where its box lies outside the window, and only the parts that
// show are placed.
TEST_F(BlockTest, NestedBlocksWithinTheBudgetDrawWhatShows)
{
    // M1 holds 20 symbols of M2, M2 holds 20 of M3, M3 holds 20 lines: a
    // 4 x 5 grid at each level, one cell of the level above wide.
    for (int level = 1; level <= 3; ++level) {
        const double step = level == 1 ? 1.25 : level == 2 ? 0.25 : 0.05;
        std::vector<T_Node*> entities;
        for (int i = 0; i < 20; ++i) {
            const double x = (i / 5) * step, y = (i % 5) * step;
            if (level < 3)
                entities.push_back(
                    new T_Symbol(QString(), x, y, 0, 0, QStringLiteral("M%1").arg(level + 1), 0, clBlack));
            else
                entities.push_back(NewLine(x, y, x + 0.03, y + 0.03));
        }
        MapBlocks->Add(new T_Block(QStringLiteral("M%1").arg(level), 0, 0, std::move(entities)));
    }
    T_Symbol* s = AddSymbol(QStringLiteral("M1"), 10, 10);
    EXPECT_EQ(MapBlocks->GetBlock(QStringLiteral("M1"))->Expansion(), 8000);

    long long before = BlockEntityDraws();
    s->Draw(*MapViewport, false);
    EXPECT_EQ(BlockEntityDraws() - before, 20 + 400 + 8000);
    EXPECT_GT(Dark(), 100);

    // A window over the first M2 cell only (x 10..10.25, y 10..10.25).
    ASSERT_TRUE(MapViewport->SetNewWindow(10.01, 10.01, 10.2, 10.2));
    before = BlockEntityDraws();
    s->Draw(*MapViewport, false);
    const long long part = BlockEntityDraws() - before;
    EXPECT_GT(part, 20);
    EXPECT_LE(part, 20 + 4 * 20 + 4 * 20);

    // A window beside the whole nest places nothing.
    ASSERT_TRUE(MapViewport->SetNewWindow(20, 20, 30, 30));
    before = BlockEntityDraws();
    s->Draw(*MapViewport, false);
    EXPECT_EQ(BlockEntityDraws() - before, 0);
}

// The extents a block keeps follow the blocks it nests: a nested block
// replaced by a larger one widens the box that decides where the outer
// block shows.
TEST_F(BlockTest, KeptExtentsFollowAReplacedNestedBlock)
{
    MapBlocks->Add(new T_Block(QStringLiteral("B"), 0, 0, {NewLine(0, 0, 1, 1)}));
    MapBlocks->Add(new T_Block(QStringLiteral("A"), 0, 0,
                               {new T_Symbol(QString(), 0, 0, 0, 0, QStringLiteral("B"), 0, clBlack)}));
    T_Symbol* s = AddSymbol(QStringLiteral("A"), 2, 2);
    ASSERT_TRUE(MapViewport->SetNewWindow(12, 12, 30, 30));
    s->Draw(*MapViewport, false);
    EXPECT_EQ(Dark(), 0);
    EXPECT_DOUBLE_EQ(Measure(*s).maxx, 3);

    MapBlocks->Delete(MapBlocks->GetBlock(QStringLiteral("B")));
    MapBlocks->Add(new T_Block(QStringLiteral("B"), 0, 0, {NewLine(0, 0, 20, 20)}));
    EXPECT_DOUBLE_EQ(Measure(*s).maxx, 22);
    s->Draw(*MapViewport, false);
    EXPECT_GT(Dark(), 10);

    // A change to the nested block's own entities counts as well.
    T_Block* b = MapBlocks->GetBlock(QStringLiteral("B"));
    auto* line = static_cast<T_Line*>(b->Entities[0]);
    line->SetVertex(1, T_Line_Point{5, 5});
    line->SetExtends();
    b->EntitiesChanged();
    EXPECT_DOUBLE_EQ(Measure(*s).maxx, 7);
}
