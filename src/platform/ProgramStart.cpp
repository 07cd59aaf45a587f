/*
 * Starts outside programs through a replaceable launcher, falling back to a file-local one built
 * on QProcess.
 */
#include "platform/ProgramStart.h"

#include <QProcess>

namespace {

class ProcessLauncher : public ProgramLauncher {
public:
    bool Start(const QString& Program, const QStringList& Arguments, QString& Error) override
    {
        QProcess p;
        p.setProgram(Program);
        p.setArguments(Arguments);
        qint64 pid = 0;
        // Started detached, the child outlives the local QProcess, whose destructor would
        // otherwise kill a running process.
        if (p.startDetached(&pid))
            return true;
        Error = p.errorString();
        return false;
    }
};

ProcessLauncher g_process;
ProgramLauncher* g_launcher = nullptr;

} // namespace

ProgramLauncher& Launcher()
{
    return g_launcher ? *g_launcher : g_process;
}

void SetLauncher(ProgramLauncher* l)
{
    g_launcher = l;
}
