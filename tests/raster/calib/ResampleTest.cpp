// The 16-bit pictures and the moving of raster pixels: the fast turn on
// the rows of every format, the safe turn and the affine mapping.
#include "raster/Bitmap.h"
#include "raster/calib/Resample.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <numbers>

namespace {


// A picture of random pixels; palettes up to 8 bits are random too.
TBitmap RandomBitmap(int depth, int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<QRgb> pal;
    if (depth <= 8)
        for (int i = 0; i < (1 << depth); ++i)
            pal.push_back(rng() & 0xffffffu);
    TBitmap b;
    EXPECT_TRUE(b.Create(w, h, depth, pal));
    for (int r = 0; r < h; ++r) {
        std::uint8_t* p = b.ScanLineForWrite(r);
        for (qsizetype i = 0; i < b.RowBytes(); ++i)
            p[i] = std::uint8_t(rng());
    }
    return b;
}

// The pixels of a picture, padding left out.
std::vector<std::uint32_t> Pixels(const TBitmap& b)
{
    std::vector<std::uint32_t> v;
    for (int r = 0; r < b.Height(); ++r)
        for (int c = 0; c < b.Width(); ++c)
            v.push_back(b.RawPixel(c, r));
    return v;
}

// The picture ImageMagick makes of a BMP file, as colours row by row.
std::vector<QRgb> ConvertedColours(const QString& bmp, const QStringList& ops, int& w, int& h)
{
    QStringList args{bmp};
    args << ops << QStringLiteral("-depth") << QStringLiteral("8") << QStringLiteral("ppm:-");
    int rc = -1;
    const QByteArray out = RunCommand(QStringLiteral("convert"), args, QByteArray(), &rc);
    EXPECT_EQ(rc, 0);
    // P6 header: magic, width, height, maximum, one blank each.
    QList<QByteArray> head;
    qsizetype at = 0;
    while (head.size() < 4 && at < out.size()) {
        while (at < out.size() && std::isspace(static_cast<unsigned char>(out[at])))
            ++at;
        qsizetype start = at;
        while (at < out.size() && !std::isspace(static_cast<unsigned char>(out[at])))
            ++at;
        head << out.mid(start, at - start);
    }
    ++at;
    EXPECT_EQ(head.value(0), QByteArray("P6"));
    w = head.value(1).toInt();
    h = head.value(2).toInt();
    std::vector<QRgb> v;
    for (qsizetype i = at; i + 2 < out.size(); i += 3)
        v.push_back(qRgb(std::uint8_t(out[i]), std::uint8_t(out[i + 1]), std::uint8_t(out[i + 2])) & 0xffffffu);
    return v;
}

std::vector<QRgb> Colours(const TBitmap& b)
{
    std::vector<QRgb> v;
    for (int r = 0; r < b.Height(); ++r)
        for (int c = 0; c < b.Width(); ++c)
            v.push_back(b.Pixel(c, r) & 0xffffffu);
    return v;
}

} // namespace

TEST(ResampleTest, SixteenBitPicturesKeepTheirFormThroughTheirBmpBytes)
{
    QTemporaryDir dir;
    for (const int depth : {15, 16}) {
        SCOPED_TRACE(depth);
        TBitmap b;
        ASSERT_TRUE(b.Create(5, 3, depth));
        EXPECT_EQ(b.BitsPerPixel(), 16);
        EXPECT_EQ(b.Depth(), depth);
        EXPECT_EQ(b.PixelFormat(), depth == 16 ? TPixelFormat::pf16bit : TPixelFormat::pf15bit);
        EXPECT_EQ(b.RowBytes(), 12);
        // Pure red, green and blue in each form, and one mixed word.
        const std::uint32_t red = depth == 16 ? 0xf800 : 0x7c00, green = depth == 16 ? 0x07e0 : 0x03e0;
        b.SetRawPixel(0, 0, red);
        b.SetRawPixel(1, 0, green);
        b.SetRawPixel(2, 0, 0x001f);
        b.SetRawPixel(4, 2, 0x1234);
        EXPECT_EQ(b.Pixel(0, 0) & 0xffffffu, 0xff0000u);
        EXPECT_EQ(b.Pixel(1, 0) & 0xffffffu, 0x00ff00u);
        EXPECT_EQ(b.Pixel(2, 0) & 0xffffffu, 0x0000ffu);

        TBitmap again;
        ASSERT_TRUE(again.LoadFromBytes(b.SaveToBytes()));
        EXPECT_EQ(again.PixelFormat(), b.PixelFormat());
        EXPECT_EQ(Pixels(again), Pixels(b));
        // The toolkit's image shows the same colours as our own reading.
        const QImage img = b.ToQImage();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 5; ++c)
                EXPECT_EQ(img.pixel(c, r) & 0xffffffu, b.Pixel(c, r) & 0xffffffu) << c << "," << r;
        TBitmap back;
        ASSERT_TRUE(back.FromQImage(img));
        EXPECT_EQ(back.PixelFormat(), b.PixelFormat());
        EXPECT_EQ(Pixels(back), Pixels(b));

        // An outside decoder reads our file with the same colours.
        if (HaveProgram(QStringLiteral("convert"))) {
            const QString path = dir.filePath(QStringLiteral("p%1.bmp").arg(depth));
            ASSERT_TRUE(b.SaveToFile(path));
            int w = 0, h = 0;
            EXPECT_EQ(ConvertedColours(path, {}, w, h), Colours(b));
            EXPECT_EQ(w, 5);
            EXPECT_EQ(h, 3);
        }
    }
}

TEST(ResampleTest, SixteenBitPiecesAndScalingKeepTheForm)
{
    const TBitmap b = RandomBitmap(15, 9, 7, 3);
    const TBitmap piece = b.Copy(QRect(2, 1, 4, 3));
    EXPECT_EQ(piece.PixelFormat(), TPixelFormat::pf15bit);
    EXPECT_EQ(piece.RawPixel(0, 0), b.RawPixel(2, 1));
    EXPECT_EQ(piece.RawPixel(3, 2), b.RawPixel(5, 3));
    const TBitmap big = RandomBitmap(16, 4, 4, 5).Scaled(8, 8);
    EXPECT_EQ(big.PixelFormat(), TPixelFormat::pf16bit);
}

TEST(ResampleTest, AngleZeroReproducesEveryFormat)
{
    for (const int depth : {1, 4, 8, 16, 24, 32}) {
        for (const int w : {1, 7, 13, 33}) {
            SCOPED_TRACE(testing::Message() << depth << " bits, width " << w);
            const TBitmap src = RandomBitmap(depth, w, 11, unsigned(depth * 100 + w));
            TBitmap dst;
            ASSERT_TRUE(dst.Create(w, 11, depth));
            ASSERT_TRUE(RotateBitmapBits(3, 4, src, 0.0, dst));
            EXPECT_EQ(Pixels(dst), Pixels(src));
            EXPECT_EQ(dst.Palette(), src.Palette());
        }
    }
}

TEST(ResampleTest, QuarterTurnsEqualImageMagick)
{
    if (!HaveProgram(QStringLiteral("convert")))
        GTEST_SKIP() << "no ImageMagick";
    QTemporaryDir dir;
    // One marked pixel fixes the sense: right of the centre, it goes up for
    // a quarter turn by +90 degrees (anticlockwise on the screen).
    {
        TBitmap b;
        ASSERT_TRUE(b.Create(5, 5, 8));
        b.SetRawPixel(4, 2, 200);
        TBitmap t;
        ASSERT_TRUE(t.Create(5, 5, 8));
        ASSERT_TRUE(RotateBitmapBits(2, 2, b, std::numbers::pi / 2, t));
        EXPECT_EQ(t.RawPixel(2, 0), 200u);
        EXPECT_EQ(t.RawPixel(4, 2), 0u);
    }
    struct Case {
        int degrees; // ours, anticlockwise
        const char* convert; // ImageMagick's, clockwise
    };
    for (const int depth : {1, 4, 8, 16, 24, 32}) {
        for (const int n : {9, 15}) {
            for (const Case k : {Case{90, "270"}, Case{180, "180"}, Case{-90, "90"}}) {
                SCOPED_TRACE(testing::Message() << depth << " bits, " << n << " px, " << k.degrees);
                const TBitmap src = RandomBitmap(depth, n, n, unsigned(depth * 31 + n));
                const QString path = dir.filePath(QStringLiteral("q%1_%2.bmp").arg(depth).arg(n));
                ASSERT_TRUE(src.SaveToFile(path));
                TBitmap t = src;
                ASSERT_TRUE(RotateBitmapBits((n - 1) / 2, (n - 1) / 2, src, k.degrees * std::numbers::pi / 180, t));
                int w = 0, h = 0;
                const std::vector<QRgb> expected
                    = ConvertedColours(path, {QStringLiteral("-rotate"), QString::fromLatin1(k.convert)}, w, h);
                EXPECT_EQ(w, n);
                EXPECT_EQ(Colours(t), expected);
            }
        }
    }
}

TEST(ResampleTest, OutsideIsWhiteAndPalettesStay)
{
    // A monochrome sheet turned by 90 degrees about its centre: the
    // corners that come from outside are white (bit 1 of the standard
    // palette).
    TBitmap mono;
    ASSERT_TRUE(mono.Create(8, 4, 1));
    TBitmap t;
    ASSERT_TRUE(t.Create(8, 4, 1));
    ASSERT_TRUE(RotateBitmapBits(4, 2, mono, std::numbers::pi / 2, t));
    EXPECT_EQ(t.RawPixel(0, 0), 1u);
    EXPECT_EQ(t.RawPixel(7, 3), 1u);
    EXPECT_EQ(t.RawPixel(4, 2), 0u);

    // A recoloured sheet has white at entry 0: outside stays white there.
    TBitmap red;
    ASSERT_TRUE(red.Create(8, 4, 1, {qRgb(255, 255, 255), qRgb(255, 0, 0)}));
    for (int c = 0; c < 8; ++c)
        for (int r = 0; r < 4; ++r)
            red.SetRawPixel(c, r, 1);
    ASSERT_TRUE(RotateBitmapBits(4, 2, red, std::numbers::pi / 2, t));
    EXPECT_EQ(t.Pixel(0, 0) & 0xffffffu, 0xffffffu);
    EXPECT_EQ(t.Pixel(4, 2) & 0xffffffu, 0xff0000u);

    // Eight bits: the palette comes along, outside is its white.
    std::vector<QRgb> pal(256, qRgb(10, 20, 30));
    pal[77] = qRgb(255, 255, 255);
    TBitmap p8;
    ASSERT_TRUE(p8.Create(6, 6, 8, pal));
    TBitmap d8;
    ASSERT_TRUE(d8.Create(6, 6, 8));
    ASSERT_TRUE(RotateBitmapFast(p8, 3, 3, 6, 6, 0.3));
    EXPECT_EQ(p8.Palette(), pal);
    EXPECT_EQ(p8.RawPixel(0, 0), 77u);

    for (const int depth : {16, 24, 32}) {
        TBitmap b;
        ASSERT_TRUE(b.Create(6, 6, depth));
        ASSERT_TRUE(RotateBitmapFast(b, 3, 3, 6, 6, std::numbers::pi / 4));
        EXPECT_EQ(b.Pixel(0, 0) & 0xffffffu, 0xffffffu) << depth;
        EXPECT_EQ(b.Pixel(3, 3) & 0xffffffu, 0u) << depth;
    }
}

TEST(ResampleTest, RefusalsLeaveThePictureAsItWas)
{
    const TBitmap src = RandomBitmap(24, 9, 9, 1);
    TBitmap other;
    ASSERT_TRUE(other.Create(9, 8, 24));
    EXPECT_FALSE(RotateBitmapBits(4, 4, src, 1.0, other));
    ASSERT_TRUE(other.Create(9, 9, 32));
    EXPECT_FALSE(RotateBitmapBits(4, 4, src, 1.0, other));
    TBitmap empty;
    EXPECT_FALSE(RotateBitmapBits(0, 0, empty, 1.0, other));

    // 5-5-5 has no row kernel: the fast turn refuses it and the safe turn
    // takes over, with the same result for a quarter turn about the centre
    // of an odd square as the fast turn of the 5-6-5 twin.
    TBitmap p15 = RandomBitmap(15, 9, 9, 8);
    const std::vector<std::uint32_t> before = Pixels(p15);
    EXPECT_FALSE(RotateBitmapFast(p15, 4.5, 4.5, 9, 9, std::numbers::pi / 2));
    EXPECT_EQ(Pixels(p15), before);
    ASSERT_TRUE(RotateBitmapSafe(p15, 4.5, 4.5, 9, 9, std::numbers::pi / 2));
    TBitmap p16;
    ASSERT_TRUE(p16.Create(9, 9, 16));
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c)
            p16.SetRawPixel(c, r, before[std::size_t(r * 9 + c)]);
    ASSERT_TRUE(RotateBitmapFast(p16, 4.5, 4.5, 9, 9, std::numbers::pi / 2));
    EXPECT_EQ(Pixels(p15), Pixels(p16));
}

TEST(ResampleTest, SafeTurnAgreesWithTheFastOneAndLeavesGapsWhite)
{
    // Quarter turns map pixel centres onto pixel centres: both turns agree
    // exactly, in every format with a row kernel, with no one-pixel shift.
    for (const int depth : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(depth);
        TBitmap a = RandomBitmap(depth, 11, 11, unsigned(depth));
        TBitmap b = a;
        ASSERT_TRUE(RotateBitmapSafe(a, 5.5, 5.5, 11, 11, -std::numbers::pi / 2));
        const int cx = 5;
        TBitmap c = b;
        ASSERT_TRUE(RotateBitmapBits(cx, cx, b, -std::numbers::pi / 2, c));
        EXPECT_EQ(Pixels(a), Pixels(c));
        EXPECT_EQ(a.PixelFormat(), b.PixelFormat());
    }
    // A recoloured sheet turned by 30 degrees: its corners come from
    // nowhere and are white, entry 0 of its palette.
    TBitmap red;
    ASSERT_TRUE(red.Create(20, 20, 1, {qRgb(255, 255, 255), qRgb(255, 0, 0)}));
    for (int c = 0; c < 20; ++c)
        for (int r = 0; r < 20; ++r)
            red.SetRawPixel(c, r, 1);
    ASSERT_TRUE(RotateBitmapSafe(red, 10, 10, 20, 20, std::numbers::pi / 6));
    EXPECT_EQ(red.RawPixel(0, 0), 0u);
    EXPECT_EQ(red.RawPixel(19, 19), 0u);
    EXPECT_EQ(red.RawPixel(10, 10), 1u);
}

TEST(ResampleTest, AffineMappingKeepsFormatAndPlace)
{
    // The identity moves nothing, in every format (a 1-bit scan stays
    // 1-bit).
    TTransformRec id;
    id.a1 = 1;
    id.b1 = 1;
    for (const int depth : {1, 4, 8, 15, 16, 24, 32}) {
        SCOPED_TRACE(depth);
        TBitmap b = RandomBitmap(depth, 13, 7, unsigned(depth + 40));
        const std::vector<std::uint32_t> before = Pixels(b);
        const std::vector<QRgb> pal = b.Palette();
        ASSERT_TRUE(TransformBitmapAffine(id, b, 5000, 3000, 26, 14));
        EXPECT_EQ(b.Depth(), depth);
        EXPECT_EQ(b.Palette(), pal);
        EXPECT_EQ(Pixels(b), before);
    }
    // A shift of two pixels east and one south (0.5 m pixels): the content
    // moves, what comes in from nowhere is white and the rest is lost.
    TTransformRec shift = id;
    shift.a0 = -0.5;
    shift.b0 = 1.0;
    TBitmap b = RandomBitmap(8, 10, 6, 9);
    const TBitmap before = b;
    ASSERT_TRUE(TransformBitmapAffine(shift, b, 100, 200, 5, 3));
    const std::uint32_t white = WhiteValue(before);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 10; ++c) {
            const std::uint32_t want = (r >= 1 && c >= 2) ? before.RawPixel(c - 2, r - 1) : white;
            EXPECT_EQ(b.RawPixel(c, r), want) << c << "," << r;
        }
}
