/*
 * Drives the small input dialogs the way a user would: fields and buttons are worked directly, and
 * results are read back from the dialog or from the variables given to Execute. Because Execute
 * blocks in a modal loop, the user's actions are queued with a zero timer beforehand and run once
 * that loop starts. Messages a dialog raises go to a scripted prompt, whose expected text has to
 * be set before Execute as well.
 */
#include "support/TestSupport.h"
#include "platform/NumberMessage.h"
#include "platform/UserPrompt.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/buttons/SpeedButton.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Clicks a button of the next modal dialog once it is shown.
void ClickLater(QPushButton* button)
{
    // Call this before Execute: the zero timer fires only when events are processed, which is
    // inside the modal loop. The button is also the timer's context, so the click is dropped if
    // the button is destroyed first.
    QTimer::singleShot(0, button, [button] { button->click(); });
}

} // namespace

TEST(DialogsTest, ChoiceOptionStringTable)
{
    // One dialog serves all rows, so each Prepare must also replace what the row before left
    // behind.
    TDlgWybor dlg;
    struct Case {
        const char* options;
        int count;
        bool list;
    };
    // Options end at the first empty entry: "a;;b;c" yields 1 and the trailing semicolon in "a;b;"
    // adds nothing. Up to seven options show as radio buttons, eight or more as a list.
    const Case cases[] = {
        {"jeden;dwa;trzy", 3, false},
        {"a", 1, false},
        {"a;b;", 2, false},
        {"a;;b;c", 1, false},
        {"1;2;3;4;5;6;7", 7, false},
        {"1;2;3;4;5;6;7;8", 8, true},
        {"1;2;3;4;5;6;7;8;9", 9, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(dlg.Prepare(QStringLiteral("Tytuł"), QString::fromUtf8(c.options))) << c.options;
        EXPECT_EQ(dlg.Count(), c.count) << c.options;
        EXPECT_EQ(dlg.UsesList(), c.list) << c.options;
        EXPECT_EQ(dlg.ComboBox->count(), c.count) << c.options;
        // The dialog is not shown here, so isVisible would be false for both controls; isVisibleTo
        // tells which one would appear with it.
        EXPECT_EQ(dlg.WyborRG->isVisibleTo(&dlg), !c.list) << c.options;
        EXPECT_EQ(dlg.ComboBox->isVisibleTo(&dlg), c.list) << c.options;
        EXPECT_EQ(dlg.WyborRG->title(), QStringLiteral("Tytuł"));
        // The row before may have ended on choice 1, so this also shows that Prepare goes back to
        // the first option.
        EXPECT_EQ(dlg.Chosen(), 0) << c.options;
        // With a single option there is no index 1 to choose.
        if (c.count > 1) {
            dlg.Choose(1);
            EXPECT_EQ(dlg.Finish(mrOk), 1) << c.options;
        }
        // Negative results are not indexes: -1 stands for Cancel and -2 for Abort, whatever is
        // chosen.
        EXPECT_EQ(dlg.Finish(mrCancel), -1);
        EXPECT_EQ(dlg.Finish(mrAbort), -2);
    }
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Tytuł")); // a list takes the title
    // Nothing to offer: -1 without showing anything.
    EXPECT_EQ(dlg.Execute(QStringLiteral("x"), QString()), -1);
    EXPECT_FALSE(dlg.isVisible());

    // The whole road through the modal loop.
    QTimer::singleShot(0, &dlg, [&dlg] {
        dlg.Choose(2);
        dlg.OkBtn->click();
    });
    EXPECT_EQ(dlg.Execute(QStringLiteral("t"), QStringLiteral("a;b;c")), 2);
    // This button gives the same -2 as Finish(mrAbort).
    ClickLater(dlg.BitBtn1);
    EXPECT_EQ(dlg.Execute(QStringLiteral("t"), QStringLiteral("a;b;c")), -2);
}

TEST(DialogsTest, RectangleSizeFromPaperButtonsAndOrientation)
{
    // The prompt is declared before the scope object that takes it, so it is destroyed after it.
    ScriptedPrompt prompt;
    ScopedPrompt scoped(prompt);
    TDlgProstok dlg;
    EXPECT_EQ(dlg.dx->text(), QStringLiteral("0"));
    ASSERT_EQ(dlg.PaperButtons.size(), 6u);
    // Index 1 is Pionowo, for which A4 reads 297 by 210; the click on Poziomo below exchanges the
    // two.
    dlg.SetOrientationIndex(1);
    dlg.PaperButtons[4]->click(); // A4
    EXPECT_EQ(dlg.dx->text(), QStringLiteral("297"));
    EXPECT_EQ(dlg.dy->text(), QStringLiteral("210"));
    dlg.Poziomo->click();
    EXPECT_EQ(dlg.dx->text(), QStringLiteral("210"));
    EXPECT_EQ(dlg.dy->text(), QStringLiteral("297"));
    dlg.PaperButtons[0]->click(); // A0 lying
    EXPECT_EQ(dlg.dx->text(), QStringLiteral("841"));
    EXPECT_EQ(dlg.dy->text(), QStringLiteral("1189"));

    // Start values differ from the expected ones, so the checks prove that Execute wrote both.
    double d1 = 5, d2 = 5;
    ClickLater(dlg.OkBtn);
    EXPECT_TRUE(dlg.Execute(d1, d2));
    EXPECT_EQ(d1, 841);
    EXPECT_EQ(d2, 1189);
    // This button also accepts, but answers -1 and -1 in place of the 841 and 1189 still in the
    // fields.
    ClickLater(dlg.MouseBtn);
    EXPECT_TRUE(dlg.Execute(d1, d2));
    EXPECT_EQ(d1, -1);
    EXPECT_EQ(d2, -1);
    d1 = d2 = 7;
    ClickLater(dlg.CancelBtn);
    EXPECT_FALSE(dlg.Execute(d1, d2));
    EXPECT_EQ(d1, 7);

    // A size that is not a number keeps the dialog open on its field.
    dlg.dy->setText(QStringLiteral("12x"));
    prompt.ExpectMessage(QStringLiteral("Nieprawidłowa liczba rzeczywista"));
    // Both clicks happen in one callback. The first meets "12x" and must leave the dialog open;
    // the second, with 12, closes it and lets Execute return.
    QTimer::singleShot(0, &dlg, [&dlg] {
        dlg.OkBtn->click();
        EXPECT_TRUE(dlg.isVisible());
        dlg.dy->setText(QStringLiteral("12"));
        dlg.OkBtn->click();
    });
    EXPECT_TRUE(dlg.Execute(d1, d2));
    EXPECT_EQ(d2, 12);
    EXPECT_TRUE(prompt.Failures().isEmpty());
    EXPECT_TRUE(prompt.Done());
}

// Only a change of orientation swaps the sizes: clicking the orientation
// already chosen, once or twice, keeps them; setting it from the program
// swaps nothing.
TEST(DialogsTest, RectangleSizeSwapsOnlyOnAChangeOfOrientation)
{
    TDlgProstok dlg;
    // Index 0 is Poziomo, so the first two steps click the orientation already set and must keep
    // 210 by 297. The third step is the first real change and gives 297 by 210.
    dlg.SetOrientationIndex(0);
    dlg.dx->setText(QStringLiteral("210"));
    dlg.dy->setText(QStringLiteral("297"));
    const struct {
        QRadioButton* button;
        const char* dx;
        const char* dy;
    } steps[] = {{dlg.Poziomo, "210", "297"}, {dlg.Poziomo, "210", "297"}, {dlg.Pionowo, "297", "210"},
                 {dlg.Pionowo, "297", "210"}, {dlg.Pionowo, "297", "210"}, {dlg.Poziomo, "210", "297"}};
    // The same button occurs in several steps, so failures are told apart by step number.
    int n = 0;
    for (const auto& step : steps) {
        step.button->click();
        EXPECT_EQ(dlg.dx->text(), QLatin1String(step.dx)) << n;
        EXPECT_EQ(dlg.dy->text(), QLatin1String(step.dy)) << n;
        ++n;
    }
    // The last step left Poziomo chosen, so this is a real change of orientation, yet dx stays
    // 210.
    dlg.SetOrientationIndex(1);
    EXPECT_EQ(dlg.OrientationIndex(), 1);
    EXPECT_EQ(dlg.dx->text(), QStringLiteral("210"));
    dlg.SetOrientationIndex(0);
    EXPECT_EQ(dlg.dx->text(), QStringLiteral("210"));
}

// A number reads with a point or a comma under either desktop separator;
// what is no number is refused with the one message, the same under both,
// and the rectangle dialog stays open on it.
TEST(DialogsTest, NumberTypedEitherWay)
{
    // Spaces around a number are accepted, spaces inside it are not. Two separators in one text
    // are refused, even when they differ, and so are nan, inf and 1e999, which is too large for a
    // double. The value in a refused row is not used.
    const struct {
        const char* text;
        bool reads;
        double value;
    } cases[] = {
        {"123.45", true, 123.45}, {"123,45", true, 123.45}, {" -7,5 ", true, -7.5},  {"5566123.04", true, 5566123.04},
        {"1e3", true, 1000},      {"0", true, 0},           {"12x", false, 0},       {"", false, 0},
        {"1.2.3", false, 0},      {"1,2.3", false, 0},      {"1 234,5", false, 0},   {"nan", false, 0},
        {"inf", false, 0},        {"1e999", false, 0},      {",", false, 0},
    };
    for (const char separator : {'.', ','}) {
        SeparatorGuard sep{QLatin1Char(separator)};
        EXPECT_EQ(BadRealNumberMessage(),
                  QStringLiteral("Nieprawidłowa liczba rzeczywista (może wprowadziłeś . zamiast ,)"));
        for (const auto& c : cases) {
            // No row reads as -1, so finding it afterwards shows that a refused text left the
            // variable alone.
            double v = -1;
            EXPECT_EQ(ReadTypedReal(QString::fromUtf8(c.text), v), c.reads) << separator << " " << c.text;
            EXPECT_DOUBLE_EQ(v, c.reads ? c.value : -1) << separator << " " << c.text;
        }
    }

    for (const char separator : {'.', ','}) {
        // The checks below do not name the separator; the trace adds it to their failure output,
        // including those in the timer callback, which runs within this scope.
        SCOPED_TRACE(separator);
        SeparatorGuard sep{QLatin1Char(separator)};
        ScriptedPrompt prompt;
        ScopedPrompt scoped(prompt);
        TDlgProstok dlg;
        // The width is typed with a comma and the corrected height with a point, so each pass
        // reads both marks in one dialog. 10.25 and 12.5 are exact in binary, which allows plain
        // equality below.
        dlg.dx->setText(QStringLiteral("10,25"));
        dlg.dy->setText(QStringLiteral("12x"));
        prompt.ExpectMessage(QStringLiteral("Nieprawidłowa liczba rzeczywista (może wprowadziłeś . zamiast ,)"));
        QTimer::singleShot(0, &dlg, [&dlg] {
            dlg.OkBtn->click();
            EXPECT_TRUE(dlg.isVisible());
            dlg.dy->setText(QStringLiteral("12.5"));
            dlg.OkBtn->click();
        });
        double d1 = 0, d2 = 0;
        EXPECT_TRUE(dlg.Execute(d1, d2));
        EXPECT_EQ(d1, 10.25);
        EXPECT_EQ(d2, 12.5);
        EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(prompt.Done());
    }
}

TEST(DialogsTest, TwoStringsAnsweredOnlyOnOk)
{
    TGetTwoStringsDlg dlg;
    EXPECT_FALSE(dlg.PickSymbolCB->isVisibleTo(&dlg));
    QString a = QStringLiteral("1"), b = QStringLiteral("2");
    // These checks run with the dialog open, after Execute has filled the title, header and fields
    // from its arguments.
    QTimer::singleShot(0, &dlg, [&dlg] {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Tytuł"));
        EXPECT_EQ(dlg.Header->text(), QStringLiteral("Nagłówek"));
        EXPECT_EQ(dlg.Edit1->text(), QStringLiteral("1"));
        dlg.Edit1->setText(QStringLiteral("nowy"));
        dlg.Edit2->setText(QStringLiteral("kod"));
        dlg.CancelBtn->click();
    });
    EXPECT_FALSE(dlg.Execute(QStringLiteral("Tytuł"), QStringLiteral("Nagłówek"), QStringLiteral("A"),
                             QStringLiteral("B"), a, b));
    EXPECT_EQ(a, QStringLiteral("1"));
    EXPECT_EQ(b, QStringLiteral("2"));
    // Only the second field is typed this time. The first must be filled again from a, or the
    // "nowy" of the cancelled run would come back instead of "1".
    QTimer::singleShot(0, &dlg, [&dlg] {
        dlg.Edit2->setText(QStringLiteral("kod"));
        dlg.OkBtn->click();
    });
    EXPECT_TRUE(dlg.Execute(QStringLiteral("T"), QStringLiteral("H"), QStringLiteral("A"), QStringLiteral("B"), a, b));
    EXPECT_EQ(a, QStringLiteral("1"));
    EXPECT_EQ(b, QStringLiteral("kod"));
}
