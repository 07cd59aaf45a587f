// The raster print types and the map bitmaps.
#include "RasterPrintFixture.h"

#include "raster/Bitmap.h"

#include <memory>
#include <vector>

// Type 1 at 600 dpi: one picture of exactly the printable page, at the
// map's scale and at a custom one.
TEST_F(RasterPrintTest, RasterPrintTypeOneIsOnePagePicture)
{
    SetUpPrinter(600, false);
    AddSquare(10, 10, 50);
    for (const char* scale : {"", "1234"}) {
        options.CustomScale = *scale != 0;
        options.CustomScaleText = QString::fromLatin1(scale);
        ASSERT_EQ(Print(ptRaster), TPrintResult::Printed) << scale;
        const std::vector<TPdfImage> images = PdfImages(pdf);
        ASSERT_EQ(images.size(), 1u) << scale;
        EXPECT_EQ(images[0].width, PrinterPageWidth()) << scale;
        EXPECT_EQ(images[0].height, PrinterPageHeight()) << scale;
        EXPECT_EQ(images[0].bpc, 1);
        EXPECT_EQ(PageCount(), 1);
    }
    EXPECT_EQ(asked, 2);
}

// The square lands where the vector print puts it.
TEST_F(RasterPrintTest, RasterPrintPlacesTheMapAsTheVectorPrint)
{
    SetUpPrinter(150, false);
    AddSquare(10, 20, 40);
    ASSERT_EQ(Print(ptVector), TPrintResult::Printed);
    const QRect vector = DarkBox(Page());
    for (int type : {ptRaster, ptRasterDib}) {
        for (TPixelFormat f : {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf8bit}) {
            format = f;
            ASSERT_EQ(Print(type), TPrintResult::Printed);
            const QRect raster = DarkBox(Page());
            ASSERT_FALSE(raster.isNull()) << type << " " << PixelFormatBits(f);
            EXPECT_NEAR(raster.left(), vector.left(), 1.5) << type << " " << PixelFormatBits(f);
            EXPECT_NEAR(raster.top(), vector.top(), 1.5) << type << " " << PixelFormatBits(f);
            EXPECT_NEAR(raster.right(), vector.right(), 1.5) << type << " " << PixelFormatBits(f);
            EXPECT_NEAR(raster.bottom(), vector.bottom(), 1.5) << type << " " << PixelFormatBits(f);
        }
    }
}

// Monochrome draws black whatever "Druk czarno-b." says; 16 and 256
// colours print colour even with it ticked.
TEST_F(RasterPrintTest, RasterPrintColourFollowsTheDepthOnly)
{
    SetUpPrinter(150, false);
    AddSquare(10, 20, 40, RGBColor(255, 0, 0));
    struct Case {
        TPixelFormat format;
        bool mono;
        bool red;
    };
    for (const Case& c : {Case{TPixelFormat::pf1bit, false, false}, Case{TPixelFormat::pf4bit, true, true},
                          Case{TPixelFormat::pf8bit, true, true}, Case{TPixelFormat::pf16bit, true, true}}) {
        Cfg.mono = c.mono;
        format = c.format;
        ASSERT_EQ(Print(ptRaster), TPrintResult::Printed);
        const QImage page = Page(1, 0, false);
        EXPECT_EQ(RedPixels(page) > 100, c.red) << PixelFormatBits(c.format);
        EXPECT_FALSE(DarkBox(page).isNull()) << PixelFormatBits(c.format);
    }
}

// The mirror image is ImageMagick's -flop of the plain picture; the name
// printed afterwards still reads.
TEST_F(RasterPrintTest, RasterPrintMirrorIsAFlop)
{
    if (!HaveProgram(QStringLiteral("convert")))
        GTEST_SKIP() << "ImageMagick missing";
    SetUpPrinter(100, false);
    AddSquare(10, 20, 40);
    AddSquare(30, 25, 8);
    MapFileName = QStringLiteral("/tmp/lustro.tvd");
    options.Path = true;
    format = TPixelFormat::pf8bit;
    auto extract = [this](const QString& Name) {
        RunCommand(QStringLiteral("pdfimages"), {QStringLiteral("-png"), pdf, dir.filePath(Name)});
        return dir.filePath(Name + QStringLiteral("-000.png"));
    };
    ASSERT_EQ(Print(ptRaster), TPrintResult::Printed);
    const QString plain = extract(QStringLiteral("plain"));
    const QString flop = dir.filePath(QStringLiteral("flop.png"));
    RunCommand(QStringLiteral("convert"), {plain, QStringLiteral("-flop"), flop});
    mirror = true;
    ASSERT_EQ(Print(ptRaster), TPrintResult::Printed);
    EXPECT_TRUE(PdfText().contains(QStringLiteral("lustro.tvd")));
    const QImage a = QImage(flop).convertToFormat(QImage::Format_Grayscale8);
    const QImage b = QImage(extract(QStringLiteral("mirrored"))).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(a.isNull());
    ASSERT_EQ(a.size(), b.size());
    ASSERT_NE(a, QImage(plain).convertToFormat(QImage::Format_Grayscale8));
    // Every dark pixel of one has a dark pixel of the other within 1 px.
    int dark = 0, unmatched = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const QImage& p = pass ? b : a;
        const QImage& q = pass ? a : b;
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x) {
                if (qGray(p.pixel(x, y)) >= 128)
                    continue;
                ++dark;
                bool found = false;
                for (int dy = -1; dy <= 1 && !found; ++dy)
                    for (int dx = -1; dx <= 1 && !found; ++dx)
                        found = q.valid(x + dx, y + dy) && qGray(q.pixel(x + dx, y + dy)) < 128;
                unmatched += !found;
            }
    }
    EXPECT_GT(dark, 100);
    EXPECT_EQ(unmatched, 0);
}

// Dark pixels of A without a dark pixel of B within Reach pixels.
static int Unmatched(const QImage& A, const QImage& B, int Reach, int* Dark = nullptr)
{
    int dark = 0, unmatched = 0;
    for (int y = 0; y < A.height(); ++y)
        for (int x = 0; x < A.width(); ++x) {
            if (qGray(A.pixel(x, y)) >= 128)
                continue;
            ++dark;
            bool found = false;
            for (int dy = -Reach; dy <= Reach && !found; ++dy)
                for (int dx = -Reach; dx <= Reach && !found; ++dx)
                    found = B.valid(x + dx, y + dy) && qGray(B.pixel(x + dx, y + dy)) < 128;
            unmatched += !found;
        }
    if (Dark)
        *Dark = dark;
    return unmatched;
}

// Turned by 50 grads the raster print puts the lines where the vector
// print does, at every depth, mirrored or not as asked.
TEST_F(RasterPrintTest, RasterPrintRotatedMatchesTheVectorPrint)
{
    SetUpPrinter(100, false);
    AddSquare(10, 20, 40);
    AddSquare(30, 25, 8);
    options.RotationText = QStringLiteral("50");
    ASSERT_EQ(Print(ptVector), TPrintResult::Printed);
    const QImage vector = Page();
    int dark = 0;
    ASSERT_EQ(Unmatched(vector, vector, 0, &dark), 0);
    ASSERT_GT(dark, 200);
    for (TPixelFormat f : {TPixelFormat::pf1bit, TPixelFormat::pf8bit, TPixelFormat::pf16bit}) {
        format = f;
        ASSERT_EQ(Print(ptRaster), TPrintResult::Printed);
        const QImage raster = Page();
        EXPECT_EQ(Unmatched(vector, raster, 2), 0) << PixelFormatBits(f);
        EXPECT_EQ(Unmatched(raster, vector, 2), 0) << PixelFormatBits(f);
        const std::vector<TPdfImage> images = PdfImages(pdf);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].width, PrinterPageWidth());
        EXPECT_EQ(images[0].height, PrinterPageHeight());
    }
    // The mirror of the turned page is the turned page flipped.
    format = TPixelFormat::pf8bit;
    mirror = true;
    ASSERT_EQ(Print(ptRaster), TPrintResult::Printed);
    const QImage flipped = Page().mirrored(true, false);
    // The flip about the page, not the printable area: margins change
    // sides, which are equal here.
    EXPECT_EQ(Unmatched(vector, flipped, 2), 0);
}

// Cancel in the options: the page carries the corner marks and the name
// only.
TEST_F(RasterPrintTest, RasterPrintCancelLeavesMarksAndName)
{
    SetUpPrinter(150, false);
    AddSquare(10, 20, 40);
    MapFileName = QStringLiteral("/tmp/anulowano.tvd");
    options.Path = true;
    options.Corners = true;
    answer = false;
    ASSERT_EQ(Print(ptRaster), TPrintResult::Printed);
    EXPECT_TRUE(PdfImages(pdf).empty());
    EXPECT_TRUE(PdfText().contains(QStringLiteral("anulowano.tvd")));
    const QImage page = Page();
    // Nothing dark in the middle of the page, where the square would be.
    const QRect middle(page.width() / 4, page.height() / 4, page.width() / 2, page.height() / 2);
    EXPECT_TRUE(DarkBox(page, middle).isNull());
    // The lower-left mark.
    const QRect corner(int(MarginX()), int(page.height() - MarginY() - 10), 10, 10);
    EXPECT_FALSE(DarkBox(page, corner).isNull());
}

// "Druk do PDF": the file is asked for once (no printer dialog, which would
// ask for a file of its own), and the file chosen gets one page with the
// picture, the marks and the name; the printer's own output is not
// written. Cancel at the file name prints nothing.
TEST_F(RasterPrintTest, RasterPrintPdfWritesTheChosenFile)
{
    SetUpPrinter(600, false);
    AddSquare(10, 20, 40);
    MapFileName = QStringLiteral("/tmp/dopdf.tvd");
    options.Path = true;
    options.Corners = true;
    const QString out = dir.filePath(QStringLiteral("strona.pdf"));
    ASSERT_EQ(Print(ptPdf, [&] { prompt.ExpectSaveFile(out); }), TPrintResult::Printed);
    EXPECT_FALSE(QFile::exists(pdf));
    const QString info = QString::fromUtf8(RunCommand(QStringLiteral("pdfinfo"), {out}));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    const std::vector<TPdfImage> images = PdfImages(out);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].width, PrinterPageWidth());
    EXPECT_EQ(images[0].height, PrinterPageHeight());
    EXPECT_TRUE(QString::fromUtf8(RunCommand(QStringLiteral("pdftotext"), {out, QStringLiteral("-")}))
                    .contains(QStringLiteral("dopdf.tvd")));
    EXPECT_EQ(Print(ptPdf, [&] { prompt.ExpectSaveFile(QString()); }), TPrintResult::Cancelled);
}

// A picture the memory budget has no room for ends with a message, turned
// or not; the page still goes out with its marks.
TEST_F(RasterPrintTest, RasterPrintRefusedMemoryGivesAMessage)
{
    SetUpPrinter(300, false);
    AddSquare(10, 20, 40);
    options.Corners = true;
    SetRasterMemoryBudget(1 << 16);
    for (const char* rotation : {"", "50"}) {
        options.RotationText = QString::fromLatin1(rotation);
        format = TPixelFormat::pf16bit;
        ASSERT_EQ(Print(ptRaster, [&] { prompt.ExpectMessage(QStringLiteral("Za mało pamięci")); }),
                  TPrintResult::Printed);
        EXPECT_TRUE(PdfImages(pdf).empty()) << rotation;
        EXPECT_FALSE(DarkBox(Page()).isNull()) << rotation;
    }
}

// Page-grid mode: each chosen cell is a picture of its own, the options
// asked for every page.
TEST_F(RasterPrintTest, RasterPrintPageGridAsksForEveryPage)
{
    SetUpPrinter(100, false);
    AddSquare(0, 0, 400);
    options.PageMode = false;
    options.XText = options.YText = QStringLiteral("0");
    TPrintPreview preview(options);
    preview.SetSize(800, 800);
    preview.PreviewViewport().PixelSizeX = preview.PreviewViewport().PixelSizeY = 0.0254 / 96;
    preview.PreviewViewport().SetWindow(0, 0, 1);
    ASSERT_TRUE(preview.RedrawPreview());
    prompt.ExpectPrintDialog(true);
    ASSERT_EQ(PrintPageGrid(options, preview.Grid(), preview.PreviewViewport(),
                            {QStringLiteral("0"), QStringLiteral("1")}, ptRasterDib),
              TPrintResult::Printed);
    EXPECT_EQ(asked, 2);
    const std::vector<TPdfImage> images = PdfImages(pdf);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[1].page, 2);
    // "Druk do PDF" puts the cells into the one file chosen.
    const QString out = dir.filePath(QStringLiteral("siatka.pdf"));
    prompt.ExpectSaveFile(out);
    ASSERT_EQ(PrintPageGrid(options, preview.Grid(), preview.PreviewViewport(),
                            {QStringLiteral("0"), QStringLiteral("1")}, ptPdf),
              TPrintResult::Printed);
    EXPECT_EQ(asked, 4);
    const std::vector<TPdfImage> inFile = PdfImages(out);
    ASSERT_EQ(inFile.size(), 2u);
    EXPECT_EQ(inFile[1].page, 2);
}

// The renderer's picture: its size follows the window, scale and
// resolution, its depth the format, and the window comes back in order.
TEST_F(RasterPrintTest, RasterPrintMapBitmapSizeAndDepth)
{
    AddSquare(1, 1, 10);
    for (TPixelFormat f :
         {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf8bit, TPixelFormat::pf16bit}) {
        BitmapPixelFormat = f;
        double minx = 25.4, miny = 50.8, maxx = 0, maxy = 0;
        std::unique_ptr<TBitmap> b = RenderMapBitmap(minx, miny, maxx, maxy, 1000, 100, false, false, 0, 0, 0);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->BitsPerPixel(), PixelFormatBits(f));
        EXPECT_EQ(b->Width(), 200);  // 50.8 m at 1:1000 is 50.8 mm, 2 inches
        EXPECT_EQ(b->Height(), 100);
        EXPECT_EQ(minx, 0);
        EXPECT_NEAR(maxx, 25.4, 1e-9);
        EXPECT_NEAR(maxy, 50.8, 1e-9);
        // The square's lower-left corner, 1 m (4 pixels) in from the
        // picture's lower-left corner, in black.
        EXPECT_EQ(qGray(b->Pixel(4, 96)), 0) << PixelFormatBits(f);
        EXPECT_GT(qGray(b->Pixel(100, 50)), 200) << PixelFormatBits(f);
    }
}
