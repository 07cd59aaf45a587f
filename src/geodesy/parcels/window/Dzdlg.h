#pragma once
// "Informacja o linii": a line's vertices with their point numbers and
// heights, its area, length, mean height and layer; the parcel number and
// the contour height can be changed, and "Do Zentrix" sends the parcel to
// the measurement tables. Shown modally by the parcel commands and the line
// dialog, or left open beside the map by "Info o działce".
#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class T_Line;

class TDzialkaDlg : public QDialog {
    Q_OBJECT
public:
    explicit TDzialkaDlg(QWidget* parent = nullptr);

    QLabel* HeaderLb = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLineEdit* Nr = nullptr;
    QPushButton* StraightTextBtn = nullptr;
    QLabel* AreaLb = nullptr;
    QLabel* LenLb = nullptr;
    QLabel* Hsr = nullptr;
    QLabel* LayerLb = nullptr;
    QLabel* LabelH = nullptr;
    QLineEdit* EditH = nullptr;
    QPushButton* ZentrixBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    // Says that a command of the dialog is not available.
    QLabel* HintLabel = nullptr;

    T_Line* Line = nullptr;
    bool res = false;

    // Shows Line0 (an open line is warned about unless Warstwica). Modal:
    // waits and answers whether OK was pressed; otherwise shows the dialog
    // and answers true. False for no line.
    bool SetLine(T_Line* Line0, bool Modal, bool Warstwica);

    void OKBtnClick();
    void CancelBtnClick();
    void ZentrixBtnClick();
    void StraightTextBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Fill();
    // Whether the line may still be written to: always while modal; left
    // open, only while that very line is still on the map (not deleted,
    // not undone).
    bool LineAlive() const;
    void Finish(bool Result);

    bool modal_ = false;
    int lineId_ = 0;
    // The height as shown, rounded: kept as it is unless the user edits it.
    QString shownHeight_;
};

// The program's instance, created on first use and kept.
TDzialkaDlg& DzialkaDlg();
void FreeDzialkaDlg();
