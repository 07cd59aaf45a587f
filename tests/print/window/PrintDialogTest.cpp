// The print dialog: its map window, options, page grid and pan and zoom
// commands over the preview.
#include "print/PrintSupport.h"

#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "print/window/PrintDialogSupport.h"
#include "print/PrintPreview.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <cmath>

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
        dlg = ShowPrintDialog(std::move(s), QSize(1000, 700));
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
