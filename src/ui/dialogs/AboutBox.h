#pragma once
// "O programie": the program's title and the acknowledgements its
// third-party parts require.
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QLabel* Title = nullptr;
    QPlainTextEdit* Notice = nullptr;
    QPushButton* OKButton = nullptr;
};
