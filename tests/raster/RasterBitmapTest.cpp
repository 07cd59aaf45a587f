#include "raster/RasterSupport.h"

#include "document/EmbeddedData.h"

namespace {

class RasterBitmap : public RasterFixture {
protected:
    // The colours GDAL reads from a BMP, top row first, as 0xRRGGBB.
    std::vector<QRgb> GdalPixels(const QString& bmp, int& width, int& height)
    {
        const QString raw = bmp + QStringLiteral(".raw");
        int rc = -1;
        RunCommand(QStringLiteral("gdal_translate"),
                   {QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("ENVI"), QStringLiteral("-expand"),
                    QStringLiteral("rgb"), bmp, raw},
                   QByteArray(), &rc);
        if (rc != 0) {
            // 24-bit pictures have no colour table to expand.
            RunCommand(QStringLiteral("gdal_translate"),
                       {QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("ENVI"), bmp, raw}, QByteArray(), &rc);
        }
        EXPECT_EQ(rc, 0);
        const QByteArray info = RunCommand(QStringLiteral("gdalinfo"), {bmp});
        const QString size = QString::fromUtf8(info).section(QStringLiteral("Size is "), 1, 1).section(QLatin1Char('\n'), 0, 0);
        width = size.section(QLatin1Char(','), 0, 0).trimmed().toInt();
        height = size.section(QLatin1Char(','), 1, 1).trimmed().toInt();
        const QByteArray bands = ReadBytes(raw);
        const qsizetype plane = qsizetype(width) * height;
        EXPECT_EQ(bands.size(), 3 * plane);
        std::vector<QRgb> out;
        for (qsizetype i = 0; i < plane && bands.size() == 3 * plane; ++i)
            out.push_back(qRgb(uchar(bands[i]), uchar(bands[plane + i]), uchar(bands[2 * plane + i])) & 0xffffffu);
        return out;
    }
};

TEST_F(RasterBitmap, DecodedPixelsMatchGdal)
{
    if (!HaveProgram(QStringLiteral("gdal_translate")) || !HaveProgram(QStringLiteral("python3")))
        GTEST_SKIP() << "gdal_translate or python3 missing";
    struct Case {
        int bits, width, height;
        const char* mode;
    };
    // Widths that leave odd bits and row padding; one top-down file.
    const Case cases[] = {{1, 37, 23, ""}, {1, 64, 5, ""}, {4, 37, 23, ""}, {8, 37, 23, ""},
                          {24, 37, 23, ""}, {24, 13, 7, "topdown"}, {8, 30, 9, "topdown"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits " << c.width << "x" << c.height << " " << c.mode);
        const QString path = MakeBmp(c.bits, c.width, c.height, 7, QString::fromLatin1(c.mode));
        int w = 0, h = 0;
        const std::vector<QRgb> expected = GdalPixels(path, w, h);
        TBitmap b;
        ASSERT_TRUE(b.LoadFromFile(path));
        ASSERT_EQ(b.Width(), w);
        ASSERT_EQ(b.Height(), h);
        EXPECT_EQ(b.BitsPerPixel(), c.bits);
        int wrong = 0;
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col)
                wrong += (b.Pixel(col, row) & 0xffffffu) != expected[std::size_t(row * w + col)];
        EXPECT_EQ(wrong, 0);
        // Read in place: the file's bytes come back untouched.
        EXPECT_EQ(b.SaveToBytes(), ReadBytes(path));
    }
}

TEST_F(RasterBitmap, RunLengthCodedPictureDecodedAndKeptAsRead)
{
    if (!HaveProgram(QStringLiteral("gdal_translate")) || !HaveProgram(QStringLiteral("python3")))
        GTEST_SKIP() << "gdal_translate or python3 missing";
    const QString plain = MakeBmp(8, 41, 17, 3);
    const QString rle = MakeBmp(8, 41, 17, 3, QStringLiteral("rle"));
    int w = 0, h = 0;
    const std::vector<QRgb> expected = GdalPixels(plain, w, h);
    TBitmap b;
    ASSERT_TRUE(b.LoadFromFile(rle));
    ASSERT_EQ(b.Width(), w);
    ASSERT_EQ(b.Height(), h);
    int wrong = 0;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            wrong += (b.Pixel(col, row) & 0xffffffu) != expected[std::size_t(row * w + col)];
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(b.SaveToBytes(), ReadBytes(rle));
    // A change of the picture drops the file it came from.
    b.SetRawPixel(0, 0, 1);
    EXPECT_NE(b.SaveToBytes(), ReadBytes(rle));
    TBitmap again;
    ASSERT_TRUE(again.LoadFromBytes(b.SaveToBytes()));
    EXPECT_EQ(again.RawPixel(0, 0), 1u);
    EXPECT_EQ(again.Pixel(5, 5), b.Pixel(5, 5));
}

TEST_F(RasterBitmap, BadFilesAreRefusedWithoutHugeAllocations)
{
    TBitmap b;
    EXPECT_FALSE(b.LoadFromBytes(QByteArray()));
    EXPECT_FALSE(b.LoadFromBytes(QByteArray("BM not a picture")));
    // A plain header that claims far more rows than the file holds.
    TBitmap small;
    ASSERT_TRUE(small.Create(8, 8, 24));
    QByteArray bytes = small.SaveToBytes();
    bytes[22] = char(0xff);
    bytes[23] = char(0xff);
    bytes[24] = char(0xff);
    bytes[25] = char(0x0f);
    EXPECT_FALSE(b.LoadFromBytes(bytes));
    EXPECT_TRUE(b.Empty());
    // A run-length header claiming 60000 x 60000 pixels in a few bytes.
    QByteArray rle = small.SaveToBytes().left(54);
    rle[18] = char(0x60);
    rle[19] = char(0xea);
    rle[22] = char(0x60);
    rle[23] = char(0xea);
    rle[28] = 8;
    rle[30] = 1;
    rle.append(QByteArray(1024, '\0'));
    rle.append("\0\1", 2);
    EXPECT_FALSE(b.LoadFromBytes(rle));
    // Plain headers whose rows times row bytes pass the range of 64 bits
    // (and would wrap to a size the file seems to hold).
    for (const int bits : {24, 32}) {
        QByteArray huge = small.SaveToBytes().left(54);
        for (const int at : {18, 22}) {
            huge[at] = char(0xff);
            huge[at + 1] = char(0xff);
            huge[at + 2] = char(0xff);
            huge[at + 3] = char(0x7f);
        }
        huge[28] = char(bits);
        huge.append(QByteArray(64, '\0'));
        EXPECT_FALSE(b.LoadFromBytes(huge)) << bits;
        EXPECT_TRUE(b.Empty()) << bits;
        EXPECT_FALSE(b.Create(0x7fffffff, 0x7fffffff, bits)) << bits;
    }
}

TEST_F(RasterBitmap, PictureHoldingTheEscapeRunIsStoredInAnotherForm)
{
    const char run[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    struct Case {
        int bits;
        int width;
    };
    for (const Case c : {Case{1, 200}, Case{4, 60}, Case{8, 30}, Case{24, 10}}) {
        SCOPED_TRACE(c.bits);
        TBitmap b;
        ASSERT_TRUE(b.Create(c.width, 4, c.bits));
        std::memcpy(b.ScanLineForWrite(2), run, sizeof run);
        // The inverted run too, so the first other form does not fit.
        for (std::size_t i = 0; i < sizeof run; ++i)
            b.ScanLineForWrite(1)[i] = std::uint8_t(~run[i]);
        ASSERT_FALSE(EmbeddedDataReadsBack(b.SaveToBytes()));
        const QByteArray stored = EmbeddableBitmapBytes(b);
        ASSERT_FALSE(stored.isEmpty());
        EXPECT_TRUE(EmbeddedDataReadsBack(stored));
        TBitmap back;
        ASSERT_TRUE(back.LoadFromBytes(stored));
        ASSERT_EQ(back.Width(), b.Width());
        ASSERT_EQ(back.Height(), b.Height());
        for (int row = 0; row < b.Height(); ++row)
            for (int col = 0; col < b.Width(); ++col)
                ASSERT_EQ(back.Pixel(col, row), b.Pixel(col, row)) << col << "," << row;
    }
    // Only the run itself: the inverted palette is enough and keeps the depth.
    TBitmap b;
    ASSERT_TRUE(b.Create(80, 2, 8));
    std::memcpy(b.ScanLineForWrite(0), run, sizeof run);
    TBitmap back;
    ASSERT_TRUE(back.LoadFromBytes(EmbeddableBitmapBytes(b)));
    EXPECT_EQ(back.BitsPerPixel(), 8);
    EXPECT_EQ(back.Pixel(3, 0), b.Pixel(3, 0));
}

TEST_F(RasterBitmap, OnlyOneBitPicturesTakeTheTwoColours)
{
    TBitmap mono;
    ASSERT_TRUE(mono.Create(9, 3, 1));
    ColorMonoBitmap(&mono, RGBColor(255, 0, 0));
    EXPECT_EQ(mono.Palette(), (std::vector<QRgb>{qRgb(255, 255, 255), qRgb(255, 0, 0)}));
    TBitmap grey;
    ASSERT_TRUE(grey.Create(9, 3, 8));
    const std::vector<QRgb> before = grey.Palette();
    ColorMonoBitmap(&grey, RGBColor(255, 0, 0));
    EXPECT_EQ(grey.Palette(), before);
    TBitmap colour;
    ASSERT_TRUE(colour.Create(9, 3, 24));
    const QByteArray bytes = colour.SaveToBytes();
    ColorMonoBitmap(&colour, RGBColor(0, 0, 255));
    EXPECT_EQ(colour.SaveToBytes(), bytes);
    // White changes nothing.
    TBitmap white;
    ASSERT_TRUE(white.Create(9, 3, 1));
    const std::vector<QRgb> first = white.Palette();
    ColorMonoBitmap(&white, clWhite);
    EXPECT_EQ(white.Palette(), first);
}

} // namespace

namespace {

TEST_F(RasterBitmap, PiecesOfOneBitPicturesAtAnyOffset)
{
    TBitmap b;
    ASSERT_TRUE(b.Create(45, 6, 1));
    std::uint32_t seed = 5;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 45; ++c) {
            seed = seed * 1103515245u + 12345u;
            b.SetRawPixel(c, r, (seed >> 16) & 1u);
        }
    for (const QRect rect : {QRect(0, 0, 45, 6), QRect(3, 1, 17, 4), QRect(9, 0, 36, 6), QRect(44, 5, 1, 1),
                             QRect(7, 2, 38, 3)}) {
        const TBitmap piece = b.Copy(rect);
        ASSERT_EQ(piece.Width(), rect.width());
        ASSERT_EQ(piece.Height(), rect.height());
        for (int r = 0; r < rect.height(); ++r) {
            for (int c = 0; c < rect.width(); ++c)
                ASSERT_EQ(piece.RawPixel(c, r), b.RawPixel(rect.left() + c, rect.top() + r))
                    << rect.left() << "," << rect.top() << " " << c << "," << r;
            // Bits past the width stay clear.
            const int used = (rect.width() + 7) / 8;
            if (rect.width() & 7) {
                EXPECT_EQ(piece.ScanLine(r)[used - 1] & (0xff >> (rect.width() & 7)), 0);
            }
        }
    }
}

} // namespace
