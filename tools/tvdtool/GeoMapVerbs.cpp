// GEO-MAP exchange, with the options of the DXF verbs.
#include "Common.h"
#include "Verbs.h"

#include "formats/attributes/Attributes.h"
#include "formats/geomap/GeoMapReader.h"
#include "formats/geomap/GeoMapWriter.h"

// Passes GEO-MAP import and export to the shared ImportVerb and ExportVerb, after installing the
// attribute texts so that they are in place before the reader or writer runs.
int ImportGeoMapVerb(const QString&, QStringList args)
{
    InstallAttributeTexts();
    return ImportVerb(args, [](const QString& In) { return ImportGeoMap(In); });
}

int ExportGeoMapVerb(const QString&, QStringList args)
{
    InstallAttributeTexts();
    return ExportVerb(args, [](const QString& Out, QString* Error) { return ExportGeoMap(Out, Error); });
}
