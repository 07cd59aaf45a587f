// The viewport: transforms with both axis directions and the clamp, window
// changes and their history, limits, clearing, grids and the save stacks.
#include "document/TestNode.h"
#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/Tlayer.h"
#include "document/Tobjlist.h"
#include "document/render/View.h"
#include "support/TestSupport.h"

#include "platform/UserPrompt.h"

#include <QImage>
#include <cmath>
#include <limits>
#include <random>

namespace {

// 254 pixels per inch: a pixel is 0.1 mm of paper, so at 1:500 it is
// 0.05 m of terrain. The canvas is 200 columns by 100 rows.
class ViewportTest : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        image = QImage(200, 100, QImage::Format_RGB32);
        canvas = std::make_unique<TCanvas>(&image);
        view = std::make_unique<T_Viewport>(254, 254, clWhite);
        view->Scale = 500;
        view->Canvas = canvas.get();
        view->Resize();
        DocumentHooks().HintPanelText = [this](const QString& t) { hints << t; };
    }
    void TearDown() override
    {
        DocumentHooks() = TDocumentHooks{};
        view.reset();
        canvas.reset();
        GlobalStateTest::TearDown();
    }
    struct Window {
        double minx, miny, maxx, maxy, e;
    };
    Window Now() const { return {view->minx, view->miny, view->maxx, view->maxy, view->EnlargeFactor}; }
    void ExpectWindow(const Window& w, double tol = 1e-9) const
    {
        EXPECT_NEAR(view->minx, w.minx, tol);
        EXPECT_NEAR(view->miny, w.miny, tol);
        EXPECT_NEAR(view->maxx, w.maxx, tol);
        EXPECT_NEAR(view->maxy, w.maxy, tol);
        EXPECT_NEAR(view->EnlargeFactor, w.e, tol);
    }
    int BlackPixels() const
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == qRgb(0, 0, 0);
        return n;
    }

    QImage image;
    std::unique_ptr<TCanvas> canvas;
    std::unique_ptr<T_Viewport> view;
    QStringList hints;
};

TEST_F(ViewportTest, CreateAndResize)
{
    EXPECT_NEAR(view->PixelSizeX, 0.0001, 1e-15);
    ExpectWindow({0, 0, 5, 10, 1});
    EXPECT_EQ(MapViewport->Scale, 500);
    EXPECT_EQ(MapViewport->BackgroundColor, Cfg.BackgroundColor);
    EXPECT_TRUE(Cfg.FreeH);
}

TEST_F(ViewportTest, TransformTable)
{
    struct Case {
        int dirX, dirY;
        double x, y;
        int row, col;
    };
    const int L = T_Viewport::PixelLimit;
    const Case cases[] = {
        {0, 0, 0, 0, 100, 0},
        {0, 0, 1, 2, 80, 40},
        {0, 0, 5, 10, 0, 200},
        {0, 0, -1, -2, 120, -40},
        {1, 1, 0, 0, 0, 200},
        {1, 1, 1, 2, 20, 160},
        {1, 0, 1, 2, 20, 40},
        {0, 1, 1, 2, 80, 160},
        // Far points: the pixel value clamps and the canvas offset added to
        // it cannot overflow.
        {0, 0, 1e12, 1e12, 100 - L, L},
        {0, 0, -1e12, -1e12, L, -L},
        {1, 1, 1e12, -1e12, L, L},
        {1, 1, -1e12, 1e12, -L, 200 - L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dirX << c.dirY << " " << c.x << " " << c.y);
        Cfg.DirectionX = c.dirX;
        Cfg.DirectionY = c.dirY;
        EXPECT_EQ(view->t2vx(c.x), c.row);
        EXPECT_EQ(view->t2vy(c.y), c.col);
        if (std::fabs(c.x) < 1e6) {
            EXPECT_NEAR(view->v2tx(c.row), c.x, 1e-9);
            EXPECT_NEAR(view->v2ty(c.col), c.y, 1e-9);
        }
    }
}

TEST_F(ViewportTest, PixelRounding)
{
    struct Case {
        double q;
        int pixels;
    };
    const Case cases[] = {
        {2.5, 2},          {3.5, 4},          {-2.5, -2}, {-3.5, -4}, {0.5, 0},
        {1.5, 2},          {2.4999, 2},       {2.5001, 3}, {NAN, 0},  {INFINITY, 2147483597},
        {-INFINITY, -2147483597}, {2147483646.0, 2147483646}, {2147483647.0, 2147483597},
        {-2147483647.0, -2147483597},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.q);
        EXPECT_EQ(RoundPixel(c.q), c.pixels);
    }
    // Paper metres: 0.25 mm is 2.5 pixels of 0.1 mm.
    T_Viewport v(25.4, 25.4, clWhite); // a pixel is 1 mm
    EXPECT_EQ(v.MToPixelX(0.0025), 2);
    EXPECT_EQ(v.MToPixelX(0.0035), 4);
    EXPECT_NEAR(v.mm2t(2), 1, 1e-12);
    EXPECT_NEAR(v.t2mm(1), 2, 1e-12);
}

TEST_F(ViewportTest, ZoomAndBack)
{
    EXPECT_TRUE(view->Zoom(2));
    ExpectWindow({-2.5, -5, 7.5, 15, 2});
    EXPECT_TRUE(view->Zoom(0));
    ExpectWindow({0, 0, 5, 10, 1});
    EXPECT_TRUE(view->Zoom(0));
    ExpectWindow({-2.5, -5, 7.5, 15, 2});

    EXPECT_TRUE(view->ZoomAt(0.5, 2.5, 5));
    ExpectWindow({0, 0, 5, 10, 1});
    // The terrain point stays on its pixel.
    EXPECT_TRUE(view->ZoomAt(0.5, 1, 2));
    EXPECT_EQ(view->t2vx(1), 80);
    EXPECT_EQ(view->t2vy(2), 40);
}

TEST_F(ViewportTest, RefusedLimitsKeepTheWindow)
{
    view->Zoom(2);
    const Window before = Now();
    const double pm = view->prevMinx, pe = view->prevEnlargeFactor;

    struct Case {
        const char* what;
        std::function<bool()> change;
        const char* hint;
    };
    const Case cases[] = {
        {"zoom 0.0005", [&] { return view->SetWindow(1, 1, 0.0005); }, "Zbyt duże powiększenie !"},
        {"zoom 2e9", [&] { return view->SetWindow(1, 1, 2e9); }, "Zbyt duże oddalenie !"},
        {"zoom NaN", [&] { return view->SetWindow(1, 1, NAN); }, "Zbyt duże powiększenie !"},
        {"zoom in past the limit", [&] { return view->Zoom(1e-4); }, "Zbyt duże powiększenie !"},
        {"tiny rectangle", [&] { return view->SetNewWindow(1, 1, 1.005, 1.009); }, "Zbyt duże powiększenie !"},
        {"huge rectangle", [&] { return view->SetNewWindow(0, 0, 2e9, 1); }, "Zbyt duże oddalenie !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hints.clear();
        EXPECT_FALSE(c.change());
        EXPECT_EQ(hints, QStringList{QString::fromUtf8(c.hint)});
        ExpectWindow(before);
        EXPECT_EQ(view->prevMinx, pm);
        EXPECT_EQ(view->prevEnlargeFactor, pe);
    }
}

TEST_F(ViewportTest, SetNewWindowFitsTheRectangle)
{
    view->ViewportChanged = false;
    EXPECT_TRUE(view->SetNewWindow(10, 20, 20, 30));
    // The rectangle is 10 by 10 m; the window was 5 by 10, so the taller
    // side decides and the window doubles.
    ExpectWindow({10, 20, 20, 40, 2});
    EXPECT_TRUE(view->ViewportChanged);
    EXPECT_EQ(view->prevMinx, 0);
    EXPECT_EQ(view->prevEnlargeFactor, 1);
    // Corners given the other way round show the same.
    EXPECT_TRUE(view->SetNewWindow(30, 40, 20, 30));
    ExpectWindow({20, 30, 30, 50, 2});
}

TEST_F(ViewportTest, ZeroSizeCanvasIsRefused)
{
    view->Canvas = nullptr; // no surface: the window has no area
    view->Resize();
    const Window before = Now();
    EXPECT_FALSE(view->SetNewWindow(10, 20, 20, 30));
    ExpectWindow(before);
    EXPECT_TRUE(std::isfinite(view->EnlargeFactor));

    MapObjects->Add(new T_Test_Node("p", 100, 200));
    MapViewport->Canvas = nullptr;
    MapViewport->SetAllObjects(false);
    EXPECT_TRUE(std::isfinite(MapViewport->EnlargeFactor));
    EXPECT_TRUE(std::isfinite(MapViewport->maxx));
}

TEST_F(ViewportTest, SetAllObjects)
{
    // Empty map: nothing changes.
    MapViewport->Canvas = canvas.get();
    MapViewport->SetTerrain(0, 0, 1, 1);
    MapViewport->Resize();
    const double maxx = MapViewport->maxx;
    MapViewport->SetAllObjects(false);
    EXPECT_EQ(MapViewport->minx, 0);
    EXPECT_EQ(MapViewport->maxx, maxx);

    // One point: margins of 5 m, a third less below.
    MapObjects->Add(new T_Test_Node("p", 100, 200));
    auto* hidden = new T_Test_Node("hidden", 5000, 5000, 3);
    MapObjects->Add(hidden);
    MapLayers->Add(new T_Layer(3, QStringLiteral("ukryta"), clBlack, 0, 1, 0, false));
    MapLayers->Items(0)->Hide();
    MapViewport->SetAllObjects(false);
    const double w = MapViewport->maxx - MapViewport->minx;
    const double h = MapViewport->maxy - MapViewport->miny;
    EXPECT_NEAR(MapViewport->minx, 100 - 5 / 1.5, 1e-9);
    EXPECT_NEAR(MapViewport->miny, 200 - 5 / 1.5, 1e-9);
    EXPECT_GE(MapViewport->minx + w, 105 - 1e-9);
    EXPECT_GE(MapViewport->miny + h, 205 - 1e-9);
    // One side fits exactly.
    EXPECT_TRUE(std::fabs(w - 25 / 3.0) < 1e-9 || std::fabs(h - 25 / 3.0) < 1e-9);
    EXPECT_EQ(MapViewport->prevMinx, 0);
    MapViewport->Canvas = nullptr;
}

TEST_F(ViewportTest, SetTerrainOrdersCorners)
{
    view->SetTerrain(10, 20, 5, 8);
    EXPECT_EQ(view->minx, 5);
    EXPECT_EQ(view->maxx, 10);
    EXPECT_EQ(view->miny, 8);
    EXPECT_EQ(view->maxy, 20);
    EXPECT_EQ(view->EnlargeFactor, 1);
}

TEST_F(ViewportTest, ClearFillsWithTheBackground)
{
    for (TColor bg : {clWhite, clBlack, RGBColor(10, 200, 30)}) {
        image.fill(qRgb(1, 2, 3));
        view->BackgroundColor = bg;
        canvas->Pen.Mode = pmNotXor; // the pen mode does not matter
        view->Clear();
        EXPECT_EQ(image.pixel(0, 0), ToQColor(bg).rgb());
        EXPECT_EQ(image.pixel(199, 99), ToQColor(bg).rgb());
        EXPECT_TRUE(view->ViewportChanged);
        EXPECT_TRUE(view->ViewportChanged2);
    }
}

TEST_F(ViewportTest, GridDrawnTwiceDisappears)
{
    view->BackgroundColor = clWhite;
    view->Clear();
    const QImage blank = image.copy();
    // 1 cm step at 1:500 is 5 m: crosses at rows 100, 0 and columns 0,
    // 100, 200 of the canvas.
    view->DrawGrid(1, 0.2);
    EXPECT_GT(BlackPixels(), 0);
    EXPECT_EQ(image.pixel(100, 99), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(50, 50), qRgb(255, 255, 255));
    EXPECT_EQ(view->PenStackIndex, 0);
    view->DrawGrid(1, 0.2);
    EXPECT_EQ(image, blank);
}

TEST_F(ViewportTest, GridsWithBadStepsEnd)
{
    view->Clear();
    view->DrawGrid(0, 0.2);
    view->DrawGrid(-1, 0.2);
    view->DrawRotatedGrid(0, 0.2, 0.3, 0, 0);
    EXPECT_EQ(BlackPixels(), 0);
    // Far more crosses than the limit: the drawing stops by itself.
    view->DrawGrid(1e-7, 0.0);
    view->DrawRotatedGrid(1e-7, 0.0, 0.3, 0, 0);
    EXPECT_EQ(view->PenStackIndex, 0);
}

TEST_F(ViewportTest, RotatedGridTurnsAboutTheCentre)
{
    view->Clear();
    // A cross turned by a right angle about its own node is the same cross.
    view->DrawRotatedGrid(1, 0.2, M_PI / 2, 5, 5);
    EXPECT_EQ(image.pixel(view->t2vy(5), view->t2vx(5)), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(view->t2vy(7.5), view->t2vx(2.5)), qRgb(255, 255, 255));
    EXPECT_EQ(canvas->Pen.Mode, pmCopy);
}

TEST_F(ViewportTest, StacksReportOverflowAndUnderflow)
{
    ScriptedPrompt prompt;
    prompt.ExpectMessage(QStringLiteral("Error: PenStackIndex > Max"))
        .ExpectMessage(QStringLiteral("Error: PenStackIndex < 0"))
        .ExpectMessage(QStringLiteral("Error: BrushStackIndex < 0"))
        .ExpectMessage(QStringLiteral("Error: FontStackIndex > Max"));
    ScopedPrompt scope(prompt);

    // Fifteen pushes fill slots 0..14; the sixteenth lands in the top slot
    // and is reported, since the index cannot move past it.
    for (int i = 0; i < 16; ++i) {
        canvas->Pen.Width = i;
        view->PushPen();
    }
    EXPECT_EQ(view->PenStackIndex, 15);
    EXPECT_EQ(view->PenStack[15].Width, 15);
    for (int i = 0; i < 15; ++i)
        view->PopPen();
    EXPECT_EQ(view->PenStackIndex, 0);
    EXPECT_EQ(canvas->Pen.Width, 0);
    canvas->Pen.Width = 9;
    view->PopPen();
    EXPECT_EQ(view->PenStackIndex, 0);
    EXPECT_EQ(canvas->Pen.Width, 0);

    canvas->Brush.Color = RGBColor(1, 1, 1);
    view->PushBrush();
    canvas->Brush.Color = RGBColor(2, 2, 2);
    view->PopBrush();
    EXPECT_EQ(canvas->Brush.Color, RGBColor(1, 1, 1));
    view->PopBrush();

    for (int i = 0; i < 16; ++i)
        view->PushFont();
    EXPECT_EQ(view->FontStackIndex, 15);
    view->ClearStacks();
    EXPECT_EQ(view->FontStackIndex, 0);

    EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join('\n').toStdString();
    EXPECT_TRUE(prompt.Done());
}

// The drawing loops convert their vertices with TPixelTransform, which must
// put every point on the pixel t2vx and t2vy give: at random, and on both
// sides of the half pixels, where a conversion that rounds otherwise would
// show, at many pixel sizes, zooms and scales, both axis directions, and
// for coordinates no window shows.
TEST_F(ViewportTest, PixelTransformAgreesWithTheViewport)
{
    std::mt19937_64 rnd(17);
    std::uniform_real_distribution<double> unit(0, 1);
    const double dpis[] = {96, 254, 300, 600, 72.27, 1200.5};
    const double zooms[] = {0.001, 0.013, 0.37, 1, 3.3, 117.9, 1e5, 1e9};
    const int scales[] = {1, 500, 1000, 2880, 100000};
    long long compared = 0, halves = 0;
    for (const double dpi : dpis) {
        for (const double zoom : zooms) {
            for (const int scale : scales) {
                for (int dir = 0; dir < 4; ++dir) {
                    T_Viewport v(dpi, dpi * (dir == 3 ? 1.37 : 1), clWhite);
                    v.Canvas = canvas.get();
                    v.Scale = scale;
                    v.minx = 5600000 + unit(rnd) * 1000;
                    v.miny = 7400000 + unit(rnd) * 1000;
                    v.EnlargeFactor = zoom;
                    Cfg.DirectionX = dir & 1;
                    Cfg.DirectionY = (dir >> 1) & 1;
                    const TPixelTransform t(v);
                    const double k = v.Scale * v.EnlargeFactor;
                    const auto check = [&](double x, double y) {
                        ASSERT_EQ(t.X(x), v.t2vx(x)) << x << " zoom " << zoom << " scale " << scale << " dpi " << dpi;
                        ASSERT_EQ(t.Y(y), v.t2vy(y)) << y << " zoom " << zoom << " scale " << scale << " dpi " << dpi;
                        ASSERT_EQ(t.Point(x, y), QPoint(v.t2vy(y), v.t2vx(x))) << x << ", " << y;
                        ++compared;
                    };
                    for (int i = 0; i < 200; ++i) {
                        const double span = k * v.PixelSizeX * 4000;
                        check(v.minx + (unit(rnd) - 0.25) * span, v.miny + (unit(rnd) - 0.25) * span);
                    }
                    // Terrain points on the middle between two pixels, as
                    // closely as doubles get, and their neighbours.
                    for (int i = 0; i < 60; ++i) {
                        const double n = std::floor((unit(rnd) - 0.3) * 3000) + 0.5;
                        double x = v.minx + n * k * v.PixelSizeX;
                        double y = v.miny + n * k * v.PixelSizeY;
                        for (int s = 0; s < 4; ++s) {
                            x = std::nextafter(x, -1e300);
                            y = std::nextafter(y, -1e300);
                        }
                        for (int s = 0; s < 9; ++s) {
                            check(x, y);
                            halves += std::fabs((x - v.minx) / k / v.PixelSizeX - n) < 1e-12;
                            x = std::nextafter(x, 1e300);
                            y = std::nextafter(y, 1e300);
                        }
                    }
                    const double inf = std::numeric_limits<double>::infinity();
                    for (const double far : {0.0, -1e12, 1e12, 1e300, -1e300, inf, -inf, std::nan("")})
                        check(far, far);
                }
            }
        }
    }
    // The half pixels were met exactly, not only near.
    EXPECT_GT(halves, 1000);
    EXPECT_GT(compared, 100000);
    // Without a canvas the rows count from 0.
    T_Viewport bare(96, 96, clWhite);
    const TPixelTransform t(bare);
    for (const double x : {-3.0, 0.0, 0.13, 17.5, 1e6}) {
        EXPECT_EQ(t.X(x), bare.t2vx(x));
        EXPECT_EQ(t.Y(x), bare.t2vy(x));
        EXPECT_EQ(t.Point(x, -x), QPoint(bare.t2vy(-x), bare.t2vx(x)));
    }
}

} // namespace
