#include "MainFormFixture.h"

#include "document/DocumentHooks.h"
#include "document/Progress.h"
#include "document/Settings.h"
#include "document/io/Storage.h"
#include "document/Tlayer.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "document/render/Hersh.h"
#include "document/render/View.h"
#include "geodesy/sheets/window/Dlgmapgr.h"
#include "platform/Cp1250.h"
#include "platform/DecimalSeparator.h"
#include "ui/PrepareDialog.h"
#include "ui/WindowHelpers.h"

#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QStatusTipEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QToolBar>
#include <QThread>
#include <QTimer>

namespace {

const QString kEmptyCaption = QStringLiteral("Przeglądarka TVD 1.0 - beznazwy.tvd");

// The sample map shipped with the program, copied into the test's home.
QString SampleMap(const TempHome& home)
{
    const QString dst = home.File(QStringLiteral("sample.tvd"));
    QFile::remove(dst);
    QFile::copy(BinaryPath(QStringLiteral("bin/MAPY/sample.tvd")), dst);
    return dst;
}

} // namespace

TEST_F(MainFormTest, MainWindowEmptyStartShowsCaptionZoomAndEmptyPicture)
{
    home->CopyShippedData();
    Start();
    EXPECT_EQ(form->windowTitle(), kEmptyCaption);
    EXPECT_EQ(form->ZoomPanel->text(), QStringLiteral(" Skala 1:500   Zbliżenie: 100%"));
    EXPECT_EQ(form->ModifiedPanel->text(), QString());
    // The map is drawn into Paper's bitmap, which has Paper's size.
    EXPECT_EQ(MapViewport->Canvas, &form->Paper->Canvas);
    EXPECT_EQ(form->Paper->Picture.size(), form->Paper->size());
    EXPECT_GT(form->Paper->width(), 100);
    EXPECT_EQ(DrawnPixels(form->Paper->Picture), 0);
    // The grid button draws the cross grid on the next redraw.
    form->GridBtn->click();
    EXPECT_GT(DrawnPixels(form->Paper->Picture), 0);
    EXPECT_EQ(MapViewport->EnlargeFactor, 1);
    EXPECT_TRUE(form->ArrowBtn->Down());
    EXPECT_TRUE(form->FreeNumberBtn->Down());
    EXPECT_FALSE(form->LayerPanel->isVisible());
    // The stroke font is read from SYMBOLE at creation.
    ASSERT_TRUE(VectFont);
    EXPECT_TRUE(VectFont->Loaded);
}

TEST_F(MainFormTest, MainWindowOpensTheMapOnlyWithExactlyOneParameter)
{
    const QString map = SampleMap(*home);
    for (const QStringList& args : {QStringList{}, QStringList{map, map}}) {
        Start(args);
        EXPECT_EQ(form->windowTitle(), kEmptyCaption) << args.size();
        EXPECT_EQ(MapLayers->Count(), 0);
        EXPECT_EQ(MapFileName, QStringLiteral("beznazwy.tvd"));
        form->close();
        form.reset();
        scoped.reset();
    }
    Start({map});
    EXPECT_EQ(form->windowTitle(), ProgramTitle() + QStringLiteral(" - ") + map);
    EXPECT_EQ(MapFileName, map);
    EXPECT_FALSE(MapModified);
    EXPECT_EQ(MapLayers->Count(), 6);
    // The layer box lists the shown layers (one of the six is hidden).
    EXPECT_EQ(form->LayerCombo->count(), 6);
    EXPECT_GT(MapObjects->Count(), 30);
    EXPECT_GT(DrawnPixels(form->Paper->Picture), 1000);
}

TEST_F(MainFormTest, MainWindowFailedOpenLeavesTheMapNameAndFlag)
{
    const QString map = SampleMap(*home);
    Start({map});
    const int objects = MapObjects->Count();
    MapModified = true;
    const QString bad = home->File(QStringLiteral("bad.tvd"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[VERSION]\r\n50\r\n[PARAMETERS]\r\nfive hundred\r\n");
    f.close();
    // Replacing the modified map asks first.
    prompt.ExpectYesNoCancel(QStringLiteral("zmienił się"), UserPrompt::Answer::No);
    prompt.ExpectMessage(QStringLiteral("Błąd podczas odczytu parametrów"));
    form->OpenMap(bad, false);
    EXPECT_EQ(form->windowTitle(), ProgramTitle() + QStringLiteral(" - ") + map);
    EXPECT_EQ(MapFileName, map);
    EXPECT_TRUE(MapModified);
    EXPECT_EQ(MapObjects->Count(), objects);
    EXPECT_EQ(MapLayers->Count(), 6);
    EXPECT_EQ(ToolMode, 0);
    // Undo recording is on again afterwards.
    EXPECT_EQ(UndoList->State(), usNormal);

    // A map opened as a prototype stays unnamed.
    prompt.ExpectYesNoCancel(QStringLiteral("zmienił się"), UserPrompt::Answer::No);
    form->OpenMap(map, true);
    EXPECT_EQ(form->windowTitle(), ProgramTitle() + QStringLiteral(" - beznazwy.tvd"));
    EXPECT_FALSE(MapModified);

    // The open dialog cancelled changes nothing.
    prompt.ExpectOpenFile(QString());
    form->OpenItemClick();
    EXPECT_EQ(MapFileName, QStringLiteral("beznazwy.tvd"));
}

TEST_F(MainFormTest, MainWindowCloseAsksAboutAModifiedMap)
{
    const QString settings = home->File(QStringLiteral("tervanda.ini"));
    // Unmodified: no question; the settings are written.
    Start();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(QFileInfo::exists(settings));
    // Globals are freed by the program after the window is gone, not by
    // the close itself.
    EXPECT_NE(MapObjects, nullptr);
    EXPECT_NE(MapViewport, nullptr);
    form.reset();
    scoped.reset();
    EXPECT_FALSE(DocumentHooks().HintPanelText);
    EXPECT_EQ(MapViewport->Canvas, nullptr);

    // Cancel keeps the window open; No closes without saving.
    Start();
    QFile::remove(settings);
    MapModified = true;
    prompt.ExpectYesNoCancel(QStringLiteral("beznazwy.tvd zmienił się. Czy zapisać zmiany ?"), UserPrompt::Answer::Cancel);
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(QFileInfo::exists(settings));
    prompt.ExpectYesNoCancel(QStringLiteral("zmienił się"), UserPrompt::Answer::No);
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(QFileInfo::exists(settings));
    form.reset();
    scoped.reset();

    // Yes on an unnamed map asks for a name; cancelling that stays open.
    Start();
    MapModified = true;
    prompt.ExpectYesNoCancel(QStringLiteral("zmienił się"), UserPrompt::Answer::Yes).ExpectSaveFile(QString());
    EXPECT_FALSE(form->close());
    const QString saved = home->File(QStringLiteral("nowa"));
    prompt.ExpectYesNoCancel(QStringLiteral("zmienił się"), UserPrompt::Answer::Yes).ExpectSaveFile(saved);
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(QFileInfo::exists(saved + QStringLiteral(".tvd")));
    EXPECT_FALSE(MapModified);
    EXPECT_EQ(MapFileName, saved + QStringLiteral(".tvd"));
}

TEST_F(MainFormTest, MainWindowFailedSaveOnCloseKeepsTheWindowAndTheFlag)
{
    const QString map = SampleMap(*home);
    Start({map});
    MapModified = true;
    SaveFaultForTests = [](T_Save_Step step) { return step == T_Save_Step::ReplaceFile; };
    prompt.ExpectYesNoCancel(QStringLiteral("zmienił się"), UserPrompt::Answer::Yes).ExpectMessage(QString());
    const bool closed = form->close();
    SaveFaultForTests = nullptr;
    EXPECT_FALSE(closed);
    EXPECT_TRUE(MapModified);
    // The map on disk is the one that was opened.
    T_Map_Document doc;
    EXPECT_TRUE(ReadMapFile(map, doc));
}

TEST_F(MainFormTest, MainWindowSettingsAreReadWhenShown)
{
    QFile f(home->File(QStringLiteral("tervanda.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Tervanda]\r\nndigXY=3\r\nPrzesuwMapy=1\r\n");
    f.close();
    form = std::make_unique<TMainForm>();
    scoped = std::make_unique<ScopedPrompt>(prompt);
    form->CommandLine = {};
    // Before the window is shown the built-in defaults hold.
    EXPECT_TRUE(Cfg.FreeH);
    EXPECT_EQ(Cfg.ndigXY, 2);
    EXPECT_EQ(MapViewport->Scale, 500);
    form->show();
    QApplication::processEvents();
    EXPECT_EQ(Cfg.ndigXY, 3);
    EXPECT_TRUE(Cfg.PrzesuwMapy);
}

TEST_F(MainFormTest, MainWindowHintPanelShowsAtOnceWithoutRunningOtherEvents)
{
    Start();
    bool ran = false;
    QTimer::singleShot(0, form.get(), [&ran] { ran = true; });
    QMetaObject::invokeMethod(form.get(), [&ran] { ran = true; }, Qt::QueuedConnection);
    SetHintPanelText(QStringLiteral("Kliknij wewnątrz działki"));
    EXPECT_FALSE(ran);
    EXPECT_TRUE(form->HintPanel->isVisible());
    EXPECT_EQ(form->HintPanel->text(), QStringLiteral("Kliknij wewnątrz działki"));
    // The hint lies over the status panel.
    EXPECT_EQ(form->HintPanel->geometry(), form->StatusPanel->geometry());
    // The viewport's refusals arrive through the same panel.
    EXPECT_FALSE(MapViewport->SetWindow(0, 0, 1e-6));
    EXPECT_EQ(form->HintPanel->text(), QStringLiteral("Zbyt duże powiększenie !"));
    SetHintPanelText(QString());
    EXPECT_FALSE(form->HintPanel->isVisible());
    QApplication::processEvents();
    EXPECT_TRUE(ran);
    SetZoomPanelText(QStringLiteral("x"));
    EXPECT_EQ(form->ZoomPanel->text(), QStringLiteral("x"));
}

TEST_F(MainFormTest, MainWindowZoomPercentProgressAndStatusTips)
{
    Start();
    const struct {
        double enlarge;
        const char* text;
    } cases[] = {{3, " Skala 1:500   Zbliżenie: 33%"}, {0.3, " Skala 1:500   Zbliżenie: 333%"},
                 {0.5, " Skala 1:500   Zbliżenie: 200%"}, {1, " Skala 1:500   Zbliżenie: 100%"}};
    for (const auto& c : cases) {
        MapViewport->SetWindow(0, 0, c.enlarge);
        form->ValidateObjects();
        EXPECT_EQ(form->ZoomPanel->text(), QString::fromUtf8(c.text)) << c.enlarge;
    }
    MapViewport->Scale = 1000;
    form->RefreshBtn->click();
    EXPECT_EQ(form->ZoomPanel->text(), QStringLiteral(" Skala 1:1000   Zbliżenie: 100%"));

    form->OnProgress(99);
    EXPECT_TRUE(form->ProgressBar->isVisible());
    EXPECT_EQ(form->ProgressBar->value(), 99);
    form->OnProgress(100);
    EXPECT_FALSE(form->ProgressBar->isVisible());

    // The bar is shown at the first report, painted from the first report
    // a moment later and then at most that often, whatever the reports
    // say meanwhile; hidden, it is painted as any widget again.
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    form->ProgressBar->installEventFilter(&counter);
    const struct {
        int percent;
        int sleepBeforeMs;
        bool shown;
        bool painted;
    } steps[] = {{5, 0, true, false},    {6, 0, true, false},   {7, 150, true, true},   {8, 0, true, false},
                 {9, 0, true, false},    {10, 150, true, true}, {100, 0, false, false}, {20, 0, true, false},
                 {100, 0, false, false}, {30, 150, true, false}, {31, 150, true, true}};
    // Since the bar was shown or painted; a step meant to come at once may
    // come late on a busy machine, and only such a step may then paint.
    QElapsedTimer since;
    since.start();
    bool wasShown = false;
    for (const auto& st : steps) {
        QThread::msleep(st.sleepBeforeMs);
        const int before = counter.paints;
        form->OnProgress(st.percent);
        const bool shown = form->ProgressBar->isVisible();
        const bool painted = counter.paints > before;
        EXPECT_EQ(shown, st.shown) << st.percent;
        if (shown) {
            EXPECT_EQ(form->ProgressBar->value(), st.percent);
        }
        if (st.painted || !shown || !wasShown || since.elapsed() < 50) {
            EXPECT_EQ(painted, st.painted) << st.percent;
        }
        if (painted || (shown && !wasShown))
            since.restart();
        wasShown = shown;
    }
    form->OnProgress(100);
    form->ProgressBar->removeEventFilter(&counter);
    EXPECT_TRUE(form->ProgressBar->updatesEnabled());

    QStatusTipEvent tip(form->RefreshBtn->statusTip());
    QApplication::sendEvent(form->RefreshBtn, &tip);
    EXPECT_EQ(form->StatusPanel->text(), QStringLiteral("Odświeża rysunek"));
    EXPECT_EQ(form->RefreshBtn->toolTip(), QStringLiteral("Przerysuj"));
}

TEST_F(MainFormTest, MainWindowSelectionStateFollowsSthSelected)
{
    Start();
    form->SthSelected(true);
    EXPECT_TRUE(form->DelMnItem->isEnabled());
    EXPECT_TRUE(form->InfoBtn->isEnabled());
    EXPECT_TRUE(form->KasujPopupMN->isVisible());
    // Selecting does not bring the floating buttons; clearing hides them.
    EXPECT_TRUE(form->SelectNextBtn->isHidden());
    form->SelectNextBtn->show();
    form->MoverBtn->show();
    form->SthSelected(false);
    EXPECT_FALSE(form->DelMnItem->isEnabled());
    EXPECT_FALSE(form->InfoBtn->isEnabled());
    EXPECT_FALSE(form->KasujPopupMN->isVisible());
    EXPECT_TRUE(form->SelectNextBtn->isHidden());
    EXPECT_TRUE(form->MoverBtn->isHidden());
    // The idle handler hides the pointer tool's buttons once another tool
    // is current.
    form->SelectNextBtn->show();
    form->MoverBtn->show();
    form->MarkBtn->SetDown(true);
    form->AppIdle();
    EXPECT_TRUE(form->SelectNextBtn->isHidden());
    EXPECT_TRUE(form->MoverBtn->isHidden());
    // The undo list enables the undo items.
    DocumentHooks().EnableUndo(true);
    EXPECT_TRUE(form->UndoMnItem->isEnabled());
    DocumentHooks().EnableUndo(false);
    EXPECT_FALSE(form->UndoButton->isEnabled());
}

TEST_F(MainFormTest, MainWindowDialogsWalkTheirFieldsWithEnter)
{
    QDialog dlg;
    dlg.setObjectName(QStringLiteral("EnvDlg"));
    auto* layout = new QVBoxLayout(&dlg);
    auto* first = new QLineEdit(&dlg);
    auto* second = new QLineEdit(&dlg);
    auto* table = new QTableWidget(2, 2, &dlg);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dlg);
    for (QWidget* w : std::initializer_list<QWidget*>{first, second, table, ok})
        layout->addWidget(w);
    ok->setDefault(true);
    bool accepted = false;
    QObject::connect(&dlg, &QDialog::accepted, [&accepted] { accepted = true; });
    PrepareDialog(&dlg);
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    first->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), first);
    const auto enter = [](QWidget* w) {
        auto e = std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w, e.get());
    };
    enter(first);
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(dlg.isVisible());
    // In a table Enter goes to the next cell.
    table->setFocus();
    table->setCurrentCell(0, 0);
    enter(table);
    EXPECT_EQ(table->currentColumn(), 1);
    EXPECT_FALSE(accepted);
    dlg.hide();
}

TEST_F(MainFormTest, MainWindowDrawsTheMapBoundaryFromTheBoundaryDialog)
{
    Start();
    MapViewport->SetWindow(0, 0, 1);
    TMapCoords& coords = MapCoords();
    // Corners in the user's decimal separator.
    const QString sep(GetDecimalSeparator());
    coords.LDXEd->setText(QStringLiteral("10") + sep + QStringLiteral("5"));
    coords.LDYEd->setText(QStringLiteral("10"));
    coords.RUXEd->setText(QStringLiteral("40"));
    coords.RUYEd->setText(QStringLiteral("40"));
    coords.ShowBorder->setChecked(true);
    form->ValidateObjects();
    const QImage& img = form->Paper->Picture;
    EXPECT_GT(DrawnPixels(img), 50);
    // The lower-left corner lies on the boundary.
    const int col = MapViewport->t2vy(10), row = MapViewport->t2vx(10.5);
    EXPECT_NE(img.pixel(col, row) & 0xFFFFFF, 0xFFFFFFu);
    // A corner that is not a number: no boundary.
    coords.RUYEd->setText(QStringLiteral("abc"));
    form->ValidateObjects();
    EXPECT_EQ(DrawnPixels(img), 0);
    // Nor while the box is not ticked.
    coords.RUYEd->setText(QStringLiteral("40"));
    coords.ShowBorder->setChecked(false);
    form->ValidateObjects();
    EXPECT_EQ(DrawnPixels(img), 0);
    // Nothing is added to the map.
    EXPECT_EQ(MapObjects->Count(), 0);
    FreeMapCoords();
}

// Opening a map: the bar follows the whole open (the reading, the steps
// after it, the first drawing), shown while it runs, forward only, never at
// "done" before the end, and gone at the end. A drawing of the whole map
// inside a longer piece of work moves the bar through its passes; an
// ordinary redraw leaves it alone.
TEST_F(MainFormTest, OpenProgressFollowsTheWholeOpen)
{
    Start();
    const QString map = home->File(QStringLiteral("gen.tvd"));
    int rc = -1;
    RunCommand(BinaryPath(QStringLiteral("bin/tvdtool")), {QStringLiteral("gen"), QStringLiteral("30000"), map},
               QByteArray(), &rc);
    ASSERT_EQ(rc, 0);
    struct Seen {
        int percent;
        bool shown;
        int objects;
    };
    std::vector<Seen> seen;
    const auto bar = DocumentHooks().ProgressBar;
    ASSERT_TRUE(bar);
    struct Restore {
        std::function<void(int)> hook;
        ~Restore() { DocumentHooks().ProgressBar = hook; }
    } restore{bar};
    DocumentHooks().ProgressBar = [&](int p) {
        bar(p);
        seen.push_back({p, !form->ProgressBar->isHidden(), MapObjects->Count()});
    };
    ASSERT_TRUE(form->OpenMap(map, false));
    ASSERT_EQ(MapObjects->Count(), 30000);
    ASSERT_GE(seen.size(), 20u);
    EXPECT_EQ(seen.back().percent, 101);
    EXPECT_TRUE(form->ProgressBar->isHidden());
    int reading = 0, afterwards = 0;
    for (std::size_t i = 0; i + 1 < seen.size(); ++i) {
        EXPECT_LE(seen[i].percent, 99) << i;
        EXPECT_TRUE(seen[i].shown) << i;
        if (i > 0) {
            EXPECT_GT(seen[i].percent, seen[i - 1].percent) << i;
        }
        // The reading fills its own lists; the open map is replaced after.
        if (seen[i].objects == 0)
            ++reading;
        else
            ++afterwards;
    }
    EXPECT_GE(reading, 10);
    EXPECT_GE(afterwards, 1);

    // The whole map drawn inside a step: the bar moves through the drawing.
    seen.clear();
    MapViewport->SetAllObjects(false);
    {
        TProgressStep drawing(0, 100);
        form->ValidateObjects();
    }
    // Several reports, however the map's objects fall into the drawing's
    // passes.
    EXPECT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.back().percent, 101);
    // An ordinary redraw shows no progress.
    seen.clear();
    form->ValidateObjects();
    EXPECT_TRUE(seen.empty());
}
