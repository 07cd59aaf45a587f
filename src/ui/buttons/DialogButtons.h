#pragma once
// The push buttons of the dialogs, made one way everywhere. Every button is
// auto-default: Enter on the button that has the focus presses that button,
// as the space bar does. Enter elsewhere in a dialog presses its default
// button, OK unless the dialog makes another one default; in the dialogs
// whose Enter walks through their fields (PrepareDialog) it moves on
// instead. Escape does what the dialog's Cancel (or Close) button does.
#include <QString>

class QDialog;
class QPushButton;
class QWidget;

// A push button with the object name the texts and the tests find it by.
// The hint, when given, is its tooltip.
QPushButton* NamedButton(QWidget* Parent, const char* Name, const QString& Text, const QString& Hint = QString());

struct TOkCancel {
    QPushButton* Ok;
    QPushButton* Cancel;
};

// The OK and Cancel buttons of a dialog, children of Dialog: OK is its
// default button and Escape presses Cancel. What a click on either does
// is the dialog's to connect.
TOkCancel OkCancelButtons(QDialog* Dialog, const QString& OkText = QStringLiteral("OK"),
                          const QString& CancelText = QStringLiteral("Anuluj"), const char* OkName = "OKBtn",
                          const char* CancelName = "CancelBtn");

// Escape in Dialog, when no control of it takes the key for itself, clicks
// Button (a disabled button does nothing), so that a dialog whose Cancel
// or Close does more than close keeps doing it for Escape.
void EscapePresses(QDialog* Dialog, QPushButton* Button);
