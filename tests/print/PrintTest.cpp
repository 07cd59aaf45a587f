// The one-page vector print, measured on the PDF the printer writes.
#include "PrintSupport.h"
#include "platform/NearlyFullDisk.h"

#include "document/io/Storage.h"
#include "document/Tundo.h"
#include "print/PrintPreview.h"
#include "print/RasterPrint.h"
#include "raster/Bitmap.h"
#include "raster/TBmap.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

namespace {

TPrintOptions Options()
{
    return TPrintOptions{};
}

} // namespace

class PrintPageTest : public PrintFixture {};

// A 20 m square at 1:500 prints 40 mm wide and high, its lower-left corner
// on the printable area's lower-left corner; at 1:1000 half that.
TEST_F(PrintPageTest, PrintSquareAtScaleFromTheOrigin)
{
    struct Case {
        int dpi;
        const char* scale; // nullptr: the map's 1:500
        double mm;
    };
    for (const Case& c : {Case{300, nullptr, 40}, Case{600, nullptr, 40}, Case{300, "1000", 20}, Case{600, "1000", 20}}) {
        SCOPED_TRACE(c.dpi);
        SCOPED_TRACE(c.scale ? c.scale : "map");
        MapObjects->RemoveList();
        QFile::remove(pdf);
        SetUpPrinter(c.dpi, false);
        AddSquare(5000, 7000, 20);
        PrintOriginX = 5000;
        PrintOriginY = 7000;
        TPrintOptions o = Options();
        if (c.scale) {
            o.CustomScale = true;
            o.CustomScaleText = QString::fromLatin1(c.scale);
        }
        prompt.ExpectPrintDialog(true);
        ASSERT_EQ(PrintPage(o), TPrintResult::Printed);
        const QImage page = Page();
        ASSERT_FALSE(page.isNull());
        const QRect box = DarkBox(page);
        ASSERT_FALSE(box.isNull());
        const double size = Px(c.mm);
        EXPECT_NEAR(box.width(), size, 3);
        EXPECT_NEAR(box.height(), size, 3);
        EXPECT_NEAR(box.left(), MarginX(), 2);
        EXPECT_NEAR(box.bottom(), MarginY() + Printer().height(), 3);
    }
}

// Calibration stretches the axes: landscape takes PrinterCalibX for the
// vertical axis and PrinterCalibY for the horizontal, portrait the other
// way round; without calibration both stay 1.
TEST_F(PrintPageTest, PrintCalibrationFollowsOrientation)
{
    struct Case {
        bool landscape;
        bool use;
        double width, height; // percent of 100 mm
    };
    for (const Case& c : {Case{true, true, 99, 101}, Case{false, true, 101, 99}, Case{true, false, 100, 100},
                          Case{false, false, 100, 100}}) {
        SCOPED_TRACE(testing::Message() << "landscape " << c.landscape << " calibrated " << c.use);
        MapObjects->RemoveList();
        SetUpPrinter(300, c.landscape);
        Cfg.UsePrinterCalib = c.use;
        Cfg.PrinterCalibX = 1.01;
        Cfg.PrinterCalibY = 0.99;
        AddSquare(0, 0, 50);
        PrintOriginX = PrintOriginY = -1;
        prompt.ExpectPrintDialog(true);
        ASSERT_EQ(PrintPage(Options()), TPrintResult::Printed);
        const QRect box = DarkBox(Page());
        EXPECT_NEAR(box.width(), Px(c.width), 2.5);
        EXPECT_NEAR(box.height(), Px(c.height), 2.5);
    }
}

TEST_F(PrintPageTest, PrintCalibrationZeroBecomesOneEvenOnCancel)
{
    Cfg.PrinterCalibX = 0;
    Cfg.PrinterCalibY = -2;
    prompt.ExpectPrintDialog(false);
    EXPECT_EQ(PrintPage(Options()), TPrintResult::Cancelled);
    EXPECT_EQ(Cfg.PrinterCalibX, 1);
    EXPECT_EQ(Cfg.PrinterCalibY, 1);
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_FALSE(PrinterPrinting());
}

// A custom scale that is no natural number is refused after the print
// dialog, and no page is written.
TEST_F(PrintPageTest, PrintRefusesScaleThatIsNoNaturalNumber)
{
    AddSquare(0, 0, 10);
    for (const char* text : {"500 ", "5e2", "-1", "0", "", " 500", "5,0"}) {
        SCOPED_TRACE(text);
        TPrintOptions o = Options();
        o.CustomScale = true;
        o.CustomScaleText = QString::fromLatin1(text);
        prompt.ExpectPrintDialog(true).ExpectMessage(NaturalNumberMessage);
        EXPECT_EQ(PrintPage(o), TPrintResult::BadScale);
        EXPECT_FALSE(QFileInfo::exists(pdf));
    }
    TPrintOptions o = Options();
    o.CustomScale = true;
    o.CustomScaleText = QStringLiteral("500");
    prompt.ExpectPrintDialog(true);
    EXPECT_EQ(PrintPage(o), TPrintResult::Printed);
    EXPECT_TRUE(QFileInfo::exists(pdf));
}

// A rotation that is no number is told before the job starts: nothing is
// printed and no job is left open.
TEST_F(PrintPageTest, PrintRefusesRotationThatIsNoNumber)
{
    SeparatorGuard comma(QLatin1Char(','));
    AddSquare(0, 0, 10);
    TPrintOptions o = Options();
    o.RotationText = QStringLiteral("5x");
    prompt.ExpectPrintDialog(true).ExpectMessage(BadRealNumberMessage());
    EXPECT_EQ(PrintPage(o), TPrintResult::BadRotation);
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_FALSE(PrinterPrinting());
    o.RotationText = QStringLiteral("12,5");
    prompt.ExpectPrintDialog(true);
    EXPECT_EQ(PrintPage(o), TPrintResult::Printed);
}

// The job's title and the map file's name in the upper-left corner, in the
// symbol-number font, Polish letters included.
TEST_F(PrintPageTest, PrintTitleAndFileNameAtUpperLeft)
{
    AddSquare(0, 0, 10);
    MapFileName = dir.filePath(QStringLiteral("Działka_żółć.tvd"));
    Cfg.SymbolNumberFont.Size = 10;
    TPrintOptions o = Options();
    o.Path = true;
    prompt.ExpectPrintDialog(true);
    ASSERT_EQ(PrintPage(o), TPrintResult::Printed);
    EXPECT_EQ(PdfInfo(QStringLiteral("Title")), QStringLiteral("Tervanda"));
    EXPECT_TRUE(PdfText().contains(QStringLiteral("Działka_żółć.tvd")));
    // The word's box, in points: at the margin's corner.
    const QString html = QString::fromUtf8(
        RunCommand(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
    const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    const auto m = word.match(html);
    ASSERT_TRUE(m.hasMatch()) << html.toStdString();
    EXPECT_TRUE(m.captured(3).endsWith(QStringLiteral("Działka_żółć.tvd"))) << m.captured(3).toStdString();
    const QRectF paint = Printer().pageLayout().paintRectPoints();
    EXPECT_NEAR(m.captured(1).toDouble(), paint.left(), 2);
    EXPECT_NEAR(m.captured(2).toDouble(), paint.top(), 3);
}

// Corner marks: arms of 31 printer pixels at the corners of the printable
// area, whatever the resolution.
TEST_F(PrintPageTest, PrintCornerMarksAre31PrinterPixels)
{
    for (int d : {300, 600}) {
        SCOPED_TRACE(d);
        SetUpPrinter(d, false);
        TPrintOptions o = Options();
        o.Corners = true;
        prompt.ExpectPrintDialog(true);
        ASSERT_EQ(PrintPage(o), TPrintResult::Printed);
        const QImage page = Page();
        const int m = int(std::lround(MarginX()));
        const QRect tl = DarkBox(page, QRect(m - 5, m - 5, 80, 80));
        ASSERT_FALSE(tl.isNull());
        EXPECT_NEAR(tl.left(), MarginX() + 1, 1.5);
        EXPECT_NEAR(tl.top(), MarginY() + 1, 1.5);
        EXPECT_NEAR(tl.right() - tl.left(), 31, 1);
        EXPECT_NEAR(tl.bottom() - tl.top(), 31, 1.5);
        const int right = m + Printer().width() - 1, bottom = int(std::lround(MarginY())) + Printer().height() - 1;
        const QRect br = DarkBox(page, QRect(right - 75, bottom - 75, 80, 80));
        ASSERT_FALSE(br.isNull());
        EXPECT_NEAR(br.right(), right, 1.5);
        EXPECT_NEAR(br.bottom(), bottom, 1.5);
        EXPECT_NEAR(br.right() - br.left(), 31, 1);
        // Nothing else on the page.
        const QRect all = DarkBox(page);
        EXPECT_EQ(all.left(), tl.left());
        EXPECT_EQ(all.bottom(), br.bottom());
    }
}

// The black-and-white print has no coloured pixel; the colour print has.
TEST_F(PrintPageTest, PrintMonoHasNoColouredPixel)
{
    auto* line = AddSquare(0, 0, 20, TColor(0x0000FF));
    line->Width = 10;
    PrintOriginX = PrintOriginY = -5;
    auto coloured = [this] {
        const QImage page = Page(1, 100, false);
        int n = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QRgb p = page.pixel(x, y);
                if (std::abs(qRed(p) - qGreen(p)) > 16 || std::abs(qGreen(p) - qBlue(p)) > 16)
                    ++n;
            }
        return n;
    };
    Cfg.mono = false;
    prompt.ExpectPrintDialog(true);
    ASSERT_EQ(PrintPage(Options()), TPrintResult::Printed);
    EXPECT_GT(coloured(), 100);
    Cfg.mono = true;
    prompt.ExpectPrintDialog(true);
    ASSERT_EQ(PrintPage(Options()), TPrintResult::Printed);
    EXPECT_EQ(coloured(), 0);
    EXPECT_FALSE(DarkBox(Page()).isNull());
}

namespace {

T_BitMap* AddRaster(double X, double Y)
{
    auto* bitmap = new TBitmap;
    bitmap->Create(4, 4, 24);
    auto* raster = new T_BitMap(X, Y, 1, 1, bitmap, 0, clWhite);
    MapObjects->Add(raster);
    return raster;
}

} // namespace

// Rasters are not turned with the map: a rotated print asks once, before
// the job; No prints nothing.
TEST_F(PrintPageTest, PrintRotatedWithRastersAsksOnceBeforeTheJob)
{
    AddSquare(0, 0, 10);
    AddRaster(10000, 10000);
    AddRaster(20000, 20000);
    TPrintOptions o = Options();
    o.RotationText = QStringLiteral("50");
    prompt.ExpectPrintDialog(true).ExpectYesNo(QStringLiteral("Rastrów ani wstawek OLE"), false);
    EXPECT_EQ(PrintPage(o), TPrintResult::Cancelled);
    EXPECT_FALSE(QFileInfo::exists(pdf));
    prompt.ExpectPrintDialog(true).ExpectYesNo(QStringLiteral("Rastrów ani wstawek OLE"), true);
    EXPECT_EQ(PrintPage(o), TPrintResult::Printed);
    EXPECT_TRUE(QFileInfo::exists(pdf));
    // Unturned, nothing is asked.
    o.RotationText.clear();
    prompt.ExpectPrintDialog(true);
    EXPECT_EQ(PrintPage(o), TPrintResult::Printed);
    EXPECT_TRUE(prompt.Done());
}

// A rotated print turns a copy: the map writes the same bytes and the undo
// list is as it was.
TEST_F(PrintPageTest, PrintRotatedLeavesMapAndUndoAlone)
{
    AddSquare(0, 0, 10);
    AddSquare(30, 40, 5);
    const QString before = dir.filePath(QStringLiteral("before.tvd"));
    const QString after = dir.filePath(QStringLiteral("after.tvd"));
    ASSERT_TRUE(SaveMapFile(before, MapFileVersion));
    const std::size_t undo = UndoList->List.size();
    const unsigned level = UndoList->UndoLevel;
    const bool modified = MapModified;
    TPrintOptions o = Options();
    o.RotationText = QStringLiteral("50");
    prompt.ExpectPrintDialog(true);
    ASSERT_EQ(PrintPage(o), TPrintResult::Printed);
    ASSERT_TRUE(SaveMapFile(after, MapFileVersion));
    QFile a(before), b(after);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
    EXPECT_EQ(UndoList->List.size(), undo);
    EXPECT_EQ(UndoList->UndoLevel, level);
    EXPECT_EQ(MapModified, modified);
}

// At 50 grads the page printed, the frame the preview draws and the frame
// inserted on the map cover the same ground: marks placed a tenth of the
// way in from the inserted frame's corners land a tenth of the way in from
// the printed page's corners.
TEST_F(PrintPageTest, PrintRotatedCornersAgreeWithPreviewAndFrame)
{
    PrintOriginX = 5000;
    PrintOriginY = 7000;
    TPrintOptions o = Options();
    o.RotationText = QStringLiteral("50");
    o.XText = QStringLiteral("5000");
    o.YText = QStringLiteral("7000");
    TPrintPreview preview(o);
    preview.SetSize(800, 800);
    MapViewport->Scale = 500;
    preview.PreviewViewport().Scale = 500;
    preview.PreviewViewport().SetWindow(4900, 6900, 1);
    preview.ComputePageGrid();
    std::unique_ptr<T_Line> frame = preview.RangeFrame();
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->Count(), 5);
    QPolygon polygon;
    ASSERT_TRUE(preview.FramePolygon(polygon));
    const T_Real_Point c0 = frame->GetPoint(0), c2 = frame->GetPoint(2);
    const double cx = (c0.X + c2.X) / 2, cy = (c0.Y + c2.Y) / 2;
    std::vector<QPointF> marks;
    for (int i = 0; i < 4; ++i) {
        const T_Real_Point c = frame->GetPoint(i);
        // The preview's corner is the frame's corner on the preview.
        const T_Viewport& pv = preview.PreviewViewport();
        EXPECT_NEAR(polygon[i].x(), pv.t2vy(c.Y), 1);
        EXPECT_NEAR(polygon[i].y(), pv.t2vx(c.X), 1);
        const double mx = c.X + 0.1 * (cx - c.X), my = c.Y + 0.1 * (cy - c.Y);
        AddSquare(mx - 0.5, my - 0.5, 1);
        marks.push_back(QPointF(my, mx));
    }
    prompt.ExpectPrintDialog(true);
    ASSERT_EQ(PrintPage(o), TPrintResult::Printed);
    const QImage page = Page();
    const double mx = MarginX(), my = MarginY(), W = Printer().width(), H = Printer().height();
    // Page corners in the order of the frame: lower-left, lower-right,
    // upper-right, upper-left.
    const QPointF corners[4] = {{mx, my + H}, {mx + W, my + H}, {mx + W, my}, {mx, my}};
    const QPointF centre(mx + W / 2, my + H / 2);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QPointF expected = corners[i] + 0.1 * (centre - corners[i]);
        const QRect box = DarkBox(page, QRect(int(expected.x()) - 30, int(expected.y()) - 30, 60, 60));
        ASSERT_FALSE(box.isNull());
        EXPECT_NEAR(box.center().x(), expected.x(), 3);
        EXPECT_NEAR(box.center().y(), expected.y(), 3);
    }
}

// The tool runs the dialog's print: one A4 page, or the cells of the page
// grid it reports.
TEST_F(PrintPageTest, PrintThroughTvdtool)
{
    const QString tool = BinaryPath(QStringLiteral("bin/tvdtool"));
    const QString map = BinaryPath(QStringLiteral("bin/MAPY/sample.tvd"));
    int code = -1;
    RunCommand(tool, {QStringLiteral("print"), map, pdf, QStringLiteral("--dpi"), QStringLiteral("300"),
                      QStringLiteral("--name"), QStringLiteral("--corners"), QStringLiteral("--rotation"),
                      QStringLiteral("50")},
               QByteArray(), &code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(PageCount(), 1);
    EXPECT_TRUE(PdfInfo(QStringLiteral("Page size")).contains(QStringLiteral("A4")));
    EXPECT_EQ(PdfInfo(QStringLiteral("Title")), QStringLiteral("Tervanda"));
    EXPECT_TRUE(PdfText().contains(QStringLiteral("sample.tvd")));
    const QString grid = QString::fromUtf8(RunCommand(
        tool, {QStringLiteral("print"), map, pdf, QStringLiteral("--scale"), QStringLiteral("250"),
               QStringLiteral("--page-grid"), QStringLiteral("--pages"), QStringLiteral("all")},
        QByteArray(), &code));
    ASSERT_EQ(code, 0);
    const QRegularExpression counts(QStringLiteral("(\\d+) rows x (\\d+) columns"));
    const auto m = counts.match(grid);
    ASSERT_TRUE(m.hasMatch()) << grid.toStdString();
    EXPECT_GT(m.captured(1).toInt() * m.captured(2).toInt(), 1);
    EXPECT_EQ(PageCount(), m.captured(1).toInt() * m.captured(2).toInt());
    RunCommand(tool, {QStringLiteral("print"), map, pdf, QStringLiteral("--scale"), QStringLiteral("250"),
                      QStringLiteral("--page-grid"), QStringLiteral("--pages"), QStringLiteral("2,1")},
               QByteArray(), &code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(PageCount(), 2);
    // A refused scale writes nothing.
    QFile::remove(pdf);
    RunCommand(tool, {QStringLiteral("print"), map, pdf, QStringLiteral("--scale"), QStringLiteral("5e2")},
               QByteArray(), &code);
    EXPECT_NE(code, 0);
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

// A print into a file the program may not write (read-only, as root too)
// is refused before the job: the old file stays and the user is told. The
// same for the dialog's "print to file" and the PDF print type.
TEST_F(PrintPageTest, PrintAtomicRefusesAReadOnlyFile)
{
    AddSquare(0, 0, 20);
    const QByteArray old("%PDF-1.4 stary plik\n");
    ASSERT_TRUE(fulldisk::WriteAll(pdf, old));
    ASSERT_TRUE(QFile::setPermissions(pdf, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    prompt.ExpectPrintDialog(true).ExpectMessage(QStringLiteral("Nie można zapisać pliku ") + pdf);
    EXPECT_EQ(PrintPage(Options(), ptVector), TPrintResult::Failed);
    prompt.ExpectSaveFile(pdf).ExpectMessage(QStringLiteral("Nie można zapisać pliku ") + pdf);
    EXPECT_EQ(PrintPage(Options(), ptPdf), TPrintResult::Failed);
    EXPECT_TRUE(prompt.Done());
    EXPECT_EQ(fulldisk::ReadAll(pdf), old);
    EXPECT_TRUE(fulldisk::Temporaries(dir.path()).isEmpty());
    QFile::setPermissions(pdf, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Writable again, the same print replaces it with a whole PDF.
    prompt.ExpectPrintDialog(true);
    ASSERT_EQ(PrintPage(Options(), ptVector), TPrintResult::Printed);
    EXPECT_EQ(PageCount(), 1);
}

namespace {

// The tool's print and render on a nearly full disk: every case fails with
// a message and leaves the old file byte for byte, whether the disk is
// full from the start or fills during the last pages of the file.
int FullDiskCases(const QString& Dir, const QStringList& Verb, const QString& Target, qint64 Size)
{
    return fulldisk::InChild(Dir, [&](const fulldisk::Disk& d) {
        int failures = 0;
        const QByteArray old("stary plik, bajt w bajt\n");
        if (!fulldisk::WriteAll(Target, old))
            return 90;
        const qint64 late = d.mounted ? (Size + 4095) / 4096 * 4096 - 4096 - 1 : Size - 600;
        for (const qint64 room : {qint64(500), late / 2, late}) {
            if (!d.LeaveRoom(room))
                return 91;
            QByteArray errors;
            const int code = fulldisk::RunProgram(BinaryPath(QStringLiteral("bin/tvdtool")), Verb, &errors);
            const bool told = errors.contains("tvdtool: cannot write " + QFile::encodeName(Target) + ": ")
                || errors.contains("Nie można zapisać pliku " + QFile::encodeName(Target) + ": ");
            if (code != 1 || !told || errors.trimmed().endsWith(':') || fulldisk::ReadAll(Target) != old
                || !fulldisk::Temporaries(d.dir).isEmpty()) {
                std::fprintf(stderr, "failed at room %lld: code %d, %s\n", static_cast<long long>(room), code,
                             errors.constData());
                ++failures;
            }
        }
        return failures;
    });
}

} // namespace

TEST_F(PrintPageTest, PrintAtomicKeepsTheOldPdfOnAFullDisk)
{
    const QString map = BinaryPath(QStringLiteral("bin/MAPY/sample.tvd"));
    for (const char* type : {"vector", "raster", "pdf"}) {
        const QStringList options{QStringLiteral("--dpi"), QStringLiteral("150"), QStringLiteral("--type"),
                                  QLatin1String(type), QStringLiteral("--name")};
        int code = -1;
        RunCommand(BinaryPath(QStringLiteral("bin/tvdtool")), QStringList{QStringLiteral("print"), map, pdf} + options,
                   QByteArray(), &code);
        ASSERT_EQ(code, 0) << type;
        EXPECT_EQ(PageCount(), 1) << type;
        const qint64 size = QFileInfo(pdf).size();
        QTemporaryDir disk;
        const QString target = QDir(disk.path()).filePath(QStringLiteral("wydruk.pdf"));
        EXPECT_EQ(FullDiskCases(disk.path(), QStringList{QStringLiteral("print"), map, target} + options, target, size),
                  0)
            << type;
    }
}

TEST_F(PrintPageTest, RenderAtomicKeepsTheOldPngOnAFullDiskOrReadOnly)
{
    const QString map = BinaryPath(QStringLiteral("bin/MAPY/sample.tvd"));
    const QString png = dir.filePath(QStringLiteral("map.png"));
    const QStringList size{QStringLiteral("--size"), QStringLiteral("1500x1200")};
    int code = -1;
    RunCommand(BinaryPath(QStringLiteral("bin/tvdtool")), QStringList{QStringLiteral("render"), map, png} + size,
               QByteArray(), &code);
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(QImage(png).size() == QSize(1500, 1200));
    const qint64 bytes = QFileInfo(png).size();
    QTemporaryDir disk;
    const QString target = QDir(disk.path()).filePath(QStringLiteral("mapa.png"));
    EXPECT_EQ(FullDiskCases(disk.path(), QStringList{QStringLiteral("render"), map, target} + size, target, bytes), 0);

    // A read-only picture is not replaced, by root either.
    const QByteArray old = fulldisk::ReadAll(png);
    ASSERT_TRUE(QFile::setPermissions(png, QFileDevice::ReadOwner));
    const QByteArray errors = RunCommand(QStringLiteral("sh"),
                                         {QStringLiteral("-c"), QStringLiteral("\"$0\" render \"$1\" \"$2\" 2>&1 >/dev/null"),
                                          BinaryPath(QStringLiteral("bin/tvdtool")), map, png},
                                         QByteArray(), &code);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(errors.contains("cannot write")) << errors.constData();
    EXPECT_EQ(fulldisk::ReadAll(png), old);
    QFile::setPermissions(png, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
