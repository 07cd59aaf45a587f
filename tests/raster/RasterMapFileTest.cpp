#include "raster/RasterSupport.h"

#include "document/io/Storage.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "platform/UserPrompt.h"

#include <QImage>
#include <random>

namespace {

const char EscapeRun[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};

class RasterMapFile : public RasterFixture {
protected:
    QString Save(int version)
    {
        const QString path = dir.filePath(QStringLiteral("map%1_%2.tvd").arg(version).arg(++saves));
        ScriptedPrompt prompt;
        ScopedPrompt scoped(prompt);
        EXPECT_TRUE(SaveMapFile(path, version));
        EXPECT_TRUE(prompt.Shown().isEmpty()) << prompt.Shown().join(QStringLiteral(" | ")).toStdString();
        return path;
    }

    // The rasters of a map file, in file order (the document keeps them).
    std::vector<T_BitMap*> Read(const QString& path, T_Map_Document& doc)
    {
        ScriptedPrompt prompt;
        ScopedPrompt scoped(prompt);
        EXPECT_TRUE(ReadMapFile(path, doc));
        std::vector<T_BitMap*> out;
        for (T_Node* n : *doc.Objects)
            if (auto* r = dynamic_cast<T_BitMap*>(n))
                out.push_back(r);
        return out;
    }

    // A plain 24-bit BMP whose bytes are random with many 26s and partial
    // escape runs, a 26 at both sides of the 16,384-byte block edge and
    // as the very last byte.
    static QByteArray AwkwardPayload()
    {
        TBitmap b;
        EXPECT_TRUE(b.Create(100, 70, 24));
        QByteArray bytes = b.SaveToBytes();
        std::mt19937 gen(11);
        for (qsizetype i = 54; i < bytes.size(); ++i) {
            const unsigned r = gen() % 40;
            bytes[i] = r == 0 ? char(26) : r == 1 ? char(10) : char(gen());
        }
        // Runs one byte short of an escape, and one followed by a 26.
        std::memcpy(bytes.data() + 1000, EscapeRun, 9);
        std::memcpy(bytes.data() + 2000, EscapeRun, 9);
        bytes[2009] = 26;
        bytes[16383] = 26;
        bytes[16384] = 26;
        bytes[16374] = 10;
        bytes[bytes.size() - 1] = 26;
        EXPECT_TRUE(bytes.size() > 16384 + 100);
        return bytes;
    }

    int saves = 0;
};

TEST_F(RasterMapFile, PayloadsByteExactThroughReadWriteAndCopy)
{
    const QByteArray payload = AwkwardPayload();
    const QByteArray escapedEnd = QByteArray(EscapeRun, 10);
    struct Case {
        int version;
        QByteArray after; // what follows the last escaped byte
    };
    const Case cases[] = {{50, escapedEnd + "7\r\n3\r\n`\r\n"}, {45, escapedEnd + "`\r\n"}, {40, escapedEnd + "`\r\n"},
                          {30, escapedEnd + "123.2500\r\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        InitGlobalState();
        auto* picture = new TBitmap;
        ASSERT_TRUE(picture->LoadFromBytes(payload));
        auto* raster = new T_BitMap(123.25, 456.5, 7, 10, picture, 0, clWhite);
        raster->Typ = 7;
        raster->Status = 3;
        MapObjects->Add(raster);
        MapObjects->Add(raster->Duplicate());
        const QString first = Save(c.version);
        const QByteArray file = ReadBytes(first);
        EXPECT_TRUE(file.contains(c.after)) << "record layout after the data";
        EXPECT_TRUE(file.contains("\r\n" + QByteArray::number(payload.size()) + "\r\n"));

        T_Map_Document doc;
        const std::vector<T_BitMap*> read = Read(first, doc);
        ASSERT_EQ(read.size(), 2u);
        for (T_BitMap* r : read) {
            EXPECT_EQ(r->IBitmap->SaveToBytes(), payload);
            EXPECT_DOUBLE_EQ(r->Wys, 7);
            EXPECT_DOUBLE_EQ(r->Szer, 10);
            EXPECT_DOUBLE_EQ(r->X, 123.25);
            // Copies keep them (undo restores an object from its copy);
            // files before version 50 have no place for them.
            EXPECT_EQ(r->Typ, c.version >= 50 ? 7 : 0);
            EXPECT_EQ(r->Status, c.version >= 50 ? 3 : 0);
            EXPECT_TRUE(r->BitmapChanged);
        }
        // A copy of a read raster holds the same bytes.
        std::unique_ptr<T_Node> copy(read[0]->Duplicate());
        EXPECT_EQ(static_cast<T_BitMap*>(copy.get())->IBitmap->SaveToBytes(), payload);

        // Written again from what was read: the same file.
        InstallMapDocument(doc);
        EXPECT_EQ(ReadBytes(Save(c.version)), file);
    }
}

TEST_F(RasterMapFile, PictureThatDoesNotLoadLeavesTheRasterWithItsGeometry)
{
    auto* raster = new T_BitMap(10, 20, 5, 6, nullptr, 0, clWhite);
    MapObjects->Add(raster);
    auto* line = new T_Line(0, 0, 0, 0, 0, 1.3);
    line->AddPoint(0, 0);
    line->AddPoint(5, 5);
    MapObjects->Add(line);
    QByteArray file = ReadBytes(Save(50));
    // The raster's empty picture becomes a payload that is no BMP.
    const QByteArray record = "7\r\n5.0000\r\n6.0000\r\n0\r\n";
    ASSERT_TRUE(file.contains(record));
    file.replace(record, "7\r\n5.0000\r\n6.0000\r\n4\r\nJUNK0\r\n0\r\n");
    const QString path = dir.filePath(QStringLiteral("junk.tvd"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();
    ScriptedPrompt prompt;
    prompt.ExpectMessage(QStringLiteral("Problem z odczytem rastra"));
    ScopedPrompt scoped(prompt);
    T_Map_Document doc;
    ASSERT_TRUE(ReadMapFile(path, doc));
    EXPECT_TRUE(prompt.Done());
    EXPECT_TRUE(prompt.Failures().isEmpty());
    ASSERT_EQ(doc.Objects->Count(), 2);
    T_BitMap* r = nullptr;
    for (T_Node* n : *doc.Objects)
        if (!r)
            r = dynamic_cast<T_BitMap*>(n);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->IBitmap->Empty());
    EXPECT_DOUBLE_EQ(r->Wys, 5);
    EXPECT_DOUBLE_EQ(r->Y, 20);
}

TEST_F(RasterMapFile, SizeBeyondTheFileFailsTheRecordOnly)
{
    const QByteArray map = "[VERSION]\r\n50\r\n[PARAMETERS]\r\n500\r\n0\r\n0\r\n1\r\n1\r\n0\r\n0\r\n1\r\n1\r\n\r\n0\r\n\r\n"
                           "[LAYERS]\r\n[BLOCKS]\r\n[SYMBOLS]\r\n[LINES]\r\n[OBJECTS]\r\n"
                           "7\r\n1.0000\r\n1.0000\r\n999999999999999\r\nBMxx";
    const QString path = dir.filePath(QStringLiteral("short.tvd"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(map);
    out.close();
    T_Map_Document doc;
    ScriptedPrompt prompt;
    ScopedPrompt scoped(prompt);
    EXPECT_TRUE(ReadMapFile(path, doc));
    EXPECT_EQ(doc.Objects->Count(), 0);
}

TEST_F(RasterMapFile, PictureHoldingTheEscapeRunReadsBackAsTheSamePicture)
{
    auto* picture = new TBitmap;
    ASSERT_TRUE(picture->Create(64, 3, 8));
    std::memcpy(picture->ScanLineForWrite(1) + 5, EscapeRun, sizeof EscapeRun);
    auto* raster = new T_BitMap(100, 0, 3, 64, picture, 0, clWhite);
    MapObjects->Add(raster);
    T_Map_Document doc;
    const std::vector<T_BitMap*> read = Read(Save(50), doc);
    ASSERT_EQ(read.size(), 1u);
    const TBitmap& back = *read[0]->IBitmap;
    ASSERT_EQ(back.Width(), 64);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 64; ++col)
            ASSERT_EQ(back.Pixel(col, row), picture->Pixel(col, row));
}

TEST_F(RasterMapFile, MonochromeRasterTakesItsColourFromTheTrailer)
{
    auto* picture = new TBitmap;
    ASSERT_TRUE(picture->Create(16, 2, 1));
    picture->SetRawPixel(3, 1, 1);
    MapObjects->Add(new T_BitMap(10, 0, 2, 16, picture, 0, RGBColor(0, 128, 0)));
    T_Map_Document doc;
    const std::vector<T_BitMap*> read = Read(Save(50), doc);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]->IBitmap->Pixel(3, 1) & 0xffffffu, 0x008000u);
    EXPECT_EQ(read[0]->IBitmap->Pixel(2, 1) & 0xffffffu, 0xffffffu);
}

TEST_F(RasterMapFile, WindowSaveStoresThePartInside)
{
    // 10 x 10 pixels of 1 m; pixel (c, r) holds the colour c * 16 + r.
    auto* picture = new TBitmap;
    ASSERT_TRUE(picture->Create(10, 10, 24));
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c)
            picture->SetRawPixel(c, r, std::uint32_t(c * 16 + r));
    MapObjects->Add(new T_BitMap(100, 200, 10, 10, picture, 0, clWhite));
    const QString path = dir.filePath(QStringLiteral("window.tvd"));
    {
        ScriptedPrompt prompt;
        ScopedPrompt scoped(prompt);
        // Terrain X 95..120, Y 203..206: rows 0..4, columns 3..5.
        ASSERT_TRUE(SaveMapWindow(path, 50, 95, 203, 120, 206));
    }
    T_Map_Document doc;
    const std::vector<T_BitMap*> read = Read(path, doc);
    ASSERT_EQ(read.size(), 1u);
    const T_BitMap& piece = *read[0];
    EXPECT_DOUBLE_EQ(piece.X, 100);
    EXPECT_DOUBLE_EQ(piece.Y, 203);
    EXPECT_DOUBLE_EQ(piece.Wys, 5);
    EXPECT_DOUBLE_EQ(piece.Szer, 3);
    ASSERT_EQ(piece.IBitmap->Width(), 3);
    ASSERT_EQ(piece.IBitmap->Height(), 5);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(piece.IBitmap->RawPixel(c, r), std::uint32_t((c + 3) * 16 + r));
}

TEST_F(RasterMapFile, FixtureWrittenByAnotherHandReadsAndWritesByteForByte)
{
    // A map written outside the program: a 4 x 3 picture whose last-row
    // pixel holds a byte 26.
    const QString fixture = SourcePath(QStringLiteral("tests/raster/fixtures/raster.tvd"));
    T_Map_Document doc;
    const std::vector<T_BitMap*> read = Read(fixture, doc);
    ASSERT_EQ(read.size(), 1u);
    const TBitmap& b = *read[0]->IBitmap;
    ASSERT_EQ(b.Width(), 4);
    ASSERT_EQ(b.Height(), 3);
    EXPECT_EQ(b.Pixel(0, 0) & 0xffffffu, 0x0000ffu);
    EXPECT_EQ(b.Pixel(2, 1) & 0xffffffu, 0x00a000u);
    EXPECT_EQ(b.Pixel(3, 2) & 0xffffffu, 0xc8001au);
    EXPECT_DOUBLE_EQ(read[0]->Wys, 30);
    EXPECT_DOUBLE_EQ(read[0]->Szer, 40);
    InstallMapDocument(doc);
    EXPECT_EQ(ReadBytes(Save(50)), ReadBytes(fixture));
}

TEST_F(RasterMapFile, ToolRoundTripsAndRendersAMapWithARaster)
{
    const QString tool = BinaryPath(QStringLiteral("bin/tvdtool"));
    if (!QFileInfo::exists(tool))
        GTEST_SKIP() << "tvdtool not built";
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(qRgb(0, 0, 255));
    auto* picture = new TBitmap;
    ASSERT_TRUE(picture->FromQImage(img));
    MapObjects->Add(new T_BitMap(120, 100, 20, 40, picture, 0, clWhite));
    const QString map = Save(50);
    const QString again = dir.filePath(QStringLiteral("again.tvd"));
    int rc = -1;
    RunCommand(tool, {QStringLiteral("roundtrip"), map, again}, QByteArray(), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(ReadBytes(again), ReadBytes(map));
    const QString png = dir.filePath(QStringLiteral("r.png"));
    RunCommand(tool, {QStringLiteral("render"), map, png, QStringLiteral("--size"), QStringLiteral("200x200"),
                      QStringLiteral("--window"), QStringLiteral("90,90,130,150")},
               QByteArray(), &rc);
    ASSERT_EQ(rc, 0);
    const QImage out(png);
    ASSERT_FALSE(out.isNull());
    int blue = 0;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            blue += (out.pixel(x, y) & 0xffffffu) == 0x0000ffu;
    // The raster covers a sizeable part of the window, and not all of it.
    EXPECT_GT(blue, out.width() * out.height() / 8);
    EXPECT_LT(blue, out.width() * out.height());
}

} // namespace

// Rasters share one memory budget per run: a few kilobytes of run-length
// code that claim big pictures load until the budget is spent, the rest
// are refused by name before anything of their size is made, and the map
// around them loads. The pictures that load are decoded only when drawn,
// and only those the window shows. Their memory returns with the map.
TEST_F(RasterMapFile, RastersBeyondTheMemoryBudgetAreRefusedByName)
{
    // Six 3000 x 3000 8-bit pictures (9 MB each), written by
    // make_claiming_rasters.py; room for three.
    const QString fixture = SourcePath(QStringLiteral("tests/raster/fixtures/claiming-rasters.tvd"));
    const qint64 before = RasterMemoryInUse();
    SetRasterMemoryBudget(before + (qint64(30) << 20));
    ScriptedPrompt prompt;
    for (int i = 3; i < 6; ++i)
        prompt.ExpectMessage(QStringLiteral("Problem z odczytem rastra w punkcie X = %1.00, Y = %2.00 (3000 × 3000 pikseli): "
                                            "brak pamięci na rastry")
                                 .arg(5600000 + 100 * i)
                                 .arg(7400000 + 100 * i));
    {
        ScopedPrompt scoped(prompt);
        T_Map_Document doc;
        ASSERT_TRUE(ReadMapFile(fixture, doc));
        EXPECT_TRUE(prompt.Done());
        EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(doc.Objects->Count(), 7);
        std::vector<T_BitMap*> rasters;
        for (T_Node* n : *doc.Objects) {
            if (auto* r = dynamic_cast<T_BitMap*>(n); r && !r->IBitmap->Empty())
                rasters.push_back(r);
        }
        ASSERT_EQ(rasters.size(), 3u);
        for (const T_BitMap* r : rasters)
            EXPECT_FALSE(r->IBitmap->Decoded());
        // A window over the first raster alone: it is decoded, the others
        // wait.
        const auto s = MakeSurface(100, 100, 5599940, 7399990, 5600010, 7400060);
        for (T_BitMap* r : rasters)
            r->Draw(*s->view, false);
        EXPECT_TRUE(rasters[0]->IBitmap->Decoded());
        EXPECT_FALSE(rasters[1]->IBitmap->Decoded());
        EXPECT_FALSE(rasters[2]->IBitmap->Decoded());
        int loaded = 0;
        for (T_Node* n : *doc.Objects) {
            auto* r = dynamic_cast<T_BitMap*>(n);
            if (!r) {
                EXPECT_EQ(n->TypeTag(), otLine);
                continue;
            }
            if (r->IBitmap->Empty())
                continue;
            ++loaded;
            ASSERT_EQ(r->IBitmap->Width(), 3000);
            ASSERT_EQ(r->IBitmap->Height(), 3000);
            // The one run lies at the start of the bottom row.
            EXPECT_EQ(r->IBitmap->RawPixel(199, 2999), 1u);
            EXPECT_EQ(r->IBitmap->RawPixel(200, 2999), 0u);
            EXPECT_EQ(r->IBitmap->RawPixel(0, 0), 0u);
        }
        EXPECT_EQ(loaded, 3);
        EXPECT_LE(RasterMemoryInUse() - before, qint64(30) << 20);
        EXPECT_GE(RasterMemoryInUse() - before, qint64(27000000));
    }
    EXPECT_EQ(RasterMemoryInUse(), before);
    SetRasterMemoryBudget(-1);
}

// Pictures made in memory count too, and a copy that is changed counts as
// the memory of its own that it then is.
TEST_F(RasterMapFile, PicturesMadeAndCopiedCountAgainstTheBudget)
{
    const qint64 before = RasterMemoryInUse();
    SetRasterMemoryBudget(before + 3000000);
    {
        TBitmap a;
        ASSERT_TRUE(a.Create(1000, 1000, 8));
        EXPECT_FALSE(a.RefusedForMemory());
        const qint64 one = RasterMemoryInUse() - before;
        EXPECT_GE(one, 1000000);
        TBitmap b;
        ASSERT_TRUE(b.Create(1000, 1000, 8));
        TBitmap c;
        EXPECT_FALSE(c.Create(1000, 1000, 8));
        EXPECT_TRUE(c.RefusedForMemory());
        TBitmap shared = a;
        EXPECT_EQ(RasterMemoryInUse() - before, 2 * one);
        shared.SetRawPixel(0, 0, 5);
        EXPECT_EQ(RasterMemoryInUse() - before, 3 * one);
        EXPECT_EQ(a.RawPixel(0, 0), 0u);
    }
    EXPECT_EQ(RasterMemoryInUse(), before);
    SetRasterMemoryBudget(-1);
}
