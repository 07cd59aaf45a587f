/*
 * Edits a map text either as free lines in MemoMe or as a fraction with an upper and a lower field
 * in TwoPanel, along with its font, alignment, angle, colour and leader. Which form applies is
 * read from whether TwoPanel is hidden, so it has to be set before the dialog is shown.
 * FormActivate loads the font on each showing and then clears flags that the signal handlers set
 * again on a change. Closing goes through done, which for the accepting codes reads the font and
 * joins a fraction into MemoMe, so Lines() serves both forms.
 */
#include "ui/dialogs/MemoDlg.h"
#include "ui/dialogs/TextDlgParts.h"

#include "document/Globals.h"
#include "ui/dialogs/FontDlg.h"
#include "ui/FormTranslate.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/dialogs/TextDlg.h"
#include "ui/WindowHelpers.h"
#include "ui/buttons/DialogButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>

namespace {

// The one dialog, built by MemoDlg() on first use. FreeMemoDlg() destroys it, and references
// handed out before are then dead.
std::unique_ptr<TMemoDlg> g_memoDlg;

// Enter in the upper text of a fraction goes on to the lower one instead of
// closing the dialog; entering either field decides whether OK is default.
class TFractionEvents : public QObject {
public:
    // The dialog is also the parent of the filter and deletes it, so dlg_ needs no check in
    // eventFilter.
    TFractionEvents(TMemoDlg* Dlg) : QObject(Dlg), dlg_(Dlg) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Focus events are only observed: the false at the end lets the field handle them as
        // usual.
        if (event->type() == QEvent::FocusIn) {
            if (watched == dlg_->EditGorny)
                dlg_->OKBtn->setDefault(false);
            else if (watched == dlg_->EditDolny)
                dlg_->OKBtn->setDefault(true);
        } else if (event->type() == QEvent::KeyPress && watched == dlg_->EditGorny) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Moving the focus raises FocusIn on the lower field, which makes OK the default,
                // so a second Enter accepts. Returning true keeps this first Enter from reaching
                // the field and the dialog.
                dlg_->EditDolny->setFocus();
                return true;
            }
        }
        return false;
    }

private:
    TMemoDlg* dlg_;
};

} // namespace

TMemoDlg::TMemoDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MemoDlg"));
    setWindowTitle(QStringLiteral("Wprowadź tekst"));
    auto* v = new QVBoxLayout(this);

    MemoMe = new QPlainTextEdit(this);
    MemoMe->setObjectName(QStringLiteral("MemoMe"));
    MemoMe->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoMe->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoMe->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    v->addWidget(MemoMe);

    TwoPanel = new QWidget(this);
    TwoPanel->setObjectName(QStringLiteral("TwoPanel"));
    auto* two = new QGridLayout(TwoPanel);
    EditGorny = new QLineEdit(TwoPanel);
    EditGorny->setObjectName(QStringLiteral("EditGorny"));
    EditDolny = new QLineEdit(TwoPanel);
    EditDolny->setObjectName(QStringLiteral("EditDolny"));
    IncCB1 = new QCheckBox(QStringLiteral("+1"), TwoPanel);
    IncCB1->setObjectName(QStringLiteral("IncCB1"));
    IncCB = new QCheckBox(QStringLiteral("+1"), TwoPanel);
    IncCB->setObjectName(QStringLiteral("IncCB"));
    for (QCheckBox* b : {IncCB1, IncCB})
        b->setToolTip(QStringLiteral("Zwiększaj o 1 przy wstawianiu (tylko liczby)"));
    two->addWidget(new QLabel(QStringLiteral("Tekst górny:"), TwoPanel), 0, 0);
    two->addWidget(EditGorny, 0, 1);
    two->addWidget(IncCB1, 0, 2);
    two->addWidget(new QLabel(QStringLiteral("Tekst dolny:"), TwoPanel), 1, 0);
    two->addWidget(EditDolny, 1, 1);
    two->addWidget(IncCB, 1, 2);
    // The free text is the initial form; the fraction fields appear only when a caller shows this
    // panel.
    TwoPanel->hide();
    v->addWidget(TwoPanel);

    auto* row = new QHBoxLayout;
    ClearBtn = NamedButton(this, "ClearBtn", QStringLiteral("Wyczyść"));
    ClearBtn->setToolTip(QStringLiteral("Wyczyść|Usuwa tekst z okienka"));
    HeightCB = new QComboBox(this);
    HeightCB->setObjectName(QStringLiteral("HeightCB"));
    HeightCB->setEditable(true);
    HeightCB->addItems({QStringLiteral("1.0"), QStringLiteral("1.4"), QStringLiteral("1.8"), QStringLiteral("2.5"),
                        QStringLiteral("3.5"), QStringLiteral("5.0"), QStringLiteral("7.0"), QStringLiteral("10.0")});
    TextFontBtn = NamedButton(this, "TextFontBtn", QStringLiteral("Czcionka..."));
    row->addWidget(ClearBtn);
    row->addWidget(HeightCB);
    row->addWidget(new QLabel(QStringLiteral("mm"), this));
    row->addWidget(TextFontBtn);
    v->addLayout(row);

    auto* boxes = new QGridLayout;
    HideMemoCB = new QCheckBox(QStringLiteral("P&rzesłania tło"), this);
    HideMemoCB->setObjectName(QStringLiteral("HideMemoCB"));
    ItalicTextCB = new QCheckBox(QStringLiteral("P&ochyłe"), this);
    ItalicTextCB->setObjectName(QStringLiteral("ItalicTextCB"));
    ItalicTextCB->setChecked(true);
    UnderlineCB = new QCheckBox(QStringLiteral("Po&dkreślony"), this);
    UnderlineCB->setObjectName(QStringLiteral("UnderlineCB"));
    OdnosnikCB = new QCheckBox(QStringLiteral("Z od&nośnikiem:"), this);
    OdnosnikCB->setObjectName(QStringLiteral("OdnosnikCB"));
    OdnosnikCB->hide();
    ZLewejCB = new QRadioButton(QStringLiteral("<-- z -->"), this);
    ZLewejCB->setObjectName(QStringLiteral("ZLewejCB"));
    ZLewejCB->setToolTip(QStringLiteral("Odnośnik z lewej"));
    ZLewejCB->setChecked(true);
    ZPrawejCB = new QRadioButton(this);
    ZPrawejCB->setObjectName(QStringLiteral("ZPrawejCB"));
    ZPrawejCB->setToolTip(QStringLiteral("Odnośnik z prawej"));
    OdnPrzerywanyCB = new QCheckBox(QStringLiteral("linią przerywaną"), this);
    OdnPrzerywanyCB->setObjectName(QStringLiteral("OdnPrzerywanyCB"));
    boxes->addWidget(HideMemoCB, 0, 0);
    boxes->addWidget(ItalicTextCB, 0, 1);
    boxes->addWidget(UnderlineCB, 1, 0);
    boxes->addWidget(OdnosnikCB, 2, 0);
    boxes->addWidget(ZLewejCB, 2, 1);
    boxes->addWidget(ZPrawejCB, 2, 2);
    boxes->addWidget(OdnPrzerywanyCB, 3, 1);
    v->addLayout(boxes);

    // The current column is the alignment: 0 left, 1 centre, 2 right.
    JustificationGrid = new QTableWidget(1, 3, this);
    JustificationGrid->setObjectName(QStringLiteral("JustificationGrid"));
    JustificationGrid->setToolTip(QStringLiteral("Wyrównanie tekstu"));
    JustificationGrid->horizontalHeader()->hide();
    JustificationGrid->verticalHeader()->hide();
    JustificationGrid->horizontalHeader()->setDefaultSectionSize(18);
    JustificationGrid->verticalHeader()->setDefaultSectionSize(18);
    // 58 by 22 pixels: three columns and one row of 18 each, plus 4 in both directions.
    JustificationGrid->setFixedSize(3 * 18 + 4, 18 + 4);
    JustificationGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    JustificationGrid->setCurrentCell(0, 0);
    v->addWidget(JustificationGrid);

    RotatePanel = new QWidget(this);
    RotatePanel->setObjectName(QStringLiteral("RotatePanel"));
    auto* rp = new QHBoxLayout(RotatePanel);
    rp->setContentsMargins(0, 0, 0, 0);
    Angle = new QLineEdit(QStringLiteral("0"), RotatePanel);
    Angle->setObjectName(QStringLiteral("Angle"));
    RotateButton = NamedButton(RotatePanel, "RotateButton", QStringLiteral("Obrót"));
    rp->addWidget(Angle);
    rp->addWidget(RotateButton);
    v->addWidget(RotatePanel);

    ColorBox = NewColorRow(this, ColorCb, [this] { ColorChanged = true; });
    v->addWidget(ColorBox);

    const TLeaderButtons leaderRow = NewLeaderButtons(this);
    EditOdnosnikBtn = leaderRow.EditLeader;
    DelOdnosnikBtn = leaderRow.DeleteLeader;
    OKBtn = leaderRow.Ok;
    CancelBtn = leaderRow.Cancel;
    v->addLayout(leaderRow.Row);

    // Done before the connections below, so filling in these starting values does not reach their
    // handlers and set change flags.
    FillColorCombo(ColorCb);
    HeightCB->setCurrentText(QStringLiteral("2.5"));

    auto* events = new TFractionEvents(this);
    EditGorny->installEventFilter(events);
    EditDolny->installEventFilter(events);

    // These three buttons close with codes of their own, which tell the caller what to do next.
    // Rotating and drawing a leader count as accepting in done; deleting the leader does not, so
    // it closes even with an empty text.
    connect(RotateButton, &QPushButton::clicked, this, [this] { done(mrTextRotate); });
    connect(EditOdnosnikBtn, &QPushButton::clicked, this, [this] { done(mrTextToLine); });
    connect(DelOdnosnikBtn, &QPushButton::clicked, this, [this] { done(mrTextDeleteLeader); });
    connect(ClearBtn, &QPushButton::clicked, this, [this] { ClearBtnClick(); });
    connect(TextFontBtn, &QPushButton::clicked, this, [this] { ChooseTextFont(FontPart()); });
    connect(JustificationGrid, &QTableWidget::cellClicked, this, [this] { JustificationGridEnter(); });
    // The side of the leader shares JustChanged with the text alignment, so the flag alone does
    // not tell which of the two was touched.
    connect(ZLewejCB, &QRadioButton::clicked, this, [this] {
        ZPrawejCB->setChecked(!ZLewejCB->isChecked());
        JustChanged = true;
    });
    connect(ZPrawejCB, &QRadioButton::clicked, this, [this] {
        ZLewejCB->setChecked(!ZPrawejCB->isChecked());
        JustChanged = true;
    });
    // Listens to clicked and not to toggled, so a caller can preset the box without marking a
    // change. The leader is reported through FontStyleChanged.
    connect(OdnosnikCB, &QCheckBox::clicked, this, [this] {
        FontStyleChanged = true;
        ShowLeaderControls();
    });
    for (QLineEdit* e : {EditGorny, EditDolny})
        connect(e, &QLineEdit::textChanged, this, [this] { TextChanged = true; });
    // Texts set from code raise this signal too. A caller should fill the fields before showing
    // the dialog, as FormActivate then clears the flag.
    connect(MemoMe, &QPlainTextEdit::textChanged, this, [this] { TextChanged = true; });
    connect(HeightCB, &QComboBox::currentTextChanged, this, [this] { FontSizeChanged = true; });
    // An editable combo keeps Enter for itself; here Enter means OK as in
    // the other fields.
    connect(HeightCB->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        // OK loses its default state when the upper field of a fraction is entered, and Enter in
        // the height box respects that.
        if (OKBtn->isDefault())
            OKBtn->click();
    });
    for (QCheckBox* b : {ItalicTextCB, UnderlineCB})
        connect(b, &QCheckBox::clicked, this, [this] { FontStyleChanged = true; });
    connect(HideMemoCB, &QCheckBox::toggled, this, [this] { BkChanged = true; });
    connect(Angle, &QLineEdit::textChanged, this, [this] { AngleChanged = true; });
    connect(ColorCb, &QComboBox::currentIndexChanged, this, [this] { ColorChanged = true; });
    // Picking the colour that is already current does not change the index, but it raises
    // activated, so it still counts as a choice.
    connect(ColorCb, &QComboBox::activated, this, [this] { ColorChanged = true; });

    // The texts only, without the Enter walk of PrepareDialog: Enter here
    // presses OK.
    TranslateForm(this);
}

void TMemoDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TMemoDlg::ShowLeaderControls()
{
    // A visible leader edit button also means there is a leader to set up. isHidden() is used
    // because it reports the button's own state; isVisible() would be false as long as the dialog
    // itself is not on screen.
    const bool on = OdnosnikCB->isChecked() || !EditOdnosnikBtn->isHidden();
    for (QWidget* w : std::initializer_list<QWidget*>{ZLewejCB, ZPrawejCB, OdnPrzerywanyCB})
        w->setVisible(on);
}

void TMemoDlg::FormActivate()
{
    // For a fraction, focusing the upper field lets the event filter take the default away from
    // OK. For free text the default is restored here, since an earlier fraction may have left it
    // off.
    if (!TwoPanel->isHidden()) {
        EditGorny->setFocus();
    } else {
        MemoMe->setFocus();
        OKBtn->setDefault(true);
    }
    ShowLeaderControls();
    // With the colour row hidden the combo follows the active colour; with the row shown, the
    // selection already in it stays.
    if (ColorBox->isHidden())
        SelectColorInCombo(ColorCb, ActiveColor);
    ItalicTextCB->setChecked(MemoFont.Italic);
    HeightCB->setCurrentText(FontHeightText(MemoFont.Size));
    // Has to come last: setting the height above raises currentTextChanged and with it
    // FontSizeChanged, which would otherwise look like an edit by the user.
    FontSizeChanged = FontStyleChanged = BkChanged = JustChanged = AngleChanged = TextChanged = false;
}

// A line break at the very end does not count as a further line: "a\nb\n" gives two lines. Only
// one is dropped, so "a\n\n" still gives "a" and an empty line.
QStringList TMemoDlg::Lines() const
{
    const QString text = MemoMe->toPlainText();
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Accepting, rejecting and the buttons with their own codes all arrive here. Cancel and the
// deletion of the leader skip the block, so they leave the text and MemoFont as they are.
void TMemoDlg::done(int r)
{
    if (r == mrOk || r == mrTextToLine || r == mrTextRotate) {
        // Runs before the fraction is handled because it works with MemoFont; the underline set
        // for a fraction below must have the last word.
        ReadHeightAndStyle();
        if (!TwoPanel->isHidden()) {
            // The upper text becomes the first line and the lower one the second: "12" and "5" are
            // returned by Lines() as those two entries.
            MemoMe->setPlainText(EditGorny->text() + QLatin1Char('\n') + EditDolny->text());
            // The upper text is drawn underlined, as a fraction.
            MemoFont.Underline = true;
            // From here on the dialog counts as holding free text, so a caller has to show the
            // panel again before the next fraction.
            TwoPanel->hide();
        }
        // No caller may get OK for a text without lines: the dialog waits.
        if (Lines().isEmpty()) {
            MemoMe->setFocus();
            return;
        }
    }
    QDialog::done(r);
}

// Both the font dialog and the reading of height and style get this same bundle, so they work with
// the same boxes, font and flags.
TFontPart TMemoDlg::FontPart()
{
    return {{HeightCB, HideMemoCB, ItalicTextCB, UnderlineCB}, MemoFont, FontSizeChanged, FontStyleChanged};
}

// The leading :: in the call is needed: without it the name would find this member, which takes no
// arguments.
void TMemoDlg::ReadHeightAndStyle()
{
    ::ReadHeightAndStyle(FontPart());
}

void TMemoDlg::JustificationGridEnter()
{
    static const char* const horiz[] = {"do lewej", "centralnie", "do prawej"};
    // The grid reports column -1 when no cell is current; the clamp turns that into 0 and keeps
    // the index within the three texts. The chosen column itself stays in the grid.
    const int c = std::clamp(JustificationGrid->currentColumn(), 0, 2);
    JustificationGrid->setToolTip(QStringLiteral("Wyrównanie tekstu: ") + QString::fromUtf8(horiz[c]));
    JustChanged = true;
}

// Empties both forms, whichever is showing, so no old text is left behind in the hidden one. Font,
// colour and leader settings stay.
void TMemoDlg::ClearBtnClick()
{
    MemoMe->clear();
    EditGorny->clear();
    EditDolny->clear();
}

TMemoDlg& MemoDlg()
{
    if (!g_memoDlg)
        g_memoDlg = std::make_unique<TMemoDlg>();
    return *g_memoDlg;
}

void FreeMemoDlg()
{
    g_memoDlg.reset();
}
