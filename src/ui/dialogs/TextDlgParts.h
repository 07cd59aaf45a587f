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

// The height typed in millimetres and the style ticked, into Font.
void ReadHeightAndStyle(TFont& Font, const TFontBoxes& Boxes);

// "Czcionka": the font dialog on Font (after the boxes are read into it);
// on OK the boxes show what it chose, and SizeChanged is raised when the
// size changed (it stays raised when it was). False when cancelled.
bool ChooseTextFont(TFont& Font, const TFontBoxes& Boxes, bool& SizeChanged);
