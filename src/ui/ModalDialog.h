#pragma once
// Shows a dialog modally. Tests install a runner that plays the user's
// part (fills fields, presses OK or Cancel) instead of waiting for clicks.
#include <functional>

class QDialog;

// The dialog's result (QDialog::Accepted or QDialog::Rejected).
int ShowModal(QDialog& Dialog);
// The runner used instead of QDialog::exec while set.
std::function<int(QDialog& Dialog)>& ModalDialogRunner();
