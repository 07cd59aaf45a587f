// TANGO exchange, with the options of the DXF verbs.
#include "Common.h"
#include "Verbs.h"

#include "formats/attributes/Attributes.h"
#include "formats/tango/TangoReader.h"
#include "formats/tango/TangoWriter.h"

// Moves TANGO files in and out through the shared ImportVerb and ExportVerb, leaving their
// recoding at its defaults. InstallAttributeTexts must run first, ahead of any reading or writing.
int ImportTangoVerb(const QString&, QStringList args)
{
    InstallAttributeTexts();
    return ImportVerb(args, [](const QString& In) { return ImportTango(In); });
}

int ExportTangoVerb(const QString&, QStringList args)
{
    InstallAttributeTexts();
    return ExportVerb(args, [](const QString& Out, QString* Error) { return ExportTango(Out, Error); });
}
