/*
 * Exercises the point chooser's two lists: moving entries by buttons and dragging, picking by
 * range and pattern, reopening, and saving a selection to a file. No main form is needed; the
 * points go straight into MapObjects, and Run plays the user and then presses OK or Cancel. The
 * dialog object outlives a showing, so tests read the choice after it closes, and TearDown frees
 * it.
 */
#include "document/Globals.h"
#include "document/objects/Tfreept.h"
#include "document/Tobjlist.h"
#include "geodesy/points/window/PntExportDlg.h"
#include "platform/UserPrompt.h"
#include "support/TestSupport.h"
#include "ui/FileDialog.h"
#include "ui/ModalDialog.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class PointChooserDlg : public GlobalStateTest {
protected:
    void TearDown() override
    {
        ModalDialogRunner() = nullptr;
        FreePntExportDlg();
        EXPECT_TRUE(prompt.Failures().isEmpty()) << prompt.Failures().join(QLatin1Char('\n')).toStdString();
        // Catches the opposite of a failure above: a question that was scripted but not asked.
        EXPECT_TRUE(prompt.Done());
        GlobalStateTest::TearDown();
    }

    void AddPoints(const QStringList& numbers)
    {
        for (const QString& n : numbers)
            MapObjects->Add(new T_Free_Point(n, 1, 2, 0, QString(), 0, clBlack));
    }

    static QStringList Shown(QListView* list)
    {
        QStringList out;
        for (int r = 0; r < list->model()->rowCount(); ++r)
            out << list->model()->index(r, 0).data().toString();
        return out;
    }

    // Selecting through the model leaves the current row alone, and the rows may be given in any
    // order.
    static void SelectRows(QListView* list, std::initializer_list<int> rows)
    {
        list->selectionModel()->clearSelection();
        for (int r : rows)
            list->selectionModel()->select(list->model()->index(r, 0), QItemSelectionModel::Select);
    }

    // Shows the chooser modally; Play acts as the user, then OK or Cancel.
    int Run(const std::function<void(TPntExportDlg&)>& Play, bool ok = true)
    {
        // Play is held by reference, so this runner is only good for the ShowModal call below. The
        // closing button is pressed after Play returns, so Play itself should not close the
        // dialog.
        ModalDialogRunner() = [&Play, ok](QDialog& d) {
            auto& dlg = static_cast<TPntExportDlg&>(d);
            Play(dlg);
            (ok ? dlg.OKBtn : dlg.CancelBtn)->click();
            return dlg.result();
        };
        return ShowModal(PntExportDlg());
    }

    ScriptedPrompt prompt;
    // Has to follow prompt: members are destroyed in reverse order, so the scope ends while the
    // prompt it refers to still exists.
    ScopedPrompt scoped{prompt};
};

QStringList NumbersOf(const std::vector<T_Free_Point*>& points)
{
    QStringList out;
    for (const T_Free_Point* p : points)
        out << p->Number;
    return out;
}

} // namespace

TEST_F(PointChooserDlg, ArrowsMoveSelectedEntriesAndFollowTheLists)
{
    AddPoints({"1", "2", "3", "4"});
    const int result = Run([this](TPntExportDlg& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Wybór punktów"));
        EXPECT_EQ(Shown(d.SrcList), (QStringList{"1", "2", "3", "4"}));
        EXPECT_TRUE(d.IncludeBtn->isEnabled());
        EXPECT_FALSE(d.ExcludeBtn->isEnabled());
        // Selected as 3 then 1, but the entries arrive as "2", "4": they move in list order, not
        // in the order of selection.
        SelectRows(d.SrcList, {3, 1});
        d.IncludeBtn->click();
        EXPECT_EQ(Shown(d.DstList), (QStringList{"2", "4"}));
        EXPECT_EQ(Shown(d.SrcList), (QStringList{"1", "3"}));
        // The entry now at the first moved one's place is selected in the
        // list they left.
        EXPECT_EQ(d.SrcList->selectionModel()->selectedIndexes().size(), 1);
        EXPECT_EQ(d.SrcList->currentIndex().row(), 1);
        EXPECT_TRUE(d.ExcludeBtn->isEnabled());
        d.IncAllBtn->click();
        EXPECT_FALSE(d.IncludeBtn->isEnabled());
        EXPECT_FALSE(d.IncAllBtn->isEnabled());
        EXPECT_EQ(Shown(d.DstList), (QStringList{"2", "4", "1", "3"}));
        SelectRows(d.DstList, {0});
        d.ExcludeBtn->click();
        EXPECT_EQ(Shown(d.SrcList), (QStringList{"2"}));
        // The chosen list is 4, 1, 3 at this point, and the button sorts it.
        d.SpeedButton2->click();
        EXPECT_EQ(Shown(d.DstList), (QStringList{"1", "3", "4"}));
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(NumbersOf(PntExportDlg().ChosenPoints()), (QStringList{"1", "3", "4"}));
}

TEST_F(PointChooserDlg, RangePatternAndCodeBoxesRememberTheirAnswers)
{
    AddPoints({"5", "35", "40", "70", "12a", "112"});
    // The answer's own order counts: 30 to 60 takes 35 and 40, then 1 to 10 takes 5. 70, 12a and
    // 112 lie outside both ranges, and "*a" then adds 12a.
    prompt.ExpectInput(QStringLiteral("Podaj przedział np: 1 10,30 60 lub 2,7,35"), QStringLiteral("30 60,1 10"))
        .ExpectInput(QStringLiteral("Podaj wzorzec np: 12* lub *a"), QStringLiteral("*a"))
        .ExpectInput(QStringLiteral("Podaj kod (lub wzorzec z *)"), QString())
        .ExpectInput(QStringLiteral("Podaj przedział"), QStringLiteral("x"), false);
    Run([](TPntExportDlg& d) {
        d.PrzedzialBtn->click();
        d.WzorzecBtn->click();
        d.KodBtn->click();     // empty answer: nothing happens
        d.PrzedzialBtn->click(); // cancelled: nothing happens
        EXPECT_EQ(Shown(d.DstList), (QStringList{"35", "40", "5", "12a"}));
    });
    // The cancelled second question, which held "x", does not replace the remembered range.
    EXPECT_EQ(PntExportDlg().Chooser.LastRange, QStringLiteral("30 60,1 10"));
    EXPECT_EQ(PntExportDlg().Chooser.LastPattern, QStringLiteral("*a"));
    EXPECT_TRUE(PntExportDlg().Chooser.LastCode.isEmpty());
}

TEST_F(PointChooserDlg, ChoiceSurvivesReopeningWhileItsPointsExist)
{
    AddPoints({"1", "2", "3"});
    Run([](TPntExportDlg& d) { d.IncAllBtn->click(); });
    T_Node* two = MapObjects->GetItems(1);
    // Point 2 leaves the map between the showings, so reopening must drop it from the kept choice
    // and not offer it in the other list either.
    MapObjects->RemoveWhere([two](T_Node& n) { return &n == two; });
    const int result = Run([](TPntExportDlg& d) {
        EXPECT_EQ(Shown(d.DstList), (QStringList{"1", "3"}));
        EXPECT_TRUE(Shown(d.SrcList).isEmpty());
    }, false);
    EXPECT_EQ(result, QDialog::Rejected);
}

TEST_F(PointChooserDlg, DraggingWithinTheChosenListMovesAnEntry)
{
    AddPoints({"a", "b", "c"});
    Run([](TPntExportDlg& d) {
        d.IncAllBtn->click();
        // Lets pending layout work finish before the row rectangles are asked for.
        QApplication::processEvents();
        QWidget* vp = d.DstList->viewport();
        const QPoint from = d.DstList->visualRect(d.DstList->model()->index(0, 0)).center();
        const QPoint to = d.DstList->visualRect(d.DstList->model()->index(2, 0)).center();
        // The events go to the viewport, whose coordinates visualRect uses. Releasing over the
        // last row puts "a" at the end.
        QTest::mousePress(vp, Qt::LeftButton, {}, from);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
        EXPECT_EQ(Shown(d.DstList), (QStringList{"b", "c", "a"}));
    });
}

TEST_F(PointChooserDlg, SelectionFileThroughTheFileDialogs)
{
    AddPoints({"1", "2", "3"});
    const QString file = home->File("wybor.txt");
    prompt.ExpectSaveFile(file).ExpectOpenFile(file);
    Run([](TPntExportDlg& d) {
        SelectRows(d.SrcList, {2});
        d.IncludeBtn->click();
        d.ZapisWyboru->trigger();
        // Changes the choice after saving, which shows that reading the file replaces the current
        // choice instead of adding to it.
        d.IncAllBtn->click();
        d.OdczytWyboru->trigger();
        EXPECT_EQ(Shown(d.DstList), QStringList{"3"});
        EXPECT_EQ(Shown(d.SrcList), (QStringList{"1", "2"}));
    });
}
