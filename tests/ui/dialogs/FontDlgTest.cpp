/*
 * Checks the font dialog through its public controls: typed heights, the round trip of a font and
 * its flag, and the drawn sample. Tests load the dialog with SetFont, act on the controls, then
 * compare UserFont, Sample or the values ExecuteAssign hands back. Where the dialog is executed, a
 * ModalDialogRunner lambda plays the user, so it must be set before ExecuteAssign.
 */
#include "ui/MainFormFixture.h"

#include "document/render/Hersh.h"
#include "ui/commands/MapCommands.h"
#include "ui/dialogs/FontDlg.h"
#include "ui/ModalDialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

class FontDlgTest : public GlobalStateTest {
protected:
    // The runner is global, so it is cleared here; otherwise a lambda from one test would still
    // answer dialogs in the next.
    void TearDown() override
    {
        ModalDialogRunner() = nullptr;
        FreeMapDialogs();
        GlobalStateTest::TearDown();
    }
    // Each comparison adds 0 or 1, so the result is the number of pixels darker than mid-grey.
    static int DarkPixels(const QImage& img)
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += qGray(img.pixel(x, y)) < 128;
        return n;
    }
};

} // namespace

// Heights typed with either separator; what reads in neither is 2.5 mm.
TEST_F(FontDlgTest, FontDlgHeightsInMillimetres)
{
    struct Case {
        QChar sep;
        const char* typed;
        int size;
        const char* shown;
    };
    // Size counts quarter millimetres: 3,5 gives 14, and 1.8 gives 7.2, kept as 7 while the text
    // stays as typed. The fallback text is "2.5" even when the separator is a comma.
    const Case cases[] = {
        {QLatin1Char(','), "2,5", 10, "2,5"}, {QLatin1Char(','), "2.5", 10, "2.5"},
        {QLatin1Char('.'), "2.5", 10, "2.5"}, {QLatin1Char('.'), "2,5", 10, "2,5"},
        {QLatin1Char(','), "3,5", 14, "3,5"}, {QLatin1Char('.'), "1.8", 7, "1.8"},
        {QLatin1Char(','), "abc", 10, "2.5"}, {QLatin1Char('.'), "", 10, "2.5"},
    };
    for (const Case& c : cases) {
        SeparatorGuard sep(c.sep);
        TFontDlg& d = FontDlg();
        TFont f;
        // A starting size that no case expects, so a read that leaves the size untouched fails.
        f.Size = 4;
        d.SetFont(f, false);
        d.SizeEd->setText(QString::fromUtf8(c.typed));
        d.ReadFontFromControls();
        EXPECT_EQ(d.UserFont.Size, c.size) << c.typed;
        EXPECT_EQ(d.SizeEd->text(), QString::fromUtf8(c.shown)) << c.typed;
    }
}

// SetFont fills the controls; OK gives the font and the flag back, Cancel
// changes nothing.
TEST_F(FontDlgTest, FontDlgExecuteAssign)
{
    SeparatorGuard sep(QLatin1Char(','));
    TFontDlg& d = FontDlg();
    EXPECT_EQ(d.FontL_B->item(0)->text(), QStringLiteral("#Wektorowy"));
    TFont f;
    f.Name = QStringLiteral("Arial");
    f.Size = 14;
    f.Italic = true;
    d.SetFont(f, true);
    EXPECT_EQ(d.SizeEd->text(), QStringLiteral("3,5"));
    EXPECT_TRUE(d.ItalicCB->isChecked());
    EXPECT_TRUE(d.HideTextCB->isChecked());
    EXPECT_EQ(d.FontEd->text(), QStringLiteral("Arial"));

    ModalDialogRunner() = [](QDialog& dlg) {
        auto* fd = qobject_cast<TFontDlg*>(&dlg);
        fd->FontL_B->setCurrentRow(0);
        // Called directly because setCurrentRow emits no click.
        fd->FontL_BClick();
        fd->SizeEd->setText(QStringLiteral("5"));
        fd->BoldCB->setChecked(true);
        fd->HideTextCB->setChecked(false);
        fd->CancelBtn->click();
        return dlg.result();
    };
    TFont out = f;
    bool hide = true;
    EXPECT_FALSE(d.ExecuteAssign(out, hide));
    EXPECT_EQ(out, f);
    EXPECT_TRUE(hide);

    // Refills the controls after the cancelled run. The next runner never touches ItalicCB, so the
    // italic expected at the end comes from here.
    d.SetFont(f, true);
    ModalDialogRunner() = [](QDialog& dlg) {
        auto* fd = qobject_cast<TFontDlg*>(&dlg);
        fd->FontL_B->setCurrentRow(0);
        fd->FontL_BClick();
        fd->SizeEd->setText(QStringLiteral("5"));
        fd->BoldCB->setChecked(true);
        fd->HideTextCB->setChecked(false);
        fd->OKBtn->click();
        return dlg.result();
    };
    EXPECT_TRUE(d.ExecuteAssign(out, hide));
    EXPECT_EQ(out.Name, QStringLiteral("#Wektorowy"));
    EXPECT_EQ(out.Size, 20);
    EXPECT_TRUE(out.Bold);
    EXPECT_TRUE(out.Italic);
    EXPECT_FALSE(hide);
}

// The sample is drawn in the stroke font for "#Wektorowy" and in the
// screen font otherwise: both show ink, and not the same picture.
TEST_F(FontDlgTest, FontDlgSamplesOfVectorAndScreenFontDiffer)
{
    home->CopyShippedData();
    ASSERT_TRUE(LoadVectFont());
    TFontDlg& d = FontDlg();
    TFont f;
    f.Size = 20;
    f.Name = QStringLiteral("#Wektorowy");
    d.SetFont(f, false);
    ASSERT_TRUE(UseVectorFont(d.UserFont));
    // A copy is kept because the next SetFont redraws Sample.
    const QImage vector = d.Sample;
    // Row 0 is the stroke font, so a screen font needs a second row; without it item(1) would be
    // null.
    ASSERT_GT(d.FontL_B->count(), 1);
    f.Name = d.FontL_B->item(1)->text();
    d.SetFont(f, false);
    ASSERT_FALSE(UseVectorFont(d.UserFont));
    const QImage screen = d.Sample;
    // Ink is checked in both, since a blank picture would also differ from the other.
    EXPECT_GT(DarkPixels(vector), 20);
    EXPECT_GT(DarkPixels(screen), 20);
    EXPECT_NE(vector, screen);
}
