// SWING exchange: the map as a SWING file.
#include "Common.h"
#include "Verbs.h"

#include "formats/swing/SwingWriter.h"

int ExportSwingVerb(const QString&, QStringList args)
{
    return ExportVerb(args, [](const QString& Out, QString* Error) { return ExportSwing(Out, Error); }, RecodeNone);
}
