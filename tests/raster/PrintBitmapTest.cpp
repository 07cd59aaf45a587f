/*
 * Checks where a picture lands when it is printed: on the canvas set with SetPrinterCanvas while a
 * job runs, and otherwise on the canvas passed, provided that one is a printer canvas. The page
 * tests draw into a one-page PDF, close it, render it with pdftoppm and probe single pixels. One
 * pixel stands for one point, so drawing coordinates serve as image coordinates too. StartPdf has
 * to come before the drawing and FinishPdf before any probe; the remaining tests paint on images
 * in memory.
 */
#include "raster/RasterSupport.h"

#include "platform/UserPrompt.h"

#include <QPdfWriter>

namespace {

class RasterPrint : public RasterFixture {
protected:
    // A PDF page of 400 x 300 points (one pixel per point at 72 dpi).
    void StartPdf()
    {
        pdfPath = dir.filePath(QStringLiteral("page.pdf"));
        pdf = std::make_unique<QPdfWriter>(pdfPath);
        pdf->setResolution(72);
        pdf->setPageSize(QPageSize(QSizeF(400, 300), QPageSize::Point));
        pdf->setPageMargins(QMarginsF(0, 0, 0, 0));
        // The flag true makes this a printer canvas; the between-jobs test shows that a canvas
        // without it gets no picture.
        printer = std::make_unique<TCanvas>(pdf.get(), true);
        SetPrinterCanvas(printer.get());
    }
    // The page as pdftoppm renders it at 72 dpi.
    QImage FinishPdf()
    {
        // The order matters: the shared printer pointer is cleared before its canvas dies, the
        // canvas goes before the writer it paints on, and destroying the writer completes the file
        // pdftoppm reads.
        SetPrinterCanvas(nullptr);
        printer.reset();
        pdf.reset();
        // With -singlefile pdftoppm adds only ".png" to this prefix and no page number.
        const QString prefix = dir.filePath(QStringLiteral("page"));
        int rc = -1;
        RunCommand(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                                QStringLiteral("-singlefile"), pdfPath, prefix},
                   QByteArray(), &rc);
        EXPECT_EQ(rc, 0);
        return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    }
    static QRgb At(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xffffffu; }
    // Each channel may be off by up to 39, so slight colour shifts from rendering pass while red,
    // blue, green and white stay distinct.
    static bool Near(QRgb a, QRgb b)
    {
        return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 && std::abs(qBlue(a) - qBlue(b)) < 40;
    }

    QString pdfPath;
    // Declared before the canvas so that it is destroyed after it, even when a test stops before
    // FinishPdf.
    std::unique_ptr<QPdfWriter> pdf;
    std::unique_ptr<TCanvas> printer;
};

TEST_F(RasterPrint, PictureGoesStretchedOntoThePrinterWhateverCanvasIsPassed)
{
    if (!HaveProgram(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "pdftoppm missing";
    // Red and blue halves, 40 x 40 pixels stretched into 300 x 50: not
    // their shape. (Big enough that the renderer's smoothing of enlarged
    // pictures stays near the middle.)
    TBitmap picture;
    QImage two(40, 40, QImage::Format_RGB32);
    two.fill(qRgb(255, 0, 0));
    for (int y = 0; y < 40; ++y)
        for (int x = 20; x < 40; ++x)
            two.setPixel(x, y, qRgb(0, 0, 255));
    ASSERT_TRUE(picture.FromQImage(two));
    QImage screen(50, 50, QImage::Format_RGB32);
    screen.fill(Qt::white);
    TCanvas other(&screen);
    StartPdf();
    PrintBitmap(&other, TRect{50, 100, 350, 150}, picture);
    const QImage page = FinishPdf();
    ASSERT_EQ(page.width(), 400);
    ASSERT_EQ(page.height(), 300);
    // The target spans x 50 to 350, so the halves meet at x = 200; 190 and 210 probe ten pixels
    // either side of the seam. The white probes lie ten pixels outside each edge.
    EXPECT_TRUE(Near(At(page, 60, 110), qRgb(255, 0, 0)));
    EXPECT_TRUE(Near(At(page, 190, 140), qRgb(255, 0, 0)));
    EXPECT_TRUE(Near(At(page, 210, 110), qRgb(0, 0, 255)));
    EXPECT_TRUE(Near(At(page, 340, 140), qRgb(0, 0, 255)));
    EXPECT_TRUE(Near(At(page, 40, 125), qRgb(255, 255, 255)));
    EXPECT_TRUE(Near(At(page, 200, 90), qRgb(255, 255, 255)));
    EXPECT_TRUE(Near(At(page, 200, 160), qRgb(255, 255, 255)));
    EXPECT_TRUE(Near(At(page, 360, 125), qRgb(255, 255, 255)));
    // Nothing went to the canvas passed.
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            ASSERT_EQ(screen.pixel(x, y) & 0xffffffu, 0xffffffu);
}

TEST_F(RasterPrint, PictureThatCannotBeConvertedIsReported)
{
    QImage target(20, 20, QImage::Format_RGB32);
    target.fill(Qt::white);
    TCanvas canvas(&target, true);
    SetPrinterCanvas(&canvas);
    ScriptedPrompt prompt;
    prompt.ExpectMessage(QStringLiteral("Printing: Bitmap load error"));
    {
        ScopedPrompt scoped(prompt);
        PrintBitmap(&canvas, TRect{0, 0, 20, 20}, TBitmap());
    }
    EXPECT_TRUE(prompt.Done());
    EXPECT_TRUE(prompt.Failures().isEmpty());
    // The canvas lets go of the image before its pixels are read.
    canvas.SetDevice(nullptr);
    EXPECT_EQ(target.pixel(10, 10) & 0xffffffu, 0xffffffu);
}

TEST_F(RasterPrint, BetweenJobsAPrinterCanvasTakesThePicture)
{
    TBitmap picture;
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(picture.FromQImage(red));
    QImage paper(40, 40, QImage::Format_RGB32);
    paper.fill(Qt::white);
    QImage screen(40, 40, QImage::Format_RGB32);
    screen.fill(Qt::white);
    {
        // No printer canvas is set here, so the flag alone decides. The block ends both canvases
        // before the images are read.
        TCanvas printerLike(&paper, true);
        TCanvas plain(&screen);
        PrintBitmap(&printerLike, TRect{10, 10, 30, 20}, picture);
        PrintBitmap(&plain, TRect{10, 10, 30, 20}, picture);
    }
    EXPECT_EQ(paper.pixel(20, 15) & 0xffffffu, 0xff0000u);
    EXPECT_EQ(paper.pixel(20, 25) & 0xffffffu, 0xffffffu);
    EXPECT_EQ(screen.pixel(20, 15) & 0xffffffu, 0xffffffu);
}

TEST_F(RasterPrint, RasterOnThePrinterCanvasPrintsItsWholePicture)
{
    if (!HaveProgram(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "pdftoppm missing";
    auto* picture = new TBitmap;
    QImage green(4, 4, QImage::Format_RGB32);
    green.fill(qRgb(0, 160, 0));
    ASSERT_TRUE(picture->FromQImage(green));
    T_BitMap raster(100, 0, 100, 100, picture, 0, clWhite);
    StartPdf();
    T_Viewport view(72, 72, clWhite);
    view.Canvas = printer.get();
    view.Scale = 1000;
    view.SetWindow(view.minx, view.miny, 1);
    // The window holds only part of the raster; the printer still gets
    // the whole picture in the raster's place.
    view.SetNewWindow(50, 50, 250, 250);
    // Map x runs upwards and map y to the right: t2vy gives the column, t2vx the row, and the
    // larger x is the top edge. Clamping to 299 keeps both ends on the 400 x 300 page.
    const int left = view.t2vy(0), top = view.t2vx(100);
    const int right = std::min(299, view.t2vy(100)), bottom = std::min(299, view.t2vx(0));
    raster.Draw(view, false);
    // FinishPdf destroys the canvas, so the view must not keep pointing to it.
    view.Canvas = nullptr;
    const QImage page = FinishPdf();
    ASSERT_FALSE(page.isNull());
    // The corner is probed only if the top edge is on the page; the middle of the visible part is
    // probed regardless.
    if (top >= 0 && top + 2 < page.height()) {
        EXPECT_TRUE(Near(At(page, std::max(left, 0) + 2, top + 2), qRgb(0, 160, 0)));
    }
    EXPECT_TRUE(Near(At(page, (std::max(left, 0) + right) / 2, (std::max(top, 0) + bottom) / 2), qRgb(0, 160, 0)));
}

} // namespace
