// The OK and Cancel of a dialog: where the row puts them, and what a click
// (or Escape) does with and without the dialog's own handlers.
#include "ui/buttons/DialogButtons.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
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

} // namespace
