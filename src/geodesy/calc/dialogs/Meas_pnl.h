#pragma once
// "Pomiary na mapie": the tool window of the measuring tools. It stays on
// top of the main window, keeps its place in the user's settings and hands
// keys and the wheel to the main window.
#include <QWidget>

class QMenu;
class TSpeedButton;

class TMeasPanel : public QWidget {
    Q_OBJECT
public:
    explicit TMeasPanel(QWidget* parent = nullptr);
    ~TMeasPanel() override;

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
TMeasPanel& MeasPanel();
void FreeMeasPanel();
