// The sheet-grid button of the main window draws the frames and names of
// the map sheets of the reference system over the map.
#include "MainFormFixture.h"

#include "document/render/Hersh.h"
#include "ui/buttons/SpeedButton.h"

#include <QFile>
#include <QImage>

namespace {

int CountColour(const QImage& img, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

} // namespace

TEST_F(MainFormTest, MainWindowSheetGridButtonDrawsTheSheetsOfTheSystem)
{
    home->CopyShippedData();
    ASSERT_TRUE(LoadVectFont());
    const QString map = home->File(QStringLiteral("sample.tvd"));
    ASSERT_TRUE(QFile::copy(BinaryPath(QStringLiteral("bin/MAPY/sample.tvd")), map));
    Start({map});
    // The sample street lies on the 1:500 sheet 7.174.21.21.3.3 of the
    // 2000 system; its western edge (Y 7500000) crosses the window.
    Cfg.Strefa65 = 7;
    // With point numbers shown the button would pop up after one drawing.
    Cfg.FreeNumber = false;
    form->ValidateObjects();
    const QImage before = form->Paper->Picture.copy();
    form->Grid65Btn->click();
    ASSERT_TRUE(form->Grid65Btn->Down());
    const QImage after = form->Paper->Picture.copy();
    const QRgb grey = qRgb(128, 128, 128);
    EXPECT_GT(CountColour(after, grey), CountColour(before, grey) + 50);
    // The edge is a black column from the top of the picture to its bottom.
    bool edge = false;
    for (int x = 0; x < after.width() && !edge; ++x) {
        int black = 0;
        for (int y = 0; y < after.height(); ++y)
            black += (after.pixel(x, y) & 0xFFFFFF) == 0;
        edge = black >= after.height() - 2;
    }
    EXPECT_TRUE(edge);
    // The 1992 system has no sheets to draw.
    Cfg.Strefa65 = 6;
    form->ValidateObjects();
    EXPECT_EQ(form->Paper->Picture, before);
}
