/*
 * Checks how the layer dialog records what the user touched and how it works with the colour, font
 * and line-type choosers opened from it. Instead of timers, a function installed as the modal
 * dialog runner plays the user: ShowModal hands it the dialog, and it clicks buttons and returns
 * the result. A chooser opened on the way goes through the same runner, so it is entered again
 * while the outer call is still running. The tests share the program's one layer dialog and the
 * global LineTypes, which the fixture fills before each test.
 */
#include "ui/MainFormFixture.h"

#include "document/Tltlist.h"
#include "ui/commands/MapCommands.h"
#include "ui/dialogs/Elay_dlg.h"
#include "ui/dialogs/FontDlg.h"
#include "ui/dialogs/LineTypesDlg.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

class EditLayerTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        Start();
        // The codes differ from the row numbers after the first, so a mix-up shows: row 1 holds
        // code 5 and row 2 holds code 7.
        for (int code : {0, 5, 7})
            LineTypes->Add(new T_Line_Type(code, QStringLiteral("typ %1").arg(code), QStringLiteral("10 5")));
        LineTypes->FillBitmaps();
    }
    void TearDown() override
    {
        // The runner may still hold a lambda with references to a finished test's locals, so it is
        // cleared before anything else is torn down.
        ModalDialogRunner() = nullptr;
        FreeMapDialogs();
        MainFormTest::TearDown();
    }
    // Shows the dialog, plays the user, presses OK.
    bool Run(const std::function<void(TEditLayerDlg&)>& Play)
    {
        // Play is captured by value because the runner stays installed after Run returns.
        ModalDialogRunner() = [Play](QDialog& dlg) {
            // Reached when Play clicks FontBtn: the font dialog is answered here while the layer
            // dialog's own call waits. The size 5 typed here arrives in the layer's font as 20.
            if (auto* fd = qobject_cast<TFontDlg*>(&dlg)) {
                fd->SizeEd->setText(QStringLiteral("5"));
                fd->HideTextCB->setChecked(true);
                fd->OKBtn->click();
                return dlg.result();
            }
            auto* e = qobject_cast<TEditLayerDlg*>(&dlg);
            Play(*e);
            e->OKBtn->click();
            return dlg.result();
        };
        return ShowModal(EditLayerDlg()) == QDialog::Accepted;
    }
};

} // namespace

// What the user touched, each alone; opening a list counts even when the
// entry stays. Showing the dialog clears every flag.
TEST_F(EditLayerTest, EditLayerChangeFlags)
{
    // Run shows this same object, so its flags and values can be read through the reference after
    // the dialog closes.
    TEditLayerDlg& e = EditLayerDlg();
    e.FillLineList();
    ASSERT_EQ(e.LineCb->count(), 3);
    EXPECT_EQ(e.LineCb->itemText(1), QStringLiteral("5"));
    ASSERT_EQ(e.ColorCbx->count(), 20);
    ASSERT_EQ(e.WidthCb->count(), 11);
    struct Case {
        const char* name;
        std::function<void(TEditLayerDlg&)> play;
        // The expected flags, compared after OK has closed the dialog.
        bool colour, width, line, font;
    };
    const Case cases[] = {
        {"nothing", [](TEditLayerDlg&) {}, false, false, false, false},
        {"colour list opened and closed",
         [](TEditLayerDlg& d) {
             d.ColorCbx->showPopup();
             d.ColorCbx->hidePopup();
         },
         true, false, false, false},
        {"width list opened",
         [](TEditLayerDlg& d) {
             d.WidthCb->showPopup();
             d.WidthCb->hidePopup();
         },
         false, true, false, false},
        {"line list opened",
         [](TEditLayerDlg& d) {
             d.LineCb->showPopup();
             d.LineCb->hidePopup();
         },
         false, false, true, false},
        {"colour chosen",
         [](TEditLayerDlg& d) {
             // The handler is called directly after the index is set, standing in for the user's
             // pick.
             d.ColorCbx->setCurrentIndex(3);
             d.ColorCbxChange();
         },
         true, false, false, false},
        {"font chosen", [](TEditLayerDlg& d) { d.FontBtn->click(); }, false, false, false, true},
    };
    for (const Case& c : cases) {
        // Flags of the last showing do not survive into this one.
        e.WidthChanged = e.ColorChanged = e.LineChanged = e.FontChanged = true;
        // This is a global, so it is cleared for each case; pressing OK in this dialog must leave
        // it false.
        MapModified = false;
        ASSERT_TRUE(Run(c.play)) << c.name;
        EXPECT_EQ(e.ColorChanged, c.colour) << c.name;
        EXPECT_EQ(e.WidthChanged, c.width) << c.name;
        EXPECT_EQ(e.LineChanged, c.line) << c.name;
        EXPECT_EQ(e.FontChanged, c.font) << c.name;
        // Only the layer manager's OK changes the map.
        EXPECT_FALSE(MapModified) << c.name;
    }
    // The colour was chosen one case before the font, so it has also survived another showing of
    // the dialog.
    EXPECT_EQ(e.LayerColor, PaletteColors[3]);
    EXPECT_EQ(e.LayerFont.Size, 20);
    EXPECT_TRUE(e.HideBackground);
}

// "wybierz..." asks for a colour starting from the layer's; Cancel keeps it.
TEST_F(EditLayerTest, EditLayerChooseColour)
{
    TEditLayerDlg& e = EditLayerDlg();
    // Index 19 is the last of the 20 entries, the one that asks for a colour.
    e.ColorCbx->setCurrentIndex(19);
    e.LayerColor = RGBColor(1, 2, 3);
    // Answers are used in order: the first Run gets a colour, the second a Cancel, whose 0 must
    // not reach LayerColor.
    prompt.ExpectColor(RGBColor(200, 100, 50)).ExpectColor(0, false);
    ASSERT_TRUE(Run([](TEditLayerDlg& d) { d.ColorCbxChange(); }));
    EXPECT_EQ(e.LayerColor, RGBColor(200, 100, 50));
    ASSERT_TRUE(Run([](TEditLayerDlg& d) { d.ColorCbxChange(); }));
    EXPECT_EQ(e.LayerColor, RGBColor(200, 100, 50));
    // Showing the dialog cleared the flag, so the second Run set it again although its colour
    // question was cancelled.
    EXPECT_TRUE(e.ColorChanged);
}

// The line-type picker opens on the current entry and selects the entry
// chosen in it; Cancel changes nothing.
TEST_F(EditLayerTest, EditLayerPickCode)
{
    TEditLayerDlg& e = EditLayerDlg();
    e.FillLineList();
    e.LineCb->setCurrentIndex(1);
    struct Case {
        int row; // -1: Cancel
        int after;
        bool changed;
    };
    // The rows build on each other: the selection goes from 1 to 1 on Cancel, then to 2, then to
    // 0.
    for (const Case c : {Case{-1, 1, false}, Case{2, 2, true}, Case{0, 0, true}}) {
        // A list without a selection reports row -1, so -2 can only mean that the picker never
        // opened.
        int opened = -2;
        // Capturing by reference is sound here because ShowModal runs within the same pass and the
        // next pass installs a new runner.
        ModalDialogRunner() = [&](QDialog& dlg) {
            if (auto* p = qobject_cast<TLineTypesDlg*>(&dlg)) {
                opened = p->List->currentRow();
                if (c.row < 0) {
                    p->CancelBtn->click();
                } else {
                    p->List->setCurrentRow(c.row);
                    p->OkBtn->click();
                }
                return dlg.result();
            }
            auto* ed = qobject_cast<TEditLayerDlg*>(&dlg);
            // This click opens the picker, which enters the runner again through the branch above;
            // OK is pressed only after the picker has closed.
            ed->PickCodeBtn->click();
            ed->OKBtn->click();
            return dlg.result();
        };
        // Read before showing, since the picker's choice moves the selection; the picker must have
        // opened on this row.
        const int before = e.LineCb->currentIndex();
        ASSERT_TRUE(ShowModal(e) == QDialog::Accepted);
        EXPECT_EQ(opened, before) << c.row;
        EXPECT_EQ(e.LineCb->currentIndex(), c.after) << c.row;
        EXPECT_EQ(e.LineChanged, c.changed) << c.row;
        // The entry's text is the type's code, not its row: after row 2 it reads 7.
        EXPECT_EQ(e.LineCb->currentText(), QString::number(LineTypes->GetItems(c.after)->Code)) << c.row;
    }
}
