#pragma once
// "Pomiary na mapie": the tool window of the measuring tools. It stays on
// top of the main window, keeps its place in the user's settings and hands
// keys and the wheel to the main window.
#include "ui/panels/ToolWindow.h"

class QMenu;
class TSpeedButton;

class TMeasPanel : public TToolWindow {
    Q_OBJECT
public:
    explicit TMeasPanel(QWidget* parent = nullptr);

    TSpeedButton* XYBtn = nullptr;
    TSpeedButton* OdlBtn = nullptr;
    TSpeedButton* RzutBtn = nullptr;
    TSpeedButton* RzutMiarBtn = nullptr;
    TSpeedButton* PoleBtn = nullptr;
    TSpeedButton* PrzecPrBtn = nullptr;
    TSpeedButton* Rzut1Btn = nullptr;
    TSpeedButton* KatBtn = nullptr;
    TSpeedButton* SBPodzialPkt = nullptr;
    TSpeedButton* SBPodzial = nullptr;
    QMenu* DistPopupMenu = nullptr;

    void XYBtnClick();
    void OdlBtnClick();
    void RzutBtnClick(bool WithMeasures);
    void PoleBtnClick();
    void PrzecPrBtnClick();
    void Rzut1BtnClick();
    void SBKatClick();
    void SBPodzialClick(bool FromPoint);
    void Odlegozwstawianiemczowki1Click();
    void Wpas3p();

protected:
    void showEvent(QShowEvent* event) override;
};

// The program's panel, created on first use.
TMeasPanel& MeasPanel();
void FreeMeasPanel();
