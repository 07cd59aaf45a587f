#pragma once
// The recoding-table editor "Edycja tabeli przekodowań": one table in a
// two-column grid ("Stary kod", "Nowy kod"), saved back to its file, saved
// under another name, or applied to the open map at once.
//
// The grid holds 499 entries, and more when the file read has more: OK
// rewrites the file from the grid, so it must hold every entry read.
//
// The DXF import opens it without waiting, over the line types it did not
// know:
//
//     RecodeDlg().ShowLineTypeNames(unknownNames); // sorted by the import
//
// The editor then shows a line table of those names, each to be recoded to
// "1" until the user changes it, and is not reloaded from a file; OK asks
// for "Zapisz jako..." since that list belongs to no file yet.
#include <QDialog>
#include <QList>
#include <QStringList>

#include "formats/recode/RecodeTable.h"

class QPushButton;
class QTableWidget;

// Which table the editor holds: what "Zastosuj" and a double click do.
enum TRecodeTableKind {
    tabLinie = 0,   // line codes or line-type names -> line codes
    tabSymbole = 1, // symbol codes
    tabWarstwy = 2, // layer names: "Zastosuj" only loads the layer table
};

class TRecodeDlg : public QDialog {
    Q_OBJECT
public:
    explicit TRecodeDlg(QWidget* parent = nullptr);

    // Entries the grid always offers.
    static constexpr int MinDataRows = 499;

    // Data rows only; the header row is the table's header.
    QTableWidget* Grid = nullptr;
    QString fname;
    TRecodeTableKind typTabeli = tabLinie;

    QPushButton* BitBtn1 = nullptr;   // OK
    QPushButton* BitBtn3 = nullptr;   // Cancel
    QPushButton* OdczytBtn = nullptr; // "&Wczytaj"
    QPushButton* BitBtn2 = nullptr;   // "&Wyczyść"
    QPushButton* BitBtn4 = nullptr;   // "&Zamień kolumny"
    QPushButton* BitBtn5 = nullptr;   // "&Zapisz jako..."
    QPushButton* BitBtn6 = nullptr;   // "&Zastosuj"

    // Loads fname and shows the editor modally; the modal result.
    int Execute();
    // The non-modal entry of the DXF import (see above).
    void ShowLineTypeNames(const QStringList& Names);

    // "&Wczytaj": fname into the grid; a missing file changes nothing.
    void OdczytBtnClick();
    // OK: fname rewritten from every data row (when there is a name).
    void BitBtn1Click();
    // "&Wyczyść": the grid emptied, the symbol catalogue's codes in column 0.
    void BitBtn2Click();
    // "&Zamień kolumny".
    void BitBtn4Click();
    // "&Zapisz jako...": the rows that hold anything, as "source=target".
    void BitBtn5Click();
    // "&Zastosuj": the grid becomes the table of its kind; lines and symbols
    // of the open map are recoded in one undo step.
    void BitBtn6Click();
    // Double click: the picker of the table's kind fills the current cell.
    void GridDblClick();

    // The rows in which either cell holds something, texts as typed.
    void GridToRecodeTable(TRecodeTable& List) const;

    int DataRows() const;
    QString Cell(int DataRow, int Column) const; // DataRow from 0
    void SetCell(int DataRow, int Column, const QString& Text);
    // Every data row in order, empty ones included.
    QList<RecodeEntry> Rows() const;

private:
    void SetDataRows(int Count);
    void EmptyRows();
    bool WriteTable(const QString& FileName, const QList<RecodeEntry>& Rows, bool AlwaysEquals);
};

// The one editor of the program, created on first use and kept.
TRecodeDlg& RecodeDlg();
TRecodeDlg* RecodeDlgIfCreated();
void FreeRecodeDlg();
