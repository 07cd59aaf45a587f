#pragma once
// Starting outside programs: the text editor for a report, Zentrix with its
// table folder. Arguments go as a list, never through a shell. Tests
// install their own launcher and see what would have been started.
#include <QString>
#include <QStringList>

class Launcher {
public:
    virtual ~Launcher() = default;
    // Starts Program with Arguments and does not wait; false with Error set
    // when it could not be started.
    virtual bool Start(const QString& Program, const QStringList& Arguments, QString& Error) = 0;
    // Opens a file in the program the desktop gives its kind (a report in
    // the text editor); false when none could be started.
    virtual bool OpenFile(const QString& Path) = 0;
};

// The installed launcher; before any is installed, one that starts real
// processes.
Launcher& ProgramLauncher();
// Installs l (not owned; nullptr restores the real one).
void SetProgramLauncher(Launcher* l);

// Records every request and starts nothing.
class RecordingLauncher : public Launcher {
public:
    struct Request {
        QString Program; // empty for OpenFile
        QStringList Arguments; // the path for OpenFile
    };
    bool Start(const QString& Program, const QStringList& Arguments, QString& Error) override;
    bool OpenFile(const QString& Path) override;
    QList<Request> Requests;
    // What Start and OpenFile answer, and the reason Start gives when it
    // answers false.
    bool Result = true;
    QString Failure = QStringLiteral("no such file");
};
