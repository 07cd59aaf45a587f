#pragma once
// "Wybierz czcionkę": the program's own font chooser, with heights in
// millimetres on paper (a font's Size is four times the height) and the
// stroke font "#Wektorowy" among the screen fonts. The options, layer and
// layer-edit dialogs use it through SetFont and ExecuteAssign.
#include "platform/Font.h"

#include <QDialog>
#include <QImage>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The name under which the stroke font is listed.
QString VectorFontListName();

// "%0.1f" of |Size| / 4 with the user's separator.
QString FontHeightText(int Size);

class TFontDlg : public QDialog {
    Q_OBJECT
public:
    explicit TFontDlg(QWidget* parent = nullptr);

    QLineEdit* FontEd = nullptr;
    QListWidget* FontL_B = nullptr;
    QLineEdit* SizeEd = nullptr;
    QListWidget* SizeL_B = nullptr;
    QGroupBox* Effects = nullptr;
    QCheckBox* StrikeOut = nullptr;
    QCheckBox* Underline = nullptr;
    QCheckBox* BoldCB = nullptr;
    QCheckBox* ItalicCB = nullptr;
    QCheckBox* HideTextCB = nullptr;
    QLabel* ImageF = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    TFont UserFont;
    bool DuringChange = false;
    // What ImageF shows.
    QImage Sample;

    void SetFont(const TFont& ft, bool hideBackground);
    // Modal; on OK ft and hideBackground take the dialog's font and flag.
    bool ExecuteAssign(TFont& ft, bool& hideBackground);

    void ShowFontInControls();
    void ReadFontFromControls();
    void DrawSample();
    void FontL_BClick();
    void SizeL_BClick();

protected:
    void showEvent(QShowEvent* event) override;
};

// The one font dialog, created on first use and kept.
TFontDlg& FontDlg();
void FreeFontDlg();
