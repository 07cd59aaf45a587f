// The options dialog of the map bitmaps and the print dialog's raster
// print buttons.
#include "print/RasterPrintFixture.h"

#include "print/window/DSaveToBmp.h"
#include "print/window/PrintDialogSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <initializer_list>
#include <memory>

// The paper buttons and the orientation of the options dialog; OK keeps
// the choice.
TEST(RasterPrintDialog, SaveToBmpPaperOrientationAndChoice)
{
    TDlgSaveToBmp dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Zapis fragmentu mapy"));
    EXPECT_EQ(dlg.PixelFormat->currentIndex(), 0);
    EXPECT_EQ(dlg.PixelFormat->count(), 4);
    dlg.PaperButtons[4]->click();
    EXPECT_EQ(dlg.Szer->text(), QStringLiteral("297"));
    EXPECT_EQ(dlg.Wys->text(), QStringLiteral("210"));
    dlg.Pionowo->click();
    EXPECT_EQ(dlg.Szer->text(), QStringLiteral("210"));
    EXPECT_EQ(dlg.Wys->text(), QStringLiteral("297"));
    dlg.Pionowo->click();
    EXPECT_EQ(dlg.Szer->text(), QStringLiteral("210"));
    dlg.PaperButtons[0]->click();
    EXPECT_EQ(dlg.Szer->text(), QStringLiteral("841"));
    EXPECT_EQ(dlg.Wys->text(), QStringLiteral("1189"));
    dlg.Wys->setText(QStringLiteral(" 1 189,5"));
    dlg.DPI->setText(QStringLiteral("600"));
    dlg.PixelFormat->setCurrentIndex(3);
    dlg.LewaMatrycaCB->setChecked(true);
    double h = 0, w = 0;
    dlg.Confirm(false, h, w);
    EXPECT_EQ(h, 1189.5);
    EXPECT_EQ(w, 841);
    EXPECT_EQ(BitmapPixelFormat, TPixelFormat::pf16bit);
    EXPECT_TRUE(BitmapMirror);
    EXPECT_EQ(BitmapDPI, 600);
    h = w = -1;
    dlg.PixelFormat->setCurrentIndex(2);
    dlg.Confirm(true, h, w);
    EXPECT_EQ(h, -1);
    EXPECT_EQ(BitmapPixelFormat, TPixelFormat::pf8bit);
    BitmapPixelFormat = TPixelFormat::pf1bit;
    BitmapMirror = false;
}

// The dialog's raster buttons print their types; the colour depth, not
// "Druk czarno-b.", decides, and Cfg.mono is left alone.
TEST_F(RasterPrintTest, RasterPrintDialogButtons)
{
    SetUpPrinter(100, false);
    AddSquare(10, 20, 40);
    auto dlg = ShowPrintDialog(TPrintDlgServices{}, QSize(900, 600));
    // The dialog puts its own options dialog in place; the test answers.
    SetUpAsker();
    Cfg.mono = false;
    dlg->Mono->setChecked(true);
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{dlg->RasterBtn, dlg->SBPrintSafe}) {
        prompt.ExpectPrintDialog(true);
        b->click();
        EXPECT_EQ(PdfImages(pdf).size(), 1u) << b->objectName().toStdString();
    }
    EXPECT_FALSE(Cfg.mono);
    const QString out = dir.filePath(QStringLiteral("przycisk.pdf"));
    prompt.ExpectSaveFile(out);
    dlg->PdfBtn->click();
    EXPECT_EQ(PdfImages(out).size(), 1u);
    EXPECT_EQ(asked, 3);
    dlg.reset();
}
