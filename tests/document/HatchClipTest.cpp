// Hatched fills stay inside their outline however many fills came before
// them on the same canvas.
#include "document/render/Canvas.h"
#include "document/render/PolygonFill.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// Painted pixels outside the rectangle.
int Outside(const QImage& img, const QRect& r)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += !r.contains(x, y) && (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return n;
}

} // namespace

TEST(HatchClip, EverySuccessiveFillIsClippedToItsOutline)
{
    QImage img(300, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    TCanvas canvas(&img);
    const QPoint first[5] = {{20, 20}, {80, 20}, {80, 80}, {20, 80}, {20, 20}};
    const QPoint turned[5] = {{150, 50}, {210, 53}, {207, 113}, {147, 110}, {150, 50}};
    const QPoint third[5] = {{230, 130}, {290, 130}, {290, 190}, {230, 190}, {230, 130}};
    for (int style : {3, 2, 4}) {
        img.fill(Qt::white);
        FillScreenPolygon(canvas, first, 5, RGBColor(255, 0, 0), style, 1);
        FillScreenPolygon(canvas, turned, 5, RGBColor(255, 0, 0), style, 1);
        FillScreenPolygon(canvas, third, 5, RGBColor(255, 0, 0), style, 1);
        // The union of the three outlines' boxes, one pixel wider.
        int stray = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const bool inside = QRect(19, 19, 63, 63).contains(x, y) || QRect(146, 49, 66, 66).contains(x, y)
                                    || QRect(229, 129, 63, 63).contains(x, y);
                stray += !inside && (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
            }
        EXPECT_EQ(stray, 0) << "style " << style;
        EXPECT_GT(Outside(img, QRect(0, 0, 100, 100)), 100) << "style " << style;
    }
}
