#pragma once
// "Wprowadź tekst" for a multi-line text: the lines, or (with TwoPanel
// shown) the upper and lower text of a fraction, drawn as two lines with
// the upper one underlined; height, style, background, justification and
// the side of the leader line. The change flags work as in the text dialog.
#include "platform/Font.h"

#include <QDialog>
#include <QStringList>

struct TFontPart;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QWidget;

class TMemoDlg : public QDialog {
    Q_OBJECT
public:
    explicit TMemoDlg(QWidget* parent = nullptr);

    QPlainTextEdit* MemoMe = nullptr;
    QWidget* TwoPanel = nullptr;
    QLineEdit* EditGorny = nullptr;
    QLineEdit* EditDolny = nullptr;
    QCheckBox* IncCB1 = nullptr;
    QCheckBox* IncCB = nullptr;
    QPushButton* ClearBtn = nullptr;
    QComboBox* HeightCB = nullptr;
    QCheckBox* HideMemoCB = nullptr;
    QCheckBox* ItalicTextCB = nullptr;
    QCheckBox* UnderlineCB = nullptr;
    QCheckBox* OdnosnikCB = nullptr;
    QRadioButton* ZLewejCB = nullptr;
    QRadioButton* ZPrawejCB = nullptr;
    QCheckBox* OdnPrzerywanyCB = nullptr;
    QPushButton* EditOdnosnikBtn = nullptr;
    QPushButton* DelOdnosnikBtn = nullptr;
    QTableWidget* JustificationGrid = nullptr;
    QPushButton* TextFontBtn = nullptr;
    QWidget* RotatePanel = nullptr;
    QLineEdit* Angle = nullptr;
    QPushButton* RotateButton = nullptr;
    QWidget* ColorBox = nullptr;
    QComboBox* ColorCb = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    TFont MemoFont;
    bool FontSizeChanged = false;
    bool BkChanged = false;
    bool JustChanged = false;
    bool AngleChanged = false;
    bool TextChanged = false;
    bool FontStyleChanged = false;
    bool ColorChanged = false;

    // The lines of MemoMe (a last empty line after a line break is none).
    QStringList Lines() const;
    // The height box, the style boxes and MemoFont.
    TFontPart FontPart();
    void ReadHeightAndStyle();
    void JustificationGridEnter();
    void ClearBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int r) override;

private:
    void FormActivate();
    void ShowLeaderControls();
};

TMemoDlg& MemoDlg();
void FreeMemoDlg();
