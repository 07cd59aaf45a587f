#pragma once
// "Zamiana na symbole" / "Dodanie numerów do punktów swobodnych": symbols
// on the chosen free points and descriptions beside them. Created on first
// use with the main window as owner and kept, so its choices (mode
// controls, description, text, chosen list) stay between uses; the chosen
// list is matched against the map at every showing.
//
// Use: set symbole, ShowModal(PntToPntDlg()); OK has made the objects when
// the result is Accepted (the opener redraws the map).
#include "geodesy/points/PointsToSymbols.h"
#include "geodesy/points/window/PointChooserDlg.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

class TPntToPntDlg : public TPointChooserDlg {
    Q_OBJECT
public:
    explicit TPntToPntDlg(QWidget* parent = nullptr);

    // The symbol mode (set by the opener before showing).
    bool symbole = false;
    TPointChooser Lists;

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

    // What the last OK made.
    TPointsToSymbolsResult Made;

    // The dialog's choices as the computation takes them.
    TPointsToSymbols Choices() const;

    void FormActivate() override;
    void OKBtnClick();
    void CodeConvRBClick();
    void DodajOpisCBChange();
    void PickCodeBtnClick();
    void OpcjeBtnClick();
    // The marked points in the map's order, after those already chosen.
    void ZaznBtnClick();

protected:
    TPointChooser& ChooserLists() override { return Lists; }
};

TPntToPntDlg& PntToPntDlg();
void FreePntToPntDlg();
