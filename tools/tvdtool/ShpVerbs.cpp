// SHP exchange: the map's lines as a shapefile, and a shapefile's lines
// read into an empty map.
#include "Common.h"
#include "Verbs.h"

#include "document/Globals.h"
#include "document/Tobjlist.h"
#include "formats/shp/ShpReader.h"
#include "formats/shp/ShpWriter.h"

#include <vector>

int ExportShpVerb(const QString&, QStringList args)
{
    return ExportVerb(
        args,
        [](const QString& Out, QString* Error) {
            return ExportShp(Out, std::vector<T_Node*>(MapObjects->begin(), MapObjects->end()), Error);
        },
        RecodeNone);
}

int ImportShpVerb(const QString&, QStringList args)
{
    return ImportVerb(args, [](const QString& In) { return ImportShp(In); }, {RecodeNone, false});
}
