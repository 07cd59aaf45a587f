/*
 * Lets the user split the numbered parcels between two list widgets and sends the chosen ones to
 * the measurement tables. The picker holds the real state: a handler changes it first and then
 * refills both widgets from it, so that a row number is also an index into the picker's vector.
 * The dialog is one kept instance, so the choice and the last typed range and pattern carry over
 * to the next showing, where Refill first matches the choice against the map.
 */
#include "geodesy/parcels/window/dzexp_dlg.h"

#include "document/objects/Tline.h"
#include "geodesy/parcels/ParcelTransfer.h"
#include "platform/UserPrompt.h"
#include "ui/ModalDialog.h"
#include "ui/PrepareDialog.h"
#include "ui/buttons/DialogButtons.h"

#include <QDropEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

std::unique_ptr<TDzExportDlg> dzExportDlg;

// Walking the rows from the top gives the indexes in ascending order, whatever order they were
// clicked in.
std::vector<int> SelectedRows(const QListWidget* List)
{
    std::vector<int> rows;
    for (int i = 0; i < List->count(); ++i)
        if (List->item(i)->isSelected())
            rows.push_back(i);
    return rows;
}

// Clearing the widget also loses its selection, so selected rows must be read before a refill.
void Fill(QListWidget* List, const std::vector<TParcelItem>& Items)
{
    List->clear();
    for (const TParcelItem& it : Items)
        List->addItem(it.Number);
}

void SelectRow(QListWidget* List, int Row)
{
    // The list gets the focus even when there is no row to select, as with the -1 for an emptied
    // list.
    List->setFocus();
    if (Row < 0 || Row >= List->count())
        return;
    List->setCurrentRow(Row);
    List->item(Row)->setSelected(true);
}

} // namespace

TDzDstList::TDzDstList(QWidget* parent) : QListWidget(parent)
{
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
}

void TDzDstList::dropEvent(QDropEvent* event)
{
    // Only the list's own items are dropped here; the order is the
    // picker's, so the toolkit moves nothing itself.
    if (event->source() != this) {
        event->ignore();
        return;
    }
    const QModelIndex at = indexAt(event->position().toPoint());
    // The current row is the one that moves, even if several are selected.
    const int from = currentRow();
    // After a drop reported as a move, the view would remove the dragged rows itself; the ignore
    // action prevents that, and OnDrop does the reordering.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    // A drop below the last item hits no row and is passed on as -1, which MoveChosen takes as the
    // end.
    if (OnDrop && from >= 0)
        OnDrop(from, at.isValid() ? at.row() : -1);
}

TDzExportDlg::TDzExportDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DzExportDlg"));
    setWindowTitle(QStringLiteral("Wybór działek (z wprowadzonymi numerami)"));
    setModal(true);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Numery działek:"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Wybrane działki:"), this), 0, 2);
    SrcList = new QListWidget(this);
    SrcList->setObjectName(QStringLiteral("SrcList"));
    SrcList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DstList = new TDzDstList(this);
    DstList->setObjectName(QStringLiteral("DstList"));
    DstList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The list knows nothing of the picker; this callback is its only way to it.
    DstList->OnDrop = [this](int From, int To) { DstListDragDrop(From, To); };
    grid->addWidget(SrcList, 1, 0);
    grid->addWidget(DstList, 1, 2);

    auto* middle = new QVBoxLayout;
    IncludeBtn = NamedButton(this, "IncludeBtn", QStringLiteral(">"));
    IncAllBtn = NamedButton(this, "IncAllBtn", QStringLiteral(">>"));
    ExcludeBtn = NamedButton(this, "ExcludeBtn", QStringLiteral("<"));
    ExAllBtn = NamedButton(this, "ExAllBtn", QStringLiteral("<<"));
    PrzedzialBtn = NamedButton(this, "PrzedzialBtn", QStringLiteral("1-7 "), QStringLiteral("Wybór przedziałem"));
    WzorzecBtn = NamedButton(this, "WzorzecBtn", QStringLiteral("12*"), QStringLiteral("Wybór wg. wzorca"));
    ZaznBtn = NamedButton(this, "ZaznBtn", QStringLiteral("X"), QStringLiteral("Wybierz zaznaczone na mapie"));
    for (QPushButton* b : {IncludeBtn, IncAllBtn, ExcludeBtn, ExAllBtn, PrzedzialBtn, WzorzecBtn, ZaznBtn})
        middle->addWidget(b);
    middle->addStretch();
    grid->addLayout(middle, 1, 1);
    SpeedButton1 = NamedButton(this, "SpeedButton1", QStringLiteral("1..9"), QStringLiteral("Sortuj"));
    SpeedButton2 = NamedButton(this, "SpeedButton2", QStringLiteral("1..9"), QStringLiteral("Sortuj"));
    grid->addWidget(SpeedButton1, 2, 0);
    grid->addWidget(SpeedButton2, 2, 2);
    const TOkCancel okCancel = OkCancelButtons(this);
    OKBtn = okCancel.Ok;
    CancelBtn = okCancel.Cancel;
    grid->addLayout(okCancel.Row, 3, 0, 1, 3);

    connect(IncludeBtn, &QPushButton::clicked, this, &TDzExportDlg::IncludeBtnClick);
    connect(IncAllBtn, &QPushButton::clicked, this, &TDzExportDlg::IncAllBtnClick);
    connect(ExcludeBtn, &QPushButton::clicked, this, &TDzExportDlg::ExcludeBtnClick);
    connect(ExAllBtn, &QPushButton::clicked, this, &TDzExportDlg::ExAllBtnClick);
    connect(SpeedButton1, &QPushButton::clicked, this, &TDzExportDlg::SortSrcClick);
    connect(SpeedButton2, &QPushButton::clicked, this, &TDzExportDlg::SortDstClick);
    connect(PrzedzialBtn, &QPushButton::clicked, this, &TDzExportDlg::PrzedzialBtnClick);
    connect(WzorzecBtn, &QPushButton::clicked, this, &TDzExportDlg::WzorzecBtnClick);
    connect(ZaznBtn, &QPushButton::clicked, this, &TDzExportDlg::ZaznBtnClick);
    // This comes last, when the child widgets it is to prepare exist.
    PrepareDialog(this);
}

void TDzExportDlg::ShowLists()
{
    Fill(SrcList, picker_.Src);
    Fill(DstList, picker_.Dst);
    UpdateButtons();
}

// Only the four move buttons follow the lists; range, pattern, map selection and sorting stay
// enabled and simply do nothing to an empty list.
void TDzExportDlg::UpdateButtons()
{
    IncludeBtn->setEnabled(!picker_.Src.empty());
    IncAllBtn->setEnabled(!picker_.Src.empty());
    ExcludeBtn->setEnabled(!picker_.Dst.empty());
    ExAllBtn->setEnabled(!picker_.Dst.empty());
}

void TDzExportDlg::FormActivate()
{
    // Lines may have been deleted or renumbered since the last showing, so the picker is matched
    // to the map before anything is displayed.
    picker_.Refill();
    ShowLists();
}

bool TDzExportDlg::Execute()
{
    FormActivate();
    // Cancel does not restore the earlier choice: the moves made stay in the picker.
    return ShowModal(*this) == QDialog::Accepted;
}

void TDzExportDlg::ExportZentrix()
{
    if (!Execute())
        return;
    // Parcels go out in the order of the chosen list. The first false ends the run, be it a failed
    // write or a No to the question about an existing number.
    for (const TParcelItem& it : picker_.Dst)
        if (!DzialkaToZentrix(*it.Line, it.Line->Name))
            break;
}

void TDzExportDlg::IncludeBtnClick()
{
    // The rows are read before ShowLists clears them. With rows 1 and 2 of four moved, Include
    // returns 1, which is now the former row 3.
    const int row = picker_.Include(SelectedRows(SrcList));
    ShowLists();
    SelectRow(SrcList, row);
}

void TDzExportDlg::ExcludeBtnClick()
{
    const int row = picker_.Exclude(SelectedRows(DstList));
    ShowLists();
    SelectRow(DstList, row);
}

void TDzExportDlg::IncAllBtnClick()
{
    picker_.IncludeAll();
    ShowLists();
    SrcList->setFocus();
}

void TDzExportDlg::ExAllBtnClick()
{
    picker_.ExcludeAll();
    ShowLists();
    DstList->setFocus();
}

void TDzExportDlg::SortSrcClick()
{
    // The vector is sorted rather than the widget, which keeps rows and indexes in step.
    TParcelPicker::Sort(picker_.Src);
    ShowLists();
}

void TDzExportDlg::SortDstClick()
{
    TParcelPicker::Sort(picker_.Dst);
    ShowLists();
}

void TDzExportDlg::PrzedzialBtnClick()
{
    // The query starts with the last range used; cancelling or emptying it leaves both that range
    // and the lists unchanged.
    QString text = LastRange;
    if (!Prompt().InputQuery(QStringLiteral("Wybór numerów od do"),
                             QStringLiteral("Podaj przedział np: 1 10,30 60 lub 2,7,35"), text)
        || text.isEmpty())
        return;
    LastRange = text;
    picker_.IncludeRange(text);
    ShowLists();
}

void TDzExportDlg::WzorzecBtnClick()
{
    QString text = LastPattern;
    if (!Prompt().InputQuery(QStringLiteral("Wybór numerów wg. wzorca"), QStringLiteral("Podaj wzorzec np: 12* lub *a"),
                             text)
        || text.isEmpty())
        return;
    // Stored only once accepted, so a cancelled query offers the earlier pattern again.
    LastPattern = text;
    picker_.IncludePattern(text);
    ShowLists();
}

void TDzExportDlg::ZaznBtnClick()
{
    // This replaces the choice instead of adding to it, since the picker first puts everything
    // back.
    picker_.IncludeSelectedOnMap();
    ShowLists();
}

void TDzExportDlg::DstListDragDrop(int From, int To)
{
    picker_.MoveChosen(From, To);
    ShowLists();
    // The row follows the moved item by the same limits as MoveChosen: with four items, a To of -1
    // gives row 3. An empty list gives -1 and selects nothing.
    const int row = To < 0 || To >= int(picker_.Dst.size()) ? int(picker_.Dst.size()) - 1 : To;
    if (row >= 0)
        DstList->setCurrentRow(row);
}

TDzExportDlg& DzExportDlg()
{
    if (!dzExportDlg)
        dzExportDlg = std::make_unique<TDzExportDlg>();
    return *dzExportDlg;
}

void FreeDzExportDlg()
{
    // Ends the kept choice along with the dialog; the next DzExportDlg() starts with an empty
    // picker.
    dzExportDlg.reset();
}
