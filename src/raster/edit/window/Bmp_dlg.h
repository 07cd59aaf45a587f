#pragma once
// "Parametry bitmapy": a raster's position, size in terrain metres and the
// colour it is shown in, and the button that saves the attached raster's
// picture as a BMP with its world files.
#include "platform/Color.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class T_BitMap;

class TBmpDlg : public QDialog {
    Q_OBJECT
public:
    explicit TBmpDlg(QWidget* Parent = nullptr);

    // The raster to save (not owned); nullptr: the dialog only collects
    // parameters.
    T_BitMap* TmpBmp = nullptr;
    // The colour chosen by OK.
    TColor kolor = 0xFFFFFF;

    QButtonGroup* KolorRB = nullptr;
    QLineEdit* Xed = nullptr;
    QLineEdit* Yed = nullptr;
    QCheckBox* Myszka = nullptr;
    QLineEdit* Szer = nullptr;
    QLineEdit* Wys = nullptr;
    QPushButton* PaperButtons[6] = {}; // A0 to A5
    QPushButton* Button1 = nullptr;    // "Przeskaluj o..."
    QRadioButton* Poziomo = nullptr;
    QRadioButton* Pionowo = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* SaveBtn = nullptr;

    void FormActivate();
    void MyszkaClick();
    void OKBtnClick();
    void Button1Click();
    void SetPaperSize(int Short, int Long);
    void SaveBtnClick();

protected:
    void showEvent(QShowEvent* Event) override;
};

// The dialog, created on first use and kept for the run.
TBmpDlg& BmpDlg();
void FreeBmpDlg();
