#include "raster/RasterSupport.h"

#include "document/Tobjlist.h"
#include "document/Transform.h"
#include "document/Tundo.h"

#include <cmath>

namespace {

class RasterObject : public RasterFixture {
protected:
    // A picture of Cols x Rows pixels, pixel (c, r) of the colour Code(c, r).
    static std::uint32_t Code(int c, int r) { return std::uint32_t(0x100000 + c * 256 + r * 8); }
    static TBitmap* Coded(int cols, int rows)
    {
        auto* b = new TBitmap;
        EXPECT_TRUE(b->Create(cols, rows, 24));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                b->SetRawPixel(c, r, Code(c, r));
        return b;
    }

    // Every canvas pixel whose centre lies well inside a raster pixel shows
    // that pixel; Expected maps a terrain point to (column, row) or
    // (-1, -1) outside the raster.
    template <class F>
    static int WrongPixels(const Surface& s, F Expected, double cell)
    {
        int wrong = 0, checked = 0;
        const T_Viewport& v = *s.view;
        for (int y = 0; y < s.image.height(); ++y) {
            for (int x = 0; x < s.image.width(); ++x) {
                // Terrain of the pixel's centre.
                const double tx = (v.v2tx(y) + v.v2tx(y + 1)) / 2;
                const double ty = (v.v2ty(x) + v.v2ty(x + 1)) / 2;
                double fc = 0, fr = 0;
                const QPoint p = Expected(tx, ty, fc, fr);
                // Skip pixels near a cell edge: rounding may go either way.
                const double margin = 2 * std::fabs(v.v2t(1)) / cell;
                if (std::fabs(fc - std::round(fc)) < margin || std::fabs(fr - std::round(fr)) < margin)
                    continue;
                const QRgb got = s.image.pixel(x, y) & 0xffffffu;
                const QRgb want = p.x() < 0 ? 0xffffffu : Code(p.x(), p.y());
                ++checked;
                wrong += got != want;
            }
        }
        EXPECT_GT(checked, s.image.width() * s.image.height() / 2);
        return wrong;
    }
};

TEST_F(RasterObject, DrawsThePixelsWhereTheyLieWithEitherAxisDirection)
{
    for (const int reversed : {0, 1}) {
        SCOPED_TRACE(reversed);
        Cfg.DirectionX = reversed;
        Cfg.DirectionY = reversed;
        // 8 x 4 pixels of 5 m with the corner at X 100, Y 50.
        T_BitMap raster(100, 50, 20, 40, Coded(8, 4), 0, clWhite);
        const double x0 = raster.bminx(), y0 = raster.bminy(), x1 = raster.bmaxx(), y1 = raster.bmaxy();
        const double windows[][4] = {{x0 - 20, y0 - 20, x1 + 20, y1 + 20}, // all of it
                                     {x0 + 3, y0 + 7, x0 + 15, y0 + 19},   // inside it
                                     {x0 - 5, y0 + 7, x0 + 10, y0 + 30}};  // across an edge
        for (const auto& w : windows) {
            SCOPED_TRACE(w[0]);
            auto s = MakeSurface(300, 300, w[0], w[1], w[2], w[3]);
            raster.Draw(*s->view, false);
            auto expected = [&](double tx, double ty, double& fc, double& fr) {
                fr = (reversed ? tx - 100 : 100 - tx) / 5;
                fc = (reversed ? 50 - ty : ty - 50) / 5;
                if (fr < 0 || fr >= 4 || fc < 0 || fc >= 8)
                    return QPoint(-1, -1);
                return QPoint(int(fc), int(fr));
            };
            EXPECT_EQ(WrongPixels(*s, expected, 5), 0);
        }
        // Terrain and pixels agree with the drawing, both ways.
        double xx = 0, yy = 0;
        raster.Pixel2t(3, 2, xx, yy);
        EXPECT_DOUBLE_EQ(xx, reversed ? 110 : 90);
        EXPECT_DOUBLE_EQ(yy, reversed ? 35 : 65);
        int h = 0, v = 0;
        raster.T2Pixel(xx, yy, h, v);
        EXPECT_EQ(h, 3);
        EXPECT_EQ(v, 2);
        // A piece keeps the pixels of its place.
        std::unique_ptr<T_BitMap> piece(CopyRasterPiece(raster, raster.bminx() + 5, raster.bminy() + 10,
                                                         raster.bminx() + 15, raster.bminy() + 25));
        ASSERT_TRUE(piece);
        EXPECT_DOUBLE_EQ(piece->bminx(), raster.bminx() + 5);
        EXPECT_DOUBLE_EQ(piece->bmaxy(), raster.bminy() + 25);
        ASSERT_EQ(piece->IBitmap->Width(), 3);
        ASSERT_EQ(piece->IBitmap->Height(), 2);
        double px = 0, py = 0;
        piece->Pixel2t(0, 0, px, py);
        int pc = 0, pr = 0;
        raster.T2Pixel(px, py, pc, pr);
        EXPECT_EQ(piece->IBitmap->RawPixel(0, 0), Code(pc, pr));
        EXPECT_EQ(piece->IBitmap->RawPixel(2, 1), Code(pc + 2, pr + 1));
    }
}

TEST_F(RasterObject, TransparentModeLeavesTheMapUnderWhitePixels)
{
    auto* mono = new TBitmap;
    ASSERT_TRUE(mono->Create(2, 1, 1));
    mono->SetRawPixel(1, 0, 1);
    // Colour black: pixel 0 white, pixel 1 black.
    T_BitMap raster(100, 0, 10, 20, mono, 0, clBlack);
    auto s = MakeSurface(200, 200, 80, -5, 105, 25);
    s->image.fill(qRgb(255, 0, 0));
    Cfg.TransparentBMP = true;
    raster.Draw(*s->view, false);
    const T_Viewport& v = *s->view;
    EXPECT_EQ(s->image.pixel(v.t2vy(5), v.t2vx(95)) & 0xffffffu, 0xff0000u);
    EXPECT_EQ(s->image.pixel(v.t2vy(15), v.t2vx(95)) & 0xffffffu, 0x000000u);
    Cfg.TransparentBMP = false;
    raster.Draw(*s->view, false);
    EXPECT_EQ(s->image.pixel(v.t2vy(5), v.t2vx(95)) & 0xffffffu, 0xffffffu);
}

TEST_F(RasterObject, DeletingOneSharerLeavesTheOtherDrawable)
{
    // More pictures than the old table of 101 entries held.
    std::vector<T_BitMap*> originals, copies;
    for (int i = 0; i < 150; ++i) {
        originals.push_back(new T_BitMap(100, 50, 20, 40, Coded(8, 4), 0, clWhite));
        copies.push_back(static_cast<T_BitMap*>(originals.back()->Duplicate()));
        EXPECT_EQ(copies.back()->IBitmap, originals.back()->IBitmap);
        EXPECT_EQ(SharedBitmapUsers(copies.back()->IBitmap), 2);
    }
    for (T_BitMap* r : originals)
        delete r;
    for (T_BitMap* r : copies) {
        EXPECT_EQ(SharedBitmapUsers(r->IBitmap), 1);
        auto s = MakeSurface(100, 100, 60, 20, 130, 100);
        r->Draw(*s->view, false);
        const QRgb c = s->image.pixel(s->view->t2vy(52.5), s->view->t2vx(97.5)) & 0xffffffu;
        EXPECT_EQ(c, Code(0, 0));
    }
    const TBitmap* last = copies.back()->IBitmap;
    for (T_BitMap* r : copies)
        delete r;
    EXPECT_EQ(SharedBitmapUsers(last), 0);

    // A picture exchanged for one its holder already shares stays alive.
    T_BitMap a(0, 0, 1, 1, Coded(2, 2), 0, clWhite);
    std::unique_ptr<T_Node> b(a.Duplicate());
    a.ExchangeBitmap(a.IBitmap);
    EXPECT_EQ(SharedBitmapUsers(a.IBitmap), 2);
    a.ExchangeBitmap(Coded(3, 3));
    EXPECT_EQ(SharedBitmapUsers(static_cast<T_BitMap*>(b.get())->IBitmap), 1);
    EXPECT_EQ(static_cast<T_BitMap*>(b.get())->IBitmap->Width(), 2);
}

TEST_F(RasterObject, ThinLinesOfAScanStayWhenDrawnReduced)
{
    for (const int reversed : {0, 1}) {
        SCOPED_TRACE(reversed);
        Cfg.DirectionX = reversed;
        Cfg.DirectionY = reversed;
        // 2000 x 2000 pixels of 0.1 m, white paper (1) with one black column
        // and one black row.
        auto* scan = new TBitmap;
        ASSERT_TRUE(scan->Create(2000, 2000, 1));
        for (int r = 0; r < 2000; ++r)
            std::memset(scan->ScanLineForWrite(r), 0xff, 250);
        for (int r = 0; r < 2000; ++r)
            scan->SetRawPixel(1001, r, 0);
        for (int c = 0; c < 2000; ++c)
            scan->SetRawPixel(c, 999, 0);
        T_BitMap raster(200, 0, 200, 200, scan, 0, clWhite);
        // About a tenth of the pixels: most columns and rows are skipped.
        auto s = MakeSurface(220, 220, raster.bminx() - 10, raster.bminy() - 10, raster.bmaxx() + 10,
                             raster.bmaxy() + 10);
        raster.Draw(*s->view, false);
        const T_Viewport& v = *s->view;
        double lineY = 0, lineX = 0;
        raster.Pixel2t(1001, 999, lineX, lineY);
        const int col = v.t2vy(lineY + (reversed ? -0.05 : 0.05)), row = v.t2vx(lineX + (reversed ? 0.05 : -0.05));
        int blackInColumn = 0, blackInRow = 0, black = 0;
        for (int y = 0; y < 220; ++y)
            for (int x = 0; x < 220; ++x) {
                const bool dark = (s->image.pixel(x, y) & 0xffffffu) == 0;
                black += dark;
                blackInColumn += dark && std::abs(x - col) <= 1;
                blackInRow += dark && std::abs(y - row) <= 1;
            }
        // The raster is about 200 canvas pixels high and wide; both lines
        // run across it, and little else is dark.
        EXPECT_GT(blackInColumn, 190);
        EXPECT_GT(blackInRow, 190);
        EXPECT_LT(black, 2 * 210);
    }
}

TEST_F(RasterObject, CrossingRectangleCountsAsVisible)
{
    // The raster covers X 80..100, Y 50..90.
    T_BitMap raster(100, 50, 20, 40, Coded(2, 2), 0, clWhite);
    struct Case {
        double minx, miny, maxx, maxy;
        bool visible;
    };
    const Case cases[] = {
        {70, 60, 110, 70, true},   // crosses, no corner inside either way
        {85, 40, 95, 100, true},   // crosses the other way
        {95, 85, 120, 120, true},  // a corner inside
        {70, 40, 110, 100, true},  // holds the raster
        {85, 60, 90, 70, true},    // inside the raster
        {100, 90, 110, 95, true},  // touches a corner
        {101, 60, 110, 70, false}, // beside it
        {70, 91, 110, 95, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(raster.VisibleCut(c.minx, c.miny, c.maxx, c.maxy), c.visible)
            << c.minx << " " << c.miny << " " << c.maxx << " " << c.maxy;
        EXPECT_EQ(raster.VisibleCut(c.maxx, c.maxy, c.minx, c.miny), c.visible);
    }
}

TEST_F(RasterObject, HiddenRastersAreNeitherDrawnNorHit)
{
    T_BitMap raster(100, 50, 20, 40, Coded(2, 2), 0, clWhite);
    auto s = MakeSurface(100, 100, 60, 20, 130, 100);
    const int col = s->view->t2vy(60), row = s->view->t2vx(90);
    EXPECT_TRUE(raster.Selection(*s->view, col, row));
    bool hidden = true;
    DocumentHooks().HideRasterBtnDown = [&] { return hidden; };
    raster.Selected = true;
    raster.Draw(*s->view, false);
    EXPECT_FALSE(raster.Selected);
    EXPECT_EQ(s->image.pixel(col, row) & 0xffffffu, 0xffffffu);
    EXPECT_FALSE(raster.Selection(*s->view, col, row));
    EXPECT_FALSE(raster.VisibleCut(0, 0, 1000, 1000));
    EXPECT_FALSE(raster.Visible(*s->view));
    hidden = false;
    raster.Draw(*s->view, false);
    EXPECT_NE(s->image.pixel(col, row) & 0xffffffu, 0xffffffu);
}

TEST_F(RasterObject, CopiesKeepTheirGroupAndScaleKeepsTheCorner)
{
    T_BitMap raster(100, 50, 20, 40, Coded(2, 2), 3, clWhite);
    std::unique_ptr<T_Node> loose(raster.Duplicate());
    EXPECT_EQ(loose->GroupIndex, 0);
    raster.GroupIndex = 7;
    std::unique_ptr<T_Node> grouped(raster.Duplicate());
    EXPECT_EQ(grouped->GroupIndex, 7 + GroupOffset);
    // Group numbers are 32-bit: no wrap at 16 bits.
    raster.GroupIndex = 65000;
    std::unique_ptr<T_Node> past(raster.Duplicate());
    EXPECT_EQ(past->GroupIndex, 65000 + GroupOffset);
    EXPECT_EQ(loose->LayerNumber, 3u);
    raster.PasteScale(2, 11, 12);
    EXPECT_DOUBLE_EQ(raster.Wys, 40);
    EXPECT_DOUBLE_EQ(raster.Szer, 80);
    EXPECT_DOUBLE_EQ(raster.X, 100);
    EXPECT_DOUBLE_EQ(raster.Y, 50);
    double minx = 1e9, miny = 1e9, maxx = -1e9, maxy = -1e9;
    raster.GetMax(minx, miny, maxx, maxy);
    EXPECT_DOUBLE_EQ(minx, 60);
    EXPECT_DOUBLE_EQ(maxy, 130);
}

// The transforms of a list scale a raster's size with its corner; a turn
// moves the corner alone and leaves the picture upright and its size.
TEST_F(RasterObject, ListTransformsScaleTheSizeAndTurnOnlyTheCorner)
{
    struct Case {
        double fx, fy, turn;
        double ex, ey, ewys, eszer;
    };
    const Case cases[] = {
        {2, 3, 0, 200, 150, 40, 120},
        {1, 1, M_PI / 2, 50, -100, 20, 40},
        {0.5, 0.25, 0, 50, 12.5, 10, 10},
    };
    for (const Case& c : cases) {
        T_BitMap raster(100, 50, 20, 40, Coded(2, 2), 0, clWhite);
        ScaleObjects({&raster}, false, false, c.fx, c.fy);
        RotateObjects({&raster}, false, true, c.turn, 0, 0);
        EXPECT_NEAR(raster.X, c.ex, 1e-9);
        EXPECT_NEAR(raster.Y, c.ey, 1e-9);
        EXPECT_DOUBLE_EQ(raster.Wys, c.ewys);
        EXPECT_DOUBLE_EQ(raster.Szer, c.eszer);
        EXPECT_EQ(raster.Bitmap()->Width(), 2);
    }
}

// A change taken back leaves the raster as it was, the two values the map
// file keeps for other programs included.
TEST_F(RasterObject, UndoOfAMoveKeepsTheStoredValues)
{
    auto* raster = new T_BitMap(100, 50, 20, 40, Coded(2, 2), 0, clWhite);
    raster->Typ = 7;
    raster->Status = 3;
    MapObjects->Add(raster);
    UndoList->Clear();
    UndoList->BeginUndo();
    UndoList->Add(raster, udModify);
    raster->X += 5;
    UndoList->EndUndo();
    UndoList->Undo();
    ASSERT_EQ(MapObjects->Count(), 1);
    auto* back = dynamic_cast<T_BitMap*>(MapObjects->GetItems(0));
    ASSERT_TRUE(back);
    EXPECT_DOUBLE_EQ(back->X, 100);
    EXPECT_EQ(back->Typ, 7);
    EXPECT_EQ(back->Status, 3);
}

TEST_F(RasterObject, LargeRasterDrawsFromItsReducedCopyAtSmallZoom)
{
    Cfg.BitmapPyramid = true;
    auto* mono = new TBitmap;
    ASSERT_TRUE(mono->Create(4096, 64, 1));
    // Left half 0 (black), right half 1 (white).
    for (int r = 0; r < 64; ++r)
        std::memset(mono->ScanLineForWrite(r) + 256, 0xff, 256);
    T_BitMap raster(64, 0, 64, 4096, mono, 0, clWhite);
    auto s = MakeSurface(300, 300, -100, -100, 164, 4196);
    raster.Draw(*s->view, false);
    ASSERT_TRUE(raster.IBitmap16);
    EXPECT_EQ(raster.IBitmap16->Width(), 256);
    EXPECT_EQ(raster.IBitmap16->Height(), 4);
    EXPECT_FALSE(raster.BitmapChanged);
    const T_Viewport& v = *s->view;
    EXPECT_EQ(s->image.pixel(v.t2vy(1000), v.t2vx(32)) & 0xffffffu, 0x000000u);
    EXPECT_EQ(s->image.pixel(v.t2vy(3000), v.t2vx(32)) & 0xffffffu, 0xffffffu);
    // A line of one pixel across the light half stays in the reduced copy.
    for (int r = 0; r < 64; ++r)
        mono->SetRawPixel(3500, r, 0);
    raster.BitmapChanged = true;
    raster.Draw(*s->view, false);
    EXPECT_EQ(raster.IBitmap16->RawPixel(3500 / 16, 2), 0u);
    EXPECT_EQ(raster.IBitmap16->RawPixel(3500 / 16 + 1, 2), 1u);
    // Recoloured afterwards: the reduced copy follows.
    raster.SetColor(RGBColor(0, 0, 255));
    raster.Koloruj();
    raster.Draw(*s->view, false);
    EXPECT_EQ(s->image.pixel(v.t2vy(1000), v.t2vx(32)) & 0xffffffu, 0xffffffu);
    EXPECT_EQ(s->image.pixel(v.t2vy(3000), v.t2vx(32)) & 0xffffffu, 0x0000ffu);
}

} // namespace
