/*
 * Shows the map's blocks in a list and applies edits directly to the block objects, so closing the
 * dialog undoes nothing. Every row carries a pointer to its block next to the name, and the button
 * handlers go from row to block through it. The list is refilled from the map's blocks whenever
 * the dialog is shown. On closing, the symbols are relinked to the blocks and then the caller's
 * redraw runs.
 */
#include "ui/dialogs/BlockListDlg.h"

#include "document/Globals.h"
#include "document/objects/TBlocks.h"
#include "document/objects/Tsymbol.h"
#include "platform/UserPrompt.h"
#include "ui/PrepareDialog.h"
#include "ui/buttons/DialogButtons.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Item role holding the block's address. The rows are tied to their blocks by this pointer and not
// by position, so sorting the list or taking rows out does not mix them up.
constexpr int BlockRole = Qt::UserRole + 1;

// The names come in row order, so index i of the result is row i of the list; SelectMatching uses
// the matched indexes as row numbers.
QStringList Names(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

TBlockListDlg::TBlockListDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("BlockListDlg"));
    setWindowTitle(QStringLiteral("Lista bloków"));
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("List"));
    List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    const TCloseButton close = CloseButton(this, {.Text = QStringLiteral("&Zamknij"), .Place = TButtonsPlace::Bottom});
    OKBtn = close.Button;
    Button1 = NamedButton(this, "Button1", QStringLiteral("&Edytuj"));
    Button2 = NamedButton(this, "Button2", QStringLiteral("&Skasuj"));
    SetColorBtn = NamedButton(this, "SetColorBtn", QStringLiteral("&Nadaj kolor"));
    Button4 = NamedButton(this, "Button4", QStringLiteral("&Nadaj grubość"));
    Button3 = NamedButton(this, "Button3", QStringLiteral("&Sortuj"));
    LayerOnBtn = NamedToolButton(this, "LayerOnBtn", QStringLiteral("+"), QStringLiteral("Włączanie grupy warstw"));
    LayerOffBtn = NamedToolButton(this, "LayerOffBtn", QStringLiteral("-"), QStringLiteral("Wyłączanie grupy warstw"));

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {Button1, Button2, SetColorBtn, Button4, Button3})
        buttons->addWidget(b);
    auto* pattern = new QHBoxLayout;
    pattern->addWidget(LayerOnBtn);
    pattern->addWidget(LayerOffBtn);
    buttons->addLayout(pattern);
    buttons->addLayout(close.Row);
    auto* top = new QHBoxLayout(this);
    top->addWidget(List, 1);
    top->addLayout(buttons);
    setFixedSize(360, 300);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(SetColorBtn, &QPushButton::clicked, this, [this] { SetColorBtnClick(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(LayerOnBtn, &QToolButton::clicked, this, [this] { LayerOnBtnClick(); });
    connect(LayerOffBtn, &QToolButton::clicked, this, [this] { LayerOffBtnClick(); });
    PrepareDialog(this);
}

// Gives nullptr for a row outside the list, which covers the -1 that currentRow() returns when
// nothing is current. The pointer travels as void*, so it has to be stored from a T_Block* exactly
// as FormShow does.
T_Block* TBlockListDlg::BlockOf(int Row) const
{
    QListWidgetItem* item = List->item(Row);
    return item ? static_cast<T_Block*>(item->data(BlockRole).value<void*>()) : nullptr;
}

// Fills the list before the base class handles the event, so the window comes up with its rows in
// place.
void TBlockListDlg::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

// Rebuilds the rows from scratch, which also drops any selection. Without a block list the dialog
// stays empty and the colour button keeps its old look.
void TBlockListDlg::FormShow()
{
    List->clear();
    if (!MapBlocks)
        return;
    for (T_Block* b : *MapBlocks) {
        auto* item = new QListWidgetItem(b->Name, List);
        item->setData(BlockRole, QVariant::fromValue<void*>(b));
    }
    // The button's font shows the colour the blocks would get.
    QPalette pal = SetColorBtn->palette();
    pal.setColor(QPalette::ButtonText, ToQColor(ActiveColor));
    SetColorBtn->setPalette(pal);
}

// Renames the current row alone, however many rows are selected. The block is changed first and
// the row's text follows; the row keeps its place until the user sorts.
void TBlockListDlg::Button1Click()
{
    const int row = List->currentRow();
    T_Block* b = BlockOf(row);
    if (!b || !MapBlocks)
        return;
    QString name = b->Name;
    if (!Prompt().InputQuery(QStringLiteral("Edycja nazwy bloku"), QStringLiteral("Podaj nową nazwę"), name))
        return;
    MapBlocks->Rename(b, name);
    List->item(row)->setText(name);
}

void TBlockListDlg::Button2Click()
{
    if (!MapBlocks)
        return;
    // Goes from the last row up because removing a row shifts those below it. With rows 1 and 2
    // selected, row 2 goes first and row 1 is still row 1; going down, the second one would be
    // skipped.
    for (int row = List->count() - 1; row >= 0; --row) {
        if (!List->item(row)->isSelected())
            continue;
        // The block is deleted while its row still exists, since BlockOf reads the pointer from
        // the item. takeItem hands the item over to the caller, hence the delete after it.
        MapBlocks->Delete(BlockOf(row));
        delete List->takeItem(row);
    }
}

// Uses the active colour, the one the button's own text was painted with when the dialog was
// shown.
void TBlockListDlg::SetColorBtnClick()
{
    for (int row = 0; row < List->count(); ++row) {
        if (List->item(row)->isSelected())
            BlockOf(row)->SetColor(ActiveColor);
    }
    MapModified = true;
}

void TBlockListDlg::Button4Click()
{
    for (int row = 0; row < List->count(); ++row) {
        if (List->item(row)->isSelected())
            BlockOf(row)->SetWidth(ActiveWidth);
    }
    MapModified = true;
}

void TBlockListDlg::Button3Click()
{
    // Reorders the rows of the list widget only; the order of the map's blocks stays as it is.
    List->sortItems();
}

// Common part of the + and - buttons. Rows that do not match keep their state, so several patterns
// in turn can build up one selection: add one group, then take a smaller one out of it.
void TBlockListDlg::SelectMatching(bool Select, const QString& Caption, const QString& PromptText)
{
    QString pattern = BlockNamePattern;
    if (!Prompt().InputQuery(Caption, PromptText, pattern))
        return;
    // Remembered outside the dialog, so the next question, from either button and in a later
    // dialog too, proposes the same pattern.
    BlockNamePattern = pattern;
    for (int row : BlocksMatching(Names(List), pattern))
        List->item(row)->setSelected(Select);
}

void TBlockListDlg::LayerOnBtnClick()
{
    SelectMatching(true, QStringLiteral("Zaznaczanie bloków"), QStringLiteral("Zaznacz wszystkie bloki o nazwie typu:"));
}

void TBlockListDlg::LayerOffBtnClick()
{
    SelectMatching(false, QStringLiteral("Odznaczanie bloków"),
                   QStringLiteral("Odznacz wszystkie bloki o nazwie typu:"));
}

// QDialog's accept() and reject() both end in done(), so the relinking and the redraw happen
// whichever way the dialog is closed.
void TBlockListDlg::done(int result)
{
    QDialog::done(result);
    // Names, deletions, colours and widths show at once.
    RelinkSymbolBlocks();
    // Comes after the relinking so that the map is painted with symbols already tied to the
    // current blocks. An empty callback is allowed.
    if (Redraw)
        Redraw();
}

// The callback has to be in place before exec(), because done() calls it while exec() is still
// running. The dialog lives on the stack and is gone on return.
void ShowBlockList(QWidget* Parent, std::function<void()> Redraw)
{
    TBlockListDlg dlg(Parent);
    dlg.Redraw = std::move(Redraw);
    dlg.exec();
}
