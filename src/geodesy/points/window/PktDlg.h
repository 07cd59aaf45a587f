#pragma once
// "Punkt": one point typed by the user or shown to him (number, X, Y,
// height, code), put on the map as a free point ("Na mapę") or written into
// the connected Zentrix table ("Do Zentrix"). The point-information tool
// fills it from a picked point and shows it; the fields and the label
// BLLabel keep their texts between uses.
#include "geodesy/points/window/PointForm.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The point's fields (NumberEd, XEd, YEd, HeightEd, CodeEd) come from
// TPointForm.
class TPktDlg : public QDialog, public TPointForm {
    Q_OBJECT
public:
    explicit TPktDlg(QWidget* parent = nullptr);

    QLabel* BLLabel = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* ZentrixBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

    // For callers that show a point: the fields as the user would see them
    // (X, Y and height with the user's separator, three decimals) and the
    // label's text ("B = %3.6f L = %3.6f" from the point-information tool).
    void SetPoint(const QString& Number, double X, double Y, double Height, const QString& Code);
    void SetBLText(const QString& Text);
    // Shows the dialog without waiting for it (raised and activated when it
    // is open already); ShowModal(*this) shows it modally.
    void ShowNonModal();

    void FormActivate();
    // Separators typed the other way become the user's own; every character
    // but digits, '-' and the separator goes.
    void XEdChange(QLineEdit* Edit);
    void OKBtnClick();
    void ZentrixBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // X, Y and the height; false after the message, with the bad field
    // focused.
    bool ReadFields(double& X, double& Y, double& H);
};

// The program's instance, created on first use with the main window as
// its owner, and freed at the end.
TPktDlg& PktDlg();
void FreePktDlg();
