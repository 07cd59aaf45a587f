#pragma once
// "Symbol": number, place, height, code and labels of a symbol inserted by
// the symbol tool. The place and height must read as numbers in the user's
// format before the dialog closes with OK.
#include "document/Tobjlist.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

class TSymbolDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSymbolDlg(QWidget* parent = nullptr);

    QLineEdit* NumberEd = nullptr;
    QLineEdit* XEd = nullptr;
    QLineEdit* YEd = nullptr;
    QLineEdit* HeightEd = nullptr;
    QComboBox* CodeEd = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QCheckBox* HeightCB = nullptr;
    QCheckBox* NumberCB = nullptr;
    QLineEdit* Opis = nullptr;
    QCheckBox* OpisCB = nullptr;
    QCheckBox* ToZentrixCB = nullptr;
    QCheckBox* NoCommitCB = nullptr;
    // Whether "Nie pokazuj dialogu" was ticked when the dialog was last
    // closed with OK or "do linii"; the box itself is cleared then.
    bool NoDialogChosen = false;
    QWidget* RotatePanel = nullptr;
    QLineEdit* Angle = nullptr;
    QToolButton* UpDownGradyUp = nullptr;
    QToolButton* UpDownGradyDown = nullptr;
    QPushButton* RotateButton = nullptr;
    QPushButton* ToLineBtn = nullptr;
    QWidget* ColorBox = nullptr;
    QComboBox* ColorCb = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The code of the free point the insertion snapped to.
    QString FreeCode;
    bool SymbolNumberChanged = false;
    bool SymbolColorChanged = false;
    bool SymbolCodeChanged = false;
    bool SymbolAngleChanged = false;

    // What AddSymbol takes; the numbers as they read (0 when they do not).
    TSymbolDlgFields Fields() const;
    void SpeedButton1Click();
    void CodeEdDblClick();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormActivate();
};

TSymbolDlg& SymbolDlg();
void FreeSymbolDlg();
