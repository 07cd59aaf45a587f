#pragma once
// The main window's side of the autosave: a timer that asks the document's
// T_Autosave every few seconds and tells the user, once, in the hint panel
// when the copy could not be written.
#include "document/io/Autosave.h"

#include <QObject>
#include <QTimer>

class TAutosaveTimer : public QObject {
    Q_OBJECT
public:
    // Starts ticking at once; a child of the main window.
    explicit TAutosaveTimer(QObject* parent);

    // Tests set its clock and call Tick themselves.
    T_Autosave Autosave;
    // How often the decision is taken, in milliseconds.
    static constexpr int TickInterval = 10000;

    // Writes the copy when it is due, unless the program is in the middle
    // of something (a modal dialog, a command with the busy cursor), whose
    // half-made changes must not be copied; then it waits for the next tick.
    void Tick();

private:
    QTimer timer_;
};
