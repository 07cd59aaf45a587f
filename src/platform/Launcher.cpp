/*
 * Starts outside programs through Qt, or only notes the requests when a RecordingLauncher is
 * installed. Callers reach whichever is current through ProgramLauncher.
 */
#include "platform/Launcher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

class ProcessLauncher : public Launcher {
public:
    bool Start(const QString& Program, const QStringList& Arguments, QString& Error) override
    {
        QProcess p;
        p.setProgram(Program);
        p.setArguments(Arguments);
        if (p.startDetached())
            return true;
        Error = p.errorString();
        return false;
    }
    bool OpenFile(const QString& Path) override
    {
        // The file URL is built from a full path; a relative one is first resolved against the
        // current folder.
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(Path).absoluteFilePath()));
    }
};

Launcher* installed = nullptr;

} // namespace

Launcher& ProgramLauncher()
{
    static ProcessLauncher real;
    return installed ? *installed : real;
}

// Only the pointer is kept, so l must live until another launcher or nullptr is installed.
void SetProgramLauncher(Launcher* l)
{
    installed = l;
}

bool RecordingLauncher::Start(const QString& Program, const QStringList& Arguments, QString& Error)
{
    Requests.append({Program, Arguments});
    if (!Result)
        Error = Failure;
    return Result;
}

bool RecordingLauncher::OpenFile(const QString& Path)
{
    Requests.append({QString(), {Path}});
    return Result;
}
