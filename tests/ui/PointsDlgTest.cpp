/*
 * Tests the window over a point table together with the folder chooser, the exports and the menu
 * commands that work on chosen points. The fixture writes points 7 and 8 into a table in an object
 * folder before the form starts. A test then connects that folder through DatabaseName or lets the
 * chooser do it, and opens the windows from the menu or with Ctrl+E. The user's part is registered
 * per dialog class with On, so a command that shows the chooser and then the table window runs
 * through both in one call, and the shown counters tell which of them appeared.
 */
#include "MainFormFixture.h"
#include "ShowSpy.h"

#include "document/tables/PointTable.h"
#include "document/objects/Tfreept.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "document/Utils.h"
#include "document/tables/Zentrix.h"
#include "geodesy/points/PointExport.h"
#include "geodesy/points/ZentrixTable.h"
#include "geodesy/points/window/DlgExport.h"
#include "geodesy/points/window/ObjectListDlg.h"
#include "geodesy/points/window/PntExportDlg.h"
#include "geodesy/points/window/PointsDlg.h"
#include "platform/AppPaths.h"
#include "platform/Launcher.h"
#include "ui/Menus.h"
#include "ui/ModalDialog.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <map>

namespace {

class PointsDlgTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        // Commands in these tests can change the process's current folder, so TearDown returns to
        // this one.
        start = QDir::currentPath();
        object = home->File("obiekty/dzialka 12");
        ASSERT_TRUE(QDir().mkpath(object));
        QString error;
        ASSERT_TRUE(CreatePointTable(object, error)) << error.toStdString();
        T_Point_Table t;
        t.DatabaseName = object;
        // These points do not enter the map; the vector owns them and they are needed only while
        // the table is written.
        std::vector<std::unique_ptr<T_Free_Point>> pts;
        pts.push_back(std::make_unique<T_Free_Point>("7", 100, 200, 5.5, "K1", 0, clBlack));
        pts.push_back(std::make_unique<T_Free_Point>("8", 110, 210, 0, "", 0, clBlack));
        ASSERT_EQ(WritePointsToTable(t, {pts[0].get(), pts[1].get()}, error), 2);
        Start();
    }
    void TearDown() override
    {
        ModalDialogRunner() = nullptr;
        QDir::setCurrent(start);
        MainFormTest::TearDown();
    }
    // The user's part in each kind of dialog shown modally.
    template <class D>
    void On(std::function<int(D&)> Play)
    {
        // Keyed by exact class; a later registration for the same class replaces this one, which
        // lets a test change the user's behaviour between commands.
        plays[&D::staticMetaObject] = [Play](QDialog& d) { return Play(static_cast<D&>(d)); };
        ModalDialogRunner() = [this](QDialog& d) {
            const auto it = plays.find(d.metaObject());
            if (it == plays.end()) {
                ADD_FAILURE() << "unexpected dialog " << d.metaObject()->className();
                return int(QDialog::Rejected);
            }
            ++shown[d.metaObject()->className()];
            // The part runs straight from the map, so it must not register another one for its own
            // class while running. The runner does not reset the dialog's result; the caller gets
            // whatever the part returns.
            return it->second(d);
        };
    }
    // The result can be read right after the click because click() runs the button's handler
    // before it returns.
    static int Press(QAbstractButton* b, QDialog& d)
    {
        b->click();
        return d.result();
    }
    int FreePoints() const
    {
        int n = 0;
        // Each comparison adds 1 or 0 to the count.
        for (int i = 0; i < MapObjects->Count(); ++i)
            n += MapObjects->GetItems(i)->TypeTag() == otFreePoint;
        return n;
    }

    // start is the current folder before the test, object the folder whose table holds points 7
    // and 8.
    QString start, object;
    std::map<const QMetaObject*, std::function<int(QDialog&)>> plays;
    std::map<QString, int> shown;
};

} // namespace

TEST_F(PointsDlgTest, CtrlEShowsTheConnectedTableAndAllPointsComeOnce)
{
    form->GetPointTb.DatabaseName = object;
    // Differs from the table's point 7 by 0.0005 in X and still counts as the same point, so
    // taking all points adds only 8 and the map goes from one to two.
    MapObjects->Add(new T_Free_Point("7", 100.0005, 200, 0, "", 0, clBlack));
    UndoList->Clear();
    On<TPointsDlg>([&](TPointsDlg& d) {
        EXPECT_EQ(d.windowTitle(), "Punkty [" + object + "]");
        EXPECT_TRUE(form->GetPointTb.Active());
        QAbstractItemModel* m = d.PointsDBG->model();
        EXPECT_EQ(m->rowCount(), 2);
        EXPECT_EQ(m->headerData(4, Qt::Horizontal).toString(), "Kod");
        EXPECT_EQ(m->index(0, 0).data().toString(), "7");
        EXPECT_EQ(m->index(0, 1).data().toString(), "100.00");
        EXPECT_EQ(m->index(0, 3).data().toString(), "5.50");
        EXPECT_EQ(m->index(0, 4).data().toString(), "K1");
        d.WszystkieBtn->click(); // 7 is there already
        EXPECT_EQ(m->rowCount(), 2);
        return Press(d.OKBtn, d);
    });
    form->activateWindow();
    QApplication::processEvents();
    // A key shortcut needs an active window. Where the platform does not activate one by itself,
    // the form is made active by hand.
    if (!QApplication::activeWindow())
        QApplication::setActiveWindow(form.get());
    QTest::keyClick(form->Paper, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(shown["TPointsDlg"], 1);
    EXPECT_EQ(FreePoints(), 2);
    EXPECT_FALSE(form->GetPointTb.Active()); // closing the dialog closes the table
    ASSERT_TRUE(UndoList->CanUndo());
    UndoList->Undo();
    EXPECT_EQ(FreePoints(), 1);
}

TEST_F(PointsDlgTest, GridEditPostsWithTheNumbersLeadingValue)
{
    form->GetPointTb.DatabaseName = object;
    On<TPointsDlg>([&](TPointsDlg& d) {
        QAbstractItemModel* m = d.PointsDBG->model();
        // Row 1 is point 8. Renamed to 3b it sorts by its leading number 3, ahead of 7, and so
        // becomes row 0, which the next edit relies on.
        EXPECT_TRUE(m->setData(m->index(1, 0), "3b", Qt::EditRole));
        EXPECT_TRUE(m->setData(m->index(0, 1), "12,5", Qt::EditRole)); // 3b moved first
        // Text that is no number is refused, and the 12.5 from the edit before stays.
        EXPECT_FALSE(m->setData(m->index(0, 1), "abc", Qt::EditRole));
        return Press(d.OKBtn, d);
    });
    form->Menus->Click("TableItem");
    // Read through a separate table object after the window has closed, so the values checked are
    // the stored ones.
    T_Point_Table t;
    t.DatabaseName = object;
    ASSERT_TRUE(t.Open());
    EXPECT_EQ(t.Table().Value(0, "NR").toString(), "3b");
    EXPECT_EQ(t.Table().Value(0, "NRNUM").toInt(), 3);
    EXPECT_DOUBLE_EQ(t.Table().Value(0, "X").toDouble(), 12.5);
}

TEST_F(PointsDlgTest, WithoutATableTheChooserMakesANewOneThatTakesAPoint)
{
    Cfg.ChangeZentrixDir = false;
    ASSERT_TRUE(QDir().mkpath(home->File("Zentrix/nowy")));
    {
        // The inner block matters: QSettings writes its file at the latest when destroyed, so the
        // path is on disk before the menu command needs it.
        QSettings reg(ZentrixRegistryFile(), QSettings::IniFormat);
        reg.setValue("Path", home->File("Zentrix"));
    }
    const QString current = QDir::currentPath();
    MapModified = false;
    On<TObjectListDlg>([&](TObjectListDlg& d) {
        EXPECT_EQ(d.windowTitle(), "Lista Obiektów");
        EXPECT_EQ(d.ZentrixDirEd->text(), home->File("Zentrix"));
        // The object below holds a table; the new folder does not yet.
        d.ZentrixDirEd->setText(home->File("obiekty"));
        d.FillList();
        // Only folders that hold a point table are listed, so the object folder counts and "nowy"
        // further down does not.
        EXPECT_EQ(d.DirList->count(), 1);
        d.ZentrixDirEd->setText(home->File("Zentrix"));
        d.FillList();
        EXPECT_EQ(d.DirList->count(), 0);
        // With no object listed, the current folder is the one of
        // "Katalog Zentrix:".
        return Press(d.NewTableBtn, d);
    });
    On<TPointsDlg>([&](TPointsDlg& d) { return Press(d.OKBtn, d); });
    form->Menus->Click("TableItem");
    // The table is made in "Zentrix" itself, not in its subfolder "nowy".
    const QString made = home->File("Zentrix");
    EXPECT_EQ(form->GetPointTb.DatabaseName, made);
    EXPECT_TRUE(HoldsPointTable(made));
    // Connecting a new table changes the map's state, so the map is marked as modified.
    EXPECT_TRUE(MapModified);
    EXPECT_EQ(QDir::currentPath(), current); // the setting is off
    EXPECT_EQ(TObjectListDlg::Recent().value(0), made);

    // The new table takes a point.
    ASSERT_TRUE(StorePointInTable(form->GetPointTb, "15", "K", 1, 2, 3));
    // Closed and opened again so that the count comes from the stored table and not from what is
    // held in memory.
    form->GetPointTb.Close();
    ASSERT_TRUE(form->GetPointTb.Open());
    EXPECT_EQ(form->GetPointTb.Table().RecordCount(), 1);
    form->GetPointTb.Close();
}

TEST_F(PointsDlgTest, ChooserListsObjectsAndRemembersThem)
{
    const QString other = home->File("obiekty/B/inny");
    ASSERT_TRUE(QDir().mkpath(other));
    // An empty file of this name is enough for its folder to be listed, and the mixed case of the
    // name does not matter. It lies two levels down, so the search goes into subfolders; "pusty"
    // has no such file and is left out.
    QFile f(other + "/Points.Db");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_TRUE(QDir().mkpath(home->File("obiekty/pusty")));
    // Part of a name is enough for the search: "inn" finds the folder "inny".
    prompt.ExpectFolder(home->File("obiekty")).ExpectInput("Nazwa obiektu", "inn");
    On<TObjectListDlg>([&](TObjectListDlg& d) {
        d.DirBtn->click();
        EXPECT_EQ(d.DirList->count(), 2);
        d.SearchBtn->click();
        EXPECT_EQ(d.DirList->currentItem()->text(), other);
        d.CopyName->trigger();
        return Press(d.OKBtn, d);
    });
    QString dir;
    SelectPointTableDir(dir);
    EXPECT_EQ(dir, other);
    EXPECT_EQ(TObjectListDlg::Recent(), QStringList{other});
    // Adds more entries than the list keeps, which shows that it is cut at RecentCount. The
    // folders need not exist to be noted.
    for (int i = 0; i < 30; ++i)
        TObjectListDlg::NoteRecent(home->File(QString::number(i)));
    EXPECT_EQ(TObjectListDlg::Recent().size(), TObjectListDlg::RecentCount);
    ObjectListDlg().ClearRecentClick();
    EXPECT_TRUE(TObjectListDlg::Recent().isEmpty());

    On<TObjectListDlg>([&](TObjectListDlg& d) { return Press(d.CancelBtn, d); });
    // dir still holds the earlier choice when it is passed in, so an empty result shows that
    // Cancel clears it.
    SelectPointTableDir(dir);
    EXPECT_TRUE(dir.isEmpty());
}

TEST_F(PointsDlgTest, SinglePointsByNumberAndZentrixStartAndDisconnect)
{
    form->GetPointTb.DatabaseName = object;
    // Records start requests instead of running a program.
    RecordingLauncher launcher;
    SetProgramLauncher(&launcher);
    const QString zdir = home->File("Zentrix");
    ASSERT_TRUE(QDir().mkpath(zdir));
    {
        QSettings reg(ZentrixRegistryFile(), QSettings::IniFormat);
        reg.setValue("Path", zdir);
    }
    const QString maps = MapsFilePath(QString());
    // Creating the maps folder may fail on some machines; the check of the current folder is then
    // left out.
    const bool haveMaps = QDir().mkpath(maps);
    // One click on the button keeps asking: 8 is added, 99 is reported as not found, and the
    // cancelled third question ends the series. The last message belongs to the first click on
    // ZentrixBtn.
    prompt.ExpectInput("Podaj numer", "8")
        .ExpectInput("Podaj numer", "99")
        .ExpectMessage("Nie znaleziono punktu 99")
        .ExpectInput("Podaj numer", "", false)
        .ExpectMessage("Nie znaleziono programu Zentrix");
    On<TPointsDlg>([&](TPointsDlg& d) {
        d.PojedynczeBtn->click();
        EXPECT_EQ(FreePoints(), 1);
        d.ZentrixBtn->click(); // no program: said
        // An empty file under the program's name is enough for the second click to get as far as
        // the launcher.
        QFile exe(zdir + "/zentrix");
        EXPECT_TRUE(exe.open(QIODevice::WriteOnly));
        exe.close();
        d.ZentrixBtn->click();
        EXPECT_EQ(launcher.Requests.size(), 1);
        if (!launcher.Requests.isEmpty()) {
            EXPECT_EQ(launcher.Requests.back().Program, zdir + "/zentrix");
            // The program is given the table's folder with a slash at the end.
            EXPECT_EQ(launcher.Requests.back().Arguments, QStringList{object + "/"});
        }
        // Disconnects the table while its window is open; the name becomes empty and the window
        // can still be closed with OK.
        d.NewTableSB->click();
        EXPECT_TRUE(form->GetPointTb.DatabaseName.isEmpty());
        return Press(d.OKBtn, d);
    });
    form->Menus->Click("TableItem");
    // The launcher is a local object, so it must be unset before the test ends.
    SetProgramLauncher(nullptr);
    if (haveMaps) {
        // Canonical paths are compared, so a symbolic link in either of them makes no difference.
        EXPECT_EQ(QDir::current().canonicalPath(), QDir(maps).canonicalPath());
    }
    const auto* p = static_cast<T_Free_Point*>(MapObjects->GetItems(0));
    EXPECT_EQ(p->Number, "8");
    EXPECT_DOUBLE_EQ(p->X, 110);
}

TEST_F(PointsDlgTest, ImportFromAnotherFolderOpensItsTable)
{
    On<TObjectListDlg>([&](TObjectListDlg& d) {
        d.ZentrixDirEd->setText(home->File("obiekty"));
        d.FillList();
        // No row is chosen by hand: with a single object listed, OK takes that one.
        return Press(d.OKBtn, d);
    });
    On<TPointsDlg>([&](TPointsDlg& d) {
        EXPECT_EQ(d.PointsDBG->model()->rowCount(), 2);
        EXPECT_EQ(d.windowTitle(), "Punkty [" + object + "]");
        return Press(d.OKBtn, d);
    });
    form->Menus->Click("Zentrix1");
    EXPECT_EQ(form->GetPointTb.DatabaseName, object);
    EXPECT_EQ(shown["TPointsDlg"], 1);
}

TEST_F(PointsDlgTest, MenuCommandsRunOnTheChosenPoints)
{
    for (const char* n : {"1", "2", "3"})
        MapObjects->Add(new T_Free_Point(n, 1, 2, 0, "", 0, clBlack));
    UndoList->Clear();
    // Text export with the first layout.
    const QString file = home->File("punkty.txt");
    prompt.ExpectSaveFile(file);
    // Serves both exports. On the second showing the points are still chosen, so the button has
    // nothing left to move.
    On<TPntExportDlg>([&](TPntExportDlg& d) {
        d.IncAllBtn->click();
        return Press(d.OKBtn, d);
    });
    On<TDlgExport>([&](TDlgExport& d) {
        EXPECT_EQ(d.Typ->currentText(), "Nr X Y H");
        // isVisibleTo asks whether the field would show once the dialog does, so it works even if
        // the dialog is not on the screen.
        EXPECT_FALSE(d.Specyfikacja->isVisibleTo(&d));
        return Press(d.OKBtn, d);
    });
    Cfg.ndigXY = 2;
    Cfg.ndigH = 1;
    form->Menus->Click("Eksportpunktw1");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The height is expected with two decimals although ndigH is 1. The lines end in CR LF, which
    // is why the file is opened without text translation.
    EXPECT_EQ(f.readAll(), QByteArray("1 1.00 2.00 0.00\r\n2 1.00 2.00 0.00\r\n3 1.00 2.00 0.00\r\n"));

    // Export to Zentrix.
    form->GetPointTb.DatabaseName = object;
    prompt.ExpectMessage("Zapisano 3 punktów");
    form->Menus->Click("EksportdoZentrix1");

    // Deletion: one step, the map marked changed, the list emptied.
    MapModified = false;
    On<TPntExportDlg>([&](TPntExportDlg& d) {
        // The choice made for the exports is still there, so all three points are deleted without
        // selecting them again.
        EXPECT_EQ(d.DstModel()->rowCount(), 3);
        return Press(d.OKBtn, d);
    });
    form->Menus->Click("Kasowaniepunktw1");
    EXPECT_EQ(FreePoints(), 0);
    EXPECT_TRUE(MapModified);
    // Deleted points must leave the remembered choice too, or the next command would work on
    // points no longer in the map.
    EXPECT_TRUE(PntExportDlg().Chooser.DstList.empty());
    UndoList->Undo();
    EXPECT_EQ(FreePoints(), 3);

    // Cancel does nothing.
    On<TPntExportDlg>([&](TPntExportDlg& d) { return Press(d.CancelBtn, d); });
    form->Menus->Click("Kasowaniepunktw1");
    EXPECT_EQ(FreePoints(), 3);
}

TEST_F(PointsDlgTest, ChosenPointsSelectedAndLabelled)
{
    for (const char* n : {"1", "2"})
        MapObjects->Add(new T_Free_Point(n, 5, 6, 0, "", 0, clBlack));
    UndoList->Clear();
    TPntExportDlg& d = PntExportDlg();
    // Called directly because the dialog is not shown in this test; the lists must be filled
    // before anything can be included.
    d.FormActivate();
    // Takes rows and not point numbers: row 1 is point "2".
    d.Chooser.Include({1});
    d.SelectPoints();
    EXPECT_FALSE(MapObjects->GetItems(0)->Selected);
    EXPECT_TRUE(MapObjects->GetItems(1)->Selected);
    prompt.ExpectInput("Podaj tekst", "słup").ExpectInput("Podaj tekst", "x", false);
    d.AddText();
    // The second question is cancelled and adds nothing, so the map holds three objects and not
    // four.
    d.AddText();
    ASSERT_EQ(MapObjects->Count(), 3);
    T_Node* t = MapObjects->GetItems(2);
    EXPECT_EQ(t->TypeTag(), otText);
    EXPECT_DOUBLE_EQ(t->X, 5);
    UndoList->Undo();
    EXPECT_EQ(MapObjects->Count(), 2);
}

TEST_F(PointsDlgTest, ChooserOpensATableThroughTheFileDialog)
{
    // Finds the name as it is really spelled on disk, which matters on file systems that
    // distinguish case.
    const QString table = AppPaths::FindCaseInsensitive(object, "POINTS.DB");
    ASSERT_FALSE(table.isEmpty());
    const QString plain = home->File("zwykly");
    ASSERT_TRUE(QDir().mkpath(plain));
    QFile other(plain + "/inny.db");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    // A file whose folder holds no point table is refused; the dialog stays.
    prompt.ExpectOpenFile(plain + "/inny.db").ExpectMessage("nie ma tabeli punktów").ExpectOpenFile(table);
    On<TObjectListDlg>([&](TObjectListDlg& d) {
        d.OpenDlgBtn->click();
        // After the refusal nothing is chosen yet; the second click picks the real table and ends
        // the dialog itself, so no OK is pressed.
        EXPECT_TRUE(d.Chosen.isEmpty());
        d.OpenDlgBtn->click();
        return d.result();
    });
    QString dir;
    SelectPointTableDir(dir);
    // The caller gets the folder of the picked file, not the file.
    EXPECT_EQ(dir, object);
}

// OK in a chooser whose folder holds no object says so on the hint panel
// and keeps the chooser open; a later choice clears the panel.
TEST_F(PointsDlgTest, ChooserOkOnAnEmptyListSaysNothingFound)
{
    const QString empty = home->File("puste");
    ASSERT_TRUE(QDir().mkpath(empty + "/podkatalog"));
    // Gives an empty text while the panel is hidden, so one comparison covers both its visibility
    // and its words.
    const auto hint = [this] { return form->HintPanel->isVisible() ? form->HintPanel->text() : QString(); };
    // One folder for each click on DirBtn: the first without any table, the second with the
    // fixture's object below it.
    prompt.ExpectFolder(empty).ExpectFolder(home->File("obiekty"));
    On<TObjectListDlg>([&](TObjectListDlg& d) {
        d.DirBtn->click();
        EXPECT_EQ(d.DirList->count(), 0);
        d.OKBtn->click();
        EXPECT_TRUE(d.isVisible()) << "the chooser stays for another folder";
        EXPECT_EQ(hint(), QStringLiteral("Nie znaleziono obiektów (katalogów z tabelą punktów) w katalogu ") + empty);
        d.DirBtn->click();
        EXPECT_EQ(d.DirList->count(), 1);
        return Press(d.OKBtn, d);
    });
    QString dir;
    SelectPointTableDir(dir);
    EXPECT_EQ(dir, object);
    EXPECT_TRUE(hint().isEmpty());
}

// Ctrl+E with no table connected asks for the folder first; a chooser
// left by Escape or "Anuluj" opens no "Punkty" over nothing and leaves the
// map unmodified.
TEST_F(PointsDlgTest, CtrlEChooserCancelledShowsNoPointsWindow)
{
    const struct {
        const char* name;
        std::function<void(TObjectListDlg&)> leave;
    } cases[] = {
        {"Escape", [](TObjectListDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"Anuluj", [](TObjectListDlg& d) { d.CancelBtn->click(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counters add up over a test, so each way of leaving starts from zero.
        shown.clear();
        MapModified = false;
        // Registered although it should not be used: if the window did open, it would close again
        // and show up in the count below.
        On<TPointsDlg>([](TPointsDlg& d) { return Press(d.OKBtn, d); });
        On<TObjectListDlg>([&](TObjectListDlg& d) {
            c.leave(d);
            return d.result();
        });
        form->Menus->Click("TableItem");
        EXPECT_EQ(shown["TObjectListDlg"], 1);
        EXPECT_EQ(shown["TPointsDlg"], 0);
        EXPECT_TRUE(form->GetPointTb.DatabaseName.isEmpty());
        EXPECT_FALSE(MapModified);
    }
}

// The resizable windows of Ctrl+E open at a size that shows their content,
// their native windows too, where no window manager sizes them: the
// chooser Ctrl+E asks with when no table is connected, "Punkty" over the
// table chosen there, and "Punkty" over its table when shown again.
TEST_F(PointsDlgTest, WindowInitialSizeShowsTheContent)
{
    // The native window's size at the first show event is the one it was
    // made with: what stays on the screen when the window waits for its
    // question while it is being shown.
    ShowSpy spy(form.get());
    // Installed on the application, so show events of windows created later are seen as well.
    qApp->installEventFilter(&spy);
    // Checks three sizes against the size hint: the widget's, its native window's now, and the
    // native window's at the moment of its first showing.
    const auto fits = [&spy](QWidget& w, const std::string& name) {
        SCOPED_TRACE(name);
        const QSize hint = w.sizeHint();
        EXPECT_GE(w.width(), hint.width());
        EXPECT_GE(w.height(), hint.height());
        // Ends only this lambda when it fails; the test goes on and still closes the dialog.
        ASSERT_NE(w.windowHandle(), nullptr);
        EXPECT_GE(w.windowHandle()->width(), hint.width());
        EXPECT_GE(w.windowHandle()->height(), hint.height());
        // Searched from the end, to get the latest showing of this window.
        const auto at = std::find_if(spy.Shown.rbegin(), spy.Shown.rend(),
                                     [&w](const TShown& s) { return s.widget == &w; });
        ASSERT_NE(at, spy.Shown.rend()) << "no show event";
        if (!at->first)
            return;
        EXPECT_GE(at->native.width(), hint.width()) << "the native window was made narrower";
        EXPECT_GE(at->native.height(), hint.height()) << "the native window was made lower";
    };
    const auto ctrlE = [this] {
        form->activateWindow();
        QApplication::processEvents();
        if (!QApplication::activeWindow())
            QApplication::setActiveWindow(form.get());
        QTest::keyClick(form->Paper, Qt::Key_E, Qt::ControlModifier);
    };
    On<TObjectListDlg>([&](TObjectListDlg& d) {
        fits(d, "Lista Obiektów");
        d.ZentrixDirEd->setText(home->File("obiekty"));
        d.FillList();
        d.DirList->setCurrentRow(0);
        return Press(d.OKBtn, d);
    });
    On<TPointsDlg>([&](TPointsDlg& d) {
        fits(d, "Punkty after its chooser");
        return Press(d.OKBtn, d);
    });
    ctrlE();
    EXPECT_EQ(shown["TObjectListDlg"], 1);
    EXPECT_EQ(shown["TPointsDlg"], 1);

    // With the table already connected, Ctrl+E goes straight to "Punkty", which covers a repeated
    // showing of that window.
    form->GetPointTb.DatabaseName = object;
    On<TPointsDlg>([&](TPointsDlg& d) {
        fits(d, "Punkty over its table");
        return Press(d.OKBtn, d);
    });
    ctrlE();
    EXPECT_EQ(shown["TPointsDlg"], 2);
    // The filter is a local object, so it is taken off the application before the test returns.
    qApp->removeEventFilter(&spy);
}
