#pragma once
// "Eksport GML - wybór danych do eksportu": which data sets a GML export
// would take. Created with the other dialogs and kept; no command opens it
// and no GML file is written.
#include <QDialog>

class QCheckBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;

class TGMLDlg : public QDialog {
    Q_OBJECT
public:
    explicit TGMLDlg(QWidget* parent = nullptr);

    QCheckBox* GesutCB = nullptr; // "GESUT"
    QCheckBox* BdotCB = nullptr;  // "BDOT"
    QCheckBox* EgibCB = nullptr;  // "EGiB"
    QLineEdit* GesutEd = nullptr; // data set numbers, "0"
    QLineEdit* BdotEd = nullptr;
    QLineEdit* EgibEd = nullptr;
    QCheckBox* OtherCB = nullptr;     // "Inne, spoza rozporządzenia"
    QCheckBox* DefinedCB = nullptr;   // "Tylko zdefiniowane etykiety"
    QCheckBox* SinceDateCB = nullptr; // "Eksportuj tylko nowe dane od daty:"
    QDateTimeEdit* DateTimePicker = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};

// Made on first use and kept; the Free call ends it (tests).
TGMLDlg& GMLDlg();
void FreeGMLDlg();
