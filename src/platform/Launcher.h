#pragma once
// Starting outside programs: a report opened in the user's text viewer.
// Arguments go as a list, never through a shell. Tests install a launcher
// that records what would have been opened.

#include <QString>

class TLauncher {
public:
    virtual ~TLauncher() = default;
    // Opens a text file (a report) for the user to read; false when no
    // program could be started.
    virtual bool OpenTextFile(const QString& FileName) = 0;
};

// The installed launcher; the desktop's own opener until another is set.
TLauncher& Launcher();
// Installs l (not owned; nullptr brings back the desktop's opener).
void SetLauncher(TLauncher* l);
