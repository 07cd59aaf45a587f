/*
 * Lets the user edit one recoding table in a grid and write it to a file or put it to use in the
 * open map. The file name and the table kind are plain members that outlive each showing, so a
 * caller sets both before Execute, which loads the file and then runs the dialog. Reading and
 * saving go through the table code's file functions, while applying fills one of the shared tables
 * the converters read and then recodes the map. A second entry fills the grid from a list of names
 * and shows the window without waiting.
 */
#include "formats/recode/window/RecodeDlg.h"

#include "document/Globals.h"
#include "document/Tltlist.h"
#include "document/Tobjlist.h"
#include "document/Tstlist.h"
#include "platform/AppPaths.h"
#include "platform/UserPrompt.h"
#include "ui/FileDialog.h"
#include "ui/dialogs/LineTypesDlg.h"
#include "ui/ModalDialog.h"
#include "ui/PrepareDialog.h"
#include "ui/dialogs/SymbolTypesDlg.h"
#include "ui/buttons/DialogButtons.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>

namespace {

// Created without a parent, so this pointer alone owns the window. Qt needs widgets destroyed
// while the application object still exists, which is what FreeRecodeDlg allows.
std::unique_ptr<TRecodeDlg> editor;

} // namespace

TRecodeDlg::TRecodeDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RecodeDlg"));
    setWindowTitle(QStringLiteral("Edycja tabeli przekodowań"));
    auto* layout = new QVBoxLayout(this);
    Grid = new QTableWidget(0, 2, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("Stary kod"), QStringLiteral("Nowy kod")});
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // A double click opens a picker, so it does not start editing too.
    Grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::SelectedClicked);
    Grid->setColumnWidth(0, 160);
    Grid->setColumnWidth(1, 160);
    layout->addWidget(Grid);
    // Needs Grid to be set already, as do all the cell helpers.
    SetDataRows(MinDataRows);

    auto* row1 = new QHBoxLayout;
    OdczytBtn = NamedButton(this, "OdczytBtn", QStringLiteral("&Wczytaj"));
    BitBtn2 = NamedButton(this, "BitBtn2", QStringLiteral("&Wyczyść"));
    BitBtn4 = NamedButton(this, "BitBtn4", QStringLiteral("&Zamień kolumny"));
    BitBtn5 = NamedButton(this, "BitBtn5", QStringLiteral("&Zapisz jako..."));
    BitBtn6 = NamedButton(this, "BitBtn6", QStringLiteral("&Zastosuj"));
    for (QPushButton* b : {OdczytBtn, BitBtn2, BitBtn4, BitBtn5, BitBtn6})
        row1->addWidget(b);
    layout->addLayout(row1);
    // OK runs BitBtn1Click, which calls done itself, so a failed write can keep the window open.
    const TOkCancel okCancel = OkCancelButtons(this, {.Ok = QStringLiteral("&OK"),
                                                      .OkName = "BitBtn1",
                                                      .CancelName = "BitBtn3",
                                                      .OnOk = [this] { BitBtn1Click(); }});
    BitBtn1 = okCancel.Ok;
    BitBtn3 = okCancel.Cancel;
    layout->addLayout(okCancel.Row);

    connect(OdczytBtn, &QPushButton::clicked, this, [this] { OdczytBtnClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
    connect(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
    connect(BitBtn6, &QPushButton::clicked, this, [this] { BitBtn6Click(); });
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this] { GridDblClick(); });
    resize(420, 520);
    PrepareDialog(this);
}

int TRecodeDlg::DataRows() const
{
    return Grid->rowCount();
}

// Never goes below the minimum: 3 gives 499 rows, 600 gives 600. Lowering the count discards the
// rows past the new end with their texts.
void TRecodeDlg::SetDataRows(int Count)
{
    Grid->setRowCount(std::max(Count, int(MinDataRows)));
}

// A cell nobody has filled has no item at all and reads as an empty text.
QString TRecodeDlg::Cell(int DataRow, int Column) const
{
    const QTableWidgetItem* item = Grid->item(DataRow, Column);
    return item ? item->text() : QString();
}

void TRecodeDlg::SetCell(int DataRow, int Column, const QString& Text)
{
    // The grid grows on demand, so a caller may write past the last row.
    if (DataRow >= DataRows())
        SetDataRows(DataRow + 1);
    if (QTableWidgetItem* item = Grid->item(DataRow, Column))
        item->setText(Text);
    else
        Grid->setItem(DataRow, Column, new QTableWidgetItem(Text));
}

// Clearing the contents keeps the column headers; the row count then falls back to the minimum
// after a longer table.
void TRecodeDlg::EmptyRows()
{
    Grid->clearContents();
    SetDataRows(MinDataRows);
}

// Empty rows keep their place, so entries stay on the same lines when OK rewrites the file. A file
// of 2 entries is written back as 499 lines, 497 of them a single blank.
QList<RecodeEntry> TRecodeDlg::Rows() const
{
    QList<RecodeEntry> rows;
    rows.reserve(DataRows());
    for (int r = 0; r < DataRows(); ++r)
        rows.append(RecodeEntry{Cell(r, 0), Cell(r, 1)});
    return rows;
}

int TRecodeDlg::Execute()
{
    // Loaded when the editor opens, not each time it comes back to the
    // front: a picker closing over it would otherwise reload the file and
    // drop what the picker just put in.
    OdczytBtnClick();
    return ShowModal(*this);
}

void TRecodeDlg::ShowLineTypeNames(const QStringList& Names)
{
    // The kind is set here because the editor may last have held another table, and both
    // "Zastosuj" and a double click go by it.
    typTabeli = tabLinie;
    // The list belongs to no file: OK must not write it over the table
    // edited last.
    fname.clear();
    EmptyRows();
    SetDataRows(int(Names.size()));
    for (int i = 0; i < Names.size(); ++i) {
        SetCell(i, 0, Names.at(i));
        SetCell(i, 1, QStringLiteral("1"));
    }
    // The same window also serves the modal Execute, so modality is switched off explicitly.
    setModal(false);
    ShowWindow(*this);
    activateWindow();
}

void TRecodeDlg::OdczytBtnClick()
{
    const QString name = AppPaths::NormalizeSeparators(fname);
    if (name.isEmpty() || !QFileInfo(name).isFile())
        return;
    // Read into a local table first: when reading fails, the grid still holds what the user had.
    TRecodeTable table;
    QString error;
    if (!LoadRecodeTable(table, name, &error)) {
        ShowError(QStringLiteral("Nie można odczytać pliku %1: %2").arg(fname, error));
        return;
    }
    EmptyRows();
    // A table longer than the minimum gets all its rows here, since OK would otherwise drop the
    // entries that did not fit.
    SetDataRows(table.Count());
    for (int i = 0; i < table.Count(); ++i) {
        SetCell(i, 0, table.Entries().at(i).Source);
        SetCell(i, 1, table.Entries().at(i).Target);
    }
}

bool TRecodeDlg::WriteTable(const QString& FileName, const QList<RecodeEntry>& Rows, bool AlwaysEquals)
{
    // A shipped table that cannot be written gets the user's copy, which
    // the look-ups of the tables' folder then find first.
    const QString target = RecodeTableWritePath(AppPaths::NormalizeSeparators(FileName));
    QString error;
    if (!SaveRecodeTable(target, Rows, AlwaysEquals, &error)) {
        ShowError(QStringLiteral("Nie można zapisać tabeli %1: %2").arg(FileName, error));
        return false;
    }
    // The editor moves on to the copy, so the next load or save uses it. FileName may refer to
    // fname itself, so it must not be read after this assignment. A failed save returns earlier
    // and leaves fname alone.
    if (target != AppPaths::NormalizeSeparators(FileName))
        fname = target;
    return true;
}

void TRecodeDlg::BitBtn1Click()
{
    if (fname.isEmpty()) {
        ShowMessage(QStringLiteral("Zapisz tabelę do pliku przyciskiem Zapisz jako..."));
    } else if (!WriteTable(fname, Rows(), false)) {
        return; // stays open with the grid as it is
    }
    done(QDialog::Accepted);
}

void TRecodeDlg::BitBtn2Click()
{
    // The grid is emptied even when there is no symbol catalogue to fill it from.
    EmptyRows();
    if (!SymbolTypes)
        return;
    SetDataRows(SymbolTypes->Count());
    for (int i = 0; i < SymbolTypes->Count(); ++i)
        SetCell(i, 0, SymbolTypes->GetItems(i)->Code);
}

// Both items are taken out before either is put back, because setItem deletes an item still
// sitting in the cell. Taking hands ownership to this loop and setItem returns it to the grid. An
// empty cell gives a null pointer, and its opposite cell is simply left empty.
void TRecodeDlg::BitBtn4Click()
{
    for (int r = 0; r < DataRows(); ++r) {
        QTableWidgetItem* a = Grid->takeItem(r, 0);
        QTableWidgetItem* b = Grid->takeItem(r, 1);
        if (b)
            Grid->setItem(r, 0, b);
        if (a)
            Grid->setItem(r, 1, a);
    }
}

void TRecodeDlg::BitBtn5Click()
{
    TFileDialog& dlg = ExportDlg();
    if (!dlg.Execute())
        return;
    // Unlike OK, this leaves the empty rows out: 3 filled rows of 499 make a file of 3 lines. The
    // "=" form also keeps each source's blanks and letter case when read back.
    QList<RecodeEntry> rows;
    for (const RecodeEntry& r : Rows()) {
        if (!r.Source.isEmpty() || !r.Target.isEmpty())
            rows.append(r);
    }
    // Set before writing, so that WriteTable can still replace it with the path of a user copy.
    fname = dlg.FileName;
    WriteTable(fname, rows, true);
}

void TRecodeDlg::GridToRecodeTable(TRecodeTable& List) const
{
    List.Clear();
    for (int r = 0; r < DataRows(); ++r) {
        const QString source = Cell(r, 0), target = Cell(r, 1);
        // A row with only a source is kept too, and looking it up then gives an empty text. Of
        // rows with equal sources the upper one wins.
        if (!source.isEmpty() || !target.isEmpty())
            List.Append(source, target);
    }
}

// The shared table is replaced even when no map is open, and it stays in force after the dialog
// closes, by Cancel as well.
void TRecodeDlg::BitBtn6Click()
{
    int changed = 0;
    switch (typTabeli) {
    case tabLinie:
        GridToRecodeTable(LineList());
        if (MapObjects)
            changed = MapObjects->RecodeLines();
        break;
    case tabSymbole:
        GridToRecodeTable(SymbolList());
        if (MapObjects)
            changed = MapObjects->RecodeSymbols();
        break;
    case tabWarstwy:
        // No map objects are recoded for layers, so changed stays 0 and the map is not marked.
        GridToRecodeTable(LayerList());
        break;
    }
    // A recoded map must not close without the question about saving.
    if (changed > 0)
        MapModified = true;
}

void TRecodeDlg::GridDblClick()
{
    const int row = Grid->currentRow();
    const int column = Grid->currentColumn();
    // Both are -1 while the grid has no current cell.
    if (row < 0 || column < 0)
        return;
    if (typTabeli == tabLinie) {
        const int index = LineTypesDlg().Execute();
        // The picker returns a position in the line type catalogue, not a code, so it is checked
        // against the list and then translated to that entry's code as decimal text.
        if (index >= 0 && LineTypes && index < LineTypes->Count())
            SetCell(row, column, QString::number(LineTypes->GetItems(index)->Code));
    } else if (typTabeli == tabSymbole) {
        const QString code = PickSymbolType(Cell(row, column));
        // An empty code leaves the cell as it was. Layer tables have no picker, so a double click
        // does nothing there.
        if (!code.isEmpty())
            SetCell(row, column, code);
    }
}

// The reference holds until FreeRecodeDlg; a call after that builds a new editor with no file name
// and the line table as its kind.
TRecodeDlg& RecodeDlg()
{
    if (!editor)
        editor = std::make_unique<TRecodeDlg>();
    return *editor;
}

// Gives null when there is no editor, so a caller can ask without creating the window.
TRecodeDlg* RecodeDlgIfCreated()
{
    return editor.get();
}

void FreeRecodeDlg()
{
    editor.reset();
}
