/*
 * Edits the number, position, height, code, colour and angle of a symbol, and which of its texts
 * are drawn. Values put into the controls before the dialog is shown are not counted as changes:
 * FormActivate refills the code list and clears the change flags at each showing, and the signal
 * handlers set them again on an edit. done() holds back OK and the line button until the
 * coordinates and the height are numbers. Fields() then collects the entries into one structure.
 */
#include "ui/dialogs/SymbolDlg.h"
#include "ui/dialogs/TextDlgParts.h"

#include "document/io/Format.h"
#include "document/Globals.h"
#include "document/Tstlist.h"
#include "document/Utils.h"
#include "platform/UserPrompt.h"
#include "platform/NumberMessage.h"
#include "ui/dialogs/Elay_dlg.h"
#include "ui/dialogs/FontDlg.h"
#include "ui/MapWindow.h"
#include "ui/PrepareDialog.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/dialogs/SymbolTypesDlg.h"
#include "ui/dialogs/TextDlg.h"
#include "ui/WindowHelpers.h"
#include "ui/buttons/DialogButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

std::unique_ptr<TSymbolDlg> g_symbolDlg;

// Unreadable text counts as 0. That can happen when Fields() is called after a result that done()
// does not check.
double ReadOrZero(const QLineEdit* Edit)
{
    double v = 0;
    return ReadTypedReal(Edit->text(), v) ? v : 0;
}

} // namespace

TSymbolDlg::TSymbolDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SymbolDlg"));
    setWindowTitle(QStringLiteral("Symbol"));
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    const auto edit = [this](const char* name, const QString& text = QString()) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    NumberEd = edit("NumberEd");
    XEd = edit("XEd");
    YEd = edit("YEd");
    HeightEd = edit("HeightEd", QStringLiteral("0"));
    form->addRow(QStringLiteral("Numer :"), NumberEd);
    form->addRow(QStringLiteral("X :"), XEd);
    form->addRow(QStringLiteral("Y :"), YEd);
    form->addRow(QStringLiteral("Wysokość :"), HeightEd);

    auto* codeRow = new QHBoxLayout;
    auto* code = new TDropDownCombo(this);
    // Opening the list already counts as a change, since picking the code that is shown emits no
    // currentTextChanged.
    code->OnDropDown = [this] { SymbolCodeChanged = true; };
    CodeEd = code;
    CodeEd->setObjectName(QStringLiteral("CodeEd"));
    CodeEd->setEditable(true);
    CodeEd->setToolTip(QStringLiteral("Dwuklik = kod z punktu swobodnego"));
    // In an editable combo box the inner line edit receives the mouse, so the filter has to sit
    // there for the double click to be seen.
    CodeEd->lineEdit()->installEventFilter(this);
    SpeedButton1 = NamedToolButton(this, "SpeedButton1", QStringLiteral("..."), QStringLiteral("Wybierz kod"));
    codeRow->addWidget(CodeEd, 1);
    codeRow->addWidget(SpeedButton1);
    form->addRow(QStringLiteral("Kod :"), codeRow);
    v->addLayout(form);

    HeightCB = new QCheckBox(QStringLiteral("Rysuj wysokość"), this);
    HeightCB->setObjectName(QStringLiteral("HeightCB"));
    NumberCB = new QCheckBox(QStringLiteral("Rysuj numer"), this);
    NumberCB->setObjectName(QStringLiteral("NumberCB"));
    auto* opisRow = new QHBoxLayout;
    OpisCB = new QCheckBox(QStringLiteral("Rysuj opis:"), this);
    OpisCB->setObjectName(QStringLiteral("OpisCB"));
    Opis = edit("Opis");
    opisRow->addWidget(OpisCB);
    opisRow->addWidget(Opis, 1);
    ToZentrixCB = new QCheckBox(QStringLiteral("Zapis do Zentrix"), this);
    ToZentrixCB->setObjectName(QStringLiteral("ToZentrixCB"));
    NoCommitCB = new QCheckBox(QStringLiteral("Nie pokazuj dialogu"), this);
    NoCommitCB->setObjectName(QStringLiteral("NoCommitCB"));
    v->addWidget(HeightCB);
    v->addWidget(NumberCB);
    v->addLayout(opisRow);
    v->addWidget(ToZentrixCB);
    v->addWidget(NoCommitCB);

    const TRotateRow turn = NewRotateRow(this, QStringLiteral("Edycja obrotu"));
    RotatePanel = turn.Panel;
    Angle = turn.Angle;
    Angle->setToolTip(QStringLiteral("Kąt obrotu (w gradach)"));
    UpDownGradyUp = turn.Up;
    UpDownGradyDown = turn.Down;
    RotateButton = turn.Rotate;
    ToLineBtn = turn.ToLine;
    v->addWidget(RotatePanel);

    // ColorCb gets its combo box in this call, so filling and connecting it must come later.
    ColorBox = NewColorRow(this, ColorCb, [this] { SymbolColorChanged = true; });
    v->addWidget(ColorBox);

    // Cancel ends with mrCancel, whereas a plain reject() would return 0.
    const TOkCancel okCancel = OkCancelButtons(this, {.OnCancel = [this] { done(mrCancel); }});
    OKBtn = okCancel.Ok;
    CancelBtn = okCancel.Cancel;
    v->addLayout(okCancel.Row);

    FillColorCombo(ColorCb);

    // Both buttons close the dialog and leave the action to whoever reads the result. done()
    // checks the numbers for mrTextToLine but not for mrTextRotate.
    connect(RotateButton, &QPushButton::clicked, this, [this] { done(mrTextRotate); });
    connect(ToLineBtn, &QPushButton::clicked, this, [this] { done(mrTextToLine); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(CodeEd, &QComboBox::currentTextChanged, this, [this] { SymbolCodeChanged = true; });
    connect(ColorCb, &QComboBox::currentIndexChanged, this, [this] { SymbolColorChanged = true; });
    connect(Angle, &QLineEdit::textChanged, this, [this] { SymbolAngleChanged = true; });
    connect(NumberEd, &QLineEdit::textChanged, this, [this] { SymbolNumberChanged = true; });

    PrepareDialog(this);
}

void TSymbolDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TSymbolDlg::FormActivate()
{
    CodeEd->setFocus();
    // Clearing the list would lose the code, so it is kept aside and put back below. It may be a
    // code that SymbolTypes does not contain, which an editable combo box accepts.
    const QString code = CodeEd->currentText();
    // Keeps the refill from being reported as a series of text changes.
    const QSignalBlocker block(CodeEd);
    CodeEd->clear();
    if (SymbolTypes) {
        for (int i = 0; i < SymbolTypes->Count(); ++i)
            CodeEd->addItem(SymbolTypes->GetItems(i)->Code);
    }
    CodeEd->setCurrentText(code);
    // With the whole code selected, the first key typed replaces it.
    CodeEd->lineEdit()->selectAll();
    // When the colour row is hidden the user cannot choose, so Fields() reports ActiveColor.
    // Otherwise the colour set before the showing stays.
    if (ColorBox->isHidden())
        SelectColorInCombo(ColorCb, ActiveColor);
    // Has to follow the colour selection above, which can itself set SymbolColorChanged.
    SymbolNumberChanged = SymbolColorChanged = SymbolCodeChanged = SymbolAngleChanged = false;
    // Needs a main window with a point database named; a disabled box is read as false in Fields()
    // even when it is ticked.
    ToZentrixCB->setEnabled(MainForm && !MainForm->GetPointTb.DatabaseName.isEmpty());
}

void TSymbolDlg::done(int r)
{
    if (r == mrOk || r == mrTextToLine) {
        // The first entry that is not a number gets the focus, and the return without
        // QDialog::done keeps the dialog open.
        for (QLineEdit* e : {XEd, YEd, HeightEd}) {
            double v = 0;
            if (!ReadTypedReal(e->text(), v)) {
                ShowError(BadRealNumberMessage());
                e->setFocus();
                e->selectAll();
                return;
            }
        }
        // The tick is moved into NoDialogChosen and the box cleared, so it does not carry over to
        // the next showing. Other results leave NoDialogChosen as it was.
        NoDialogChosen = NoCommitCB->isChecked();
        NoCommitCB->setChecked(false);
    }
    QDialog::done(r);
}

bool TSymbolDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && watched == CodeEd->lineEdit())
        CodeEdDblClick();
    // The event is passed on, so the line edit still handles the double click itself.
    return QDialog::eventFilter(watched, event);
}

TSymbolDlgFields TSymbolDlg::Fields() const
{
    TSymbolDlgFields f;
    f.NumberEd = NumberEd->text();
    f.XEd = ReadOrZero(XEd);
    f.YEd = ReadOrZero(YEd);
    f.HeightEd = ReadOrZero(HeightEd);
    // The raw text goes along with the number, because "0" and an unreadable height both give 0 in
    // HeightEd.
    f.HeightText = HeightEd->text();
    f.CodeEd = CodeEd->currentText();
    f.ColorCb = ComboSelectedColor(ColorCb);
    f.NumberCB = NumberCB->isChecked();
    f.HeightCB = HeightCB->isChecked();
    f.OpisCB = OpisCB->isChecked();
    f.Opis = Opis->text();
    f.ToZentrixCB = ToZentrixCB->isEnabled() && ToZentrixCB->isChecked();
    return f;
}

void TSymbolDlg::SpeedButton1Click()
{
    const QString code = PickSymbolType(CodeEd->currentText());
    if (code.isEmpty())
        return;
    CodeEd->setCurrentText(code);
    // Set by hand because setCurrentText emits nothing when the picked code equals the one shown.
    SymbolCodeChanged = true;
}

void TSymbolDlg::CodeEdDblClick()
{
    // An empty FreeCode leaves the typed code alone. Otherwise the text change sets
    // SymbolCodeChanged through the connected signal.
    if (!FreeCode.isEmpty())
        CodeEd->setCurrentText(FreeCode);
}

TSymbolDlg& SymbolDlg()
{
    if (!g_symbolDlg)
        g_symbolDlg = std::make_unique<TSymbolDlg>();
    return *g_symbolDlg;
}

// Must run while the QApplication exists, as the dialog has no parent to delete it. A later
// SymbolDlg() call builds a new one.
void FreeSymbolDlg()
{
    g_symbolDlg.reset();
}
