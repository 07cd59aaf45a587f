/*
 * Leads the user from survey points to a terrain model, then to contours drawn from it and to
 * their smoothing. The steps share the global Triangulation: BitBtn1Click has it built, and the
 * contour and 3D commands refuse to run until it holds triangles. Long work runs under a
 * WaitCursor in a block of its own, then the handler reports the outcome and calls Refresh to show
 * the result on the map. ChoosePoints, Show3D and Refresh are callbacks to be set from outside; an
 * unset one is skipped, and without ChoosePoints only selected points can be used.
 */
#include "geodesy/tin/window/Warstdlg.h"

#include "document/Globals.h"
#include "document/Tobjlist.h"
#include "geodesy/tin/Contours.h"
#include "geodesy/tin/TerrainMap.h"
#include "geodesy/tin/TerrainModel.h"
#include "geodesy/tin/Trian.h"
#include "platform/DecimalSeparator.h"
#include "platform/NumberMessage.h"
#include "platform/UserPrompt.h"
#include "ui/PrepareDialog.h"
#include "ui/buttons/DialogButtons.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The hourglass while a command runs; back to normal however it ends.
struct WaitCursor {
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. A copy of this
    // object would restore twice, hence the deleted copy operations.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Points alone do not count as a model: at least one triangle must have been formed.
bool HaveModel()
{
    return Triangulation && !Triangulation->Trojkaty.empty();
}

} // namespace

// Shows the message itself, so a caller only has to return on false. Value is to be used only
// after true. The 3D dialog reads its height factor through this too.
bool ReadUserNumber(const QString& Text, double& Value)
{
    if (ReadTypedReal(Text, Value))
        return true;
    ShowError(BadRealNumberMessage());
    return false;
}

TWarstwice::TWarstwice(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Warstwice"));
    setWindowTitle(QStringLiteral("Tworzenie warstwic"));
    setModal(false);
    auto* root = new QVBoxLayout(this);

    auto* model = new QGridLayout;
    BitBtn1 = NamedButton(this, "BitBtn1", QStringLiteral("Wybór punktów"));
    UseSelectedCB = new QCheckBox(QStringLiteral("Użyj"), this);
    UseLabel = new QLabel(QStringLiteral("zaznaczone"), this);
    NoZeroH = new QCheckBox(QStringLiteral("pomiń punkty z H=0"), this);
    // Ticked from the start: points with height 0 stay out of the model unless the user asks for
    // them.
    NoZeroH->setChecked(true);
    ShowTrian = new QCheckBox(QStringLiteral("pokaż siatkę trójkątów"), this);
    SpeedButton1 = NamedButton(this, "SpeedButton1", QStringLiteral("DTM 3D"));
    model->addWidget(BitBtn1, 0, 0);
    auto* use = new QHBoxLayout;
    use->addWidget(UseSelectedCB);
    use->addWidget(UseLabel);
    model->addLayout(use, 0, 1);
    model->addWidget(NoZeroH, 1, 0, 1, 2);
    model->addWidget(ShowTrian, 2, 0);
    model->addWidget(SpeedButton1, 2, 1);
    root->addLayout(model);

    auto* contours = new QGridLayout;
    BitBtn2 = NamedButton(this, "BitBtn2", QStringLiteral("Utwórz warstwice"));
    OneContourBtn = NamedButton(this, "OneContourBtn", QStringLiteral("Tylko 1"));
    OneContourBtn->setToolTip(QStringLiteral("Utwórz tylko jedną warstwicę o podanej wysokości"));
    Ciecie = new QLineEdit(QStringLiteral("1"), this);
    Pogrub = new QCheckBox(QStringLiteral("pogrub co piątą"), this);
    MakePol = new QCheckBox(QStringLiteral("dodaj warstwice pomocnicze (1/2)"), this);
    MakeCwierc = new QCheckBox(QStringLiteral("dodaj warstwice uzupełniające (1/4)"), this);
    contours->addWidget(BitBtn2, 0, 0);
    contours->addWidget(OneContourBtn, 0, 1);
    auto* interval = new QHBoxLayout;
    interval->addWidget(new QLabel(QStringLiteral("Cięcie warstwicowe:"), this));
    interval->addWidget(Ciecie);
    interval->addWidget(new QLabel(QStringLiteral("m."), this));
    contours->addLayout(interval, 1, 0, 1, 2);
    contours->addWidget(Pogrub, 2, 0, 1, 2);
    contours->addWidget(MakePol, 3, 0, 1, 2);
    contours->addWidget(MakeCwierc, 4, 0, 1, 2);
    root->addLayout(contours);

    auto* smooth = new QGridLayout;
    BitBtn3 = NamedButton(this, "BitBtn3", QStringLiteral("Wygładź warstwice"));
    Interpolacja = new QCheckBox(QStringLiteral("Dokładna interpolacja"), this);
    SmoothFactor = new QLineEdit(QStringLiteral("3"), this);
    smooth->addWidget(BitBtn3, 0, 0);
    smooth->addWidget(Interpolacja, 0, 1);
    smooth->addWidget(new QLabel(QStringLiteral("Współczynnik  wygładzenia:"), this), 1, 0);
    smooth->addWidget(SmoothFactor, 1, 1);
    root->addLayout(smooth);

    // "Wybór punktów", the first step, stays the default the dialog opens on.
    const TCloseButton close =
        CloseButton(this, {.Text = QStringLiteral("&Zamknij"), .Accepts = false, .Default = false});
    // Named OKBtn, yet this is the "Zamknij" button, created with Accepts false.
    OKBtn = close.Button;
    root->addLayout(close.Row);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(OneContourBtn, &QPushButton::clicked, this, [this] { OneContourBtnClick(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    // clicked comes only from the user's action, so a setChecked in code does not draw or remove
    // the mesh.
    connect(ShowTrian, &QCheckBox::clicked, this, [this] { ShowTrianClick(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    PrepareDialog(this);
    UpdateSelectionControls();
}

void TWarstwice::showEvent(QShowEvent* event)
{
    // The map's selection may have changed while the window was hidden.
    UpdateSelectionControls();
    QDialog::showEvent(event);
}

void TWarstwice::UpdateSelectionControls()
{
    // Only the enabled state changes; a tick set earlier stays in the box.
    const bool any = HasSelectedFreePoint();
    UseSelectedCB->setEnabled(any);
    UseLabel->setEnabled(any);
}

void TWarstwice::BitBtn1Click()
{
    // Both tests are needed: a tick left from an earlier selection must not count once nothing is
    // selected and the box is disabled.
    const bool useSelected = UseSelectedCB->isEnabled() && UseSelectedCB->isChecked();
    // Borrowed pointers: the handler frees none of them, and the points must outlive the build.
    std::vector<const T_Free_Point*> points;
    if (useSelected) {
        points = SelectedFreePoints();
    } else {
        QStringList entries;
        // A cancelled chooser and an unset one end alike, before the present model is touched.
        if (!ChoosePoints || !ChoosePoints(entries))
            return;
        points = FreePointsNamed(entries);
    }
    // Declared outside the block so that the result outlives the WaitCursor, which is gone before
    // the message below opens.
    TBuildResult r;
    {
        WaitCursor wait;
        r = BuildTerrainModelFrom(points, NoZeroH->isChecked());
    }
    // With any other result this handler adds no message, mesh or refresh.
    if (r != TBuildResult::Built)
        return;
    // This path opened no chooser, so the message confirms which points were used.
    if (useSelected)
        Prompt().Message(QStringLiteral("OK - utworzono model z zaznaczonych punktów"));
    // False is also what ShowTrianClick passes when the mesh is switched on. The new mesh is drawn
    // before Refresh so that it shows at once.
    if (ShowTriangles)
        DrawTriangulation(false);
    if (Refresh)
        Refresh();
}

void TWarstwice::BitBtn2Click()
{
    // Asked before the interval is read, so a missing model is reported first and a bad number
    // does not add a second message.
    if (!HaveModel()) {
        Prompt().Message(QStringLiteral("Najpierw utwórz model terenu"), UserPrompt::Kind::Warning);
        return;
    }
    double interval = 0;
    if (!ReadUserNumber(Ciecie->text(), interval))
        return;
    TContourResult r;
    {
        WaitCursor wait;
        // No range is tested here: whatever interval reads as a number is passed on, and the
        // result tells how it went.
        r = MakeContours(Pogrub->isChecked(), MakePol->isChecked(), MakeCwierc->isChecked(), interval);
    }
    // Lack of memory is an error, other failures are warnings, and Done stays silent.
    if (r == TContourResult::NoMemory)
        Prompt().Message(ContourResultText(r), UserPrompt::Kind::Error);
    else if (r != TContourResult::Done)
        Prompt().Message(ContourResultText(r), UserPrompt::Kind::Warning);
    // Runs whatever the result, unlike in BitBtn1Click, where a failed build returns early.
    if (Refresh)
        Refresh();
}

void TWarstwice::OneContourBtnClick()
{
    if (!HaveModel()) {
        Prompt().Message(QStringLiteral("Najpierw utwórz model terenu"), UserPrompt::Kind::Warning);
        return;
    }
    // The prompt works on a copy, so a cancel leaves the remembered height as it was.
    QString text = SingleHeight;
    if (!Prompt().InputQuery(QStringLiteral("Tworzenie warstwicy"), QStringLiteral("Podaj H warstwicy"), text))
        return;
    // Kept before it is parsed: after a slip such as "12x" the next prompt offers that text for
    // correction.
    SingleHeight = text;
    double h = 0;
    if (!ReadUserNumber(text, h))
        return;
    MakeSingleContour(h);
    if (Refresh)
        Refresh();
}

void TWarstwice::BitBtn3Click()
{
    const QString t = SmoothFactor->text().trimmed();
    bool ok = false;
    // Whole numbers only: "3" reads, while "2.5" gives the message, which quotes the text as
    // typed, untrimmed.
    const int factor = t.toInt(&ok);
    if (!ok) {
        ShowError(QStringLiteral("„%1” nie jest prawidłową liczbą całkowitą").arg(SmoothFactor->text()));
        return;
    }
    int skipped = 0;
    bool any;
    {
        WaitCursor wait;
        // HaveModel is not asked, as smoothing works on contours already made. False means there
        // were none; true with skipped at 2 means two were left unchanged, which the warning
        // reports; true with 0 passes without a message.
        any = SmoothContours(factor, Interpolacja->isChecked(), skipped);
    }
    if (!any)
        ShowError(QStringLiteral("Nie ma żadnych warstwic"));
    else if (skipped > 0)
        Prompt().Message(QStringLiteral("Nie wygładzono warstwic: %1 (zbyt krótkie, zbyt długie lub o zbyt "
                                        "nierównych odstępach wierzchołków); zostały bez zmian")
                             .arg(skipped),
                         UserPrompt::Kind::Warning);
    if (Refresh)
        Refresh();
}

void TWarstwice::ShowTrianClick()
{
    // The flag is set first because the argument is its negation: ticking gives ShowTriangles true
    // and DrawTriangulation(false), unticking gives false and DrawTriangulation(true).
    ShowTriangles = ShowTrian->isChecked();
    DrawTriangulation(!ShowTriangles);
    if (Refresh)
        Refresh();
}

void TWarstwice::SpeedButton1Click()
{
    if (!HaveModel()) {
        Prompt().Message(QStringLiteral("Najpierw wybierz punkty"), UserPrompt::Kind::Warning);
        return;
    }
    if (Show3D)
        Show3D();
}

TWarstwice& Warstwice()
{
    // Deleting the main window deletes this child and clears the QPointer, so the next call builds
    // a new window. Its typed values and callbacks then start afresh and the callbacks must be set
    // again.
    static QPointer<TWarstwice> dlg;
    if (!dlg) {
        QWidget* main = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("TMainForm"))
                main = w;
        dlg = new TWarstwice(main);
    }
    return *dlg;
}
