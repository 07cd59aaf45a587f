#include "geodesy/calc/dialogs/Meas_pnl.h"

#include "geodesy/calc/dialogs/FieldCalcTools.h"
#include "geodesy/calc/dialogs/MeasTools.h"
#include "ui/FormTranslate.h"
#include "ui/Main.h"
#include "ui/Menus.h"
#include "ui/RecentFiles.h"
#include "ui/SpeedButton.h"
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

std::unique_ptr<TMeasPanel> panel;

const QString kPlaceSection = QStringLiteral("MeasPanel");

bool OnSomeScreen(const QPoint& p)
{
    for (const QScreen* s : QGuiApplication::screens()) {
        if (s->availableGeometry().contains(p))
            return true;
    }
    return false;
}

} // namespace

TMeasPanel::TMeasPanel(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("MeasPanel"));
    setWindowTitle(QStringLiteral("Pomiary na mapie"));
    SetHint(this, QStringLiteral("Panel pomiarów na mapie"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(1);
    const auto button = [this, row](const char* name, const QString& hint, const QString& text) {
        auto* b = new TSpeedButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        SetProgramIcon(b);
        SetHint(b, hint);
        row->addWidget(b);
        return b;
    };
    XYBtn = button("XYBtn", QStringLiteral("Współrzędne"), QStringLiteral("XY"));
    OdlBtn = button("OdlBtn", QStringLiteral("Odległość"), QStringLiteral("D"));
    RzutBtn = button("RzutBtn", QStringLiteral("Rzut na linię"), QStringLiteral("R"));
    RzutMiarBtn = button("RzutMiarBtn", QStringLiteral("Rzut na linię z wstawianiem miar"), QStringLiteral("RM"));
    PoleBtn = button("PoleBtn", QStringLiteral("Pole powierzchni"), QStringLiteral("P"));
    PrzecPrBtn = button("PrzecPrBtn", QStringLiteral("Przecięcie prostych"), QStringLiteral("X"));
    Rzut1Btn = button("Rzut1Btn", QStringLiteral("Odległość od linii"), QStringLiteral("L"));
    KatBtn = button("KatBtn", QStringLiteral("Kąt"), QStringLiteral("K"));
    SBPodzialPkt = button("SBPodzialPkt", QStringLiteral("Podział działki prostą wychodzącą ze wskazanego punktu"),
                          QStringLiteral("DP"));
    SBPodzial = button("SBPodzial", QStringLiteral("Podział działki równolegle do zadanej prostej"),
                       QStringLiteral("DR"));
    DistPopupMenu = new QMenu(this);
    DistPopupMenu->setObjectName(QStringLiteral("DistPopupMenu"));
    QAction* withLabel = DistPopupMenu->addAction(QStringLiteral("Odległość z wstawianiem czołówki"));
    withLabel->setObjectName(QStringLiteral("Odlegozwstawianiemczowki1"));
    connect(withLabel, &QAction::triggered, this, [this] { Odlegozwstawianiemczowki1Click(); });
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
    TranslateForm(this);
    SplitHints(this);
}

TMeasPanel::~TMeasPanel()
{
    if (placed_)
        StorePlace();
}

void TMeasPanel::XYBtnClick()
{
    // The point-information tool is not part of this program yet.
    SelectArrowTool();
    SetHintPanelText(NotAvailableText(QStringLiteral("Współrzędne")));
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

void TMeasPanel::Wpas3p()
{
    ::Wpas3p();
}

void TMeasPanel::PlaceWindow()
{
    placed_ = true;
    QSettings settings(TMRUManager::StorageFile(), QSettings::IniFormat);
    settings.beginGroup(kPlaceSection);
    const QVariant left = settings.value(QStringLiteral("Left"));
    const QVariant top = settings.value(QStringLiteral("Top"));
    settings.endGroup();
    if (left.isValid() && top.isValid()) {
        const QPoint p(left.toInt(), top.toInt());
        if (OnSomeScreen(p)) {
            move(p);
            return;
        }
    }
    if (MainForm && MainForm->ToolBar) {
        const QToolBar* bar = MainForm->ToolBar;
        move(bar->mapToGlobal(QPoint(bar->width() + 4, 48)));
    }
}

void TMeasPanel::StorePlace() const
{
    QSettings settings(TMRUManager::StorageFile(), QSettings::IniFormat);
    settings.beginGroup(kPlaceSection);
    settings.setValue(QStringLiteral("Left"), pos().x());
    settings.setValue(QStringLiteral("Top"), pos().y());
    settings.endGroup();
    settings.sync();
}

void TMeasPanel::showEvent(QShowEvent* event)
{
    if (!placed_)
        PlaceWindow();
    QWidget::showEvent(event);
    if (MainForm && MainForm->Paper)
        MainForm->Paper->setCursor(Qt::ArrowCursor);
}

void TMeasPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (placed_ && !event->spontaneous())
        StorePlace();
}

void TMeasPanel::keyPressEvent(QKeyEvent* event)
{
    if (!MainForm)
        return QWidget::keyPressEvent(event);
    int key = event->key();
    MainForm->FormKeyDown(key, event->modifiers());
}

void TMeasPanel::wheelEvent(QWheelEvent* event)
{
    if (!MainForm)
        return QWidget::wheelEvent(event);
    bool handled = false;
    MainForm->FormMouseWheel(event->modifiers(), event->angleDelta().y(), event->position().toPoint(), handled);
}

TMeasPanel& MeasPanel()
{
    if (!panel)
        panel = std::make_unique<TMeasPanel>();
    return *panel;
}

void FreeMeasPanel()
{
    panel.reset();
}
