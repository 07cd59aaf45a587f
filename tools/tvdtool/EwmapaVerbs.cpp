// EWMAPA drawings, points and parcels, and the point files (P89, text,
// EWA): their own options taken out, the rest as for the other exchange
// verbs.
#include "Common.h"
#include "Verbs.h"

#include "document/Globals.h"
#include "document/Tlayer.h"
#include "document/Tobjlist.h"
#include "document/objects/Tline.h"
#include "document/tables/PointTable.h"
#include "formats/ewmapa/EwmapaParcelWriter.h"
#include "formats/ewmapa/EwmapaPointReader.h"
#include "formats/ewmapa/EwmapaReader.h"
#include "formats/ewmapa/EwmapaWriter.h"
#include "formats/pointfiles/EwaReader.h"
#include "formats/pointfiles/P89Reader.h"
#include "formats/pointfiles/TextPointReader.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <map>
#include <vector>

namespace {

// What the command line chose, with the values that hold when an option is absent. The names of
// lines and texts have layers of their own, and parcels is either "all" or a list separated by
// commas.
struct EwmapaOptions {
    bool layers = false;
    QString lineLayer = QStringLiteral("LINIE"), textLayer = QStringLiteral("TEKSTY");
    QString parcelPrefix, pointPrefix, parcels = QStringLiteral("all"), templ = QStringLiteral("nxyhk"), points;
};
// One instance lives for the whole run. The import callbacks are plain function pointers and
// cannot capture, so they and the export callbacks fetch the options from here.
EwmapaOptions& Ewmapa()
{
    static EwmapaOptions o;
    return o;
}

} // namespace

// Serves a family of verbs: the options are taken out of args first, and the verb's name then
// picks the export or import function that gets the remaining arguments.
int EwmapaVerb(const QString& verb, QStringList args)
{
    EwmapaOptions& o = Ewmapa();
    if (!TakeOption(args, "--line-layer", o.lineLayer) || !TakeOption(args, "--text-layer", o.textLayer)
        || !TakeOption(args, "--parcel-prefix", o.parcelPrefix) || !TakeOption(args, "--point-prefix", o.pointPrefix)
        || !TakeOption(args, "--parcels", o.parcels) || !TakeOption(args, "--template", o.templ)
        || !TakeOption(args, "--points", o.points))
        return Usage();
    // The flag counts from the third place on, so the first two arguments are left as file names;
    // -1 for an absent flag fails the same test.
    const qsizetype layers = args.indexOf(QLatin1String("--layers"));
    if (layers >= 2) {
        o.layers = true;
        args.remove(layers);
    }
    if (verb == QLatin1String("export-ewmapa")) {
        return ExportVerb(args, [](const QString& Out, QString* Error) {
            const EwmapaOptions& e = Ewmapa();
            if (!ExportEwmapa(Out, e.lineLayer, e.textLayer, e.layers, 0, Error))
                return false;
            if (!e.layers)
                return true;
            const QFileInfo info(Out);
            // The list goes beside the drawing, and just the last suffix is replaced: "a.b.ewm"
            // leads to "a.b.wrs".
            const QString list = info.dir().filePath(info.completeBaseName() + QStringLiteral(".wrs"));
            QString why;
            // A list that was not written is an error only if the map has layers; for a map
            // without layers the export still succeeds.
            if (!WriteEwmapaLayerList(list, &why) && MapLayers && MapLayers->Count() > 0) {
                if (Error)
                    *Error = list + QStringLiteral(": ") + (why.isEmpty() ? QStringLiteral("not written") : why);
                return false;
            }
            return true;
        });
    }
    if (verb == QLatin1String("export-ewmapa-parcels")) {
        return ExportVerb(args, [](const QString& Out, QString* Error) {
            const EwmapaOptions& e = Ewmapa();
            std::vector<const T_Line*> chosen;
            // Only lines with a name count as parcels here. If a name occurs twice, emplace keeps
            // the first line, while "all" takes both.
            std::map<QString, const T_Line*> byName;
            for (T_Node* n : *MapObjects) {
                const auto* line = dynamic_cast<const T_Line*>(n);
                if (!line || line->Name.isEmpty())
                    continue;
                if (e.parcels == QLatin1String("all"))
                    chosen.push_back(line);
                byName.emplace(line->Name, line);
            }
            if (e.parcels != QLatin1String("all"))
                for (const QString& name : e.parcels.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                    // Spaces around a name are ignored. The parcels are exported in the order they
                    // were asked for, not in map order.
                    auto it = byName.find(name.trimmed());
                    if (it == byName.end()) {
                        // The message is printed here, and one unknown name stops the export
                        // before ExportEwmapaParcels is called.
                        std::fprintf(stderr, "tvdtool: no parcel %s\n", qPrintable(name));
                        return false;
                    }
                    chosen.push_back(it->second);
                }
            return ExportEwmapaParcels(Out, e.parcelPrefix, e.pointPrefix, chosen, Error);
        });
    }
    // The lambdas below capture nothing, so they convert to this pointer type. The P89 one turns a
    // number into success or failure: negative is a failure, and 0 points still count as success.
    bool (*import)(const QString&) = nullptr;
    if (verb == QLatin1String("import-ewmapa"))
        import = &ImportEwmapa;
    else if (verb == QLatin1String("import-ewmapa-points"))
        import = &ImportEwmapaPoints;
    else if (verb == QLatin1String("import-ewmapa-parcels"))
        import = &ImportEwmapaParcels;
    else if (verb == QLatin1String("import-p89"))
        import = [](const QString& In) { return ImportP89Points(In) >= 0; };
    else if (verb == QLatin1String("import-text-points"))
        import = [](const QString& In) { return ImportTextPoints(In, Ewmapa().templ); };
    else if (verb == QLatin1String("import-ewa") && !o.points.isEmpty())
        import = [](const QString& In) {
            // The table is only named here, from --points; without that option import-ewa ends in
            // the usage text.
            T_Point_Table table;
            table.DatabaseName = Ewmapa().points;
            return ImportEwaBoundaries(In, table);
        };
    else
        return Usage();
    return ImportVerb(args, import);
}
