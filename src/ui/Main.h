#pragma once
// The program's main window: bars, status bar, the drawing surface Paper on
// which the whole map is drawn through MapViewport, the catalogue and point
// tables, and the operations every command uses to make its change
// visible (ValidateObjects, ValidateLayers, ValidateLines, SthSelected).
//
// Its components are public: the tools and commands read and set them
// directly (Paper, the tool and snap buttons, the hint and zoom panels, the
// boxes of the layer panel, the point table).
#include "ui/MapWindow.h"
#include "ui/buttons/SpeedButton.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QAction;
class QButtonGroup;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QToolBar;
class QtUserPrompt;
class T_Viewport;
class TMapDlg;
class TMPasteDlg;
class TPrintDlg;
class TMRUManager;
class TMenuTree;

class TMainForm : public TMapWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // --- Components ---------------------------------------------------
    QMenu* FileMenu = nullptr;
    QAction* OpenItem = nullptr;
    QAction* ExitItem = nullptr;
    // The hidden Edit menu's items that follow the selection and undo.
    QAction* UndoMnItem = nullptr;
    QAction* EditMnItem = nullptr;
    QAction* CopyMnItem = nullptr;
    QAction* CutMnItem = nullptr;
    QAction* DelMnItem = nullptr;

    QAction* EdycjaPopupMN = nullptr;
    QAction* KasujPopupMN = nullptr;
    QAction* InfoPopupMN = nullptr;
    QAction* UstawPopupMn = nullptr;
    QAction* PrzeniesPopupMN = nullptr;
    QAction* SeparatorPopupMN = nullptr;
    QAction* Pokawszystko1 = nullptr;
    QAction* Przerysuj1 = nullptr;

    QToolBar* SpeedPanel = nullptr;
    TSpeedButton* ExitBtn = nullptr;
    TSpeedButton* OpenBtn = nullptr;
    TSpeedButton* EditBtn = nullptr;
    TSpeedButton* ChangeLayerBtn = nullptr;
    TSpeedButton* DeleteBtn = nullptr;
    TSpeedButton* GroupBtn = nullptr;
    TSpeedButton* UnGroupBtn = nullptr;
    TSpeedButton* UndoButton = nullptr;
    TSpeedButton* ZoomAllObjectsBtn = nullptr;
    TSpeedButton* RefreshBtn = nullptr;
    TSpeedButton* InfoBtn = nullptr;
    TSpeedButton* GridBtn = nullptr;
    TSpeedButton* Grid65Btn = nullptr;
    TSpeedButton* FreeNumberBtn = nullptr;
    TSpeedButton* RedoButton = nullptr;

    QToolBar* LayerPanel = nullptr;
    TSpeedButton* HideRasterBtn = nullptr;
    TSpeedButton* ShowNodesBtn = nullptr;

    TSpeedButton* Spinner = nullptr;

    QLabel* ModifiedPanel = nullptr;
    QProgressBar* ProgressBar = nullptr;

    QWidget* ScrollBox1 = nullptr;
    TSpeedButton* MoverBtn = nullptr;


    // Paper pixel of the last mouse-down, the origin of the distance in the
    // status bar; until the first press it follows the mouse.
    QPoint PointClick;
    bool WithoutClick = true;

    // The command-line parameters the start looks at (the process's own by
    // default).
    QStringList CommandLine;
    // True from the show until the map named on the command line has been
    // opened or refused: the open waits for the window to be on the screen.
    bool CommandLineOpenPending() const { return commandLineOpenPending_; }

    // --- Operations other parts call ------------------------------------
    void ValidateObjects() override;
    void DrawBorder(T_Viewport& Viewport);
    void UnselectObjects() override;
    void SthSelected(bool sel) override;
    void OnProgress(int PercentProgress);
    bool OtherVisible(unsigned LayerNumber) const;
    void SetSnapLevel(bool levelp, bool levell) override;
    void ValidateLayers(bool CleanList) override;
    void ValidateLines() override;
    static QString ExtractLayerText(const QString& w);
    QString ActiveLayerName() const;
    // True when the file became the open map.
    bool OpenMap(const QString& fname, bool NewMap);
    // "Zmodyfikowany" in ModifiedPanel while the map has unsaved changes,
    // empty otherwise.
    void UpdateModifiedPanel() override;

    // --- File commands (MainFile.cpp) -------------------------------------
    TMRUManager* MRUManager = nullptr;
    TMapDlg* MapDlg = nullptr;
    TMPasteDlg* MPasteDlg = nullptr;
    TPrintDlg* PrintDlg = nullptr;
    TPrintDlg& PrintDialog();
    // Created on first use and kept.
    TMapDlg& MapDialog();
    TMPasteDlg& MPasteDialog();
    void NewItemClick();
    void SaveAsClick();
    void Tervanda31Click();
    void InsetItemClick();
    void PrintItemClick();
    void PrinterSetupItemClick();
    void Ustawieniadrukarki21Click();
    void MRUManagerClick(const QString& RecentName);
    void MRUFileList1MRUItemClick(const QString& AFilename);
    void NewProtoItemClick();
    void Usumap1Click();
    void CopyMnItemClick();
    void CutMnItemClick();
    void PasteMnItemClick();
    void AttribItemClick();
    // Aims the symbol and line tables at the family's tables for the map's
    // scale and reloads both catalogues.
    void OpenSymbolTables(int TabelaSymboli) override;

    // Keys and the wheel; tool panels forward theirs here.
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;
    void FormMouseWheel(Qt::KeyboardModifiers Shift, int WheelDelta, QPoint MousePos, bool& Handled) override;

    // --- Handlers -------------------------------------------------------
    void FormShow();
    void FormResize() override;
    bool FormCloseQuery();
    void AppIdle();
    void OpenItemClick();
    // Saves the map (asking for a name when it has none); true when saved.
    bool SaveItemClick();
    void ExitItemClick();
    void ArrowBtnClick() override;
    void RefreshBtnClick();
    void ZoomAllObjectsBtnClick();
    void GridBtnClick();
    void FreeNumberBtnClick();
    void SpinnerClick();
    void PaperMouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y);
    void PaperMouseMove(TShiftState Shift, int X, int Y);
    void PaperMouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y);
    void MouseLeave();
    void LayerComboChange();
    // Sender: the colour box that changed (ColorCb when none is given).
    void ColorCbChange(QComboBox* Sender = nullptr) override;
    void LineCbChange();
    // The line style chosen in the line-type picker.
    void PickCodeBtnClick();
    void WidthCbChange();
    void InfoBtnClick();
    void UstawPopupMnClick();

    // --- Command structure: menus, bars, tools (ui/Menus.cpp) -------------
    TMenuTree* Menus = nullptr;
    QMenu* CustomMenuPopup = nullptr;
    QMenu* PopupMLine = nullptr;
    TSpeedButton* NewBtn = nullptr;
    TSpeedButton* PrintBtn = nullptr;
    TSpeedButton* EnvBtn = nullptr;
    TSpeedButton* LayerBtn = nullptr;
    TSpeedButton* MarkBtn = nullptr;
    TSpeedButton* MeasBtn = nullptr;
    TSpeedButton* CalcBtn = nullptr;
    TSpeedButton* PanBtn = nullptr;
    TSpeedButton* PickCodeBtn = nullptr;
    TSpeedButton* KodBtn = nullptr;
    QButtonGroup* ToolButtons = nullptr;
    // Set by the remove-button command of the custom panel.
    bool RemoveButtonMode = false;
    // An item of the menu tree by name (nullptr for an unknown name).
    QAction* MenuItem(const QString& Name) const;
    // Puts one button of the left bar's group down.
    void PressToolButton(TSpeedButton* Button) override;
    void UndoButtonClick();
    void EditBtnClick() override;
    void DeleteBtnClick();
    void GroupBtnClick();
    void UnGroupBtnClick();
    void MarkBtnClick();
    void ZoomBtnClick();
    void MeasBtnClick();
    void CalcBtnClick();
    void PanBtnClick();
    void LayerBtnClick();
    void EnvBtnClick();
    void SelectAllMnItemClick();
    void SelectNextBtnClick();
    void MoverBtnClick();
    void KodBtnClick();
    void SnapBtnClick();
    void Dodajprzycisk1Click();
    void Usuprzycisk1Click();
    void ZoomItemClick();
    void Zblienie1Click();
    void Wskanik1Click();
    void PopupMLinePopup();

    // Sets the Paper cursor by number (ui/picking/Cursors.h).
    void SetPaperCursor(int Number) override;
    int PaperCursor() const override { return paperCursor_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateComponents();
    void CreateMenus();
    void CreateBars();
    void CreateCommandBars();
    void CreateStatusBar();
    void CreateFileCommands();
    // Asks before a modified map is dropped; false when the user cancels
    // or the save asked for did not happen.
    bool ConfirmDropMap();
    void InstallHooks();
    void RemoveHooks();
    void SetGroup2Down(TSpeedButton* Button, bool Down);
    void ShowPopupAt(int X, int Y);

    struct TKeyChain {
        const QEvent* Event = nullptr;
        quint64 Timestamp = 0;
        QPointer<QObject> Last;
    };
    TKeyChain keyChain_;
    // The tool button down now and the one before it.
    QPointer<QAbstractButton> toolNow_;
    QPointer<QAbstractButton> toolBefore_;
    std::unique_ptr<QtUserPrompt> prompt_;
    bool shown_ = false;
    bool closed_ = false;
    bool commandLineOpenPending_ = false;
    // Since the progress bar was shown or last painted.
    QElapsedTimer progressPainted_;
    int busyDepth_ = 0;
    int paperCursor_ = -2;
};

