/*
 * Provides the one calibration tool window, whose buttons arm the calibration tool again or finish
 * the calibration. The panel is created without a parent, so the pointer here is its owner.
 */
#include "raster/calib/window/Kalib_dlg.h"

#include "raster/calib/window/MCalib.h"
#include "ui/buttons/SpeedButton.h"
#include "ui/WindowHelpers.h"

#include <QHBoxLayout>
#include <memory>

namespace {

std::unique_ptr<TKalibPanelDlg> panel;

} // namespace

TKalibPanelDlg::TKalibPanelDlg(QWidget* parent) : TToolWindow(QStringLiteral("KalibPanelDlg"), parent)
{
    setObjectName(QStringLiteral("KalibPanelDlg"));
    setWindowTitle(QStringLiteral("Kalibracja"));
    SetHint(this, QStringLiteral("Panel kalibracji rastrów"));
    CuntinueBtn = AddRowButton("CuntinueBtn", QStringLiteral("Kontynuuj kalibrację"), QStringLiteral("K"));
    EndBtn = AddRowButton("EndBtn", QStringLiteral("Zakończ kalibrację - Transformacja"), QStringLiteral("T"));
    connect(CuntinueBtn, &QToolButton::clicked, this, [this] { CuntinueBtnClick(); });
    connect(EndBtn, &QToolButton::clicked, this, [this] { EndBtnClick(); });
    resize(70, height());
}

void TKalibPanelDlg::CuntinueBtnClick()
{
    ContinueCalibration();
}

void TKalibPanelDlg::EndBtnClick()
{
    // ShowCalibrationErrors reads TypTransformacji during this call, so the reset to 0 must come
    // after it. The window is hidden even when the user cancels the error dialog.
    FinishCalibration();
    SelectArrowTool();
    TypTransformacji = 0;
    hide();
}

TKalibPanelDlg& KalibPanel()
{
    if (!panel)
        panel = std::make_unique<TKalibPanelDlg>();
    return *panel;
}

void FreeKalibPanel()
{
    panel.reset();
}
