#pragma once
// The push buttons of the dialogs, made one way everywhere. Every button is
// auto-default: Enter on the button that has the focus presses that button,
// as the space bar does. Enter elsewhere in a dialog presses its default
// button, OK unless the dialog makes another one default; in the dialogs
// whose Enter walks through their fields (PrepareDialog) it moves on
// instead. Escape does what the dialog's Cancel (or Close) button does.
#include <QBoxLayout>
#include <QString>

#include <functional>

class QDialog;
class QPushButton;
class QWidget;

// A push button with the object name the texts and the tests find it by.
// The hint, when given, is its tooltip.
QPushButton* NamedButton(QWidget* Parent, const char* Name, const QString& Text, const QString& Hint = QString());

// Where OK and Cancel stand in the row (or column) that holds them.
enum class TButtonsPlace {
    Right,  // side by side at the right end of a row, under most dialogs' fields
    Across, // side by side, sharing the row's width between them
    Apart,  // OK at the left end of a row, Cancel at the right end
    Top,    // one over the other at the top of a column
    Bottom, // one over the other at the bottom of a column
};

// How a dialog's OK and Cancel look, stand and what they do.
struct TOkCancelRow {
    QString Ok = QStringLiteral("OK");
    QString Cancel = QStringLiteral("Anuluj");
    const char* OkName = "OKBtn";
    const char* CancelName = "CancelBtn";
    TButtonsPlace Place = TButtonsPlace::Right;
    // What a click on OK does; without it OK accepts the dialog. A dialog
    // whose OK checks or applies its values, or closes with a result of
    // its own, does it here; the dialog stays open unless this closes it.
    std::function<void()> OnOk = nullptr;
    // What a click on Cancel (and so Escape) does; without it Cancel
    // rejects the dialog.
    std::function<void()> OnCancel = nullptr;
};

struct TOkCancel {
    QPushButton* Ok;
    QPushButton* Cancel;
    // OK and Cancel laid out as the place says, for the dialog to put into
    // its own layout. The dialog's other buttons of the row go into it
    // beside them.
    QBoxLayout* Row;
};

// The OK and Cancel buttons of a dialog, children of Dialog, connected and
// laid out: OK is its default button and Escape presses Cancel.
TOkCancel OkCancelButtons(QDialog* Dialog, const TOkCancelRow& Row = {});

// Escape in Dialog, when no control of it takes the key for itself, clicks
// Button (a disabled button does nothing), so that a dialog whose Cancel
// or Close does more than close keeps doing it for Escape.
void EscapePresses(QDialog* Dialog, QPushButton* Button);
