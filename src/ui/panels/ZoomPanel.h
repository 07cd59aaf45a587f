#pragma once
// The zoom panel: a small tool window above the main window that changes
// the view (zoom in and out by two, natural size, all objects, the previous
// view, a dragged rectangle) and keeps up to 50 named views in memory.
#include "ui/panels/ToolWindow.h"
#include <array>

class TSpeedButton;

class TZoomPanelDlg : public TToolWindow {
    Q_OBJECT
public:
    static constexpr int MaxViews = 50;

    explicit TZoomPanelDlg(QWidget* parent = nullptr);

    TSpeedButton* ZoomOutBtn = nullptr;
    TSpeedButton* ZoomInBtn = nullptr;
    TSpeedButton* ZoomWndBtn = nullptr;
    TSpeedButton* Zoom1Btn = nullptr;
    TSpeedButton* ZoomObjectsBtn = nullptr;
    TSpeedButton* PrevZoomBtn = nullptr;

    struct TView {
        QString Name;
        double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
    };

    // Presses the main window's zoom button and arms the rectangle pick.
    void FormActivate();
    void ZoomToRectangle(double MinX, double MinY, double MaxX, double MaxY);
    void ZoomInBtnClick();
    void ZoomOutBtnClick();
    void Zoom1BtnClick();
    void ZoomObjectsBtnClick();
    void PrevZoomBtnClick();

    // Asks a name and keeps the current window under it; a view beyond the
    // fiftieth is refused with a message.
    void DefineView();
    // Shows view nr; a negative nr offers the views to choose from (the only
    // one is taken without asking). A number without a defined view does
    // nothing.
    void GotoView(int nr);
    void ClearViews();
    int ViewCount() const { return ViewsCntr; }
    const TView& View(int Index) const { return ViewsTab.at(std::size_t(Index)); }

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::array<TView, MaxViews + 1> ViewsTab;
    int ViewsCntr = 0;
};

// The panel of the main window, created on first use; nullptr when the main
// window has none yet.
TZoomPanelDlg* ZoomPanelDlg(bool Create = true);
void FreeZoomPanel();
