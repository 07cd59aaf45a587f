// One-pixel strokes drawn straight into images: Bresenham's pixels from the
// start to just before the end, clipped to the image, in the pen colour.
#include "document/render/Canvas.h"

#include <QImage>
#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Literal stepping with the error term, plotting inside the image only.
void SteppedLine(QImage& img, QPoint a, QPoint b, QRgb color)
{
    const int sx = a.x() < b.x() ? 1 : -1, sy = a.y() < b.y() ? 1 : -1;
    const int ax = std::abs(b.x() - a.x()), ay = std::abs(b.y() - a.y());
    const bool xMajor = ay < ax;
    const int major = xMajor ? ax : ay;
    long long e = xMajor ? 2LL * ay - ax : 2LL * ax - ay;
    const long long straight = xMajor ? 2LL * ay : 2LL * ax;
    const long long diagonal = xMajor ? 2LL * (ay - ax) : 2LL * (ax - ay);
    QPoint p = a;
    for (int j = 0; j < major; ++j) {
        if (img.rect().contains(p))
            img.setPixel(p, color);
        if (xMajor)
            p.rx() += sx;
        else
            p.ry() += sy;
        if (e >= 0) {
            e += diagonal;
            if (xMajor)
                p.ry() += sy;
            else
                p.rx() += sx;
        } else {
            e += straight;
        }
    }
}

TEST(CanvasLines, StrokesFollowBresenhamAndTheImageEdge)
{
    std::mt19937 gen(5);
    std::uniform_int_distribution<int> inside(0, 79), around(-60, 140);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        std::vector<QLine> lines;
        for (int i = 0; i < 6; ++i) {
            if (round % 2)
                lines.emplace_back(inside(gen), inside(gen), inside(gen), inside(gen));
            else
                lines.emplace_back(around(gen), around(gen), around(gen), around(gen));
        }
        QImage drawn(80, 60, QImage::Format_RGB32), expected(80, 60, QImage::Format_RGB32);
        drawn.fill(Qt::white);
        expected.fill(Qt::white);
        {
            TCanvas canvas(&drawn);
            canvas.Pen.Color = RGBColor(200, 10, 20);
            canvas.DrawLines(lines.data(), int(lines.size()));
        }
        for (const QLine& l : lines)
            SteppedLine(expected, l.p1(), l.p2(), qRgb(200, 10, 20));
        ASSERT_TRUE(drawn == expected);
    }
    // Far outside the image in both directions: nothing, and quickly.
    QImage img(80, 60, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        TCanvas canvas(&img);
        const QLine far[] = {QLine(-2000000000, 30, 2000000000, 31), QLine(40, -2000000000, 41, 2000000000),
                             QLine(-2000000000, -2000000000, -1000000000, 2000000000)};
        canvas.DrawLines(far, 3);
    }
    // The first two step sideways at the middle of their length, which is
    // at column (row) 0: row 31 and column 41 are inked across the image.
    int inked = 0;
    for (int x = 0; x < 80; ++x)
        inked += img.pixel(x, 31) != qRgb(255, 255, 255);
    for (int y = 0; y < 60; ++y)
        inked += img.pixel(41, y) != qRgb(255, 255, 255);
    EXPECT_EQ(inked, 80 + 60);
    EXPECT_EQ(img.pixel(0, 30), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(40, 0), qRgb(255, 255, 255));
}

} // namespace
