// A raster saved as a BMP with its world files, read back by GDAL.
#include "raster/RasterSupport.h"

#include "raster/edit/RasterEdit.h"
#include "raster/edit/WorldFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Checks that a raster saved as BMP comes out with world files that put it at the right place on
// the ground. PlanRaster builds a raster of known size and corner, SaveRasterBmp writes it into
// the fixture's folder, and ReadGdal has gdalinfo read the result back as an independent witness.
// The raster's X is the northing and its Y the easting, so GDAL's originX is compared with the
// raster's Y. Tests that need gdalinfo or tvdtool skip themselves when the program is absent.
class WorldFile : public RasterFixture {
protected:
    // The raster of the world-file example: 2970 x 2100 pixels, 297 x 210
    // metres, upper-left corner X 5800210, Y 7500000.
    static std::unique_ptr<T_BitMap> PlanRaster(int bits = 1)
    {
        auto* picture = new TBitmap;
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot stand
        // in a function that returns one.
        EXPECT_TRUE(picture->Create(2970, 2100, bits));
        FillPixels(*picture, QRect(100, 100, 50, 50), bits == 24 ? 0x102030u : 1u);
        // Height comes before width here: 210 m over 2100 rows and 297 m over 2970 columns both
        // give 0.1 m a pixel.
        return std::make_unique<T_BitMap>(5800210, 7500000, 210, 297, picture, 0, clWhite);
    }

    struct GdalInfo {
        double originX = 0, originY = 0, sizeX = 0, sizeY = 0;
        int bands = 0;
        int colours = 0; // entries of the first band's colour table
    };
    static GdalInfo ReadGdal(const QString& file)
    {
        GdalInfo g;
        int rc = -1;
        const QByteArray out = RunCommand(QStringLiteral("gdalinfo"), {QStringLiteral("-json"), file}, QByteArray(), &rc);
        EXPECT_EQ(rc, 0) << out.toStdString();
        const QJsonObject o = QJsonDocument::fromJson(out).object();
        const QJsonArray t = o.value(QStringLiteral("geoTransform")).toArray();
        // GDAL orders the six numbers as X origin, X size, rotation, Y origin, rotation, Y size.
        // Without a geotransform the fields stay 0, so the position checks fail instead of reading
        // past the array.
        if (t.size() == 6) {
            g.originX = t[0].toDouble();
            g.sizeX = t[1].toDouble();
            g.originY = t[3].toDouble();
            g.sizeY = t[5].toDouble();
        }
        const QJsonArray bands = o.value(QStringLiteral("bands")).toArray();
        g.bands = int(bands.size());
        // A band without a colour table falls through the chained lookups to 0, the value the
        // 24-bit case expects.
        if (!bands.isEmpty())
            g.colours = bands[0].toObject().value(QStringLiteral("colorTable")).toObject().value(QStringLiteral("count")).toInt();
        return g;
    }
};

} // namespace

TEST_F(WorldFile, LinesHoldThePixelSizesAndTheCentreOfTheUpperLeftPixel)
{
    const auto raster = PlanRaster();
    // The lines hold the easting before the northing, and centres instead of corners: 7500000 +
    // 0.05 and 5800210 - 0.05. The fourth is negative because the northing falls from row to row.
    EXPECT_EQ(WorldFileLines(*raster), (QStringList{QStringLiteral("0.10000000"), QStringLiteral("0.0000"),
                                                    QStringLiteral("0.0000"), QStringLiteral("-0.10000000"),
                                                    QStringLiteral("7500000.05000000"),
                                                    QStringLiteral("5800209.95000000")}));
}

TEST_F(WorldFile, GdalPlacesTheSavedPictureAtTheRastersCorner)
{
    if (!HaveProgram(QStringLiteral("gdalinfo")))
        GTEST_SKIP() << "gdalinfo missing";
    const auto raster = PlanRaster();
    const QString bmp = dir.filePath(QStringLiteral("plan.bmp"));
    // An older .tfw of that name is replaced.
    ASSERT_TRUE(QFile(dir.filePath(QStringLiteral("plan.tfw"))).open(QIODevice::WriteOnly));
    ASSERT_TRUE(SaveRasterBmp(*raster, bmp));
    const QByteArray bpw = ReadBytes(dir.filePath(QStringLiteral("plan.bpw")));
    // Compared as raw bytes, so the CRLF after each line, the last one included, is part of what
    // is checked.
    EXPECT_EQ(bpw, QByteArray("0.10000000\r\n0.0000\r\n0.0000\r\n-0.10000000\r\n7500000.05000000\r\n5800209.95000000\r\n"));
    int rc = -1;
    // cmp returns 0 only for identical files. The .bpw was just shown to have six lines, so the
    // empty .tfw made above must have been rewritten.
    RunCommand(QStringLiteral("cmp"), {dir.filePath(QStringLiteral("plan.bpw")), dir.filePath(QStringLiteral("plan.tfw"))},
               QByteArray(), &rc);
    EXPECT_EQ(rc, 0);
    const GdalInfo g = ReadGdal(bmp);
    // GDAL reports the outer corner of the upper-left pixel, so it takes the half pixel off again:
    // 7500000.05 - 0.05, and for the northing 5800209.95 + 0.05.
    EXPECT_NEAR(g.originX, 7500000, 1e-6);
    EXPECT_NEAR(g.originY, 5800210, 1e-6);
    EXPECT_NEAR(g.sizeX, 0.1, 1e-12);
    EXPECT_NEAR(g.sizeY, -0.1, 1e-12);
    // No temporaries are left beside the files.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST_F(WorldFile, PicturesKeepTheirPixelFormat)
{
    if (!HaveProgram(QStringLiteral("gdalinfo")))
        GTEST_SKIP() << "gdalinfo missing";
    struct Case {
        int bits, bands, colours;
    };
    // Palette pictures have one band and a full table of 2 or 256 colours; 24 bits give three
    // bands and no table.
    for (const Case c : {Case{1, 1, 2}, Case{8, 1, 256}, Case{24, 3, 0}}) {
        SCOPED_TRACE(c.bits);
        const auto raster = PlanRaster(c.bits);
        const QString bmp = dir.filePath(QStringLiteral("p%1.bmp").arg(c.bits));
        ASSERT_TRUE(SaveRasterBmp(*raster, bmp));
        const QByteArray bytes = ReadBytes(bmp);
        // Stops the test before byte 28 is read from a file too short to have it.
        ASSERT_GT(bytes.size(), 30);
        // The low byte of the bit count in the BMP header; 1, 8 and 24 all fit in it.
        EXPECT_EQ(int(std::uint8_t(bytes[28])), c.bits);
        const GdalInfo g = ReadGdal(bmp);
        EXPECT_EQ(g.bands, c.bands);
        EXPECT_EQ(g.colours, c.colours);
    }
}

TEST_F(WorldFile, NamesWithoutExtensionGetBmp)
{
    // The dot in the folder name a.b must not be taken for the start of an extension.
    EXPECT_EQ(BmpFileName(QStringLiteral("/a.b/plan")), QStringLiteral("/a.b/plan.bmp"));
    EXPECT_EQ(BmpFileName(QStringLiteral("plan.BMP")), QStringLiteral("plan.BMP"));
    EXPECT_EQ(ChangeFileExt(QStringLiteral("/a.b/plan"), QStringLiteral(".bpw")), QStringLiteral("/a.b/plan.bpw"));
    // Only the part after the last dot is exchanged, so .v1 stays in the name.
    EXPECT_EQ(ChangeFileExt(QStringLiteral("x/plan.v1.bmp"), QStringLiteral(".tfw")), QStringLiteral("x/plan.v1.tfw"));
}

TEST_F(WorldFile, FailedWorldFileIsReportedAndNoTfwIsMade)
{
    const auto raster = PlanRaster();
    // A folder where the .bpw should go: the world file cannot be written.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("plan.bpw")));
    QString failed;
    EXPECT_FALSE(SaveRasterBmp(*raster, dir.filePath(QStringLiteral("plan.bmp")), &failed));
    // The failure names the .bpw and leaves no .tfw behind, so a failed first world file ends the
    // save before the second.
    EXPECT_EQ(failed, dir.filePath(QStringLiteral("plan.bpw")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("plan.tfw"))));
    // A picture that cannot be written names the picture.
    EXPECT_FALSE(SaveRasterBmp(*raster, dir.filePath(QStringLiteral("missing/plan.bmp")), &failed));
    // The variable still held the .bpw path from the first call, so this also shows that a new
    // failure overwrites it.
    EXPECT_EQ(failed, dir.filePath(QStringLiteral("missing/plan.bmp")));
}

TEST_F(WorldFile, ToolExportsTheMapsRasterWithItsWorldFiles)
{
    if (!HaveProgram(QStringLiteral("gdalinfo")))
        GTEST_SKIP() << "gdalinfo missing";
    const QString tool = BinaryPath(QStringLiteral("bin/tvdtool"));
    if (!QFileInfo::exists(tool))
        GTEST_SKIP() << "tvdtool not built";
    TBitmap picture;
    // 297 x 210 pixels over 297 x 210 m make 1 m a pixel for the second raster, while the first,
    // at 29.7 x 21 m, has 0.1 m. Exporting the wrong one would show in both origin and size.
    ASSERT_TRUE(picture.Create(297, 210, 8));
    const QString image = dir.filePath(QStringLiteral("image.bmp"));
    ASSERT_TRUE(picture.SaveToFile(image));
    const QString empty = dir.filePath(QStringLiteral("empty.tvd")), map = dir.filePath(QStringLiteral("map.tvd"));
    int rc = -1;
    RunCommand(tool, {QStringLiteral("gen"), QStringLiteral("0"), empty}, QByteArray(), &rc);
    ASSERT_EQ(rc, 0);
    // Two rasters; the second is exported.
    RunCommand(tool, {QStringLiteral("add-raster"), empty, image, QStringLiteral("100"), QStringLiteral("0"),
                      QStringLiteral("21"), QStringLiteral("29.7"), map},
               QByteArray(), &rc);
    ASSERT_EQ(rc, 0);
    // Input and output are the same file here, so the map is read and then replaced with the
    // raster added.
    RunCommand(tool, {QStringLiteral("add-raster"), map, image, QStringLiteral("5800210"), QStringLiteral("7500000"),
                      QStringLiteral("210"), QStringLiteral("297"), map},
               QByteArray(), &rc);
    ASSERT_EQ(rc, 0);
    const QString out = dir.filePath(QStringLiteral("out"));
    RunCommand(tool, {QStringLiteral("export-bmp"), map, out, QStringLiteral("--raster"), QStringLiteral("2")}, QByteArray(), &rc);
    ASSERT_EQ(rc, 0);
    // The output name was given without an extension, and the export adds .bmp to it.
    const GdalInfo g = ReadGdal(out + QStringLiteral(".bmp"));
    EXPECT_NEAR(g.originX, 7500000, 1e-6);
    EXPECT_NEAR(g.originY, 5800210, 1e-6);
    EXPECT_NEAR(g.sizeX, 1, 1e-12);
    EXPECT_EQ(ReadBytes(out + QStringLiteral(".bpw")), ReadBytes(out + QStringLiteral(".tfw")));
    // Rasters are counted from 1, so 3 is one past the end of this map and must end with exit code
    // 1.
    RunCommand(tool, {QStringLiteral("export-bmp"), map, out, QStringLiteral("--raster"), QStringLiteral("3")}, QByteArray(), &rc);
    EXPECT_EQ(rc, 1);
}
