/*
 * Runs the two-list point chooser: buttons, double clicks and the popup act on the TPointChooser
 * that the derived dialog supplies through ChooserLists(), and the views are then brought up to
 * date. The list models hold no points of their own but read the chooser's vectors by reference,
 * so a handler that alters the lists ends in ListsChanged(). A derived constructor calls
 * MakeLists, MakeButtons and MakePopupMenu before MakeGrid and ConnectChooser can use the pieces.
 * Every showing calls the derived FormActivate() to refill the lists.
 */
#include "geodesy/points/window/PointChooserDlg.h"

#include "platform/UserPrompt.h"
#include "ui/FileDialog.h"
#include "ui/buttons/DialogButtons.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QListView* MakeList(QWidget* parent, const char* name, QAbstractItemModel* model)
{
    auto* list = new QListView(parent);
    list->setObjectName(QLatin1String(name));
    list->setModel(model);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // All rows are one line of text, so the view may measure one and reuse its size, which keeps
    // long point lists quick.
    list->setUniformItemSizes(true);
    list->setMinimumSize(140, 260);
    return list;
}

} // namespace

// Keeps a reference, not a copy: the list has to stay at the same place for as long as the model
// is in use.
TPointListModel::TPointListModel(TPointEntries& Entries, QObject* parent)
    : QAbstractListModel(parent)
    , entries_(Entries)
{
}

// A valid parent means a row of this flat list, and rows have no children.
int TPointListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(entries_.size());
}

QVariant TPointListModel::data(const QModelIndex& index, int role) const
{
    // The chooser edits its vectors directly, so between such an edit and Reset() the view may
    // still ask for a row that is gone; it gets an empty value instead of a read past the end.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= int(entries_.size()))
        return QVariant();
    return entries_[std::size_t(index.row())].Number;
}

QToolButton* TPointChooserDlg::MakeButton(QWidget* parent, const char* name, const QString& caption,
                                         const QString& hint)
{
    QToolButton* b = NamedToolButton(parent, name, caption, hint);
    b->setMinimumWidth(40);
    return b;
}

// Builds no widgets, because ChooserLists() is still pure virtual while this constructor runs; the
// derived constructor calls the Make functions once its own lists exist.
TPointChooserDlg::TPointChooserDlg(QWidget* parent, bool RangeInSourceOrder)
    : QDialog(parent)
    , rangeInSourceOrder_(RangeInSourceOrder)
{
}

void TPointChooserDlg::MakeLists(const QString& SrcCaption, const QString& DstCaption)
{
    srcModel_ = new TPointListModel(ChooserLists().SrcList, this);
    dstModel_ = new TPointListModel(ChooserLists().DstList, this);
    SrcLabel = new QLabel(SrcCaption, this);
    DstLabel = new QLabel(DstCaption, this);
    SrcList = MakeList(this, "SrcList", srcModel_);
    DstList = MakeList(this, "DstList", dstModel_);
}

void TPointChooserDlg::MakeButtons(bool WithMarked)
{
    IncludeBtn = MakeButton(this, "IncludeBtn", QStringLiteral(">"), QString());
    IncAllBtn = MakeButton(this, "IncAllBtn", QStringLiteral(">>"), QString());
    ExcludeBtn = MakeButton(this, "ExcludeBtn", QStringLiteral("<"), QString());
    ExAllBtn = MakeButton(this, "ExAllBtn", QStringLiteral("<<"), QString());
    PrzedzialBtn = MakeButton(this, "PrzedzialBtn", QStringLiteral("1-7 "), QStringLiteral("Wybór przedziałem"));
    WzorzecBtn = MakeButton(this, "WzorzecBtn", QStringLiteral("12*"), QStringLiteral("Wybór wg. wzorca"));
    KodBtn = MakeButton(this, "KodBtn", QStringLiteral("kod"), QStringLiteral("Wybór wg. kodu punktu"));
    // Without WithMarked the pointer stays null, which MakeGrid() allows for. ConnectChooser()
    // does not connect this button, so a dialog that asks for it must do so itself.
    if (WithMarked)
        ZaznBtn = MakeButton(this, "ZaznBtn", QStringLiteral("X"), QStringLiteral("Wybierz zaznaczone na mapie"));
    SpeedButton1 = MakeButton(this, "SpeedButton1", QStringLiteral("Sortuj"), QStringLiteral("Sortuj"));
    SpeedButton2 = MakeButton(this, "SpeedButton2", QStringLiteral("Sortuj"), QStringLiteral("Sortuj"));
}

void TPointChooserDlg::MakePopupMenu()
{
    PopupMenu = new QMenu(this);
    ZapisWyboru = PopupMenu->addAction(QStringLiteral("Zapis wyboru do pliku"));
    OdczytWyboru = PopupMenu->addAction(QStringLiteral("Odczyt wyboru z pliku"));
}

// Places the widgets already made by MakeLists() and MakeButtons(). The returned grid has no
// parent yet, so the caller has to add it to a layout of the dialog.
QGridLayout* TPointChooserDlg::MakeGrid()
{
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    for (QToolButton* b : {IncludeBtn, IncAllBtn, ExcludeBtn, ExAllBtn})
        middle->addWidget(b);
    middle->addSpacing(12);
    for (QToolButton* b : {PrzedzialBtn, WzorzecBtn, KodBtn, ZaznBtn})
        if (b)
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
    return grid;
}

// Needs the lists, the buttons and the popup entries to exist, as it connects them without null
// checks. The lambda for KodBtn makes a virtual call, so a dialog's own KodBtnClick() is reached
// without connecting it again.
void TPointChooserDlg::ConnectChooser()
{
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
    // A double click runs the arrow's handler, so it moves whatever is selected at that moment
    // rather than the clicked row as such.
    connect(SrcList, &QListView::doubleClicked, this, [this] { IncludeBtnClick(); });
    connect(DstList, &QListView::doubleClicked, this, [this] { ExcludeBtnClick(); });
}

void TPointChooserDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

bool TPointChooserDlg::eventFilter(QObject* watched, QEvent* event)
{
    // One popup serves both lists. Returning true ends the event here, so the view does not handle
    // the same right click again.
    if ((watched == SrcList->viewport() || watched == DstList->viewport()) && event->type() == QEvent::ContextMenu) {
        PopupMenu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Qt returns the indexes in no promised order, so they are sorted: picking row 5 and then row 2
// gives {2, 5}. The callers rely on this when they take front() as the topmost row.
std::vector<int> TPointChooserDlg::SelectedRows(QListView* List) const
{
    std::vector<int> rows;
    for (const QModelIndex& i : List->selectionModel()->selectedIndexes())
        rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TPointChooserDlg::ListsChanged(QListView* Left, int FirstRow)
{
    // Resetting a model clears the selection in its view, so callers have to read SelectedRows()
    // before they come here.
    srcModel_->Reset();
    dstModel_->Reset();
    const TPointChooser& lists = ChooserLists();
    const bool src = !lists.SrcList.empty(), dst = !lists.DstList.empty();
    IncludeBtn->setEnabled(src);
    IncAllBtn->setEnabled(src);
    ExcludeBtn->setEnabled(dst);
    ExAllBtn->setEnabled(dst);
    // With no Left, as after sorting or refilling, the focus stays where it is and no row is
    // selected.
    if (!Left)
        return;
    Left->setFocus();
    const int n = Left->model()->rowCount();
    if (n == 0)
        return;
    // Keeps the selection near the place the entries left, so the arrow can be pressed repeatedly.
    // With 6 rows remaining, FirstRow 3 selects row 3, while FirstRow 6 is past the end and
    // selects row 5.
    const int row = FirstRow >= 0 && FirstRow < n ? FirstRow : n - 1;
    Left->selectionModel()->setCurrentIndex(Left->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
}

void TPointChooserDlg::IncludeBtnClick()
{
    const std::vector<int> rows = SelectedRows(SrcList);
    // Nothing selected means nothing to move; the return also protects rows.front() below from an
    // empty vector.
    if (rows.empty())
        return;
    ChooserLists().Include(rows);
    ListsChanged(SrcList, rows.front());
}

void TPointChooserDlg::IncAllBtnClick()
{
    ChooserLists().IncludeAll();
    ListsChanged(SrcList, 0);
}

void TPointChooserDlg::ExcludeBtnClick()
{
    const std::vector<int> rows = SelectedRows(DstList);
    if (rows.empty())
        return;
    ChooserLists().Exclude(rows);
    ListsChanged(DstList, rows.front());
}

void TPointChooserDlg::ExAllBtnClick()
{
    ChooserLists().ExcludeAll();
    ListsChanged(DstList, 0);
}

void TPointChooserDlg::PrzedzialBtnClick()
{
    TPointChooser& lists = ChooserLists();
    // The box opens with the previous answer. A cancel or an empty answer leaves both that text
    // and the lists alone; the new text is stored before it is applied, so it is offered again
    // even if it matched no point.
    QString answer = lists.LastRange;
    if (!Prompt().InputQuery(QStringLiteral("Wybór punktów od do"),
                             QStringLiteral("Podaj przedział np: 1 10,30 60 lub 2,7,35"), answer)
        || answer.isEmpty())
        return;
    lists.LastRange = answer;
    lists.SelectRange(answer, rangeInSourceOrder_);
    ListsChanged(SrcList, 0);
}

// Works like the range box but remembers its text in LastPattern, so the three selection boxes do
// not overwrite each other's answers.
void TPointChooserDlg::WzorzecBtnClick()
{
    TPointChooser& lists = ChooserLists();
    QString answer = lists.LastPattern;
    if (!Prompt().InputQuery(QStringLiteral("Wybór punktów wg. wzorca"), QStringLiteral("Podaj wzorzec np: 12* lub *a"),
                             answer)
        || answer.isEmpty())
        return;
    lists.LastPattern = answer;
    lists.SelectPattern(answer);
    ListsChanged(SrcList, 0);
}

void TPointChooserDlg::KodBtnClick()
{
    TPointChooser& lists = ChooserLists();
    QString answer = lists.LastCode;
    if (!Prompt().InputQuery(QStringLiteral("Wybór punktów wg. kodu punktu"),
                             QStringLiteral("Podaj kod (lub wzorzec z *)"), answer)
        || answer.isEmpty())
        return;
    lists.LastCode = answer;
    lists.SelectCode(answer);
    ListsChanged(SrcList, 0);
}

// Sorts the chooser's own vector in place; the reset in ListsChanged() then makes the view show
// the new order, with no row selected.
void TPointChooserDlg::SpeedButton1Click()
{
    TPointChooser::Sort(ChooserLists().SrcList);
    ListsChanged(nullptr, -1);
}

void TPointChooserDlg::SpeedButton2Click()
{
    TPointChooser::Sort(ChooserLists().DstList);
    ListsChanged(nullptr, -1);
}

void TPointChooserDlg::ZapisWyboruClick()
{
    TFileDialog& d = ExportDlg();
    if (!d.Execute())
        return;
    QString error;
    if (!ChooserLists().SaveSelection(d.FileName, error))
        ShowError(QStringLiteral("Błąd zapisu pliku ") + d.FileName + QStringLiteral(": ") + error);
}

void TPointChooserDlg::OdczytWyboruClick()
{
    TFileDialog& d = ImportDialog();
    if (!d.Execute())
        return;
    QString error;
    if (!ChooserLists().LoadSelection(d.FileName, error))
        ShowError(QStringLiteral("Błąd odczytu pliku ") + d.FileName + QStringLiteral(": ") + error);
    // Runs after a failed read as well, so that the views and arrows match whatever the lists hold
    // by then.
    ListsChanged(nullptr, -1);
}
