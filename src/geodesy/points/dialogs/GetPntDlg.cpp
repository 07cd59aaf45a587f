/*
 * Splits the points of the connected table into two lists and, on OK, puts the chosen ones on the
 * map or refreshes the coordinates already there. Every showing runs FormActivate, which opens the
 * table, reads it into Table and fills Lists; the buttons then change Lists, and OK hands DstList
 * together with Table to GetPkt or RefreshPkt. Both list models work on the vectors inside Lists,
 * so a handler changes Lists first and calls ListsChanged afterwards. FormType must be set before
 * the dialog is shown, because activation and OK both branch on it. Accepting and cancelling both
 * end in done, which closes the table.
 */
#include "geodesy/points/dialogs/GetPntDlg.h"

#include "document/PointTable.h"
#include "geodesy/points/dialogs/DlgPrzesiewanie.h"
#include "geodesy/points/dialogs/PntExportDlg.h"
#include "platform/UserPrompt.h"
#include "ui/FileDialog.h"
#include "ui/Main.h"
#include "ui/ModalDialog.h"
#include "ui/PrepareDialog.h"
#include "ui/SmallDialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace {

// Kept between showings, which is what preserves the last answers and the ticked boxes; only the
// lists and counters start afresh.
std::unique_ptr<TGetPntDlg> g_getPntDlg;

// Shared by all four sieve fields, so the message does not tell which of them was refused.
const QString BadReal = QStringLiteral("Nieprawidłowa liczba rzeczywista (może wprowadziłeś . zamiast ,)");

// The parent owns the button. An empty hint leaves the tool tip unset.
QToolButton* MakeButton(QWidget* parent, const char* name, const QString& caption, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    b->setMinimumWidth(40);
    return b;
}

// The view does not take ownership of the model; both hang on the dialog. Extended selection is
// what lets the move handlers receive several rows at once, and uniform item sizes spare Qt from
// measuring every row of a long table.
QListView* MakeList(QWidget* parent, const char* name, QAbstractItemModel* model)
{
    auto* list = new QListView(parent);
    list->setObjectName(QLatin1String(name));
    list->setModel(model);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setUniformItemSizes(true);
    list->setMinimumSize(140, 260);
    return list;
}

// Qt keeps override cursors on a stack, so each set needs exactly one restore. The destructor
// gives it on every way out of a block; copying is forbidden because a copy would restore a second
// time.
class TBusyCursor {
public:
    TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

} // namespace

TGetPntDlg::TGetPntDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("GetPntDlg"));
    setWindowTitle(QStringLiteral("Pobranie punktów z bazy"));
    // The models must exist before MakeList attaches them to the views below.
    srcModel_ = new TPointListModel(Lists.SrcList, this);
    dstModel_ = new TPointListModel(Lists.DstList, this);

    SrcLabel = new QLabel(QStringLiteral("Punkty w tabeli:"), this);
    DstLabel = new QLabel(QStringLiteral("Punkty na mapie:"), this);
    SrcList = MakeList(this, "SrcList", srcModel_);
    DstList = MakeList(this, "DstList", dstModel_);
    // Mouse and context menu events of a scrolling view arrive at its viewport, so the filter is
    // installed there and not on the list itself.
    for (QListView* l : {SrcList, DstList})
        l->viewport()->installEventFilter(this);

    RefreshBox = new QGroupBox(QStringLiteral("Odśwież współrz:"), this);
    RefreshBox->setObjectName(QStringLiteral("RefreshBox"));
    RefreshFreeCB = new QCheckBox(QStringLiteral("Pkt swobodn."), RefreshBox);
    RefreshSymbolCB = new QCheckBox(QStringLiteral("Symboli"), RefreshBox);
    RefreshLineCB = new QCheckBox(QStringLiteral("Linii"), RefreshBox);
    auto* refresh = new QHBoxLayout(RefreshBox);
    // The boxes are ticked only here, at construction, so a later showing keeps what the user left
    // in them.
    for (QCheckBox* c : {RefreshFreeCB, RefreshSymbolCB, RefreshLineCB}) {
        c->setChecked(true);
        refresh->addWidget(c);
    }

    IncludeBtn = MakeButton(this, "IncludeBtn", QStringLiteral(">"), QString());
    IncAllBtn = MakeButton(this, "IncAllBtn", QStringLiteral(">>"), QString());
    ExcludeBtn = MakeButton(this, "ExcludeBtn", QStringLiteral("<"), QString());
    ExAllBtn = MakeButton(this, "ExAllBtn", QStringLiteral("<<"), QString());
    PrzedzialBtn = MakeButton(this, "PrzedzialBtn", QStringLiteral("1-7 "), QStringLiteral("Wybór przedziałem"));
    WzorzecBtn = MakeButton(this, "WzorzecBtn", QStringLiteral("12*"), QStringLiteral("Wybór wg. wzorca"));
    KodBtn = MakeButton(this, "KodBtn", QStringLiteral("kod"), QStringLiteral("Wybór wg. kodu punktu"));
    SpeedButton1 = MakeButton(this, "SpeedButton1", QStringLiteral("Sortuj"), QStringLiteral("Sortuj"));
    SpeedButton2 = MakeButton(this, "SpeedButton2", QStringLiteral("Sortuj"), QStringLiteral("Sortuj"));
    PrzesBtn = new QPushButton(QStringLiteral("&Przesiewanie"), this);
    PrzesBtn->setObjectName(QStringLiteral("PrzesBtn"));
    // Push buttons in a dialog are auto-default and would take over Enter once focused; switching
    // that off here and on Cancel keeps Enter with OK.
    PrzesBtn->setAutoDefault(false);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Anuluj"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);

    PopupMenu = new QMenu(this);
    ZapisWyboru = PopupMenu->addAction(QStringLiteral("Zapis wyboru do pliku"));
    OdczytWyboru = PopupMenu->addAction(QStringLiteral("Odczyt wyboru z pliku"));
    PopupMenu->addSeparator();
    WyborTypu = PopupMenu->addAction(QStringLiteral("Wybór punktów w.g. typu"));

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    for (QToolButton* b : {IncludeBtn, IncAllBtn, ExcludeBtn, ExAllBtn})
        middle->addWidget(b);
    middle->addSpacing(12);
    for (QToolButton* b : {PrzedzialBtn, WzorzecBtn, KodBtn})
        middle->addWidget(b);
    middle->addStretch();

    auto* grid = new QGridLayout;
    grid->addWidget(SrcLabel, 0, 0);
    grid->addWidget(DstLabel, 0, 2);
    grid->addWidget(SrcList, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(DstList, 1, 2);
    grid->addWidget(SpeedButton1, 2, 0);
    grid->addWidget(SpeedButton2, 2, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(PrzesBtn);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);

    auto* root = new QVBoxLayout(this);
    root->addLayout(grid);
    root->addWidget(RefreshBox);
    root->addLayout(buttons);

    connect(IncludeBtn, &QToolButton::clicked, this, [this] { IncludeBtnClick(); });
    connect(IncAllBtn, &QToolButton::clicked, this, [this] { IncAllBtnClick(); });
    connect(ExcludeBtn, &QToolButton::clicked, this, [this] { ExcludeBtnClick(); });
    connect(ExAllBtn, &QToolButton::clicked, this, [this] { ExAllBtnClick(); });
    connect(PrzedzialBtn, &QToolButton::clicked, this, [this] { PrzedzialBtnClick(); });
    connect(WzorzecBtn, &QToolButton::clicked, this, [this] { WzorzecBtnClick(); });
    connect(KodBtn, &QToolButton::clicked, this, [this] { KodBtnClick(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(ZapisWyboru, &QAction::triggered, this, [this] { ZapisWyboruClick(); });
    connect(OdczytWyboru, &QAction::triggered, this, [this] { OdczytWyboruClick(); });
    connect(WyborTypu, &QAction::triggered, this, [this] { WyborTypuClick(); });
    // A double click runs the same handler as the arrow button, so it moves the whole current
    // selection and not specifically the row that was hit.
    connect(SrcList, &QListView::doubleClicked, this, [this] { IncludeBtnClick(); });
    connect(DstList, &QListView::doubleClicked, this, [this] { ExcludeBtnClick(); });
    connect(PrzesBtn, &QPushButton::clicked, this, [this] { PrzesBtnClick(); });
    // OK goes through its own handler because the work has to be done while the table is still
    // open; Cancel can go straight to reject.
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    PrepareDialog(this);
}

void TGetPntDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

// accept and reject both arrive here, so this one override covers both ways of closing.
void TGetPntDlg::done(int r)
{
    FormClose();
    QDialog::done(r);
}

// Both lists share one menu, and its actions do not depend on which list was clicked. Returning
// true keeps the event from the view.
bool TGetPntDlg::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == SrcList->viewport() || watched == DstList->viewport()) && event->type() == QEvent::ContextMenu) {
        PopupMenu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Everything left from the previous showing is cleared before the table is tried. If it cannot be
// opened, the dialog therefore stays up with empty lists and disabled move buttons instead of old
// points.
void TGetPntDlg::FormActivate()
{
    RefreshBox->setVisible(FormType == TGetPntFormType::RefreshPkt);
    // Reset here so that after a cancelled showing the counters read as nothing done.
    Inserted = 0;
    Refreshed = TRefreshCount();
    Lists.SrcList.clear();
    Lists.DstList.clear();
    Table.Clear();
    // The models are reset before the error message can appear, so the views never paint rows of
    // the emptied vectors.
    ListsChanged(nullptr, -1);
    T_Point_Table* tb = MainForm ? &MainForm->GetPointTb : nullptr;
    // A table that is already active is used as it is; Open is tried only on an inactive one.
    // Having no main form counts as having no table.
    if (!tb || (!tb->Active() && !tb->Open())) {
        ShowError(QStringLiteral("Najpierw podłącz tabelę - Import z Zentrix"));
        return;
    }
    // Set only after the check above, so the error message is shown with the normal cursor.
    const TBusyCursor busy;
    Table.Read(*tb);
    FillTableLists(Table, Lists.SrcList, Lists.DstList);
    ListsChanged(nullptr, -1);
}

// Closes the table even if it was already open before the dialog was shown; later users have to
// open it again.
void TGetPntDlg::FormClose()
{
    if (MainForm)
        MainForm->GetPointTb.Close();
}

// Only the counter of the branch taken is filled; the other keeps the zero state from
// FormActivate. An empty DstList is not stopped here but passed on.
void TGetPntDlg::OKBtnClick()
{
    {
        // The inner block ends the wait cursor before the panel is updated and the dialog closes.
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

// Nothing is sieved until all four numbers have been read and the rectangle is in order, so a
// refused entry leaves both lists as they were.
void TGetPntDlg::PrzesBtnClick()
{
    TDlgPrzesiewanie& d = DlgPrzesiewanie();
    if (ShowModal(d) != QDialog::Accepted)
        return;
    double v[4] = {0, 0, 0, 0};
    QLineEdit* const edits[4] = {d.X1, d.Y1, d.X2, d.Y2};
    for (int i = 0; i < 4; ++i) {
        if (!ReadTypedReal(edits[i]->text(), v[i])) {
            ShowError(BadReal);
            return;
        }
    }
    const double xmin = v[0], ymin = v[1], xmax = v[2], ymax = v[3];
    // Equal bounds pass, so 100 to 100 is a valid range, while 200 to 100 is refused and not
    // swapped. The negated form also refuses a NaN, for which every comparison is false.
    if (!(xmax >= xmin && ymax >= ymin)) {
        ShowError(QStringLiteral("Źle podany przedział"));
        return;
    }
    SieveByRectangle(Table, Lists.DstList, xmin, ymin, xmax, ymax);
    SieveByRectangle(Table, Lists.SrcList, xmin, ymin, xmax, ymax);
    ListsChanged(nullptr, -1);
}

// Qt returns selected indexes in no promised order. Sorting makes rows picked as 7, 2, 5 come back
// as 2, 5, 7, and the callers rely on front() being the topmost one.
std::vector<int> TGetPntDlg::SelectedRows(QListView* List) const
{
    std::vector<int> rows;
    for (const QModelIndex& i : List->selectionModel()->selectedIndexes())
        rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Must follow every change of Lists: it resets the models, which also drops the old selection, and
// sets the move buttons by which list has entries. With Left given, that list gets the focus and
// one selected row; with nullptr neither is set.
void TGetPntDlg::ListsChanged(QListView* Left, int FirstRow)
{
    srcModel_->Reset();
    dstModel_->Reset();
    const bool src = !Lists.SrcList.empty(), dst = !Lists.DstList.empty();
    IncludeBtn->setEnabled(src);
    IncAllBtn->setEnabled(src);
    ExcludeBtn->setEnabled(dst);
    ExAllBtn->setEnabled(dst);
    if (!Left)
        return;
    Left->setFocus();
    const int n = Left->model()->rowCount();
    if (n == 0)
        return;
    // Moving rows 1 and 2 out of five leaves three, and row 1 is now the entry that followed them.
    // Moving rows 3 and 4 leaves FirstRow 3 outside the range, so the last row, 2, is taken.
    const int row = FirstRow >= 0 && FirstRow < n ? FirstRow : n - 1;
    Left->selectionModel()->setCurrentIndex(Left->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
}

// The selection is read before Lists changes, because the row numbers hold only for the present
// order. Reselecting at the first moved row lets repeated clicks walk down the list.
void TGetPntDlg::IncludeBtnClick()
{
    const std::vector<int> rows = SelectedRows(SrcList);
    if (rows.empty())
        return;
    Lists.Include(rows);
    ListsChanged(SrcList, rows.front());
}

void TGetPntDlg::IncAllBtnClick()
{
    Lists.IncludeAll();
    ListsChanged(SrcList, 0);
}

void TGetPntDlg::ExcludeBtnClick()
{
    const std::vector<int> rows = SelectedRows(DstList);
    if (rows.empty())
        return;
    Lists.Exclude(rows);
    ListsChanged(DstList, rows.front());
}

void TGetPntDlg::ExAllBtnClick()
{
    Lists.ExcludeAll();
    ListsChanged(DstList, 0);
}

// The box opens with the previous answer. Cancelling and an empty answer both leave the lists and
// the remembered text alone.
void TGetPntDlg::PrzedzialBtnClick()
{
    QString answer = Lists.LastRange;
    if (!Prompt().InputQuery(QStringLiteral("Wybór punktów od do"),
                             QStringLiteral("Podaj przedział np: 1 10,30 60 lub 2,7,35"), answer)
        || answer.isEmpty())
        return;
    Lists.LastRange = answer;
    // TPntExportDlg calls SelectRange without this second argument, so do not assume that both
    // dialogs treat a range alike.
    Lists.SelectRange(answer, true);
    ListsChanged(SrcList, 0);
}

void TGetPntDlg::WzorzecBtnClick()
{
    QString answer = Lists.LastPattern;
    if (!Prompt().InputQuery(QStringLiteral("Wybór punktów wg. wzorca"), QStringLiteral("Podaj wzorzec np: 12* lub *a"),
                             answer)
        || answer.isEmpty())
        return;
    Lists.LastPattern = answer;
    Lists.SelectPattern(answer);
    ListsChanged(SrcList, 0);
}

// The code is matched with the help of Table, so this works only on what FormActivate has read.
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
    // Remembered before it is checked, so a mistyped answer comes back for correction next time.
    LastType = answer;
    bool ok = false;
    // Blanks around the number are accepted, so " 1 " gives 1, but "1a" is refused before the
    // lists are touched.
    const int type = answer.trimmed().toInt(&ok);
    if (!ok) {
        ShowError(QStringLiteral("'") + answer + QStringLiteral("' nie jest prawidłową liczbą całkowitą"));
        return;
    }
    SelectByTableType(Table, Lists, type);
    ListsChanged(SrcList, 0);
}

// Sorts the vector itself, so the new order is also the order later steps see. The old selection
// is dropped, since its row numbers would now mean other points.
void TGetPntDlg::SpeedButton1Click()
{
    TPointChooser::Sort(Lists.SrcList);
    ListsChanged(nullptr, -1);
}

void TGetPntDlg::SpeedButton2Click()
{
    TPointChooser::Sort(Lists.DstList);
    ListsChanged(nullptr, -1);
}

void TGetPntDlg::ZapisWyboruClick()
{
    TFileDialog& d = ExportDlg();
    if (!d.Execute())
        return;
    QString error;
    if (!Lists.SaveSelection(d.FileName, error))
        ShowError(QStringLiteral("Błąd zapisu pliku ") + d.FileName + QStringLiteral(": ") + error);
}

void TGetPntDlg::OdczytWyboruClick()
{
    TFileDialog& d = ImportDialog();
    if (!d.Execute())
        return;
    QString error;
    // The lists are shown anew after a failure too, so the views match whatever the load left in
    // them.
    if (!Lists.LoadSelection(d.FileName, error))
        ShowError(QStringLiteral("Błąd odczytu pliku ") + d.FileName + QStringLiteral(": ") + error);
    ListsChanged(nullptr, -1);
}

// Created on first use with the main form of that moment as parent. The reference is valid until
// FreeGetPntDlg.
TGetPntDlg& GetPntDlg()
{
    if (!g_getPntDlg)
        g_getPntDlg = std::make_unique<TGetPntDlg>(MainForm);
    return *g_getPntDlg;
}

// Must run before the main form is destroyed: the form is the dialog's parent and would delete it
// as well. A later GetPntDlg call builds a new dialog with default answers.
void FreeGetPntDlg()
{
    g_getPntDlg.reset();
}
