#pragma once
// The fields of one typed point that the point dialogs share: number, X, Y,
// height and an editable list of codes, each beside its label.
#include <QString>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QWidget;

struct TPointForm {
    QLineEdit* NumberEd = nullptr;
    QLineEdit* XEd = nullptr;
    QLineEdit* YEd = nullptr;
    QLineEdit* HeightEd = nullptr; // "0" at first
    QComboBox* CodeEd = nullptr;
};

// Makes the fields as children of Form (object names NumberEd, XEd, YEd,
// HeightEd, CodeEd) in a new grid of label and field rows.
QGridLayout* AddPointForm(QWidget* Form, TPointForm& Fields);
// Refills the code list from the symbol types; the code shown stays.
void FillPointCodes(QComboBox* CodeEd);
// Separators typed the other way become the user's own; every character
// but digits, '-' and the separator goes.
void KeepNumberCharacters(QLineEdit* Edit);
// X, Y and the height as the user's format reads them; false after the
// message, with the bad field focused.
bool ReadPointNumbers(QLineEdit* XEd, QLineEdit* YEd, QLineEdit* HeightEd, double& X, double& Y, double& H);
