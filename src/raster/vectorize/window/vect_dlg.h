#pragma once
// "Poprawianie linii": the tool window of the vectorised-line corrections.
// Each button shows its prompt and arms a pick service with one of the
// tools of VectTools.h; the bar sets the tolerance the tools work with.
#include "ui/panels/ToolWindow.h"

#include <vector>

class QAction;
class QLabel;
class QMenu;
class QSlider;
class TSpeedButton;

class TVectPanel : public TToolWindow {
    Q_OBJECT
public:
    explicit TVectPanel(QWidget* parent = nullptr);

    TSpeedButton* SBDelVertex = nullptr;
    QMenu* DelVertexPopup = nullptr;
    QAction* Usuwierzchoekzwszystkichliniipodspodem1 = nullptr;
    TSpeedButton* SBDelBok = nullptr;
    TSpeedButton* SBDelLine = nullptr;
    TSpeedButton* SBConnectLines = nullptr;
    TSpeedButton* SbDelBokConnect = nullptr;
    TSpeedButton* SBInsertVertex = nullptr;
    TSpeedButton* SBConnectCloseLines = nullptr;
    TSpeedButton* SbCloseLine = nullptr;
    TSpeedButton* SbGeneralizacja = nullptr;
    TSpeedButton* SBUsunKrotkie = nullptr;
    TSpeedButton* SbBudynek = nullptr;
    TSpeedButton* SbMakeLine = nullptr;
    TSpeedButton* SBDelVertex1 = nullptr;
    TSpeedButton* SBInsertVertexSplit = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    QSlider* Tolerancja = nullptr;
    QLabel* TolLabel = nullptr;

    // The fifteen tool buttons in the panel's order (the sixteenth tool
    // is the first button's popup item).
    std::vector<TSpeedButton*> ToolButtons() const;

    void TolerancjaChange();
    void MoveVertexBtnClick();
    void FormActivate();

protected:
    void showEvent(QShowEvent* event) override;
};

// The program's panel, made on first use and kept.
TVectPanel& VectPanel();
void FreeVectPanel();
