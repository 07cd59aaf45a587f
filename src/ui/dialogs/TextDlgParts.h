#pragma once
// Pieces the text, multi-line text and symbol dialogs share: the turn row
// (angle in grads, steps of 100 grads, "Obrót", "Do linii"), the buttons
// under a text's fields, and the height and style boxes read into a font
// and set from the font dialog.
#include "platform/Font.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QDialog;
class QLineEdit;
class QPushButton;
class QString;
class QToolButton;
class QWidget;

struct TRotateRow {
    QWidget* Panel = nullptr;
    QLineEdit* Angle = nullptr;
    QToolButton* Up = nullptr;
    QToolButton* Down = nullptr;
    QPushButton* Rotate = nullptr;
    QPushButton* ToLine = nullptr;
};

// The row, its buttons' hints given; each arrow steps the angle by 100
// grads.
TRotateRow NewRotateRow(QWidget* Parent, const QString& RotateHint);

// The row under a text's fields: "Edycja odnośnika" and "X Usuń odnośnik"
// (hidden until a text with a leader is edited), OK and Anuluj (which
// closes the dialog with mrCancel).
struct TLeaderButtons {
    QPushButton* EditLeader = nullptr;
    QPushButton* DeleteLeader = nullptr;
    QPushButton* Ok = nullptr;
    QPushButton* Cancel = nullptr;
    QBoxLayout* Row = nullptr;
};
TLeaderButtons NewLeaderButtons(QDialog* Parent);

// The height box and the style boxes of a text's font.
struct TFontBoxes {
    QComboBox* Height = nullptr;
    QCheckBox* Hide = nullptr;
    QCheckBox* Italic = nullptr;
    QCheckBox* Underline = nullptr;
};

// A dialog's text font: its boxes, the font they edit, and the dialog's
// flags of a changed size and a changed style.
struct TFontPart {
    TFontBoxes Boxes;
    TFont& Font;
    bool& SizeChanged;
    bool& StyleChanged;
};

// The height typed in millimetres (when it gives a size above 0) and the
// italic and underline boxes into the font; other style bits stay.
void ReadHeightAndStyle(const TFontPart& Part);

// "Czcionka": the font dialog on the font (after the boxes are read into
// it); on OK the boxes show what it chose, StyleChanged is raised, and
// SizeChanged too when the size changed (it stays raised when it was).
void ChooseTextFont(const TFontPart& Part);
