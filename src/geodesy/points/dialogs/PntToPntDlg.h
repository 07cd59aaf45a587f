#pragma once
// "Zamiana na symbole" / "Dodanie numerów do punktów swobodnych": symbols
// on the chosen free points and descriptions beside them. Created on first
// use with the main window as owner and kept, so its choices (mode
// controls, description, text, chosen list) stay between uses; the chosen
// list is matched against the map at every showing.
//
// Use: set symbole, ShowModal(PntToPntDlg()); OK has made the objects when
// the result is Accepted (the opener redraws the map).
#include "geodesy/points/PointChooser.h"
#include "geodesy/points/PointsToSymbols.h"

#include <QDialog>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;
class TPointListModel;

class TPntToPntDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPntToPntDlg(QWidget* parent = nullptr);

    // The symbol mode (set by the opener before showing).
    bool symbole = false;
    TPointChooser Lists;

    QLabel* SrcLabel = nullptr;
    QLabel* DstLabel = nullptr;
    QListView* SrcList = nullptr;
    QListView* DstList = nullptr;
    QToolButton* IncludeBtn = nullptr;
    QToolButton* IncAllBtn = nullptr;
    QToolButton* ExcludeBtn = nullptr;
    QToolButton* ExAllBtn = nullptr;
    QToolButton* PrzedzialBtn = nullptr;
    QToolButton* WzorzecBtn = nullptr;
    QToolButton* KodBtn = nullptr;
    QToolButton* ZaznBtn = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QGroupBox* SymboleGroup = nullptr;
    QRadioButton* CodeConvRB = nullptr;
    QComboBox* CodeEd = nullptr;
    QToolButton* PickCodeBtn = nullptr;
    QRadioButton* NormConvRB = nullptr;
    QGroupBox* OpisGroup = nullptr;
    QComboBox* DodajOpisCB = nullptr;
    QLabel* OpisLabel = nullptr;
    QLineEdit* Opis = nullptr;
    QCheckBox* OdnosnikCB = nullptr;
    QPushButton* OpcjeBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* ZapisWyboru = nullptr;
    QAction* OdczytWyboru = nullptr;

    // What the last OK made.
    TPointsToSymbolsResult Made;

    // The dialog's choices as the computation takes them.
    TPointsToSymbols Choices() const;

    void FormActivate();
    void OKBtnClick();
    void CodeConvRBClick();
    void DodajOpisCBChange();
    void PickCodeBtnClick();
    void OpcjeBtnClick();
    void IncludeBtnClick();
    void IncAllBtnClick();
    void ExcludeBtnClick();
    void ExAllBtnClick();
    void PrzedzialBtnClick();
    void WzorzecBtnClick();
    void KodBtnClick();
    void ZaznBtnClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void ZapisWyboruClick();
    void OdczytWyboruClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ListsChanged(QListView* Left, int FirstRow);
    std::vector<int> SelectedRows(QListView* List) const;

    TPointListModel* srcModel_ = nullptr;
    TPointListModel* dstModel_ = nullptr;
};

TPntToPntDlg& PntToPntDlg();
void FreePntToPntDlg();
