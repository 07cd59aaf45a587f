// The line edit dialog: the change flags cleared on every showing, the
// colour from the palette or the colour chooser, the style from the line
// table picker, and its small extras.
#include "ui/MainFormFixture.h"

#include "document/io/Format.h"
#include "document/objects/Tline.h"
#include "document/Tltlist.h"
#include "geodesy/parcels/window/Dzdlg.h"
#include "ui/dialogs/LineEditDlg.h"
#include "ui/dialogs/LineTypesDlg.h"
#include "ui/WindowHelpers.h"
#include "ui/ModalDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

namespace {

// Each test plays the user inside a modal loop that never really blocks: Show installs a runner,
// the runner hands the dialog to the test's lambda and then presses OK. The dialog comes from
// LineEditDlg() each time, so its fields can still be read after Show has returned.
class LineEditDlgTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        Start();
        LineTypes->Add(new T_Line_Type(0, QStringLiteral("Linia ciągła"), QString()));
        LineTypes->Add(new T_Line_Type(7, QStringLiteral("Linia przerywana"), QStringLiteral("20 -10")));
        form->ValidateLines();
        // Code 7 matches the second line type, at index 1. The width 3.5 is what the width label
        // later reports as 0.35 mm.
        line = std::make_unique<T_Line>(0, 0, 0, clBlack, 7, 3.5);
    }
    void TearDown() override
    {
        // The runner and the hook are reached through global accessors and hold lambdas that
        // capture locals by reference, so they are dropped before the next test can call them.
        ModalDialogRunner() = nullptr;
        LineInfoDialogHook() = nullptr;
        MainFormTest::TearDown();
    }
    // Shows the dialog; Play acts as the user and the dialog ends with OK.
    int Show(const std::function<void(TLineEditDlg&)>& Play)
    {
        // The runner receives every modal dialog, including a line table picker opened from inside
        // this one. The cast tells them apart: the edit dialog gets Play and OK, anything else
        // goes to Picker, or ends with 0 when no Picker is set.
        ModalDialogRunner() = [&](QDialog& d) {
            auto* dlg = qobject_cast<TLineEditDlg*>(&d);
            if (!dlg)
                return Picker ? Picker(d) : 0;
            Play(*dlg);
            dlg->OKBtn->click();
            return d.result();
        };
        const int result = ShowModal(LineEditDlg());
        // The runner refers to Play, which lives only for this call.
        ModalDialogRunner() = nullptr;
        return result;
    }
    // The dialog is given only the raw pointer, so the fixture keeps the line alive for the whole
    // test.
    std::unique_ptr<T_Line> line;
    // Plays the line-table picker.
    std::function<int(QDialog&)> Picker;
};

} // namespace

TEST_F(LineEditDlgTest, ReopeningClearsTheChangeFlags)
{
    TLineEditDlg& d = LineEditDlg();
    d.LinePtr = line.get();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Edycja linii"));
    EXPECT_EQ(d.ColorCbx->count(), 20);
    EXPECT_EQ(d.WidthCb->count(), 11);
    EXPECT_EQ(d.WidthCb->itemText(0), QStringLiteral("0.13 mm"));
    EXPECT_EQ(d.WidthCb->itemText(10), QStringLiteral("0.00 mm"));
    // The main window keeps the style box filled.
    EXPECT_EQ(d.LineCb->count(), 2);

    const int result = Show([](TLineEditDlg& dlg) {
        EXPECT_FALSE(dlg.LineColorChanged || dlg.LineWidthChanged || dlg.LineStyleChanged);
        // As a choice in the box makes it.
        dlg.ColorCbx->setCurrentIndex(3);
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the
        // signal is sent by hand.
        emit dlg.ColorCbx->activated(3);
        dlg.WidthCb->setCurrentIndex(2);
        dlg.WidthCbChange();
        dlg.LineCb->setCurrentIndex(1);
        dlg.LineCbChange();
    });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(d.LineColorChanged && d.LineWidthChanged && d.LineStyleChanged);
    EXPECT_EQ(d.LineColor, PaletteColors[3]);

    // Without this flag the three checks in the lambda would pass unnoticed if the lambda never
    // ran.
    bool seen = false;
    Show([&](TLineEditDlg& dlg) {
        seen = true;
        EXPECT_FALSE(dlg.LineColorChanged);
        EXPECT_FALSE(dlg.LineWidthChanged);
        EXPECT_FALSE(dlg.LineStyleChanged);
    });
    EXPECT_TRUE(seen);
    EXPECT_FALSE(d.LineColorChanged || d.LineWidthChanged || d.LineStyleChanged);
    // The palette choice is the line's, not the active colour.
    EXPECT_NE(ActiveColor, PaletteColors[3]);
}

TEST_F(LineEditDlgTest, CustomColourCancelledKeepsTheColourButMarksItChanged)
{
    TLineEditDlg& d = LineEditDlg();
    // Red differs from the colour offered by the chooser, so a wrongly taken colour would show.
    d.LineColor = RGBColor(255, 0, 0);
    prompt.ExpectColor(0x123456, false);
    Show([](TLineEditDlg& dlg) {
        // The last entry of the colour box is the one that opens the colour chooser.
        dlg.ColorCbx->setCurrentIndex(dlg.ColorCbx->count() - 1);
        dlg.ColorCbxChange();
    });
    EXPECT_EQ(d.LineColor, RGBColor(255, 0, 0));
    EXPECT_TRUE(d.LineColorChanged);

    prompt.ExpectColor(0x123456, true);
    Show([](TLineEditDlg& dlg) {
        dlg.ColorCbx->setCurrentIndex(dlg.ColorCbx->count() - 1);
        dlg.ColorCbxChange();
    });
    EXPECT_EQ(d.LineColor, TColor(0x123456));
    EXPECT_TRUE(d.LineColorChanged);
}

TEST_F(LineEditDlgTest, StyleFromTheLineTablePicker)
{
    TLineEditDlg& d = LineEditDlg();
    Picker = [](QDialog& p) {
        auto& picker = static_cast<TLineTypesDlg&>(p);
        picker.List->setCurrentRow(1);
        picker.OkBtn->click();
        return p.result();
    };
    Show([](TLineEditDlg& dlg) {
        // Starting from index 0 makes sure that index 1 afterwards can only come from the picker.
        dlg.LineCb->setCurrentIndex(0);
        dlg.PickCodeBtn->click();
    });
    EXPECT_EQ(d.LineCb->currentIndex(), 1);
    EXPECT_EQ(d.LineCb->currentText(), QStringLiteral("7"));
    EXPECT_TRUE(d.LineStyleChanged);

    // Cancelled: nothing changes.
    Picker = [](QDialog& p) {
        static_cast<TLineTypesDlg&>(p).CancelBtn->click();
        return p.result();
    };
    Show([](TLineEditDlg& dlg) { dlg.PickCodeBtn->click(); });
    EXPECT_EQ(d.LineCb->currentIndex(), 1);
    // The flag set by the first half was cleared by this second showing, and the cancelled picker
    // did not set it again.
    EXPECT_FALSE(d.LineStyleChanged);
}

// "Więcej..." opens the parcel dialog on the line (modally, without the
// warning about an open line), and says it is not available without it;
// the labels tell width and code.
TEST_F(LineEditDlgTest, MoreButtonAndLabels)
{
    TLineEditDlg& d = LineEditDlg();
    d.LinePtr = line.get();
    d.show();
    QDialog* shown = nullptr;
    // The edit dialog is shown without a modal loop here, so the runner meets only the dialog that
    // the button opens. It records the address and ends it as rejected.
    ModalDialogRunner() = [&](QDialog& dlg) {
        shown = &dlg;
        return int(QDialog::Rejected);
    };
    d.Button1->click();
    ModalDialogRunner() = nullptr;
    auto* info = qobject_cast<TDzialkaDlg*>(shown);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Line, line.get());
    // The runner never puts the dialog on screen, so isVisible would be false; isVisibleTo tells
    // whether the edit would appear along with its dialog.
    EXPECT_TRUE(info->EditH->isVisibleTo(info));

    // With no hook the button has nothing to open and falls back to the hint label.
    LineInfoDialogHook() = nullptr;
    d.Button1->click();
    EXPECT_TRUE(d.HintLabel->isVisible());
    EXPECT_EQ(d.HintLabel->text(), NotAvailableText(QStringLiteral("Więcej...")));
    T_Line* given = nullptr;
    LineInfoDialogHook() = [&](T_Line& l) { given = &l; };
    d.Button1->click();
    EXPECT_EQ(given, line.get());

    prompt.ExpectMessage(QStringLiteral("Grubość: ") + FormatDecimals(2, 0.35) + QStringLiteral(" mm"));
    QTest::mouseDClick(d.WidthLb, Qt::LeftButton);
    prompt.ExpectMessage(QStringLiteral("Kod: 7"));
    QTest::mouseDClick(d.StyleLb, Qt::LeftButton);
    d.hide();
}
