#pragma once
// The push buttons of the dialogs, made one way everywhere. Every button is
// auto-default: Enter on the button that has the focus presses that button,
// as the space bar does. Enter elsewhere in a dialog presses its default
// button, OK unless the dialog makes another one default; in the dialogs
// whose Enter walks through their fields (PrepareDialog) it moves on
// instead. Escape does what the dialog's Cancel (or Close) button does;
// in a dialog whose one button only accepts it rejects.
#include <QBoxLayout>
#include <QString>

#include <functional>

class QDialog;
class QPushButton;
class QToolButton;
class QWidget;

// A push button with the object name the texts and the tests find it by.
// The hint, when given, is its tooltip.
QPushButton* NamedButton(QWidget* Parent, const char* Name, const QString& Text, const QString& Hint = QString());
// The small square button beside a box ("...", "+", an arrow), named and
// hinted as NamedButton; a bar's button is a TSpeedButton (NewSpeedButton).
QToolButton* NamedToolButton(QWidget* Parent, const char* Name, const QString& Text,
                             const QString& Hint = QString());

// Where OK and Cancel (or a dialog's one closing button) stand in the row
// (or column) that holds them.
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

// How a dialog's one closing button (an OK, or a "Zamknij" beside the
// dialog's working buttons) looks, stands and what it does.
struct TCloseRow {
    QString Text = QStringLiteral("OK");
    const char* Name = "OKBtn";
    TButtonsPlace Place = TButtonsPlace::Right;
    // A click accepts the dialog; false for a button that only closes it,
    // which rejects, so that the dialog's own reject() runs.
    bool Accepts = true;
    // What a click does instead, for a dialog that saves or stops something
    // as it closes; the dialog stays open unless this closes it.
    std::function<void()> OnClick = nullptr;
    // The button is the dialog's default. False where another one is: one
    // the dialog marks itself or, in a dialog that marks none, its first
    // push button, which Qt marks (and gives the focus) as the dialog shows.
    bool Default = true;
};

struct TCloseButton {
    QPushButton* Button;
    // The button alone, laid out as the place says, for the dialog to put
    // into its own layout; the dialog's other buttons of the row go into it
    // beside the button.
    QBoxLayout* Row;
};

// The closing button of a dialog that has no Cancel, a child of Dialog,
// connected and laid out. Escape presses it when it rejects or does the
// dialog's own closing; a button that only accepts leaves Escape to reject
// the dialog, which never ends with OK's result.
TCloseButton CloseButton(QDialog* Dialog, const TCloseRow& Row = {});

// Escape in Dialog, when no control of it takes the key for itself, clicks
// Button (a disabled button does nothing), so that a dialog whose Cancel
// or Close does more than close keeps doing it for Escape.
void EscapePresses(QDialog* Dialog, QPushButton* Button);
