#pragma once
// "Pomiary z terenu": the tool window with a button for each field-survey
// calculation. It stays on top of the main window, keeps its place in the
// user's settings and hands keys and the wheel to the main window, so the
// map can be zoomed and panned while it has the focus.
#include <QWidget>

class TSpeedButton;

class TCalcPanel : public QWidget {
    Q_OBJECT
public:
    explicit TCalcPanel(QWidget* parent = nullptr);
    ~TCalcPanel() override;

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

    // Where the panel opens: where the user left it in an earlier run,
    // else beside the main window's tool bar.
    void PlaceWindow();
    void StorePlace() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool placed_ = false;
};

// The program's panel, created on first use.
TCalcPanel& CalcPanel();
void FreeCalcPanel();
