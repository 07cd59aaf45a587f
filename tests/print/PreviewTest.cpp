// The print preview and the page-grid print.
#include "PrintSupport.h"

#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "print/PrintPreview.h"

#include <cmath>
#include <memory>
#include <utility>

// The cells tile the preview from its upper-left pixel; the last column
// and row reach past it.
TEST_F(PrintPreviewTest, PageGridCountsCells)
{
    SmallPage();
    options.XText = options.YText = QStringLiteral("0");
    TPrintPreview preview(options);
    struct Case {
        int width, height, columns, rows;
    };
    for (const Case& c : {Case{1000, 700, 4, 2}, Case{900, 480, 4, 2}, Case{899, 479, 3, 1}, Case{1, 1, 1, 1}}) {
        preview.SetSize(c.width, c.height);
        preview.ComputePageGrid();
        EXPECT_EQ(preview.Grid().PagePixelWidth, 300);
        EXPECT_EQ(preview.Grid().PagePixelHeight, 480);
        EXPECT_EQ(preview.Grid().PageColumns, c.columns) << c.width;
        EXPECT_EQ(preview.Grid().PageRows, c.rows) << c.height;
    }
    // Zoomed out twice the page takes half the pixels.
    preview.PreviewViewport().SetWindow(0, 0, 2);
    preview.ComputePageGrid();
    EXPECT_EQ(preview.Grid().PagePixelWidth, 150);
}

// Cell clicks: a click selects one cell, Shift-clicks add, a drag selects
// the block from the start cell, and a drag up or left of it nothing.
TEST_F(PrintPreviewTest, PageGridSelectionByClickDragAndShift)
{
    SmallPage();
    options.PageMode = false;
    options.XText = options.YText = QStringLiteral("0");
    TPrintPreview preview(options);
    preview.SetSize(1000, 1000);
    preview.PreviewViewport().SetWindow(0, 0, 1);
    ASSERT_TRUE(preview.RedrawPreview());
    ASSERT_EQ(preview.Grid().PageColumns, 4);
    preview.LeftDown(350, 100, false); // column 1, row 0
    EXPECT_EQ(preview.SelectedPages(), QStringList{QStringLiteral("1")});
    preview.LeftDown(50, 600, true); // column 0, row 1: cell 4
    preview.LeftDown(350, 100, true);
    EXPECT_EQ(preview.SelectedPages(), (QStringList{QStringLiteral("1"), QStringLiteral("4")}));
    preview.LeftDown(350, 100, false);
    preview.MouseMove(950, 600, true, false); // to column 3, row 1
    EXPECT_EQ(preview.SelectedPages(), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                                    QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")}));
    preview.MouseMove(100, 600, true, false); // left of the start column
    EXPECT_TRUE(preview.SelectedPages().isEmpty());
    // Cells highlighted are inverted; cleared, the picture is as drawn.
    preview.LeftDown(350, 100, false);
    EXPECT_LT(qGray(preview.Image().pixel(400, 200)), 128);
    preview.ClearSelection();
    EXPECT_GT(qGray(preview.Image().pixel(400, 200)), 128);
}

// The frame is grabbed strictly inside its box only; dragging it moves the
// print origin and its edits.
TEST_F(PrintPreviewTest, PreviewFrameDragMovesTheOrigin)
{
    SmallPage();
    options.XText = QStringLiteral("2.00");
    options.YText = QStringLiteral("3.00");
    TPrintPreview preview(options);
    preview.SetSize(800, 800);
    MapViewport->Scale = 500;
    preview.PreviewViewport().SetWindow(0, 0, 1);
    ASSERT_TRUE(preview.RedrawPreview());
    QPolygon frame;
    ASSERT_TRUE(preview.FramePolygon(frame));
    const QRect box = frame.boundingRect();
    // The frame inverts the page area.
    EXPECT_LT(qGray(preview.Image().pixel(box.center())), 128);
    for (const QPoint& edge : {box.topLeft(), QPoint(box.left(), box.center().y()), QPoint(box.center().x(), box.bottom())}) {
        preview.LeftDown(edge.x(), edge.y(), false);
        EXPECT_FALSE(preview.DraggingFrame) << edge.x() << "," << edge.y();
    }
    const QPoint grab = box.topLeft() + QPoint(10, 10);
    preview.LeftDown(grab.x(), grab.y(), false);
    ASSERT_TRUE(preview.DraggingFrame);
    const T_Viewport& v = preview.PreviewViewport();
    EXPECT_TRUE(preview.MouseMove(grab.x() + 20, grab.y() - 40, true, false));
    const double metresPerPixel = v.v2t(1000) / 1000;
    EXPECT_NEAR(PrintOriginY, 3 + 20 * metresPerPixel, metresPerPixel);
    EXPECT_NEAR(PrintOriginX, 2 + 40 * metresPerPixel, metresPerPixel);
    EXPECT_EQ(options.XText, QString::asprintf("%.2f", PrintOriginX));
    EXPECT_EQ(options.YText, QString::asprintf("%.2f", PrintOriginY));
    preview.ButtonUp();
    EXPECT_FALSE(preview.DraggingFrame);
    // A bad rotation draws no frame and says why.
    options.RotationText = QStringLiteral("x");
    prompt.ExpectMessage(BadRealNumberMessage());
    EXPECT_FALSE(preview.DrawPageFrame());
}

// The wheel multiplies the enlargement by 1 + delta / 500 and keeps the
// ground under the cursor.
TEST_F(PrintPreviewTest, PreviewWheelZoomsAboutTheCursor)
{
    options.XText = options.YText = QStringLiteral("0");
    TPrintPreview preview(options);
    preview.SetSize(600, 400);
    T_Viewport& v = preview.PreviewViewport();
    for (bool reversed : {false, true}) {
        Cfg.ZoomDirection = reversed;
        v.SetWindow(1000, 2000, 1);
        const double x = v.v2tx(100), y = v.v2ty(250);
        preview.Wheel(120, 250, 100);
        EXPECT_NEAR(v.EnlargeFactor, reversed ? 0.76 : 1.24, 1e-12);
        EXPECT_NEAR(v.v2tx(100), x, v.v2t(1));
        EXPECT_NEAR(v.v2ty(250), y, v.v2t(1));
    }
}

// "Pokaż wszystko" centres the page on the map; on an empty map the
// origin stays as it was.
TEST_F(PrintPreviewTest, PreviewZoomAllCentresThePage)
{
    SmallPage();
    options.XText = QStringLiteral("12.34");
    options.YText = QStringLiteral("56.78");
    TPrintPreview preview(options);
    preview.SetSize(600, 400);
    preview.ZoomAll();
    EXPECT_EQ(options.XText, QStringLiteral("12.34"));
    EXPECT_EQ(options.YText, QStringLiteral("56.78"));
    AddSquare(1000, 2000, 100);
    preview.ZoomAll();
    const double v = preview.PageTerrainHeight(), u = preview.PageTerrainWidth();
    EXPECT_NEAR(options.XText.toDouble(), 1050 - v / 2, 0.01);
    EXPECT_NEAR(options.YText.toDouble(), 2050 - u / 2, 0.01);
    EXPECT_NEAR(PrintOriginX, 1050 - v / 2, 0.01);
}

namespace {

// A square whose side in metres tells the cell it marks, at the centre of
// the ground of the cell in column Col and row Row, with a label beside it
// when one is given.
void MarkCell(TPrintPreview& Preview, int Col, int Row, double Side, const QString& Label = QString())
{
    const TPageGrid& g = Preview.Grid();
    const T_Viewport& v = Preview.PreviewViewport();
    const double x = v.v2tx(int((Row + 0.5) * g.PagePixelHeight));
    const double y = v.v2ty(int((Col + 0.5) * g.PagePixelWidth));
    AddSquare(x - Side / 2, y - Side / 2, Side);
    if (!Label.isEmpty()) {
        TFont font;
        font.Name = QStringLiteral("DejaVu Sans");
        font.Size = 10;
        MapObjects->Add(new T_Text(x + 20, y - 10, 0, 0, font, Label, 0, clBlack));
    }
}

} // namespace

class PageGridTest : public PrintPreviewTest {
protected:
    // The preview of a grid of cells at 1:500, one page per cell.
    std::unique_ptr<TPrintPreview> Grid(int Width, int Height)
    {
        SmallPage();
        options.PageMode = false;
        options.XText = options.YText = QStringLiteral("0");
        MapViewport->Scale = 500;
        auto preview = std::make_unique<TPrintPreview>(options);
        preview->SetSize(Width, Height);
        preview->PreviewViewport().SetWindow(0, 0, 1);
        EXPECT_TRUE(preview->RedrawPreview());
        return preview;
    }
    // The side of the printed mark in metres of the ground at 1:500, and
    // whether it lies in the middle of the page.
    double MarkOnPage(int Number, bool& Centred)
    {
        const QImage page = Page(Number);
        const QRect box = DarkBox(page);
        Centred = !box.isNull() && std::abs(box.center().x() - page.width() / 2) <= 4
                  && std::abs(box.center().y() - page.height() / 2) <= 4;
        return box.isNull() ? 0 : box.width() / Px(1) * 0.5;
    }
};

// Selected cells print in the list's text order: 10 before 2.
TEST_F(PageGridTest, PageGridSelectionPrintsInTextOrder)
{
    auto preview = Grid(1000, 1000);
    ASSERT_EQ(preview->Grid().PageColumns, 4);
    ASSERT_EQ(preview->Grid().PageRows, 3);
    MarkCell(*preview, 2, 0, 3, QStringLiteral("CellTwo"));  // cell 2
    MarkCell(*preview, 2, 2, 11, QStringLiteral("CellTen")); // cell 10
    MarkCell(*preview, 0, 1, 5, QStringLiteral("CellFour")); // cell 4, not chosen
    preview->LeftDown(2 * 300 + 10, 10, false);
    preview->LeftDown(2 * 300 + 10, 2 * 480 + 10, true);
    ASSERT_EQ(preview->SelectedPages(), (QStringList{QStringLiteral("10"), QStringLiteral("2")}));
    prompt.ExpectPrintDialog(true);
    ASSERT_EQ(PrintPageGrid(options, preview->Grid(), preview->PreviewViewport(), preview->SelectedPages()),
              TPrintResult::Printed);
    ASSERT_EQ(prompt.PrintRequests().size(), 1u);
    const TPrintRequest& offered = prompt.PrintRequests()[0];
    EXPECT_TRUE(offered.PageNumbers);
    EXPECT_TRUE(offered.Selection);
    EXPECT_EQ(offered.MaxPage, 12);
    EXPECT_EQ(offered.PrintRange, TPrintRequest::Range::Selection);
    EXPECT_EQ(PageCount(), 2);
    EXPECT_TRUE(PdfText(1).contains(QStringLiteral("CellTen")));
    EXPECT_TRUE(PdfText(2).contains(QStringLiteral("CellTwo")));
    EXPECT_FALSE(PdfText().contains(QStringLiteral("CellFour")));
    // The marks are measured without their labels.
    MapObjects->RemoveList();
    MarkCell(*preview, 2, 0, 3);
    MarkCell(*preview, 2, 2, 11);
    prompt.ExpectPrintDialog(true);
    ASSERT_EQ(PrintPageGrid(options, preview->Grid(), preview->PreviewViewport(), preview->SelectedPages()),
              TPrintResult::Printed);
    bool centred = false;
    EXPECT_NEAR(MarkOnPage(1, centred), 11, 0.3);
    EXPECT_TRUE(centred);
    EXPECT_NEAR(MarkOnPage(2, centred), 3, 0.3);
    EXPECT_TRUE(centred);
}

// A page number n is row n div columns, column n mod columns: with three
// columns the page shown as 8 (cell 7) is row 2, column 1.
TEST_F(PageGridTest, PageGridPageNumberToRowAndColumn)
{
    auto preview = Grid(899, 1000);
    ASSERT_EQ(preview->Grid().PageColumns, 3);
    MarkCell(*preview, 1, 2, 7);
    MarkCell(*preview, 2, 1, 4);
    prompt.ExpectPrintDialog(true, [](TPrintRequest& r) {
        r.PrintRange = TPrintRequest::Range::Pages;
        r.FromPage = r.ToPage = 8;
    });
    ASSERT_EQ(PrintPageGrid(options, preview->Grid(), preview->PreviewViewport(), {}), TPrintResult::Printed);
    EXPECT_EQ(prompt.PrintRequests().at(0).PrintRange, TPrintRequest::Range::All);
    EXPECT_EQ(PageCount(), 1);
    bool centred = false;
    EXPECT_NEAR(MarkOnPage(1, centred), 7, 0.3);
    EXPECT_TRUE(centred);
}

// All pages: every cell, row by row, in one document on a file printer;
// Cancel prints nothing.
TEST_F(PageGridTest, PageGridAllPagesInOneDocument)
{
    auto preview = Grid(700, 600);
    const int cells = preview->Grid().PageRows * preview->Grid().PageColumns;
    ASSERT_EQ(cells, 6);
    MarkCell(*preview, 1, 0, 2);
    MarkCell(*preview, 0, 1, 6);
    prompt.ExpectPrintDialog(false);
    EXPECT_EQ(PrintPageGrid(options, preview->Grid(), preview->PreviewViewport(), {}), TPrintResult::Cancelled);
    EXPECT_FALSE(QFile::exists(pdf));
    options.Corners = true;
    prompt.ExpectPrintDialog(true);
    ASSERT_EQ(PrintPageGrid(options, preview->Grid(), preview->PreviewViewport(), {}), TPrintResult::Printed);
    EXPECT_EQ(PageCount(), cells);
    // Page 2 is row 0, column 1; page 4 row 1, column 0. Corner marks are
    // on every page, so the mark is measured inside them.
    for (auto [number, side] : {std::pair{2, 2.0}, std::pair{4, 6.0}}) {
        const QImage page = Page(number);
        const QRect box = DarkBox(page, page.rect().adjusted(40, 40, -40, -40));
        EXPECT_NEAR(box.width() / Px(1) * 0.5, side, 0.3) << number;
    }
}
