#pragma once
// Shows a dialog modally, or a window that is not modal. Tests install a
// runner that plays the user's part (fills fields, presses OK or Cancel)
// instead of waiting for clicks. Both give a window shown for the first
// time the size its content asks for before its native window is made.
#include <functional>

class QDialog;
class QWidget;

// The dialog's result (QDialog::Accepted or QDialog::Rejected).
int ShowModal(QDialog& Dialog);
// The runner used instead of QDialog::exec while set.
std::function<int(QDialog& Dialog)>& ModalDialogRunner();
// Shows a window that is not modal (a tool window, a dialog left open beside
// the map) and brings it to the front.
void ShowWindow(QWidget& Window);
