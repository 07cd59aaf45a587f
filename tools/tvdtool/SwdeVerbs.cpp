// SWDE exchange: the map as an SWDE file, and an SWDE file read into an
// empty map with its codes recoded through the tables given.
#include "Common.h"
#include "Verbs.h"

#include "formats/swde/SwdeReader.h"
#include "formats/swde/SwdeWriter.h"

int ExportSwdeVerb(const QString&, QStringList args)
{
    return ExportVerb(args, [](const QString& Out, QString* Error) { return ExportSwde(Out, Error); }, RecodeNone);
}

int ImportSwdeVerb(const QString&, QStringList args)
{
    return ImportVerb(args, [](const QString& In) { return ImportSwde(In); }, {RecodeSym | RecodeLin, false});
}
