#pragma once
// The raster prints' fixture: the map bitmap's options answered by the
// test, and the pictures of a PDF as pdfimages lists them.
#include "PrintSupport.h"

#include "print/MapBitmap.h"
#include "print/PrintPage.h"
#include "print/RasterPrint.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

struct TPdfImage {
    int page = 0, width = 0, height = 0, bpc = 0;
    QString color;
};

// The pictures of a PDF as pdfimages lists them.
inline std::vector<TPdfImage> PdfImages(const QString& Pdf)
{
    std::vector<TPdfImage> images;
    const QString out = QString::fromUtf8(RunCommand(QStringLiteral("pdfimages"), {QStringLiteral("-list"), Pdf}));
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList f = lines[i].simplified().split(QLatin1Char(' '));
        if (f.size() < 8)
            continue;
        TPdfImage im;
        im.page = f[0].toInt();
        im.width = f[3].toInt();
        im.height = f[4].toInt();
        im.color = f[5];
        im.bpc = f[7].toInt();
        images.push_back(im);
    }
    return images;
}

class RasterPrintTest : public PrintFixture {
protected:
    void SetUp() override
    {
        PrintFixture::SetUp();
        BitmapPixelFormat = TPixelFormat::pf1bit;
        BitmapMirror = false;
        SetUpAsker();
        Cfg.UsePrinterCalib = false;
    }
    // The options dialog's answers come from the test.
    void SetUpAsker()
    {
        SetBitmapOptionsAsker([this](bool ForPrint, double&, double&) {
            ++asked;
            EXPECT_TRUE(ForPrint);
            BitmapPixelFormat = format;
            BitmapMirror = mirror;
            return answer;
        });
    }
    void TearDown() override
    {
        SetBitmapOptionsAsker(nullptr);
        SetRasterMemoryBudget(-1);
        PrintFixture::TearDown();
    }
    // The print dialog answers OK, then whatever More expects.
    TPrintResult Print(int Type, const std::function<void()>& More = {})
    {
        // "Druk do PDF" asks for its file only, not for a printer.
        if (Type != ptPdf)
            prompt.ExpectPrintDialog(true);
        if (More)
            More();
        return PrintPage(options, Type);
    }
    // Pixels of the page drawn by poppler in colour that are clearly red.
    static int RedPixels(const QImage& Page)
    {
        int n = 0;
        for (int y = 0; y < Page.height(); ++y)
            for (int x = 0; x < Page.width(); ++x) {
                const QRgb c = Page.pixel(x, y);
                n += qRed(c) > 160 && qGreen(c) < 90 && qBlue(c) < 90;
            }
        return n;
    }
    TPrintOptions options;
    TPixelFormat format = TPixelFormat::pf1bit;
    bool mirror = false;
    bool answer = true;
    int asked = 0;
};
