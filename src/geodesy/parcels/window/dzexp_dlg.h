#pragma once
// "Wybór działek (z wprowadzonymi numerami)": the numbered parcels of the
// map on the left, the chosen ones in their order on the right. Callers
// show it with Execute and read Chosen() after OK; the choice is kept
// between uses while the parcels keep their numbers.
#include "geodesy/parcels/ParcelPicker.h"

#include <QDialog>
#include <QListWidget>

class QPushButton;

// The destination list: items are reordered by dragging within it.
class TDzDstList : public QListWidget {
    Q_OBJECT
public:
    explicit TDzDstList(QWidget* parent = nullptr);
    // Row From dropped on row To (-1: below the last item).
    std::function<void(int From, int To)> OnDrop;

protected:
    void dropEvent(QDropEvent* event) override;
};

class TDzExportDlg : public QDialog {
    Q_OBJECT
public:
    explicit TDzExportDlg(QWidget* parent = nullptr);

    QListWidget* SrcList = nullptr;
    TDzDstList* DstList = nullptr;
    QPushButton* IncludeBtn = nullptr;
    QPushButton* IncAllBtn = nullptr;
    QPushButton* ExcludeBtn = nullptr;
    QPushButton* ExAllBtn = nullptr;
    QPushButton* SpeedButton1 = nullptr; // sorts the source list
    QPushButton* SpeedButton2 = nullptr; // sorts the destination list
    QPushButton* PrzedzialBtn = nullptr;
    QPushButton* WzorzecBtn = nullptr;
    QPushButton* ZaznBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // Refills the lists from the map, shows the dialog modally; true for OK.
    bool Execute();
    // The parcels chosen, in their order (number and line).
    const std::vector<TParcelItem>& Chosen() const { return picker_.Dst; }
    // The picker, then every chosen parcel into the Zentrix tables.
    void ExportZentrix();

    void FormActivate();
    void IncludeBtnClick();
    void ExcludeBtnClick();
    void IncAllBtnClick();
    void ExAllBtnClick();
    void SortSrcClick();
    void SortDstClick();
    void PrzedzialBtnClick();
    void WzorzecBtnClick();
    void ZaznBtnClick();
    void DstListDragDrop(int From, int To);

    // Remembered for the run.
    QString LastRange;
    QString LastPattern;

private:
    void ShowLists();
    void UpdateButtons();
    TParcelPicker picker_;
};

// The program's instance, created on first use and kept.
TDzExportDlg& DzExportDlg();
void FreeDzExportDlg();
