#pragma once
// "Przesiewanie punktów prostokątem": the rectangle the table-point dialog
// sieves its lists by. Its fields keep their texts between uses.
#include <QDialog>

class QLineEdit;
class QPushButton;

class TDlgPrzesiewanie : public QDialog {
    Q_OBJECT
public:
    explicit TDlgPrzesiewanie(QWidget* parent = nullptr);

    QLineEdit* X1 = nullptr; // Xmin
    QLineEdit* Y1 = nullptr; // Ymin
    QLineEdit* X2 = nullptr; // Xmax
    QLineEdit* Y2 = nullptr; // Ymax
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};

TDlgPrzesiewanie& DlgPrzesiewanie();
void FreeDlgPrzesiewanie();
