/*
 * Drives the map extent dialog inside a running main window and checks how typed corners, the
 * viewport's extent and the map's objects affect each other. Accepted corners go from the four
 * text fields into MapViewport; in the other direction the fields are filled from the viewport,
 * from the objects' extents or from a sheet name. MapCoords() gives the same dialog on repeated
 * calls until FreeMapCoords(), so texts set through one reference are seen through another.
 * Messages and inputs are scripted on the prompt before the click that raises them.
 */
#include "MainFormFixture.h"

#include "document/io/Format.h"
#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "geodesy/core/SheetNames.h"
#include "geodesy/sheets/window/Dlgmapgr.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {

class MapCoordsTest : public MainFormTest {
protected:
    void SetUp() override
    {
        // The separator is set after the global state exists and before the window starts, so that
        // "5,5" parses and "1,50" compares equal whatever the machine's locale.
        MainFormTest::SetUp();
        separator = std::make_unique<SeparatorGuard>(QLatin1Char(','));
        Start();
    }
    void TearDown() override
    {
        // The dialog goes while the window and the globals still exist. The runner is cleared
        // because it may hold a lambda that captures a finished test's locals by reference.
        FreeMapCoords();
        ModalDialogRunner() = nullptr;
        separator.reset();
        MainFormTest::TearDown();
    }
    void SetCorners(const char* ldx, const char* ldy, const char* rux, const char* ruy)
    {
        TMapCoords& d = MapCoords();
        d.LDXEd->setText(QString::fromUtf8(ldx));
        d.LDYEd->setText(QString::fromUtf8(ldy));
        d.RUXEd->setText(QString::fromUtf8(rux));
        d.RUYEd->setText(QString::fromUtf8(ruy));
    }
    std::unique_ptr<SeparatorGuard> separator;
};

TEST_F(MapCoordsTest, OkRefusesBadCornersWithTheFocusOnTheField)
{
    TMapCoords& d = MapCoords();
    const QString badNumber = QStringLiteral("Nieprawidłowa liczba rzeczywista (może wprowadziłeś . zamiast ,)");
    struct Case {
        const char* Corners[4];
        QString Message;
        // Points into the live dialog, so the table can only be built after MapCoords() has
        // returned it.
        QLineEdit* Focus;
    };
    // Each row has a single fault. When the corners are in the wrong order, as with X 5 against 2,
    // the focus belongs on the upper corner's field, not the lower one.
    const Case cases[] = {
        {{"abc", "1", "2", "3"}, badNumber, d.LDXEd},
        {{"1", "", "2", "3"}, badNumber, d.LDYEd},
        {{"1", "1", "2.5.", "3"}, badNumber, d.RUXEd},
        {{"1", "1", "2", "x3"}, badNumber, d.RUYEd},
        {{"5", "1", "2", "3"}, QStringLiteral("Współrzędna X lewego dolnego narożnika większa niż prawego górnego!"),
         d.RUXEd},
        {{"1", "5,5", "2", "3"}, QStringLiteral("Współrzędna Y lewego dolnego narożnika większa niż prawego górnego!"),
         d.RUYEd},
    };
    // No row uses 7 as a corner, so a refused OK that still wrote the viewport would show.
    MapViewport->minxv = 7;
    for (const Case& c : cases) {
        SetCorners(c.Corners[0], c.Corners[1], c.Corners[2], c.Corners[3]);
        // Moves the focus off the field left by the previous row, so the check below proves a
        // fresh move.
        d.OKBtn->setFocus();
        prompt.ExpectMessage(c.Message);
        EXPECT_FALSE(d.OKBtnClick()) << c.Corners[0];
        EXPECT_EQ(d.focusWidget(), c.Focus) << c.Corners[0];
        EXPECT_EQ(MapViewport->minxv, 7);
    }
    // Equal corners are an extent too.
    SetCorners("100,25", "200", "100,25", "200");
    EXPECT_TRUE(d.OKBtnClick());
    EXPECT_EQ(MapViewport->minxv, 100.25);
    EXPECT_EQ(MapViewport->minyv, 200);
    EXPECT_EQ(MapViewport->maxxv, 100.25);
    EXPECT_EQ(MapViewport->maxyv, 200);
}

TEST_F(MapCoordsTest, ShowingTheDialogFillsTheExtentAndOkSetsIt)
{
    MapViewport->minxv = 1.5;
    MapViewport->minyv = 2;
    MapViewport->maxxv = 300;
    MapViewport->maxyv = 400.126;
    int shown = 0;
    // Stands in for the modal loop, which would otherwise wait for a user. The cast holds only
    // because the menu item clicked below opens this dialog.
    ModalDialogRunner() = [&](QDialog& dlg) {
        ++shown;
        auto& d = static_cast<TMapCoords&>(dlg);
        d.FormActivate();
        EXPECT_EQ(d.LDXEd->text(), QStringLiteral("1,50"));
        // Two decimals are shown, so 400.126 becomes 400,13.
        EXPECT_EQ(d.RUYEd->text(), QStringLiteral("400,13"));
        d.RUXEd->setText(QStringLiteral("350"));
        d.OKBtn->click();
        return dlg.result();
    };
    form->Menus->Click(QStringLiteral("Granice1"));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(MapViewport->maxxv, 350);
}

// The button itself: refused corners leave the dialog open for mending.
TEST_F(MapCoordsTest, OkButtonKeepsTheDialogOpenUntilTheCornersAreSound)
{
    TMapCoords& d = MapCoords();
    QSignalSpy finished(&d, &QDialog::finished);
    d.show();
    SetCorners("5", "1", "2", "3");
    prompt.ExpectMessage(QStringLiteral("Współrzędna X lewego dolnego narożnika większa niż prawego górnego!"));
    d.OKBtn->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(finished.count(), 0);
    SetCorners("1", "1", "2", "3");
    d.OKBtn->click();
    EXPECT_FALSE(d.isVisible());
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
    EXPECT_EQ(MapViewport->maxxv, 2);
}

TEST_F(MapCoordsTest, WholeDrawingIncludesHiddenObjects)
{
    auto* hidden = new T_Layer(5, QStringLiteral("Ukryta"), clBlack, 0, 1.3, 0, false);
    hidden->Hide();
    MapLayers->Add(hidden);
    auto* a = new T_Line(0, 0, 0, clBlack, 0, 1.3);
    a->AddPoint(10, 20);
    a->AddPoint(15, 30);
    auto* b = new T_Line(0, 0, 5, clBlack, 0, 1.3);
    b->AddPoint(-40, 25);
    b->AddPoint(12, 90);
    // The second line carries the hidden layer's number, 5.
    for (T_Line* l : {a, b}) {
        l->SetExtends();
        MapObjects->Add(l);
    }
    TMapCoords& d = MapCoords();
    d.CountBtnClick();
    // Both lines are needed for the result: -40 and 90 come from the hidden one, 20 and 15 from
    // the visible one.
    EXPECT_EQ(d.LDXEd->text(), FormatDecimals(2, -40));
    EXPECT_EQ(d.LDYEd->text(), FormatDecimals(2, 20));
    EXPECT_EQ(d.RUXEd->text(), FormatDecimals(2, 15));
    EXPECT_EQ(d.RUYEd->text(), FormatDecimals(2, 90));
}

TEST_F(MapCoordsTest, SheetButtonAndInsertedRectangle)
{
    TMapCoords& d = MapCoords();
    Cfg.Strefa65 = 7;
    const QString name = PointSheetName(7, 500, 5790100, 7500150);
    double minx = 0, miny = 0, maxx = 0, maxy = 0;
    // The expected corners come from the same conversion, so this tests the dialog's handling and
    // not the sheet geometry.
    ASSERT_TRUE(SheetNameToRect(7, name, minx, miny, maxx, maxy));
    prompt.ExpectInput(QStringLiteral("Podaj godło arkusza (np. 343.434.4)"), name);
    d.Button65Click();
    EXPECT_EQ(d.LDXEd->text(), FormatDecimals(2, minx));
    EXPECT_EQ(d.RUYEd->text(), FormatDecimals(2, maxy));
    // A name the reference system cannot place.
    Cfg.Strefa65 = 6;
    prompt.ExpectInput(QStringLiteral("Podaj godło"), name).ExpectMessage(QStringLiteral("Niepoprawne godło"));
    d.Button65Click();
    // The refused name leaves the earlier rectangle in the fields, and the next step inserts it.
    EXPECT_EQ(d.LDXEd->text(), FormatDecimals(2, minx));

    // The rectangle goes into the map as one undoable line.
    d.Button2Click();
    ASSERT_EQ(MapObjects->Count(), 1);
    const auto* line = static_cast<T_Line*>(MapObjects->GetItems(0));
    ASSERT_EQ(line->Count(), 5);
    // The line is built from the two-decimal field texts, so this match needs a sheet whose
    // corners fit in two decimals.
    EXPECT_DOUBLE_EQ(line->GetPoint(1).X, maxx);
    EXPECT_DOUBLE_EQ(line->GetPoint(1).Y, miny);
    EXPECT_DOUBLE_EQ(line->GetPoint(2).Y, maxy);
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), 0);
    // A corner that is no number inserts nothing, silently.
    d.LDYEd->setText(QStringLiteral("?"));
    d.Button2Click();
    EXPECT_EQ(MapObjects->Count(), 0);
}

} // namespace
