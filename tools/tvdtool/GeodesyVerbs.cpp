// Geodesy and points: the point exports, symbols on points and the sheet
// cut into the base-map frame.
#include "Common.h"
#include "Verbs.h"

#include "document/Globals.h"
#include "document/Tobjlist.h"
#include "document/io/Storage.h"
#include "document/objects/Tfreept.h"
#include "document/tables/PointTable.h"
#include "geodesy/points/PointChooser.h"
#include "geodesy/points/PointExport.h"
#include "geodesy/points/PointsToSymbols.h"
#include "geodesy/points/ZentrixTable.h"
#include "geodesy/sheets/SheetFrame.h"
#include "platform/DecimalSeparator.h"

#include <algorithm>
#include <cstdio>
#include <vector>

// The free points of the map as the point chooser gives them: without a
// selection option every point in map order, else the options' selections
// in the order given. Then the text export, or the point table of DIR
// (created when it has none).
int PointsVerb(const QString& verb, QStringList args)
{
    if (args.size() < 2)
        return Usage();
    // Both names are taken off the front, so what remains in args is options alone.
    const QString in = args.takeFirst(), out = args.takeFirst();
    // export-zentrix accepts no options, so it works on the full set of points.
    if (verb == QLatin1String("export-zentrix") && !args.isEmpty())
        return Usage();
    // The selections are kept in the order given and applied later, since the chooser can be
    // filled only after the map is loaded.
    QList<QPair<QString, QString>> picks;
    QString fmt, ctrl;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (args.isEmpty())
            return Usage();
        const QString value = args.takeFirst();
        if (option == QLatin1String("--range") || option == QLatin1String("--pattern") || option == QLatin1String("--code"))
            picks.append({option, value});
        else if (option == QLatin1String("--fmt"))
            fmt = value;
        else if (option == QLatin1String("--ctrl"))
            ctrl = value;
        else
            return Usage();
    }
    // The map is loaded after the whole command line has been checked, so a mistyped option costs
    // no load.
    if (!LoadMapFile(in))
        return 1;
    TPointChooser chooser;
    chooser.Fill();
    if (picks.isEmpty())
        chooser.IncludeAll();
    // The selections go into the same chooser one after another, and Chosen then gives the
    // combined result.
    for (const auto& p : picks) {
        if (p.first == QLatin1String("--range"))
            chooser.SelectRange(p.second);
        else if (p.first == QLatin1String("--pattern"))
            chooser.SelectPattern(p.second);
        else
            chooser.SelectCode(p.second);
    }
    const std::vector<T_Free_Point*> points = chooser.Chosen();
    // One point with a number is enough. Without any, the table export stops before a table is
    // created.
    const bool numbered =
        std::any_of(points.begin(), points.end(), [](const T_Free_Point* p) { return !p->Number.isEmpty(); });
    if (verb == QLatin1String("export-zentrix")) {
        // No table is made or touched for nothing.
        if (!numbered) {
            std::fprintf(stderr, "tvdtool: %s\n", qPrintable(NoPointsToTableText(out)));
            return 1;
        }
        QString error;
        // A place that already holds a point table skips the creation.
        if (!HoldsPointTable(out) && !CreatePointTable(out, error)) {
            std::fprintf(stderr, "tvdtool: %s\n", qPrintable(error));
            return 1;
        }
        T_Point_Table table;
        table.DatabaseName = out;
        // A negative result is a failure; 0 is a success and is printed like any other count.
        const int written = WritePointsToTable(table, points, error);
        if (written < 0) {
            std::fprintf(stderr, "tvdtool: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("%d\n", written);
        return 0;
    }
    // The two defaults belong together: four placeholders in the format for the four letters of
    // "nxyh".
    if (fmt.isEmpty())
        fmt = QStringLiteral("%s %s %s %s");
    if (ctrl.isEmpty())
        ctrl = QStringLiteral("nxyh");
    // In force until the function returns, so it covers the numbers written by the export below.
    const DotSeparatorScope dot;
    const TExportOutcome outcome = ExpGenericFile(points, out, fmt, ctrl, QString(), QString());
    // An empty message stands for success; the exit code hangs on the text, not on outcome itself.
    const QString message = ExportOutcomeMessage(outcome, out);
    if (!message.isEmpty()) {
        std::fprintf(stderr, "tvdtool: %s\n", qPrintable(message));
        return 1;
    }
    return 0;
}

// Symbols and descriptions on the map's shown free points.
int PointsToSymbolsVerb(const QString&, QStringList args)
{
    if (args.size() < 2)
        return Usage();
    const QString in = args.takeFirst(), out = args.takeFirst();
    TPointsToSymbols how;
    QString range;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--by-code")) {
            // Turning on codes from the points turns on symbols as well, so --by-code works
            // without --code.
            how.Symbols = how.ByPointCode = true;
        } else if (option == QLatin1String("--leader")) {
            how.Leader = true;
        } else if (args.isEmpty()) {
            // The switches without a value are handled above this test; the options below it need
            // one.
            return Usage();
        } else if (option == QLatin1String("--code")) {
            how.Symbols = true;
            how.SymbolCode = args.takeFirst();
        } else if (option == QLatin1String("--range")) {
            range = args.takeFirst();
        } else if (option == QLatin1String("--desc")) {
            QString name = args.takeFirst();
            // With "opis=abc" the text becomes "abc", the part after the five characters of the
            // prefix, and the name is cut back to "opis" for the look-up.
            if (name.startsWith(QLatin1String("opis="))) {
                how.Text = name.mid(5);
                name = QStringLiteral("opis");
            }
            if (!PointDescriptionByName(name, how.Description))
                return Usage();
        } else {
            return Usage();
        }
    }
    // One code for the points and a code from each point exclude each other. The test waits until
    // the loop is done, because the two options may come in either order.
    if (how.ByPointCode && !how.SymbolCode.isEmpty())
        return Usage();
    if (!LoadMapFile(in))
        return 1;
    TPointChooser chooser;
    // Set ahead of Fill, so that the restriction already holds when the points are gathered.
    chooser.ShownOnly = true;
    chooser.Fill();
    if (range.isEmpty())
        chooser.IncludeAll();
    else
        chooser.SelectRange(range, true);
    const DotSeparatorScope dot;
    const TPointsToSymbolsResult made = PointsToSymbols(chooser.Chosen(), how);
    // The counts of symbols and descriptions are printed before the map is written, so they appear
    // even if the write then fails.
    std::printf("%d %d\n", made.Symbols, int(made.Descriptions.size()));
    return WriteMap(out) ? 0 : 1;
}

// A sheet of the map cut into the base-map frame; --system sets the
// reference system after the map was read.
int SheetFrameVerb(const QString&, QStringList args)
{
    // Either the three plain arguments (map, sheet, output) or these followed by --system and its
    // number.
    if (args.size() != 3 && args.size() != 5)
        return Usage();
    int system = -1;
    if (args.size() == 5) {
        bool ok = false;
        system = args[4].toInt(&ok);
        if (args[3] != QLatin1String("--system") || !ok)
            return Usage();
    }
    if (!LoadMapFile(args[0]))
        return 1;
    if (system >= 0)
        Cfg.Strefa65 = system;
    // The frame code gets its template loaded through this callback, by the same LoadMapFile that
    // read the map.
    if (!InsertSheetFrame(args[1], [](const QString& Template) { return LoadMapFile(Template); }))
        return 1;
    return WriteMap(args[2]) ? 0 : 1;
}
