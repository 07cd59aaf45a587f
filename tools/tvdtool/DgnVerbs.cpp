// DGN exchange: the seed design file, export-dgn and import-dgn.
#include "Common.h"
#include "Verbs.h"

#include "formats/dgn/DgnExport.h"
#include "formats/dgn/DgnImport.h"
#include "formats/dgn/DgnWriter.h"
#include "platform/AtomicFile.h"

#include <cstdio>

// Writes the seed file to disk through an atomic write, and passes DGN import and export to the
// shared ImportVerb and ExportVerb with a callback for the format work. The export leaves its
// origin in file-level variables, because its callback captures nothing and reads them from there.
int MakeSeedDgnVerb(const QString&, QStringList args)
{
    if (args.size() != 1)
        return Usage();
    QString error;
    if (!WriteFileAtomically(args[0], MakeSeedDgn(), &error)) {
        std::fprintf(stderr, "tvdtool: cannot write %s: %s\n", qPrintable(args[0]), qPrintable(error));
        return 1;
    }
    return 0;
}

int ImportDgnVerb(const QString&, QStringList args)
{
    return ImportVerb(args, [](const QString& In) { return ImportDgn(In); }, {RecodeNone, false});
}

namespace {
double OriginX = 0, OriginY = 0;
} // namespace

// The global origin is DGN x then y.
int ExportDgnVerb(const QString&, QStringList args)
{
    // Taken only as third argument with its value fourth; both are then removed so that ExportVerb
    // sees just the two files.
    if (args.size() == 4 && args[2] == QLatin1String("--origin")) {
        std::vector<double> xy;
        if (!ParseNumbers(args[3], QLatin1Char(','), xy, 2))
            return Usage();
        OriginX = xy[0];
        OriginY = xy[1];
        args.remove(2, 2);
    }
    return ExportVerb(
        args, [](const QString& Out, QString* Error) { return ExportDgn(Out, OriginX, OriginY, Error); }, RecodeNone);
}
