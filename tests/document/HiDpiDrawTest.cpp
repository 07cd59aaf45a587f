// The map on a bitmap with a device pixel ratio (a hi-DPI screen): drawn in
// the device's pixels at the device's resolution, it lands where the map of
// an ordinary screen lands, that many times farther from the corner, with
// lines one device pixel thin instead of blown-up logical pixels.
#include "support/TestSupport.h"

#include "document/Globals.h"
#include "document/io/Storage.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/render/Canvas.h"
#include "document/render/Hersh.h"
#include "document/render/View.h"

#include <QImage>
#include <cmath>
#include <memory>

namespace {

constexpr double kLogicalDpi = 96;
const QSize kLogical(360, 280);

class HiDpiDraw : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        home->CopyShippedData();
        ASSERT_TRUE(LoadVectFont());
        T_Map_Document doc;
        ASSERT_TRUE(ReadMapFile(BinaryPath(QStringLiteral("bin/MAPY/sample.tvd")), doc));
        InstallMapDocument(doc);
        ASSERT_GT(MapObjects->Count(), 30);
    }
    void TearDown() override
    {
        if (MapViewport)
            MapViewport->Canvas = nullptr;
        canvas.reset();
        GlobalStateTest::TearDown();
    }

    // A white bitmap of the logical size at the ratio, as the main window's
    // surface makes it, with the screen viewport on it showing the whole
    // map.
    void Surface(double ratio)
    {
        if (MapViewport)
            MapViewport->Canvas = nullptr;
        canvas.reset();
        image = QImage(int(kLogical.width() * ratio), int(kLogical.height() * ratio), QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        const int perMetre = int(std::lround(kLogicalDpi * ratio / 0.0254));
        image.setDotsPerMeterX(perMetre);
        image.setDotsPerMeterY(perMetre);
        image.fill(Qt::white);
        canvas = std::make_unique<TCanvas>(&image);
        MapViewport->Canvas = canvas.get();
        MapViewport->PixelSizeX = MapViewport->PixelSizeY = 0.0254 / (kLogicalDpi * ratio);
        MapViewport->BackgroundColor = clWhite;
        MapViewport->SetWindow(window.minx, window.miny, window.zoom);
    }
    QImage Draw(double ratio)
    {
        Surface(ratio);
        MapViewport->Clear();
        MapObjects->DrawObjects(*MapViewport, false);
        return Picture();
    }
    QImage Picture()
    {
        canvas->SetDevice(nullptr);
        const QImage copy = image.copy();
        canvas->SetDevice(&image);
        return copy;
    }
    // The window that shows the whole map at ratio 1.
    void FitWindow()
    {
        Surface(1);
        MapViewport->SetAllObjects(false);
        window = {MapViewport->minx, MapViewport->miny, MapViewport->EnlargeFactor};
    }

    static bool Ink(const QImage& img, int x, int y)
    {
        return x >= 0 && y >= 0 && x < img.width() && y < img.height() && (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    }
    // The share of the ink pixels of A that have ink of B within Reach
    // pixels of their place scaled by Factor.
    static double Matched(const QImage& a, const QImage& b, double factor, int reach)
    {
        long long ink = 0, found = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                if (!Ink(a, x, y))
                    continue;
                ++ink;
                const int cx = int(std::floor(x * factor)), cy = int(std::floor(y * factor));
                bool hit = false;
                for (int dy = -reach; dy <= reach && !hit; ++dy)
                    for (int dx = -reach; dx <= reach && !hit; ++dx)
                        hit = Ink(b, cx + dx, cy + dy);
                found += hit;
            }
        }
        return ink ? double(found) / ink : 0;
    }

    struct {
        double minx = 0, miny = 0, zoom = 1;
    } window;
    QImage image;
    std::unique_ptr<TCanvas> canvas;
};

} // namespace

// Every vertex of the map's lines is twice as far from the corner at ratio
// 2, and the two pictures agree ink for ink at that scale.
TEST_F(HiDpiDraw, HiDpiRatioTwoKeepsTerrainPositionsScaled)
{
    FitWindow();
    const QImage one = Draw(1);
    std::vector<QPoint> at1;
    for (T_Node* n : *MapObjects) {
        if (auto* line = dynamic_cast<T_Line*>(n)) {
            for (int i = 0; i < line->Count(); ++i)
                at1.emplace_back(MapViewport->t2vy(line->GetPoint(i).Y), MapViewport->t2vx(line->GetPoint(i).X));
        }
    }
    ASSERT_GT(at1.size(), 20u);
    const QImage two = Draw(2);
    ASSERT_EQ(two.size(), 2 * one.size());
    EXPECT_NEAR(MapViewport->v2tx(two.height()), window.minx, 1e-9);
    std::size_t k = 0;
    for (T_Node* n : *MapObjects) {
        if (auto* line = dynamic_cast<T_Line*>(n)) {
            for (int i = 0; i < line->Count(); ++i, ++k) {
                const QPoint p(MapViewport->t2vy(line->GetPoint(i).Y), MapViewport->t2vx(line->GetPoint(i).X));
                EXPECT_LE(std::abs(p.x() - 2 * at1[k].x()), 1) << k;
                EXPECT_LE(std::abs(p.y() - 2 * at1[k].y()), 1) << k;
            }
        }
    }
    // Ink of either picture lies where the other has ink, at the scale.
    EXPECT_GT(Matched(one, two, 2, 2), 0.97);
    EXPECT_GT(Matched(two, one, 0.5, 1), 0.97);
}

// A picture blown up from logical pixels repeats every pixel in a 2 x 2
// block; the ratio-2 picture is drawn in device pixels, so most inked blocks
// are not uniform, and a one-pixel line is one device pixel wide.
TEST_F(HiDpiDraw, HiDpiRatioTwoHasNoDoubledPixels)
{
    FitWindow();
    const QImage two = Draw(2);
    long long inked = 0, mixed = 0;
    for (int y = 0; y + 1 < two.height(); y += 2) {
        for (int x = 0; x + 1 < two.width(); x += 2) {
            const QRgb c = two.pixel(x, y);
            if (!Ink(two, x, y) && !Ink(two, x + 1, y) && !Ink(two, x, y + 1) && !Ink(two, x + 1, y + 1))
                continue;
            ++inked;
            mixed += two.pixel(x + 1, y) != c || two.pixel(x, y + 1) != c || two.pixel(x + 1, y + 1) != c;
        }
    }
    ASSERT_GT(inked, 500);
    EXPECT_GT(double(mixed) / inked, 0.5) << mixed << " of " << inked;

    // A hairline across the picture: one device pixel.
    Surface(2);
    MapViewport->Clear();
    canvas->Pen = TPen{};
    canvas->MoveTo(10, 101);
    canvas->LineTo(500, 101);
    const QImage line = Picture();
    EXPECT_TRUE(Ink(line, 200, 101));
    EXPECT_FALSE(Ink(line, 200, 100));
    EXPECT_FALSE(Ink(line, 200, 102));
}

// Lengths on paper stay lengths on paper: a 3 mm line is 3 mm wide at
// either ratio, twice as many device pixels at ratio 2, and text twice as
// tall.
TEST_F(HiDpiDraw, HiDpiPaperLengthsFollowDevicePixels)
{
    window = {0, 0, 1};
    const auto widthAcross = [&](double ratio) {
        Surface(ratio);
        MapViewport->Clear();
        const double y = MapViewport->v2ty(int(40 * ratio)), x0 = MapViewport->v2tx(int(200 * ratio)),
                     x1 = MapViewport->v2tx(int(20 * ratio));
        T_Line line(x0, y, 0, clBlack, 0, 30); // 3 mm of paper
        line.AddPoint(x0, y);
        line.AddPoint(x1, y);
        line.SetExtends();
        line.Draw(*MapViewport, false);
        const QImage img = Picture();
        int n = 0;
        for (int c = 0; c < img.width(); ++c)
            n += Ink(img, c, int(100 * ratio));
        return n;
    };
    const int w1 = widthAcross(1), w2 = widthAcross(2);
    EXPECT_NEAR(w1 * 25.4 / kLogicalDpi, 3, 0.4) << w1;
    EXPECT_NEAR(w2 * 25.4 / (2 * kLogicalDpi), 3, 0.4) << w2;
    EXPECT_GE(w2, 2 * w1 - 1);

    const auto textHeight = [&](double ratio) {
        Surface(ratio);
        MapViewport->Clear();
        TLogFont f;
        f.FaceName = QStringLiteral("DejaVu Sans");
        f.Height = -int(12 * ratio);
        canvas->Font.Color = clBlack;
        canvas->Brush.Style = bsClear;
        canvas->TextOut(f, 5, 5, QStringLiteral("Hg"));
        const QImage img = Picture();
        int top = img.height(), bottom = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (Ink(img, x, y)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return bottom - top + 1;
    };
    const int t1 = textHeight(1), t2 = textHeight(2);
    EXPECT_GT(t1, 8);
    EXPECT_NEAR(t2, 2 * t1, 2);
}

// A rubber rectangle drawn twice with the not-XOR pen leaves the ratio-2
// picture as it was, and map text is drawn without half-tinted edges.
TEST_F(HiDpiDraw, HiDpiNotXorShapesAndTextAtRatioTwo)
{
    FitWindow();
    const QImage clean = Draw(2);
    const auto rubber = [&] {
        canvas->Pen.Mode = pmNotXor;
        canvas->Pen.Color = 0xFF0000;
        canvas->MoveTo(30, 40);
        canvas->LineTo(400, 40);
        canvas->LineTo(400, 300);
        canvas->LineTo(30, 40);
        canvas->Pen.Mode = pmCopy;
    };
    rubber();
    const QImage marked = Picture();
    EXPECT_NE(marked, clean);
    EXPECT_NE(marked.pixel(200, 40), clean.pixel(200, 40));
    rubber();
    EXPECT_EQ(Picture(), clean);

    // Text drawn and drawn again in the background colour leaves nothing.
    MapViewport->Clear();
    TLogFont f;
    f.FaceName = QStringLiteral("DejaVu Sans");
    f.Height = -30;
    f.Escapement = 300;
    canvas->Brush.Style = bsClear;
    canvas->Font.Color = 0x800080;
    canvas->TextOut(f, 40, 120, QStringLiteral("1204 ąę"));
    const QImage text = Picture();
    for (int y = 0; y < text.height(); ++y)
        for (int x = 0; x < text.width(); ++x) {
            const QRgb c = text.pixel(x, y) & 0xFFFFFF;
            ASSERT_TRUE(c == 0xFFFFFF || c == 0x800080) << x << "," << y << " " << std::hex << c;
        }
    canvas->Font.Color = clWhite;
    canvas->TextOut(f, 40, 120, QStringLiteral("1204 ąę"));
    const QImage erased = Picture();
    int left = 0;
    for (int y = 0; y < erased.height(); ++y)
        for (int x = 0; x < erased.width(); ++x)
            left += Ink(erased, x, y);
    EXPECT_EQ(left, 0);
}
