#pragma once
// "Zmiana rozmiaru czcionki": every shown text and multi-line text of one
// height gets another height, in one undo step.
#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

// Heights in millimetres ('.' or ','). A height that is no number, or gives
// no font size above 0, is refused with a message before anything is
// recorded (-1); the same height twice changes nothing (0). Otherwise every text and memo on a shown layer whose font
// size is the old one is recorded for undo and given the new size, all in
// one undo step; those near the screen's window are erased and drawn again.
// The number of objects given the new size.
int ChangeTextSizes(const QString& OldHeight, const QString& NewHeight);

class TVarTextDlg : public QDialog {
    Q_OBJECT
public:
    explicit TVarTextDlg(QWidget* parent = nullptr);

    QLineEdit* SizeoldEd = nullptr;
    QListWidget* SizeoldL_B = nullptr;
    QLineEdit* SizenewEd = nullptr;
    QListWidget* SizenewL_B = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void SizeoldL_BClick();
    void SizenewL_BClick();
    // Runs the change; a height that does not read keeps the dialog open on
    // its field.
    void OKBtnClick();
};

TVarTextDlg& VarTextDlg();
void FreeVarTextDlg();
