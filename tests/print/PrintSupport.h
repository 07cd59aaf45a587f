#pragma once
// Helpers of the print tests: the printer writing an A4 PDF with fixed
// margins, a scripted prompt, maps made of squares, and the printed pages
// read back through poppler's pdftoppm, pdfinfo and pdftotext.
#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/render/View.h"
#include "platform/UserPrompt.h"
#include "print/PrintPage.h"
#include "print/Printer.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPrinter>
#include <QTemporaryDir>
#include <memory>

// Writes Bytes as the whole of File.
inline void WriteAll(const QString& File, const QByteArray& Bytes)
{
    QFile f(File);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Bytes);
}

// A closed square (side in metres) with its lower-left corner at (X, Y),
// added to the map.
inline T_Line* AddSquare(double X, double Y, double Side, TColor Color = clBlack)
{
    auto* line = new T_Line(X, Y, 0, Color, 0, 0);
    line->AddPoint(X, Y);
    line->AddPoint(X, Y + Side);
    line->AddPoint(X + Side, Y + Side);
    line->AddPoint(X + Side, Y);
    line->AddPoint(X, Y);
    MapObjects->Add(line);
    return line;
}

class PrintFixture : public GlobalStateTest {
protected:
    void SetUp() override
    {
        GlobalStateTest::SetUp();
        // Pages at 600 dpi are read whole.
        QImageReader::setAllocationLimit(1024);
        InstallPrinting();
        scoped = std::make_unique<ScopedPrompt>(prompt);
        pdf = dir.filePath(QStringLiteral("out.pdf"));
        SetUpPrinter(300, false);
        PrintOriginX = PrintOriginY = 0;
    }
    void TearDown() override
    {
        EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
        scoped.reset();
        FreePrinter();
        DocumentHooks() = TDocumentHooks{};
        GlobalStateTest::TearDown();
    }

    // A4 with 10 mm margins on every side, printing into pdf.
    void SetUpPrinter(int Dpi, bool Landscape, const QString& File = QString())
    {
        QPrinter& p = Printer();
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(File.isEmpty() ? pdf : File);
        p.setResolution(Dpi);
        p.setPageSize(QPageSize(QPageSize::A4));
        p.setPageOrientation(Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        p.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        dpi = Dpi;
    }

    // The page of the PDF as poppler draws it at Dpi (null when missing).
    QImage Page(int Number = 1, int Dpi = 0, bool Gray = true) const
    {
        const QString prefix = dir.filePath(QStringLiteral("page"));
        QStringList args{QStringLiteral("-r"), QString::number(Dpi ? Dpi : dpi), QStringLiteral("-f"),
                         QString::number(Number), QStringLiteral("-l"), QString::number(Number),
                         QStringLiteral("-singlefile")};
        if (Gray)
            args << QStringLiteral("-gray");
        args << pdf << prefix;
        int code = -1;
        RunCommand(QStringLiteral("pdftoppm"), args, QByteArray(), &code);
        if (code != 0)
            return QImage();
        QImage image(prefix + (Gray ? QStringLiteral(".pgm") : QStringLiteral(".ppm")));
        QFile::remove(prefix + (Gray ? QStringLiteral(".pgm") : QStringLiteral(".ppm")));
        return image;
    }

    // The box of the dark pixels (below 128 in grey).
    static QRect DarkBox(const QImage& Image, const QRect& Within = QRect())
    {
        const QRect area = Within.isNull() ? Image.rect() : Within.intersected(Image.rect());
        int minX = INT_MAX, minY = INT_MAX, maxX = -1, maxY = -1;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(Image.pixel(x, y)) < 128) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
        return maxX < 0 ? QRect() : QRect(QPoint(minX, minY), QPoint(maxX, maxY));
    }

    // Where the printable area begins on the page, in pixels at the
    // test's resolution (the PDF places it on whole points).
    double MarginX() const { return Printer().pageLayout().paintRectPoints().left() / 72.0 * dpi; }
    double MarginY() const { return Printer().pageLayout().paintRectPoints().top() / 72.0 * dpi; }

    // Millimetres of paper to pixels of the page at the test's resolution.
    double Px(double Mm) const { return Mm / 25.4 * dpi; }

    QString PdfInfo(const QString& Field) const
    {
        const QString out = QString::fromUtf8(RunCommand(QStringLiteral("pdfinfo"), {pdf}));
        for (const QString& line : out.split(QLatin1Char('\n')))
            if (line.startsWith(Field + QLatin1Char(':')))
                return line.mid(Field.size() + 1).trimmed();
        return QString();
    }
    int PageCount() const { return PdfInfo(QStringLiteral("Pages")).toInt(); }
    // The text of one page (0: all), as pdftotext lays it out.
    QString PdfText(int Number = 0) const
    {
        QStringList args{QStringLiteral("-layout")};
        if (Number > 0)
            args << QStringLiteral("-f") << QString::number(Number) << QStringLiteral("-l") << QString::number(Number);
        args << pdf << QStringLiteral("-");
        return QString::fromUtf8(RunCommand(QStringLiteral("pdftotext"), args));
    }

    ScriptedPrompt prompt;
    std::unique_ptr<ScopedPrompt> scoped;
    QTemporaryDir dir;
    QString pdf;
    int dpi = 300;
};

// The print preview's tests.
class PrintPreviewTest : public PrintFixture {
protected:
    void SetUp() override
    {
        PrintFixture::SetUp();
        // The screen of the tests: 96 pixels per inch.
        MapViewport->PixelSizeX = MapViewport->PixelSizeY = 0.0254 / 96;
    }
    // A page whose printable area is 300 x 480 preview pixels at 1:1
    // (3.125 x 5 inches, no margins).
    void SmallPage()
    {
        QPrinter& p = Printer();
        p.setPageSize(QPageSize(QSizeF(3.125, 5), QPageSize::Inch));
        p.setPageOrientation(QPageLayout::Portrait);
        p.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    }
    TPrintOptions options;
};
