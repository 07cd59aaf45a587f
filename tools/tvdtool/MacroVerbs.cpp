// A macro for the running program; no map state is needed.
#include "Common.h"
#include "Verbs.h"

#include "support/MacroClient.h"

#include <cstdio>

// Sends the remaining arguments as a macro to a named server, "tvdview" unless --server comes
// first, and prints the reply. An error text or a false result gives exit code 1; in the latter
// case the reply is still printed.
int SendMacroVerb(const QString&, QStringList args)
{
    QString server = QStringLiteral("tvdview");
    if (args.size() >= 2 && args[0] == QLatin1String("--server")) {
        server = args[1];
        args = args.mid(2);
    }
    if (args.isEmpty())
        return Usage();
    QString reply, error;
    const bool ok = SendMacro(server, args, reply, error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "tvdtool: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    std::printf("%s\n", reply.toLocal8Bit().constData());
    return ok ? 0 : 1;
}
