#pragma once
// The set-up most dialogs of the program run when they are created: their
// texts from Polish.ini, and Enter walking through the fields (in a table,
// to the next cell) instead of pressing the default button. On a push
// button that has the focus Enter still presses it, so the walk ends on
// OK and one more Enter closes the dialog. The dialogs that only translate
// their texts (TranslateForm) keep Enter for their default button.
class QWidget;

void PrepareDialog(QWidget* Form);
