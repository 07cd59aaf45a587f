/*
 * Builds the print dialog's widgets and turns their signals into calls on the preview, the printer
 * and the page-printing functions. The state shared by the handlers is options_: ReadOptions
 * copies the fields into it before the preview or a print uses them, and WriteOrigin copies the
 * origin back when the preview or a stored view has changed it. A handler usually changes the
 * preview and then calls RedrawPreview, which reads the fields again, redraws the image and
 * schedules a repaint. TPrintImage shows that image and sends its mouse events back to the dialog.
 * FormShow fills the fields at each showing, and FormClose resets part of them when the dialog is
 * done.
 */
#include "print/window/Pri_dlg.h"

#include "document/Globals.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "platform/UserPrompt.h"
#include "print/Printer.h"
#include "ui/buttons/DialogButtons.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

// The preview picture: shows the preview's image (moved by the pan in
// progress) and hands the mouse to the dialog.
class TPrintImage : public QWidget {
public:
    explicit TPrintImage(TPrintDlg* Dlg) : QWidget(Dlg), dlg_(Dlg)
    {
        setObjectName(QStringLiteral("PrintImg"));
        // With tracking on, moves arrive even with no button held, so the preview's MouseMove also
        // sees plain hovering.
        setMouseTracking(true);
        setMinimumSize(200, 200);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // Qt does not erase the background of an opaque widget, so paintEvent has to cover the
        // whole rectangle itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The white fill comes first because a pan shifts the image and uncovers strips at the
        // edges, which would otherwise keep old pixels.
        p.fillRect(rect(), Qt::white);
        const QImage& image = dlg_->Preview().Image();
        // During a pan the finished image is only shifted by Vector; the preview itself is not
        // redrawn until the button is released.
        const QPoint at = dlg_->DrawingPan ? dlg_->Vector : QPoint();
        // The image size is in device pixels and the painter works in logical ones: 800 x 600 at a
        // ratio of 2 is drawn as 400 x 300.
        p.drawImage(QRect(at, image.size() / image.devicePixelRatio()), image);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        dlg_->PrintImgMouseDown(e->button(), e->modifiers(), e->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        dlg_->PrintImgMouseMove(e->buttons(), e->modifiers(), e->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        dlg_->PrintImgMouseUp(e->button(), e->position().toPoint());
    }
    void leaveEvent(QEvent*) override { dlg_->PrintImgMouseLeave(); }
    void wheelEvent(QWheelEvent* e) override
    {
        dlg_->PrintImgWheel(e->angleDelta().y(), e->position().toPoint());
        // Accepting the event keeps the wheel from travelling on to the parent widget.
        e->accept();
    }
    void resizeEvent(QResizeEvent*) override { dlg_->PrintImgResize(size()); }

private:
    TPrintDlg* dlg_;
};

namespace {

// The pan button tells its press and release with the point pressed.
class SpinnerFilter : public QObject {
public:
    explicit SpinnerFilter(TPrintDlg* Dlg) : QObject(Dlg), dlg_(Dlg) {}
    // Press and release are swallowed by returning true, so the tool button does not handle them
    // and a hold can repeat the pan. That is why Spinner has a filter instead of a connection to
    // clicked.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress) {
            const QPoint p = static_cast<QMouseEvent*>(e)->position().toPoint();
            dlg_->SpinnerMouseDown(p.x(), p.y());
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease) {
            dlg_->SpinnerMouseUp();
            return true;
        }
        return false;
    }

private:
    TPrintDlg* dlg_;
};

} // namespace

// The order matters: options_ and the preview exist before PrintImg, whose resize and paint events
// reach into the preview, and the widgets and menus exist before the signals are connected.
TPrintDlg::TPrintDlg(QWidget* Owner, TPrintDlgServices Services)
    : QDialog(Owner), services_(std::move(Services))
{
    setObjectName(QStringLiteral("PrintDlg"));
    setWindowTitle(QStringLiteral("Drukowanie"));
    preview_ = std::make_unique<TPrintPreview>(options_);
    // Taken from services_, because the Services parameter has already been moved from.
    preview_->DrawBorder = services_.DrawBorder;

    auto* layout = new QHBoxLayout(this);
    PrintImg = new TPrintImage(this);
    layout->addWidget(PrintImg, 1);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel"));
    auto* right = new QVBoxLayout(panel);
    layout->addWidget(panel);

    PrintBtn = NamedButton(panel, "PrintBtn", QStringLiteral("&Drukuj"));
    RasterBtn = NamedButton(panel, "RasterBtn", QStringLiteral("&Druk rastrowy"));
    PdfBtn = NamedButton(panel, "PdfBtn", QStringLiteral("Druk do &PDF"));
    // "Drukuj" stays the default the dialog opens on.
    const TCloseButton close = CloseButton(this, {.Text = QStringLiteral("&Zamknij"),
                                                  .Name = "CloseBtn",
                                                  .Place = TButtonsPlace::Bottom,
                                                  .Accepts = false,
                                                  .Default = false});
    CloseBtn = close.Button;
    auto* tools = new QHBoxLayout;
    SBPrintSafe = NamedToolButton(panel, "SBPrintSafe", QStringLiteral("R"), QStringLiteral("Wydruk innym sposobem  (rastrowy)"));
    SetupBtn = NamedToolButton(panel, "SetupBtn", QStringLiteral("U"), QStringLiteral("Ustawienia drukarki"));
    EnvBtn = NamedToolButton(panel, "EnvBtn", QStringLiteral("O"), QStringLiteral("Opcje"));
    for (QToolButton* b : {SBPrintSafe, SetupBtn, EnvBtn})
        tools->addWidget(b);
    for (QPushButton* b : {PrintBtn, RasterBtn, PdfBtn})
        right->addWidget(b);
    right->addLayout(tools);

    auto* place = new QGroupBox(QStringLiteral("Położenie"), panel);
    place->setObjectName(QStringLiteral("PlaceBox"));
    auto* placeLayout = new QVBoxLayout(place);
    XEd = new QLineEdit(place);
    XEd->setObjectName(QStringLiteral("XEd"));
    YEd = new QLineEdit(place);
    YEd->setObjectName(QStringLiteral("YEd"));
    placeLayout->addWidget(new QLabel(QStringLiteral("X:"), place));
    placeLayout->addWidget(XEd);
    placeLayout->addWidget(new QLabel(QStringLiteral("Y:"), place));
    placeLayout->addWidget(YEd);
    right->addWidget(place);

    auto* rotation = new QHBoxLayout;
    rotation->addWidget(new QLabel(QStringLiteral("Kąt obrotu:"), panel));
    RotationEd = new QLineEdit(panel);
    RotationEd->setObjectName(QStringLiteral("RotationEd"));
    rotation->addWidget(RotationEd);
    rotation->addWidget(new QLabel(QStringLiteral("g"), panel));
    right->addLayout(rotation);

    auto* scale = new QGroupBox(QStringLiteral("Skala"), panel);
    scale->setObjectName(QStringLiteral("ScaleBox"));
    auto* scaleLayout = new QVBoxLayout(scale);
    // Radio buttons exclude each other within one parent, so the scale pair and the page/map pair
    // work independently in their own group boxes.
    DefaultScaleRB = new QRadioButton(QStringLiteral("1 : 500"), scale);
    DefaultScaleRB->setObjectName(QStringLiteral("DefaultScaleRB"));
    CustomScaleRB = new QRadioButton(QStringLiteral("1 :"), scale);
    CustomScaleRB->setObjectName(QStringLiteral("CustomScaleRB"));
    CustomScaleEd = new QLineEdit(scale);
    CustomScaleEd->setObjectName(QStringLiteral("CustomScaleEd"));
    scaleLayout->addWidget(DefaultScaleRB);
    auto* custom = new QHBoxLayout;
    custom->addWidget(CustomScaleRB);
    custom->addWidget(CustomScaleEd);
    scaleLayout->addLayout(custom);
    right->addWidget(scale);

    auto* opts = new QGroupBox(QStringLiteral("Opcje wydruku"), panel);
    opts->setObjectName(QStringLiteral("OptionsBox"));
    auto* optsLayout = new QVBoxLayout(opts);
    PageRB = new QRadioButton(QStringLiteral("Drukuj stronę."), opts);
    PageRB->setObjectName(QStringLiteral("PageRB"));
    MapRB = new QRadioButton(QStringLiteral("Drukuj całą mapę."), opts);
    MapRB->setObjectName(QStringLiteral("MapRB"));
    NumbersCB = new QCheckBox(QStringLiteral("Numery st."), opts);
    NumbersCB->setObjectName(QStringLiteral("NumbersCB"));
    PathCB = new QCheckBox(QStringLiteral("Nazwa"), opts);
    PathCB->setObjectName(QStringLiteral("PathCB"));
    GridCB = new QCheckBox(QStringLiteral("Siatka"), opts);
    GridCB->setObjectName(QStringLiteral("GridCB"));
    Grid65CB = new QCheckBox(QStringLiteral("Ark.65"), opts);
    Grid65CB->setObjectName(QStringLiteral("Grid65CB"));
    CornersCB = new QCheckBox(QStringLiteral("Narożniki"), opts);
    CornersCB->setObjectName(QStringLiteral("CornersCB"));
    Mono = new QCheckBox(QStringLiteral("Druk czarno-b."), opts);
    Mono->setObjectName(QStringLiteral("Mono"));
    for (QWidget* w : std::initializer_list<QWidget*>{PageRB, MapRB, NumbersCB, PathCB, GridCB, Grid65CB, CornersCB, Mono})
        optsLayout->addWidget(w);
    right->addWidget(opts);

    auto* zoom = new QHBoxLayout;
    ZoomInSB = NamedToolButton(panel, "ZoomInSB", QStringLiteral("+"), QStringLiteral("Zbliżenie Dwukrotne"));
    ZoomOutSB = NamedToolButton(panel, "ZoomOutSB", QStringLiteral("-"), QStringLiteral("Oddalenie Dwukrotne"));
    ZoomAllSB = NamedToolButton(panel, "ZoomAllSB", QStringLiteral("W"), QStringLiteral("Pokaż wszystko"));
    Zoom111 = NamedToolButton(panel, "Zoom111", QStringLiteral("1:1"), QStringLiteral("Zoom 1:1"));
    Spinner = NamedToolButton(panel, "Spinner", QStringLiteral("✥"), QStringLiteral("Przesuwanie mapy w 4 kierunkach"));
    Spinner->setMinimumSize(32, 32);
    for (QToolButton* b : {ZoomInSB, ZoomOutSB, ZoomAllSB, Zoom111, Spinner})
        zoom->addWidget(b);
    right->addLayout(zoom);
    HintLabel = new QLabel(panel);
    HintLabel->setObjectName(QStringLiteral("HintLabel"));
    HintLabel->setWordWrap(true);
    // The hint stands over the button, both under the stretch.
    close.Row->insertWidget(close.Row->indexOf(CloseBtn), HintLabel);
    right->addLayout(close.Row);

    FormPopup = new QMenu(this);
    FormPopup->setObjectName(QStringLiteral("PopupMenu"));
    // PopupMenu is the pointer PrintImgMouseUp opens on a right click; it names the same menu as
    // FormPopup.
    PopupMenu = FormPopup;
    auto item = [this](const char* Name, const QString& Text, const QKeySequence& Key) {
        QAction* a = FormPopup->addAction(Text);
        a->setObjectName(QLatin1String(Name));
        if (!Key.isEmpty()) {
            a->setShortcut(Key);
            // The action is also added to the dialog itself, so that its shortcut works while the
            // menu is closed.
            addAction(a);
        }
        return a;
    };
    Wlewo1 = item("Wlewo1", QStringLiteral("Przesuń w &Lewo"), QKeySequence(Qt::ALT | Qt::Key_Left));
    PrzesuwLewo1 = item("PrzesuwLewo1", QStringLiteral("Przesuń w &Prawo"), QKeySequence(Qt::ALT | Qt::Key_Right));
    PrzesuwLewo2 = item("PrzesuwLewo2", QStringLiteral("Przesuń w &Górę"), QKeySequence(Qt::ALT | Qt::Key_Up));
    PrzesuwLewo3 = item("PrzesuwLewo3", QStringLiteral("Przesuń w &Dół"), QKeySequence(Qt::ALT | Qt::Key_Down));
    FormPopup->addSeparator();
    Pokawsprzdneprostokta1 = item("Pokawsprzdneprostokta1", QStringLiteral("Pokaż zasięg XY wydruku"), {});
    Wstawramkzasigunamap1 = item("Wstawramkzasigunamap1", QStringLiteral("Wstaw ramkę zasięgu na mapę"), {});
    Drukrastrowy2 = item("Drukrastrowy2", QStringLiteral("Druk rastrowy \"bezpieczny\""), {});
    // The Print button keeps its own popup.
    auto* printMenu = new QMenu(PrintBtn);
    // The same QAction sits in both menus, so its single connection in InstallViewsAndRaster
    // serves both.
    printMenu->addAction(Drukrastrowy2);
    PrintBtn->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PrintBtn, &QWidget::customContextMenuRequested, this,
            [printMenu, this](const QPoint& p) { printMenu->popup(PrintBtn->mapToGlobal(p)); });

    spinTimer_ = new QTimer(this);
    // While the button is held the preview pans every 50 ms, about 20 steps a second, in the
    // direction kept in SpinnerTag.
    spinTimer_->setInterval(50);
    connect(spinTimer_, &QTimer::timeout, this, [this] { SpinnerClick(); });
    Spinner->installEventFilter(new SpinnerFilter(this));

    connect(PrintBtn, &QPushButton::clicked, this, [this] { PrintBtnClick(); });
    // Has to come after FormPopup, Drukrastrowy2 and the raster and PDF buttons are made, since it
    // adds to the menu and connects them.
    InstallViewsAndRaster();
    connect(SetupBtn, &QToolButton::clicked, this, [this] { SetupBtnClick(); });
    connect(EnvBtn, &QToolButton::clicked, this, [this] { EnvBtnClick(); });
    // The boxes and radio buttons are connected through clicked, which setChecked does not emit.
    // FormShow, FormClose and RedrawPreview can therefore set them from code without starting a
    // handler or a loop of redraws.
    connect(Mono, &QCheckBox::clicked, this, [this] { MonoClick(); });
    connect(DefaultScaleRB, &QRadioButton::clicked, this, [this] { ScaleChanged(); });
    connect(CustomScaleRB, &QRadioButton::clicked, this, [this] { ScaleChanged(); });
    connect(CustomScaleEd, &QLineEdit::editingFinished, this, [this] { ScaleChanged(); });
    connect(RotationEd, &QLineEdit::editingFinished, this, [this] { RotationEdExit(); });
    connect(GridCB, &QCheckBox::clicked, this, [this] { GridCBClick(); });
    connect(Grid65CB, &QCheckBox::clicked, this, [this] { GridCBClick(); });
    connect(XEd, &QLineEdit::editingFinished, this, [this] { XEdExit(); });
    connect(YEd, &QLineEdit::editingFinished, this, [this] { YEdExit(); });
    connect(MapRB, &QRadioButton::clicked, this, [this] { MapRBClick(); });
    connect(PageRB, &QRadioButton::clicked, this, [this] { PageRBClick(); });
    connect(NumbersCB, &QCheckBox::clicked, this, [this] { NumbersCBClick(); });
    connect(PathCB, &QCheckBox::clicked, this, [this] { NumbersCBClick(); });
    connect(ZoomInSB, &QToolButton::clicked, this, [this] { ZoomInSBClick(); });
    connect(ZoomOutSB, &QToolButton::clicked, this, [this] { ZoomOutSBClick(); });
    connect(ZoomAllSB, &QToolButton::clicked, this, [this] { ZoomAllSBClick(); });
    connect(Zoom111, &QToolButton::clicked, this, [this] { Zoom111Click(); });
    // The tags are those of SpinnerMouseDown: 1 up, 2 right, 3 down, 4 left. Go by the menu texts,
    // as the action names do not tell the direction.
    connect(Wlewo1, &QAction::triggered, this, [this] { PanItem(4); });
    connect(PrzesuwLewo1, &QAction::triggered, this, [this] { PanItem(2); });
    connect(PrzesuwLewo2, &QAction::triggered, this, [this] { PanItem(1); });
    connect(PrzesuwLewo3, &QAction::triggered, this, [this] { PanItem(3); });
    connect(Pokawsprzdneprostokta1, &QAction::triggered, this, [this] { Pokawsprzdneprostokta1Click(); });
    connect(Wstawramkzasigunamap1, &QAction::triggered, this, [this] { Wstawramkzasigunamap1Click(); });

    PageRB->setChecked(true);
    DefaultScaleRB->setChecked(true);
    // Page numbers belong to the whole-map mode, so the box stays disabled until MapRBClick
    // enables it.
    NumbersCB->setEnabled(false);
    EnableScaleEdit();
    // Called once all widgets exist, so the common set-up can reach the complete form.
    if (services_.PrepareDialog)
        services_.PrepareDialog(this);
    setWindowState(Qt::WindowMaximized);
}

// The hooks installed by the constructor capture this dialog, so they are cleared before its
// members and child widgets go.
TPrintDlg::~TPrintDlg()
{
    RemoveViewsHook();
}

// Copies the fields as raw text, without checking them; a bad scale or angle shows up later as a
// result of the preview or the print. It also overwrites the origin in options_, so code that
// changes XText or YText there must call WriteOrigin before the next ReadOptions or RedrawPreview,
// or the change is lost. Mono is not included, because it travels through Cfg.mono.
void TPrintDlg::ReadOptions()
{
    options_.CustomScale = CustomScaleRB->isChecked();
    options_.CustomScaleText = CustomScaleEd->text();
    options_.RotationText = RotationEd->text();
    options_.Grid = GridCB->isChecked();
    options_.Grid65 = Grid65CB->isChecked();
    options_.Corners = CornersCB->isChecked();
    options_.Path = PathCB->isChecked();
    options_.XText = XEd->text();
    options_.YText = YEd->text();
    options_.PageMode = PageRB->isChecked();
    options_.Numbers = NumbersCB->isChecked();
}

// Puts the origin from options_ into the fields and remembers the same texts as the last accepted
// ones, so XEdExit and YEdExit do not take the new values for user edits.
void TPrintDlg::WriteOrigin()
{
    XEd->setText(options_.XText);
    YEd->setText(options_.YText);
    lastX_ = options_.XText;
    lastY_ = options_.YText;
}

void TPrintDlg::EnableScaleEdit()
{
    const bool custom = CustomScaleRB->isChecked();
    CustomScaleEd->setEnabled(custom);
    QPalette pal = CustomScaleEd->palette();
    pal.setColor(QPalette::Text, custom ? QColor(Qt::black) : QColor(0x80, 0x80, 0x80));
    CustomScaleEd->setPalette(pal);
}

// Only schedules a repaint of the image as it stands; use RedrawPreview when the image itself has
// to be made anew.
void TPrintDlg::PaintPreview()
{
    PrintImg->update();
}

// The full refresh used by most handlers. The Mono box follows Cfg.mono here, so any change of it
// must reach Cfg first. When the preview reports failure the focus goes to the scale field, and
// the widget is repainted all the same.
void TPrintDlg::RedrawPreview()
{
    Mono->setChecked(Cfg.mono);
    ReadOptions();
    if (!preview_->RedrawPreview())
        CustomScaleEd->setFocus();
    PaintPreview();
}

// Takes the scale and origin from the main map at each showing, replacing what was typed before.
// With a map scale of 1000 the first radio button reads "1 : 1000", and a minx of 5512.5 gives
// "5512.50". Without a map viewport the scale is 500 and the origin 0.00. The redraw comes last
// because it reads all these fields.
void TPrintDlg::FormShow()
{
    const int scale = MapViewport ? MapViewport->Scale : 500;
    DefaultScaleRB->setText(QStringLiteral("1 : %1").arg(scale));
    CustomScaleEd->setText(QString::number(scale));
    options_.XText = QString::asprintf("%.2f", MapViewport ? MapViewport->minx : 0.0);
    options_.YText = QString::asprintf("%.2f", MapViewport ? MapViewport->miny : 0.0);
    WriteOrigin();
    preview_->SetSize(PrintImg->width(), PrintImg->height());
    preview_->TakeMapWindow();
    // A service that was not supplied counts as a button that is up.
    GridCB->setChecked(services_.GridBtnDown && services_.GridBtnDown());
    Grid65CB->setChecked(services_.Grid65BtnDown && services_.Grid65BtnDown());
    Mono->setChecked(Cfg.mono);
    EnableScaleEdit();
    RedrawPreview();
}

void TPrintDlg::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

// The dialog is reused, so the mode, scale choice, numbers, grids and page selection return to
// their starting state. The rotation, name and corner settings are not touched here and last until
// the next showing.
void TPrintDlg::FormClose()
{
    PageRB->setChecked(true);
    NumbersCB->setChecked(false);
    NumbersCB->setEnabled(false);
    DefaultScaleRB->setChecked(true);
    EnableScaleEdit();
    GridCB->setChecked(false);
    Grid65CB->setChecked(false);
    preview_->ClearSelection();
}

// QDialog brings accept, reject and the window's close together in done, so the reset runs
// whichever way the dialog ends.
void TPrintDlg::done(int r)
{
    FormClose();
    QDialog::done(r);
}

void TPrintDlg::PrintBtnClick()
{
    // Stored before printing so that the global setting agrees with the box.
    Cfg.mono = Mono->isChecked();
    if (PageRB->isChecked())
        PrintPage(0);
    else
        PrintPageGrid(0);
}

void TPrintDlg::PrintPage(int PrintType)
{
    ReadOptions();
    // The leading :: picks the free function; without it the name would find this method. The
    // result is used only to put the focus on the field to correct.
    const TPrintResult r = ::PrintPage(options_, PrintType);
    if (r == TPrintResult::BadScale)
        CustomScaleEd->setFocus();
    else if (r == TPrintResult::BadRotation)
        RotationEd->setFocus();
}

void TPrintDlg::PrintPageGrid(int PrintType)
{
    ReadOptions();
    // The grid handed to the print is computed from the options just read, so the pages agree with
    // the current fields even if the preview has not been redrawn since they changed.
    preview_->ComputePageGrid();
    const TPrintResult r = ::PrintPageGrid(options_, preview_->Grid(), preview_->PreviewViewport(),
                                           preview_->SelectedPages(), PrintType);
    if (r == TPrintResult::BadScale)
        CustomScaleEd->setFocus();
}

// Writes the setting at once, since the next RedrawPreview sets the box back from Cfg.mono.
void TPrintDlg::MonoClick()
{
    Cfg.mono = Mono->isChecked();
}

void TPrintDlg::SetupBtnClick()
{
    Prompt().PrinterSetupDialog();
    // Redrawn whatever the outcome of the printer dialog, as its result is not looked at.
    RedrawPreview();
}

void TPrintDlg::EnvBtnClick()
{
    // Redraws only if the service exists and its dialog was closed with OK.
    if (services_.EnvDialog && services_.EnvDialog())
        RedrawPreview();
}

// Serves both scale radio buttons and the end of editing in the scale field; the field's enabled
// state is settled before the redraw.
void TPrintDlg::ScaleChanged()
{
    EnableScaleEdit();
    RedrawPreview();
}

void TPrintDlg::RotationEdExit()
{
    // In map mode the new angle does not cause a redraw; it stays in the field until the next
    // ReadOptions.
    if (PageRB->isChecked())
        RedrawPreview();
}

void TPrintDlg::GridCBClick()
{
    RedrawPreview();
}

// editingFinished also comes when the field merely loses focus, so an unchanged text returns early
// without a redraw. A text moves into lastX_ only once it reads as a number; a rejected one is
// therefore checked again on the next exit. YEdExit works the same way with lastY_.
void TPrintDlg::XEdExit()
{
    if (XEd->text() == lastX_)
        return;
    double v = 0;
    if (ReadRealNumber(XEd->text(), v, false)) {
        lastX_ = XEd->text();
        RedrawPreview();
    } else {
        ShowError(NaturalNumberMessage);
        XEd->setFocus();
    }
}

void TPrintDlg::YEdExit()
{
    if (YEd->text() == lastY_)
        return;
    double v = 0;
    if (ReadRealNumber(YEd->text(), v, false)) {
        lastY_ = YEd->text();
        RedrawPreview();
    } else {
        ShowError(NaturalNumberMessage);
        YEd->setFocus();
    }
}

// Switches to the page grid by drawing on the present image instead of redrawing it all.
// ReadOptions overwrites PageMode with the button's new state, so the old mode has to be saved
// first. On a repeated click the selected pages stay.
void TPrintDlg::MapRBClick()
{
    // A click on the mode already chosen changes nothing.
    const bool wasPage = options_.PageMode;
    ReadOptions();
    if (!wasPage)
        return;
    preview_->ClearSelection();
    // The frame goes: drawn once more in not-XOR it is erased.
    preview_->DrawPageFrame();
    // The grid has to be computed before it is drawn, and only after the options have been read in
    // map mode.
    preview_->ComputePageGrid();
    preview_->DrawPageGrid();
    if (NumbersCB->isChecked())
        preview_->DrawPageNumbers();
    NumbersCB->setEnabled(true);
    PaintPreview();
}

void TPrintDlg::PageRBClick()
{
    // Cleared before RedrawPreview, whose ReadOptions then records that no numbers are wanted.
    NumbersCB->setChecked(false);
    NumbersCB->setEnabled(false);
    preview_->ClearSelection();
    RedrawPreview();
}

void TPrintDlg::NumbersCBClick()
{
    ReadOptions();
    // Numbers already drawn into the image are not taken out one by one; the whole preview is
    // redrawn without them.
    if (!NumbersCB->isChecked()) {
        RedrawPreview();
        return;
    }
    if (MapRB->isChecked()) {
        // Numbers go under the highlight, not over it.
        const QStringList selected = preview_->SelectedPages();
        // DrawSelected is called twice for each selected page: this pass takes the highlight off,
        // the pass after the numbers puts it back. Each entry is a page number as text, turned
        // into a column and row of the grid.
        for (const QString& t : selected)
            preview_->DrawSelected(CellColumn(preview_->Grid(), t.toInt()), CellRow(preview_->Grid(), t.toInt()));
        preview_->DrawPageNumbers();
        for (const QString& t : selected)
            preview_->DrawSelected(CellColumn(preview_->Grid(), t.toInt()), CellRow(preview_->Grid(), t.toInt()));
    } else {
        preview_->DrawPageNumbers();
    }
    PaintPreview();
}

void TPrintDlg::ZoomInSBClick()
{
    // The preview gets the current fields before it zooms. The origin fields are not written back,
    // unlike in ZoomAllSBClick.
    ReadOptions();
    preview_->ZoomIn();
    RedrawPreview();
}

void TPrintDlg::ZoomOutSBClick()
{
    ReadOptions();
    preview_->ZoomOut();
    RedrawPreview();
}

void TPrintDlg::ZoomAllSBClick()
{
    ReadOptions();
    preview_->ZoomAll();
    // Must stand between the two calls: RedrawPreview starts by reading the fields, and the old X
    // and Y would overwrite the origin in options_.
    WriteOrigin();
    RedrawPreview();
}

void TPrintDlg::Zoom111Click()
{
    preview_->Zoom111();
    RedrawPreview();
}

// One pan step in the direction of SpinnerTag, shared by the button press, the repeat timer and
// the menu items.
void TPrintDlg::SpinnerClick()
{
    preview_->Pan(SpinnerTag);
    RedrawPreview();
}

// The two diagonals split the button into four. On a 32 x 32 button the point (16, 30) has X < Y
// and 32 - 16 = 16 < 30, giving 3; (2, 16) gives 4 because 30 is not below 16. With X not below Y,
// (30, 16) gives 2 as 2 < 16, and (16, 2) gives 1.
void TPrintDlg::SpinnerMouseDown(int X, int Y)
{
    // The quarter of the button pressed: 1 top, 2 right, 3 bottom, 4 left.
    if (X < Y)
        SpinnerTag = Spinner->width() - X < Y ? 3 : 4;
    else
        SpinnerTag = Spinner->height() - X < Y ? 2 : 1;
    // The first step is made at once, so a short tap moves the map too; the timer only adds the
    // repeats.
    SpinnerClick();
    spinTimer_->start();
}

void TPrintDlg::SpinnerMouseUp()
{
    spinTimer_->stop();
}

// Makes a single step without starting the timer, for the menu items and their Alt+arrow
// shortcuts.
void TPrintDlg::PanItem(int Tag)
{
    SpinnerTag = Tag;
    SpinnerClick();
}

void TPrintDlg::Pokawsprzdneprostokta1Click()
{
    ReadOptions();
    // The extent text is asked for only after the grid has been brought up to date with the
    // fields.
    preview_->ComputePageGrid();
    ShowMessage(preview_->ExtentText());
}

// Adds the outline of the print range to the map as a line object. An empty frame is treated as an
// unreadable rotation: the user gets a message, the focus goes to the angle, and the map stays
// unchanged.
void TPrintDlg::Wstawramkzasigunamap1Click()
{
    ReadOptions();
    preview_->ComputePageGrid();
    std::unique_ptr<T_Line> frame = preview_->RangeFrame();
    if (!frame) {
        ShowError(BadRealNumberMessage());
        RotationEd->setFocus();
        return;
    }
    // The reference is taken before release, which leaves the unique_ptr empty; from then on the
    // object belongs to the map's list.
    T_Line& line = *frame;
    MapObjects->Add(frame.release());
    if (services_.ShowOnMap)
        services_.ShowOnMap(line);
    RedrawPreview();
}

// The right or middle button starts a pan, while the left one goes to the preview with the state
// of Shift. MovePt holds the last point seen and Vector the total shift so far, so both are reset
// at each press.
void TPrintDlg::PrintImgMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, QPoint P)
{
    if (Button == Qt::RightButton || Button == Qt::MiddleButton) {
        oldCursor_ = PrintImg->cursor();
        if (services_.PanCursor)
            PrintImg->setCursor(services_.PanCursor());
        DrawingPan = true;
        Origin = P;
        MovePt = P;
        Vector = QPoint();
        return;
    }
    if (Button == Qt::LeftButton) {
        ReadOptions();
        preview_->LeftDown(P.x(), P.y(), Shift & Qt::ShiftModifier);
        PaintPreview();
    }
}

// In a pan each move adds its step to Vector: pressed at (100, 100), then moved to (110, 105) and
// (130, 100), it becomes (10, 5) and then (30, 0). Otherwise the move goes to the preview, and a
// true result means that the origin in options_ has to be shown in the fields.
void TPrintDlg::PrintImgMouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, QPoint P)
{
    if (DrawingPan) {
        // Keeps a move that arrives while another is being handled from counting its step in the
        // middle of it.
        if (inMove_)
            return;
        inMove_ = true;
        Vector += P - MovePt;
        MovePt = P;
        PaintPreview();
        inMove_ = false;
        return;
    }
    if (preview_->MouseMove(P.x(), P.y(), Buttons & Qt::LeftButton, Shift & Qt::ShiftModifier))
        WriteOrigin();
    PaintPreview();
}

// Ends a pan on the release of any button and only now moves the preview's window, by the total
// shift. DrawingPan is cleared first, so the redrawn image is not painted with the old offset on
// top.
void TPrintDlg::PrintImgMouseUp(Qt::MouseButton Button, QPoint P)
{
    if (DrawingPan) {
        DrawingPan = false;
        // Vector is reset before the popup test, so the total is kept in a copy. It is the net
        // shift: a right drag that returns exactly to its start counts as a click.
        const QPoint moved = Vector;
        if (moved != QPoint()) {
            preview_->PanBy(moved.x(), moved.y());
            RedrawPreview();
        }
        if (services_.PanCursor)
            PrintImg->setCursor(oldCursor_);
        Vector = QPoint();
        // Only a right click that did not move the picture opens the popup;
        // the next click without a drag opens it again.
        if (Button == Qt::RightButton && moved == QPoint() && PopupMenu)
            PopupMenu->popup(PrintImg->mapToGlobal(P));
        return;
    }
    if (Button != Qt::RightButton)
        preview_->ButtonUp();
}

// Finishes the pan as if the button had been released at the last point. NoButton keeps the popup
// from opening, even when nothing was moved.
void TPrintDlg::PrintImgMouseLeave()
{
    if (DrawingPan)
        PrintImgMouseUp(Qt::NoButton, MovePt);
}

// The preview gets the pointer position along with the wheel step; the sign of WheelDelta tells
// the direction, and one notch of an ordinary wheel gives 120.
void TPrintDlg::PrintImgWheel(int WheelDelta, QPoint P)
{
    preview_->Wheel(WheelDelta, P.x(), P.y());
    RedrawPreview();
}

void TPrintDlg::PrintImgResize(QSize Size)
{
    preview_->SetSize(Size.width(), Size.height());
    // Before the dialog is shown only the size is recorded; FormShow fills the fields and makes
    // the first drawing.
    if (isVisible())
        RedrawPreview();
}
