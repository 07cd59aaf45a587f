#pragma once
// "Edycja atrybutów GML": the attribute names and values of one object in
// a two-column list. Created with the other dialogs and kept; no command
// opens it yet.
#include <QDialog>

class QPushButton;
class QTableWidget;

class TDlgEditAttr : public QDialog {
    Q_OBJECT
public:
    explicit TDlgEditAttr(QWidget* parent = nullptr);

    QTableWidget* ValueListEditor = nullptr; // "Atrybut", "Wartość"
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr; // "&Anuluj"
};

// Made on first use and kept; the Free call ends it (tests).
TDlgEditAttr& DlgEditAttr();
void FreeDlgEditAttr();
