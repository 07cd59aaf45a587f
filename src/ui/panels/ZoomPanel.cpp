/*
 * Changes the map's visible window from a small row of buttons and keeps named views in a fixed
 * table. The button handlers adjust MapViewport and then have the main window redraw through
 * Redraw. Showing or activating the panel also arms the rectangle pick, whose result comes back to
 * ZoomToRectangle. The views live in the panel object, so they are lost when it is deleted;
 * ViewsCntr alone decides which table entries count as defined.
 */
#include "ui/panels/ZoomPanel.h"

#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/render/View.h"
#include "platform/UserPrompt.h"
#include "ui/FormTranslate.h"
#include "ui/MapWindow.h"
#include "ui/RecentFiles.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/buttons/SpeedButton.h"
#include "ui/picking/PickServices.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QToolBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>

namespace {

// The main window is the panel's parent and deletes it with itself. The QPointer then turns null,
// so the next ZoomPanelDlg call can build a new panel instead of returning a dangling one.
QPointer<TZoomPanelDlg> panel;

void Redraw()
{
    if (MainForm)
        MainForm->ValidateObjects();
}

} // namespace

TZoomPanelDlg::TZoomPanelDlg(QWidget* parent) : TToolWindow(QStringLiteral("ZoomPanelDlg"), parent)
{
    setObjectName(QStringLiteral("ZoomPanelDlg"));
    setWindowTitle(QStringLiteral("Zbliżenie"));
    SetHint(this, QStringLiteral("Panel zoom - zbliżania/oddalania"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(1);
    auto button = [this, row](const char* name, const QString& hint, const QString& text) {
        TSpeedButton* b = NewSpeedButton(this, name, hint, QIcon(), text);
        row->addWidget(b);
        return b;
    };
    ZoomOutBtn = button("ZoomOutBtn", QStringLiteral("Oddalenie|Dwukrotne pomniejszenie"), QStringLiteral("-"));
    ZoomInBtn = button("ZoomInBtn", QStringLiteral("Zbliżenie|Dwukrotne powiększenie"), QStringLiteral("+"));
    ZoomWndBtn = button("ZoomWndBtn",
                        QStringLiteral("Zbliżenie okna|Zbliżenie fragmentu rysunku zaznaczonego prostokątem"),
                        QStringLiteral("[]"));
    ZoomWndBtn->setCheckable(true);
    ZoomWndBtn->SetDown(true);
    Zoom1Btn = button("Zoom1Btn", QStringLiteral("Rozmiar naturalny|Pokazanie rysunku w skali 1:1 na monitorze"),
                      QStringLiteral("1:1"));
    ZoomObjectsBtn = button("ZoomObjectsBtn",
                            QStringLiteral("Zbliżenie wszystkich obiektów|Pokazanie całego rysunku"),
                            QStringLiteral("*"));
    PrevZoomBtn = button("PrevZoomBtn", QStringLiteral("Poprzednie powiększenie"), QStringLiteral("<"));
    connect(ZoomOutBtn, &QToolButton::clicked, this, [this] { ZoomOutBtnClick(); });
    connect(ZoomInBtn, &QToolButton::clicked, this, [this] { ZoomInBtnClick(); });
    // A click toggles a checkable button, so this sets it down again: the rectangle pick is the
    // panel's standing mode.
    connect(ZoomWndBtn, &QToolButton::clicked, this, [this] { ZoomWndBtn->SetDown(true); });
    connect(Zoom1Btn, &QToolButton::clicked, this, [this] { Zoom1BtnClick(); });
    connect(ZoomObjectsBtn, &QToolButton::clicked, this, [this] { ZoomObjectsBtnClick(); });
    connect(PrevZoomBtn, &QToolButton::clicked, this, [this] { PrevZoomBtnClick(); });
    TranslateForm(this);
    SplitHints(this);
}

// Runs on show and again on window activation, so one opening can arm the pick twice. That is
// harmless before a drag has begun, since arming just replaces the callback and clears the drag
// state.
void TZoomPanelDlg::FormActivate()
{
    if (MainForm)
        MainForm->PressToolButton(MainForm->ZoomBtn);
    StartPickRectangle([this](double a, double b, double c, double d) { ZoomToRectangle(a, b, c, d); });
}

void TZoomPanelDlg::showEvent(QShowEvent* event)
{
    // The base class places the window first; the pick is armed after that.
    TToolWindow::showEvent(event);
    FormActivate();
}

bool TZoomPanelDlg::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return TToolWindow::event(event);
}

void TZoomPanelDlg::ZoomToRectangle(double MinX, double MinY, double MaxX, double MaxY)
{
    if (!MapViewport)
        return;
    // The corners may come in any order: 10, 5, 2, 8 becomes the window 2, 5 to 10, 8.
    MapViewport->SetNewWindow(std::min(MinX, MaxX), std::min(MinY, MaxY), std::max(MinX, MaxX),
                              std::max(MinY, MaxY));
    Redraw();
}

void TZoomPanelDlg::ZoomInBtnClick()
{
    // The factor applies to the extent shown, not to the size of the drawing: half the extent
    // makes objects twice as large.
    if (MapViewport)
        MapViewport->Zoom(0.5);
    Redraw();
}

void TZoomPanelDlg::ZoomOutBtnClick()
{
    if (MapViewport)
        MapViewport->Zoom(2);
    Redraw();
}

void TZoomPanelDlg::Zoom1BtnClick()
{
    // The corner at minx, miny stays where it is and the scale alone changes.
    if (MapViewport)
        MapViewport->SetWindow(MapViewport->minx, MapViewport->miny, 1);
    Redraw();
}

void TZoomPanelDlg::ZoomObjectsBtnClick()
{
    if (MapViewport)
        MapViewport->SetAllObjects(false);
    Redraw();
}

void TZoomPanelDlg::PrevZoomBtnClick()
{
    // Zero is no factor here but the request for the previous view.
    if (MapViewport)
        MapViewport->Zoom(0);
    Redraw();
}

void TZoomPanelDlg::DefineView()
{
    if (!MapViewport)
        return;
    // With the counter at 50 the table is full; the indexes filled are 0 to 49.
    if (ViewsCntr >= MaxViews) {
        ShowMessage(QStringLiteral("Zapamiętano już %1 widoków; usuń je, aby zapamiętać nowe").arg(MaxViews));
        return;
    }
    // The proposed name is the index the view will get, so the third view is offered as "2".
    QString name = QString::number(ViewsCntr);
    if (!Prompt().InputQuery(QStringLiteral("Definiuję Widok"), QStringLiteral("Podaj nazwę widoku"), name))
        return;
    TView& v = ViewsTab[std::size_t(ViewsCntr)];
    v.Name = name.left(100);
    v.MinX = MapViewport->minx;
    v.MinY = MapViewport->miny;
    v.MaxX = MapViewport->maxx;
    v.MaxY = MapViewport->maxy;
    // Counted last, after the prompt was accepted and the entry filled. Cancelling the prompt
    // therefore leaves the table as it was.
    ++ViewsCntr;
}

void TZoomPanelDlg::GotoView(int nr)
{
    // The limit of ten holds for the number passed in. A choice from the list below is made after
    // this test and may be higher.
    if (nr >= 10 || ViewsCntr == 0 || !MapViewport)
        return;
    if (nr < 0) {
        nr = 0;
        if (ViewsCntr >= 2) {
            QStringList names;
            // A ';' or an empty name would shift the offered list against
            // the table.
            for (int i = 0; i < ViewsCntr; ++i) {
                // Works on a copy, so the stored name keeps its semicolons. Views named "A;B", ""
                // and "C" are offered as "A,B;1;C", and the answer 2 still means entry 2.
                QString name = ViewsTab[std::size_t(i)].Name;
                name.replace(QLatin1Char(';'), QLatin1Char(','));
                names.append(name.isEmpty() ? QString::number(i) : name);
            }
            // An installed hook answers in place of the dialog. Both get the same joined list and
            // return an index into it, negative when nothing was chosen.
            const auto& choose = DocumentHooks().ChooseOption;
            const int chosen = choose ? choose(QStringLiteral("Wybierz zapamiętany widok"), names.join(QLatin1Char(';')))
                                      : DlgWybor().Execute(QStringLiteral("Wybierz zapamiętany widok"),
                                                           names.join(QLatin1Char(';')));
            if (chosen < 0)
                return;
            nr = chosen;
        }
    }
    // Only a view that was defined; an unfilled entry would send an empty
    // window.
    if (nr >= ViewsCntr)
        return;
    const TView& v = ViewsTab[std::size_t(nr)];
    MapViewport->SetNewWindow(v.MinX, v.MinY, v.MaxX, v.MaxY);
    Redraw();
}

void TZoomPanelDlg::ClearViews()
{
    // The entries keep their old contents; later definitions overwrite them from index 0.
    ViewsCntr = 0;
}

TZoomPanelDlg* ZoomPanelDlg(bool Create)
{
    if (!panel && Create && MainForm)
        panel = new TZoomPanelDlg(MainForm);
    return panel;
}

void FreeZoomPanel()
{
    // Deleting null does nothing, and the QPointer clears itself, so a second call is harmless.
    delete panel.data();
}
