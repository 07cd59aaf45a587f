#pragma once
// "Błędy transformacji": the residuals of the calibration pairs under the
// Helmert or the affine fit, with pairs switched off and on, sorting by
// error, the choice of the fitting type and of the turn, and the report
// "raport.txt".
#include "raster/calib/Trafo.h"

#include <QDialog>

class QAction;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;

class TCalibListDlg : public QDialog {
    Q_OBJECT
public:
    explicit TCalibListDlg(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QListWidget* List = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* PosortujMn = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Blad = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QGroupBox* SafeBMP = nullptr;
    QRadioButton* FastRB = nullptr;
    QRadioButton* SafeRB = nullptr;
    QGroupBox* TypTransformacjiRB = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    TransformTab tabPkt;
    TTransformRec GBres;
    int tabCtr = 0;
    double xz = 0, yz = 0;

    // The radio buttons of TypTransformacjiRB, in order.
    QList<QRadioButton*> TypeButtons() const;
    // The index of the chosen type (0 Helmerta, 1 Afiniczna, 2 Wpasowanie).
    int TypeIndex() const;
    void SetTypes(const QStringList& Names, int Chosen);
    bool IsHelmert() const { return TypeIndex() == 0; }

    void FillList(const TTransformRec& Rec);
    void SortByError();
    void BitBtn1Click();
    void PosortujMnClick();
    void TypTransformacjiRBClick();
    void BitBtn2Click();
    void WriteReport();

private:
    QButtonGroup* typeGroup_ = nullptr;
};

TCalibListDlg& CalibListDlg();
void FreeCalibListDlg();

bool ShowCalibrationErrors(const TransformTab& Tab, int Count, TTransformRec& Rec, double xz, double yz,
                           int& TypeIndex, bool& SafeRotation);
