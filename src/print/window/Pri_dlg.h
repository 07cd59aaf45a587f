#pragma once
// The print dialog "Drukowanie": the print buttons and options on the
// right, the live preview in the client area. The main window makes it on
// first use, keeps it and shows it modally; what the dialog needs of the
// main window reaches it through TPrintDlgServices, since printing sits
// below the window.
#include "print/PrintPreview.h"
#include "print/PrintViews.h"

#include <QDialog>
#include <QPoint>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;
class T_Node;
class T_Viewport;


struct TPrintDlgServices {
    // The common set-up of the program's dialogs (texts, Enter).
    std::function<void(QWidget* Form)> PrepareDialog;
    // The main window's map border on a viewport.
    std::function<void(T_Viewport& Viewport)> DrawBorder;
    // The main window's grid and sheet-grid buttons.
    std::function<bool()> GridBtnDown;
    std::function<bool()> Grid65BtnDown;
    // The options dialog; true for OK.
    std::function<bool()> EnvDialog;
    // An object just added to the map: show it on the map window.
    std::function<void(T_Node& Node)> ShowOnMap;
    // The pan cursor while dragging the preview (cursor 9 of the set).
    std::function<QCursor()> PanCursor;
};

class TPrintDlg : public QDialog {
    Q_OBJECT
public:
    TPrintDlg(QWidget* Owner, TPrintDlgServices Services);
    ~TPrintDlg() override;

    // Components, by their names.
    QPushButton* PrintBtn = nullptr;
    QPushButton* RasterBtn = nullptr; // "&Druk rastrowy"
    QToolButton* SBPrintSafe = nullptr;
    QPushButton* PdfBtn = nullptr;    // "Druk do &PDF"
    QPushButton* CloseBtn = nullptr;
    QToolButton* SetupBtn = nullptr;
    QToolButton* EnvBtn = nullptr;
    QLineEdit* XEd = nullptr;
    QLineEdit* YEd = nullptr;
    QLineEdit* RotationEd = nullptr;
    QRadioButton* DefaultScaleRB = nullptr;
    QRadioButton* CustomScaleRB = nullptr;
    QLineEdit* CustomScaleEd = nullptr;
    QRadioButton* PageRB = nullptr;
    QRadioButton* MapRB = nullptr;
    QCheckBox* NumbersCB = nullptr;
    QCheckBox* PathCB = nullptr;
    QCheckBox* GridCB = nullptr;
    QCheckBox* Grid65CB = nullptr;
    QCheckBox* CornersCB = nullptr;
    QCheckBox* Mono = nullptr;
    QToolButton* ZoomInSB = nullptr;
    QToolButton* ZoomOutSB = nullptr;
    QToolButton* ZoomAllSB = nullptr;
    QToolButton* Zoom111 = nullptr;
    QToolButton* Spinner = nullptr;
    QLabel* HintLabel = nullptr;
    QWidget* PrintImg = nullptr;
    QMenu* PopupMenu = nullptr;
    QMenu* FormPopup = nullptr;
    QAction* Wlewo1 = nullptr;
    QAction* PrzesuwLewo1 = nullptr;
    QAction* PrzesuwLewo2 = nullptr;
    QAction* PrzesuwLewo3 = nullptr;
    QAction* Pokawsprzdneprostokta1 = nullptr;
    QAction* Wstawramkzasigunamap1 = nullptr;
    QAction* Drukrastrowy2 = nullptr;

    TPrintPreview& Preview() { return *preview_; }
    TPrintOptions& Options() { return options_; }
    int SpinnerTag = 0;

    // Handlers.
    void PrintBtnClick();
    void PrintPage(int PrintType);
    void PrintPageGrid(int PrintType);
    void MonoClick();
    void SetupBtnClick();
    void EnvBtnClick();
    void ScaleChanged();
    void RotationEdExit();
    void GridCBClick();
    void RedrawPreview();
    void XEdExit();
    void YEdExit();
    void MapRBClick();
    void PageRBClick();
    void NumbersCBClick();
    void ZoomInSBClick();
    void ZoomOutSBClick();
    void ZoomAllSBClick();
    void Zoom111Click();
    void SpinnerClick();
    void SpinnerMouseDown(int X, int Y);
    void SpinnerMouseUp();
    void PanItem(int Tag);
    void Pokawsprzdneprostokta1Click();
    void Wstawramkzasigunamap1Click();
    void FormShow();
    void FormClose();

    // The preview's mouse, in image pixels.
    void PrintImgMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, QPoint P);
    void PrintImgMouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, QPoint P);
    void PrintImgMouseUp(Qt::MouseButton Button, QPoint P);
    void PrintImgMouseLeave();
    void PrintImgWheel(int WheelDelta, QPoint P);
    void PrintImgResize(QSize Size);

    // The pan in progress.
    bool DrawingPan = false;
    QPoint Origin, MovePt, Vector;

    // Print views and the raster print types (PrintDlgViews.cpp).
    QAction* DefineViewItem = nullptr;  // "Definiuj &Widok"
    QAction* RestoreViewItem = nullptr; // "&Przywróć widok"
    QAction* SaveViewsItem = nullptr;   // "Zapis widoków po pliku"
    QAction* LoadViewsItem = nullptr;   // "Odczyt widoków z pliku"
    TPrintViews& Views() { return views_; }
    void DefineView();
    // -1: the only view, or the one the user chooses.
    void RestoreView(int Index);
    // The views file; no views, no file. False when it was not written.
    bool SaveView(const QString& FileName, QString* Error = nullptr);
    void SaveViewsClick();
    void LoadViews();
    // "&Druk rastrowy", the "bezpieczny" raster print and "Druk do &PDF".
    void Drukrastrowy1Click(int PrintType);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void ReadOptions();
    void WriteOrigin();
    void EnableScaleEdit();
    void PaintPreview();
    TPrintDlgServices services_;
    TPrintOptions options_;
    std::unique_ptr<TPrintPreview> preview_;
    QString lastX_, lastY_;
    QTimer* spinTimer_ = nullptr;
    bool inMove_ = false;
    QCursor oldCursor_;
    // Print views and the raster print types.
    void InstallViewsAndRaster();
    void RemoveViewsHook();
    TPrintViews views_;
};
