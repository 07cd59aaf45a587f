#pragma once
// "Wypełnienie symbolem": the spacing (metres) and the symbol code of an
// area filled with symbols. The program keeps the dialog but no command
// fills an area yet.
#include <QDialog>

class QLineEdit;
class QPushButton;
class QToolButton;

class TDlgWypelnienie : public QDialog {
    Q_OBJECT
public:
    explicit TDlgWypelnienie(QWidget* parent = nullptr);

    QLineEdit* rpoz = nullptr;
    QLineEdit* rpion = nullptr;
    QLineEdit* code = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The symbol-type picker; a code chosen there goes into code.
    void SpeedButton1Click();
};

TDlgWypelnienie& DlgWypelnienie();
void FreeDlgWypelnienie();
