#pragma once
// "Kolejny punkt": the length and direction of the next vertex of the line
// being drawn, from the last segment: its extension, a point on it, or a
// turn to the left or right by a right or a typed angle.
#include "ui/tools/LineTool.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TLpopDlg : public QDialog {
    Q_OBJECT
public:
    explicit TLpopDlg(QWidget* parent = nullptr);

    QLineEdit* LengthEd = nullptr;
    QRadioButton* LongLRB = nullptr;
    QRadioButton* ShortLRB = nullptr;
    QRadioButton* OnLeftRB = nullptr;
    QRadioButton* OnRightRB = nullptr;
    QRadioButton* SimpleRB = nullptr;
    QRadioButton* OtherRB = nullptr;
    QLineEdit* AngleEd = nullptr;
    QLabel* DLabel = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The activation: false (quietly) without a line being drawn; the
    // length of the last segment in DLabel once the line has more than two
    // vertices.
    bool Prepare();
    // The fields as the command reads them.
    TNextPointInput Input() const;
};

// Created on first use and kept.
TLpopDlg& LpopDlg();
void FreeLpopDlg();
