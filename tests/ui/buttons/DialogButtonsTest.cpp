// The OK and Cancel of a dialog, and the one closing button of a dialog
// without Cancel: where the row puts them, and what a click, Enter or
// Escape does with and without the dialog's own handlers.
#include "ui/buttons/DialogButtons.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <ostream>
#include <string>
#include <gtest/gtest.h>

namespace {

// A dialog whose reject() is its own, as a dialog's that tidies up on
// Cancel: the default Cancel must reach it.
class TRecordingDialog : public QDialog {
public:
    int Rejects = 0;
    void reject() override
    {
        ++Rejects;
        QDialog::reject();
    }
};

struct TPlaceCase {
    const char* Name;
    TButtonsPlace Place;
    // Where each button stands in a dialog much larger than the buttons.
    bool OkAtStart;     // OK touches the start (left or top) of the row
    bool CancelAtEnd;   // Cancel touches its end (right or bottom)
    bool Adjacent;      // Cancel follows OK with only the layout's spacing
    bool Vertical;      // one over the other
    bool FillWidth;     // the two share the whole width
};

void PrintTo(const TPlaceCase& c, std::ostream* os)
{
    *os << c.Name;
}

const TPlaceCase kPlaces[] = {
    {"Right", TButtonsPlace::Right, false, true, true, false, false},
    {"Across", TButtonsPlace::Across, true, true, true, false, true},
    {"Apart", TButtonsPlace::Apart, true, true, false, false, false},
    {"Top", TButtonsPlace::Top, true, false, true, true, false},
    {"Bottom", TButtonsPlace::Bottom, false, true, true, true, false},
};

class ButtonsPlaceTest : public ::testing::TestWithParam<TPlaceCase> {};

TEST_P(ButtonsPlaceTest, StandWhereThePlaceSays)
{
    const TPlaceCase& c = GetParam();
    QDialog dlg;
    auto* outer = new QVBoxLayout(&dlg);
    outer->setContentsMargins(0, 0, 0, 0);
    const TOkCancel row = OkCancelButtons(&dlg, {.Place = c.Place});
    outer->addLayout(row.Row);
    dlg.resize(600, 400);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));

    const QRect ok = row.Ok->geometry(), cancel = row.Cancel->geometry(), all = dlg.rect();
    const int spacing = row.Row->spacing();
    if (c.Vertical) {
        EXPECT_EQ(ok.left(), cancel.left());
        EXPECT_GT(cancel.top(), ok.bottom());
        EXPECT_EQ(ok.top() == all.top(), c.OkAtStart);
        EXPECT_EQ(cancel.bottom() == all.bottom(), c.CancelAtEnd);
        EXPECT_EQ(cancel.top() - ok.bottom() - 1 == spacing, c.Adjacent);
    } else {
        EXPECT_EQ(ok.top(), cancel.top());
        EXPECT_GT(cancel.left(), ok.right());
        EXPECT_EQ(ok.left() == all.left(), c.OkAtStart);
        EXPECT_EQ(cancel.right() == all.right(), c.CancelAtEnd);
        EXPECT_EQ(cancel.left() - ok.right() - 1 == spacing, c.Adjacent);
        EXPECT_EQ(ok.width() + cancel.width() + spacing == all.width(), c.FillWidth);
    }
}

INSTANTIATE_TEST_SUITE_P(Places, ButtonsPlaceTest, ::testing::ValuesIn(kPlaces),
                         [](const ::testing::TestParamInfo<TPlaceCase>& info) { return std::string(info.param.Name); });

TEST(OkCancelButtonsTest, WithoutHandlersOkAcceptsAndCancelRejects)
{
    TRecordingDialog dlg;
    const TOkCancel row = OkCancelButtons(&dlg);
    (new QVBoxLayout(&dlg))->addLayout(row.Row);
    EXPECT_EQ(row.Ok->text(), QStringLiteral("OK"));
    EXPECT_EQ(row.Cancel->text(), QStringLiteral("Anuluj"));
    EXPECT_EQ(row.Ok->objectName(), QStringLiteral("OKBtn"));
    EXPECT_EQ(row.Cancel->objectName(), QStringLiteral("CancelBtn"));
    EXPECT_TRUE(row.Ok->isDefault());
    EXPECT_FALSE(row.Cancel->isDefault());
    QSignalSpy finished(&dlg, &QDialog::finished);

    dlg.show();
    row.Ok->click();
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
    EXPECT_FALSE(dlg.isVisible());

    dlg.show();
    row.Cancel->click();
    ASSERT_EQ(finished.count(), 2);
    EXPECT_EQ(finished.at(1).at(0).toInt(), int(QDialog::Rejected));
    EXPECT_EQ(dlg.Rejects, 1);

    // Escape in a field goes through Cancel.
    auto* field = new QLineEdit(&dlg);
    dlg.show();
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(dlg.Rejects, 2);
    EXPECT_FALSE(dlg.isVisible());
}

// OK that checks the dialog's values stays open while they are wrong, and
// closes once the handler accepts; Cancel and Escape close with the
// dialog's own result.
TEST(OkCancelButtonsTest, HandlersTakeThePlaceOfAcceptAndReject)
{
    QDialog dlg;
    bool valid = false;
    int checks = 0;
    const TOkCancel row = OkCancelButtons(&dlg, {.Ok = QStringLiteral("&Rysuj"),
                                                 .Cancel = QStringLiteral("Zamknij"),
                                                 .OkName = "DrawBtn",
                                                 .CancelName = "CloseBtn",
                                                 .OnOk =
                                                     [&] {
                                                         ++checks;
                                                         if (valid)
                                                             dlg.accept();
                                                     },
                                                 .OnCancel = [&] { dlg.done(2); }});
    (new QVBoxLayout(&dlg))->addLayout(row.Row);
    EXPECT_EQ(row.Ok->text(), QStringLiteral("&Rysuj"));
    EXPECT_EQ(row.Cancel->text(), QStringLiteral("Zamknij"));
    EXPECT_EQ(row.Ok->objectName(), QStringLiteral("DrawBtn"));
    EXPECT_EQ(row.Cancel->objectName(), QStringLiteral("CloseBtn"));
    QSignalSpy finished(&dlg, &QDialog::finished);

    dlg.show();
    row.Ok->click();
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(finished.count(), 0);
    valid = true;
    row.Ok->click();
    EXPECT_EQ(checks, 2);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), int(QDialog::Accepted));

    dlg.show();
    row.Cancel->click();
    ASSERT_EQ(finished.count(), 2);
    EXPECT_EQ(finished.at(1).at(0).toInt(), 2);

    dlg.show();
    QTest::keyClick(&dlg, Qt::Key_Escape);
    ASSERT_EQ(finished.count(), 3);
    EXPECT_EQ(finished.at(2).at(0).toInt(), 2);
    EXPECT_EQ(checks, 2);
}

// --- A dialog's one closing button.

struct TClosePlaceCase {
    const char* Name;
    TButtonsPlace Place;
    bool Vertical; // the row is a column
    bool AtStart;  // the button touches the row's start (left or top)
    bool AtEnd;    // and its end (right or bottom)
};

void PrintTo(const TClosePlaceCase& c, std::ostream* os)
{
    *os << c.Name;
}

// A lone button stands where the first of two would: Apart keeps it at the
// start, Across gives it the whole width.
const TClosePlaceCase kClosePlaces[] = {
    {"Right", TButtonsPlace::Right, false, false, true},
    {"Across", TButtonsPlace::Across, false, true, true},
    {"Apart", TButtonsPlace::Apart, false, true, false},
    {"Top", TButtonsPlace::Top, true, true, false},
    {"Bottom", TButtonsPlace::Bottom, true, false, true},
};

class ClosePlaceTest : public ::testing::TestWithParam<TClosePlaceCase> {};

TEST_P(ClosePlaceTest, StandsWhereThePlaceSays)
{
    const TClosePlaceCase& c = GetParam();
    QDialog dlg;
    auto* outer = new QVBoxLayout(&dlg);
    outer->setContentsMargins(0, 0, 0, 0);
    const TCloseButton close = CloseButton(&dlg, {.Place = c.Place});
    EXPECT_GE(close.Row->indexOf(close.Button), 0);
    EXPECT_EQ(close.Row->direction(), c.Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    outer->addLayout(close.Row);
    dlg.resize(600, 400);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));

    const QRect b = close.Button->geometry(), all = dlg.rect();
    if (c.Vertical) {
        EXPECT_EQ(b.top() == all.top(), c.AtStart);
        EXPECT_EQ(b.bottom() == all.bottom(), c.AtEnd);
        EXPECT_LT(b.height(), all.height() / 2);
    } else {
        EXPECT_EQ(b.left() == all.left(), c.AtStart);
        EXPECT_EQ(b.right() == all.right(), c.AtEnd);
        EXPECT_LT(b.height(), all.height() / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Places, ClosePlaceTest, ::testing::ValuesIn(kClosePlaces),
                         [](const ::testing::TestParamInfo<TClosePlaceCase>& info) {
                             return std::string(info.param.Name);
                         });

// How the dialog ends after a click, Enter or Escape; Open: it stays open.
constexpr int Open = -1;

struct TCloseActionCase {
    const char* Name;
    std::function<TCloseRow(QDialog*)> Row;
    int ClickResult;      // after a click, and Enter, which presses the button
    int EscapeResult;     // after Escape
    bool EscapePresses;   // Escape goes through the button
    int RejectsPerRound;  // calls of the dialog's reject() for click, Enter and Escape
};

void PrintTo(const TCloseActionCase& c, std::ostream* os)
{
    *os << c.Name;
}

const TCloseActionCase kCloseActions[] = {
    // An OK: Escape closes the dialog without OK's result.
    {"Accepts", [](QDialog*) { return TCloseRow{}; }, QDialog::Accepted, QDialog::Rejected, false, 1},
    // A "Zamknij" that only closes: through the dialog's own reject(), for
    // Escape too.
    {"Rejects", [](QDialog*) { return TCloseRow{.Accepts = false}; }, QDialog::Rejected, QDialog::Rejected, true, 3},
    // A dialog that closes with a result of its own.
    {"OwnResult", [](QDialog* d) { return TCloseRow{.OnClick = [d] { d->done(2); }}; }, 2, 2, true, 0},
    // A dialog whose closing failed (a record not saved): Escape leaves it
    // open as the click does.
    {"StaysOpen", [](QDialog*) { return TCloseRow{.OnClick = [] {}}; }, Open, Open, true, 0},
};

class CloseActionTest : public ::testing::TestWithParam<TCloseActionCase> {};

TEST_P(CloseActionTest, ClickEnterAndEscape)
{
    const TCloseActionCase& c = GetParam();
    TRecordingDialog dlg;
    const TCloseButton close = CloseButton(&dlg, c.Row(&dlg));
    auto* layout = new QVBoxLayout(&dlg);
    auto* field = new QLineEdit(&dlg);
    layout->addWidget(field);
    layout->addLayout(close.Row);
    EXPECT_TRUE(close.Button->isDefault());
    QSignalSpy clicks(close.Button, &QPushButton::clicked);
    QSignalSpy finished(&dlg, &QDialog::finished);

    // What the dialog did since the last look: its result, or Open.
    qsizetype seen = 0;
    const auto outcome = [&] {
        if (finished.count() == seen)
            return dlg.isVisible() ? Open : -2;
        EXPECT_EQ(finished.count(), seen + 1);
        seen = finished.count();
        EXPECT_FALSE(dlg.isVisible());
        return finished.last().at(0).toInt();
    };

    dlg.show();
    close.Button->click();
    EXPECT_EQ(outcome(), c.ClickResult);
    EXPECT_EQ(clicks.count(), 1);

    dlg.show();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(outcome(), c.ClickResult);
    EXPECT_EQ(clicks.count(), 2);

    dlg.show();
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(outcome(), c.EscapeResult);
    EXPECT_EQ(clicks.count(), c.EscapePresses ? 3 : 2);
    EXPECT_EQ(dlg.Rejects, c.RejectsPerRound);
}

INSTANTIATE_TEST_SUITE_P(Actions, CloseActionTest, ::testing::ValuesIn(kCloseActions),
                         [](const ::testing::TestParamInfo<TCloseActionCase>& info) {
                             return std::string(info.param.Name);
                         });

// An OK, the default button; a "Zamknij" beside the dialog's own default
// leaves it the mark, and Enter presses that one.
TEST(CloseButtonTest, DefaultUnlessTheDialogHasAnother)
{
    QDialog plain;
    const TCloseButton ok = CloseButton(&plain);
    (new QVBoxLayout(&plain))->addLayout(ok.Row);
    EXPECT_EQ(ok.Button->text(), QStringLiteral("OK"));
    EXPECT_EQ(ok.Button->objectName(), QStringLiteral("OKBtn"));
    EXPECT_TRUE(ok.Button->isDefault());

    QDialog dlg;
    QPushButton* draw = NamedButton(&dlg, "DrawBtn", QStringLiteral("Rysuj"));
    draw->setDefault(true);
    QSignalSpy draws(draw, &QPushButton::clicked);
    const TCloseButton close = CloseButton(
        &dlg, {.Text = QStringLiteral("&Zamknij"), .Name = "CloseBtn", .Accepts = false, .Default = false});
    EXPECT_EQ(close.Button->text(), QStringLiteral("&Zamknij"));
    EXPECT_EQ(close.Button->objectName(), QStringLiteral("CloseBtn"));
    EXPECT_FALSE(close.Button->isDefault());
    EXPECT_TRUE(draw->isDefault());
    auto* layout = new QVBoxLayout(&dlg);
    auto* field = new QLineEdit(&dlg);
    layout->addWidget(field);
    layout->addWidget(draw);
    layout->addLayout(close.Row);
    QSignalSpy finished(&dlg, &QDialog::finished);
    dlg.show();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(draws.count(), 1);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(finished.count(), 0);
}

} // namespace
