#pragma once
// The set-up every dialog of the program runs when it is created: its texts
// from Polish.ini, and Enter walking through the fields (in a table, to the
// next cell) instead of pressing the default button.
#include <QString>

class QPushButton;
class QWidget;

void PrepareDialog(QWidget* Form);

// A push button with the object name the texts and the tests find it by;
// Enter does not press it (see above). The hint, when given, is its
// tooltip.
QPushButton* NamedButton(QWidget* Parent, const char* Name, const QString& Text, const QString& Hint = QString());
