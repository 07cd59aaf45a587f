// Raster editing: crops to rectangles, circles and lines, erasing, merging,
// the undo copies of the pictures and the freehand pen.
#include "raster/RasterSupport.h"

#include "document/RealPoint.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "platform/UserPrompt.h"
#include "raster/edit/RasterEdit.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QMap>
#include <cmath>
#include <string>

namespace {

// Builds small rasters of known pixels on the map, runs one editing operation on them and reads
// the result back from the object list. X grows northwards and Y eastwards; a raster's X, Y is its
// north-west corner, Wys its extent southwards and Szer its extent eastwards, in metres. Column 0,
// row 0 is therefore at X, Y, and rows count downwards in X. The operations take no raster
// argument: they work on the shared MapObjects, UndoList, Cfg and MapModified, so a test sets
// these before the call. WithMessages wraps most calls and pins down what the user is told, an
// empty list standing for silence.
class RasterEdit : public RasterFixture {
protected:
    // A raster of W x H pixels whose 8-bit pixel (c, r) holds (c + 3r) mod
    // 251 + 1 (never white, 255), grey palette.
    T_BitMap* AddPatterned(double x, double y, double wys, double szer, int w, int h)
    {
        auto* picture = new TBitmap;
        EXPECT_TRUE(picture->Create(w, h, 8));
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                picture->SetRawPixel(c, r, Pattern(c, r));
        auto* raster = new T_BitMap(x, y, wys, szer, picture, 0, clWhite);
        MapObjects->Add(raster);
        return raster;
    }
    // The result lies in 1..251, so it fits 8 bits and is never 255. The factor 3 tells rows from
    // columns: (1, 0) gives 2 and (0, 1) gives 4, so a crop shifted by one pixel either way shows
    // up.
    static std::uint32_t Pattern(int c, int r) { return std::uint32_t((c + 3 * r) % 251 + 1); }

    // A raster of one colour in the given depth.
    T_BitMap* AddPlain(double x, double y, double wys, double szer, int w, int h, int bits, QRgb colour,
                       TColor rasterColour = clWhite)
    {
        auto* picture = new TBitmap;
        // A 1-bit picture gets its palette here, entry 0 white and entry 1 black, and tests rely
        // on that order. The other depths pass an empty palette and leave the choice to Create,
        // which is why the fill value is looked up with NearestPixelValue instead of being written
        // directly.
        EXPECT_TRUE(picture->Create(w, h, bits, bits == 1 ? std::vector<QRgb>{qRgb(255, 255, 255), qRgb(0, 0, 0)}
                                                          : std::vector<QRgb>{}));
        FillPixels(*picture, QRect(0, 0, w, h), NearestPixelValue(*picture, colour));
        auto* raster = new T_BitMap(x, y, wys, szer, picture, 0, rasterColour);
        MapObjects->Add(raster);
        return raster;
    }

    // The cast is unchecked, so index i must hold a raster. Where a line is on the map too and the
    // order is not known, look for the type tag first.
    T_BitMap* RasterAt(int i) { return static_cast<T_BitMap*>(MapObjects->GetItems(i)); }

    // Goes through Pixel, which yields a colour, not through RawPixel, which yields the stored
    // value; so it works for palette and 24-bit pictures alike. The mask drops the alpha byte, and
    // the comparison adds 0 or 1.
    static int CountWhite(const TBitmap& b)
    {
        int n = 0;
        for (int r = 0; r < b.Height(); ++r)
            for (int c = 0; c < b.Width(); ++c)
                n += (b.Pixel(c, r) & 0xffffffu) == 0xffffffu;
        return n;
    }
};

// Runs F with a prompt that expects exactly the messages given.
template <typename F>
void WithMessages(const QStringList& messages, F f)
{
    ScriptedPrompt prompt;
    for (const QString& m : messages)
        prompt.ExpectMessage(m);
    {
        // The inner block ends the prompt's installation before the results are checked. Done
        // tells whether the expected messages came, Failures what went wrong on the way; both are
        // needed, since an empty list of messages is done from the start.
        ScopedPrompt scoped(prompt);
        f();
    }
    EXPECT_TRUE(prompt.Done());
    EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QStringLiteral("; ")).toStdString();
}

} // namespace

TEST_F(RasterEdit, CropRectangleBeyondTheRasterKeepsTheRastersEdge)
{
    // 0.1 m a pixel: X 90..100, Y 0..20.
    AddPatterned(100, 0, 10, 20, 200, 100);
    // The rectangle is cut down to X 95..100, Y 15..20, the part over the raster. That is 5 by 5
    // metres, hence 50 by 50 pixels, with its corner at (100, 15).
    WithMessages({}, [] { EXPECT_EQ(CropRaster(95, 15, 120, 40), TRasterEditResult::Changed); });
    ASSERT_EQ(MapObjects->Count(), 1);
    T_BitMap* piece = RasterAt(0);
    EXPECT_DOUBLE_EQ(piece->X, 100);
    EXPECT_DOUBLE_EQ(piece->Y, 15);
    EXPECT_DOUBLE_EQ(piece->Wys, 5);
    EXPECT_DOUBLE_EQ(piece->Szer, 5);
    ASSERT_EQ(piece->IBitmap->Width(), 50);
    ASSERT_EQ(piece->IBitmap->Height(), 50);
    for (int r = 0; r < 50; r += 7)
        for (int c = 0; c < 50; c += 7)
            ASSERT_EQ(piece->IBitmap->RawPixel(c, r), Pattern(150 + c, r)) << c << "," << r;
    EXPECT_TRUE(MapModified);
}

TEST_F(RasterEdit, CropCutsOnlyTheFirstRasterEraseBoth)
{
    T_BitMap* first = AddPatterned(100, 0, 10, 10, 100, 100);
    T_BitMap* second = AddPatterned(100, 5, 10, 10, 100, 100);
    const TBitmap* secondPicture = second->IBitmap;
    // Both rasters cover the rectangle, but only the first in the list is cut. Its piece is
    // appended at the end, so the second raster moves from index 1 to index 0 and keeps its object
    // and picture.
    WithMessages({}, [] { CropRaster(92, 6, 98, 8); });
    ASSERT_EQ(MapObjects->Count(), 2);
    EXPECT_EQ(RasterAt(0), second);
    EXPECT_EQ(second->IBitmap, secondPicture);
    EXPECT_DOUBLE_EQ(RasterAt(1)->Szer, 2);
    (void)first;

    // The erase rectangle 92..98 x 6..8 lies over both rasters.
    WithMessages({}, [] { EXPECT_EQ(EraseRasterRect(92, 6, 98, 8), TRasterEditResult::Changed); });
    ASSERT_EQ(MapObjects->Count(), 2);
    for (int i = 0; i < 2; ++i) {
        T_BitMap* r = RasterAt(i);
        int h = 0, v = 0;
        // The same terrain point has a different pixel in each raster: column 20, row 50 in the
        // large one, whose corner is (100, 5), and column 10, row 30 in the piece, whose corner is
        // (98, 6).
        r->T2Pixel(95, 7, h, v);
        EXPECT_EQ(r->IBitmap->Pixel(h, v) & 0xffffffu, 0xffffffu) << i;
    }
    // Pixels outside the rectangle keep their values.
    T_BitMap* big = RasterAt(0)->Szer == 10 ? RasterAt(0) : RasterAt(1);
    // The large raster is found by its width, so the test does not depend on the list order after
    // the erase. Its pixel (2, 2) lies near X 99.75, Y 5.25, outside the rectangle, and still
    // holds 1 + (2 + 6) = 9.
    EXPECT_EQ(big->IBitmap->RawPixel(2, 2), Pattern(2, 2));
}

TEST_F(RasterEdit, NoRasterUnderTheRectangleIsSaidAndNothingChanges)
{
    T_BitMap* r = AddPatterned(100, 0, 10, 10, 100, 100);
    // Cleared after the raster is in place, so that the check at the end speaks only of the three
    // refused operations.
    MapModified = false;
    const QString none = QString::fromUtf8(NoRasterHere);
    // The rectangle 0..1 by 0..1 overlaps the raster in Y but not in X, which runs 90..100. Each
    // operation must report this itself, hence the message three times.
    WithMessages({none, none, none}, [] {
        EXPECT_EQ(CropRaster(0, 0, 1, 1), TRasterEditResult::Unchanged);
        EXPECT_EQ(CropRasterCircle(0, 0, 1, 1), TRasterEditResult::Unchanged);
        EXPECT_EQ(EraseRasterRect(0, 0, 1, 1), TRasterEditResult::Unchanged);
    });
    ASSERT_EQ(MapObjects->Count(), 1);
    EXPECT_EQ(RasterAt(0), r);
    EXPECT_FALSE(MapModified);
}

TEST_F(RasterEdit, EraseOfTheWholeRasterStaysInsideThePicture)
{
    // Both ends included reach row and column 100 of a 100-pixel picture;
    // they are kept inside it (the sanitizer watches the writes).
    AddPlain(100, 0, 10, 10, 100, 100, 24, qRgb(0, 0, 0));
    WithMessages({}, [] { EraseRasterRect(90, 0, 100, 10); });
    // The exact count also shows that the border rows and columns were erased, not just that the
    // writes stayed in bounds.
    EXPECT_EQ(CountWhite(*RasterAt(0)->IBitmap), 100 * 100);
}

TEST_F(RasterEdit, CircleOfATenByTwentyRectangleHasAFiveMetreRadius)
{
    AddPlain(100, 0, 50, 50, 500, 500, 24, qRgb(0, 0, 0));
    // The circle sits in the middle of the rectangle, at (75, 20), with half the 10-metre side as
    // radius. Its square is X 70..80, Y 15..25, and at 10 pixels a metre it measures 100 by 100
    // pixels.
    WithMessages({}, [] { EXPECT_EQ(CropRasterCircle(70, 10, 80, 30), TRasterEditResult::Changed); });
    ASSERT_EQ(MapObjects->Count(), 1);
    T_BitMap* c = RasterAt(0);
    EXPECT_DOUBLE_EQ(c->Wys, 10);
    EXPECT_DOUBLE_EQ(c->Szer, 10);
    EXPECT_DOUBLE_EQ(c->X, 80);
    EXPECT_DOUBLE_EQ(c->Y, 15);
    const TBitmap& b = *c->IBitmap;
    ASSERT_EQ(b.Width(), 100);
    ASSERT_EQ(b.Height(), 100);
    EXPECT_EQ(b.Pixel(50, 50) & 0xffffffu, 0u);
    EXPECT_EQ(b.Pixel(2, 2) & 0xffffffu, 0xffffffu);
    EXPECT_EQ(b.Pixel(97, 97) & 0xffffffu, 0xffffffu);
    // The black area is the disc of 50 pixels: pi r^2 within a rim.
    const double black = 100 * 100 - CountWhite(b);
    // A disc of radius 50 has about 7854 pixels. The tolerance of about 314 is its circumference,
    // one pixel of doubt along the rim.
    EXPECT_NEAR(black, M_PI * 50 * 50, 2 * M_PI * 50);
}

TEST_F(RasterEdit, PixelsBeyondTheSourceInACircleAreWhiteInTheRastersOwnColours)
{
    // A recoloured 1-bit raster: entry 0 white, entry 1 red. The circle's
    // square reaches beyond the raster's corner.
    T_BitMap* r = AddPlain(100, 0, 10, 10, 100, 100, 1, qRgb(0, 0, 0), RGBColor(255, 0, 0));
    // The red raster colour must have replaced only the black entry. If entry 0 were not white,
    // the raw values checked below would prove nothing about colour.
    ASSERT_EQ(r->IBitmap->Palette()[0] & 0xffffffu, 0xffffffu);
    // The circle has its centre at (100, 1.5), on the raster's north edge, and a radius of 1 m or
    // 10 pixels. Rows 0 to 9 of the result are beyond the source and rows 10 to 19 over it.
    WithMessages({}, [] { CropRasterCircle(99, 0.5, 101, 2.5); });
    const TBitmap& b = *RasterAt(0)->IBitmap;
    ASSERT_EQ(b.Width(), 20);
    // Row 0 lies north of the raster: inside the circle, beyond the source.
    EXPECT_EQ(b.RawPixel(10, 1), 0u);
    EXPECT_EQ(b.RawPixel(10, 15), 1u);
}

TEST_F(RasterEdit, CutCircleBitmapKeepsDepthAndPalette)
{
    TBitmap src;
    // White is put at entry 1 on purpose: the corners outside the disc must be filled with the
    // index of white in this palette, and a fill with plain 0 would give the dark grey entry.
    ASSERT_TRUE(src.Create(40, 40, 4, {qRgb(10, 10, 10), qRgb(255, 255, 255), qRgb(0, 0, 255)}));
    FillPixels(src, QRect(0, 0, 40, 40), 2);
    TBitmap dst;
    CutCircleBitmap(src, dst, 20, 20, 10);
    ASSERT_EQ(dst.BitsPerPixel(), 4);
    EXPECT_EQ(dst.Palette(), src.Palette());
    EXPECT_EQ(dst.RawPixel(10, 10), 2u);
    EXPECT_EQ(dst.RawPixel(0, 0), 1u);
}

TEST_F(RasterEdit, LineOfSixHundredVerticesCutsByAllOfThem)
{
    AddPlain(100, 0, 20, 20, 200, 200, 8, qRgb(0, 0, 0));
    // A square outline X 82..98, Y 2..18 walked in 600 vertices; a polygon
    // of the first 500 would close from (90, 18) to (82, 2), cutting off
    // the south-east corner.
    std::vector<T_Real_Point> poly;
    // Adds the start of a side but not its end, which the next side adds as its own start. Corners
    // are thus not doubled, and the counts 200 + 200 + 100 + 50 + 50 come to exactly 600.
    auto side = [&](double x0, double y0, double x1, double y1, int n) {
        for (int i = 0; i < n; ++i)
            poly.push_back({x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n, 0});
    };
    side(82, 2, 98, 2, 200);   // west edge, northwards
    side(98, 2, 98, 18, 200);  // north edge, eastwards
    side(98, 18, 90, 18, 100); // east edge, half way south
    side(90, 18, 82, 18, 50);  // the rest of the east edge
    side(82, 18, 82, 2, 50);   // south edge, westwards
    ASSERT_EQ(poly.size(), 600u);
    auto* line = new T_Line(poly[0].X, poly[0].Y, 0, clBlack, 0, 0);
    for (const T_Real_Point& p : poly)
        line->AddPoint(p.X, p.Y);
    // Repeating the first point closes the line. CropRasterToLine takes no argument and works from
    // the selected closed line, so the selection below is needed as well.
    line->AddPoint(poly[0].X, poly[0].Y);
    line->Selected = true;
    MapObjects->Add(line);
    WithMessages({}, [] { EXPECT_EQ(CropRasterToLine(), TRasterEditResult::Changed); });
    T_BitMap* piece = nullptr;
    for (T_Node* n : *MapObjects)
        if (n->TypeTag() == otBitMap)
            piece = static_cast<T_BitMap*>(n);
    ASSERT_TRUE(piece);
    EXPECT_DOUBLE_EQ(piece->Wys, 16);
    EXPECT_DOUBLE_EQ(piece->Szer, 16);
    // The whole square is kept: the corner near (83, 17), which the first
    // 500 vertices alone would cut off, is black.
    int h = 0, v = 0;
    // With only 500 vertices the closing edge would run from (90, 18) to (82, 2) and pass X 83 at
    // Y 4, leaving Y 17 outside. In the piece the point is column 150, row 150.
    piece->T2Pixel(83, 17, h, v);
    EXPECT_EQ(piece->IBitmap->Pixel(h, v) & 0xffffffu, 0u);
    // The limit of 640 white pixels is about one pixel along the outline of 160 by 160. The corner
    // lost to a cut after 500 vertices would be a triangle of 8 by 16 metres, some 6400 pixels,
    // far above it.
    EXPECT_LT(CountWhite(*piece->IBitmap), 160 * 4);
}

TEST_F(RasterEdit, PolygonCutMatchesPointInPolygonAtPixelCentres)
{
    T_BitMap* r = AddPlain(100, 0, 10, 10, 100, 100, 24, qRgb(0, 0, 0));
    (void)r;
    // A star of 10 points (not convex) inside the raster.
    std::vector<T_Real_Point> poly;
    for (int i = 0; i < 10; ++i) {
        // The radius alternates between 4 m and 1.5 m every 36 degrees, which makes the notches.
        // The points stay within 4 m of (95, 5), so the raster's edge has no part in the cut.
        const double a = i * M_PI / 5, rad = i % 2 ? 1.5 : 4.0;
        poly.push_back({95 + rad * std::cos(a), 5 + rad * std::sin(a), 0});
    }
    WithMessages({}, [&] { EXPECT_EQ(CropRasterToPolygon(poly), TRasterEditResult::Changed); });
    T_BitMap* piece = RasterAt(0);
    const TBitmap& b = *piece->IBitmap;
    // Ray casting at each pixel's centre, in terrain metres.
    auto inside = [&](double x, double y) {
        bool in = false;
        // Starting j at the last vertex brings in the closing edge from the last point to the
        // first.
        for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
            const T_Real_Point &p = poly[i], &q = poly[j];
            // An edge counts only if its ends lie on different sides of x, and each one crossed
            // beyond y flips the answer. That test comes first and also keeps the division from
            // being by zero, as an edge with p.X equal to q.X never gets past it.
            if ((p.X > x) != (q.X > x) && y < (q.Y - p.Y) * (x - p.X) / (q.X - p.X) + p.Y)
                in = !in;
        }
        return in;
    };
    int wrong = 0, inCount = 0;
    for (int row = 0; row < b.Height(); ++row)
        for (int col = 0; col < b.Width(); ++col) {
            const double x = piece->X - (row + 0.5) * piece->Wys / b.Height();
            const double y = piece->Y + (col + 0.5) * piece->Szer / b.Width();
            const bool in = inside(x, y);
            inCount += in;
            // The source was wholly black, so black means kept and white means cut away; a pixel
            // is wrong when this disagrees with the ray casting.
            wrong += in != ((b.Pixel(col, row) & 0xffffffu) == 0);
        }
    // The star covers about 17.6 square metres, or 1760 pixels. The lower bound guards against a
    // match that holds only because almost nothing was inside; the two pixels allowed below are
    // for centres that fall on an edge.
    EXPECT_GT(inCount, 1000);
    EXPECT_LE(wrong, 2);
}

TEST_F(RasterEdit, LineBesideTheRasterLeavesIt)
{
    T_BitMap* r = AddPatterned(100, 0, 10, 10, 100, 100);
    auto* line = new T_Line(0, 0, 0, clBlack, 0, 0);
    // A closed triangle with X from 0 to 5, far south of the raster. The line itself is valid, so
    // the refusal can only come from the missing raster under it.
    for (const auto& p : std::vector<std::pair<double, double>>{{0, 0}, {0, 5}, {5, 5}, {0, 0}})
        line->AddPoint(p.first, p.second);
    line->Selected = true;
    MapObjects->Add(line);
    MapModified = false;
    WithMessages({QString::fromUtf8(NoRasterHere)}, [] { EXPECT_EQ(CropRasterToLine(), TRasterEditResult::Unchanged); });
    EXPECT_EQ(RasterAt(0), r);
    EXPECT_FALSE(MapModified);
}

TEST_F(RasterEdit, NoSelectedClosedLineIsSaid)
{
    AddPatterned(100, 0, 10, 10, 100, 100);
    WithMessages({QStringLiteral("Najpierw zaznacz domkniętą linię")},
                 [] { EXPECT_EQ(CropRasterToLine(), TRasterEditResult::Unchanged); });
}

TEST_F(RasterEdit, MergeOfFineAndCoarseGivesTheFineResolutionWithOverlapsAnded)
{
    // Fine: 0.1 m/px, X 90..100, Y 0..10. Coarse: 0.2 m/px, X 95..105,
    // Y 5..15.
    AddPlain(100, 0, 10, 10, 100, 100, 24, qRgb(0xf0, 0xf0, 0xf0));
    AddPlain(105, 5, 10, 10, 50, 50, 24, qRgb(0x0f, 0xff, 0x0f));
    // The union is X 90..105, Y 0..15, and the finer 10 pixels a metre apply to the whole of it,
    // giving 150 by 150 pixels.
    WithMessages({}, [] { EXPECT_EQ(MergeRasters(), TRasterEditResult::Changed); });
    ASSERT_EQ(MapObjects->Count(), 1);
    T_BitMap* m = RasterAt(0);
    EXPECT_DOUBLE_EQ(m->X, 105);
    EXPECT_DOUBLE_EQ(m->Y, 0);
    EXPECT_DOUBLE_EQ(m->Wys, 15);
    EXPECT_DOUBLE_EQ(m->Szer, 15);
    EXPECT_DOUBLE_EQ(m->Rozdzielczosc(), 10);
    const TBitmap& b = *m->IBitmap;
    ASSERT_EQ(b.Width(), 150);
    ASSERT_EQ(b.Height(), 150);
    auto at = [&](double x, double y) {
        int h = 0, v = 0;
        m->T2Pixel(x, y, h, v);
        return b.Pixel(h, v) & 0xffffffu;
    };
    // Anding 0xf0f0f0 with 0x0fff0f leaves 0x00f000. White has all bits set and so changes nothing
    // in an And, which is why areas under one raster keep its colour and areas under none stay
    // white.
    EXPECT_EQ(at(97.5, 7.5), 0x00f000u);  // both
    EXPECT_EQ(at(92.5, 2.5), 0xf0f0f0u);  // fine only
    EXPECT_EQ(at(102.5, 12.5), 0x0fff0fu); // coarse only, stretched
    EXPECT_EQ(at(102.5, 2.5), 0xffffffu);  // neither
}

TEST_F(RasterEdit, MergeNeedsTwoRasters)
{
    AddPatterned(100, 0, 10, 10, 10, 10);
    WithMessages({QStringLiteral("Muszą być widoczne co najmniej 2 rastry!")},
                 [] { EXPECT_EQ(MergeRasters(), TRasterEditResult::Unchanged); });
    EXPECT_EQ(MapObjects->Count(), 1);
}

TEST_F(RasterEdit, FarApartRastersAreRefusedWithAMessageAndTheMapUnchanged)
{
    // 10 px/m, a million metres apart: a picture of ten million pixels a
    // side.
    T_BitMap* a = AddPlain(100, 0, 10, 10, 100, 100, 24, qRgb(0, 0, 0));
    T_BitMap* b = AddPlain(1000100, 1000000, 10, 10, 100, 100, 24, qRgb(0, 0, 0));
    MapModified = false;
    // The union is 1000010 m a side, at 10 pixels a metre 10000100 pixels, or about 3e14 bytes in
    // 24 bits. The refusal must come before the source rasters are touched, as the pointer checks
    // below confirm.
    WithMessages({QStringLiteral("Brak pamięci na sklejony raster")},
                 [] { EXPECT_EQ(MergeRasters(), TRasterEditResult::Unchanged); });
    ASSERT_EQ(MapObjects->Count(), 2);
    EXPECT_EQ(RasterAt(0), a);
    EXPECT_EQ(RasterAt(1), b);
    EXPECT_FALSE(MapModified);
}

TEST_F(RasterEdit, UndoOfAnEraseRestoresThePixelsOnlyWithUndoCopies)
{
    for (const bool copies : {true, false}) {
        SCOPED_TRACE(copies);
        MapObjects->RemoveList();
        // Emptied in each round so that no step from the round before is left for Undo to take
        // back.
        UndoList->Clear();
        Cfg.UndoBitmaps = copies;
        AddPlain(100, 0, 10, 10, 100, 100, 24, qRgb(0, 0, 0));
        // Read before the erase, because without undo copies the old pixel values are gone
        // afterwards. Pixel (50, 50) lies near the middle of the erased square.
        const std::uint32_t stored = RasterAt(0)->IBitmap->RawPixel(50, 50);
        WithMessages({}, [] { EraseRasterRect(92, 2, 98, 8); });
        ASSERT_EQ(RasterAt(0)->IBitmap->Pixel(50, 50) & 0xffffffu, 0xffffffu);
        UndoList->Undo();
        ASSERT_EQ(MapObjects->Count(), 1);
        T_BitMap* back = RasterAt(0);
        EXPECT_DOUBLE_EQ(back->X, 100);
        EXPECT_DOUBLE_EQ(back->Szer, 10);
        // In both rounds the raster comes back with its position and size. Without copies the
        // undone raster still shows the erased picture, so the pixel stays white.
        if (copies)
            EXPECT_EQ(back->IBitmap->RawPixel(50, 50), stored);
        else
            EXPECT_EQ(back->IBitmap->Pixel(50, 50) & 0xffffffu, 0xffffffu);
    }
}

TEST_F(RasterEdit, SaveRasterForUndoGivesAnOwnPictureOnlyWithUndoCopies)
{
    for (const bool copies : {true, false}) {
        SCOPED_TRACE(copies);
        MapObjects->RemoveList();
        Cfg.UndoBitmaps = copies;
        T_BitMap* r = AddPlain(100, 0, 10, 10, 8, 8, 8, qRgb(0, 0, 0));
        const TBitmap* picture = r->IBitmap;
        T_BitMap* edited = SaveRasterForUndo(r, false);
        ASSERT_EQ(edited, r);
        EXPECT_EQ(MapObjects->GetItems(0), r);
        // The raster object and its place in the list stay the same; only its picture is exchanged
        // when copies are on, which keeps later painting away from the picture held for undo. The
        // old pointer is only compared, not read.
        EXPECT_EQ(r->IBitmap != picture, copies);
    }
}

TEST_F(RasterEdit, NoMemoryForTheUndoCopyAsksAndYesClearsTheUndoSteps)
{
    Cfg.UndoBitmaps = true;
    AddPlain(100, 0, 10, 10, 400, 400, 24, qRgb(0, 0, 0));
    UndoList->Clear();
    // Room for nothing more: the copy is refused.
    SetRasterMemoryBudget(RasterMemoryInUse() + 1000);
    // The answer no has to come first: it leaves the raster black and in place, so the second
    // round starts from the same state. After yes the erase is carried out.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        ScriptedPrompt prompt;
        prompt.ExpectYesNo(QStringLiteral("Brak pamięci dla tej operacji, usunąć stare kroki operacji Cofnij?"), yes);
        {
            ScopedPrompt scoped(prompt);
            EXPECT_EQ(EraseRasterRect(92, 2, 98, 8), yes ? TRasterEditResult::Changed : TRasterEditResult::Unchanged);
        }
        EXPECT_TRUE(prompt.Done());
        EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char(';')).toStdString();
        EXPECT_EQ(RasterAt(0)->IBitmap->Pixel(200, 200) & 0xffffffu, yes ? 0xffffffu : 0u);
    }
    // The budget is set by a free function and outlasts this test. The loop uses only EXPECT,
    // which does not return early, so this line is reached even after a failed check.
    SetRasterMemoryBudget(-1);
}

TEST_F(RasterEdit, FreehandStrokeIsOneMetreWide)
{
    // 0.1 m a pixel: the one-metre pen is 10 pixels.
    T_BitMap* r = AddPlain(100, 0, 10, 10, 100, 100, 1, qRgb(0, 0, 0));
    // The pen width follows from the pixels per metre down the raster: 100 rows over 10 m, times 1
    // m, is 10.
    const int width = int(std::lround(r->IBitmap->Height() / r->Wys * 1.0));
    ASSERT_EQ(width, 10);
    PaintPixelLine(*r->IBitmap, QPoint(20, 50), QPoint(80, 50), width, NearestPixelValue(*r->IBitmap, qRgb(255, 255, 255)));
    // These columns are well away from the end points at 20 and 80, so the round ends do not
    // affect the count.
    for (const int col : {30, 50, 70}) {
        int across = 0;
        for (int row = 0; row < 100; ++row)
            across += (r->IBitmap->Pixel(col, row) & 0xffffffu) == 0xffffffu;
        EXPECT_EQ(across, 10) << col;
    }
    // Round ends: the stroke reaches 5 pixels past its end points, no more.
    EXPECT_EQ(r->IBitmap->Pixel(84, 50) & 0xffffffu, 0xffffffu);
    EXPECT_EQ(r->IBitmap->Pixel(86, 50) & 0xffffffu, 0u);
    // A diagonal stroke is as wide across its direction.
    TBitmap d;
    ASSERT_TRUE(d.Create(100, 100, 8));
    PaintPixelLine(d, QPoint(10, 10), QPoint(90, 90), 10, 200);
    int across = 0;
    for (int k = -20; k <= 20; ++k)
        across += d.RawPixel(50 + k, 50 - k) == 200;
    // Walking across the diagonal moves one column and one row at a time, a step of 1.41 pixels. A
    // count of 7 thus means a width of 9.9, and the tolerance of 1.5 is about one step.
    EXPECT_NEAR(across * std::sqrt(2.0), 10, 1.5);
}

namespace {

// The T_BitMap fields of tvdtool's object dump, one map per raster.
QList<QMap<QString, QString>> DumpedRasters(const QString& tool, const QString& map)
{
    int rc = -1;
    const QByteArray out = RunCommand(tool, {QStringLiteral("dump"), map, QStringLiteral("--objects")}, QByteArray(), &rc);
    EXPECT_EQ(rc, 0);
    QList<QMap<QString, QString>> rasters;
    for (const QByteArray& line : out.split('\n')) {
        if (!line.contains("class=T_BitMap"))
            continue;
        QMap<QString, QString> fields;
        for (const QByteArray& f : line.split(' ')) {
            // Splits at the first equals sign, so a value may contain more of them. Words without
            // one give -1 and are skipped, as are those with an empty name. Because the line is
            // split at spaces, a value with a space in it would be cut short.
            const qsizetype eq = f.indexOf('=');
            if (eq > 0)
                fields.insert(QString::fromUtf8(f.left(eq)), QString::fromUtf8(f.mid(eq + 1)));
        }
        rasters.append(fields);
    }
    return rasters;
}

} // namespace

TEST_F(RasterEdit, ToolRunsTheEditingOperationsOnTheMapsRasters)
{
    const QString tool = BinaryPath(QStringLiteral("bin/tvdtool"));
    if (!QFileInfo::exists(tool))
        GTEST_SKIP() << "tvdtool not built";
    // 200 x 100 pixels of 24 bits over X 90..100, Y 0..20 (0.1 m a pixel).
    const QString image = MakeBmp(24, 200, 100, 7);
    const QString empty = dir.filePath(QStringLiteral("empty.tvd")), one = dir.filePath(QStringLiteral("one.tvd")),
                  two = dir.filePath(QStringLiteral("two.tvd")), out = dir.filePath(QStringLiteral("out.tvd"));
    int rc = -1;
    RunCommand(tool, {QStringLiteral("gen"), QStringLiteral("0"), empty}, QByteArray(), &rc);
    ASSERT_EQ(rc, 0);
    RunCommand(tool, {QStringLiteral("add-raster"), empty, image, QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("10"),
                      QStringLiteral("20"), one},
               QByteArray(), &rc);
    ASSERT_EQ(rc, 0);
    // A second raster of 0.05 m a pixel over X 95..105, Y 5..15.
    RunCommand(tool, {QStringLiteral("add-raster"), one, image, QStringLiteral("105"), QStringLiteral("5"), QStringLiteral("10"),
                      QStringLiteral("10"), two},
               QByteArray(), &rc);
    ASSERT_EQ(rc, 0);
    const QString original = DumpedRasters(tool, one).value(0).value(QStringLiteral("pixels"));

    struct Case {
        const char* map;
        const char* op;
        const char* expected; // "x y wys szer width height bits"
    };
    // Sizes follow from the maps: the circle has a 3 m radius, so 6 m or 60 pixels, and resize
    // changes the pixels but not the metres. In the merge the second raster is 200 by 100 pixels
    // on 10 by 10 metres, finer in width only. The result takes the finer scale for each
    // direction: 20 m at 0.05 is 400 columns, 15 m at 0.1 is 150 rows.
    const Case cases[] = {
        {"one", "crop=95,15,120,40", "100 15 5 5 50 50 24"},
        {"one", "circle=92,2,98,8", "98 2 6 6 60 60 24"},
        {"one", "erase=92,2,98,8", "100 0 10 20 200 100 24"},
        {"one", "resize=50,25,1", "100 0 10 20 50 25 24"},
        {"one", "resize=400,200", "100 0 10 20 400 200 24"},
        {"one", "format=0", "100 0 10 20 200 100 1"},
        {"one", "format=2", "100 0 10 20 200 100 8"},
        {"two", "merge", "105 0 15 20 400 150 24"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        // Each case reads one of the two prepared maps and writes to out, so no case sees the
        // result of another.
        RunCommand(tool, {QStringLiteral("raster-op"), c.map == std::string("one") ? one : two, out, QLatin1String(c.op)},
                   QByteArray(), &rc);
        ASSERT_EQ(rc, 0);
        const auto rasters = DumpedRasters(tool, out);
        ASSERT_EQ(rasters.size(), 1);
        const auto& r = rasters[0];
        QStringList got;
        // The order of the keys must match the order of the numbers in expected, as the two are
        // compared as joined text.
        for (const char* key : {"x", "y", "wys", "szer", "width", "height", "bits"})
            got << r.value(QLatin1String(key));
        EXPECT_EQ(got.join(QLatin1Char(' ')).toStdString(), c.expected);
        if (std::string(c.op).starts_with("erase")) {
            // An erase leaves position, size and depth as they were, so only the pixels field can
            // show that it took place.
            EXPECT_NE(r.value(QStringLiteral("pixels")), original);
        }
    }
    // Nothing under the rectangle: the map is not written.
    RunCommand(tool, {QStringLiteral("raster-op"), one, dir.filePath(QStringLiteral("none.tvd")), QStringLiteral("crop=0,0,1,1")},
               QByteArray(), &rc);
    EXPECT_EQ(rc, 1);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("none.tvd"))));
    // Three numbers instead of four: a malformed operation ends with 2, apart from the 1 for an
    // operation that found nothing to change.
    RunCommand(tool, {QStringLiteral("raster-op"), one, out, QStringLiteral("crop=1,2,3")}, QByteArray(), &rc);
    EXPECT_EQ(rc, 2);
}
