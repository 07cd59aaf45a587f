/*
 * Builds and serves the single free-point dialog shared by the calculations and the map tools. A
 * caller proposes the number, sets the coordinate texts, runs the dialog and then reads its fields
 * back. The instance stays alive between uses, and CancelPressed carries the outcome of one use
 * into the number proposed for the next. OK closes the dialog only when the three numbers can be
 * read.
 */
#include "geodesy/calc/window/Free_dlg.h"

#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/Tstlist.h"
#include "document/Utils.h"
#include "platform/DecimalSeparator.h"
#include "platform/UserPrompt.h"
#include "platform/NumberMessage.h"
#include "ui/ModalDialog.h"
#include "geodesy/points/window/PointForm.h"
#include "ui/PrepareDialog.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/WindowHelpers.h"
#include "ui/buttons/DialogButtons.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

std::unique_ptr<TFreeDlg> freeDlg;


double ReadOrZero(const QLineEdit* Edit)
{
    double v = 0;
    // Empty or unreadable text gives 0, whatever the failed reading left in v.
    return ReadTypedReal(Edit->text(), v) ? v : 0;
}

} // namespace

TFreeDlg::TFreeDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FreeDlg"));
    setWindowTitle(QStringLiteral("Punkt swobodny"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    // Creates the edits of the point form, so it must run before the loop below connects them.
    QGridLayout* grid = AddPointForm(this, *this);
    layout->addLayout(grid);

    ToZentrixCB = new QCheckBox(QStringLiteral("Zapis do Zentrix"), this);
    ToZentrixCB->setObjectName(QStringLiteral("ToZentrixCB"));
    NoCommitCB = new QCheckBox(QStringLiteral("Nie pokazuj dialogu"), this);
    NoCommitCB->setObjectName(QStringLiteral("NoCommitCB"));
    layout->addWidget(ToZentrixCB);
    layout->addWidget(NoCommitCB);

    ColorBox = new QGroupBox(QStringLiteral("Kolor:"), this);
    ColorBox->setObjectName(QStringLiteral("ColorBox"));
    auto* colorLayout = new QVBoxLayout(ColorBox);
    ColorCb = new QComboBox(ColorBox);
    ColorCb->setObjectName(QStringLiteral("ColorCb"));
    colorLayout->addWidget(ColorCb);
    layout->addWidget(ColorBox);
    ColorBox->hide();

    const TOkCancel okCancel =
        OkCancelButtons(this, {.OnOk = [this] { OKBtnClick(); }, .OnCancel = [this] { CancelBtnClick(); }});
    OKBtn = okCancel.Ok;
    CancelBtn = okCancel.Cancel;
    layout->addLayout(okCancel.Row);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* paste = PopupMenu->addAction(QStringLiteral("Wstaw NrXYH ze schowka"));
    paste->setObjectName(QStringLiteral("WstawNrXYHzeschowka1"));
    connect(paste, &QAction::triggered, this, [this] { WstawNrXYHzeschowka1Click(); });

    for (QLineEdit* e : {XEd, YEd, HeightEd})
        connect(e, &QLineEdit::textChanged, this, [this, e] { XEdChange(e); });

    PrepareDialog(this);
    FillColorCombo(ColorCb);
}

void TFreeDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs on each showing, so the focus, the code list and the state of the Zentrix box are
    // brought up to date each time.
    FormActivate();
}

void TFreeDlg::contextMenuEvent(QContextMenuEvent* event)
{
    PopupMenu->popup(event->globalPos());
}

void TFreeDlg::FormActivate()
{
    NumberEd->setFocus();
    // Refilling the list must not lose the code typed last time.
    FillPointCodes(CodeEd);
    const auto& dir = DocumentHooks().PointTableDir;
    // The hook may be unset, so it is tested before it is called. Without a hook, or with an empty
    // folder, the box cannot be changed.
    ToZentrixCB->setEnabled(dir && !dir().isEmpty());
    // While the colour box is hidden the user cannot choose, so the point follows the program's
    // active colour; a visible box keeps the user's choice.
    if (ColorBox->isHidden())
        SelectColorInCombo(ColorCb, ActiveColor);
}

void TFreeDlg::OKBtnClick()
{
    // Cleared before the numbers are checked, so after a refused OK the last use no longer counts
    // as cancelled.
    CancelPressed = false;
    double x = 0, y = 0, h = 0;
    // The dialog stays open on an unreadable number. The values serve only as a check here;
    // Fields() reads the edits again.
    if (!ReadPointNumbers(XEd, YEd, HeightEd, x, y, h))
        return;
    done(mrOk);
}

void TFreeDlg::CancelBtnClick()
{
    // Makes the next ProposeNumber keep the present number, since no point has used it up.
    CancelPressed = true;
    done(mrCancel);
}

void TFreeDlg::XEdChange(QLineEdit* Edit)
{
    KeepNumberCharacters(Edit);
}

void TFreeDlg::WstawNrXYHzeschowka1Click()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    PasteNrXYH(clipboard ? clipboard->text() : QString());
}

void TFreeDlg::PasteNrXYH(const QString& Text)
{
    TCharSet delimiters{'\t', ' ', ',', ';'};
    // The user's decimal separator never splits a number.
    delimiters.Remove(GetDecimalSeparator());
    // Blanks before a token are skipped; TABs count as blanks there, so any
    // mix of the two separates the fields once.
    QString text = Text;
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    TTokenizer tokens;
    QString token;
    // The fields come in a fixed order. With a comma as decimal separator,
    // 12;5500,10;4400,20;101,5;A gives number 12, X 5500,10, Y 4400,20, height 101,5 and code A.
    tokens.Next(text, delimiters, token);
    NumberEd->setText(token);
    // An empty text tells the tokenizer to go on in the text of the first call, so the calls must
    // stay in this order.
    tokens.Next(QString(), delimiters, token);
    XEd->setText(token);
    tokens.Next(QString(), delimiters, token);
    YEd->setText(token);
    tokens.Next(QString(), delimiters, token);
    HeightEd->setText(token);
    tokens.Next(QString(), delimiters, token);
    CodeEd->setEditText(token);
}

void TFreeDlg::ProposeNumber()
{
    // Each call after an accepted point moves the number on, so a caller should propose once per
    // point.
    if (!CancelPressed)
        NumberEd->setText(NextPointNumber(NumberEd->text(), true));
}

bool TFreeDlg::Execute()
{
    return ShowModal(*this) == mrOk;
}

TFreeDlgFields TFreeDlg::Fields() const
{
    // Reads the widgets directly, so it also works when the dialog was filled but not shown.
    TFreeDlgFields f;
    f.NumberEd = NumberEd->text();
    f.XEd = ReadOrZero(XEd);
    f.YEd = ReadOrZero(YEd);
    f.HeightEd = ReadOrZero(HeightEd);
    f.CodeEd = CodeEd->currentText();
    f.ColorCb = ComboSelectedColor(ColorCb);
    f.ToZentrixCB = ToZentrixCB->isChecked();
    return f;
}

TFreeDlg& FreeDlg()
{
    if (!freeDlg)
        freeDlg = std::make_unique<TFreeDlg>();
    return *freeDlg;
}

void FreeFreeDlg()
{
    // References obtained earlier from FreeDlg() are dead after this; a later call builds a new
    // dialog without the remembered fields.
    freeDlg.reset();
}
