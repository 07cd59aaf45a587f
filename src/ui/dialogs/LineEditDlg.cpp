/*
 * Lets the user pick a line's colour, style and width, and records the picks without writing them
 * to the line. Each show clears three changed flags; a pick in a box sets its flag, and the colour
 * itself goes to LineColor. Whoever shows the dialog reads the flags and boxes afterwards to know
 * what to apply. LinePtr is used for the details button and the label double clicks, and may be
 * null. One shared instance is built on first use and lives until FreeLineEditDlg.
 */
#include "ui/dialogs/LineEditDlg.h"

#include "document/io/Format.h"
#include "document/Globals.h"
#include "document/objects/Tline.h"
#include "platform/UserPrompt.h"
#include "ui/SwatchBoxes.h"
#include "ui/dialogs/LineTypesDlg.h"
#include "ui/MapWindow.h"
#include "ui/FormTranslate.h"
#include "ui/buttons/SpeedButton.h"
#include "ui/WindowHelpers.h"
#include "ui/buttons/DialogButtons.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <memory>

namespace {

// Owns the shared dialog. As a widget it has to be destroyed while QApplication still exists, so
// it can't be left to static destruction.
std::unique_ptr<TLineEditDlg> lineEditDialog;

QLabel* Label(QWidget* parent, const char* name, const QString& caption)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QComboBox* Box(QWidget* parent, const char* name)
{
    auto* b = new QComboBox(parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

// Returned by reference so that other code can install a handler by assignment. Until then the
// function is empty and tests false, which Button1Click relies on.
std::function<void(T_Line& Line)>& LineInfoDialogHook()
{
    static std::function<void(T_Line&)> hook;
    return hook;
}

TLineEditDlg::TLineEditDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LineEditDlg"));
    setWindowTitle(QStringLiteral("Edycja linii"));
    setModal(true);
    auto* grid = new QGridLayout(this);
    ColorLb = Label(this, "ColorLb", QStringLiteral("Kolor :"));
    ColorCbx = Box(this, "ColorCbx");
    StyleLb = Label(this, "StyleLb", QStringLiteral("Styl linii :"));
    LineCb = Box(this, "LineCb");
    PickCodeBtn = NewSpeedButton(this, "PickCodeBtn", QStringLiteral("Tabela linii"), QIcon(), QStringLiteral("..."));
    WidthLb = Label(this, "WidthLb", QStringLiteral("Grubość :"));
    WidthCb = Box(this, "WidthCb");
    grid->addWidget(ColorLb, 0, 0);
    grid->addWidget(ColorCbx, 0, 1, 1, 2);
    grid->addWidget(StyleLb, 1, 0);
    grid->addWidget(LineCb, 1, 1);
    grid->addWidget(PickCodeBtn, 1, 2);
    grid->addWidget(WidthLb, 2, 0);
    grid->addWidget(WidthCb, 2, 1, 1, 2);

    Button1 = NamedButton(this, "Button1", QStringLiteral("Więcej..."));
    // Cancel ends with result 2, which is neither QDialog::Accepted (1) nor Rejected (0): a caller
    // testing for nonzero would take it for OK.
    const TOkCancel okCancel = OkCancelButtons(this, {.OnCancel = [this] { done(2); }});
    OKBtn = okCancel.Ok;
    CancelBtn = okCancel.Cancel;
    okCancel.Row->insertWidget(0, Button1);
    grid->addLayout(okCancel.Row, 3, 0, 1, 3);
    HintLabel = Label(this, "HintLabel", QString());
    HintLabel->setWordWrap(true);
    HintLabel->hide();
    grid->addWidget(HintLabel, 4, 0, 1, 3);

    FillColorCombo(ColorCbx);
    // The palette box of the main window would take the choice as the
    // active colour; here it is the line's.
    if (MainForm)
        disconnect(ColorCbx, &QComboBox::activated, MainForm, nullptr);
    FillLineCombo(LineCb, false);
    FillWidthCombo(WidthCb);
    LineColor = 0;

    // activated fires for user choices only, so presetting a box with setCurrentIndex leaves the
    // changed flags alone.
    connect(ColorCbx, &QComboBox::activated, this, [this] { ColorCbxChange(); });
    connect(LineCb, &QComboBox::activated, this, [this] { LineCbChange(); });
    connect(WidthCb, &QComboBox::activated, this, [this] { WidthCbChange(); });
    connect(PickCodeBtn, &QToolButton::clicked, this, [this] { PickCodeBtnClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    // QLabel has no double-click signal; eventFilter catches the event for these two.
    WidthLb->installEventFilter(this);
    StyleLb->installEventFilter(this);
    // The texts only, without the Enter walk of PrepareDialog: Enter here
    // presses OK.
    TranslateForm(this);
}

void TLineEditDlg::showEvent(QShowEvent* event)
{
    // Runs on every show, so flags set before the dialog is shown are lost.
    FormActivate();
    QDialog::showEvent(event);
}

bool TLineEditDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == WidthLb) {
            WidthLbDblClick();
            return true;
        }
        if (watched == StyleLb) {
            StyleLbDblClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TLineEditDlg::FormActivate()
{
    LineColorChanged = false;
    LineWidthChanged = false;
    LineStyleChanged = false;
    HintLabel->hide();
}

void TLineEditDlg::ColorCbxChange()
{
    const int item = ColorCbx->currentIndex();
    if (item < 0)
        return;
    // The last item opens the colour chooser, so it is tested before the palette range. Lower
    // items index PaletteColors directly: item 0 gives PaletteColors[0].
    if (item == ColorCbx->count() - 1) {
        TColor c = LineColor;
        if (Prompt().ChooseColor(c))
            LineColor = c;
        ColorCbx->setProperty("Tag", QVariant::fromValue<uint>(LineColor));
    } else if (item < PaletteCount) {
        LineColor = PaletteColors[std::size_t(item)];
    }
    LineColorChanged = true;
}

void TLineEditDlg::LineCbChange()
{
    LineStyleChanged = true;
}

void TLineEditDlg::WidthCbChange()
{
    LineWidthChanged = true;
}

void TLineEditDlg::PickCodeBtnClick()
{
    // The table's result is used as a row of LineCb, so both must list the styles in the same
    // order. A result of -1 or one past the end changes nothing.
    const int index = LineTypesDlg().Execute(LineCb->currentIndex());
    if (index < 0 || index >= LineCb->count())
        return;
    LineCb->setCurrentIndex(index);
    // Set by hand, since setCurrentIndex doesn't emit activated.
    LineStyleChanged = true;
}

void TLineEditDlg::Button1Click()
{
    if (!LinePtr)
        return;
    if (const auto& h = LineInfoDialogHook()) {
        h(*LinePtr);
        return;
    }
    HintLabel->setText(NotAvailableText(Button1->text()));
    HintLabel->show();
}

void TLineEditDlg::WidthLbDblClick()
{
    // Shows the line's stored width, not the choice in WidthCb. Width is in tenths of a
    // millimetre: 20 is shown as 2 mm.
    if (LinePtr)
        ShowMessage(QStringLiteral("Grubość: ") + FormatDecimals(2, LinePtr->Width / 10) + QStringLiteral(" mm"));
}

void TLineEditDlg::StyleLbDblClick()
{
    if (LinePtr)
        ShowMessage(QStringLiteral("Kod: %1").arg(LinePtr->LineCode));
}

TLineEditDlg& LineEditDlg()
{
    if (!lineEditDialog)
        lineEditDialog = std::make_unique<TLineEditDlg>();
    return *lineEditDialog;
}

QComboBox* LineEditDlgLineBox()
{
    // Gives null instead of building the dialog just to reach its box.
    return lineEditDialog ? lineEditDialog->LineCb : nullptr;
}

void FreeLineEditDlg()
{
    // References from LineEditDlg() and the box pointer dangle after this; the next LineEditDlg()
    // call builds a fresh dialog.
    lineEditDialog.reset();
}
