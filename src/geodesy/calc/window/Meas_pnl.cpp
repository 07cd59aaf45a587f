/*
 * Builds the window with the measuring buttons and turns a click into the start of one tool. The
 * constructor joins each button to a small click method, which calls a free Start function, so the
 * panel itself keeps no measuring state. One shared instance is created by MeasPanel() on demand
 * and destroyed by FreeMeasPanel().
 */
#include "geodesy/calc/window/Meas_pnl.h"

#include "geodesy/calc/window/FieldCalcTools.h"
#include "geodesy/calc/window/MeasTools.h"
#include "ui/FormTranslate.h"
#include "ui/MapWindow.h"
#include "geodesy/points/window/PointInfo.h"
#include "ui/RecentFiles.h"
#include "ui/buttons/SpeedButton.h"
#include "ui/WindowHelpers.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QToolBar>
#include <QWheelEvent>
#include <memory>

namespace {

// Sole owner of the panel: null before the first MeasPanel() call and again after FreeMeasPanel().
std::unique_ptr<TMeasPanel> measPanel;

} // namespace

// MeasPanel() passes no parent, so the unique_ptr alone deletes the window. With a parent given,
// Qt would delete it as well.
TMeasPanel::TMeasPanel(QWidget* parent) : TToolWindow(QStringLiteral("MeasPanel"), parent)
{
    setObjectName(QStringLiteral("MeasPanel"));
    setWindowTitle(QStringLiteral("Pomiary na mapie"));
    SetHint(this, QStringLiteral("Panel pomiarów na mapie"));
    XYBtn = AddRowButton("XYBtn", QStringLiteral("Współrzędne"), QStringLiteral("XY"));
    OdlBtn = AddRowButton("OdlBtn", QStringLiteral("Odległość"), QStringLiteral("D"));
    RzutBtn = AddRowButton("RzutBtn", QStringLiteral("Rzut na linię"), QStringLiteral("R"));
    RzutMiarBtn = AddRowButton("RzutMiarBtn", QStringLiteral("Rzut na linię z wstawianiem miar"), QStringLiteral("RM"));
    PoleBtn = AddRowButton("PoleBtn", QStringLiteral("Pole powierzchni"), QStringLiteral("P"));
    PrzecPrBtn = AddRowButton("PrzecPrBtn", QStringLiteral("Przecięcie prostych"), QStringLiteral("X"));
    Rzut1Btn = AddRowButton("Rzut1Btn", QStringLiteral("Odległość od linii"), QStringLiteral("L"));
    KatBtn = AddRowButton("KatBtn", QStringLiteral("Kąt"), QStringLiteral("K"));
    SBPodzialPkt = AddRowButton("SBPodzialPkt", QStringLiteral("Podział działki prostą wychodzącą ze wskazanego punktu"),
                          QStringLiteral("DP"));
    SBPodzial = AddRowButton("SBPodzial", QStringLiteral("Podział działki równolegle do zadanej prostej"),
                       QStringLiteral("DR"));
    // The menu is a child of the panel and is deleted with it.
    DistPopupMenu = new QMenu(this);
    DistPopupMenu->setObjectName(QStringLiteral("DistPopupMenu"));
    QAction* withLabel = DistPopupMenu->addAction(QStringLiteral("Odległość z wstawianiem czołówki"));
    withLabel->setObjectName(QStringLiteral("Odlegozwstawianiemczowki1"));
    connect(withLabel, &QAction::triggered, this, [this] { Odlegozwstawianiemczowki1Click(); });
    // Without this policy Qt does not emit customContextMenuRequested, and the menu would never
    // open. The signal gives the point in the button's own coordinates, hence mapToGlobal before
    // popup.
    OdlBtn->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(OdlBtn, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { DistPopupMenu->popup(OdlBtn->mapToGlobal(p)); });

    connect(XYBtn, &QToolButton::clicked, this, [this] { XYBtnClick(); });
    connect(OdlBtn, &QToolButton::clicked, this, [this] { OdlBtnClick(); });
    connect(RzutBtn, &QToolButton::clicked, this, [this] { RzutBtnClick(false); });
    connect(RzutMiarBtn, &QToolButton::clicked, this, [this] { RzutBtnClick(true); });
    connect(PoleBtn, &QToolButton::clicked, this, [this] { PoleBtnClick(); });
    connect(PrzecPrBtn, &QToolButton::clicked, this, [this] { PrzecPrBtnClick(); });
    connect(Rzut1Btn, &QToolButton::clicked, this, [this] { Rzut1BtnClick(); });
    connect(KatBtn, &QToolButton::clicked, this, [this] { SBKatClick(); });
    connect(SBPodzialPkt, &QToolButton::clicked, this, [this] { SBPodzialClick(true); });
    connect(SBPodzial, &QToolButton::clicked, this, [this] { SBPodzialClick(false); });
    // Both calls work on the form as built so far, so new buttons, hints and menu entries belong
    // above them.
    TranslateForm(this);
    SplitHints(this);
}

void TMeasPanel::XYBtnClick()
{
    StartPointInfo();
}

void TMeasPanel::OdlBtnClick()
{
    StartDistanceSum();
}

void TMeasPanel::Odlegozwstawianiemczowki1Click()
{
    StartDistanceWithLabel();
}

void TMeasPanel::RzutBtnClick(bool WithMeasures)
{
    StartProjection(WithMeasures);
}

void TMeasPanel::PoleBtnClick()
{
    StartArea();
}

void TMeasPanel::PrzecPrBtnClick()
{
    StartLineIntersectionCalc();
}

void TMeasPanel::Rzut1BtnClick()
{
    StartPerpOffset();
}

void TMeasPanel::SBKatClick()
{
    StartAngle();
}

void TMeasPanel::SBPodzialClick(bool FromPoint)
{
    StartDivision(FromPoint);
}

// The leading :: in the body matters: without it the method would call itself without end instead
// of the free function of the same name.
void TMeasPanel::Wpas3p()
{
    ::Wpas3p();
}

void TMeasPanel::showEvent(QShowEvent* event)
{
    TToolWindow::showEvent(event);
    // Runs at every showing, also when there is no main window or no Paper yet, so both pointers
    // are tested.
    if (MainForm && MainForm->Paper)
        MainForm->Paper->setCursor(Qt::ArrowCursor);
}

// The reference holds only until FreeMeasPanel(); a later call builds a new panel, so callers
// should not store it.
TMeasPanel& MeasPanel()
{
    if (!measPanel)
        measPanel = std::make_unique<TMeasPanel>();
    return *measPanel;
}

// Harmless when no panel exists. It has to run while QApplication is alive, because otherwise the
// static pointer would delete a widget after main has ended.
void FreeMeasPanel()
{
    measPanel.reset();
}
