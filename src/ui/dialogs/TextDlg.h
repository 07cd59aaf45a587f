#pragma once
// "Wprowadź tekst": the attributes of a single-line text (text, height in
// millimetres, style, background, justification, angle in grads, colour).
// The font is kept in the settings file. Each attribute has a change flag,
// cleared whenever the dialog is shown, so that a caller editing texts
// applies only what the user touched.
#include "platform/Font.h"

#include <QDialog>

struct TFontPart;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class QWidget;
class T_Text;

// Modal results of the dialogs' extra buttons.
enum TTextDlgResult { mrTextEditLeader = 4, mrTextDeleteLeader = 5, mrTextRotate = 6, mrTextToLine = 12 };

// A height in millimetres as a font size (four times the height, nearest
// integer), read with '.' or ',' as the separator; false for a height that
// does not read or that gives no size above 0.
bool HeightToFontSize(const QString& Text, int& Size);

class TTextDlg : public QDialog {
    Q_OBJECT
public:
    explicit TTextDlg(QWidget* parent = nullptr);

    QLineEdit* TextEd = nullptr;
    QComboBox* HeightCB = nullptr;
    QPushButton* TextFontBtn = nullptr;
    QCheckBox* HideTextCB = nullptr;
    QCheckBox* ItalicTextCB = nullptr;
    QCheckBox* UnderlineCB = nullptr;
    QCheckBox* OdnosnikCB = nullptr;
    QCheckBox* IncCB = nullptr;
    QWidget* RotatePanel = nullptr;
    QLineEdit* Angle = nullptr;
    QToolButton* UpDownGradyUp = nullptr;
    QToolButton* UpDownGradyDown = nullptr;
    QPushButton* RotateButton = nullptr;
    QPushButton* ToLineBtn = nullptr;
    QTableWidget* JustificationGrid = nullptr;
    QWidget* ColorBox = nullptr;
    QComboBox* ColorCb = nullptr;
    QPushButton* EditOdnosnikBtn = nullptr;
    QPushButton* DelOdnosnikBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    TFont TekstFont;
    QString AttrName;
    bool FontSizeChanged = false;
    bool BkChanged = false;
    bool JustChanged = false;
    bool AngleChanged = false;
    bool TextChanged = false;
    bool FontStyleChanged = false;
    bool ColorChanged = false;

    void SetControls(const T_Text& T);
    void SetJust(int Horiz, int Vert);
    int GetJustHoriz() const;
    int GetJustVert() const;
    // The height box, the style boxes and TekstFont.
    TFontPart FontPart();
    // The height (when it gives a size above 0) and the italic and
    // underline boxes into TekstFont; other style bits stay.
    void ReadHeightAndStyle();
    void JustificationGridEnter();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int r) override;

private:
    void FormActivate();
};

// The one text dialog: made by the main window at its start (its font is
// part of the settings file) and kept.
TTextDlg& TextDlg();
TTextDlg* TextDlgIfCreated();
void FreeTextDlg();
