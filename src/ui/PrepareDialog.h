#pragma once
// The set-up most dialogs of the program run when they are created: their
// texts from Polish.ini, and Enter walking through the controls (in a table,
// to the next cell) instead of pressing the default button. The walk never
// presses a button on its way: on a push button other than the default
// Enter moves on too (Space or a click presses such a button), and a spin
// box or an editable combo passes the focus on like a line edit. The walk
// ends on the default button, where one more Enter presses it. In a dialog
// without a default button Enter presses the focused button. The dialogs
// that only translate their texts (TranslateForm) keep Enter for their
// default button.
class QWidget;

void PrepareDialog(QWidget* Form);
