/*
 * Reads one point from the form and passes it either to the map or to the connected table. Both
 * commands go through ReadFields first, and a failed read leaves the dialog open for correction.
 * While typing, the event filter replaces the other decimal separator in every field, and
 * XEdChange cleans X and Y after each change. The table is reached through MainForm, and its
 * button is enabled or disabled again on each activation. One shared instance keeps its texts
 * between showings.
 */
#include "geodesy/points/window/PktDlg.h"

#include "document/io/Format.h"
#include "document/Globals.h"
#include "document/tables/PointTable.h"
#include "document/Tstlist.h"
#include "geodesy/points/TablePoints.h"
#include "platform/DecimalSeparator.h"
#include "platform/UserPrompt.h"
#include "platform/NumberMessage.h"
#include "ui/MapWindow.h"
#include "ui/ModalDialog.h"
#include "geodesy/points/window/PointForm.h"
#include "ui/PrepareDialog.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/buttons/DialogButtons.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// The dialog is also a child of MainForm, which deletes its children. FreePktDlg must therefore
// run before the main window is destroyed, or this pointer would delete the dialog a second time.
std::unique_ptr<TPktDlg> g_pktDlg;


QChar OtherSeparator(QChar Sep)
{
    return Sep == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
}

// Null as long as there is no main window; callers have to check.
T_Point_Table* PointTable()
{
    return MainForm ? &MainForm->GetPointTb : nullptr;
}

// Connected means that a database name is set; the table itself may still be closed.
bool TableConnected()
{
    const T_Point_Table* tb = PointTable();
    return tb && !tb->DatabaseName.isEmpty();
}

} // namespace

TPktDlg::TPktDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PktDlg"));
    setWindowTitle(QStringLiteral("Punkt"));

    // Creates the fields of TPointForm, so it has to precede the connections and event filters
    // below that use them.
    QGridLayout* grid = AddPointForm(this, *this);
    BLLabel = new QLabel(this);
    BLLabel->setObjectName(QStringLiteral("BLLabel"));

    const TOkCancel okClose = OkCancelButtons(this, {.Ok = QStringLiteral("Na mapę"),
                                                     .Cancel = QStringLiteral("Zamknij"),
                                                     .CancelName = "CloseBtn",
                                                     .Place = TButtonsPlace::Apart,
                                                     .OnOk = [this] { OKBtnClick(); }});
    OKBtn = okClose.Ok;
    CloseBtn = okClose.Cancel;
    ZentrixBtn = NamedButton(this, "ZentrixBtn", QStringLiteral("Do Zentrix"));
    // ZentrixBtn is created after the other two and would come last in the tab order; this puts it
    // between them, as it stands in the row.
    setTabOrder(OKBtn, ZentrixBtn);
    setTabOrder(ZentrixBtn, CloseBtn);
    okClose.Row->insertWidget(okClose.Row->indexOf(OKBtn) + 1, ZentrixBtn);

    auto* root = new QVBoxLayout(this);
    root->addLayout(grid);
    root->addWidget(BLLabel);
    root->addLayout(okClose.Row);

    connect(ZentrixBtn, &QPushButton::clicked, this, [this] { ZentrixBtnClick(); });
    for (QLineEdit* e : {XEd, YEd})
        connect(e, &QLineEdit::textChanged, this, [this, e] { XEdChange(e); });
    // The other separator is turned into the user's in every field, not
    // only in X and Y (the dialog's key preview).
    for (QWidget* w : {static_cast<QWidget*>(NumberEd), static_cast<QWidget*>(XEd), static_cast<QWidget*>(YEd),
                       static_cast<QWidget*>(HeightEd), static_cast<QWidget*>(CodeEd)})
        w->installEventFilter(this);
    // A combo box has a line edit only while it is editable; otherwise lineEdit() is null.
    if (CodeEd->lineEdit())
        CodeEd->lineEdit()->installEventFilter(this);
    ZentrixBtn->setEnabled(TableConnected());
    PrepareDialog(this);
}

void TPktDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

// Swallows a key press that carries the other separator and sends the field one with the user's
// instead. With a comma as separator, typing "." arrives as Key_Comma with the text ",".
bool TPktDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QChar sep = GetDecimalSeparator();
        if (key->text() == QString(OtherSeparator(sep))) {
            const int code = sep == QLatin1Char('.') ? Qt::Key_Period : Qt::Key_Comma;
            QKeyEvent mine(QEvent::KeyPress, code, key->modifiers(), QString(sep), key->isAutoRepeat());
            // The new event passes through this filter again, but its text is now the user's
            // separator, so it is not replaced a second time.
            QCoreApplication::sendEvent(watched, &mine);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Runs on each showing and also when ShowNonModal meets an open dialog, since the table may have
// been connected or disconnected in between.
void TPktDlg::FormActivate()
{
    NumberEd->setFocus();
    // Refilling the list keeps the code shown.
    FillPointCodes(CodeEd);
    ZentrixBtn->setEnabled(TableConnected());
}

// Bound to textChanged, so pasted text and the values from SetPoint pass through here as well as
// typed ones.
void TPktDlg::XEdChange(QLineEdit* Edit)
{
    KeepNumberCharacters(Edit);
}

bool TPktDlg::ReadFields(double& X, double& Y, double& H)
{
    return ReadPointNumbers(XEd, YEd, HeightEd, X, Y, H);
}

void TPktDlg::OKBtnClick()
{
    double x = 0, y = 0, h = 0;
    if (!ReadFields(x, y, h))
        return;
    // Stays empty when no free point lies at this place; then the point is added without a
    // question.
    QString there;
    FreePointNumberAt(there, x, y);
    if (!there.isEmpty()
        && !Prompt().AskYesNo(QStringLiteral("W tym miejscu już istnieje punkt ") + there
                              + QStringLiteral(", wstawić nowy?"))) {
        // Answering no closes the dialog with the same result as adding, so mrOk does not tell a
        // caller that a point was put on the map.
        done(mrOk);
        return;
    }
    AddTypedPoint(NumberEd->text(), x, y, h, CodeEd->currentText());
    if (MainForm)
        MainForm->UpdateModifiedPanel();
    done(mrOk);
}

void TPktDlg::ZentrixBtnClick()
{
    double x = 0, y = 0, h = 0;
    if (!ReadFields(x, y, h))
        return;
    T_Point_Table* tb = PointTable();
    // Checked again here, because the button's state was set at the last activation and the
    // connection may have changed since.
    if (tb && !tb->DatabaseName.isEmpty()) {
        // A table the point dialog of the table holds open stays open.
        const bool wasOpen = tb->Active();
        // Open is tried only when the table was closed; wasOpen then decides whether it is closed
        // again below.
        if (!wasOpen && !tb->Open()) {
            ShowError(QStringLiteral("Błąd podczas otwarcia tabeli !"));
            done(mrOk);
            return;
        }
        if (!StorePointInTable(*tb, NumberEd->text(), CodeEd->currentText(), x, y, h))
            ShowError(tb->ErrorText());
        if (!wasOpen)
            tb->Close();
    }
    done(mrOk);
}

// The commands read these texts back, so a point shown and then stored carries the rounded values:
// 12.34567 is stored as 12.346.
void TPktDlg::SetPoint(const QString& Number, double X, double Y, double Height, const QString& Code)
{
    NumberEd->setText(Number);
    XEd->setText(FormatDecimals(3, X));
    YEd->setText(FormatDecimals(3, Y));
    HeightEd->setText(FormatDecimals(3, Height));
    // setEditText also shows a code that is not in the list.
    CodeEd->setEditText(Code);
}

void TPktDlg::SetBLText(const QString& Text)
{
    BLLabel->setText(Text);
}

// An open dialog gets no show event, so FormActivate is called directly; in the other branch
// showEvent calls it.
void TPktDlg::ShowNonModal()
{
    setModal(false);
    if (isVisible()) {
        FormActivate();
        raise();
    } else {
        ShowWindow(*this);
    }
    activateWindow();
}

// MainForm is taken as parent on the first call only; a dialog made before the main window exists
// stays without a parent.
TPktDlg& PktDlg()
{
    if (!g_pktDlg)
        g_pktDlg = std::make_unique<TPktDlg>(MainForm);
    return *g_pktDlg;
}

void FreePktDlg()
{
    g_pktDlg.reset();
}
