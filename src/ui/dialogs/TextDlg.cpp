/*
 * Builds and runs the dialog that edits the attributes of a single-line text, with TekstFont as
 * the font behind its boxes. A caller loads a text with SetControls; showing the dialog then
 * copies TekstFont into the italic and height boxes and clears the change flags, which the
 * widgets' signals raise again as the user edits. Closing goes through done, which reads the boxes
 * back into TekstFont for the results that need it. The one instance also lends the address of its
 * font to the settings hooks, so it must be released through FreeTextDlg.
 */
#include "ui/dialogs/TextDlg.h"
#include "ui/dialogs/TextDlgParts.h"

#include "document/io/Format.h"
#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/Settings.h"
#include "document/objects/Ttext.h"
#include "document/Utils.h"
#include "platform/NumberMessage.h"
#include "ui/dialogs/FontDlg.h"
#include "ui/FormTranslate.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/WindowHelpers.h"
#include "ui/buttons/DialogButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

std::unique_ptr<TTextDlg> g_textDlg;

// Sizes above this are no text height (and would not fit the font record).
constexpr double kMaxFontSize = 100000;

} // namespace

// Font sizes count quarter millimetres: "2.5" gives 10, and "1.8" gives 7.2, rounded to 7. Size is
// written only on success, so a caller can keep its old value after a false.
bool HeightToFontSize(const QString& Text, int& Size)
{
    double h = 0;
    if (!ReadTypedReal(Text, h))
        return false;
    // std::round takes halves away from zero, so 0.125 mm gives 0.5 and then size 1, while 0.12 mm
    // gives 0.48 and is refused. The negated comparison also refuses a NaN, and the upper bound is
    // tested before the conversion to int.
    const double s = std::round(h * 4);
    // A height below 0.125 mm rounds to size 0, which no text may have.
    if (!(s >= 1) || s > kMaxFontSize)
        return false;
    Size = int(s);
    return true;
}

TTextDlg::TTextDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TextDlg"));
    setWindowTitle(QStringLiteral("Wprowadź tekst"));
    auto* v = new QVBoxLayout(this);

    TextEd = new QLineEdit(this);
    TextEd->setObjectName(QStringLiteral("TextEd"));
    v->addWidget(TextEd);

    auto* row = new QHBoxLayout;
    HeightCB = new QComboBox(this);
    HeightCB->setObjectName(QStringLiteral("HeightCB"));
    HeightCB->setEditable(true);
    HeightCB->addItems({QStringLiteral("1.0"), QStringLiteral("1.5"), QStringLiteral("1.8"), QStringLiteral("2.5"),
                        QStringLiteral("3.5"), QStringLiteral("5.0"), QStringLiteral("7.0"), QStringLiteral("10.0")});
    row->addWidget(HeightCB);
    row->addWidget(new QLabel(QStringLiteral("mm"), this));
    TextFontBtn = NamedButton(this, "TextFontBtn", QStringLiteral("Czcionka ..."));
    row->addWidget(TextFontBtn);
    v->addLayout(row);

    auto* boxes = new QGridLayout;
    HideTextCB = new QCheckBox(QStringLiteral("P&rzesłania tło"), this);
    HideTextCB->setObjectName(QStringLiteral("HideTextCB"));
    ItalicTextCB = new QCheckBox(QStringLiteral("P&ochyłe"), this);
    ItalicTextCB->setObjectName(QStringLiteral("ItalicTextCB"));
    ItalicTextCB->setChecked(true);
    UnderlineCB = new QCheckBox(QStringLiteral("Po&dkreślony"), this);
    UnderlineCB->setObjectName(QStringLiteral("UnderlineCB"));
    OdnosnikCB = new QCheckBox(QStringLiteral("Z od&nośnikiem"), this);
    OdnosnikCB->setObjectName(QStringLiteral("OdnosnikCB"));
    IncCB = new QCheckBox(QStringLiteral("+1"), this);
    IncCB->setObjectName(QStringLiteral("IncCB"));
    IncCB->setToolTip(QStringLiteral("Zwiększaj o 1 przy wstawianiu (tylko liczby)"));
    boxes->addWidget(HideTextCB, 0, 0);
    boxes->addWidget(ItalicTextCB, 0, 1);
    boxes->addWidget(UnderlineCB, 1, 0);
    boxes->addWidget(OdnosnikCB, 1, 1);
    boxes->addWidget(IncCB, 2, 0);
    v->addLayout(boxes);

    const TRotateRow turn = NewRotateRow(this, QStringLiteral("Edycja obrotu na mapie"));
    RotatePanel = turn.Panel;
    Angle = turn.Angle;
    UpDownGradyUp = turn.Up;
    UpDownGradyDown = turn.Down;
    RotateButton = turn.Rotate;
    ToLineBtn = turn.ToLine;
    ToLineBtn->hide();
    v->addWidget(RotatePanel);

    JustificationGrid = new QTableWidget(3, 3, this);
    JustificationGrid->setObjectName(QStringLiteral("JustificationGrid"));
    JustificationGrid->horizontalHeader()->hide();
    JustificationGrid->verticalHeader()->hide();
    {
        // The style sets a least section size by the font, which may pass
        // 18 pixels: square cells of the larger size, and a box fitted to
        // the cells as they came out, so the whole 3 x 3 shows unscrolled.
        JustificationGrid->ensurePolished();
        QHeaderView* across = JustificationGrid->horizontalHeader();
        QHeaderView* down = JustificationGrid->verticalHeader();
        const int cell = std::max({18, across->minimumSectionSize(), down->minimumSectionSize()});
        across->setMinimumSectionSize(cell);
        down->setMinimumSectionSize(cell);
        across->setDefaultSectionSize(cell);
        down->setDefaultSectionSize(cell);
        JustificationGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        JustificationGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The frame takes its width on both sides, so it is added twice to the length of the three
        // sections.
        const int frame = 2 * JustificationGrid->frameWidth();
        JustificationGrid->setFixedSize(across->length() + frame, down->length() + frame);
    }
    JustificationGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    JustificationGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Row 2, column 0 means aligned to the bottom and the left: rows hold the vertical and columns
    // the horizontal justification.
    JustificationGrid->setCurrentCell(2, 0);
    v->addWidget(JustificationGrid);

    ColorBox = NewColorRow(this, ColorCb, [this] { ColorChanged = true; });
    v->addWidget(ColorBox);

    const TLeaderButtons leaderRow = NewLeaderButtons(this);
    EditOdnosnikBtn = leaderRow.EditLeader;
    DelOdnosnikBtn = leaderRow.DeleteLeader;
    OKBtn = leaderRow.Ok;
    CancelBtn = leaderRow.Cancel;
    v->addLayout(leaderRow.Row);

    // The colours and the starting height are set before the signals below are connected, so this
    // filling does not reach those handlers.
    FillColorCombo(ColorCb);
    HeightCB->setCurrentText(QStringLiteral("2.5"));

    // These buttons close the dialog through done with their own result, so the caller learns
    // which map action to start and done can first read the font.
    connect(RotateButton, &QPushButton::clicked, this, [this] { done(mrTextRotate); });
    connect(ToLineBtn, &QPushButton::clicked, this, [this] { done(mrTextToLine); });
    connect(EditOdnosnikBtn, &QPushButton::clicked, this, [this] { done(mrTextEditLeader); });
    connect(DelOdnosnikBtn, &QPushButton::clicked, this, [this] { done(mrTextDeleteLeader); });
    connect(TextFontBtn, &QPushButton::clicked, this, [this] { ChooseTextFont(FontPart()); });
    connect(JustificationGrid, &QTableWidget::cellClicked, this, [this] { JustificationGridEnter(); });
    connect(TextEd, &QLineEdit::textChanged, this, [this] { TextChanged = true; });
    connect(HeightCB, &QComboBox::currentTextChanged, this, [this] { FontSizeChanged = true; });
    // clicked comes only from the user, so setChecked in SetControls or ChooseTextFont does not
    // raise the style flag. The leader box shares this flag with italic and underline.
    for (QCheckBox* b : {ItalicTextCB, UnderlineCB, OdnosnikCB})
        connect(b, &QCheckBox::clicked, this, [this] { FontStyleChanged = true; });
    // toggled also follows setChecked from code. ChooseTextFont relies on this: when the font
    // dialog changes the background choice, setting the box raises BkChanged.
    connect(HideTextCB, &QCheckBox::toggled, this, [this] { BkChanged = true; });
    connect(Angle, &QLineEdit::textChanged, this, [this] { AngleChanged = true; });
    connect(ColorCb, &QComboBox::currentIndexChanged, this, [this] { ColorChanged = true; });
    // activated also comes when the user picks the colour already selected, which
    // currentIndexChanged does not report; such a pick still counts as a choice of colour.
    connect(ColorCb, &QComboBox::activated, this, [this] { ColorChanged = true; });

    // The texts only, without the Enter walk of PrepareDialog: Enter here
    // presses OK.
    TranslateForm(this);
}

void TTextDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

// Runs at each showing. The italic and height boxes are taken from TekstFont, so a value put only
// into those boxes beforehand is lost; a caller must set the font itself. The underline box is not
// reloaded here.
void TTextDlg::FormActivate()
{
    ItalicTextCB->setChecked(TekstFont.Italic);
    HeightCB->setCurrentText(FontHeightText(TekstFont.Size));
    TextEd->setFocus();
    TextEd->selectAll();
    // isHidden tells whether the row itself was hidden, not whether it is on screen yet. A hidden
    // row makes the combo follow ActiveColor, while a row on show keeps its selection.
    if (ColorBox->isHidden())
        SelectColorInCombo(ColorCb, ActiveColor);
    // Must come last, because setting the height and the colour above may raise flags through the
    // connected signals.
    FontSizeChanged = BkChanged = JustChanged = AngleChanged = TextChanged = FontStyleChanged = ColorChanged = false;
}

void TTextDlg::done(int r)
{
    // Cancel and the leader's deletion are left out, so they keep TekstFont as it was before the
    // boxes were edited. The reading comes before QDialog::done, so the font is ready when the
    // modal loop returns.
    if (r == mrOk || r == mrTextRotate || r == mrTextToLine || r == mrTextEditLeader)
        ReadHeightAndStyle();
    QDialog::done(r);
}

void TTextDlg::SetControls(const T_Text& T)
{
    TextEd->setText(T.Text);
    SetJust(T.HorizJust, T.VertJust);
    HideTextCB->setChecked(T.HideBackground == HideBackgroundOn);
    // The whole font is copied, so style bits without a box here survive; ReadHeightAndStyle later
    // replaces just the size, italic and underline.
    TekstFont = T.Font;
    // The text's angle is in degrees and is turned into radians for RadiansToAngle, so 90 goes in
    // as pi/2. The box shows one decimal.
    Angle->setText(FormatDecimals(1, RadiansToAngle(1, T.Angle * std::numbers::pi / 180)));
    ItalicTextCB->setChecked(TekstFont.Italic);
    UnderlineCB->setChecked(TekstFont.Underline);
    HeightCB->setCurrentText(FontHeightText(TekstFont.Size));
    AttrName = T.AttrName;
}

// Values outside 0 to 2 are pulled to the nearest edge: SetJust(5, -1) selects column 2, row 0.
// JustChanged is not raised, since only a click on a cell does that.
void TTextDlg::SetJust(int Horiz, int Vert)
{
    JustificationGrid->setCurrentCell(std::clamp(Vert, 0, 2), std::clamp(Horiz, 0, 2));
}

// Without a current cell the table reports -1, which is read as 0 here and in GetJustVert. This
// keeps both usable as indexes into the three-entry hint tables.
int TTextDlg::GetJustHoriz() const
{
    return std::max(0, JustificationGrid->currentColumn());
}

int TTextDlg::GetJustVert() const
{
    return std::max(0, JustificationGrid->currentRow());
}

// The result refers to this dialog's own font and flags, so writes through it land here, and it
// must not outlive the dialog.
TFontPart TTextDlg::FontPart()
{
    return {{HeightCB, HideTextCB, ItalicTextCB, UnderlineCB}, TekstFont, FontSizeChanged, FontStyleChanged};
}

// The leading :: picks the free function; without it the name would find this method instead.
void TTextDlg::ReadHeightAndStyle()
{
    ::ReadHeightAndStyle(FontPart());
}

// Runs on each click, so clicking the cell that is already current still counts as a change of
// justification.
void TTextDlg::JustificationGridEnter()
{
    static const char* const horiz[] = {"do lewej", "centralnie", "do prawej"};
    static const char* const vert[] = {"do góry", "centralnie", "do dołu"};
    JustificationGrid->setToolTip(QStringLiteral("Wyrównanie tekstu\rw poziomie: ")
                                  + QString::fromUtf8(horiz[GetJustHoriz()]) + QStringLiteral("\r")
                                  + QStringLiteral("w pionie: ") + QString::fromUtf8(vert[GetJustVert()]));
    JustChanged = true;
}

TTextDlg& TextDlg()
{
    if (!g_textDlg) {
        g_textDlg = std::make_unique<TTextDlg>();
        // The settings work directly on this member through the pointer, so the dialog must stay
        // alive as long as the hook is set.
        GetSettingsHooks().TextDialogFont = &g_textDlg->TekstFont;
    }
    return *g_textDlg;
}

TTextDlg* TextDlgIfCreated()
{
    return g_textDlg.get();
}

void FreeTextDlg()
{
    // The hook is withdrawn before the dialog is destroyed, or it would point at freed memory. It
    // is cleared only while it still points at this font, so another font set there is left alone.
    if (g_textDlg && GetSettingsHooks().TextDialogFont == &g_textDlg->TekstFont)
        GetSettingsHooks().TextDialogFont = nullptr;
    g_textDlg.reset();
}
