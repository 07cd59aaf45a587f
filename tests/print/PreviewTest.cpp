// The print preview and the page-grid print.
#include "PrintSupport.h"

#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "print/Pri_dlg.h"
#include "print/PrintPreview.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QCheckBox>
#include <QLabel>
#include <QToolButton>
#include <QRadioButton>
#include <cmath>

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

// The page frame erased by the mode change, the options dialog, and the
// raster prints that are not there yet.
class PrintDialogTest : public PrintPreviewTest {
protected:
    void SetUp() override
    {
        PrintPreviewTest::SetUp();
        TPrintDlgServices s;
        s.EnvDialog = [this] {
            ++envShown;
            return envAnswer;
        };
        s.GridBtnDown = [] { return true; };
        dlg = std::make_unique<TPrintDlg>(nullptr, std::move(s));
        dlg->setWindowState(Qt::WindowNoState);
        dlg->resize(1000, 700);
        dlg->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        dlg.reset();
        PrintPreviewTest::TearDown();
    }
    std::unique_ptr<TPrintDlg> dlg;
    int envShown = 0;
    bool envAnswer = true;
};

TEST_F(PrintDialogTest, PrintDialogShowsTheMapWindowAndOptions)
{
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Drukowanie"));
    EXPECT_TRUE(dlg->PageRB->isChecked());
    EXPECT_FALSE(dlg->NumbersCB->isEnabled());
    EXPECT_TRUE(dlg->GridCB->isChecked());
    EXPECT_EQ(dlg->DefaultScaleRB->text(), QStringLiteral("1 : 500"));
    EXPECT_FALSE(dlg->CustomScaleEd->isEnabled());
    EXPECT_EQ(dlg->XEd->text(), QString::asprintf("%.2f", MapViewport->minx));
    dlg->CustomScaleRB->click();
    EXPECT_TRUE(dlg->CustomScaleEd->isEnabled());
    // The page frame goes with the mode change, and a second click on the
    // same mode leaves the picture as it is.
    const QImage withFrame = dlg->Preview().Image();
    dlg->MapRB->click();
    EXPECT_TRUE(dlg->NumbersCB->isEnabled());
    const QImage grid = dlg->Preview().Image();
    EXPECT_NE(grid, withFrame);
    dlg->MapRB->click();
    EXPECT_EQ(dlg->Preview().Image(), grid);
    dlg->PageRB->click();
    EXPECT_FALSE(dlg->NumbersCB->isEnabled());
    // Closing puts the options back.
    dlg->CustomScaleRB->click();
    dlg->reject();
    EXPECT_TRUE(dlg->DefaultScaleRB->isChecked());
    EXPECT_FALSE(dlg->GridCB->isChecked());
}

TEST_F(PrintDialogTest, PrintDialogOptionsButtonRedrawsOnOk)
{
    dlg->EnvBtn->click();
    EXPECT_EQ(envShown, 1);
    envAnswer = false;
    dlg->EnvBtn->click();
    EXPECT_EQ(envShown, 2);
}

// The Print button prints the page at the origin of the edits.
TEST_F(PrintDialogTest, PrintDialogPrintButtonPrintsOnePage)
{
    AddSquare(100, 200, 20);
    dlg->GridCB->setChecked(false);
    dlg->XEd->setText(QStringLiteral("100"));
    dlg->YEd->setText(QStringLiteral("200"));
    dlg->RedrawPreview();
    prompt.ExpectPrintDialog(true);
    dlg->PrintBtn->click();
    EXPECT_EQ(PageCount(), 1);
    const QImage page = Page();
    const QRect box = DarkBox(page);
    EXPECT_NEAR(box.left(), MarginX(), 2);
    EXPECT_NEAR(box.width(), Px(40), 3);
}

// A right drag pans the preview and opens no popup; a right click opens it,
// before the drag and after it.
TEST_F(PrintDialogTest, PreviewPopupOpensAgainAfterRightDragPan)
{
    const QPoint p(200, 200);
    dlg->PrintImgMouseDown(Qt::RightButton, {}, p);
    dlg->PrintImgMouseUp(Qt::RightButton, p);
    EXPECT_TRUE(dlg->FormPopup->isVisible());
    dlg->FormPopup->hide();
    T_Viewport& v = dlg->Preview().PreviewViewport();
    const double miny = v.miny, minx = v.minx;
    dlg->PrintImgMouseDown(Qt::RightButton, {}, p);
    dlg->PrintImgMouseMove(Qt::RightButton, {}, p + QPoint(30, 0));
    EXPECT_TRUE(dlg->DrawingPan);
    dlg->PrintImgMouseUp(Qt::RightButton, p + QPoint(30, 0));
    EXPECT_FALSE(dlg->FormPopup->isVisible());
    EXPECT_NEAR(v.miny, miny - v.v2t(30), 1e-6);
    EXPECT_NEAR(v.minx, minx, 1e-6);
    dlg->PrintImgMouseDown(Qt::RightButton, {}, p);
    dlg->PrintImgMouseUp(Qt::RightButton, p);
    EXPECT_TRUE(dlg->FormPopup->isVisible());
    dlg->FormPopup->hide();
    // A middle drag pans too, and opens no popup.
    dlg->PrintImgMouseDown(Qt::MiddleButton, {}, p);
    dlg->PrintImgMouseMove(Qt::MiddleButton, {}, p + QPoint(0, 20));
    dlg->PrintImgMouseUp(Qt::MiddleButton, p + QPoint(0, 20));
    EXPECT_FALSE(dlg->FormPopup->isVisible());
    dlg->PrintImgMouseDown(Qt::RightButton, {}, p);
    dlg->PrintImgMouseUp(Qt::RightButton, p);
    EXPECT_TRUE(dlg->FormPopup->isVisible());
    dlg->FormPopup->hide();
}

// "Wstaw ramkę zasięgu na mapę" at angle 0: the page rectangle from the
// origin, red, on layer 0; one Undo takes it away.
TEST_F(PrintDialogTest, PreviewInsertFrameIsThePageAndUndoes)
{
    dlg->XEd->setText(QStringLiteral("100"));
    dlg->YEd->setText(QStringLiteral("200"));
    dlg->RedrawPreview();
    const int count = MapObjects->Count();
    dlg->Wstawramkzasigunamap1->trigger();
    ASSERT_EQ(MapObjects->Count(), count + 1);
    auto* frame = dynamic_cast<T_Line*>(MapObjects->GetItems(count));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Color(), TColor(255));
    EXPECT_EQ(frame->LayerNumber, 0u);
    EXPECT_TRUE(MapModified);
    // The page in metres of the ground at 1:500.
    const double v = Printer().height() / double(Printer().logicalDpiY()) * 0.0254 * 500;
    const double u = Printer().width() / double(Printer().logicalDpiX()) * 0.0254 * 500;
    const double expected[5][2] = {{100, 200}, {100, 200 + u}, {100 + v, 200 + u}, {100 + v, 200}, {100, 200}};
    ASSERT_EQ(frame->Count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(frame->GetPoint(i).X, expected[i][0], 0.3) << i;
        EXPECT_NEAR(frame->GetPoint(i).Y, expected[i][1], 0.3) << i;
    }
    prompt.ExpectMessage(QStringLiteral("Min: (100.00 ; 200.00)  Max: ("));
    dlg->Pokawsprzdneprostokta1->trigger();
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), count);
}

// The four "Przesuń" items (Alt+arrows) move the window by a two-hundredth
// of its size, the map sliding towards the arrow; the pan button's quarter
// picks the direction the same way.
TEST_F(PrintDialogTest, PreviewPanItemsAndPanButton)
{
    T_Viewport& v = dlg->Preview().PreviewViewport();
    struct Case {
        QAction* item;
        double dx, dy; // in two-hundredths of the window
    };
    for (const Case& c : {Case{dlg->Wlewo1, 0, 1}, Case{dlg->PrzesuwLewo1, 0, -1}, Case{dlg->PrzesuwLewo2, -1, 0},
                          Case{dlg->PrzesuwLewo3, 1, 0}}) {
        const double minx = v.minx, miny = v.miny, h = v.maxx - v.minx, w = v.maxy - v.miny;
        c.item->trigger();
        EXPECT_NEAR(v.minx, minx + c.dx * h / 200, 1e-6) << c.item->objectName().toStdString();
        EXPECT_NEAR(v.miny, miny + c.dy * w / 200, 1e-6) << c.item->objectName().toStdString();
    }
    EXPECT_EQ(dlg->Wlewo1->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Left));
    // The pan button: its top quarter moves X down, as the upward item.
    const int side = dlg->Spinner->width();
    const double minx = v.minx, h = v.maxx - v.minx;
    dlg->SpinnerMouseDown(side / 2, 1);
    dlg->SpinnerMouseUp();
    EXPECT_EQ(dlg->SpinnerTag, 1);
    EXPECT_NEAR(v.minx, minx - h / 200, 1e-6);
    dlg->SpinnerMouseDown(side - 1, side / 2);
    dlg->SpinnerMouseUp();
    EXPECT_EQ(dlg->SpinnerTag, 2);
    dlg->SpinnerMouseDown(side / 2, side - 1);
    dlg->SpinnerMouseUp();
    EXPECT_EQ(dlg->SpinnerTag, 3);
    dlg->SpinnerMouseDown(1, side / 2);
    dlg->SpinnerMouseUp();
    EXPECT_EQ(dlg->SpinnerTag, 4);
}

// Zooming in and out keeps the page frame's centre in the middle of the
// preview.
TEST_F(PrintDialogTest, PreviewZoomCentresOnThePage)
{
    dlg->XEd->setText(QStringLiteral("100"));
    dlg->YEd->setText(QStringLiteral("200"));
    dlg->RedrawPreview();
    T_Viewport& v = dlg->Preview().PreviewViewport();
    const double e = v.EnlargeFactor;
    dlg->ZoomInSB->click();
    EXPECT_NEAR(v.EnlargeFactor, e / 2, 1e-12);
    const double cx = 100 + dlg->Preview().PageTerrainHeight() / 2, cy = 200 + dlg->Preview().PageTerrainWidth() / 2;
    EXPECT_NEAR((v.minx + v.maxx) / 2, cx, v.v2t(2));
    EXPECT_NEAR((v.miny + v.maxy) / 2, cy, v.v2t(2));
    dlg->ZoomOutSB->click();
    EXPECT_NEAR(v.EnlargeFactor, e, 1e-12);
    dlg->Zoom111->click();
    EXPECT_EQ(v.EnlargeFactor, 1);
}
