// Hatched fills stay inside their outline however many fills came before
// them on the same canvas, and the hatch set straight into an image is the
// painter's clipped strokes pixel for pixel.
#include "document/render/Canvas.h"
#include "document/render/PolygonFill.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

// The reference: the hatch lines stroked by the painter under the
// polygon's region as a clip, as the fill drew them before it set pixels
// itself.
void PainterHatch(QImage& Image, const std::vector<QPoint>& Points, TColor Color, int Style, int Width)
{
    const QRegion region(QPolygon(QList<QPoint>(Points.begin(), Points.end())), Qt::OddEvenFill);
    if (region.isEmpty())
        return;
    QPainter p(&Image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setClipRegion(region);
    const QRect box = region.boundingRect();
    const int Left = std::max(box.left(), 0), Top = std::max(box.top(), 0);
    const int Right = std::min(box.left() + box.width(), Image.width());
    const int Bottom = std::min(box.top() + box.height(), Image.height());
    if (Right < Left || Bottom < Top)
        return;
    TPen pen;
    pen.Color = Color;
    pen.Width = Width;
    p.setPen(ToQPen(pen));
    const int d = 15 * Width <= 1 ? 2 : 15 * Width;
    const auto Align = [d](long long v) { return (v / d) * d; };
    const long long a = (long long)std::trunc(std::hypot(double(Right - Left), double(Bottom - Top)));
    std::vector<QLine> lines;
    if (Style == 7 || Style == 4)
        for (long long x = Align(Left); x <= Right; x += d)
            lines.emplace_back(int(x), Top, int(x), Bottom);
    if (Style == 6 || Style == 4)
        for (long long y = Align(Top); y <= Bottom; y += d)
            lines.emplace_back(Left, int(y), Right, int(y));
    if (Style == 3 || Style == 5)
        for (long long x = Align(Left - a); x <= Right; x += d)
            lines.emplace_back(int(x), int(Align(Top)), int(x + a), int(Align(Top) + a));
    if (Style == 2 || Style == 5)
        for (long long x = Align(Left); x <= Right + a; x += d)
            lines.emplace_back(int(x), int(Align(Top)), int(x - a), int(Align(Top) + a));
    p.drawLines(lines.data(), int(lines.size()));
}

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

TEST(HatchClip, HatchSetInTheImageIsThePaintersClippedStrokes)
{
    std::mt19937 rnd(77);
    std::uniform_int_distribution<int> coord(-40, 240), size(1, 60), count(3, 9);
    QImage mine(200, 150, QImage::Format_RGB32), painter(200, 150, QImage::Format_RGB32);
    TCanvas canvas(&mine);
    int differing = 0, painted = 0;
    for (int round = 0; round < 600; ++round) {
        // Small and large outlines, concave and crossing ones, some reaching
        // past the image's edges.
        const int cx = coord(rnd), cy = coord(rnd), s = round % 5 == 0 ? 150 : size(rnd);
        std::uniform_int_distribution<int> offset(-s, s);
        std::vector<QPoint> points;
        for (int i = count(rnd); i > 0; --i)
            points.emplace_back(cx + offset(rnd), cy + offset(rnd));
        points.push_back(points.front());
        const int style = 2 + round % 6, width = round / 6 % 2;
        mine.fill(Qt::white);
        painter.fill(Qt::white);
        FillScreenPolygon(canvas, points.data(), int(points.size()), RGBColor(200, 0, 0), style, width);
        PainterHatch(painter, points, RGBColor(200, 0, 0), style, width);
        for (int y = 0; y < mine.height(); ++y)
            for (int x = 0; x < mine.width(); ++x) {
                differing += mine.pixel(x, y) != painter.pixel(x, y);
                painted += painter.pixel(x, y) != qRgb(255, 255, 255);
            }
        ASSERT_EQ(differing, 0) << "round " << round << " style " << style << " width " << width;
    }
    EXPECT_GT(painted, 100000);
}

namespace {

// The page of a PDF as poppler draws it without smoothing, in grey, at
// the writer's resolution, so that a pixel is a device pixel.
QImage PdfPage(const QString& Pdf, int Dpi)
{
    const QString prefix = Pdf + QStringLiteral(".page");
    int code = -1;
    RunCommand(QStringLiteral("pdftoppm"),
               {QStringLiteral("-r"), QString::number(Dpi), QStringLiteral("-aa"), QStringLiteral("no"),
                QStringLiteral("-aaVector"), QStringLiteral("no"), QStringLiteral("-gray"), QStringLiteral("-singlefile"),
                Pdf, prefix},
               QByteArray(), &code);
    return code == 0 ? QImage(prefix + QStringLiteral(".pgm")) : QImage();
}

// Fills the outlines in one style on a PDF page of 400 by 300 device
// pixels and returns the page as drawn.
QImage FilledPdf(const QString& Pdf, const std::vector<std::vector<QPoint>>& Outlines, int Style, int Width)
{
    constexpr int Dpi = 150;
    {
        QPdfWriter writer(Pdf);
        writer.setResolution(Dpi);
        writer.setPageSize(QPageSize(QSizeF(400.0 / Dpi, 300.0 / Dpi), QPageSize::Inch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        TCanvas canvas(&writer, true);
        for (const std::vector<QPoint>& o : Outlines)
            FillScreenPolygon(canvas, o.data(), int(o.size()), clBlack, Style, Width);
    }
    return PdfPage(Pdf, Dpi);
}

} // namespace

// A PDF is given the hatch clipped to the outline: inside, the lattice of
// the same hatch over the whole page; outside, nothing. Only the pixels on
// the outline's edge, as poppler fills it, may go either way.
TEST(HatchClip, PdfHatchIsTheLatticeWithinTheOutline)
{
    if (!HaveProgram(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "pdftoppm missing";
    QTemporaryDir dir;
    const std::vector<std::vector<QPoint>> outlines{
        {{20, 20}, {120, 30}, {90, 140}, {30, 110}, {20, 20}},
        {{150, 40}, {380, 60}, {250, 280}, {300, 120}, {160, 200}, {150, 40}}, // concave
        {{40, 170}, {130, 290}, {130, 170}, {40, 290}, {40, 170}}};            // crossing itself
    const std::vector<std::vector<QPoint>> page{{{-10, -10}, {410, -10}, {410, 310}, {-10, 310}, {-10, -10}}};
    const QImage solid = FilledPdf(dir.filePath(QStringLiteral("solid.pdf")), outlines, 0, 1);
    ASSERT_FALSE(solid.isNull());
    ASSERT_EQ(solid.size(), QSize(400, 300));
    const auto inside = [&solid](int x, int y) {
        return x >= 0 && y >= 0 && x < solid.width() && y < solid.height() && qGray(solid.pixel(x, y)) < 128;
    };
    for (int width : {1, 2}) {
        for (int style : {2, 3, 4, 5, 6, 7}) {
            const QImage lattice = FilledPdf(dir.filePath(QStringLiteral("lattice.pdf")), page, style, width);
            const QImage hatch = FilledPdf(dir.filePath(QStringLiteral("hatch.pdf")), outlines, style, width);
            ASSERT_EQ(hatch.size(), solid.size());
            int wrong = 0, painted = 0;
            for (int y = 0; y < solid.height(); ++y)
                for (int x = 0; x < solid.width(); ++x) {
                    const bool dark = qGray(hatch.pixel(x, y)) < 128;
                    painted += dark;
                    bool edge = false;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            edge = edge || inside(x + dx, y + dy) != inside(x, y);
                    if (!edge && dark != (inside(x, y) && qGray(lattice.pixel(x, y)) < 128))
                        ++wrong;
                }
            EXPECT_EQ(wrong, 0) << "style " << style << " width " << width;
            EXPECT_GT(painted, 300) << "style " << style << " width " << width;
        }
    }
}

// Outlines reaching past the coordinates whose rows the fill finds itself
// go by the region; both ways give the painter's clipped strokes.
TEST(HatchClip, FarOutlinesHatchAsThePainterDoes)
{
    const std::vector<std::vector<QPoint>> outlines{
        {{-40000, 10}, {180, 20}, {100, 140}},
        {{50, -50000}, {150, 140}, {20, 100}},
        {{-32767, 5}, {32767, 30}, {150, 120}, {10, 145}},
        {{-5, -3}, {205, -3}, {205, 153}, {-5, 153}},
    };
    QImage mine(200, 150, QImage::Format_RGB32), painter(200, 150, QImage::Format_RGB32);
    TCanvas canvas(&mine);
    for (std::size_t i = 0; i < outlines.size(); ++i) {
        for (int style : {2, 3, 4, 5, 6, 7}) {
            mine.fill(Qt::white);
            painter.fill(Qt::white);
            FillScreenPolygon(canvas, outlines[i].data(), int(outlines[i].size()), RGBColor(0, 0, 200), style, 1);
            PainterHatch(painter, outlines[i], RGBColor(0, 0, 200), style, 1);
            EXPECT_EQ(mine, painter) << "outline " << i << " style " << style;
            EXPECT_GT(Outside(painter, QRect()), 200) << "outline " << i << " style " << style;
        }
    }
}
