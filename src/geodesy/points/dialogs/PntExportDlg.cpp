/*
 * Lets the user pick points into a list whose order can be changed by dragging; it also holds the
 * list model that the table dialog uses. Each showing refills Chooser, the handlers change its two
 * vectors and then call ListsChanged, and the models pass the new contents to the views. OK does
 * no work of its own: it only accepts, and the choice is left in Chooser.DstList for the opener.
 * It must be read before the next showing, which fills the lists again.
 */
#include "geodesy/points/dialogs/PntExportDlg.h"

#include "platform/UserPrompt.h"
#include "ui/FileDialog.h"
#include "ui/PrepareDialog.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace {

// Has no parent widget, so this pointer is its sole owner.
std::unique_ptr<TPntExportDlg> g_pntExportDlg;

// Unlike the helper of the table dialog it sets no object name, so these buttons cannot be found
// by name.
QToolButton* MakeButton(QWidget* parent, const QString& caption, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setText(caption);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    b->setMinimumWidth(40);
    return b;
}

// The object name is left to the caller, which sets it right after the call.
QListView* MakeList(QWidget* parent, QAbstractItemModel* model)
{
    auto* list = new QListView(parent);
    list->setModel(model);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setUniformItemSizes(true);
    list->setMinimumSize(140, 260);
    return list;
}

} // namespace

// Works on the caller's vector and keeps no entries of its own. The vector must outlive the model,
// and whoever changes it must call Reset afterwards, because nothing here notices a change.
TPointListModel::TPointListModel(TPointEntries& Entries, QObject* parent)
    : QAbstractListModel(parent)
    , entries_(Entries)
{
}

// The list is flat: an item has no children, so a valid parent gets 0 and only the root reports
// the entries.
int TPointListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(entries_.size());
}

// Gives the point number as the text and nothing for other roles. The row is checked against the
// present size because a view may still ask with an index from before the vector shrank.
QVariant TPointListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= int(entries_.size()))
        return QVariant();
    return entries_[std::size_t(index.row())].Number;
}

TPntExportDlg::TPntExportDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PntExportDlg"));
    setWindowTitle(QStringLiteral("Wybór punktów"));
    // Each model is tied to one vector of Chooser for the life of the dialog, so those vectors may
    // be refilled but not replaced by other objects.
    srcModel_ = new TPointListModel(Chooser.SrcList, this);
    dstModel_ = new TPointListModel(Chooser.DstList, this);

    SrcLabel = new QLabel(QStringLiteral("Punkty swobodne:"), this);
    DstLabel = new QLabel(QStringLiteral("Wybrane punkty:"), this);
    SrcList = MakeList(this, srcModel_);
    SrcList->setObjectName(QStringLiteral("SrcList"));
    DstList = MakeList(this, dstModel_);
    DstList->setObjectName(QStringLiteral("DstList"));
    // Only the chosen list is filtered, since both dragging and the menu belong to it; the source
    // list has neither.
    DstList->viewport()->installEventFilter(this);
    DstList->setContextMenuPolicy(Qt::DefaultContextMenu);

    IncludeBtn = MakeButton(this, QStringLiteral(">"), QString());
    IncAllBtn = MakeButton(this, QStringLiteral(">>"), QString());
    ExcludeBtn = MakeButton(this, QStringLiteral("<"), QString());
    ExAllBtn = MakeButton(this, QStringLiteral("<<"), QString());
    PrzedzialBtn = MakeButton(this, QStringLiteral("1-7 "), QStringLiteral("Wybór przedziałem"));
    WzorzecBtn = MakeButton(this, QStringLiteral("12*"), QStringLiteral("Wybór wg. wzorca"));
    KodBtn = MakeButton(this, QStringLiteral("kod"), QStringLiteral("Wybór wg. kodu punktu"));
    ZaznBtn = MakeButton(this, QStringLiteral("X"), QStringLiteral("Wybierz zaznaczone na mapie"));
    SpeedButton1 = MakeButton(this, QStringLiteral("Sortuj"), QStringLiteral("Sortuj"));
    SpeedButton2 = MakeButton(this, QStringLiteral("Sortuj"), QStringLiteral("Sortuj"));
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Anuluj"), this);

    PopupMenu = new QMenu(this);
    ZapisWyboru = PopupMenu->addAction(QStringLiteral("Zapis wyboru do pliku"));
    OdczytWyboru = PopupMenu->addAction(QStringLiteral("Odczyt wyboru z pliku"));

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    for (QToolButton* b : {IncludeBtn, IncAllBtn, ExcludeBtn, ExAllBtn})
        middle->addWidget(b);
    middle->addSpacing(12);
    for (QToolButton* b : {PrzedzialBtn, WzorzecBtn, KodBtn, ZaznBtn})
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
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);

    auto* root = new QVBoxLayout(this);
    root->addLayout(grid);
    root->addLayout(buttons);

    connect(IncludeBtn, &QToolButton::clicked, this, [this] { IncludeBtnClick(); });
    connect(IncAllBtn, &QToolButton::clicked, this, [this] { IncAllBtnClick(); });
    connect(ExcludeBtn, &QToolButton::clicked, this, [this] { ExcludeBtnClick(); });
    connect(ExAllBtn, &QToolButton::clicked, this, [this] { ExAllBtnClick(); });
    connect(PrzedzialBtn, &QToolButton::clicked, this, [this] { PrzedzialBtnClick(); });
    connect(WzorzecBtn, &QToolButton::clicked, this, [this] { WzorzecBtnClick(); });
    connect(KodBtn, &QToolButton::clicked, this, [this] { KodBtnClick(); });
    connect(ZaznBtn, &QToolButton::clicked, this, [this] { ZaznBtnClick(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(ZapisWyboru, &QAction::triggered, this, [this] { ZapisWyboruClick(); });
    connect(OdczytWyboru, &QAction::triggered, this, [this] { OdczytWyboruClick(); });
    connect(SrcList, &QListView::doubleClicked, this, [this] { IncludeBtnClick(); });
    connect(DstList, &QListView::doubleClicked, this, [this] { ExcludeBtnClick(); });
    // Accepting needs no handler, as the choice is already in Chooser.
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    PrepareDialog(this);
}

// Refills on every showing, so points added to or removed from the map in between are taken into
// account and the previous choice is not carried over.
void TPntExportDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

// Reorders the chosen list by dragging: a left press remembers the row and the release moves it to
// the row under the mouse. The press still reaches the view, so ordinary selecting works as usual.
bool TPntExportDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DstList->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* e = static_cast<QMouseEvent*>(event);
            // Another button gives -1, and so does a press on blank space, where indexAt returns
            // an invalid index whose row is -1. The release then moves nothing.
            dragRow_ = e->button() == Qt::LeftButton ? DstList->indexAt(e->position().toPoint()).row() : -1;
        } else if (event->type() == QEvent::MouseButtonRelease && dragRow_ >= 0) {
            const auto* e = static_cast<QMouseEvent*>(event);
            const QModelIndex at = DstList->indexAt(e->position().toPoint());
            // A release on no row means the end of the list: with five entries, dragging row 1
            // into the blank area moves it to row 4.
            const int to = at.isValid() ? at.row() : int(Chooser.DstList.size()) - 1;
            const int from = dragRow_;
            // Cleared before the move, so that one press can cause one move at most.
            dragRow_ = -1;
            // A plain click ends on its own row and goes on to the view; only a real move consumes
            // the release.
            if (to != from) {
                MoveChosen(from, to);
                return true;
            }
        } else if (event->type() == QEvent::ContextMenu) {
            PopupMenu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Sorted ascending because Qt does not promise an order and the callers take front() as the
// topmost selected row.
std::vector<int> TPntExportDlg::SelectedRows(QListView* List) const
{
    std::vector<int> rows;
    for (const QModelIndex& i : List->selectionModel()->selectedIndexes())
        rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Call it after each change of Chooser. The buttons follow the vectors and not the selection, so
// they can be enabled with no row selected; the handlers check for that themselves.
void TPntExportDlg::ListsChanged(QListView* Left, int FirstRow)
{
    srcModel_->Reset();
    dstModel_->Reset();
    const bool src = !Chooser.SrcList.empty(), dst = !Chooser.DstList.empty();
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
    // A negative or too large row falls back to the last one. After the bottom entry of four is
    // moved, FirstRow is 3 but n is 3, so row 2 is selected.
    const int row = FirstRow >= 0 && FirstRow < n ? FirstRow : n - 1;
    const QModelIndex at = Left->model()->index(row, 0);
    Left->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
}

void TPntExportDlg::FormActivate()
{
    Chooser.Fill();
    ListsChanged(nullptr, -1);
}

// Without a selection it returns early, which also protects the front() call below.
void TPntExportDlg::IncludeBtnClick()
{
    const std::vector<int> rows = SelectedRows(SrcList);
    if (rows.empty())
        return;
    Chooser.Include(rows);
    ListsChanged(SrcList, rows.front());
}

// If entries remain on the left the first is selected; if none remain the list only receives the
// focus.
void TPntExportDlg::IncAllBtnClick()
{
    Chooser.IncludeAll();
    ListsChanged(SrcList, 0);
}

void TPntExportDlg::ExcludeBtnClick()
{
    const std::vector<int> rows = SelectedRows(DstList);
    if (rows.empty())
        return;
    Chooser.Exclude(rows);
    ListsChanged(DstList, rows.front());
}

void TPntExportDlg::ExAllBtnClick()
{
    Chooser.ExcludeAll();
    ListsChanged(DstList, 0);
}

// The answer is stored only when confirmed and not empty, so a cancelled box does not spoil the
// next suggestion.
void TPntExportDlg::PrzedzialBtnClick()
{
    QString answer = Chooser.LastRange;
    if (!Prompt().InputQuery(QStringLiteral("Wybór punktów od do"),
                             QStringLiteral("Podaj przedział np: 1 10,30 60 lub 2,7,35"), answer) ||
        answer.isEmpty())
        return;
    Chooser.LastRange = answer;
    Chooser.SelectRange(answer);
    ListsChanged(SrcList, 0);
}

void TPntExportDlg::WzorzecBtnClick()
{
    QString answer = Chooser.LastPattern;
    if (!Prompt().InputQuery(QStringLiteral("Wybór punktów wg. wzorca"), QStringLiteral("Podaj wzorzec np: 12* lub *a"),
                             answer) ||
        answer.isEmpty())
        return;
    Chooser.LastPattern = answer;
    Chooser.SelectPattern(answer);
    ListsChanged(SrcList, 0);
}

// Matching is done by Chooser alone; the table dialog needs its table for the same question. The
// prompt offers a pattern with * here.
void TPntExportDlg::KodBtnClick()
{
    QString answer = Chooser.LastCode;
    if (!Prompt().InputQuery(QStringLiteral("Wybór punktów wg. kodu punktu"), QStringLiteral("Podaj kod (lub wzorzec z *)"),
                             answer) ||
        answer.isEmpty())
        return;
    Chooser.LastCode = answer;
    Chooser.SelectCode(answer);
    ListsChanged(SrcList, 0);
}

// Asks nothing, since the choice comes from what is marked on the map.
void TPntExportDlg::ZaznBtnClick()
{
    Chooser.SelectMarked();
    ListsChanged(SrcList, 0);
}

void TPntExportDlg::SpeedButton1Click()
{
    TPointChooser::Sort(Chooser.SrcList);
    ListsChanged(nullptr, -1);
}

// Replaces any order made by dragging.
void TPntExportDlg::SpeedButton2Click()
{
    TPointChooser::Sort(Chooser.DstList);
    ListsChanged(nullptr, -1);
}

// Chooser receives the rows as given; only the row selected afterwards is limited. With five
// entries a To of 7 selects row 4 and -1 selects row 0. For an empty list the inner max turns -1
// into 0, because std::clamp requires its upper bound not to be below the lower.
void TPntExportDlg::MoveChosen(int From, int To)
{
    Chooser.MoveChosen(From, To);
    ListsChanged(DstList, std::clamp(To, 0, std::max(0, int(Chooser.DstList.size()) - 1)));
}

// Saving leaves both lists unchanged, so the views and the selection need no update.
void TPntExportDlg::ZapisWyboruClick()
{
    TFileDialog& d = ExportDlg();
    if (!d.Execute())
        return;
    QString error;
    if (!Chooser.SaveSelection(d.FileName, error))
        ShowError(QStringLiteral("Błąd zapisu pliku ") + d.FileName + QStringLiteral(": ") + error);
}

void TPntExportDlg::OdczytWyboruClick()
{
    TFileDialog& d = ImportDialog();
    if (!d.Execute())
        return;
    QString error;
    if (!Chooser.LoadSelection(d.FileName, error))
        ShowError(QStringLiteral("Błąd odczytu pliku ") + d.FileName + QStringLiteral(": ") + error);
    // Runs after a failed load as well, so that the views and buttons agree with the vectors in
    // either case.
    ListsChanged(nullptr, -1);
}

// Built on the first call and then reused, which keeps the last range, pattern and code for the
// next showing.
TPntExportDlg& PntExportDlg()
{
    if (!g_pntExportDlg)
        g_pntExportDlg = std::make_unique<TPntExportDlg>();
    return *g_pntExportDlg;
}

// Ends the validity of every reference PntExportDlg has returned. Calling it with no dialog built
// does nothing.
void FreePntExportDlg()
{
    g_pntExportDlg.reset();
}
