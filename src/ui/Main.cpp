#include "ui/Main.h"
#include "ui/commands/TopologyCommands.h"

#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/IniLang.h"
#include "document/Settings.h"
#include "document/objects/Tline.h"
#include "document/objects/Tnode.h"
#include "document/Tobjlist.h"
#include "document/Utils.h"
#include "document/render/CanvasWatch.h"
#include "document/render/Hersh.h"
#include "document/render/View.h"
#include "formats/recode/window/RecodeDlg.h"
#include "formats/recode/window/RecodeParamsDlg.h"
#include "geodesy/calc/window/FieldCalcTools.h"
#include "geodesy/tin/TerrainMap.h"
#include "geodesy/tin/Trian.h"
#include "geodesy/sheets/window/Dlgmapgr.h"
#include "platform/UserPrompt.h"
#include "ui/AutosaveTimer.h"
#include "ui/picking/Cursors.h"
#include "ui/panels/CustomToolbar.h"
#include "ui/FormTranslate.h"
#include "ui/tables/K1.h"
#include "ui/SwatchBoxes.h"
#include "ui/tools/LineTool.h"
#include "ui/tools/LineTools.h"
#include "ui/dialogs/LineTypesDlg.h"
#include "ui/Menus.h"
#include "ui/tables/PointTableDir.h"
#include "ui/tools/Pointer.h"
#include "ui/commands/CalcCommands.h"
#include "raster/calib/window/MCalib.h"
#include "raster/vectorize/RouterLibrary.h"
#include "ui/commands/RasterCommands.h"
#include "ui/commands/ContourCommands.h"
#include "ui/commands/MapCommands.h"
#include "ui/commands/PointsCommands.h"
#include "ui/tools/SymbolTools.h"
#include "ui/tools/TextTools.h"
#include "ui/QtUserPrompt.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/dialogs/SymbolTypesDlg.h"
#include "ui/picking/PickServices.h"
#include "ui/WindowHelpers.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <cmath>
#include <exception>

namespace {

// A progress bar is painted this long after it is shown and then at most
// this often: ten times a second follows the work as well as every percent
// does, and each painting waits for the display (see OnProgress).
constexpr qint64 kProgressPaintEveryMs = 100;

// The client area below the bars: Paper follows its size unless a drag has
// taken Paper along; a resize tells the window.
class TScrollBox : public QWidget {
public:
    TScrollBox(TMainForm* form, QWidget* parent) : QWidget(parent), form_(form)
    {
        setObjectName(QStringLiteral("ScrollBox1"));
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        form_->FormResize();
    }

private:
    TMainForm* form_;
};

// The status panel with the hint panel lying over it: both take the whole
// area, so showing the hint needs no new layout before it is painted.
class TStatusArea : public QWidget {
public:
    explicit TStatusArea(QWidget* parent) : QWidget(parent) {}

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            w->setGeometry(rect());
    }
};

TSpeedButton* AddButton(QToolBar* bar, const char* name, const QString& hint, const QIcon& icon,
                        const QString& text = QString())
{
    TSpeedButton* b = NewSpeedButton(bar, name, hint, icon, text);
    bar->addWidget(b);
    return b;
}

// A button that exists for its state or its enabling but is not shown.
void HideInBar(QToolBar* bar, QWidget* w)
{
    for (QAction* a : bar->actions()) {
        if (bar->widgetForAction(a) == w)
            a->setVisible(false);
    }
}

// Waits until the window is on the screen: the windowing system shows it a
// moment after it was asked to. Only painting runs meanwhile, no input and
// no macro.
void ShowWindowNow(QWidget& Window)
{
    QElapsedTimer waited;
    waited.start();
    const QEventLoop::ProcessEventsFlags paintOnly =
        QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers;
    while (Window.isVisible() && Window.windowHandle() && !Window.windowHandle()->isExposed()
           && waited.elapsed() < 2000)
        QApplication::processEvents(paintOnly, 20);
    QApplication::processEvents(paintOnly);
}

QLabel* Panel(const char* name, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

TMainForm::TMainForm(QWidget* parent) : TMapWindow(parent)
{
    MainForm = this;
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Tervanda"));
    // A map named relative to the folder the program was started in is
    // made absolute at once: the current folder follows the point table's
    // later, and saves, autosave and the recent list must name this file.
    for (const QString& arg : QCoreApplication::arguments().mid(1))
        CommandLine << QFileInfo(arg).absoluteFilePath();
    prompt_ = std::make_unique<QtUserPrompt>(this);
    CreateComponents();
    CreateFileCommands();

    // Creation, in the program's order.
    TranslateForm(static_cast<QWidget*>(this));
    SplitHints(this);
    SymbolTb = {ExeDirectory() + QStringLiteral("/SYMBOLE"), QStringLiteral("SK1_500.DB")};
    LineTb = {ExeDirectory() + QStringLiteral("/LINIE"), QStringLiteral("LK1.DB")};
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &TMainForm::AppIdle);
    Paper->NewBitmap(Paper->width(), Paper->height());
    if (MapViewport)
        MapViewport->Canvas = &Paper->Canvas;
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    setFont(font);
    // Without the font file the texts meant for it fall back to screen fonts.
    LoadVectFont();
    LoadScreenCursors();
    WithoutClick = true;
    InstallHooks();
    qApp->installEventFilter(this);
    // Copies the modified map every few minutes, as the options ask.
    new TAutosaveTimer(this);
}

TMainForm::~TMainForm()
{
    qApp->removeEventFilter(this);
    RemoveHooks();
    FreeSmallDialogs();
    FreeK1Dlg();
    ResetCustomToolbar();
    FreeMapDialogs();
    FreeCalcDialogs();
    FreeTopologyDialogs();
    FreeRasterDialogs();
    FreeSectionDialogs();
    FreePointsDialogs();
    FreeRecodeDlg();
    FreeRecodeParamsDlg();
    ResetTextTools();
    ResetSymbolTools();
    FreeSymbolTypesDlg();
    FreeLineTypesDlg();
    FreeLineTools();
    // The picks' callbacks hold the window's dialogs (the paste placement).
    ResetPickServices();
    if (MapViewport && MapViewport->Canvas == &Paper->Canvas)
        MapViewport->Canvas = nullptr;
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::CreateComponents()
{
    CreateMenus();
    CreateBars();
    CreateStatusBar();

    ScrollBox1 = new TScrollBox(this, this);
    ScrollBox1->setAutoFillBackground(true);
    QPalette pal = ScrollBox1->palette();
    pal.setColor(QPalette::Window, Qt::white);
    ScrollBox1->setPalette(pal);
    setCentralWidget(ScrollBox1);
    Paper = new TPaper(ScrollBox1);
    Paper->OnMouseDown = [this](Qt::MouseButton b, TShiftState s, int x, int y) { PaperMouseDown(b, s, x, y); };
    Paper->OnMouseMove = [this](TShiftState s, int x, int y) { PaperMouseMove(s, x, y); };
    Paper->OnMouseUp = [this](Qt::MouseButton b, TShiftState s, int x, int y) {
        PaperMouseUp(b, s, x, y);
        // A drag that moved objects changed the map.
        UpdateModifiedPanel();
    };
    Paper->OnMouseLeave = [this] { MouseLeave(); };
    Paper->OnScreenChange = [this] { FormResize(); };

    SelectNextBtn = NewSpeedButton(ScrollBox1, "SelectNextBtn", QStringLiteral("Szukaj głębiej"), QIcon(),
                                   QStringLiteral("?"));
    SelectNextBtn->setGeometry(0, 0, 24, 24);
    SelectNextBtn->hide();
    MoverBtn = NewSpeedButton(ScrollBox1, "MoverBtn", QStringLiteral("Przesuwanie zaznaczonego elementu"), QIcon(),
                              QStringLiteral("+"));
    MoverBtn->setGeometry(0, 24, 25, 25);
    MoverBtn->OnMouseDown = [this](int x, int y) { SetArrowButtonTag(MoverBtn, x, y); };
    MoverBtn->hide();
    CreateCommandBars();
}

void TMainForm::CreateMenus()
{
    // The whole tree, popup menus included, comes from the menu table.
    Menus = new TMenuTree(*this);
}

void TMainForm::CreateBars()
{
    QStyle* st = style();
    SpeedPanel = new QToolBar(QStringLiteral("SpeedPanel"), this);
    SpeedPanel->setObjectName(QStringLiteral("SpeedPanel"));
    SpeedPanel->setMovable(false);
    SpeedPanel->setFixedHeight(38);
    addToolBar(Qt::TopToolBarArea, SpeedPanel);
    ExitBtn = AddButton(SpeedPanel, "ExitBtn", QStringLiteral("Wyjście"), st->standardIcon(QStyle::SP_DialogCloseButton));
    OpenBtn = AddButton(SpeedPanel, "OpenBtn", QStringLiteral("Otwórz mapę"), st->standardIcon(QStyle::SP_DialogOpenButton));
    EditBtn = AddButton(SpeedPanel, "EditBtn", QStringLiteral("Edycja obiektu"), QIcon(), QStringLiteral("E"));
    ChangeLayerBtn = AddButton(SpeedPanel, "ChangeLayerBtn", QStringLiteral("Zmiana warstwy"), QIcon(), QStringLiteral("W"));
    DeleteBtn = AddButton(SpeedPanel, "DeleteBtn", QStringLiteral("Skasuj obiekt"), st->standardIcon(QStyle::SP_TrashIcon));
    GroupBtn = AddButton(SpeedPanel, "GroupBtn", QStringLiteral("Grupowanie obiektów"), QIcon(), QStringLiteral("G"));
    UnGroupBtn = AddButton(SpeedPanel, "UnGroupBtn", QStringLiteral("Rozgrupowanie obiektów"), QIcon(), QStringLiteral("R"));
    UndoButton = AddButton(SpeedPanel, "UndoButton", QStringLiteral("Cofnij|Odwołuje ostatnią operację"), st->standardIcon(QStyle::SP_ArrowBack));
    ZoomAllObjectsBtn = AddButton(SpeedPanel, "ZoomAllObjectsBtn", QStringLiteral("Pokaż wszystko|Pokazuje całą mapę na ekranie"),
                                  st->standardIcon(QStyle::SP_TitleBarMaxButton));
    RefreshBtn = AddButton(SpeedPanel, "RefreshBtn", QStringLiteral("Przerysuj|Odświeża rysunek"), st->standardIcon(QStyle::SP_BrowserReload));
    LayerCombo = new QComboBox(SpeedPanel);
    LayerCombo->setObjectName(QStringLiteral("LayerCombo"));
    SetHint(LayerCombo, QStringLiteral("Aktywna warstwa"));
    SpeedPanel->addWidget(LayerCombo);
    connect(LayerCombo, &QComboBox::activated, this, [this] { LayerComboChange(); });
    InfoBtn = AddButton(SpeedPanel, "InfoBtn", QStringLiteral("Info o warstwie"), st->standardIcon(QStyle::SP_MessageBoxInformation));
    GridBtn = AddButton(SpeedPanel, "GridBtn", QStringLiteral("Siatka"), QIcon(), QStringLiteral("#"));
    Grid65Btn = AddButton(SpeedPanel, "Grid65Btn", QStringLiteral("Siatka sekcji 65"), QIcon(), QStringLiteral("65"));
    FreeNumberBtn = AddButton(SpeedPanel, "FreeNumberBtn", QStringLiteral("Pokaż numery"), QIcon(), QStringLiteral("12"));
    for (TSpeedButton* b : {GridBtn, Grid65Btn, FreeNumberBtn})
        b->setCheckable(true);
    FreeNumberBtn->SetDown(true);
    RedoButton = AddButton(SpeedPanel, "RedoButton", QStringLiteral("Cofnij|Odwołuje ostatnią operację"), st->standardIcon(QStyle::SP_ArrowForward));
    for (TSpeedButton* b : {EditBtn, ChangeLayerBtn, DeleteBtn, GroupBtn, UnGroupBtn, UndoButton, RedoButton, InfoBtn})
        b->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{EditBtn, ChangeLayerBtn, DeleteBtn, GroupBtn, UnGroupBtn, UndoButton,
                                                      RedoButton, LayerCombo})
        HideInBar(SpeedPanel, w);

    // The layer panel is hidden as a whole; its boxes still carry the active
    // attributes and its buttons' states are read.
    addToolBarBreak(Qt::TopToolBarArea);
    LayerPanel = new QToolBar(QStringLiteral("LayerPanel"), this);
    LayerPanel->setObjectName(QStringLiteral("LayerPanel"));
    LayerPanel->setMovable(false);
    LayerPanel->setFixedHeight(33);
    addToolBar(Qt::TopToolBarArea, LayerPanel);
    auto box = [this](const char* name, const QString& hint) {
        auto* b = new QComboBox(LayerPanel);
        b->setObjectName(QLatin1String(name));
        SetHint(b, hint);
        LayerPanel->addWidget(b);
        return b;
    };
    ColorCb = box("ColorCb", QStringLiteral("Kolor linii"));
    LayerPanel->addWidget(new QLabel(QStringLiteral("Linia:"), LayerPanel));
    LineCb = box("LineCb", QStringLiteral("Styl linii"));
    WidthCb = box("WidthCb", QStringLiteral("Grubość linii"));
    FillColorCombo(ColorCb);
    FillWidthCombo(WidthCb);
    LineCb->setItemDelegate(new TLinePreviewDelegate(LineCb));
    connect(LineCb, &QComboBox::activated, this, [this] { LineCbChange(); });
    connect(WidthCb, &QComboBox::activated, this, [this] { WidthCbChange(); });
    auto toggle = [this](const char* name, const QString& hint, const QString& text) {
        TSpeedButton* b = AddButton(LayerPanel, name, hint, QIcon(), text);
        b->setCheckable(true);
        return b;
    };
    SnapBtn = toggle("SnapBtn", QStringLiteral("Przyciąganie"), QStringLiteral("S"));
    SnapLineBtn = toggle("SnapLineBtn", QStringLiteral("Przyciąganie do linii"), QStringLiteral("L"));
    SnapGridBtn = toggle("SnapGridBtn", QStringLiteral("Przyciąganie do grida (siatki 1m)"), QStringLiteral("G"));
    SnapIntersectionBtn = toggle("SnapIntersectionBtn", QStringLiteral("Przyciąganie do grida (siatki 1m)"), QStringLiteral("X"));
    LockLinesBtn = toggle("LockLinesBtn", QStringLiteral("Blokowanie przesuwania linii i rastrów"), QStringLiteral("B"));
    HideRasterBtn = toggle("HideRasterBtn", QStringLiteral("Schowaj rastry"), QStringLiteral("R"));
    ShowNodesBtn = toggle("ShowNodesBtn", QStringLiteral("Pokaż węzły linii"), QStringLiteral("W"));
    connect(SnapGridBtn, &QToolButton::clicked, this, [this] {
        if (SnapGridBtn->Down())
            SnapIntersectionBtn->SetDown(false);
    });
    connect(SnapIntersectionBtn, &QToolButton::clicked, this, [this] {
        if (SnapIntersectionBtn->Down())
            SnapGridBtn->SetDown(false);
    });
    LayerPanel->hide();

    ToolBar = new QToolBar(QStringLiteral("ToolBar"), this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    ToolBar->setFixedWidth(25);
    ToolBar->setIconSize(QSize(16, 16));
    addToolBar(Qt::LeftToolBarArea, ToolBar);
    ArrowBtn = AddButton(ToolBar, "ArrowBtn", QStringLiteral("Wskaźnik|Zaznacza, umożliwia edycję, przesuwanie i kasowanie"),
                         QIcon(), QStringLiteral("↖"));
    ArrowBtn->setCheckable(true);
    ArrowBtn->SetDown(true);
    Spinner = AddButton(ToolBar, "Spinner", QStringLiteral("Przesuwanie mapy w 4 kierunkach"), QIcon(), QStringLiteral("✥"));
    Spinner->OnMouseDown = [this](int x, int y) { SetArrowButtonTag(Spinner, x, y); };

    CustomPanel = new QToolBar(QStringLiteral("CustomPanel"), this);
    CustomPanel->setObjectName(QStringLiteral("CustomPanel"));
    CustomPanel->setMovable(false);
    CustomPanel->setFixedWidth(23);
    addToolBar(Qt::RightToolBarArea, CustomPanel);
}

void TMainForm::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setFixedHeight(23);
    bar->setSizeGripEnabled(false);
    ModifiedPanel = Panel("ModifiedPanel", bar);
    ModifiedPanel->setFixedWidth(93);
    bar->addWidget(ModifiedPanel);
    auto* area = new TStatusArea(bar);
    StatusPanel = Panel("StatusPanel", area);
    HintPanel = Panel("HintPanel", area);
    HintPanel->setAutoFillBackground(true);
    QPalette pal = HintPanel->palette();
    pal.setColor(QPalette::Window, Qt::yellow);
    pal.setColor(QPalette::WindowText, Qt::black);
    HintPanel->setPalette(pal);
    HintPanel->hide();
    bar->addWidget(area, 1);
    ZoomPanel = Panel("ZoomPanel", bar);
    ZoomPanel->setFixedWidth(177);
    auto* zl = new QHBoxLayout(ZoomPanel);
    zl->setContentsMargins(0, 0, 0, 0);
    ProgressBar = new QProgressBar(ZoomPanel);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->hide();
    zl->addWidget(ProgressBar);
    bar->addPermanentWidget(ZoomPanel);
}

void TMainForm::InstallHooks()
{
    TDocumentHooks& d = DocumentHooks();
    d.HideRasterBtnDown = [this] { return HideRasterBtn->Down(); };
    d.ShowNodesBtnDown = [this] { return ShowNodesBtn->Down(); };
    d.EnableUndo = [this](bool on) {
        UndoMnItem->setEnabled(on);
        UndoButton->setEnabled(on);
    };
    d.EnableRedo = [this](bool on) { RedoButton->setEnabled(on); };
    d.SthSelected = [this](bool sel) { SthSelected(sel); };
    d.EnableLineTools = [](T_Node&) { EnableLineToolsPanel(true); };
    d.ChooseOption = [](const QString& Title, const QString& Options) { return DlgWybor().Execute(Title, Options); };
    d.BusyCursor = [this](bool on) {
        if (on) {
            ++busyDepth_;
            QApplication::setOverrideCursor(Qt::WaitCursor);
        } else if (busyDepth_ > 0) {
            --busyDepth_;
            QApplication::restoreOverrideCursor();
        }
    };
    d.HintPanelText = [](const QString& text) { SetHintPanelText(text); };
    d.ProgressBar = [this](int percent) { OnProgress(percent); };
    d.ModifiedPanelText = [this](const QString& text) { ModifiedPanel->setText(text); };
    d.PointTableDir = [this] { return GetPointTb.DatabaseName; };
    d.SetPointTableDir = [](const QString& dir) { SetPointTableDir(dir); };
    d.PointTable = [this] { return &GetPointTb; };
    d.SnapButtons = [this] {
        return TSnapButtons{SnapBtn->Down(), SnapIntersectionBtn->Down(), SnapLineBtn->Down(),
                            SnapLineBtn->text() == QLatin1String("X"), SnapGridBtn->Down()};
    };
    d.ZoomPanelText = [](const QString& text) { SetZoomPanelText(text); };
    d.Beep = [] { QApplication::beep(); };
    CheckSnapHook() = [](T_Real_Point& point) {
        T_Free_Point* aux = nullptr;
        return MapObjects ? MapObjects->CheckSnap(point, aux) : true;
    };
    SettingsHooks& s = GetSettingsHooks();
    s.LockLinesDown = [this] { return LockLinesBtn->Down(); };
    s.SetLockLinesDown = [this](bool down) { LockLinesBtn->SetDown(down); };
    SetPrompt(prompt_.get());
}

void TMainForm::RemoveHooks()
{
    TDocumentHooks& d = DocumentHooks();
    d.HideRasterBtnDown = nullptr;
    d.ShowNodesBtnDown = nullptr;
    d.EnableUndo = nullptr;
    d.EnableRedo = nullptr;
    d.SthSelected = nullptr;
    d.EnableLineTools = nullptr;
    d.ChooseOption = nullptr;
    d.BusyCursor = nullptr;
    d.HintPanelText = nullptr;
    d.ProgressBar = nullptr;
    d.ModifiedPanelText = nullptr;
    d.PointTableDir = nullptr;
    d.SetPointTableDir = nullptr;
    d.PointTable = nullptr;
    d.SnapButtons = nullptr;
    d.ZoomPanelText = nullptr;
    d.Beep = nullptr;
    CheckSnapHook() = nullptr;
    SettingsHooks& s = GetSettingsHooks();
    s.LockLinesDown = nullptr;
    s.SetLockLinesDown = nullptr;
    while (busyDepth_ > 0) {
        --busyDepth_;
        QApplication::restoreOverrideCursor();
    }
    if (&Prompt() == prompt_.get())
        SetPrompt(nullptr);
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TMainForm::FormShow()
{
    LoadSettings();
    if (MapViewport)
        MapViewport->SetWindow(0, 0, 1);
    ValidateLines();
    ValidateLayers(true);
    ValidateObjects();
    setWindowTitle(QStringLiteral("Przeglądarka TVD 1.0 - ") + MapFileName);
    ReadCustomToolbar();
    if (CommandLine.size() == 1) {
        // The window comes first, as on an open from the menu: the map named
        // on the command line is read once the window is on the screen, the
        // bar following the open. A timer, not a posted call: a call posted
        // from the show event waited, idle, for the next event to come
        // (seen in one open of three in a real window).
        commandLineOpenPending_ = true;
        QTimer::singleShot(1, this, [this, name = CommandLine.at(0)] {
            ShowWindowNow(*this);
            OpenMap(name, false);
            commandLineOpenPending_ = false;
        });
    }
}

void TMainForm::FormResize()
{
    if (!MapObjects || !Paper)
        return;
    if (Paper->Aligned)
        Paper->setGeometry(ScrollBox1->rect());
    if (Paper->BitmapFits())
        return;
    Paper->NewBitmap(Paper->width(), Paper->height());
    MapViewport->Canvas = &Paper->Canvas;
    MapViewport->Resize();
    ValidateObjects();
}

void TMainForm::ValidateObjects()
{
    if (!MapObjects || !MapViewport)
        return;
    if (!Paper->Aligned)
        Paper->Align();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The picture is drawn off screen into Paper's bitmap and shown by the
    // repaint below, so the user never sees it half drawn.
    QString failure;
    try {
        const TCanvasWatchHold whole;
        MapViewport->Clear();
        MapObjects->DrawObjects(*MapViewport, false);
        DrawBorder(*MapViewport);
        if (GridBtn->Down())
            MapViewport->DrawGrid(Cfg.GridStep, Cfg.GridDim);
        if (Grid65Btn->Down())
            MapViewport->DrawGrid65(0, 0, 0);
        if (ShowTriangles)
            DrawTriangulation(false);
        DrawCalibrationMarks(*MapViewport);
        SetGroup2Down(FreeNumberBtn, Cfg.FreeNumber);
        ZoomPanel->setText(QStringLiteral(" Skala") + QStringLiteral(" 1:") + QString::number(MapViewport->Scale)
                           + QStringLiteral("   Zbliżenie: ")
                           + QString::number(static_cast<long long>(1 / MapViewport->EnlargeFactor * 100))
                           + QLatin1Char('%'));
        UpdateModifiedPanel();
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        failure = QStringLiteral("Błąd podczas rysowania mapy");
    }
    QApplication::restoreOverrideCursor();
    Paper->update();
    if (!failure.isEmpty())
        ShowError(failure);
}

void TMainForm::DrawBorder(T_Viewport& Viewport)
{
    // The map-extent dialog's corners, while its box is ticked.
    const TMapCoords* coords = MapCoordsIfCreated();
    double ldx = 0, ldy = 0, rux = 0, ruy = 0;
    if (!coords || !coords->Border(ldx, ldy, rux, ruy))
        return;
    T_Line border(ldx, ldy, 0, 0, 0, 1.3);
    border.AddPoint(ldx, ldy);
    border.AddPoint(rux, ldy);
    border.AddPoint(rux, ruy);
    border.AddPoint(ldx, ruy);
    border.AddPoint(ldx, ldy);
    border.SetExtends();
    border.Draw(Viewport, false);
}

void TMainForm::UnselectObjects()
{
    if (MapObjects)
        MapObjects->UnselectAll();
    SthSelected(false);
}

void TMainForm::SthSelected(bool sel)
{
    for (QAction* a : {CopyMnItem, CutMnItem, DelMnItem, EditMnItem})
        a->setEnabled(sel);
    for (TSpeedButton* b : {DeleteBtn, EditBtn, InfoBtn, GroupBtn, UnGroupBtn, ChangeLayerBtn})
        b->setEnabled(sel);
    for (QAction* a : {PrzeniesPopupMN, EdycjaPopupMN, KasujPopupMN, InfoPopupMN, UstawPopupMn, SeparatorPopupMN})
        a->setVisible(sel);
    if (!sel) {
        SelectNextBtn->hide();
        MoverBtn->hide();
    }
}

void TMainForm::OnProgress(int PercentProgress)
{
    if (PercentProgress >= 100) {
        ProgressBar->hide();
        ProgressBar->setUpdatesEnabled(true);
        return;
    }
    // The bar does not repaint itself as its value changes; it is painted
    // below. Each painting over what the window last sent to the display
    // first waits until the display server has taken that in, with the work
    // standing still meanwhile: tens of milliseconds after the window's
    // whole picture, which the work that reports mostly starts just after.
    ProgressBar->setUpdatesEnabled(false);
    ProgressBar->setValue(PercentProgress);
    if (!ProgressBar->isVisible()) {
        ProgressBar->show();
        // The work that reports runs without the event loop: the bar gets
        // its place in the status panel now, not after the work.
        if (QLayout* l = ZoomPanel->layout())
            l->activate();
        progressPainted_.start();
    } else if (progressPainted_.elapsed() >= kProgressPaintEveryMs) {
        ProgressBar->setUpdatesEnabled(true);
        ProgressBar->repaint();
        ProgressBar->setUpdatesEnabled(false);
        progressPainted_.start();
    }
}

bool TMainForm::OtherVisible(unsigned LayerNumber) const
{
    (void)LayerNumber;
    return true;
}

void TMainForm::SetSnapLevel(bool levelp, bool levell)
{
    (void)levelp;
    (void)levell;
}

void TMainForm::AppIdle()
{
    if (closed_)
        return;
    if (SelectNextBtn->isVisible() && !ArrowBtn->Down())
        SelectNextBtn->hide();
    if (SelectNextBtn->isHidden() && !MoverBtn->isHidden())
        MoverBtn->hide();
    // Changes made outside a command of the window (by a macro, or in a
    // dialog or panel left open beside the map) show too.
    UpdateModifiedPanel();
}

void TMainForm::UpdateModifiedPanel()
{
    const QString text = MapModified ? QStringLiteral("Zmodyfikowany") : QString();
    if (ModifiedPanel && ModifiedPanel->text() != text)
        ModifiedPanel->setText(text);
}

bool TMainForm::event(QEvent* event)
{
    // The status part of the hint of the control under the mouse.
    if (event->type() == QEvent::StatusTip) {
        StatusPanel->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TMainForm::SetGroup2Down(TSpeedButton* Button, bool Down)
{
    // The sheet grid and the point numbers are independent switches: the
    // redraw that follows the one must not release the other.
    Button->SetDown(Down);
}

void TMainForm::SetPaperCursor(int Number)
{
    paperCursor_ = Number;
    Paper->setCursor(ScreenCursor(Number));
}

void TMainForm::ArrowBtnClick()
{
    SetToolMode(0);
    SetPaperCursor(crArrow);
    FinishDrawnLine();
    LeaveTextTools();
    EndLineIntersection();
    // What a code start added stays with what its tool placed, the line
    // just finished included, or goes.
    SettleCodeStart();
    // A drag took the popup menu away; choosing the pointer gives it back.
    PopupMenu = MainPopupMenu;
    SetHintPanelText(QString());
}

void TMainForm::RefreshBtnClick()
{
    ValidateObjects();
}

void TMainForm::ZoomAllObjectsBtnClick()
{
    if (MapViewport)
        MapViewport->SetAllObjects(false);
    ValidateObjects();
}

void TMainForm::GridBtnClick()
{
    if (Grid65Btn->Down() && Cfg.Strefa65 == 0)
        SetHintPanelText(QStringLiteral("Najpierw ustaw w Opcjach numer strefy 65"));
    else if (!Grid65Btn->Down())
        SetHintPanelText(QString());
    ValidateObjects();
}

void TMainForm::FreeNumberBtnClick()
{
    Cfg.FreeNumber = FreeNumberBtn->Down();
    ValidateObjects();
}

void TMainForm::ExitItemClick()
{
    close();
}

bool TMainForm::FormCloseQuery()
{
    if (closed_)
        return true;
    // A modified map is not lost without a question.
    if (!ConfirmDropMap())
        return false;
    SaveSettings();
    FreeRouterLibrary();
    closed_ = true;
    return true;
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    // Leaving closes every window of the program. A non-modal dialog or a
    // tool window left open would outlive the main window, and the process
    // would run on without it, holding the macro socket; with them closed
    // first, the main window is the last to close and the program ends.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != this && w->isVisible() && !w->close())
            w->hide();
    }
}
