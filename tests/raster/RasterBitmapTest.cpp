/*
 * Compares the bitmap class with independent readers: generated BMP files are decoded and checked
 * pixel by pixel against GDAL or QImage, and short run-length codes against rows worked out by
 * hand. Saving must return the bytes that were read until a pixel changes, after which the picture
 * is written anew. Other tests cover shared copies and the memory they are charged, headers
 * claiming impossible sizes, the form chosen for embedding, recolouring and cutting out pieces.
 * Tests that need python3 or GDAL skip themselves when the program is absent.
 */
#include "raster/RasterSupport.h"

#include "document/io/EmbeddedData.h"

namespace {

class RasterBitmap : public RasterFixture {
protected:
    // The colours GDAL reads from a BMP, top row first, as 0xRRGGBB.
    std::vector<QRgb> GdalPixels(const QString& bmp, int& width, int& height)
    {
        const QString raw = bmp + QStringLiteral(".raw");
        int rc = -1;
        // Expanding the palette gives three colour bands whatever the depth; the command fails for
        // a picture without a palette, which leads to the second try below.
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
        // Takes the text between "Size is " and the line's end, such as "37, 23", and splits it at
        // the comma.
        const QString size = QString::fromUtf8(info).section(QStringLiteral("Size is "), 1, 1).section(QLatin1Char('\n'), 0, 0);
        width = size.section(QLatin1Char(','), 0, 0).trimmed().toInt();
        height = size.section(QLatin1Char(','), 1, 1).trimmed().toInt();
        // The raw file holds the whole red band, then green, then blue. For 37 x 23 a plane is 851
        // bytes, so pixel i is read at i, 851 + i and 1702 + i.
        const QByteArray bands = ReadBytes(raw);
        const qsizetype plane = qsizetype(width) * height;
        EXPECT_EQ(bands.size(), 3 * plane);
        std::vector<QRgb> out;
        // The size is tested again in the loop because EXPECT_EQ does not stop the function; a
        // short file gives an empty result instead of reads past the end.
        for (qsizetype i = 0; i < plane && bands.size() == 3 * plane; ++i)
            out.push_back(qRgb(uchar(bands[i]), uchar(bands[plane + i]), uchar(bands[2 * plane + i])) & 0xffffffu);
        return out;
    }
};

TEST_F(RasterBitmap, DecodedPixelsMatchGdal)
{
    if (!HaveProgram(QStringLiteral("gdal_translate")) || !HaveProgram(QStringLiteral("python3")))
        GTEST_SKIP() << "gdal_translate or python3 missing";
    // An empty mode asks for the plain form. A BMP row is padded to a multiple of four bytes: 37
    // pixels take 5 bytes at 1 bit, padded to 8, and 111 bytes at 24 bits, padded to 112.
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
        // Mismatches are counted and checked once, so a wrong decoder gives one failure per
        // picture rather than one per pixel.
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
    // Made with the same numbers as the plain file, so GDAL's reading of the plain one serves as
    // the expected picture for this one.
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
    // Reloading the new bytes shows that both the changed pixel and the untouched ones survive the
    // rewrite.
    ASSERT_TRUE(again.LoadFromBytes(b.SaveToBytes()));
    EXPECT_EQ(again.RawPixel(0, 0), 1u);
    EXPECT_EQ(again.Pixel(5, 5), b.Pixel(5, 5));
}

// Run-length code of runs and literal stretches, 8 and 4 bits, as GDAL
// (8 bits) and the toolkit's own reader read it; the pixels are decoded
// only when first read.
TEST_F(RasterBitmap, RunLengthCodeOfBothKindsDecodedWhenRead)
{
    if (!HaveProgram(QStringLiteral("python3")))
        GTEST_SKIP() << "python3 missing";
    for (const int bits : {8, 4}) {
        SCOPED_TRACE(bits);
        const QString path = MakeBmp(bits, 331, 23, 11, QStringLiteral("rlemixed"));
        const QImage oracle(path);
        ASSERT_FALSE(oracle.isNull());
        TBitmap b;
        ASSERT_TRUE(b.LoadFromFile(path));
        // Loading reads only what the header tells; the second check below shows that asking for
        // depth and size does not trigger decoding either.
        EXPECT_FALSE(b.Decoded());
        EXPECT_EQ(b.BitsPerPixel(), bits);
        ASSERT_EQ(b.Width(), oracle.width());
        ASSERT_EQ(b.Height(), oracle.height());
        EXPECT_FALSE(b.Decoded());
        int wrong = 0;
        for (int row = 0; row < b.Height(); ++row)
            for (int col = 0; col < b.Width(); ++col)
                wrong += (b.Pixel(col, row) & 0xffffffu) != (oracle.pixel(col, row) & 0xffffffu);
        EXPECT_EQ(wrong, 0);
        // The pixel loop caused the decoding. Decoding is no change, so the file's own bytes are
        // still what gets saved.
        EXPECT_TRUE(b.Decoded());
        EXPECT_EQ(b.SaveToBytes(), ReadBytes(path));
        if (bits == 8 && HaveProgram(QStringLiteral("gdal_translate"))) {
            int w = 0, h = 0;
            const std::vector<QRgb> gdal = GdalPixels(path, w, h);
            ASSERT_EQ(w, b.Width());
            ASSERT_EQ(h, b.Height());
            wrong = 0;
            for (int row = 0; row < h; ++row)
                for (int col = 0; col < w; ++col)
                    wrong += (b.Pixel(col, row) & 0xffffffu) != gdal[std::size_t(row * w + col)];
            EXPECT_EQ(wrong, 0);
        }
    }
}

// The escapes of run-length code: end of line, a jump (delta), end of the
// picture; runs past a row's end are dropped, and code cut short leaves
// the rest at colour 0. Expected pixels worked out by hand, top row first.
TEST_F(RasterBitmap, RunLengthEscapesJumpsAndShortCode)
{
    // Builds a BMP around the given code: 54 bytes of headers, a palette of four bytes per colour,
    // then the code. At 8 bits the code therefore starts at 54 + 4 * 256 = 1078, the offset stored
    // at byte 10.
    const auto bmp = [](int bits, int width, int height, const QByteArray& code) {
        const int colours = 1 << bits;
        QByteArray b(54 + 4 * colours, '\0');
        // BMP header numbers are little-endian, lowest byte first.
        const auto put32 = [&](int at, std::uint32_t v) {
            for (int k = 0; k < 4; ++k)
                b[at + k] = char(v >> (8 * k));
        };
        b[0] = 'B';
        b[1] = 'M';
        put32(2, std::uint32_t(b.size() + code.size()));
        put32(10, std::uint32_t(b.size()));
        put32(14, 40);
        put32(18, std::uint32_t(width));
        put32(22, std::uint32_t(height));
        b[26] = 1;
        b[28] = char(bits);
        // Compression 1 is run-length code for 8 bits, 2 the one for 4 bits.
        put32(30, bits == 8 ? 1 : 2);
        put32(34, std::uint32_t(code.size()));
        put32(46, std::uint32_t(colours));
        // A grey ramp; the checks read palette indices, so these colours do not affect them.
        for (int i = 0; i < colours; ++i) {
            b[54 + 4 * i] = char(i);
            b[54 + 4 * i + 1] = char(i);
            b[54 + 4 * i + 2] = char(i);
        }
        return b + code;
    };
    const auto code = [](std::initializer_list<int> v) {
        QByteArray b;
        for (const int x : v)
            b.append(char(x));
        return b;
    };
    struct Case {
        const char* what;
        int bits, width, height;
        // At 4 bits a byte holds two pixels, high half first. 5, 0x12 gives 1 2 1 2 1; the literal
        // 0, 3, 0x34, 0x50 gives 3 4 5 and leaves the last half unused. The jump 1, 1 then moves
        // from column 3 to column 4 one row up, where 1, 0xf0 writes 15.
        QByteArray code;
        // The code fills the picture from the bottom up, so the last row listed here is the one
        // written first.
        std::vector<std::vector<int>> rows;
    };
    // The first case writes 5 5 5, then the literal 7 8 9 with a padding byte, which fills the
    // bottom row; the run of four 6s is dropped. After the end of line, the jump 2, 1 skips two
    // columns and one row, so 4 4 lands in columns 2 and 3 of the second row from the top. The
    // next line starts with 1, and 0, 1 ends the picture, so the trailing 6, 9 is ignored.
    const Case cases[] = {
        {"8 bits: runs, literal, overrun, jump, end", 8, 6, 4,
         code({3, 5, 0, 3, 7, 8, 9, 0, 4, 6, 0, 0, 0, 2, 2, 1, 2, 4, 0, 0, 1, 1, 0, 1, 6, 9}),
         {{1, 0, 0, 0, 0, 0}, {0, 0, 4, 4, 0, 0}, {0, 0, 0, 0, 0, 0}, {5, 5, 5, 7, 8, 9}}},
        {"8 bits: cut inside a literal", 8, 6, 2, code({3, 5, 0, 4, 7, 8}),
         {{0, 0, 0, 0, 0, 0}, {5, 5, 5, 7, 8, 0}}},
        {"8 bits: no end of line, no end of picture", 8, 3, 2, code({2, 9}), {{0, 0, 0}, {9, 9, 0}}},
        {"4 bits: alternating run, odd literal, jump", 4, 5, 3,
         code({5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 2, 1, 1, 1, 0xf0}),
         {{0, 0, 0, 0, 15}, {3, 4, 5, 0, 0}, {1, 2, 1, 2, 1}}},
        {"4 bits: run past the row's end", 4, 3, 1, code({7, 0xab, 0, 1}), {{10, 11, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TBitmap b;
        ASSERT_TRUE(b.LoadFromBytes(bmp(c.bits, c.width, c.height, c.code)));
        ASSERT_EQ(b.Width(), c.width);
        ASSERT_EQ(b.Height(), c.height);
        for (int row = 0; row < c.height; ++row)
            for (int col = 0; col < c.width; ++col)
                EXPECT_EQ(int(b.RawPixel(col, row)), c.rows[std::size_t(row)][std::size_t(col)]) << row << "," << col;
    }
}

// A copy of a picture not yet decoded shares its pixels; the one that
// changes gets its own, counted in the budget, and the other keeps its
// pixels and its file.
TEST_F(RasterBitmap, CopyOfAPictureNotYetDecodedChangesAlone)
{
    if (!HaveProgram(QStringLiteral("python3")))
        GTEST_SKIP() << "python3 missing";
    const QString path = MakeBmp(8, 300, 200, 5, QStringLiteral("rlemixed"));
    // Measured against a starting value, so whatever else is already counted does not matter.
    const qint64 before = RasterMemoryInUse();
    {
        TBitmap a;
        ASSERT_TRUE(a.LoadFromFile(path));
        const qint64 one = RasterMemoryInUse() - before;
        // The picture is charged for its pixels, at least 60000 bytes here, before they are
        // decoded.
        EXPECT_GE(one, 300 * 200);
        TBitmap b = a;
        EXPECT_FALSE(a.Decoded());
        EXPECT_EQ(RasterMemoryInUse() - before, one);
        const std::uint32_t was = a.RawPixel(10, 20);
        // Adding 1 within 8 bits always gives a different valid index, 255 becoming 0, so a write
        // that leaked into the other copy would show.
        b.SetRawPixel(10, 20, (was + 1) & 255);
        EXPECT_EQ(RasterMemoryInUse() - before, 2 * one);
        EXPECT_EQ(a.RawPixel(10, 20), was);
        EXPECT_EQ(b.RawPixel(10, 20), (was + 1) & 255);
        EXPECT_EQ(a.SaveToBytes(), ReadBytes(path));
        TBitmap again;
        ASSERT_TRUE(again.LoadFromBytes(b.SaveToBytes()));
        EXPECT_EQ(again.RawPixel(10, 20), (was + 1) & 255);
        EXPECT_EQ(again.RawPixel(11, 20), a.RawPixel(11, 20));
    }
    // Leaving the block gives back the charge of the shared pixels and of the separate ones.
    EXPECT_EQ(RasterMemoryInUse(), before);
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
    // Bytes 22 to 25 hold the height: 0x0fffffff, or 268435455 rows of 24 bytes, over 6 GB claimed
    // by a tiny file.
    bytes[22] = char(0xff);
    bytes[23] = char(0xff);
    bytes[24] = char(0xff);
    bytes[25] = char(0x0f);
    EXPECT_FALSE(b.LoadFromBytes(bytes));
    EXPECT_TRUE(b.Empty());
    // A run-length header claiming 60000 x 60000 pixels in a few bytes.
    QByteArray rle = small.SaveToBytes().left(54);
    // 0x60, 0xea is 60000 with the low byte first. The header then gets 8 bits and compression 1,
    // followed by a full palette and only an end-of-picture code.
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
        // Width and height both become 0x7fffffff. At 32 bits that is about 2^33 bytes per row
        // times 2^31 rows, about 2^64 in all.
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
    // Data containing these ten bytes does not read back once embedded, which the assertion on the
    // plain saved bytes confirms for each depth.
    const char run[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    struct Case {
        int bits;
        int width;
    };
    // Each width gives a row of at least 25 bytes, so the run fits into one row at every depth.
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
        // Colours are compared, not indices, because the stored form may use another palette or
        // depth.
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
    // Index 0 becomes white and index 1 takes the given colour.
    EXPECT_EQ(mono.Palette(), (std::vector<QRgb>{qRgb(255, 255, 255), qRgb(255, 0, 0)}));
    TBitmap grey;
    ASSERT_TRUE(grey.Create(9, 3, 8));
    const std::vector<QRgb> before = grey.Palette();
    ColorMonoBitmap(&grey, RGBColor(255, 0, 0));
    EXPECT_EQ(grey.Palette(), before);
    TBitmap colour;
    ASSERT_TRUE(colour.Create(9, 3, 24));
    // A 24-bit picture has no palette to compare, so its saved bytes are compared instead.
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
    // 45 pixels fill five bytes and five bits of a sixth, so the source rows have leftover bits as
    // well.
    ASSERT_TRUE(b.Create(45, 6, 1));
    std::uint32_t seed = 5;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 45; ++c) {
            // A fixed seed and wrapping unsigned arithmetic give the same pattern on each run. Bit
            // 16 is used because the low bits of such a generator repeat after few steps.
            seed = seed * 1103515245u + 12345u;
            b.SetRawPixel(c, r, (seed >> 16) & 1u);
        }
    // Pieces start at bit offsets 0, 3, 1, 4 and 7 within a byte; all but the second reach the
    // right edge, and one is a single corner pixel.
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
            // For width 17 the third byte holds one pixel, so the mask 0xff >> 1 = 0x7f covers the
            // seven bits that must be 0.
            if (rect.width() & 7) {
                EXPECT_EQ(piece.ScanLine(r)[used - 1] & (0xff >> (rect.width() & 7)), 0);
            }
        }
    }
}

} // namespace
