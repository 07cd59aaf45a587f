// The raster editing commands of the main window: the rectangle tools on
// the drawing surface, the crop by typed corners, the freehand pen of tool
// mode 24, and the format and resolution dialogs through the pipeline.
#include "ui/MainFormFixture.h"
#include "ui/PaperEvents.h"

#include "document/Globals.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "raster/Bitmap.h"
#include "raster/TBmap.h"
#include "raster/edit/ImageConvert.h"
#include "raster/edit/RasterEdit.h"
#include "raster/edit/window/FrmtForm.h"
#include "raster/edit/window/MEdit.h"
#include "raster/edit/window/MMazanie.h"
#include "raster/edit/window/ReszForm.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/picking/PickServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <deque>

namespace {

// Answers to modal dialogs are queued before the command runs and used up in order, one for each
// dialog. A dialog with no answer waiting fails the test, and so does an answer that is never
// used.
class RasterEditCommands : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        Start();
        RegisterRasterMaker();
        // Reset here and again in TearDown, because the commands remember values between runs,
        // such as the typed corners, and these must not pass from one test to the next.
        ResetRasterEditCommands();
        ModalDialogRunner() = [this](QDialog& d) {
            if (answers.empty()) {
                ADD_FAILURE() << "unexpected dialog " << d.windowTitle().toStdString();
                // 0 is the result of a rejected dialog, so after the failure is recorded the
                // command goes on as if cancelled and does not wait for input.
                return 0;
            }
            // Taken off the queue before it runs, so that a dialog opened from within the answer
            // would find the next one in front.
            auto answer = std::move(answers.front());
            answers.pop_front();
            return answer(d);
        };
    }

    void TearDown() override
    {
        // The runner captures this fixture and must not outlive it.
        ModalDialogRunner() = nullptr;
        EXPECT_TRUE(answers.empty()) << answers.size() << " dialogs not shown";
        ResetRasterEditCommands();
        ResetRasterPaint();
        MainFormTest::TearDown();
    }

    // A black raster whose corner is under pixel (100, 80), 200 x 150
    // pixels of the surface and of its picture.
    T_BitMap* AddRaster(int bits = 8)
    {
        // X grows upwards and Y to the right, so the height is a.X - b.X and the width b.Y - a.Y.
        // One surface pixel matches one picture pixel: surface (x, y) is picture (x - 100, y -
        // 80).
        const T_Real_Point a = paper::At(QPoint(100, 80)), b = paper::At(QPoint(300, 230));
        auto* picture = new TBitmap;
        EXPECT_TRUE(picture->Create(200, 150, bits));
        // The value for black is asked of the picture itself, so the helper works for 8 bits as
        // well as 24.
        FillPixels(*picture, QRect(0, 0, 200, 150), NearestPixelValue(*picture, qRgb(0, 0, 0)));
        auto* r = new T_BitMap(a.X, a.Y, a.X - b.X, b.Y - a.Y, picture, 0, 0xffffff);
        MapObjects->Add(r);
        // Emptied so that CanUndo later tells about the command alone.
        UndoList->Clear();
        form->ValidateObjects();
        return r;
    }
    // Looks the raster up afresh on each call, so tests need not rely on a pointer from before a
    // command. The cast holds only while the raster is the first object in the list.
    T_BitMap* Raster() const { return static_cast<T_BitMap*>(MapObjects->GetItems(0)); }
    // The top byte is masked off, as it is no part of the colour.
    bool WhiteAt(int c, int r) const { return (Raster()->IBitmap->Pixel(c, r) & 0xffffffu) == 0xffffffu; }

    // Goes through the middle point with the button held, so the tool sees a real movement and not
    // just two ends.
    void Drag(QPoint a, QPoint b)
    {
        paper::Press(form->Paper, a);
        paper::Move(form->Paper, (a + b) / 2, Qt::LeftButton);
        paper::Move(form->Paper, b, Qt::LeftButton);
        paper::Release(form->Paper, b);
    }

    void Values(const QString& A, const QString& B, const QString& ExpectA = QString())
    {
        // Captures by value, because the answer runs after this function has returned.
        answers.push_back([=](QDialog& d) {
            auto* dlg = dynamic_cast<TGetTwoStringsDlg*>(&d);
            if (!dlg) {
                ADD_FAILURE() << "expected the two-value dialog";
                return 0;
            }
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Przycinanie rastra"));
            // A null ExpectA, the default, skips the check, while an empty but non-null string
            // would demand an empty field.
            if (!ExpectA.isNull()) {
                EXPECT_EQ(dlg->Edit1->text(), ExpectA);
            }
            dlg->Edit1->setText(A);
            dlg->Edit2->setText(B);
            dlg->OkBtn->click();
            return dlg->result();
        });
    }

    std::deque<std::function<int(QDialog&)>> answers;
};

} // namespace

TEST_F(RasterEditCommands, CropByTypedCornersRemembersTheTextsAndChecksTheirOrder)
{
    T_BitMap* r = AddRaster();
    const double x = r->X, y = r->Y;
    // The upper corner is 1 m in from the raster's corner, the lower one 5 m down and 6 m across.
    // Both lose the same fraction in rounding, so the crop measures 5 - 1 = 4 by 6 - 1 = 5.
    const QString ux = QString::number(x - 1, 'f', 0), uy = QString::number(y + 1, 'f', 0);
    const QString lx = QString::number(x - 5, 'f', 0), ly = QString::number(y + 6, 'f', 0);
    Values(ux, uy);
    Values(lx, ly);
    form->Menus->Click(QStringLiteral("WedugXY1"));
    ASSERT_EQ(MapObjects->Count(), 1);
    EXPECT_DOUBLE_EQ(Raster()->X, std::round(x - 1));
    EXPECT_DOUBLE_EQ(Raster()->Wys, 4);
    EXPECT_DOUBLE_EQ(Raster()->Szer, 5);
    EXPECT_EQ(ToolMode, tmArrow);
    // The texts come back; corners in the wrong order are refused.
    Values(lx, uy, ux);
    Values(ux, ly, lx);
    prompt.ExpectMessage(QStringLiteral("Niewłaściwie podane współrzędne"));
    form->Menus->Click(QStringLiteral("WedugXY1"));
    // Still the height from the first crop, so the refused corners changed nothing.
    EXPECT_DOUBLE_EQ(Raster()->Wys, 4);
}

TEST_F(RasterEditCommands, RectangleCropReturnsToTheArrowAndEraseStaysArmed)
{
    AddRaster();
    form->Menus->Click(QStringLiteral("Wymazywanieprostoktem1"));
    EXPECT_EQ(ToolMode, tmRubberRect);
    Drag(QPoint(150, 100), QPoint(200, 150));
    // The drag covers columns 50 to 100 and rows 20 to 70 of the picture, and (75, 45) is its
    // centre.
    EXPECT_TRUE(WhiteAt(75, 45));
    EXPECT_FALSE(WhiteAt(10, 10));
    EXPECT_EQ(ToolMode, tmRubberRect);
    // No menu click comes before this second drag, so it erases only if the tool is still armed.
    // Its centre is picture pixel (165, 110).
    Drag(QPoint(250, 180), QPoint(280, 200));
    EXPECT_TRUE(WhiteAt(165, 110));

    form->Menus->Click(QStringLiteral("Myszk1"));
    Drag(QPoint(120, 90), QPoint(220, 140));
    EXPECT_EQ(ToolMode, tmArrow);
    // The drag spans 100 by 50 pixels. The tolerance of 2 allows for rounding at the edges.
    EXPECT_NEAR(Raster()->IBitmap->Width(), 100, 2);
    EXPECT_NEAR(Raster()->IBitmap->Height(), 50, 2);
}

TEST_F(RasterEditCommands, FreehandPenErasesWithoutUndoAndDrawsInTheActiveColour)
{
    AddRaster(24);
    MapModified = false;
    form->Menus->Click(QStringLiteral("Wymazywaniezrastra1"));
    EXPECT_EQ(ToolMode, tmRasterPaint);
    EXPECT_EQ(PaintPenColor, 0xFFFFFFu);
    paper::Move(form->Paper, QPoint(140, 120));
    paper::Press(form->Paper, QPoint(140, 120));
    paper::Move(form->Paper, QPoint(200, 120), Qt::LeftButton);
    paper::Move(form->Paper, QPoint(260, 120), Qt::LeftButton);
    paper::Release(form->Paper, QPoint(260, 120));
    EXPECT_TRUE(WhiteAt(100, 40));
    // Column 150 lies between the last two mouse positions, 100 and 160, so it is white only if
    // the pen joins them with a line.
    EXPECT_TRUE(WhiteAt(150, 40));
    // Row 120 is far below the stroke at row 40 and must stay black. The second stroke later
    // passes through this same pixel.
    EXPECT_FALSE(WhiteAt(100, 120));
    EXPECT_TRUE(MapModified);
    EXPECT_FALSE(UndoList->CanUndo());
    EXPECT_FALSE(Painting);
    // The pen must let go of the raster when the button is released.
    EXPECT_EQ(PaintRaster, nullptr);

    ActiveColor = RGBColor(255, 0, 0);
    // Runs the same handler under another menu item's name, and that name makes it draw in the
    // active colour where it erased before.
    form->Menus->Run(QStringLiteral("Wymazywaniezrastra1Click"), QStringLiteral("Rysowanieporastrze1"));
    EXPECT_EQ(PaintPenColor, RGBColor(255, 0, 0));
    paper::Press(form->Paper, QPoint(150, 200));
    paper::Move(form->Paper, QPoint(250, 200), Qt::LeftButton);
    paper::Release(form->Paper, QPoint(250, 200));
    EXPECT_EQ(Raster()->IBitmap->Pixel(100, 120) & 0xffffffu, 0xff0000u);
}

TEST_F(RasterEditCommands, FormatConversionThroughTheDialog)
{
    AddRaster(24);
    // Kept to compare addresses: leaving the dialog through BitBtn1 must keep the very same
    // picture object.
    const TBitmap* before = Raster()->IBitmap;
    answers.push_back([](QDialog& d) {
        auto* f = dynamic_cast<TFormatConversionForm*>(&d);
        EXPECT_TRUE(f);
        // The raster already has 24 bits, so converting to true colour is not offered.
        EXPECT_FALSE(f->TrueColorRB->isEnabled());
        f->BitBtn1->click();
        return f->result();
    });
    form->Menus->Click(QStringLiteral("FormatConversion1"));
    EXPECT_EQ(Raster()->IBitmap, before);
    answers.push_back([](QDialog& d) {
        auto* f = dynamic_cast<TFormatConversionForm*>(&d);
        f->Gray256RB->setChecked(true);
        f->OkBtn->click();
        return f->result();
    });
    form->Menus->Click(QStringLiteral("FormatConversion1"));
    EXPECT_EQ(ImageFormatOf(*Raster()->IBitmap), ifGray256);
    EXPECT_TRUE(MapModified);
}

TEST_F(RasterEditCommands, ResolutionChangeKeepsTheTerrainSize)
{
    T_BitMap* r = AddRaster(24);
    // Colours, so that the palette made is not one of greys.
    FillPixels(*r->IBitmap, QRect(0, 0, 100, 150), 0x2040c0u);
    // Read before the command, as the terrain size must not follow the pixel count.
    const double wys = r->Wys, szer = r->Szer;
    answers.push_back([](QDialog& d) {
        auto* f = dynamic_cast<TResizeForm*>(&d);
        EXPECT_TRUE(f);
        // The dialog has to open with the raster's present size and format.
        EXPECT_EQ(f->WidthFld->text(), QStringLiteral("200"));
        EXPECT_EQ(f->HeightFld->text(), QStringLiteral("150"));
        EXPECT_EQ(f->DestFormatCB->currentIndex(), int(ifTrueColor));
        f->InterpolatedCB->setChecked(true);
        f->FilterCB->setCurrentIndex(rfBell);
        f->DestFormatCB->setCurrentIndex(ifColor256);
        f->WidthFld->setText(QStringLiteral("100"));
        f->HeightFld->setText(QStringLiteral("75"));
        f->OkBtn->click();
        return f->result();
    });
    // Choosing 256 colours here brings up advice to use the other command, yet the change is still
    // carried out.
    prompt.ExpectMessage(QStringLiteral("lepiej jest użyć funkcji Konwersja Kolorów"));
    form->Menus->Click(QStringLiteral("Resize1"));
    EXPECT_EQ(Raster()->IBitmap->Width(), 100);
    EXPECT_EQ(Raster()->IBitmap->Height(), 75);
    EXPECT_EQ(ImageFormatOf(*Raster()->IBitmap), ifColor256);
    // Half the pixels over the same ground: each pixel now covers twice the length in both
    // directions.
    EXPECT_DOUBLE_EQ(Raster()->Wys, wys);
    EXPECT_DOUBLE_EQ(Raster()->Szer, szer);
}
