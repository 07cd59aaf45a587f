#pragma once
// "Dane przekroju" (TPrzekrojDlg): the scales, datum, axis point and text
// options of a cross-section and its description rows ("TempPrz.db",
// edited in the grid and stored at once). Shown without waiting and kept
// on top; "&Rysuj" places the section with the mouse, "Nałóż na poprz."
// lays it over the last section on the map.
#include "platform/Font.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

class TPrzekrojDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPrzekrojDlg(QWidget* parent = nullptr);

    QLineEdit* SkalaD = nullptr;
    QLineEdit* SkalaH = nullptr;
    QLineEdit* PoziomPor = nullptr;
    QLineEdit* NrOsi = nullptr;
    QCheckBox* Rzutowanie = nullptr;
    QCheckBox* AddNumbers = nullptr;
    QRadioButton* PochyleniePrawo = nullptr; // "w prawo"
    QRadioButton* PochylenieLewo = nullptr;  // "w lewo"
    QLabel* PrawoLB = nullptr;
    QLabel* LewoLB = nullptr;
    QPushButton* FontBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* NalozBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QTableWidget* Tab = nullptr;
    QPushButton* InsertBtn = nullptr; // "Dodaj wiersz"
    QPushButton* DeleteBtn = nullptr; // "Usuń wiersz"
    TFont przekrojFont;

    // Both drawing buttons: Overlay for "Nałóż na poprz.".
    void OKBtnClick(bool Overlay);
    void FormActivate();
    void FontBtnClick();
    void PochylenieClick();
    // A new row (10, 10, "Pusty") before the current one, stored at once.
    void TabNewRecord();
    void TabDeleteRecord();
    // The kind of a row changed; "Hektometraż" asks where the chainage
    // starts.
    void TabRodzajChange(int Row);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void LoadRows();
    bool StoreRows();
    void SetRowKind(int Row, const QString& Kind);
    bool loading_ = false;
};

// "Przekroje": the point chooser, then the dialog (Overlay and X, Y say
// where an overlaid section goes). Nothing when no point was chosen.
void StartCrossSection(bool Overlay, double X, double Y);
// The same after the points were chosen.
void ShowCrossSectionDialog(const QStringList& Numbers, bool Overlay, double X, double Y);

TPrzekrojDlg& PrzekrojDlg();
TPrzekrojDlg* PrzekrojDlgIfCreated();
void FreePrzekrojDlg();
