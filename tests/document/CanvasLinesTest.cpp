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

QImage CanvasLines(QSize Size, const std::vector<QLine>& Lines, TColor Color)
{
    QImage img(Size, QImage::Format_RGB32);
    img.fill(Qt::white);
    TCanvas canvas(&img);
    canvas.Pen.Color = Color;
    canvas.DrawLines(Lines.data(), int(Lines.size()));
    return img;
}

QImage SteppedLines(QSize Size, const std::vector<QLine>& Lines, TColor Color)
{
    QImage img(Size, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (const QLine& l : Lines)
        SteppedLine(img, l.p1(), l.p2(), 0xFF000000u | ToQColor(Color).rgb());
    return img;
}

// Every stroke of up to 12 pixels each way, side by side on one image: on
// an image whose rows are short enough for the pixels of a short stroke to
// be placed eight at a time, and on one too wide for that.
TEST(CanvasLines, EveryShortStrokeInEveryDirection)
{
    std::vector<QLine> lines;
    int x = 15;
    for (int dx = -12; dx <= 12; ++dx) {
        for (int dy = -12; dy <= 12; ++dy, x += 30)
            lines.emplace_back(x, 13, x + dx, 13 + dy);
    }
    for (const int width : {x + 15, 33000}) {
        SCOPED_TRACE(width);
        const QSize size(width, 27);
        EXPECT_TRUE(CanvasLines(size, lines, RGBColor(0, 90, 200)) == SteppedLines(size, lines, RGBColor(0, 90, 200)));
    }
}

// Strokes thousands of pixels long, whose pixels' sideways steps are
// worked out each on its own: across an image tens of thousands of pixels
// wide and down one as tall, at every slope from flat to diagonal.
TEST(CanvasLines, LongStrokesKeepBresenhamsSteps)
{
    std::mt19937 gen(23);
    for (const QSize size : {QSize(40000, 48), QSize(40, 40000)}) {
        SCOPED_TRACE(size.width());
        const bool wide = size.width() > size.height();
        const int along = wide ? size.width() : size.height(), across = wide ? size.height() : size.width();
        std::uniform_int_distribution<int> end(0, along - 1), side(0, across - 1);
        std::vector<QLine> lines;
        for (int i = 0; i < 24; ++i) {
            const int a = end(gen), b = end(gen), c = side(gen), d = side(gen);
            lines.push_back(wide ? QLine(a, c, b, d) : QLine(c, a, d, b));
        }
        // Diagonal and one step short of it.
        lines.push_back(wide ? QLine(0, 0, 47, 47) : QLine(0, 0, 39, 39));
        lines.push_back(wide ? QLine(47, 0, 0, 46) : QLine(39, 0, 0, 38));
        EXPECT_TRUE(CanvasLines(size, lines, RGBColor(10, 120, 30)) == SteppedLines(size, lines, RGBColor(10, 120, 30)));
    }
}

// Random strokes of every kind: short and long, steep and flat, of no
// length, from inside to far outside, wholly outside, in many colours.
TEST(CanvasLines, StrokesOfEveryKind)
{
    std::mt19937 gen(11);
    std::uniform_int_distribution<int> inside(0, 119), around(-100, 220), step(-9, 9), kind(0, 5);
    const QSize size(120, 90);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        std::vector<QLine> lines;
        for (int i = 0; i < 12; ++i) {
            const QPoint a(inside(gen), inside(gen) * 3 / 4);
            switch (kind(gen)) {
            case 0:
                lines.emplace_back(a, a + QPoint(step(gen), step(gen)));
                break;
            case 1:
                lines.emplace_back(a, a);
                break;
            case 2:
                lines.emplace_back(a, QPoint(around(gen), around(gen)));
                break;
            case 3:
                lines.emplace_back(QPoint(around(gen), around(gen)), QPoint(around(gen), around(gen)));
                break;
            case 4:
                lines.emplace_back(a, QPoint(inside(gen), inside(gen) * 3 / 4));
                break;
            default:
                lines.emplace_back(a, a + QPoint(step(gen) * 1000, step(gen) * 997));
                break;
            }
        }
        const TColor colour = RGBColor(round % 256, (round * 7) % 256, 40);
        ASSERT_TRUE(CanvasLines(size, lines, colour) == SteppedLines(size, lines, colour));
    }
}

} // namespace
