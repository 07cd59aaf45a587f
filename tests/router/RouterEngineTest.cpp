// The tracing engine through its C calls, on pictures drawn by ImageMagick
// (convert -draw, no antialiasing): centre lines, junctions, dashed lines,
// specks and holes, the length limits and an empty picture.
#include "router/Router.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct P {
    double x, y;
};
using Line = std::vector<P>;

TRouterParams Defaults()
{
    // What the options dialog hands over with its defaults.
    TRouterParams p{};
    p.DevFactor = -1.5;
    p.DevFactor5 = -7.5;
    p.MaxGapSize = 150;
    p.MergeFactor = 2;
    p.MinPolylineLength = 5;
    p.MaxPolylineLength = 100000;
    p.MaxSpotArea = 10;
    return p;
}

// A white picture of the size with the draw primitives in black strokes of
// the width; empty when ImageMagick is not there.
QImage Draw(int w, int h, const QStringList& draws, int stroke = 3)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.png"));
    QStringList args{QStringLiteral("-size"), QStringLiteral("%1x%2").arg(w).arg(h), QStringLiteral("xc:white"),
                     QStringLiteral("+antialias"), QStringLiteral("-fill"), QStringLiteral("none"),
                     QStringLiteral("-stroke"), QStringLiteral("black"), QStringLiteral("-strokewidth"),
                     QString::number(stroke)};
    for (const QString& d : draws)
        args << QStringLiteral("-draw") << d;
    args << file;
    int code = -1;
    RunCommand(QStringLiteral("convert"), args, QByteArray(), &code);
    if (code != 0)
        return QImage();
    return QImage(file);
}

std::vector<Line> Trace(const QImage& source, const TRouterParams& params, bool oneBit = false)
{
    QImage img = oneBit ? source.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)
                        : source.convertToFormat(QImage::Format_Grayscale8);
    std::vector<uint32_t> palette;
    RouterBitmap b{};
    b.Width = img.width();
    b.Height = img.height();
    b.BitsPerPixel = oneBit ? 1 : 8;
    b.Stride = img.bytesPerLine();
    b.Rows = img.constBits();
    if (oneBit) {
        for (QRgb c : img.colorTable())
            palette.push_back(c);
        b.Palette = palette.data();
        b.PaletteCount = int32_t(palette.size());
    }
    RouterReset();
    RouterSetParams(&params);
    const int32_t n = RouterVectorize(&b);
    std::vector<Line> out;
    for (int32_t k = 0; k < n; ++k) {
        int32_t count = -7;
        const int32_t* pts = RouterGetPolyline(&count);
        EXPECT_NE(pts, nullptr);
        EXPECT_GE(count, 2);
        if (!pts || count < 2)
            break;
        Line l;
        for (int32_t j = 0; j < count; ++j)
            l.push_back({double(pts[2 * j]), double(pts[2 * j + 1])});
        out.push_back(l);
    }
    int32_t count = -7;
    EXPECT_EQ(RouterGetPolyline(&count), nullptr);
    EXPECT_EQ(count, 0);
    return out;
}

double SegDist(P p, P a, P b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

double Length(const Line& l)
{
    double s = 0;
    for (std::size_t k = 1; k < l.size(); ++k)
        s += std::hypot(l[k].x - l[k - 1].x, l[k].y - l[k - 1].y);
    return s;
}

double Dist(P a, P b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

#define NEED_PICTURE(img)                                                                                            \
    if ((img).isNull())                                                                                              \
    GTEST_SKIP() << "ImageMagick convert is not available"

} // namespace

TEST(RouterEngine, ThreePixelLineLiesOnItsCentreLine)
{
    struct Case {
        P a, b;
    };
    for (const Case& c : {Case{{20, 50}, {180, 50}}, Case{{30, 20}, {170, 140}}, Case{{100, 10}, {110, 150}}}) {
        const QImage img = Draw(200, 160, {QStringLiteral("line %1,%2 %3,%4").arg(c.a.x).arg(c.a.y).arg(c.b.x).arg(c.b.y)});
        NEED_PICTURE(img);
        for (bool oneBit : {false, true}) {
            const auto lines = Trace(img, Defaults(), oneBit);
            ASSERT_EQ(lines.size(), 1u) << c.a.x << "," << c.a.y << " bits " << oneBit;
            for (const P& p : lines[0])
                EXPECT_LE(SegDist(p, c.a, c.b), 0.5) << p.x << "," << p.y;
            // It runs nearly end to end.
            EXPECT_GT(Length(lines[0]), Dist(c.a, c.b) - 6);
        }
    }
}

TEST(RouterEngine, CornerKeptAndTeeSplitAtItsJunction)
{
    // An L is one line with its corner as a vertex, on the corner pixel.
    // (Drawn as two filled bars: ImageMagick's stroked polyline leaves a
    // slit along its last side without antialiasing.)
    const QImage l = Draw(200, 200,
                          {QStringLiteral("fill black stroke none rectangle 29,30 31,171"),
                           QStringLiteral("fill black stroke none rectangle 29,169 170,171")});
    NEED_PICTURE(l);
    const auto el = Trace(l, Defaults());
    ASSERT_EQ(el.size(), 1u);
    double nearest = 1e9;
    for (const P& p : el[0])
        nearest = std::min(nearest, Dist(p, {30, 170}));
    EXPECT_LE(nearest, 0.5);

    // A T falls into three lines meeting at the junction's pixel.
    const QImage t = Draw(200, 200, {QStringLiteral("line 20,40 180,40"), QStringLiteral("line 100,40 100,180")});
    const auto et = Trace(t, Defaults());
    ASSERT_EQ(et.size(), 3u);
    for (const Line& line : et) {
        const double d = std::min(Dist(line.front(), {100, 40}), Dist(line.back(), {100, 40}));
        EXPECT_LE(d, 0.5);
        EXPECT_GT(Length(line), 50);
    }
}

TEST(RouterEngine, GapSizeDecidesWhetherDashesJoin)
{
    QStringList dashes;
    for (int x = 10; x < 290; x += 30)
        dashes << QStringLiteral("line %1,60 %2,60").arg(x).arg(x + 19);
    const QImage img = Draw(300, 120, dashes);
    NEED_PICTURE(img);
    TRouterParams p = Defaults();
    p.MaxGapSize = 20;
    const auto joined = Trace(img, p);
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_GT(Length(joined[0]), 250);
    p.MaxGapSize = 5;
    EXPECT_EQ(Trace(img, p).size(), 10u);
    // No merging at all with factor 0, whatever the gap.
    p.MaxGapSize = 50;
    p.MergeFactor = 0;
    EXPECT_EQ(Trace(img, p).size(), 10u);

    // Ends that face past each other are not bridged: two parallel dashes
    // side by side.
    const QImage side = Draw(200, 100, {QStringLiteral("line 20,40 90,40"), QStringLiteral("line 20,60 90,60")});
    p = Defaults();
    EXPECT_EQ(Trace(side, p).size(), 2u);
}

TEST(RouterEngine, SpecksDroppedAndHolesFilled)
{
    // A thick bar with a small hole and three short specks beside it.
    QImage img = Draw(220, 120, {QStringLiteral("line 20,60 200,60")}, 11);
    NEED_PICTURE(img);
    img = img.convertToFormat(QImage::Format_RGB32);
    for (int y = 59; y <= 60; ++y)
        for (int x = 100; x <= 101; ++x)
            img.setPixel(x, y, qRgb(255, 255, 255));
    for (int k = 0; k < 3; ++k)
        for (int x = 0; x < 6; ++x)
            img.setPixel(40 + 50 * k + x, 20, qRgb(0, 0, 0));
    TRouterParams p = Defaults();
    p.MinPolylineLength = 2;
    const auto clean = Trace(img, p);
    ASSERT_EQ(clean.size(), 1u);
    for (const P& q : clean[0])
        EXPECT_LE(std::fabs(q.y - 60), 1.5);

    // Kept, the specks trace as short lines and the hole as a ring.
    p.MaxSpotArea = 1;
    p.MergeFactor = 0;
    const auto raw = Trace(img, p);
    int specks = 0;
    for (const Line& l : raw)
        if (l.front().y < 30)
            ++specks;
    EXPECT_EQ(specks, 3);
    EXPECT_GT(raw.size(), 4u);
}

TEST(RouterEngine, LengthLimits)
{
    const QImage img = Draw(300, 100, {QStringLiteral("line 20,30 50,30"), QStringLiteral("line 20,70 220,70")});
    NEED_PICTURE(img);
    TRouterParams p = Defaults();
    p.MergeFactor = 0;
    ASSERT_EQ(Trace(img, p).size(), 2u);
    p.MinPolylineLength = 60;
    auto lines = Trace(img, p);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0].front().y, 70, 1);
    p.MinPolylineLength = 0;
    p.MaxPolylineLength = 60;
    lines = Trace(img, p);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0].front().y, 30, 1);
}

TEST(RouterEngine, EmptyOrUnusablePictureGivesNothing)
{
    QImage white(64, 48, QImage::Format_Grayscale8);
    white.fill(255);
    EXPECT_TRUE(Trace(white, Defaults()).empty());

    RouterReset();
    EXPECT_EQ(RouterVectorize(nullptr), 0);
    RouterBitmap bad{};
    bad.Width = 10;
    bad.Height = 10;
    bad.BitsPerPixel = 8;
    EXPECT_EQ(RouterVectorize(&bad), 0); // no rows
    const uint8_t row[16] = {};
    bad.Rows = row;
    bad.Stride = 0;
    bad.BitsPerPixel = 7;
    EXPECT_EQ(RouterVectorize(&bad), 0); // no such depth
    int32_t count = 3;
    EXPECT_EQ(RouterGetPolyline(&count), nullptr);
    EXPECT_EQ(count, 0);
}
