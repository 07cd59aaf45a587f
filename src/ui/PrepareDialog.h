#pragma once
// The set-up every dialog of the program runs when it is created: its texts
// from Polish.ini, and Enter walking through the fields (in a table, to the
// next cell) instead of pressing the default button.
class QWidget;

void PrepareDialog(QWidget* Form);
