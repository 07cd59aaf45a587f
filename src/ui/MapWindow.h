#pragma once
// What the rooms of the window see of the main window: the drawing surface
// and its redraw, the hint, status and zoom panels, the layer panel's boxes
// (active layer, colour, line style, width), the snap buttons, the tool bar
// and the custom panel, the catalogue and point tables, and the operations
// that make a change visible. The frame (TMainForm, ui/Main.h) implements
// it; a room includes this header and never the frame, so that a change to
// the frame recompiles the frame alone and a tool reaches no more of the
// window than is listed here.
#include "document/tables/PointTable.h"
#include "ui/Paper.h"

#include <QMainWindow>
#include <QString>
#include <array>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QMenu;
class QToolBar;
class TSpeedButton;

// A catalogue table: its folder and its file name ("SK1_500.DB").
struct TTableLocation {
    QString DatabaseName;
    QString TableName;
    QString Path() const;
};

// Mouse routines of one tool mode. X and Y are Paper pixels (column, row).
struct TToolRoutines {
    std::function<void(int X, int Y, Qt::MouseButton Button, TShiftState Shift)> MouseDown;
    std::function<void(int X, int Y, TShiftState Shift)> MouseMove;
    std::function<void(int X, int Y, Qt::MouseButton Button)> MouseUp;
    std::function<void()> MouseLeave;
};
// Tool modes 0 to 26 have routines; a higher mode has none.
constexpr int ToolModeCount = 27;
// The routines per mode; each tool fills its own entry when it is built.
std::array<TToolRoutines, ToolModeCount>& ToolRoutines();

class TMapWindow : public QMainWindow {
public:
    using QMainWindow::QMainWindow;

    // The drawing surface: its update() shows the picture drawn.
    TPaper* Paper = nullptr;
    QLabel* StatusPanel = nullptr;
    QLabel* HintPanel = nullptr;
    QLabel* ZoomPanel = nullptr;

    // The layer panel: the active layer, colour, line style and width.
    QComboBox* LayerCombo = nullptr;
    QComboBox* ColorCb = nullptr;
    QComboBox* LineCb = nullptr;
    QComboBox* WidthCb = nullptr;
    TSpeedButton* SnapBtn = nullptr;
    TSpeedButton* SnapLineBtn = nullptr;
    TSpeedButton* SnapGridBtn = nullptr;
    TSpeedButton* SnapIntersectionBtn = nullptr;
    TSpeedButton* LockLinesBtn = nullptr;

    // The left bar of tools and the custom panel of K-1 code buttons.
    QToolBar* ToolBar = nullptr;
    TSpeedButton* ArrowBtn = nullptr;
    TSpeedButton* ZoomBtn = nullptr;
    TSpeedButton* SelectNextBtn = nullptr;
    QToolBar* CustomPanel = nullptr;
    std::vector<TSpeedButton*> CustomButtons;

    QMenu* MainPopupMenu = nullptr;
    // The map's popup menu: MainPopupMenu, or nothing after a drag.
    QMenu* PopupMenu = nullptr;

    // Catalogue tables (folders set at creation) and the point table shared
    // with Zentrix (folder set at run time).
    TTableLocation SymbolTb;
    TTableLocation LineTb;
    T_Point_Table GetPointTb;

    // Redraws the map into the surface.
    virtual void ValidateObjects() = 0;
    virtual void ValidateLayers(bool CleanList) = 0;
    virtual void ValidateLines() = 0;
    virtual void SthSelected(bool sel) = 0;
    virtual void UnselectObjects() = 0;
    virtual void UpdateModifiedPanel() = 0;
    virtual void SetSnapLevel(bool levelp, bool levell) = 0;
    // Sets the surface's cursor by number (ui/picking/Cursors.h).
    virtual void SetPaperCursor(int Number) = 0;
    virtual int PaperCursor() const = 0;
    virtual void FormResize() = 0;
    // Puts one button of the left bar's group down.
    virtual void PressToolButton(TSpeedButton* Button) = 0;
    virtual void ArrowBtnClick() = 0;
    virtual void EditBtnClick() = 0;
    // Sender: the colour box that changed (ColorCb when none is given).
    virtual void ColorCbChange(QComboBox* Sender = nullptr) = 0;
    // Aims the symbol and line tables at the family's tables for the map's
    // scale and reloads both catalogues.
    virtual void OpenSymbolTables(int TabelaSymboli) = 0;
    // Keys and the wheel; tool panels forward theirs here.
    virtual void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) = 0;
    virtual void FormMouseWheel(Qt::KeyboardModifiers Shift, int WheelDelta, QPoint MousePos, bool& Handled) = 0;
};

// The program's only main window while it exists.
extern TMapWindow* MainForm;
