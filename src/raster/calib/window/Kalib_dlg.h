#pragma once
// "Kalibracja": the tool window shown while raster calibration (tool mode
// 17) is armed. Its end button is the only way to finish a calibration.
#include "ui/panels/ToolWindow.h"

class TSpeedButton;

class TKalibPanelDlg : public TToolWindow {
    Q_OBJECT
public:
    explicit TKalibPanelDlg(QWidget* parent = nullptr);

    TSpeedButton* CuntinueBtn = nullptr;
    TSpeedButton* EndBtn = nullptr;
    // 1 offers the fitting between grid crossings ("Wpasowanie").
    int TypTransformacji = 0;

    void CuntinueBtnClick();
    void EndBtnClick();
};

// The program's panel, created on first use.
TKalibPanelDlg& KalibPanel();
void FreeKalibPanel();
