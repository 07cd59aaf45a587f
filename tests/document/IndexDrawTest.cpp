// The open map's spatial index: drawing through it paints exactly what the
// plain four-pass loop over every object paints, and snapping, rectangle
// cuts and hit tests lose nothing, on random mixed maps and windows, and
// after objects are added, removed, moved, undone and redone.
#include "document/TextDrawSupport.h"
#include "document/DocumentHooks.h"
#include "document/SpatialIndex.h"
#include "document/objects/TBlocks.h"
#include "document/objects/Tarc.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/objects/Tmemo.h"
#include "document/Tobjlist.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "document/Utils.h"

#include <algorithm>
#include <memory>
#include <random>
#include <set>

namespace {

constexpr double X0 = 5790000, Y0 = 7500000;
constexpr double kMapSide = 600;

// The reference: every object of the list, pass by pass, as the drawing
// did before it had an index.
void DrawPlain(T_Object_List& List, T_Viewport& V)
{
    const auto passOf = [](const T_Node* n) {
        switch (n->TypeTag()) {
        case otBitMap:
        case otOle:
        case otRtf:
            return 1;
        case otLine:
        case otArc:
            return 2;
        case otSymbol:
            return 3;
        case otText:
        case otMemo:
        case otFreePoint:
            return 4;
        default:
            return 0;
        }
    };
    const bool nodes = HookShowNodesBtnDown();
    for (int pass = 1; pass <= 4; ++pass) {
        for (T_Node* n : List) {
            try {
                if (pass == 4 && nodes)
                    n->DrawNodes(V);
                if (passOf(n) == pass)
                    n->Draw(V, false);
            } catch (...) {
            }
        }
    }
}

class IndexDrawTest : public TextDrawTest {
protected:
    void SetUp() override
    {
        TextDrawTest::SetUp();
        DocumentHooks().ShowNodesBtnDown = [this] { return showNodes; };
        Cfg.FreeNumber = true;
        Cfg.FreeH = true;
        Cfg.FreeCode = true;
        Cfg.FreeCircle = true;
        auto* tick = new T_Line(0, 0, 0, clBlack, 0, 1.3);
        tick->AddPoint(-1.5, -1);
        tick->AddPoint(2, 1.5);
        tick->AddPoint(0.5, 3);
        MapBlocks->Add(new T_Block(QStringLiteral("blk"), 0, 0, {tick}));
    }
    void TearDown() override
    {
        DocumentHooks() = TDocumentHooks{};
        TextDrawTest::TearDown();
    }

    TFont RandomFont()
    {
        TFont f;
        f.Name = pick(2) ? QStringLiteral("#Wektorowy") : QStringLiteral("DejaVu Sans");
        f.Size = 2 + pick(40);
        f.Underline = pick(5) == 0;
        f.Italic = pick(4) == 0;
        return f;
    }
    QString RandomText()
    {
        static const QString letters = QStringLiteral("abcxyzŁÓŚźż0123456789 ^{}|-.");
        QString s;
        const int n = 1 + pick(pick(6) == 0 ? 60 : 12);
        for (int i = 0; i < n; ++i)
            s += letters[pick(int(letters.size()))];
        return s;
    }
    double Coord(double base) { return base + std::uniform_real_distribution<double>(-20, kMapSide + 20)(rnd); }
    double Step(double span) { return std::uniform_real_distribution<double>(-span, span)(rnd); }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rnd); }

    T_Node* RandomObject()
    {
        const TColor c = RGBColor(pick(200), pick(200), pick(200));
        const unsigned layer = 0;
        switch (pick(7)) {
        case 0:
        case 1: {
            auto* l = new T_Line(0, 0, layer, c, 0, pick(3) * 2.5 + 1);
            double x = Coord(X0), y = Coord(Y0);
            const double span = pick(10) == 0 ? 400 : 15;
            const int k = 1 + pick(6);
            for (int i = 0; i < k; ++i) {
                l->AddPoint(x, y);
                x += Step(span);
                y += Step(span);
            }
            if (pick(3) == 0 && k > 2)
                l->AddPoint(l->GetPoint(0).X, l->GetPoint(0).Y);
            return l;
        }
        case 2: {
            const double x = Coord(X0), y = Coord(Y0), r = 1 + pick(30);
            return new T_Arc(x - r, y - r, x + r, y + r, x + Step(r), y + r, x - r, y + Step(r), pick(5), 0, layer, c);
        }
        case 3: {
            auto* p = new T_Free_Point(QString::number(pick(100000)), Coord(X0), Coord(Y0), pick(3) ? 0 : 123.45,
                                       pick(2) ? QStringLiteral("K1") : QString(), layer, c);
            p->dx = pick(9) - 4;
            p->dy = pick(9) - 4;
            return p;
        }
        case 4:
            return new T_Symbol(QString(), Coord(X0), Coord(Y0), Step(3), 0,
                                pick(4) ? QStringLiteral("blk") : QStringLiteral("none"), layer, c);
        case 5: {
            auto* t = new T_Text(Coord(X0), Coord(Y0), pick(4) ? 0 : Step(180), pick(4) ? HideBackgroundOff
                                                                                      : HideBackgroundOn,
                                 RandomFont(), RandomText(), layer, c);
            t->HorizJust = std::int8_t(pick(3));
            t->VertJust = std::int8_t(pick(3));
            if (pick(5) == 0) {
                t->xo = t->X + Step(30);
                t->yo = t->Y + Step(30);
            }
            return t;
        }
        default: {
            QStringList lines;
            const int n = 1 + pick(4);
            for (int i = 0; i < n; ++i)
                lines << RandomText();
            return new T_Memo(lines, Coord(X0), Coord(Y0), pick(3) ? 0 : Step(180),
                              pick(2) ? HideBackgroundOff : HideBackgroundOn, RandomFont(), layer, c);
        }
        }
    }

    void Fill(int n)
    {
        for (int i = 0; i < n; ++i) {
            T_Node* node = RandomObject();
            node->Selected = pick(15) == 0;
            MapObjects->Add(node);
        }
    }

    void RandomWindow()
    {
        const double w = std::exp(std::uniform_real_distribution<double>(std::log(4.0), std::log(900.0))(rnd));
        const double x = Coord(X0) - w / 2, y = Coord(Y0) - w / 2;
        ASSERT_TRUE(MapViewport->SetNewWindow(x, y, x + w, y + w));
    }

    // The indexed picture against the plain loop's, in this window.
    void ExpectSamePicture(const char* what)
    {
        Clear();
        MapObjects->DrawObjects(*MapViewport, false);
        const QImage indexed = Picture();
        Clear();
        DrawPlain(*MapObjects, *MapViewport);
        const QImage plain = Picture();
        ASSERT_FALSE(plain.isNull());
        int differ = 0;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x)
                differ += plain.pixel(x, y) != indexed.pixel(x, y);
        EXPECT_EQ(differ, 0) << what << ": window " << MapViewport->minx << " " << MapViewport->miny << " "
                             << MapViewport->maxx << " " << MapViewport->maxy;
    }

    // Everything a rectangle cuts is among the candidates of that rectangle.
    void ExpectCutsAmongCandidates()
    {
        T_Viewport& v = *MapViewport;
        const double w = (v.maxx - v.minx) * std::uniform_real_distribution<double>(0.01, 0.5)(rnd);
        const double x = v.minx + (v.maxx - v.minx) * std::uniform_real_distribution<double>(0, 0.9)(rnd);
        const double y = v.miny + (v.maxy - v.miny) * std::uniform_real_distribution<double>(0, 0.9)(rnd);
        std::vector<int> near;
        MapObjects->Candidates(IndexQueryAround(v, x, y, x + w, y + w, 2), near);
        for (int i = 0; i < MapObjects->Count(); ++i) {
            if (MapObjects->GetItems(i)->VisibleCut(x, y, x + w, y + w)) {
                EXPECT_TRUE(std::binary_search(near.begin(), near.end(), i)) << "object " << i;
            }
        }
    }

    // The snaps of the open map against those of a private copy, which
    // scans every object.
    void ExpectSameSnaps()
    {
        std::unique_ptr<T_Object_List> copy(MapObjects->Duplicate());
        T_Viewport& v = *MapViewport;
        for (int k = 0; k < 40; ++k) {
            T_Real_Point p{v.minx + (v.maxx - v.minx) * std::uniform_real_distribution<double>(0, 1)(rnd),
                           v.miny + (v.maxy - v.miny) * std::uniform_real_distribution<double>(0, 1)(rnd), 7};
            if (k % 2 == 0) {
                // Right at an object, where a snap is sure to find something.
                const T_Node* n = MapObjects->GetItems(pick(MapObjects->Count()));
                if (const auto* l = dynamic_cast<const T_Line*>(n)) {
                    p.X = l->GetPoint(0).X + v.v2t(pick(7) - 3);
                    p.Y = l->GetPoint(0).Y + v.v2t(pick(7) - 3);
                } else {
                    p.X = n->X + v.v2t(pick(7) - 3);
                    p.Y = n->Y + v.v2t(pick(7) - 3);
                }
            }
            T_Free_Point* a = nullptr;
            T_Free_Point* b = nullptr;
            T_Real_Point q = p, r = p;
            ASSERT_EQ(MapObjects->SnapToPoint(q, a), copy->SnapToPoint(r, b));
            EXPECT_EQ(q.X, r.X);
            EXPECT_EQ(q.Y, r.Y);
            EXPECT_EQ(q.Z, r.Z);
            EXPECT_EQ(a == nullptr, b == nullptr);
            if (a && b) {
                EXPECT_TRUE(a->Equals(b));
            }
            for (int mode = 0; mode <= 2; ++mode) {
                q = p;
                r = p;
                ASSERT_EQ(MapObjects->Snap_Line_Point(q, mode, false), copy->Snap_Line_Point(r, mode, false));
                EXPECT_EQ(q.X, r.X);
                EXPECT_EQ(q.Y, r.Y);
            }
            q = p;
            r = p;
            ASSERT_EQ(MapObjects->Snap_Intersection(q, false), copy->Snap_Intersection(r, false));
            EXPECT_EQ(q.X, r.X);
            EXPECT_EQ(q.Y, r.Y);
        }
    }

    // Everything a click hits is among the candidates around the click, as
    // the pointer asks for them.
    void ExpectHitsAmongCandidates()
    {
        T_Viewport& v = *MapViewport;
        for (int k = 0; k < 10; ++k) {
            const int col = pick(400), row = pick(300);
            const double tx = v.v2tx(row), ty = v.v2ty(col), tol = v.v2t(6);
            std::vector<int> near;
            MapObjects->Candidates(
                IndexQueryAround(v, tx - tol, ty - tol, tx + tol, ty + tol, 8 + FreeNumberReachPixels()), near);
            for (int i = 0; i < MapObjects->Count(); ++i) {
                if (MapObjects->GetItems(i)->Selection(v, col, row)) {
                    EXPECT_TRUE(std::binary_search(near.begin(), near.end(), i)) << "object " << i;
                }
            }
        }
    }

    std::mt19937 rnd{20261212};
    bool showNodes = false;
};

TEST_F(IndexDrawTest, RandomMapsDrawAsThePlainLoop)
{
    for (int map = 0; map < 3; ++map) {
        MapObjects->RemoveList();
        Fill(700);
        for (int w = 0; w < 12; ++w) {
            showNodes = w % 3 == 0;
            RandomWindow();
            ExpectSamePicture("random");
            ExpectCutsAmongCandidates();
        }
    }
}

// A map drawn whole before anything asked its index (as after it is opened)
// is drawn without building one; the pictures are the plain loop's before,
// after a window builds the index, and whole again. Wherever every box
// lies inside a window, an index marks every object for it.
TEST_F(IndexDrawTest, ZoomAllBeforeTheIndexDrawsAsThePlainLoop)
{
    for (int map = 0; map < 3; ++map) {
        MapObjects->RemoveList();
        Fill(700);
        showNodes = map == 1;
        MapViewport->SetAllObjects(false);
        ExpectSamePicture("whole, no index yet");
        RandomWindow();
        ExpectSamePicture("window");
        MapViewport->SetAllObjects(false);
        ExpectSamePicture("whole again");

        std::vector<T_Node*> nodes;
        std::vector<std::uint32_t> keys;
        for (int i = 0; i < MapObjects->Count(); ++i) {
            nodes.push_back(MapObjects->GetItems(i));
            keys.push_back(std::uint32_t(i));
        }
        TSpatialIndex index;
        index.Build(nodes, keys, std::vector<unsigned char>(nodes.size(), 0), FontUnitOn(*MapViewport));
        const std::size_t words = nodes.size() / 64 + 1;
        // The square about every box (far strays included), in offsets from
        // the map's corner.
        double lo = 0, hi = kMapSide;
        for (T_Node* node : nodes) {
            TIndexBox b;
            if (IndexBoxOf(*node, b)) {
                lo = std::min({lo, b.MinX - X0, b.MinY - Y0});
                hi = std::max({hi, b.MaxX - X0, b.MaxY - Y0});
            }
        }
        int within = 0;
        for (int q = 0; q < 40; ++q) {
            // From a window short of that square to one well beyond it.
            const double w = (hi - lo) * std::uniform_real_distribution<double>(0.9, 1.3)(rnd);
            const double x = X0 + (lo + hi) / 2 - w / 2, y = Y0 + (lo + hi) / 2 - w / 2;
            const TIndexQuery query = IndexQueryAround(*MapViewport, x, y, x + w, y + w, 2);
            if (!IndexBoxesWithin(nodes, query))
                continue;
            ++within;
            std::vector<std::uint64_t> marks(words, 0);
            index.Collect(query, marks, words);
            for (std::size_t i = 0; i < nodes.size(); ++i) {
                EXPECT_TRUE(marks[i / 64] >> (i % 64) & 1) << "object " << i << " in a window of " << w;
            }
        }
        EXPECT_GT(within, 0);
    }
}

// A window short of the whole map by the few objects over its edge (a
// map's stored window, before any window built the index) is drawn as the
// plain loop draws it, whether the objects left out are few enough for
// every object to be drawn or too many, with node markers and without;
// the objects over the edge are counted up to the allowance given.
TEST_F(IndexDrawTest, WindowShortOfAFewObjectsDrawsAsThePlainLoop)
{
    std::set<bool> few;
    // Windows about the square the objects are spread over, from one
    // beyond it (far strays left out) to one well inside.
    for (const double margin : {60.0, 20.0, 0.0, -0.1 * kMapSide}) {
        // The same map afresh each time: no window has built its index.
        MapObjects->RemoveList();
        rnd.seed(11);
        Fill(1000);
        showNodes = !showNodes;
        std::vector<T_Node*> nodes;
        for (int i = 0; i < MapObjects->Count(); ++i)
            nodes.push_back(MapObjects->GetItems(i));
        ASSERT_TRUE(MapViewport->SetNewWindow(X0 - margin, Y0 - margin, X0 + kMapSide + margin, Y0 + kMapSide + margin));
        const TIndexQuery query = IndexQueryFor(*MapViewport, 0);
        std::size_t outside = 0;
        while (outside < nodes.size() && !IndexBoxesWithin(nodes, query, outside))
            ++outside;
        EXPECT_GT(outside, 0u) << "margin " << margin;
        EXPECT_LT(outside, nodes.size()) << "margin " << margin;
        few.insert(outside <= nodes.size() / 32);
        ExpectSamePicture("short of a few");
    }
    EXPECT_EQ(few.size(), 2u) << "both ways taken";
}

TEST_F(IndexDrawTest, RandomMapsSnapAndHitAsTheFullScan)
{
    Fill(1500);
    for (int w = 0; w < 8; ++w) {
        RandomWindow();
        ExpectSameSnaps();
        ExpectHitsAmongCandidates();
    }
}

TEST_F(IndexDrawTest, IndexFollowsAddRemoveMoveUndoRedo)
{
    Fill(600);
    RandomWindow();
    ExpectSamePicture("built");
    const auto check = [&](const char* what) {
        for (int w = 0; w < 4; ++w) {
            RandomWindow();
            ExpectSamePicture(what);
            ExpectCutsAmongCandidates();
        }
    };
    // New objects, some of them into the view just drawn.
    for (int i = 0; i < 300; ++i)
        MapObjects->Add(RandomObject());
    check("added");
    // Removed ones.
    for (int i = 0; i < 200; ++i) {
        T_Node* n = MapObjects->GetItems(pick(MapObjects->Count()));
        MapObjects->Remove(n);
        delete n;
    }
    check("removed");
    // Moves recorded for undo, as the tools make them, far across the map
    // so that an object left in its old cells would be missed.
    UndoList->BeginUndo();
    for (int i = 0; i < 200; ++i) {
        T_Node* n = MapObjects->GetItems(pick(MapObjects->Count()));
        UndoList->Add(n, udModify);
        n->MoveBy(Step(kMapSide), Step(kMapSide));
        if (auto* l = dynamic_cast<T_Line*>(n))
            l->SetExtends();
    }
    UndoList->EndUndo();
    check("moved");
    // A drag: recorded once, then moved on between redraws.
    UndoList->BeginUndo();
    T_Node* dragged = MapObjects->GetItems(0);
    UndoList->Add(dragged, udModify);
    UndoList->EndUndo();
    for (int i = 0; i < 5; ++i) {
        UndoList->BeginUndo();
        dragged->X += 97;
        dragged->Y -= 61;
        if (auto* l = dynamic_cast<T_Line*>(dragged))
            l->SetExtends();
        UndoList->EndUndo();
        check("dragged");
    }
    // New texts set by attribute.
    for (T_Node* n : *MapObjects) {
        if (auto* t = dynamic_cast<T_Text*>(n)) {
            t->AttrName = QStringLiteral("KR_ObiektKarto");
            break;
        }
    }
    MapObjects->SetAttr(QStringLiteral("KR_ObiektKarto"), QStringLiteral("a text far longer than any before it"));
    check("attribute");
    UndoList->Undo();
    check("undone");
    UndoList->Undo();
    check("undone twice");
    UndoList->Redo();
    check("redone");
    MapObjects->RemoveSelectedNode();
    check("selection removed");
}

// The grid on its own: every object whose box, widened by its reaches,
// meets a window is marked in its group, and nothing far from the window
// is, for objects of every size (points, texts, lines across the whole
// map, strays far beyond it), for windows of every size and for units other
// than those the grid was built with, also after objects move.
TEST_F(IndexDrawTest, GridMarksExactlyTheBoxesThatMeetTheWindow)
{
    std::vector<std::unique_ptr<T_Node>> owned;
    std::vector<T_Node*> nodes;
    std::vector<std::uint32_t> keys;
    std::vector<unsigned char> groups;
    const auto make = [&](int i) -> T_Node* {
        const double x = Coord(X0), y = Coord(Y0);
        switch (i % 5) {
        case 0:
            return new T_Free_Point(QStringLiteral("1"), x, y, 0, QString(), 0, clBlack);
        case 1: {
            TFont f;
            f.Size = 1 + pick(60);
            return new T_Text(x, y, 0, HideBackgroundOff, f, RandomText(), 0, clBlack);
        }
        default: {
            auto* l = new T_Line(0, 0, 0, clBlack, 0, 1.3);
            // From a few centimetres to far across the map, some far off.
            const double span = std::exp(std::uniform_real_distribution<double>(-3, std::log(3 * kMapSide))(rnd));
            const double off = pick(50) == 0 ? 1e5 * (pick(2) ? 1 : -1) : 0;
            l->AddPoint(x + off, y);
            l->AddPoint(x + off + Step(span), y + Step(span));
            l->SetExtends();
            return l;
        }
        }
    };
    for (int i = 0; i < 6000; ++i) {
        owned.emplace_back(make(i));
        if (auto* p = dynamic_cast<T_Free_Point*>(owned.back().get())) {
            p->dx = pick(40);
            p->dy = pick(40);
        }
        nodes.push_back(owned.back().get());
        keys.push_back(std::uint32_t(3 * i + 1));
        groups.push_back(static_cast<unsigned char>(pick(5)));
    }
    constexpr double FontRef = 0.35;
    TSpatialIndex index;
    index.Build(nodes, keys, groups, FontRef);
    const std::size_t words = keys.back() / 64 + 1;
    // A window at the map's corner, W wide and H high, at the usual units.
    const auto windowOf = [&](double W, double H) {
        TIndexQuery query;
        query.MinX = Coord(X0) - W / 2;
        query.MinY = Coord(Y0) - W / 2;
        query.MaxX = query.MinX + W;
        query.MaxY = query.MinY + H;
        query.FontUnit = FontRef;
        query.PaperUnit = 1;
        query.PixelUnit = W / 1600;
        return query;
    };
    // A window's width, from half a metre to twice the map.
    const auto width = [&] {
        return std::exp(std::uniform_real_distribution<double>(std::log(0.5), std::log(2 * kMapSide))(rnd));
    };
    const auto collect = [&](const TIndexQuery& Query) {
        std::vector<std::uint64_t> marks(TSpatialIndex::MaxGroups * words, 0);
        index.Collect(Query, marks, words);
        return marks;
    };
    const auto check = [&](const char* what) {
        for (int q = 0; q < 60; ++q) {
            const double w = width();
            TIndexQuery query = windowOf(w, w * std::uniform_real_distribution<double>(0.2, 2)(rnd));
            query.FontUnit *= std::uniform_real_distribution<double>(0.5, 3)(rnd);
            query.PaperUnit = std::uniform_real_distribution<double>(0.1, 5)(rnd);
            query.PixelUnit *= std::uniform_real_distribution<double>(0.5, 2)(rnd);
            query.Margin = query.PixelUnit * pick(20);
            const std::vector<std::uint64_t> marks = collect(query);
            TIndexQuery wider = query;
            wider.Margin += 0.05;
            for (std::size_t i = 0; i < nodes.size(); ++i) {
                TIndexBox box;
                ASSERT_TRUE(IndexBoxOf(*nodes[i], box));
                const std::uint32_t k = keys[i];
                bool inOwn = false, inOther = false;
                for (unsigned g = 0; g < TSpatialIndex::MaxGroups; ++g) {
                    const bool set = marks[g * words + k / 64] >> (k % 64) & 1;
                    (g == groups[i] ? inOwn : inOther) |= set;
                }
                EXPECT_FALSE(inOther) << what << ": object " << i;
                if (IndexBoxMeets(box, query)) {
                    EXPECT_TRUE(inOwn) << what << ": object " << i << " in a window of " << w;
                } else if (!IndexBoxMeets(box, wider)) {
                    EXPECT_FALSE(inOwn) << what << ": object " << i << " in a window of " << w;
                }
            }
        }
    };
    check("built");
    for (int i = 0; i < 300; ++i) {
        const std::size_t k = std::size_t(pick(int(nodes.size())));
        nodes[k]->MoveBy(Step(kMapSide), Step(kMapSide));
        if (auto* l = dynamic_cast<T_Line*>(nodes[k]))
            l->SetExtends();
        index.Update(keys[k], *nodes[k], groups[k]);
    }
    // Moved objects are found where they are now (where they were, they
    // may still be marked).
    const auto checkMoved = [&] {
        for (int q = 0; q < 40; ++q) {
            const double w = width();
            const TIndexQuery query = windowOf(w, w);
            const std::vector<std::uint64_t> marks = collect(query);
            for (std::size_t i = 0; i < nodes.size(); ++i) {
                TIndexBox box;
                ASSERT_TRUE(IndexBoxOf(*nodes[i], box));
                const std::uint32_t k = keys[i];
                if (IndexBoxMeets(box, query)) {
                    EXPECT_TRUE(marks[groups[i] * words + k / 64] >> (k % 64) & 1) << "moved: object " << i;
                }
            }
        }
    };
    checkMoved();
}

// A text whose anchor lies off the window is ruled out before it is
// measured, and only then: the bound never hides a text that shows.
TEST_F(IndexDrawTest, TextBoundNeverHidesAShownText)
{
    for (int i = 0; i < 400; ++i) {
        std::unique_ptr<T_Node> node(RandomObject());
        auto* t = dynamic_cast<T_Text*>(node.get());
        if (!t)
            continue;
        RandomWindow();
        T_Viewport& v = *MapViewport;
        // Just outside a window edge, where the letters may reach in.
        t->X = pick(2) ? v.minx - v.v2t(pick(200)) : v.maxx + v.v2t(pick(200));
        t->Y = v.miny + (v.maxy - v.miny) * std::uniform_real_distribution<double>(-0.2, 1.2)(rnd);
        const bool before = t->Visible(v);
        QPoint P[4];
        t->FindBounds(P[0], P[1], P[2], P[3], v, false);
        bool inside = false;
        for (const QPoint& p : P)
            inside = inside || (p.x() > 0 && p.x() < 400 && p.y() > 0 && p.y() < 300);
        // Whatever corner falls in the window, Visible says so.
        if (inside) {
            EXPECT_TRUE(before) << t->Text.toStdString();
        }
    }
}

// Texts of the widest letters in several faces and sizes, turned at many
// angles and justified every way, with their anchors just off a window
// edge so that only their far ends reach in: wherever a box of the text
// code (estimated or measured, screen or stroke font, plain or flipped
// zone) meets the window, the text's bound meets it too and the text
// shows; and the indexed drawing of them all paints what the plain loop
// paints.
TEST_F(IndexDrawTest, WideTextsReachingIntoTheWindowAreNeverLeftOut)
{
    const QString texts[] = {QStringLiteral("WWWW"),     QStringLiteral("MMMMMMMM"), QStringLiteral("ŁŚŻŹĆ"),
                             QStringLiteral("mmmmWW@@"), QStringLiteral("W|MM|WWW"), QStringLiteral("ǄǄǅ%%"),
                             QStringLiteral("ЖШЩЮ"),     QStringLiteral("אבג"),      QStringLiteral("W^2{MM}W"),
                             QStringLiteral("—…‰"),      QStringLiteral("i"),        QStringLiteral("W")};
    struct Face {
        const char* Name;
        bool Bold, Italic;
    };
    const Face faces[] = {{"DejaVu Sans", false, false},
                          {"DejaVu Serif", true, true},
                          {"Arial", true, false},
                          {"DejaVu Sans Mono", false, true},
                          {"#Wektorowy", false, false}};
    const int sizes[] = {1, 4, 9, 20, 48, -12};
    const double zooms[] = {0.08, 0.5, 1, 3, 12};
    // The box a text's corners and edges span, tested along its edges.
    const auto meets = [](const QPoint (&P)[4], int W, int H) {
        for (int i = 0; i < 4; ++i) {
            const QPoint a = P[i], b = P[(i + 1) % 4];
            for (int k = 0; k <= 256; ++k) {
                const double x = a.x() + (b.x() - a.x()) * k / 256.0, y = a.y() + (b.y() - a.y()) * k / 256.0;
                if (x > 1 && x < W - 1 && y > 1 && y < H - 1)
                    return true;
            }
        }
        return false;
    };
    int reaching = 0;
    for (int config = 0; config < 4; ++config) {
        Cfg.Strefa65 = config & 1 ? 9 : 0;
        Cfg.TextOnlyVector = config == 2;
        MapObjects->RemoveList();
        const double zoom = zooms[pick(int(std::size(zooms)))];
        ASSERT_TRUE(MapViewport->SetWindow(X0, Y0, zoom));
        T_Viewport& v = *MapViewport;
        const TIndexQuery window = IndexQueryAround(v, v.minx, v.miny, v.maxx, v.maxy, 0);
        for (int i = 0; i < 900; ++i) {
            const Face& face = faces[pick(int(std::size(faces)))];
            TFont f;
            f.Name = QString::fromLatin1(face.Name);
            f.Bold = face.Bold;
            f.Italic = face.Italic;
            f.Size = sizes[pick(int(std::size(sizes)))];
            const double angle = pick(3) == 0 ? 90.0 * pick(4) : std::uniform_real_distribution<double>(-180, 180)(rnd);
            auto t = std::make_unique<T_Text>((v.minx + v.maxx) / 2, (v.miny + v.maxy) / 2, angle,
                                              pick(2) ? HideBackgroundOff : HideBackgroundOn, f,
                                              texts[pick(int(std::size(texts)))], 0, RGBColor(pick(200), 0, 0));
            t->HorizJust = std::int8_t(pick(3));
            t->VertJust = std::int8_t(pick(3));
            // The far end of the text from its anchor, at the window's
            // centre, along one axis and one way.
            QPoint P[4];
            t->FindBounds(P[0], P[1], P[2], P[3], v, pick(2) == 0);
            const QPoint centre(v.t2vy(t->Y), v.t2vx(t->X));
            const int axis = pick(2), way = pick(2);
            int far = 0;
            for (const QPoint& p : P) {
                const int d = axis ? p.x() - centre.x() : p.y() - centre.y();
                far = std::max(far, way ? d : -d);
            }
            // The anchor off the window by a little less or more than that.
            const int off = std::max(1, far - 3 + pick(6));
            const int extent = axis ? 400 : 300;
            const int at = way ? -off : extent + off;
            if (axis)
                t->Y = v.v2ty(at);
            else
                t->X = v.v2tx(at);
            TIndexBox box;
            ASSERT_TRUE(IndexBoxOf(*t, box)) << t->Text.toStdString();
            const bool bound = IndexBoxMeets(box, window);
            for (const bool exact : {false, true}) {
                t->FindBounds(P[0], P[1], P[2], P[3], v, exact);
                if (!meets(P, 400, 300))
                    continue;
                ++reaching;
                EXPECT_TRUE(bound) << f.Name.toStdString() << " " << f.Size << " '" << t->Text.toStdString()
                                   << "' at " << angle << " justified " << int(t->HorizJust) << int(t->VertJust)
                                   << (exact ? " measured" : " estimated") << ", zoom " << zoom << ", config "
                                   << config;
                if (!exact) {
                    EXPECT_TRUE(t->Visible(v)) << t->Text.toStdString();
                }
            }
            MapObjects->Add(t.release());
        }
        ExpectSamePicture("wide texts");
        ExpectHitsAmongCandidates();
    }
    // The texts were placed so that many reach in.
    EXPECT_GT(reaching, 400);
}

// The measured width is kept until the text or its font changes.
TEST_F(IndexDrawTest, TextWidthFollowsTextAndFont)
{
    TFont f;
    f.Name = QStringLiteral("DejaVu Sans");
    f.Size = 12;
    T_Text t(0, 0, 0, HideBackgroundOff, f, QStringLiteral("ab"), 0, clBlack);
    EXPECT_EQ(t.WidthOnMap(500), TextWidthOnMap(f, 500, QStringLiteral("ab")));
    t.Text = QStringLiteral("abcdefgh");
    EXPECT_EQ(t.WidthOnMap(1000), TextWidthOnMap(f, 1000, t.Text));
    t.Font.Size = 30;
    EXPECT_EQ(t.WidthOnMap(1000), TextWidthOnMap(t.Font, 1000, t.Text));
    EXPECT_GT(t.WidthOnMap(1000), TextWidthOnMap(f, 1000, t.Text));
}

} // namespace
