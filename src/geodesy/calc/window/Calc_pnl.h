#pragma once
// "Pomiary z terenu": the tool window with a button for each field-survey
// calculation. It stays on top of the main window, keeps its place in the
// user's settings and hands keys and the wheel to the main window, so the
// map can be zoomed and panned while it has the focus.
#include "ui/panels/ToolWindow.h"

class TSpeedButton;

class TCalcPanel : public TToolWindow {
    Q_OBJECT
public:
    explicit TCalcPanel(QWidget* parent = nullptr);

    TSpeedButton* WckBtn = nullptr;
    TSpeedButton* BiegunowaBtn = nullptr;
    TSpeedButton* WclBtn = nullptr;
    TSpeedButton* PoligonBtn = nullptr;
    TSpeedButton* DomiaryBnt = nullptr;

    void DomiaryBntClick();
    void BiegunowaBtnClick();
    void WclBtnClick();
    void WckBtnClick();
    void PoligonBtnClick();
};

// The program's panel, created on first use.
TCalcPanel& CalcPanel();
void FreeCalcPanel();
