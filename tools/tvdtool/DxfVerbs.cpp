// DXF exchange: import-dxf and export-dxf.
#include "Common.h"
#include "Verbs.h"

#include "document/Globals.h"
#include "formats/dxf/DxfReader.h"
#include "formats/dxf/DxfWriter.h"

#include <cstdio>

int ImportDxfVerb(const QString&, QStringList args)
{
    return ImportVerb(args, [](const QString& In) { return ImportDxf(In); });
}

namespace {

// The exchange switches of the settings, from the command line, so that
// the export is the same whatever the settings file says; set after the map
// is read.
struct TDxfSwitches {
    int Mode = 0;
    bool NormalLine = false, TrueColor = false, ThreeD = true;
};
TDxfSwitches Switches;

} // namespace

int ExportDxfVerb(const QString&, QStringList args)
{
    QStringList rest;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (rest.size() < 2) { // IN and OUT first
            rest.append(a);
        } else if (a == QLatin1String("--mode") && !args.isEmpty()) {
            bool ok = false;
            Switches.Mode = args.takeFirst().toInt(&ok);
            if (!ok || Switches.Mode < 0 || Switches.Mode > 2)
                return Usage();
        } else if (a == QLatin1String("--normal-line")) {
            Switches.NormalLine = true;
        } else if (a == QLatin1String("--true-color")) {
            Switches.TrueColor = true;
        } else if (a == QLatin1String("--no-3d")) {
            Switches.ThreeD = false;
        } else {
            rest.append(a);
        }
    }
    return ExportVerb(rest, [](const QString& Out, QString* Error) {
        Cfg.DXFNormalLine = Switches.NormalLine;
        Cfg.DXFTrueColor = Switches.TrueColor;
        Cfg.DXF3D = Switches.ThreeD;
        return ExportMapToDxf(Out, Switches.Mode, Error);
    });
}
