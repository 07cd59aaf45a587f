#pragma once
// The line-type picker: the line types of the catalogue in the order of the
// main window's line box, each with its drawn pattern, code and name. It
// answers with the index of the chosen type in that box, -1 for none.
#include <QDialog>

class QListWidget;
class QPushButton;

class TLineTypesDlg : public QDialog {
    Q_OBJECT
public:
    explicit TLineTypesDlg(QWidget* parent = nullptr);

    QListWidget* List = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // Lists LineTypes again (with LineTypeBitmaps as previews).
    void Fill();
    // Shows the picker modally over a fresh list, positioned on Current
    // (when it is a valid index); the index chosen, -1 when none was.
    int Execute(int Current = -1);
    // What the last Execute chose.
    int ItemIndex = -1;
};

// The one picker of the program, created on first use and kept.
TLineTypesDlg& LineTypesDlg();
void FreeLineTypesDlg();
