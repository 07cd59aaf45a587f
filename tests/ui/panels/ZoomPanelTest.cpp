#include "ui/MainFormFixture.h"
#include "ui/PaperEvents.h"

#include "document/DocumentHooks.h"
#include "ui/tools/Pointer.h"
#include "ui/panels/ZoomPanel.h"

#include <QKeyEvent>
#include <QToolBar>

using namespace paper;

namespace {

class ZoomPanelTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        ResetPickServices();
    }
    void TearDown() override
    {
        DocumentHooks().ChooseOption = nullptr;
        ResetPickServices();
        MainFormTest::TearDown();
    }
    TZoomPanelDlg& Panel()
    {
        Start();
        MapViewport->SetWindow(1000, 2000, 1);
        form->ValidateObjects();
        form->ZoomBtnClick();
        return *ZoomPanelDlg();
    }
};

struct Window {
    double minx, miny, maxx, maxy;
    bool operator==(const Window&) const = default;
};

Window Current()
{
    return {MapViewport->minx, MapViewport->miny, MapViewport->maxx, MapViewport->maxy};
}

} // namespace

TEST_F(ZoomPanelTest, ButtonsZoomAndPreviousRestoresTheWindow)
{
    TZoomPanelDlg& z = Panel();
    EXPECT_TRUE(z.isVisible());
    EXPECT_TRUE(form->ZoomBtn->Down());
    EXPECT_EQ(ToolMode, tmRubberRect);
    const Window w0 = Current();
    const double e0 = MapViewport->EnlargeFactor;
    z.ZoomInBtn->click();
    EXPECT_DOUBLE_EQ(MapViewport->EnlargeFactor, e0 * 0.5);
    z.PrevZoomBtn->click();
    EXPECT_EQ(Current(), w0);
    z.ZoomOutBtn->click();
    EXPECT_DOUBLE_EQ(MapViewport->EnlargeFactor, e0 * 2);
    // Natural size keeps the lower-left corner.
    const Window w2 = Current();
    z.Zoom1Btn->click();
    EXPECT_DOUBLE_EQ(MapViewport->EnlargeFactor, 1);
    EXPECT_DOUBLE_EQ(MapViewport->minx, w2.minx);
    EXPECT_DOUBLE_EQ(MapViewport->miny, w2.miny);

    // A dragged rectangle becomes the window; the pick stays armed.
    const T_Real_Point a = At({100, 300}), b = At({300, 100});
    TPaper* p = form->Paper;
    Press(p, {100, 300});
    Move(p, {300, 100}, Qt::LeftButton);
    Release(p, {300, 100});
    EXPECT_LE(MapViewport->minx, std::min(a.X, b.X) + 1e-6);
    EXPECT_GE(MapViewport->maxx, std::max(a.X, b.X) - 1e-6);
    EXPECT_LE(MapViewport->miny, std::min(a.Y, b.Y) + 1e-6);
    EXPECT_GE(MapViewport->maxy, std::max(a.Y, b.Y) - 1e-6);
    EXPECT_LT(MapViewport->EnlargeFactor, 1);
    EXPECT_EQ(ToolMode, tmRubberRect);

    // Keys typed while the panel has the focus act on the map.
    const double e1 = MapViewport->EnlargeFactor;
    QKeyEvent pgUp(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
    QApplication::sendEvent(&z, &pgUp);
    EXPECT_DOUBLE_EQ(MapViewport->EnlargeFactor, e1 * 0.5);
    z.hide();
}

TEST_F(ZoomPanelTest, NamedViewsAreDefinedChosenAndLimited)
{
    TZoomPanelDlg& z = Panel();
    // Nothing defined: going to a view does nothing.
    const Window w0 = Current();
    z.GotoView(-1);
    EXPECT_EQ(Current(), w0);

    prompt.ExpectInput(QStringLiteral("Podaj nazwę widoku"), QStringLiteral("start"));
    z.DefineView();
    ASSERT_EQ(z.ViewCount(), 1);
    EXPECT_EQ(z.View(0).Name, QStringLiteral("start"));
    z.ZoomInBtn->click();
    const Window w1 = Current();
    // One view: taken without a choice.
    z.GotoView(-1);
    EXPECT_EQ(Current(), w0);

    MapViewport->SetNewWindow(w1.minx, w1.miny, w1.maxx, w1.maxy);
    prompt.ExpectInput(QStringLiteral("Podaj nazwę widoku"), QStringLiteral("blisko"));
    z.DefineView();
    // Several: offered by name; cancel leaves the window.
    QString offered;
    int answer = -1;
    DocumentHooks().ChooseOption = [&](const QString& title, const QString& options) {
        EXPECT_EQ(title, QStringLiteral("Wybierz zapamiętany widok"));
        offered = options;
        return answer;
    };
    MapViewport->SetNewWindow(w0.minx, w0.miny, w0.maxx, w0.maxy);
    const Window before = Current();
    z.GotoView(-1);
    EXPECT_EQ(offered, QStringLiteral("start;blisko"));
    EXPECT_EQ(Current(), before);
    answer = 1;
    z.GotoView(-1);
    EXPECT_NEAR(MapViewport->minx, w1.minx, 1e-6);
    EXPECT_NEAR(MapViewport->maxy, w1.maxy, 1e-6);

    // A name holding the separator does not shift the offered list.
    prompt.ExpectInput(QStringLiteral("Podaj nazwę widoku"), QStringLiteral("a;b"));
    z.DefineView();
    z.GotoView(-1);
    EXPECT_EQ(offered, QStringLiteral("start;blisko;a,b"));
    z.ClearViews();
    MapViewport->SetNewWindow(w0.minx, w0.miny, w0.maxx, w0.maxy);
    prompt.ExpectInput(QStringLiteral("Podaj nazwę widoku"), QStringLiteral("start"));
    z.DefineView();
    MapViewport->SetNewWindow(w1.minx, w1.miny, w1.maxx, w1.maxy);
    prompt.ExpectInput(QStringLiteral("Podaj nazwę widoku"), QStringLiteral("blisko"));
    z.DefineView();

    // An entry never defined is not sent to the viewport.
    const Window here = Current();
    z.GotoView(5);
    EXPECT_EQ(Current(), here);
    z.GotoView(0);
    EXPECT_NEAR(MapViewport->minx, z.View(0).MinX, 1e-6);
    EXPECT_NE(MapViewport->minx, here.minx);

    // Up to fifty; the next one is refused with a message and no question.
    for (int i = 2; i < TZoomPanelDlg::MaxViews; ++i) {
        prompt.ExpectInput(QStringLiteral("Podaj nazwę widoku"), QString::number(i));
        z.DefineView();
    }
    EXPECT_EQ(z.ViewCount(), 50);
    prompt.ExpectMessage(QStringLiteral("50 widoków"));
    z.DefineView();
    EXPECT_EQ(z.ViewCount(), 50);
    EXPECT_EQ(z.View(49).Name, QStringLiteral("49"));

    // Cancel stores nothing; clearing forgets them all.
    z.ClearViews();
    prompt.ExpectInput(QStringLiteral("Podaj nazwę widoku"), QString(), false);
    z.DefineView();
    EXPECT_EQ(z.ViewCount(), 0);
    z.hide();
}

// The panel opens beside the tool bar, covering none of its buttons, and
// where the user left it in the run before.
TEST_F(ZoomPanelTest, ZoomPanelOpensBesideTheToolBarAndKeepsItsPlace)
{
    TZoomPanelDlg& z = Panel();
    ASSERT_TRUE(z.isVisible());
    const QToolBar* bar = form->ToolBar;
    const QRect barRect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    EXPECT_FALSE(z.frameGeometry().intersects(barRect));
    EXPECT_GE(z.frameGeometry().left(), barRect.right());
    const QRect top(form->SpeedPanel->mapToGlobal(QPoint(0, 0)), form->SpeedPanel->size());
    EXPECT_FALSE(z.frameGeometry().intersects(top));

    // Moved by the user and closed with the program.
    z.move(QPoint(321, 234));
    z.hide();
    form.reset();
    EXPECT_EQ(ZoomPanelDlg(false), nullptr);

    TZoomPanelDlg& again = Panel();
    EXPECT_EQ(again.pos(), QPoint(321, 234));

    // Also when the program ends with the panel open.
    again.move(QPoint(300, 250));
    form.reset();
    EXPECT_EQ(Panel().pos(), QPoint(300, 250));
}
