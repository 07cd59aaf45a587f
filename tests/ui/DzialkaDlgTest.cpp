// The line information dialog of the parcels and the parcel picker, on a
// main window: what the dialog shows, what its OK writes (and when it must
// not), and the picker's range choice.
#include "MainFormFixture.h"

#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "geodesy/parcels/window/Dzdlg.h"
#include "geodesy/parcels/window/dzexp_dlg.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Tests share the one dialog that DzialkaDlg returns, so each test ends by hiding it. The undo
// list is emptied after the start-up, which leaves only the test's own steps for Undo to take
// back.
class DzialkaDlgTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        Start();
        UndoList->Clear();
    }
    void TearDown() override
    {
        ModalDialogRunner() = nullptr;
        DzialkaDlg().hide();
        MainFormTest::TearDown();
    }
    // Adds a closed square of side s: four corners and the first one again, so five vertices. The
    // line belongs to the map once added, and the returned pointer is for reading and editing it
    // there.
    T_Line* AddSquare(double x, double y, double s, const QString& name = QString())
    {
        auto* l = new T_Line(x, y, 0, 0, 0, 1.3);
        for (auto [a, b] : {std::pair{x, y}, {x, y + s}, {x + s, y + s}, {x + s, y}, {x, y}})
            l->AddPoint(a, b);
        l->Name = name;
        MapObjects->Add(l);
        return l;
    }
    // Shows the dialog modally on the line; Play acts as the user.
    bool Run(T_Line* l, const std::function<void(TDzialkaDlg&)>& Play, bool Warstwica = false)
    {
        // The runner replaces the modal loop: Play clicks the buttons, and the result those clicks
        // left behind is handed back to SetLine. Play is held by reference, so the runner is
        // cleared before this method returns.
        ModalDialogRunner() = [&](QDialog& d) {
            Play(static_cast<TDzialkaDlg&>(d));
            return d.result();
        };
        const bool r = DzialkaDlg().SetLine(l, true, Warstwica);
        ModalDialogRunner() = nullptr;
        return r;
    }
};

} // namespace

TEST_F(DzialkaDlgTest, DzialkaDlgShowsTheLine)
{
    SeparatorGuard dot(QLatin1Char('.'));
    T_Line* l = AddSquare(100, 200, 10, QStringLiteral("12/3"));
    l->SetHeight(150.5);
    // Only two of the four corners have a point with a height. The vertex list repeats the first
    // corner, so the mean is (150 + 151 + 150) / 3 = 150.333; the other two corners are left out
    // rather than counted as zero.
    MapObjects->Add(new T_Free_Point(QStringLiteral("P1"), 100, 200, 150, QString(), 0, 0));
    MapObjects->Add(new T_Free_Point(QStringLiteral("P2"), 100, 210, 151, QString(), 0, 0));
    Run(l, [](TDzialkaDlg& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Informacja o linii"));
        EXPECT_EQ(d.HeaderLb->text(), QStringLiteral("Obwodnica (5 punktów):"));
        EXPECT_EQ(d.Nr->text(), QStringLiteral("12/3"));
        EXPECT_EQ(d.AreaLb->text(), QStringLiteral("Pole: 100.00"));
        EXPECT_EQ(d.LenLb->text(), QStringLiteral("Długość: 40.00"));
        // The mean of the heights that are there (the closing vertex's too).
        EXPECT_EQ(d.Hsr->text(), QStringLiteral("H śr.: 150.333"));
        EXPECT_EQ(d.EditH->text(), QStringLiteral("150.50"));
        const QStringList rows = d.Memo1->toPlainText().split(QLatin1Char('\n'));
        ASSERT_EQ(rows.size(), 5);
        // Row 1 is the second vertex, where P2 lies. The number is right-aligned to 12 characters,
        // and the row is four such columns with three separating spaces, 51 characters in all.
        EXPECT_TRUE(rows[1].startsWith(QStringLiteral("          P2 ")));
        EXPECT_EQ(rows[1].size(), 12 * 4 + 3);
        d.CancelBtn->click();
    });
}

TEST_F(DzialkaDlgTest, DzialkaDlgOkWritesOneUndoableChange)
{
    T_Line* l = AddSquare(0, 0, 10, QStringLiteral("1"));
    MapModified = false;
    EXPECT_TRUE(Run(l, [](TDzialkaDlg& d) {
        // The typed name has 34 characters and is cut to 30 when it is written. An emptied height
        // field removes the height, which is stored as NoHeight and not as 0.
        d.Nr->setText(QStringLiteral("0123456789012345678901234567890123"));
        d.EditH->setText(QString());
        d.OKBtn->click();
    }));
    EXPECT_EQ(l->Name, QStringLiteral("012345678901234567890123456789"));
    EXPECT_EQ(l->Height(), T_Line::NoHeight);
    EXPECT_TRUE(MapModified);
    UndoList->Undo();
    // Name and height were written as one step, so a single undo is enough. The line is fetched
    // from the map again, so the check holds whether undo alters the object or puts another in its
    // place.
    EXPECT_EQ(static_cast<T_Line*>(MapObjects->GetItems(0))->Name, QStringLiteral("1"));
}

TEST_F(DzialkaDlgTest, DzialkaDlgBadHeightKeepsTheDialog)
{
    T_Line* l = AddSquare(0, 0, 10);
    SeparatorGuard dot(QLatin1Char('.'));
    prompt.ExpectMessage(QStringLiteral("Nieprawidłowa liczba rzeczywista (może wprowadziłeś . zamiast ,)"));
    EXPECT_TRUE(Run(l, [](TDzialkaDlg& d) {
        d.EditH->setText(QStringLiteral("12x"));
        d.OKBtn->click();
        // The refused OK must not accept the dialog: its result is still Rejected and the user can
        // correct the field. Only the second OK, with a valid 12, writes the height and makes Run
        // return true.
        EXPECT_EQ(d.result(), QDialog::Rejected);
        d.EditH->setText(QStringLiteral("12"));
        d.OKBtn->click();
    }));
    EXPECT_EQ(l->Height(), 12);
}

// The height typed with a point on a comma desktop, and with a comma on a
// point desktop, is the same height.
TEST_F(DzialkaDlgTest, DzialkaDlgHeightNumberTypedEitherWay)
{
    // Each pair is the desktop's decimal separator and a number typed with the other one. The
    // guard lives for one round of the loop, and the map is emptied so that each round starts from
    // a line without a height.
    for (const auto& [separator, typed] : {std::pair{',', "123.45"}, std::pair{'.', "123,45"}}) {
        SCOPED_TRACE(separator);
        MapObjects->RemoveList();
        T_Line* l = AddSquare(0, 0, 10);
        SeparatorGuard sep{QLatin1Char(separator)};
        const QString text = QString::fromUtf8(typed);
        EXPECT_TRUE(Run(l, [&text](TDzialkaDlg& d) {
            d.EditH->setText(text);
            d.OKBtn->click();
        }));
        EXPECT_NEAR(l->Height(), 123.45, 1e-4);
    }
}

TEST_F(DzialkaDlgTest, DzialkaDlgLeftOpenNeverWritesToAGoneLine)
{
    T_Line* l = AddSquare(0, 0, 10, QStringLiteral("5"));
    TDzialkaDlg& d = DzialkaDlg();
    // Not modal, so SetLine returns at once with true and the dialog stays open while the map
    // changes under it. OK must therefore check that its line is still on the map before it
    // writes.
    EXPECT_TRUE(d.SetLine(l, false, false));
    EXPECT_TRUE(d.isVisible());
    // The line is taken off the map meanwhile (kept by the undo list).
    UndoList->BeginUndo();
    MapObjects->Remove(l);
    UndoList->EndUndo();
    d.Nr->setText(QStringLiteral("6"));
    prompt.ExpectMessage(QStringLiteral("Tej linii nie ma już na mapie"));
    d.OKBtn->click();
    // Removing the line from the map did not free it, so its name can still be read here to show
    // that nothing was written.
    EXPECT_EQ(l->Name, QStringLiteral("5"));
    EXPECT_FALSE(d.isVisible());
    delete l;

    // An open line is warned about unless it is a contour.
    auto* open = new T_Line(0, 0, 0, 0, 0, 1);
    open->AddPoint(0, 0);
    open->AddPoint(5, 5);
    MapObjects->Add(open);
    prompt.ExpectMessage(QStringLiteral("Ta linia nie jest domknięta"));
    Run(open, [](TDzialkaDlg& dd) { dd.CancelBtn->click(); });
    // The same open line shown as a contour must bring no warning. No message is scripted for this
    // run, so one would count against the prompt's script.
    Run(open, [](TDzialkaDlg& dd) { dd.CancelBtn->click(); }, true);
}

TEST_F(DzialkaDlgTest, DzExportDlgRangeChoice)
{
    for (const char* n : {"2", "35", "7", "10"})
        AddSquare(0, 0, 1, QString::fromLatin1(n));
    TDzExportDlg& d = DzExportDlg();
    // The numbers are typed in another order than the parcels were added. The chosen list must
    // follow the typed order, 35, 7, 2, and parcel 10 stays behind.
    prompt.ExpectInput(QStringLiteral("Podaj przedział np: 1 10,30 60 lub 2,7,35"), QStringLiteral("35,7,2"));
    ModalDialogRunner() = [&](QDialog&) {
        EXPECT_EQ(d.SrcList->count(), 4);
        // Exclude is disabled while the chosen list is empty and becomes available once the range
        // has moved parcels into it.
        EXPECT_FALSE(d.ExcludeBtn->isEnabled());
        d.PrzedzialBtn->click();
        EXPECT_EQ(d.DstList->count(), 3);
        EXPECT_TRUE(d.ExcludeBtn->isEnabled());
        d.OKBtn->click();
        return d.result();
    };
    ASSERT_TRUE(d.Execute());
    QStringList chosen;
    for (const TParcelItem& i : d.Chosen())
        chosen << i.Number;
    EXPECT_EQ(chosen, (QStringList{"35", "7", "2"}));
    // The typed text is kept exactly as entered, besides the parcels it selected.
    EXPECT_EQ(d.LastRange, QStringLiteral("35,7,2"));
}

TEST_F(DzialkaDlgTest, DzialkaTopologyMenuItemsRunTheirCommands)
{
    // Info o działce with nothing selected.
    prompt.ExpectMessage(QStringLiteral("Najpierw zaznacz działkę"));
    form->Menus->Click(QStringLiteral("Infoodziace1"));
    prompt.ExpectMessage(QStringLiteral("Koniec kontroli"));
    form->Menus->Click(QStringLiteral("Szukanieprzeci1"));
}

// Leaving the program with "Informacja o linii" open (Ctrl+I on a selected
// line, not modal) closes that dialog and every other window with the main
// window; a cancelled leave closes nothing.
TEST_F(DzialkaDlgTest, ExitClosesEveryWindow)
{
    T_Line* l = AddSquare(0, 0, 10, QStringLiteral("7"));
    l->Selected = true;
    form->Menus->Click(QStringLiteral("Infoodziace1"));
    TDzialkaDlg& d = DzialkaDlg();
    ASSERT_TRUE(d.isVisible());
    EXPECT_FALSE(d.isModal());
    // The question about unsaved changes depends on this flag. Cancel makes close return false and
    // leaves the dialog open; No gives up the changes and lets the closing go on.
    MapModified = true;
    prompt.ExpectYesNoCancel(QStringLiteral("zmienił się"), UserPrompt::Answer::Cancel);
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(d.isVisible());
    prompt.ExpectYesNoCancel(QStringLiteral("zmienił się"), UserPrompt::Answer::No);
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(d.isVisible());
    // Looks at all top-level widgets of the application, not just the line dialog, so a window
    // forgotten by the closing code is reported by its name and title.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString() << " " << w->windowTitle().toStdString();
    EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
}
