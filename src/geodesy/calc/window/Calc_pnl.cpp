#include "geodesy/calc/window/Calc_pnl.h"

#include "geodesy/calc/window/FieldCalcTools.h"
#include "ui/FormTranslate.h"
#include "ui/MapWindow.h"
#include "ui/RecentFiles.h"
#include "ui/buttons/SpeedButton.h"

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

std::unique_ptr<TCalcPanel> calcPanel;

} // namespace

TCalcPanel::TCalcPanel(QWidget* parent) : TToolWindow(QStringLiteral("CalcPanel"), parent)
{
    setObjectName(QStringLiteral("CalcPanel"));
    setWindowTitle(QStringLiteral("Pomiary z terenu"));
    SetHint(this, QStringLiteral("Panel pomiarów terenowych"));
    WckBtn = AddRowButton("WckBtn", QStringLiteral("Wcięcie katowe"), QStringLiteral("WK"));
    BiegunowaBtn = AddRowButton("BiegunowaBtn", QStringLiteral("Biegunowa"), QStringLiteral("B"));
    WclBtn = AddRowButton("WclBtn", QStringLiteral("Wcięcie liniowe"), QStringLiteral("WL"));
    PoligonBtn = AddRowButton("PoligonBtn", QStringLiteral("Poligon"), QStringLiteral("P"));
    DomiaryBnt = AddRowButton("DomiaryBnt", QStringLiteral("Domiary"), QStringLiteral("D"));
    connect(WckBtn, &QToolButton::clicked, this, [this] { WckBtnClick(); });
    connect(BiegunowaBtn, &QToolButton::clicked, this, [this] { BiegunowaBtnClick(); });
    connect(WclBtn, &QToolButton::clicked, this, [this] { WclBtnClick(); });
    connect(PoligonBtn, &QToolButton::clicked, this, [this] { PoligonBtnClick(); });
    connect(DomiaryBnt, &QToolButton::clicked, this, [this] { DomiaryBntClick(); });
    TranslateForm(this);
    SplitHints(this);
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

TCalcPanel& CalcPanel()
{
    if (!calcPanel)
        calcPanel = std::make_unique<TCalcPanel>();
    return *calcPanel;
}

void FreeCalcPanel()
{
    calcPanel.reset();
}
