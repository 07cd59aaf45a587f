/*
 * Builds and serves the options dialog shown before a raster is traced. The constructor lays out
 * two groups, tracing values in pixels and clean-up values in metres, and sets their start values.
 * Each time the dialog is shown, its heading is refreshed with the current layer and colour of the
 * main window. After it is accepted, the caller reads the controls through Options as one
 * TVectOptions. A single instance is created on demand and reused, so entries last from one run to
 * the next.
 */
#include "raster/vectorize/window/dlgvect.h"

#include "document/Globals.h"
#include "ui/FormTranslate.h"
#include "ui/MapWindow.h"
#include "ui/buttons/DialogButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <QPointer>

namespace {

// Owned by the main window when there is one.
QPointer<TDlgOpcjeVect> dialog;

// The object name is the key by which a control can be found, and it matches the names
// TVectOptions::Set takes. The parent owns the widget. No validator is set, so any text can be
// entered.
QLineEdit* NewEdit(QWidget* parent, const char* name, const QString& text)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    e->setMaximumWidth(90);
    return e;
}

QSlider* NewTrackBar(QWidget* parent, const char* name, int min, int max, int position)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QLatin1String(name));
    // The range goes in before the position, because QSlider clamps a value to the range in force
    // at that moment.
    s->setRange(min, max);
    s->setValue(position);
    return s;
}

QCheckBox* NewCheck(QWidget* parent, const char* name, const QString& text, bool on)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    c->setChecked(on);
    return c;
}

} // namespace

// The start values repeat the defaults of TVectOptions, so a change to one has to be made in the
// other as well.
TDlgOpcjeVect::TDlgOpcjeVect(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgOpcjeVect"));
    setWindowTitle(QStringLiteral("Wektoryzacja rastra - Opcje"));
    auto* top = new QVBoxLayout(this);
    UstawieniaLabel = new QLabel(QStringLiteral("Warstwa:"), this);
    UstawieniaLabel->setObjectName(QStringLiteral("UstawieniaLabel"));
    top->addWidget(UstawieniaLabel);

    auto* trace = new QGroupBox(QStringLiteral("Opcje wektoryzacji (wszystkie wymiary w pixlach)"), this);
    trace->setObjectName(QStringLiteral("GroupBox1"));
    auto* tg = new QGridLayout(trace);
    auto* devBox = new QGroupBox(QStringLiteral("Stopień generalizacji linii"), trace);
    auto* devRow = new QHBoxLayout(devBox);
    DevFactor = NewTrackBar(devBox, "DevFactor", 0, 50, 15);
    // Has to agree with the start position above, 15 tenths. The slider's signal is connected
    // further down, so nothing rewrites this text until the slider moves.
    DevLabel = new QLabel(QStringLiteral("1.5"), devBox);
    DevLabel->setObjectName(QStringLiteral("DevLabel"));
    devRow->addWidget(DevFactor);
    devRow->addWidget(DevLabel);
    tg->addWidget(devBox, 0, 0, 1, 2);
    MinPolylineLength = NewEdit(trace, "MinPolylineLength", QStringLiteral("5"));
    MaxPolylineLength = NewEdit(trace, "MaxPolylineLength", QStringLiteral("100000"));
    MaxSpotArea = NewEdit(trace, "MaxSpotArea", QStringLiteral("10"));
    tg->addWidget(new QLabel(QStringLiteral("Linie nie krótsze niż:"), trace), 1, 0);
    tg->addWidget(MinPolylineLength, 1, 1);
    tg->addWidget(new QLabel(QStringLiteral("nie dłuższe niż:"), trace), 2, 0);
    tg->addWidget(MaxPolylineLength, 2, 1);
    tg->addWidget(new QLabel(QStringLiteral("Pomijaj dziury mniejsze niż:"), trace), 3, 0);
    tg->addWidget(MaxSpotArea, 3, 1);
    auto* dashBox = new QGroupBox(QStringLiteral("Linie przerywane:"), trace);
    auto* dg = new QGridLayout(dashBox);
    MergeFactor = NewTrackBar(dashBox, "MergeFactor", 0, 5, 2);
    MaxGapSize = NewEdit(dashBox, "MaxGapSize", QStringLiteral("150"));
    dg->addWidget(new QLabel(QStringLiteral("współczynnik łączenia:"), dashBox), 0, 0);
    dg->addWidget(MergeFactor, 0, 1);
    dg->addWidget(new QLabel(QStringLiteral("Max rozmiar przerwy:"), dashBox), 1, 0);
    dg->addWidget(MaxGapSize, 1, 1);
    tg->addWidget(dashBox, 4, 0, 1, 2);
    top->addWidget(trace);

    // Lengths in this group are terrain metres, unlike the pixels above: they apply to the lines
    // after tracing.
    auto* clean = new QGroupBox(QStringLiteral("Poprawianie linii po wektoryzacji (wszystkie wymiary w metrach)"), this);
    clean->setObjectName(QStringLiteral("GroupBox2"));
    auto* cg = new QGridLayout(clean);
    FirstGeneralizationCB =
        NewCheck(clean, "FirstGeneralizationCB", QStringLiteral("Wstępna generalizacja przebiegu linii"), false);
    cg->addWidget(FirstGeneralizationCB, 0, 0, 1, 3);
    UsunKrotkieCB = NewCheck(clean, "UsunKrotkieCB", QStringLiteral("Usuwanie boków krótszych niż:"), false);
    UsunKrotkieVal = NewEdit(clean, "UsunKrotkieVal", QStringLiteral("1"));
    cg->addWidget(UsunKrotkieCB, 1, 0, 1, 2);
    cg->addWidget(UsunKrotkieVal, 1, 2);
    GeneralizationCB = NewCheck(clean, "GeneralizationCB",
                                QStringLiteral("Generalizacja przebiegu linii, pomijać odchylenia <"), false);
    GeneralizationVal = NewEdit(clean, "GeneralizationVal", QStringLiteral("1"));
    cg->addWidget(GeneralizationCB, 2, 0, 1, 2);
    cg->addWidget(GeneralizationVal, 2, 2);
    PerpCB = NewCheck(clean, "PerpCB", QStringLiteral("Poprawienie odchyleń od prostopadłości do"), false);
    PerpDegrees = NewEdit(clean, "PerpDegrees", QStringLiteral("5"));
    PerpVal = NewEdit(clean, "PerpVal", QStringLiteral("2"));
    cg->addWidget(PerpCB, 3, 0);
    cg->addWidget(PerpDegrees, 3, 1);
    cg->addWidget(new QLabel(QStringLiteral("stopni"), clean), 3, 2);
    cg->addWidget(new QLabel(QStringLiteral("przy dopuszczalnym przesunięciu węzłow o:"), clean), 4, 0, 1, 2);
    cg->addWidget(PerpVal, 4, 2);
    ShortLinesCB = NewCheck(clean, "ShortLinesCB", QStringLiteral("Pomiń linie krótsze niż:"), true);
    ShortLinesVal = NewEdit(clean, "ShortLinesVal", QStringLiteral("1"));
    cg->addWidget(ShortLinesCB, 5, 0, 1, 2);
    cg->addWidget(ShortLinesVal, 5, 2);
    top->addWidget(clean);

    const TOkCancel okCancel = OkCancelButtons(this);
    OKBtn = okCancel.Ok;
    CancelBtn = okCancel.Cancel;
    top->addLayout(okCancel.Row);
    // Connected after the sliders have their start values, so building the form triggers no
    // handler.
    connect(DevFactor, &QSlider::valueChanged, this, [this] { DevFactorChange(); });
    connect(MergeFactor, &QSlider::valueChanged, this, [this] { DevFactorChange(); });
    // Comes last, when all the labels and boxes it may have to translate exist.
    TranslateForm(this);
}

void TDlgOpcjeVect::DevFactorChange()
{
    // The slider holds whole tenths. Dividing by 10.0 keeps the fraction, so 15 shows as 1.5 and
    // 50 as 5.0.
    DevLabel->setText(QString::asprintf("%0.1f", DevFactor->value() / 10.0));
}

// Shows the layer and colour currently chosen in the main window. Without that window, or without
// its combo boxes, the names stay empty and the label shows just its captions.
void TDlgOpcjeVect::FormActivate()
{
    QString layer;
    QString color;
    if (MainForm) {
        if (MainForm->LayerCombo)
            layer = MainForm->LayerCombo->currentText();
        // An index of -1 stands for no combo box or no choice. The bounds test below rejects it,
        // along with an index past the end of the palette names.
        const int index = MainForm->ColorCb ? MainForm->ColorCb->currentIndex() : -1;
        if (index >= 0 && index < int(PaletteNames.size()))
            color = QString::fromUtf8(PaletteNames[std::size_t(index)]);
    }
    UstawieniaLabel->setText(QStringLiteral("Warstwa") + QStringLiteral(": ") + layer + QStringLiteral("; ")
                             + QStringLiteral("Kolor") + QStringLiteral(": ") + color);
}

void TDlgOpcjeVect::showEvent(QShowEvent* event)
{
    // Done on every show rather than once in the constructor, since the dialog is reused and the
    // layer or colour may have changed in between.
    FormActivate();
    QDialog::showEvent(event);
}

// Copies each control into a fresh record that no longer depends on the dialog. Edit texts are
// passed on as typed, even when empty or not a number; turning them into numbers is left to the
// code that uses the options. A field added to TVectOptions needs a line here, or it keeps its
// default whatever the dialog shows.
TVectOptions TDlgOpcjeVect::Options() const
{
    TVectOptions o;
    o.DevFactor = DevFactor->value();
    o.MinPolylineLength = MinPolylineLength->text();
    o.MaxPolylineLength = MaxPolylineLength->text();
    o.MaxSpotArea = MaxSpotArea->text();
    o.MergeFactor = MergeFactor->value();
    o.MaxGapSize = MaxGapSize->text();
    o.FirstGeneralization = FirstGeneralizationCB->isChecked();
    o.UsunKrotkie = UsunKrotkieCB->isChecked();
    o.UsunKrotkieVal = UsunKrotkieVal->text();
    o.Generalization = GeneralizationCB->isChecked();
    o.GeneralizationVal = GeneralizationVal->text();
    o.Perp = PerpCB->isChecked();
    o.PerpDegrees = PerpDegrees->text();
    o.PerpVal = PerpVal->text();
    o.ShortLines = ShortLinesCB->isChecked();
    o.ShortLinesVal = ShortLinesVal->text();
    return o;
}

// Creates the dialog at the first call. The main window, as parent, may delete it; the QPointer
// then turns null by itself and the next call builds a new one instead of returning a dangling
// reference.
TDlgOpcjeVect& DlgOpcjeVect()
{
    if (!dialog)
        dialog = new TDlgOpcjeVect(MainForm);
    return *dialog;
}

void FreeDlgOpcjeVect()
{
    // Does nothing when no dialog exists. The QPointer clears itself, but references obtained
    // earlier from DlgOpcjeVect are no longer valid.
    delete dialog.data();
}
