#include "geodesy/calc/dialogs/Calc_pnl.h"

#include "geodesy/calc/dialogs/FieldCalcTools.h"
#include "ui/FormTranslate.h"
#include "ui/Main.h"
#include "ui/RecentFiles.h"
#include "ui/SpeedButton.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QSettings>
#include <QToolBar>
#include <QWheelEvent>
#include <memory>

namespace {

std::unique_ptr<TCalcPanel> panel;

const QString kPlaceSection = QStringLiteral("CalcPanel");

bool OnSomeScreen(const QPoint& p)
{
    for (const QScreen* s : QGuiApplication::screens()) {
        if (s->availableGeometry().contains(p))
            return true;
    }
    return false;
}

} // namespace

TCalcPanel::TCalcPanel(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("CalcPanel"));
    setWindowTitle(QStringLiteral("Pomiary z terenu"));
    SetHint(this, QStringLiteral("Panel pomiarów terenowych"));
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
    WckBtn = button("WckBtn", QStringLiteral("Wcięcie katowe"), QStringLiteral("WK"));
    BiegunowaBtn = button("BiegunowaBtn", QStringLiteral("Biegunowa"), QStringLiteral("B"));
    WclBtn = button("WclBtn", QStringLiteral("Wcięcie liniowe"), QStringLiteral("WL"));
    PoligonBtn = button("PoligonBtn", QStringLiteral("Poligon"), QStringLiteral("P"));
    DomiaryBnt = button("DomiaryBnt", QStringLiteral("Domiary"), QStringLiteral("D"));
    connect(WckBtn, &QToolButton::clicked, this, [this] { WckBtnClick(); });
    connect(BiegunowaBtn, &QToolButton::clicked, this, [this] { BiegunowaBtnClick(); });
    connect(WclBtn, &QToolButton::clicked, this, [this] { WclBtnClick(); });
    connect(PoligonBtn, &QToolButton::clicked, this, [this] { PoligonBtnClick(); });
    connect(DomiaryBnt, &QToolButton::clicked, this, [this] { DomiaryBntClick(); });
    TranslateForm(this);
    SplitHints(this);
}

TCalcPanel::~TCalcPanel()
{
    if (placed_)
        StorePlace();
}

void TCalcPanel::DomiaryBntClick()
{
    StartOffsetsCalc();
}

void TCalcPanel::BiegunowaBtnClick()
{
    StartPolarCalc();
}

void TCalcPanel::WclBtnClick()
{
    StartLinearIntersection();
}

void TCalcPanel::WckBtnClick()
{
    StartAngularIntersection();
}

void TCalcPanel::PoligonBtnClick()
{
    StartTraverseCalc();
}

void TCalcPanel::PlaceWindow()
{
    placed_ = true;
    QSettings settings(TMRUManager::StorageFile(), QSettings::IniFormat);
    settings.beginGroup(kPlaceSection);
    const QVariant left = settings.value(QStringLiteral("Left"));
    const QVariant top = settings.value(QStringLiteral("Top"));
    settings.endGroup();
    // A place on a screen that is gone is not kept.
    if (left.isValid() && top.isValid()) {
        const QPoint p(left.toInt(), top.toInt());
        if (OnSomeScreen(p)) {
            move(p);
            return;
        }
    }
    if (MainForm && MainForm->ToolBar) {
        const QToolBar* bar = MainForm->ToolBar;
        move(bar->mapToGlobal(QPoint(bar->width() + 4, 4)));
    }
}

void TCalcPanel::StorePlace() const
{
    QSettings settings(TMRUManager::StorageFile(), QSettings::IniFormat);
    settings.beginGroup(kPlaceSection);
    settings.setValue(QStringLiteral("Left"), pos().x());
    settings.setValue(QStringLiteral("Top"), pos().y());
    settings.endGroup();
    settings.sync();
}

void TCalcPanel::showEvent(QShowEvent* event)
{
    if (!placed_)
        PlaceWindow();
    QWidget::showEvent(event);
}

void TCalcPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (placed_ && !event->spontaneous())
        StorePlace();
}

void TCalcPanel::keyPressEvent(QKeyEvent* event)
{
    if (!MainForm)
        return QWidget::keyPressEvent(event);
    int key = event->key();
    MainForm->FormKeyDown(key, event->modifiers());
}

void TCalcPanel::wheelEvent(QWheelEvent* event)
{
    if (!MainForm)
        return QWidget::wheelEvent(event);
    bool handled = false;
    MainForm->FormMouseWheel(event->modifiers(), event->angleDelta().y(), event->position().toPoint(), handled);
}

TCalcPanel& CalcPanel()
{
    if (!panel)
        panel = std::make_unique<TCalcPanel>();
    return *panel;
}

void FreeCalcPanel()
{
    panel.reset();
}
