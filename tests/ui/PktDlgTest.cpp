/*
 * Drives the single-point dialog by filling its fields and pressing its buttons, then checks the
 * map's free points, the undo list and a point table on disk. The fixture creates a table holding
 * one point, 12, before the main form starts, and a test connects it by putting its folder in the
 * form's GetPointTb.DatabaseName. Modal showings go through Run, which replaces the modal loop
 * with a callback acting as the user. The decimal separator and the modal runner are shared by the
 * whole process, so TearDown has to reset both.
 */
#include "MainFormFixture.h"

#include "document/tables/PointTable.h"
#include "document/objects/Tfreept.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "geodesy/points/PointExport.h"
#include "geodesy/points/ZentrixTable.h"
#include "geodesy/points/window/PktDlg.h"
#include "platform/DecimalSeparator.h"
#include "ui/ModalDialog.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

namespace {

class PktDlgTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        // Kept for TearDown before it is changed. The tests below type numbers with a dot, so the
        // dot is forced whatever the machine's setting is.
        separator = GetDecimalSeparator();
        SetDecimalSeparator(QLatin1Char('.'));
        folder = home->File("tabela");
        ASSERT_TRUE(QDir().mkpath(folder));
        QString error;
        ASSERT_TRUE(CreatePointTable(folder, error)) << error.toStdString();
        T_Point_Table t;
        t.DatabaseName = folder;
        T_Free_Point p("12", 5000.25, 6000.5, 101.5, "K1", 0, clBlack);
        // The result is compared with the number of points passed. A failed ASSERT leaves SetUp at
        // once, so Start is not reached and googletest skips the test body, but TearDown still
        // runs.
        ASSERT_EQ(WritePointsToTable(t, {&p}, error), 1);
        Start();
    }
    void TearDown() override
    {
        // The runner goes first because its callback still refers to objects of the finished test;
        // the dialog is freed next, so its texts do not reach the following test.
        ModalDialogRunner() = nullptr;
        FreePktDlg();
        SetDecimalSeparator(separator);
        MainFormTest::TearDown();
    }
    // Plays the user's part while the dialog is shown modally; the result.
    int Run(std::function<void(TPktDlg&)> Play)
    {
        // Play is copied into the runner, which stays installed until the next Run or TearDown.
        // The dialog is reused between runs, hence the result reset to 0; if Play presses nothing
        // that closes it, 0 comes back, which is QDialog::Rejected. The reference cast throws when
        // another dialog class is shown.
        ModalDialogRunner() = [Play](QDialog& d) {
            auto& dlg = dynamic_cast<TPktDlg&>(d);
            d.setResult(0);
            d.show();
            Play(dlg);
            const int r = d.result();
            d.hide();
            return r;
        };
        return ShowModal(PktDlg());
    }
    // Numbers are passed as text so that a test can enter malformed ones such as "1.2.3" or a lone
    // minus.
    static void Fill(TPktDlg& d, const QString& Nr, const QString& X, const QString& Y, const QString& H,
                     const QString& Code)
    {
        d.NumberEd->setText(Nr);
        d.XEd->setText(X);
        d.YEd->setText(Y);
        d.HeightEd->setText(H);
        d.CodeEd->setEditText(Code);
    }
    // Returns the points in map order, so a newly added one comes last. The pointers are borrowed
    // from MapObjects; fetch them again after an insertion or an Undo.
    std::vector<T_Free_Point*> FreePoints() const
    {
        std::vector<T_Free_Point*> found;
        for (int i = 0; i < MapObjects->Count(); ++i)
            if (MapObjects->GetItems(i)->TypeTag() == otFreePoint)
                found.push_back(static_cast<T_Free_Point*>(MapObjects->GetItems(i)));
        return found;
    }

    QChar separator;
    // DatabaseName takes this folder, not the path of a file in it.
    QString folder;
};

} // namespace

TEST_F(PktDlgTest, TypedSeparatorsBecomeTheUsersAndLettersVanish)
{
    struct Case {
        QChar sep;
        const char* typed;
        const char* x;      // what X shows afterwards
        const char* number; // the same keys in the number field
    };
    // With the dot, "12a3,45b" loses a and b in X and its comma turns into a dot, giving 123.45.
    // With the comma, "-7.5x" keeps its minus and becomes "-7,5".
    const Case cases[] = {
        {QLatin1Char('.'), "12a3,45b", "123.45", "12a3.45b"},
        {QLatin1Char(','), "-7.5x", "-7,5", "-7,5x"},
    };
    for (const Case& c : cases) {
        SetDecimalSeparator(c.sep);
        TPktDlg& d = PktDlg();
        d.show();
        // Both rounds use the same dialog, so the texts of the round before must go first.
        d.XEd->clear();
        d.YEd->clear();
        d.NumberEd->clear();
        QTest::keyClicks(d.XEd, QString::fromLatin1(c.typed));
        EXPECT_EQ(d.XEd->text(), QString::fromLatin1(c.x)) << c.typed;
        // A pasted text is cleaned as well, not only keys.
        d.YEd->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(d.YEd->text(), QString::fromLatin1(c.x)) << c.typed;
        // Elsewhere only the separator is turned; letters stay.
        QTest::keyClicks(d.NumberEd, QString::fromLatin1(c.typed));
        EXPECT_EQ(d.NumberEd->text(), QString::fromLatin1(c.number)) << c.typed;
        d.hide();
    }
}

TEST_F(PktDlgTest, ABadNumberIsReportedTheFieldFocusedAndTheDialogStays)
{
    form->GetPointTb.DatabaseName = folder;
    UndoList->Clear();
    // The messages are taken in this order: the first for "1.2.3" in the height field on OK, the
    // second for the lone minus in Y on ZentrixBtn.
    prompt.ExpectMessage("Nieprawidłowa liczba rzeczywista (może wprowadziłeś . zamiast ,)");
    prompt.ExpectMessage("Nieprawidłowa liczba rzeczywista");
    const int r = Run([&](TPktDlg& d) {
        Fill(d, "5", "100", "200", "1.2.3", "");
        d.OKBtn->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.focusWidget(), d.HeightEd);
        Fill(d, "5", "100", "-", "0", "");
        d.ZentrixBtn->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.focusWidget(), d.YEd);
        d.CloseBtn->click();
    });
    EXPECT_EQ(r, int(QDialog::Rejected));
    EXPECT_TRUE(FreePoints().empty());
    EXPECT_FALSE(UndoList->CanUndo());
}

TEST_F(PktDlgTest, NaMapeAsksOverAnExistingPointAndInsertsAsOneUndoStep)
{
    // The point lies 0.005 from the typed X of 100, close enough to count as the same place. The
    // last run types 300, far outside that tolerance.
    MapObjects->Add(new T_Free_Point("7", 100.005, 200, 0, "", 0, clBlack));
    UndoList->Clear();
    ActiveLayer = 0;
    // No: nothing is added.
    prompt.ExpectYesNo("W tym miejscu już istnieje punkt 7, wstawić nowy?", false);
    Run([&](TPktDlg& d) {
        Fill(d, "8", "100", "200", "3.25", "K2");
        d.OKBtn->click();
    });
    EXPECT_EQ(FreePoints().size(), 1u);
    // Yes: the typed point is added, and one Undo takes it away.
    prompt.ExpectYesNo("W tym miejscu już istnieje punkt 7", true);
    // Nothing is filled in here: the fields still hold point 8 from the refused attempt.
    const int r = Run([&](TPktDlg& d) { d.OKBtn->click(); });
    EXPECT_EQ(r, int(QDialog::Accepted));
    ASSERT_EQ(FreePoints().size(), 2u);
    const T_Free_Point* p = FreePoints()[1];
    EXPECT_EQ(p->Number, "8");
    EXPECT_DOUBLE_EQ(p->X, 100);
    EXPECT_DOUBLE_EQ(p->Y, 200);
    EXPECT_DOUBLE_EQ(p->Height, 3.25);
    EXPECT_EQ(p->Code, "K2");
    UndoList->Undo();
    EXPECT_EQ(FreePoints().size(), 1u);
    // Away from any point nothing is asked.
    Run([&](TPktDlg& d) {
        Fill(d, "9", "300", "200", "0", "");
        d.OKBtn->click();
    });
    EXPECT_EQ(FreePoints().size(), 2u);
}

TEST_F(PktDlgTest, DoZentrixWithANewCodeAtTheSamePlaceOnlyUpdatesTheCode)
{
    form->GetPointTb.DatabaseName = folder;
    Run([&](TPktDlg& d) {
        EXPECT_TRUE(d.ZentrixBtn->isEnabled());
        Fill(d, "12", "5000.25", "6000.5", "101.5", "K7");
        d.ZentrixBtn->click();
    });
    // The button leaves the form's table closed, so the check below reads the record through a
    // table object of its own.
    EXPECT_FALSE(form->GetPointTb.Active());
    EXPECT_TRUE(FreePoints().empty());
    T_Point_Table t;
    t.DatabaseName = folder;
    ASSERT_TRUE(t.Open());
    // Number and coordinates match the stored point 12 and only K1 became K7, so the record is
    // changed in place without a question and the count stays 1.
    ASSERT_EQ(t.Table().RecordCount(), 1);
    EXPECT_EQ(t.Table().Value(0, "NR").toString(), "12");
    EXPECT_EQ(t.Table().Value(0, "CODE").toString(), "K7");
    EXPECT_DOUBLE_EQ(t.Table().Value(0, "X").toDouble(), 5000.25);
    EXPECT_DOUBLE_EQ(t.Table().Value(0, "H").toDouble(), 101.5);
    t.Close();

    // A new number is appended.
    Run([&](TPktDlg& d) {
        Fill(d, "13", "1", "2", "0", "");
        d.ZentrixBtn->click();
    });
    ASSERT_TRUE(t.Open());
    EXPECT_EQ(t.Table().RecordCount(), 2);
}

TEST_F(PktDlgTest, DoZentrixNeedsAConnectedTableAndReportsOneThatDoesNotOpen)
{
    form->GetPointTb.DatabaseName.clear();
    Run([&](TPktDlg& d) {
        EXPECT_FALSE(d.ZentrixBtn->isEnabled());
        d.CloseBtn->click();
    });
    // This folder was not created. The button is enabled by a name being set; only pressing it
    // finds out that the table cannot be opened.
    form->GetPointTb.DatabaseName = home->File("brak");
    prompt.ExpectMessage("Błąd podczas otwarcia tabeli !");
    Run([&](TPktDlg& d) {
        EXPECT_TRUE(d.ZentrixBtn->isEnabled());
        Fill(d, "1", "1", "2", "0", "");
        d.ZentrixBtn->click();
    });
}

TEST_F(PktDlgTest, ACallerFillsTheFieldsAndTheLabelAndShowsItWithoutWaiting)
{
    TPktDlg& d = PktDlg();
    d.SetPoint("44", 5432.1, 6543.25, 12.5, "K3");
    d.SetBLText("B = 52.123456 L = 21.654321");
    d.ShowNonModal();
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.isModal());
    EXPECT_EQ(d.NumberEd->text(), "44");
    // Numbers handed to SetPoint are shown with three decimals, so 5432.1 reads "5432.100".
    EXPECT_EQ(d.XEd->text(), "5432.100");
    EXPECT_EQ(d.YEd->text(), "6543.250");
    EXPECT_EQ(d.HeightEd->text(), "12.500");
    EXPECT_EQ(d.CodeEd->currentText(), "K3");
    EXPECT_EQ(d.BLLabel->text(), "B = 52.123456 L = 21.654321");
    // The fields keep their texts over a second showing.
    d.ShowNonModal();
    EXPECT_EQ(d.CodeEd->currentText(), "K3");
    d.OKBtn->click();
    EXPECT_FALSE(d.isVisible());
    ASSERT_EQ(FreePoints().size(), 1u);
    EXPECT_EQ(FreePoints()[0]->Number, "44");
}
