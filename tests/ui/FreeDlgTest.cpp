/*
 * Drives the dialog for entering a free point without a user. Each test gets the shared dialog
 * from FreeDlg, fills its fields and installs a ModalDialogRunner that plays the user's part when
 * Execute shows it. Messages go to a scripted prompt, and TearDown fails the test if one was
 * unexpected or an expected one did not come. Fields, flags and the last number stay in the dialog
 * between showings, so the order of the Execute calls within a test matters.
 */
#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/objects/Tfreept.h"
#include "document/Tobjlist.h"
#include "geodesy/calc/window/Free_dlg.h"
#include "platform/DecimalSeparator.h"
#include "platform/UserPrompt.h"
#include "support/TestSupport.h"
#include "ui/ModalDialog.h"
#include "ui/dialogs/SmallDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class FreeDlgTest : public GlobalStateTest {
protected:
    // The runner and the folder hook may hold references to locals of the test body, which are
    // gone by now, so they are cleared before the dialog is freed. The prompt checks are EXPECTs,
    // so a failure still lets the base TearDown run.
    void TearDown() override
    {
        ModalDialogRunner() = nullptr;
        DocumentHooks().PointTableDir = nullptr;
        FreeFreeDlg();
        EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(prompt.Done());
        GlobalStateTest::TearDown();
    }

    // The next modal showing is answered by pressing Button.
    void Press(QPushButton* TFreeDlg::* Button)
    {
        ModalDialogRunner() = [Button](QDialog& d) {
            auto& dlg = static_cast<TFreeDlg&>(d);
            (dlg.*Button)->click();
            return dlg.result();
        };
    }

    // Must be declared before scoped, which refers to it: members are destroyed in reverse order,
    // so the scripted prompt outlives its installation.
    ScriptedPrompt prompt;
    ScopedPrompt scoped{prompt};
};

} // namespace

TEST_F(FreeDlgTest, ProposalFollowsTheLastButton)
{
    TFreeDlg& dlg = FreeDlg();
    struct Case {
        const char *last, *next;
    };
    // The counting part may be followed by a letter (11a gives 12a), may be a lone letter (A gives
    // B), and keeps its leading zeros (P007 gives P008).
    for (const Case c : {Case{"11", "12"}, Case{"11a", "12a"}, Case{"A", "B"}, Case{"P007", "P008"}}) {
        dlg.NumberEd->setText(QString::fromLatin1(c.last));
        dlg.XEd->setText(QStringLiteral("1"));
        dlg.YEd->setText(QStringLiteral("2"));
        Press(&TFreeDlg::OKBtn);
        ASSERT_TRUE(dlg.Execute()) << c.last;
        EXPECT_FALSE(dlg.CancelPressed);
        dlg.ProposeNumber();
        EXPECT_EQ(dlg.NumberEd->text(), QString::fromLatin1(c.next)) << c.last;

        // Cancel: the same number is offered again, however often.
        Press(&TFreeDlg::CancelBtn);
        EXPECT_FALSE(dlg.Execute());
        EXPECT_TRUE(dlg.CancelPressed);
        // Proposing twice in a row must not count on: after Cancel on 12 both calls offer 12, not
        // 13.
        dlg.ProposeNumber();
        dlg.ProposeNumber();
        EXPECT_EQ(dlg.NumberEd->text(), QString::fromLatin1(c.next)) << c.last;
    }

    // Esc plays Cancel; closing by the frame leaves the flag as it was.
    Press(&TFreeDlg::OKBtn);
    ASSERT_TRUE(dlg.Execute());
    ModalDialogRunner() = [](QDialog& d) {
        // The event is sent straight to the dialog and handled before sendEvent returns, so the
        // result can be read on the next line.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&d, &esc);
        return d.result();
    };
    EXPECT_FALSE(dlg.Execute());
    EXPECT_TRUE(dlg.CancelPressed);
    // An accepted showing first sets the flag to false. The Esc case left it true, and then a
    // close that leaves the flag alone could not be told from one that sets it.
    Press(&TFreeDlg::OKBtn);
    ASSERT_TRUE(dlg.Execute());
    ModalDialogRunner() = [](QDialog& d) {
        d.close();
        return d.result();
    };
    EXPECT_FALSE(dlg.Execute());
    EXPECT_FALSE(dlg.CancelPressed);
}

TEST_F(FreeDlgTest, SeparatorsCleanedAsTyped)
{
    TFreeDlg& dlg = FreeDlg();
    struct Case {
        char sep;
        const char *typed, *shown;
    };
    // Either separator becomes the current one and other characters drop out, so "1a2 b.5x" with a
    // point gives 12.5 and " -7.25 m" with a comma gives -7,25. The minus sign is kept.
    const Case cases[] = {
        {',', "12.5", "12,5"},        {',', "12,5", "12,5"},   {'.', "12,5", "12.5"},
        {'.', "1a2 b.5x", "12.5"},    {',', " -7.25 m", "-7,25"}, {'.', "5710,25\t", "5710.25"},
        {',', "ąę1", "1"},            {'.', "", ""},
    };
    for (const Case& c : cases) {
        const SeparatorGuard guard(QLatin1Char(c.sep));
        for (QLineEdit* e : {dlg.XEd, dlg.YEd, dlg.HeightEd}) {
            // QLineEdit reports a change only when the text differs. The second row types 12,5,
            // which the first row has just left there, so the field is emptied to make it a real
            // change.
            e->clear();
            e->setText(QString::fromUtf8(c.typed));
            EXPECT_EQ(e->text(), QString::fromUtf8(c.shown)) << c.typed << " sep " << c.sep;
        }
    }
    // The number and code are taken as typed.
    dlg.NumberEd->setText(QStringLiteral("12 a,b"));
    EXPECT_EQ(dlg.NumberEd->text(), QStringLiteral("12 a,b"));
}

TEST_F(FreeDlgTest, PasteNumberXYHeightCode)
{
    TFreeDlg& dlg = FreeDlg();
    struct Case {
        char sep;
        const char* text;
        const char *nr, *x, *y, *h, *code;
    };
    // Blanks, tabs and semicolons part the fields, and a run of blanks counts as one. A comma
    // parts them only while the decimal separator is a point: "8,1.5,2.5" is then three fields,
    // whereas "5710,25" under a comma is one number.
    const Case cases[] = {
        {'.', "101 5710.25 7432.10 120.5 K01", "101", "5710.25", "7432.10", "120.5", "K01"},
        {',', "101;5710,25;7432,10", "101", "5710,25", "7432,10", "", ""},
        {'.', "  7\t\t100.5 \t 200.25  3\tZ", "7", "100.5", "200.25", "3", "Z"},
        {'.', "8,1.5,2.5", "8", "1.5", "2.5", "", ""},
        {',', "9\t1,5\t2,5\t3,5\tX1", "9", "1,5", "2,5", "3,5", "X1"},
        {'.', "", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        const SeparatorGuard guard(QLatin1Char(c.sep));
        // Old values are planted in height and code so that a text without those fields shows that
        // pasting empties them. The last row, an empty clipboard, empties all five.
        dlg.HeightEd->setText(QStringLiteral("99"));
        dlg.CodeEd->setEditText(QStringLiteral("OLD"));
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.text));
        dlg.PopupMenu->actions().at(0)->trigger();
        EXPECT_EQ(dlg.NumberEd->text(), QString::fromUtf8(c.nr)) << c.text;
        EXPECT_EQ(dlg.XEd->text(), QString::fromUtf8(c.x)) << c.text;
        EXPECT_EQ(dlg.YEd->text(), QString::fromUtf8(c.y)) << c.text;
        EXPECT_EQ(dlg.HeightEd->text(), QString::fromUtf8(c.h)) << c.text;
        EXPECT_EQ(dlg.CodeEd->currentText(), QString::fromUtf8(c.code)) << c.text;
    }
    EXPECT_EQ(dlg.PopupMenu->actions().at(0)->text(), QStringLiteral("Wstaw NrXYH ze schowka"));
}

TEST_F(FreeDlgTest, OkRefusesWhatIsNoNumberAndFocusesIt)
{
    const SeparatorGuard guard(QLatin1Char('.'));
    TFreeDlg& dlg = FreeDlg();
    // Set to true beforehand, so that the false checked at the end can only be the work of the
    // accepted OK.
    dlg.CancelPressed = true;
    dlg.NumberEd->setText(QStringLiteral("5"));
    dlg.XEd->setText(QStringLiteral("100"));
    dlg.YEd->setText(QStringLiteral("200"));
    dlg.HeightEd->setText(QString());
    const QString bad = QStringLiteral("Nieprawidłowa liczba rzeczywista (może wprowadziłeś . zamiast ,)");
    // Two refusals are scripted, one for the empty height and one for the lone minus in X. The
    // third OK must raise no message.
    prompt.ExpectMessage(bad).ExpectMessage(bad);
    std::vector<QString> focused;
    ModalDialogRunner() = [&](QDialog& d) {
        auto& f = static_cast<TFreeDlg&>(d);
        f.OKBtn->click();
        EXPECT_TRUE(f.isVisible());
        // A refused OK leaves the dialog open with no result, which lets the same showing go on to
        // correct the fields.
        EXPECT_EQ(f.result(), 0);
        focused.push_back(f.focusWidget() ? f.focusWidget()->objectName() : QString());
        f.HeightEd->setText(QStringLiteral("3"));
        f.XEd->setText(QStringLiteral("-"));
        f.OKBtn->click();
        focused.push_back(f.focusWidget() ? f.focusWidget()->objectName() : QString());
        f.XEd->setText(QStringLiteral("100.5"));
        f.OKBtn->click();
        return f.result();
    };
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(focused, (std::vector<QString>{QStringLiteral("HeightEd"), QStringLiteral("XEd")}));
    EXPECT_FALSE(dlg.CancelPressed);
    const TFreeDlgFields f = dlg.Fields();
    EXPECT_EQ(f.NumberEd, QStringLiteral("5"));
    EXPECT_DOUBLE_EQ(f.XEd, 100.5);
    EXPECT_DOUBLE_EQ(f.YEd, 200);
    EXPECT_DOUBLE_EQ(f.HeightEd, 3);
}

TEST_F(FreeDlgTest, ZentrixBoxOnlyWithAConnectedFolder)
{
    TFreeDlg& dlg = FreeDlg();
    QString folder;
    // The hook reads folder by reference, so changing the variable between showings changes the
    // answer. The four results follow in order: no folder, a folder, the folder cleared, no hook
    // at all. They show that the box is set anew at each showing.
    DocumentHooks().PointTableDir = [&] { return folder; };
    QList<bool> enabled;
    ModalDialogRunner() = [&](QDialog& d) {
        enabled << static_cast<TFreeDlg&>(d).ToZentrixCB->isEnabled();
        static_cast<TFreeDlg&>(d).CancelBtn->click();
        return d.result();
    };
    dlg.Execute();
    folder = home->Path();
    dlg.Execute();
    folder.clear();
    dlg.Execute();
    DocumentHooks().PointTableDir = nullptr;
    dlg.Execute();
    EXPECT_EQ(enabled, (QList<bool>{false, true, false, false}));
}

TEST_F(FreeDlgTest, OkHandsTheFieldsToAddFreePoint)
{
    const SeparatorGuard guard(QLatin1Char(','));
    TFreeDlg& dlg = FreeDlg();
    // The dialog has no colour field. The new point takes the active colour, which is why it is
    // set here and checked at the end.
    ActiveColor = RGBColor(255, 0, 0);
    dlg.NumberEd->setText(QStringLiteral("12a"));
    // Typed with a point while the separator is a comma. The field turns it into 5710,25, which
    // Fields then reads as 5710.25.
    dlg.XEd->setText(QStringLiteral("5710.25"));
    dlg.YEd->setText(QStringLiteral("7432,1"));
    dlg.HeightEd->setText(QStringLiteral("120,5"));
    dlg.CodeEd->setEditText(QStringLiteral("K01"));
    Press(&TFreeDlg::OKBtn);
    ASSERT_TRUE(dlg.Execute());
    ASSERT_TRUE(MapObjects);
    const int before = MapObjects->Count();
    T_Free_Point* p = MapObjects->AddFreePoint(dlg.Fields());
    ASSERT_EQ(MapObjects->Count(), before + 1);
    EXPECT_EQ(p->Number, QStringLiteral("12a"));
    EXPECT_DOUBLE_EQ(p->X, 5710.25);
    EXPECT_DOUBLE_EQ(p->Y, 7432.1);
    EXPECT_DOUBLE_EQ(p->Height, 120.5);
    EXPECT_EQ(p->Code, QStringLiteral("K01"));
    EXPECT_EQ(p->PColor, RGBColor(255, 0, 0));
}
