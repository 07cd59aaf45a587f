#pragma once
// "Tabelka": the table wizard. The user types a table into a grid, sizes
// its columns and rows in millimetres, aligns its columns, saves it to and
// reads it from a table file (.tvb), imports a Zentrix text report, and
// draws it onto the map at a clicked corner. The table itself (T_Tabel)
// knows nothing of widgets; the grid shows it. Created on first use and
// kept for the whole run.
#include "document/Tabelka.h"

#include <QDialog>

class QMenu;
class QPushButton;
class QSpinBox;
class QTableWidget;

class TTabelDlg : public QDialog {
    Q_OBJECT
public:
    explicit TTabelDlg(QWidget* parent = nullptr);
    ~TTabelDlg() override;

    QTableWidget* Grid = nullptr;
    QSpinBox* IleWierszy = nullptr;
    QSpinBox* IleKolumn = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* ReadBtn = nullptr;
    QPushButton* FontBtn = nullptr;
    QPushButton* ClearBtn = nullptr;
    QPushButton* ImportBtn = nullptr;
    QPushButton* RysujBtn = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QMenu* GridPopup = nullptr;

    // What the grid shows; the file, the import and the drawing use it.
    T_Tabel Table;
    // The grid differs from what was last saved or read.
    bool changed = false;

    void IleKolumnChange(int Value);
    void IleWierszyChange(int Value);
    // The current column's alignment.
    void PmnPClick(T_Tabel::TAlign Align);
    void CzcionkaClick();
    void ClearBtnClick();
    // Row and column commands on the current cell.
    void DeleteRowClick();
    void DeleteColumnClick();
    void InsertRowClick();
    void InsertColumnClick();
    void SetWidthClick();
    void SetHeightClick();
    // True when saved (false: cancelled or not written).
    bool SaveBtnClick();
    void ReadBtnClick();
    void ImportBtnClick();
    void RysujBtnClick();
    void BitBtn2Click();
    // Asks to save a changed table; false when the user cancels.
    bool SaveChanged();

    // The grid made to show the table again.
    void RefreshGrid();

protected:
    void reject() override;

private:
    void CellEdited(int Row, int Col);
    void SectionResized(bool Column, int Index, int Size);
    void ReadCounts();
    bool refreshing_ = false;
};

// The program's instance, created on first use; freed by the main window
// at its end.
TTabelDlg& TabelDlg();
void FreeTabelDlg();
