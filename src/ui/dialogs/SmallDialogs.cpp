/*
 * Asks for two strings, for one option out of several, or for the sides of a rectangle. The modal
 * result links the steps: a button passes its code to done(), exec() returns it, and Finish turns
 * it into the caller's answer. The first two dialogs need Prepare before they are shown, as they
 * keep the contents of the last call. The rectangle dialog has no such step and comes up with its
 * last sizes and orientation.
 */
#include "ui/dialogs/SmallDialogs.h"

#include "platform/DecimalSeparator.h"
#include "platform/UserPrompt.h"
#include "platform/NumberMessage.h"
#include "ui/buttons/PaperButtons.h"
#include "ui/PrepareDialog.h"
#include "ui/buttons/SpeedButton.h"
#include "ui/dialogs/SymbolTypesDlg.h"
#include "ui/buttons/DialogButtons.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <array>
#include <cmath>
#include <memory>

namespace {

// Ends the dialog with a code of its own instead of accept or reject. The button is returned so
// that it can be created and connected in one expression.
QPushButton* ClosesWith(QPushButton* b, int result, QDialog* dlg)
{
    QObject::connect(b, &QPushButton::clicked, dlg, [dlg, result] { dlg->done(result); });
    return b;
}

// OK and Cancel close the dialog with their modal results (accepting is
// mrOk).
QBoxLayout* OkCancelResults(QDialog* dlg, const QString& cancelText, TButtonsPlace place, QPushButton*& ok,
                            QPushButton*& cancel)
{
    // Cancel needs its own handler because QDialog::reject() ends with 0, which is mrNone here and
    // not mrCancel. The Escape key still goes through reject(), so each Finish has to cope with 0
    // too.
    const TOkCancel okCancel =
        OkCancelButtons(dlg, {.Ok = QStringLiteral("&OK"),
                              .Cancel = cancelText,
                              .OkName = "OkBtn",
                              .Place = place,
                              .OnCancel = [dlg] { dlg->done(mrCancel); }});
    ok = okCancel.Ok;
    cancel = okCancel.Cancel;
    return okCancel.Row;
}

// The rectangle dialog's sheet buttons, A0 to A5.
constexpr std::array<const char*, 6> kPaperButtonNames{"SpeedButton6", "SpeedButton1", "SpeedButton2",
                                                       "SpeedButton3", "SpeedButton4", "SpeedButton5"};

// The dialogs have no parent, so FreeSmallDialogs must run before the QApplication is gone.
std::unique_ptr<TGetTwoStringsDlg> twoStrings;
std::unique_ptr<TDlgWybor> wybor;
std::unique_ptr<TDlgProstok> prostok;

} // namespace

// ------------------------------------------------------------ two strings

TGetTwoStringsDlg::TGetTwoStringsDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GetTwoStringsDlg"));
    setWindowTitle(QStringLiteral("Dialog "));
    setModal(true);
    auto* grid = new QGridLayout(this);
    Header = new QLabel(this);
    Header->setObjectName(QStringLiteral("Header"));
    grid->addWidget(Header, 0, 0, 1, 3);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(Edit1, 1, 1, 1, 2);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    PickSymbolCB = NewSpeedButton(this, "PickSymbolCB", QStringLiteral("Wybierz kod"), QIcon(), QStringLiteral("..."));
    // Hidden by default; a caller whose second value is a symbol code has to show it.
    PickSymbolCB->hide();
    connect(PickSymbolCB, &QToolButton::clicked, this, [this] { PickSymbolCBClick(); });
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(Edit2, 2, 1);
    grid->addWidget(PickSymbolCB, 2, 2);
    QBoxLayout* buttons = OkCancelResults(this, QStringLiteral("Anuluj"), TButtonsPlace::Right, OkBtn, CancelBtn);
    grid->addLayout(buttons, 3, 0, 1, 3);
    PrepareDialog(this);
}

void TGetTwoStringsDlg::PickSymbolCBClick()
{
    const QString code = PickSymbolType(Edit2->text());
    // An empty code means nothing was picked, and the text already in Edit2 stays.
    if (!code.isEmpty())
        Edit2->setText(code);
}

void TGetTwoStringsDlg::Prepare(const QString& Title, const QString& Hdr, const QString& L1, const QString& L2,
                                const QString& str1, const QString& str2)
{
    setWindowTitle(Title);
    Header->setText(Hdr);
    Label1->setText(L1);
    Label2->setText(L2);
    Edit1->setText(str1);
    Edit2->setText(str2);
    // The dialog is reused and would otherwise keep the focus where the last call left it.
    Edit1->setFocus();
}

bool TGetTwoStringsDlg::Finish(int ModalResult, QString& str1, QString& str2) const
{
    if (ModalResult != mrOk)
        return false;
    str1 = Edit1->text();
    str2 = Edit2->text();
    return true;
}

bool TGetTwoStringsDlg::Execute(const QString& Title, const QString& Hdr, const QString& L1, const QString& L2,
                                QString& str1, QString& str2)
{
    Prepare(Title, Hdr, L1, L2, str1, str2);
    // str1 and str2 serve both ways: Prepare has copied them into the edits before the loop
    // starts, and Finish overwrites them only after OK.
    return Finish(exec(), str1, str2);
}

// ------------------------------------------------------------------ choice

TDlgWybor::TDlgWybor(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgWybor"));
    setWindowTitle(QStringLiteral("Wybór opcji"));
    setModal(true);
    auto* v = new QVBoxLayout(this);
    WyborRG = new QGroupBox(this);
    WyborRG->setObjectName(QStringLiteral("WyborRG"));
    radioLayout_ = new QVBoxLayout(WyborRG);
    v->addWidget(WyborRG);
    ComboBox = new QComboBox(this);
    ComboBox->setObjectName(QStringLiteral("ComboBox"));
    ComboBox->hide();
    v->addWidget(ComboBox);
    QBoxLayout* buttons = OkCancelResults(this, QStringLiteral("&Anuluj"), TButtonsPlace::Across, OkBtn, CancelBtn);
    BitBtn1 = ClosesWith(NamedButton(this, "BitBtn1", QStringLiteral("Przerwij")), mrAbort, this);
    buttons->addWidget(BitBtn1);
    v->addLayout(buttons);
    PrepareDialog(this);
}

// Rebuilds both the radio buttons and the combo box from one string and then shows just one of
// them. It has to run before Choose, Chosen or UsesList, which work on the options left here.
bool TDlgWybor::Prepare(const QString& Title, const QString& Wybory)
{
    if (Wybory.isEmpty())
        return false;
    QStringList items;
    for (const QString& piece : Wybory.split(QLatin1Char(';'))) {
        // The first empty piece ends the list: "A;B;" gives A and B, while "A;;B" gives only A.
        if (piece.isEmpty())
            break;
        items.append(piece);
    }
    WyborRG->setTitle(Title);
    WyborRG->setToolTip(Title);
    // Deleting a button also takes it out of WyborRG and its layout. radios_ holds plain pointers,
    // so it must be cleared right after.
    for (QRadioButton* r : radios_)
        delete r;
    radios_.clear();
    for (const QString& item : items) {
        auto* r = new QRadioButton(item, WyborRG);
        radioLayout_->addWidget(r);
        radios_.push_back(r);
    }
    ComboBox->clear();
    ComboBox->addItems(items);
    if (!radios_.empty()) {
        // With the first option preselected, OK without a click gives 0.
        radios_.front()->setChecked(true);
        ComboBox->setCurrentIndex(0);
    }
    // Seven options still appear as radio buttons, eight or more as a combo box. UsesList repeats
    // this limit, so both must change together.
    const bool list = items.size() >= 8;
    WyborRG->setVisible(!list);
    ComboBox->setVisible(list);
    // The title normally stands on the group box, which is hidden in this case.
    if (list)
        setWindowTitle(Title);
    adjustSize();
    return true;
}

bool TDlgWybor::UsesList() const
{
    // Goes by the number of options and not by visibility, because after exec() the dialog is
    // hidden and isVisible() would be false for both controls.
    return radios_.size() >= 8;
}

// Call it after Prepare, which resets the choice to the first option. Index -1 clears the combo
// box, while the radio buttons ignore an index outside 0 to Count() - 1.
void TDlgWybor::Choose(int Index)
{
    if (UsesList()) {
        ComboBox->setCurrentIndex(Index);
    } else if (Index >= 0 && Index < Count()) {
        radios_[std::size_t(Index)]->setChecked(true);
    }
}

int TDlgWybor::Chosen() const
{
    if (UsesList())
        return ComboBox->currentIndex();
    for (std::size_t i = 0; i < radios_.size(); ++i) {
        if (radios_[i]->isChecked())
            return int(i);
    }
    return -1;
}

int TDlgWybor::Finish(int ModalResult) const
{
    // Chosen is asked only after OK. Any result other than mrOk and mrAbort, including the 0 of
    // the Escape key, counts as Cancel.
    if (ModalResult == mrOk)
        return Chosen();
    if (ModalResult == mrAbort)
        return -2;
    return -1;
}

int TDlgWybor::Execute(const QString& Title, const QString& Wybory)
{
    if (!Prepare(Title, Wybory))
        return -1;
    return Finish(exec());
}

// -------------------------------------------------------------- rectangle

TDlgProstok::TDlgProstok(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgProstok"));
    setWindowTitle(QStringLiteral("Rozmiar prostokąta"));
    setModal(true);
    auto* grid = new QGridLayout(this);
    auto edit = [this, grid](const char* name, const QString& label, int row) {
        auto* l = new QLabel(label, this);
        auto* e = new QLineEdit(QStringLiteral("0"), this);
        e->setObjectName(QLatin1String(name));
        grid->addWidget(l, row, 0);
        grid->addWidget(e, row, 1);
        return e;
    };
    // dx is labelled as the height and dy as the width, so the first size that Execute returns is
    // the height.
    dx = edit("dx", QStringLiteral("Wysokość"), 0);
    dy = edit("dy", QStringLiteral("Szerokość"), 1);
    Orientacja = new QGroupBox(QStringLiteral("Orientacja"), this);
    Orientacja->setObjectName(QStringLiteral("Orientacja"));
    auto* ov = new QVBoxLayout(Orientacja);
    Poziomo = new QRadioButton(QStringLiteral("Poziomo"), Orientacja);
    Pionowo = new QRadioButton(QStringLiteral("Pionowo"), Orientacja);
    ov->addWidget(Poziomo);
    ov->addWidget(Pionowo);
    // Checked before the connection below exists, so the initial choice does not run
    // OrientacjaClick.
    Poziomo->setChecked(true);
    // Only a change of orientation swaps the sizes: a click on the one
    // already chosen changes nothing. One of the two exclusive buttons
    // toggles per change.
    connect(Poziomo, &QRadioButton::toggled, this, [this] { OrientacjaClick(); });
    grid->addWidget(Orientacja, 0, 2, 2, 1);
    auto* papers = new QHBoxLayout;
    for (std::size_t i = 0; i < kPaperButtonNames.size(); ++i) {
        TSpeedButton* b = NewSpeedButton(this, kPaperButtonNames[i], QString(), QIcon(), QStringLiteral("A%1").arg(i));
        // The position in kPaperButtonNames is also the index into kPaperSides and the digit on
        // the button, so the three must keep the same order.
        connect(b, &QToolButton::clicked, this, [this, i] { PaperClick(int(i)); });
        papers->addWidget(b);
        PaperButtons.push_back(b);
    }
    grid->addLayout(papers, 2, 0, 1, 3);
    MouseBtn = ClosesWith(NamedButton(this, "MouseBtn", QStringLiteral("Pokażę myszką")), mrMouse, this);
    QBoxLayout* buttons = OkCancelResults(this, QStringLiteral("Anuluj"), TButtonsPlace::Right, OkBtn, CancelBtn);
    buttons->insertWidget(0, MouseBtn);
    grid->addLayout(buttons, 3, 0, 1, 3);
    PrepareDialog(this);
}

int TDlgProstok::OrientationIndex() const
{
    return Pionowo->isChecked() ? 1 : 0;
}

// Only Poziomo's toggled signal is connected, so blocking that one button prevents the swap
// whichever button gets checked. The sizes stay as they are, and an index other than 1 selects
// Poziomo.
void TDlgProstok::SetOrientationIndex(int Index)
{
    // Setting the orientation shown is no change the user made.
    const QSignalBlocker blocker(Poziomo);
    (Index == 1 ? Pionowo : Poziomo)->setChecked(true);
}

// Fills both sizes from the preset, turned to the current orientation. For an entry with sides 210
// and 297, Pionowo gives height 297 and width 210, and Poziomo gives height 210 and width 297. An
// index outside the table is ignored.
void TDlgProstok::PaperClick(int Index)
{
    if (Index < 0 || Index >= int(std::size(kPaperSides)))
        return;
    const TPaperSides& p = kPaperSides[Index];
    const bool portrait = OrientationIndex() == 1;
    dx->setText(QString::number(portrait ? p.Long : p.Short));
    dy->setText(QString::number(portrait ? p.Short : p.Long));
}

// Swaps the texts, not numbers, so an entry that is unfinished or unreadable survives the change
// of orientation.
void TDlgProstok::OrientacjaClick()
{
    const QString t = dx->text();
    dx->setText(dy->text());
    dy->setText(t);
}

bool TDlgProstok::Read(const QLineEdit* Edit, double& Value) const
{
    return ReadTypedReal(Edit->text(), Value);
}

void TDlgProstok::done(int r)
{
    // A size that is not a number keeps the dialog open on its field.
    if (r == mrOk || r == mrMouse) {
        // Only OK and the mouse button are checked; Cancel and Escape close the dialog whatever
        // the fields hold. dx comes first, so with two bad entries the height is reported.
        for (QLineEdit* e : {dx, dy}) {
            double v = 0;
            if (!Read(e, v)) {
                ShowError(BadRealNumberMessage());
                e->setFocus();
                e->selectAll();
                return;
            }
        }
    }
    // Only this call ends the modal loop; the early return above skips it, and exec() keeps
    // running.
    QDialog::done(r);
}

bool TDlgProstok::Finish(int ModalResult, double& d1, double& d2) const
{
    if (ModalResult == mrCancel || ModalResult == mrNone)
        return false;
    // Both sizes are read into locals first, so a failure in either leaves d1 and d2 untouched.
    double a = 0, b = 0;
    if (!Read(dx, a) || !Read(dy, b))
        return false;
    d1 = a;
    d2 = b;
    // The -1 pair tells the caller that the size is to be shown with the mouse. The typed sizes
    // had to be readable all the same.
    if (ModalResult == mrMouse) {
        d1 = -1;
        d2 = -1;
    }
    return true;
}

bool TDlgProstok::Execute(double& d1, double& d2)
{
    return Finish(exec(), d1, d2);
}

// ----------------------------------------------------------------- access

TGetTwoStringsDlg& GetTwoStringsDlg()
{
    if (!twoStrings)
        twoStrings = std::make_unique<TGetTwoStringsDlg>();
    return *twoStrings;
}

TDlgWybor& DlgWybor()
{
    if (!wybor)
        wybor = std::make_unique<TDlgWybor>();
    return *wybor;
}

TDlgProstok& DlgProstok()
{
    if (!prostok)
        prostok = std::make_unique<TDlgProstok>();
    return *prostok;
}

// Resetting a dialog that was never opened does nothing. References got earlier are dangling
// afterwards, and a later access creates a new dialog with empty state.
void FreeSmallDialogs()
{
    twoStrings.reset();
    wybor.reset();
    prostok.reset();
}
