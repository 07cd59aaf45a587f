// The drawing surface on the screen it is shown on: its bitmap has the
// screen's device pixel ratio, the map is drawn in device pixels at the
// device's resolution, the widget shows the bitmap one to one, and mouse
// positions reach the tools in device pixels. CTest runs these tests once
// more with QT_SCALE_FACTOR=2.
#include "MainFormFixture.h"
#include "PaperEvents.h"

#include "document/Tobjlist.h"
#include "document/render/View.h"
#include "ui/tools/Pointer.h"

#include <QFile>
#include <QPixmap>
#include <cmath>

using namespace paper;

namespace {

class HiDpiPaper : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        ResetPointer();
    }
    void Open()
    {
        StartOnSampleMap(QSize(700, 520));
        ASSERT_GT(MapObjects->Count(), 30);
    }
    // The ratio the environment asks for.
    static double Ratio()
    {
        const double r = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
        return r > 0 ? r : 1;
    }
    Clock clock;
};

} // namespace

TEST_F(HiDpiPaper, HiDpiBitmapHasTheScreensRatio)
{
    Open();
    TPaper& paper = *form->Paper;
    const double ratio = Ratio();
    EXPECT_DOUBLE_EQ(paper.PixelRatio(), ratio);
    EXPECT_DOUBLE_EQ(paper.Picture.devicePixelRatio(), ratio);
    EXPECT_EQ(paper.Picture.width(), int(std::ceil(paper.width() * ratio)));
    EXPECT_EQ(paper.Picture.height(), int(std::ceil(paper.height() * ratio)));
    EXPECT_TRUE(paper.BitmapFits());
    // The viewport counts the bitmap's pixels: its pixels per inch are the
    // screen's logical ones times the ratio, and the bitmap's bottom row is
    // the window's lower edge.
    EXPECT_DOUBLE_EQ(MapViewport->PixelSizeX, 0.0254 / (paper.logicalDpiY() * ratio));
    EXPECT_EQ(MapViewport->Canvas->ClipRect().Bottom, paper.Picture.height());
    EXPECT_NEAR(MapViewport->v2tx(paper.Picture.height()), MapViewport->minx, 1e-9);

    // What the widget shows is the bitmap, pixel for pixel.
    const QImage shown = paper.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), paper.Picture.size());
    int differ = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            differ += shown.pixel(x, y) != paper.Picture.pixel(x, y);
    EXPECT_EQ(differ, 0);
}

TEST_F(HiDpiPaper, HiDpiMousePositionsReachTheToolsInDevicePixels)
{
    Open();
    TPaper& paper = *form->Paper;
    const double ratio = Ratio();
    // The status bar's terrain point follows the mouse.
    Move(&paper, QPoint(120, 90));
    EXPECT_EQ(form->PointClick, QPoint(int(120 * ratio), int(90 * ratio)));
    EXPECT_EQ(paper.ToDevice(QPoint(120, 90)), form->PointClick);
    EXPECT_EQ(paper.ToLogical(form->PointClick), QPoint(120, 90));

    // A click where an object is drawn selects that object.
    QPoint at(-1, -1);
    int index = -1;
    for (int y = 10; y < paper.height() - 10 && index < 0; y += 3) {
        for (int x = 10; x < paper.width() - 10 && index < 0; x += 3) {
            index = FindClickedObject(paper.ToDevice(QPoint(x, y)).x(), paper.ToDevice(QPoint(x, y)).y());
            at = QPoint(x, y);
        }
    }
    ASSERT_GE(index, 0);
    Press(&paper, at);
    clock.Advance(0.05);
    Release(&paper, at);
    EXPECT_TRUE(MapObjects->GetItems(index)->Selected);
}

// Moved to a screen of another ratio, the surface keeps its logical size and
// gets no resize; the news of the new screen draws the map anew on a bitmap
// that fits.
TEST_F(HiDpiPaper, HiDpiNewScreenRedrawsOnAFittingBitmap)
{
    Open();
    TPaper& paper = *form->Paper;
    const QImage drawn = paper.Picture.copy();
    // The bitmap of the screen the window came from.
    paper.NewBitmap(paper.width() / 2, paper.height() / 2);
    ASSERT_FALSE(paper.BitmapFits());
    QEvent moved(QEvent::ScreenChangeInternal);
    QApplication::sendEvent(&paper, &moved);
    EXPECT_TRUE(paper.BitmapFits());
    EXPECT_EQ(MapViewport->Canvas, &paper.Canvas);
    EXPECT_EQ(paper.Picture, drawn);
}

// Picking is as wide on the screen whatever its ratio: a line is caught four
// logical pixels away and missed at eight, at ratio 1 and at ratio 2.
TEST_F(HiDpiPaper, HiDpiPickToleranceInLogicalPixels)
{
    Open();
    TPaper& paper = *form->Paper;
    MapObjects->RemoveList();
    AddLine({paper.ToDevice(QPoint(100, 200)), paper.ToDevice(QPoint(400, 200))});
    form->ValidateObjects();
    const struct {
        int offset;
        bool caught;
    } cases[] = {{0, true}, {3, true}, {4, true}, {-4, true}, {8, false}, {-8, false}};
    for (const auto& c : cases) {
        const QPoint at = paper.ToDevice(QPoint(250, 200 + c.offset));
        EXPECT_EQ(FindClickedObject(at.x(), at.y()) == 0, c.caught) << c.offset;
    }
}
