#pragma once
// The symbol-table picker "Tabela symboli": the symbol catalogue in a grid,
// one type a row, its code in the first column and its drawing beside it.
// A double click or OK chooses the row's code; Cancel chooses nothing.
#include <QDialog>

class QPushButton;
class QTableWidget;

class TSymbolTypesDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSymbolTypesDlg(QWidget* parent = nullptr);

    // Columns: code, drawing, name.
    QTableWidget* StringGrid = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // Lists SymbolTypes again, in catalogue order (the current row stays
    // where it was when it still exists).
    void Fill();
    // Shows the picker modally over a fresh list; the code chosen, empty
    // when none was.
    QString Execute();
    // The code of the current row, empty when there is none.
    QString CurrentCode() const;
    // What the last Execute chose.
    QString Code;
};

// The one picker of the program, created on first use and kept.
TSymbolTypesDlg& SymbolTypesDlg();
// nullptr until it has been created.
TSymbolTypesDlg* SymbolTypesDlgIfCreated();
void FreeSymbolTypesDlg();

// Makes the first row whose code equals Code exactly (letter case
// included, not a prefix) the current row; no match leaves the current row.
// Nothing happens without a picker.
void SelectSymbolGridRow(TSymbolTypesDlg* Picker, const QString& Code);

// The picker positioned on Current and shown; the code chosen or empty.
QString PickSymbolType(const QString& Current = QString());
