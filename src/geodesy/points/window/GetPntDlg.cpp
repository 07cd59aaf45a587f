/*
 * Takes points from the point table to the map, or refreshes the coordinates of those already
 * there, depending on FormType. FormActivate opens the table, reads it into Table and fills the
 * two lists; the sieve, code and type commands then narrow or move entries by looking them up in
 * Table. OK runs the insertion or the refresh on the chosen list and stores the count for the
 * opener. Leaving the dialog passes through done, which closes the table.
 */
#include "geodesy/points/window/GetPntDlg.h"

#include "document/tables/PointTable.h"
#include "geodesy/points/window/DlgPrzesiewanie.h"
#include "platform/UserPrompt.h"
#include "platform/NumberMessage.h"
#include "ui/MapWindow.h"
#include "ui/ModalDialog.h"
#include "ui/PrepareDialog.h"
#include "ui/dialogs/SmallDialogs.h"
#include "ui/buttons/DialogButtons.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

std::unique_ptr<TGetPntDlg> g_getPntDlg;


// Shows the wait cursor for the length of a scope, early returns and exceptions included. Override
// cursors form a stack, so each set needs exactly one restore; a copy would restore twice and is
// therefore forbidden.
class TBusyCursor {
public:
    TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

} // namespace

TGetPntDlg::TGetPntDlg(QWidget* parent)
    : TPointChooserDlg(parent, true)
{
    setObjectName(QStringLiteral("GetPntDlg"));
    setWindowTitle(QStringLiteral("Pobranie punktów z bazy"));
    MakeLists(QStringLiteral("Punkty w tabeli:"), QStringLiteral("Punkty na mapie:"));
    for (QListView* l : {SrcList, DstList})
        l->viewport()->installEventFilter(this);

    RefreshBox = new QGroupBox(QStringLiteral("Odśwież współrz:"), this);
    RefreshBox->setObjectName(QStringLiteral("RefreshBox"));
    RefreshFreeCB = new QCheckBox(QStringLiteral("Pkt swobodn."), RefreshBox);
    RefreshSymbolCB = new QCheckBox(QStringLiteral("Symboli"), RefreshBox);
    RefreshLineCB = new QCheckBox(QStringLiteral("Linii"), RefreshBox);
    auto* refresh = new QHBoxLayout(RefreshBox);
    // All three kinds start switched on. FormActivate does not touch the boxes, so later uses keep
    // the user's last setting.
    for (QCheckBox* c : {RefreshFreeCB, RefreshSymbolCB, RefreshLineCB}) {
        c->setChecked(true);
        refresh->addWidget(c);
    }

    MakeButtons(false);
    PrzesBtn = NamedButton(this, "PrzesBtn", QStringLiteral("&Przesiewanie"));
    const TOkCancel okCancel =
        OkCancelButtons(this, {.Cancel = QStringLiteral("&Anuluj"), .OnOk = [this] { OKBtnClick(); }});
    OKBtn = okCancel.Ok;
    CancelBtn = okCancel.Cancel;

    // Has to come before the type command is added, because that goes into the same menu.
    MakePopupMenu();
    PopupMenu->addSeparator();
    WyborTypu = PopupMenu->addAction(QStringLiteral("Wybór punktów w.g. typu"));

    okCancel.Row->insertWidget(0, PrzesBtn);

    auto* root = new QVBoxLayout(this);
    root->addLayout(MakeGrid());
    root->addWidget(RefreshBox);
    root->addLayout(okCancel.Row);

    ConnectChooser();
    connect(WyborTypu, &QAction::triggered, this, [this] { WyborTypuClick(); });
    connect(PrzesBtn, &QPushButton::clicked, this, [this] { PrzesBtnClick(); });
    PrepareDialog(this);
}

// Accept, reject and closing the window all end up here, so the table is closed whichever way the
// dialog is left.
void TGetPntDlg::done(int r)
{
    FormClose();
    QDialog::done(r);
}

// Clears the results and lists of the previous use before trying the table, so a failed opening
// leaves an empty dialog and not old points.
void TGetPntDlg::FormActivate()
{
    RefreshBox->setVisible(FormType == TGetPntFormType::RefreshPkt);
    Inserted = 0;
    Refreshed = TRefreshCount();
    Lists.SrcList.clear();
    Lists.DstList.clear();
    Table.Clear();
    ListsChanged(nullptr, -1);
    T_Point_Table* tb = MainForm ? &MainForm->GetPointTb : nullptr;
    // A table that is already active is used as it is; Open is tried only on an inactive one.
    if (!tb || (!tb->Active() && !tb->Open())) {
        ShowError(QStringLiteral("Najpierw podłącz tabelę - Import z Zentrix"));
        return;
    }
    // Declared after the error branch, so the message above appears under the normal cursor.
    const TBusyCursor busy;
    Table.Read(*tb);
    FillTableLists(Table, Lists.SrcList, Lists.DstList);
    ListsChanged(nullptr, -1);
}

void TGetPntDlg::FormClose()
{
    if (MainForm)
        MainForm->GetPointTb.Close();
}

// Only the result of the current mode is set; the other one keeps the zero state given by
// FormActivate.
void TGetPntDlg::OKBtnClick()
{
    {
        const TBusyCursor busy;
        if (FormType == TGetPntFormType::GetPkt) {
            Inserted = GetPkt(Table, Lists.DstList);
        } else {
            TRefreshWhat what;
            what.Free = RefreshFreeCB->isChecked();
            what.Symbol = RefreshSymbolCB->isChecked();
            what.Line = RefreshLineCB->isChecked();
            Refreshed = RefreshPkt(Table, Lists.DstList, what);
        }
    }
    if (MainForm)
        MainForm->UpdateModifiedPanel();
    accept();
}

// Reads and checks all four fields before touching the lists, so a wrong entry leaves them whole.
// The first field that cannot be read stops the command with a message.
void TGetPntDlg::PrzesBtnClick()
{
    TDlgPrzesiewanie& d = DlgPrzesiewanie();
    if (ShowModal(d) != QDialog::Accepted)
        return;
    double v[4] = {0, 0, 0, 0};
    QLineEdit* const edits[4] = {d.X1, d.Y1, d.X2, d.Y2};
    for (int i = 0; i < 4; ++i) {
        if (!ReadTypedReal(edits[i]->text(), v[i])) {
            ShowError(BadRealNumberMessage());
            return;
        }
    }
    const double xmin = v[0], ymin = v[1], xmax = v[2], ymax = v[3];
    // Equal limits are allowed, while Xmin 100 with Xmax 50 is refused. Written as a negated test,
    // it also refuses a value that is not a number, since comparisons with it are false.
    if (!(xmax >= xmin && ymax >= ymin)) {
        ShowError(QStringLiteral("Źle podany przedział"));
        return;
    }
    SieveByRectangle(Table, Lists.DstList, xmin, ymin, xmax, ymax);
    SieveByRectangle(Table, Lists.SrcList, xmin, ymin, xmax, ymax);
    ListsChanged(nullptr, -1);
}

// Looks the code up in the rows read from the table, unlike the number-based choices that the
// chooser makes by itself.
void TGetPntDlg::KodBtnClick()
{
    QString answer = Lists.LastCode;
    if (!Prompt().InputQuery(QStringLiteral("Wybór punktów wg. kodu punktu"), QStringLiteral("Podaj kod"), answer)
        || answer.isEmpty())
        return;
    Lists.LastCode = answer;
    SelectByTableCode(Table, Lists, answer);
    ListsChanged(SrcList, 0);
}

void TGetPntDlg::WyborTypuClick()
{
    QString answer = LastType;
    if (!Prompt().InputQuery(QStringLiteral("Wybór punktów wg. typu"), QStringLiteral("Podaj typ punktu np: 1"), answer)
        || answer.isEmpty())
        return;
    // Remembered before it is parsed, so a mistyped answer is offered again for correction. \" 1
    // \" is trimmed and gives 1; \"1a\" ends in the message below.
    LastType = answer;
    bool ok = false;
    const int type = answer.trimmed().toInt(&ok);
    if (!ok) {
        ShowError(QStringLiteral("'") + answer + QStringLiteral("' nie jest prawidłową liczbą całkowitą"));
        return;
    }
    SelectByTableType(Table, Lists, type);
    ListsChanged(SrcList, 0);
}

TGetPntDlg& GetPntDlg()
{
    if (!g_getPntDlg)
        g_getPntDlg = std::make_unique<TGetPntDlg>(MainForm);
    return *g_getPntDlg;
}

// Like the other dialogs owned by the main window, it must be freed while that window still
// exists.
void FreeGetPntDlg()
{
    g_getPntDlg.reset();
}
