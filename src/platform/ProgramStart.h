#pragma once
// Starting an outside program (the companion point program): the program
// and its arguments as a list, never a shell command line. Tests install a
// launcher that records instead of starting.
#include <QString>
#include <QStringList>

class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    // Starts Program detached; false with Error set when it did not start.
    virtual bool Start(const QString& Program, const QStringList& Arguments, QString& Error) = 0;
};

// The installed launcher; by default one that starts the program detached
// (QProcess).
ProgramLauncher& Launcher();
// Installs l (not owned); nullptr restores the default.
void SetLauncher(ProgramLauncher* l);
