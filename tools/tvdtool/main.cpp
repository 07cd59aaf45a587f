// tvdtool: the developer's command line for map files (tests, benchmarks,
// bug reports). Not installed.
//
// Every verb is one row of the table below: its name, its usage line and
// the function that runs it. The usage is printed from the table, and the
// README lists every row with the same usage line (a test checks it).
//
// Messages of the reader and writer go to standard error; a map whose
// object records could not all be read says how many there, and the tool
// goes on. Running out of memory ends the tool with a message and code 3.
#include "Common.h"
#include "Verbs.h"

#include "document/Globals.h"
#include "print/Printer.h"
#include "raster/TBmap.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// What a verb needs before it runs.
enum class TNeeds {
    Nothing, // no toolkit application, no map state (timed as a whole process)
    Core,    // an event loop, no map state
    Map,     // the toolkit's pictures and fonts, and the map state
};

struct TVerb {
    const char* Name;
    const char* Usage; // the arguments after the name
    int (*Run)(const QString& verb, QStringList args);
    TNeeds Needs = TNeeds::Map;
};

// clang-format off
const TVerb Verbs[] = {
    // The map file.
    {"roundtrip", "IN OUT", &RoundtripVerb},
    {"dump", "IN [--objects]", &DumpVerb},
    {"gen", "N OUT [--lines]", &GenVerb},
    {"sheet", "TABLE.DB OUT.png", &SheetVerb},
    // Drawing and printing.
    {"render", "IN OUT.png [--size WxH] [--window minx,miny,maxx,maxy] [--grid STEP,ARM] [--sheets] [--system N] [--mono]", &RenderVerb},
    {"print", "IN OUT.pdf [--dpi N] [--landscape] [--scale N] [--origin X,Y] [--rotation G] [--grid] [--grid65] [--corners] [--name] [--mono] [--page-grid --pages all|LIST] [--type vector|raster|raster-dib|pdf] [--depth 1|4|8|16] [--mirror]", &PrintVerb},
    {"export-bmp", "IN.tvd OUT.bmp [--raster N]", &ExportBmpVerb},
    {"draw-table", "TABLE.tvb IN.tvd X Y OUT.tvd", &DrawTableVerb},
    // DXF.
    {"import-dxf", "IN.dxf OUT.tvd [--into MAP.tvd] [--sym|--lin|--layer T.tkd] [--answers LIST]", &ImportDxfVerb},
    {"export-dxf", "IN.tvd OUT.dxf [--mode N] [--sym|--lin|--layer T.tkd] [--normal-line] [--true-color] [--no-3d]", &ExportDxfVerb},
    // DGN.
    {"make-seed-dgn", "OUT", &MakeSeedDgnVerb},
    {"export-dgn", "IN.tvd OUT.dgn [--origin X,Y]", &ExportDgnVerb},
    {"import-dgn", "IN.dgn OUT.tvd", &ImportDgnVerb},
    // SHP, SWING, SWDE.
    {"export-shp", "IN.tvd OUT.shp", &ExportShpVerb},
    {"import-shp", "IN.shp OUT.tvd", &ImportShpVerb},
    {"export-swing", "IN.tvd OUT", &ExportSwingVerb},
    {"export-swde", "IN.tvd OUT", &ExportSwdeVerb},
    {"import-swde", "IN OUT.tvd [--sym|--lin T.tkd]", &ImportSwdeVerb},
    // GEO-MAP and TANGO.
    {"import-geomap", "IN OUT.tvd [--into MAP.tvd] [--sym|--lin|--layer T.tkd] [--answers LIST]", &ImportGeoMapVerb},
    {"export-geomap", "IN.tvd OUT [--sym|--lin|--layer T.tkd]", &ExportGeoMapVerb},
    {"import-tango", "IN OUT.tvd [--into MAP.tvd] [--sym|--lin|--layer T.tkd] [--answers LIST]", &ImportTangoVerb},
    {"export-tango", "IN.tvd OUT [--sym|--lin|--layer T.tkd]", &ExportTangoVerb},
    // EWMAPA and the point files.
    {"export-ewmapa", "IN.tvd OUT [--layers | --line-layer L --text-layer T] [--sym|--lin|--layer T.tkd]", &EwmapaVerb},
    {"export-ewmapa-parcels", "IN.tvd OUT [--parcel-prefix P] [--point-prefix Q] [--parcels N1,N2|all]", &EwmapaVerb},
    {"import-ewmapa", "IN OUT.tvd [--into MAP.tvd] [--sym|--lin|--layer T.tkd] [--answers LIST]", &EwmapaVerb},
    {"import-ewmapa-points", "IN OUT.tvd [--into MAP.tvd] [--sym|--lin|--layer T.tkd] [--answers LIST]", &EwmapaVerb},
    {"import-ewmapa-parcels", "IN OUT.tvd [--into MAP.tvd] [--sym|--lin|--layer T.tkd] [--answers LIST]", &EwmapaVerb},
    {"import-p89", "IN OUT.tvd [--into MAP.tvd] [--sym|--lin|--layer T.tkd] [--answers LIST]", &EwmapaVerb},
    {"import-text-points", "IN OUT.tvd [--template nxyhk] [--into MAP.tvd] [--sym|--lin|--layer T.tkd] [--answers LIST]", &EwmapaVerb},
    {"import-ewa", "IN OUT.tvd --points DIR [--into MAP.tvd] [--sym|--lin|--layer T.tkd] [--answers LIST]", &EwmapaVerb},
    // Geodesy and points.
    {"export-points", "IN.tvd OUT.txt [--range R] [--pattern P] [--code K] [--fmt F --ctrl C]", &PointsVerb},
    {"export-zentrix", "IN.tvd DIR", &PointsVerb},
    {"points-to-symbols", "IN.tvd OUT.tvd [--code C | --by-code] [--desc numer|wysokosc|xy|kod|opis=TEXT] [--leader] [--range R]", &PointsToSymbolsVerb},
    {"sheet-frame", "IN.tvd GODLO OUT.tvd [--system N]", &SheetFrameVerb},
    // The terrain model and sections.
    {"triangulate", "POINTS.txt TRIANGLES.txt", &TriangulateVerb, TNeeds::Nothing},
    {"contours", "IN.tvd OUT.tvd --interval M [--half] [--quarter] [--thick] [--single H]", &ContoursVerb},
    {"view3d", "IN.tvd OUT.bmp [--turn N] [--h X]", &View3DVerb},
    {"section", "IN.tvd OUT.tvd --points 1,2,3 [--axis N] [--hscale 1000] [--vscale 200] [--datum 0] [--project] [--at X,Y]", &SectionVerb},
    // Rasters.
    {"fit", "PAIRS.txt [--ref X,Y]", &FitVerb},
    {"calibrate", "IN.tvd OUT.tvd --pairs PAIRS.txt --type helmert|affine|piecewise [--safe]", &CalibrateVerb},
    {"add-raster", "IN.tvd IMAGE X Y WYS SZER OUT.tvd", &AddRasterVerb},
    {"raster-op", "IN.tvd OUT.tvd OP", &RasterOpVerb},
    {"vectorize", "IN.tvd OUT.tvd [--fragment MINX,MINY,MAXX,MAXY] [--set NAME=VALUE ...]", &VectorizeVerb},
    // Macros.
    {"send-macro", "[--server NAME] LINE...", &SendMacroVerb, TNeeds::Core},
};
// clang-format on

// What the usage lines leave out.
const char* const Notes =
    "\n"
    "triangulate reads 'x y z' a line and writes 'i j k' a line.\n"
    "contours builds the model of the map's free points (those of height 0 skipped).\n"
    "view3d draws that model in 3-D on 1000 x 800 pixels.\n"
    "raster-op works on the raster an image operation takes; OP is one of\n"
    "  rotate90 rotate180 rotate270 rotate=A flip-h flip-v negative sharpen\n"
    "  smooth brightness=P contrast+ contrast- edges emboss gamma=G gray\n"
    "  crop=MINX,MINY,MAXX,MAXY circle=MINX,MINY,MAXX,MAXY\n"
    "  erase=MINX,MINY,MAXX,MAXY crop-line (to the first closed line)\n"
    "  merge format=N (0 mono .. 5 true colour) resize=W,H[,FILTER]\n"
    "fit prints 'helmert' and 'affine' records (reals %.17g) and then the\n"
    "residual lines of each fit; PAIRS.txt holds 'xp yp xw yw [x]' a line.\n"
    "calibrate moves the map's first raster.\n"
    "vectorize traces the raster \"Wektoryzuj całość\" takes (or a fragment) with\n"
    "the Router library beside the tool and prints 'lines N'; NAME is a control\n"
    "of the options dialog (DevFactor, MaxGapSize, ShortLinesCB, PerpVal, ...).\n"
    "render --mono writes a two-colour picture.\n"
    "\n"
    "dump --objects adds, one record a line (UTF-8; reals with 17 significant\n"
    "digits, %.17g; texts in double quotes with \\\\, \\\" and \\xHH escaped;\n"
    "colours as signed 32-bit integers; fields name=value):\n"
    "  layer number name colour linecode width sublayer visible frozen\n"
    "        hidebackground font\n"
    "  block name description x y type entities, then its entities as\n"
    "        object lines indented by four spaces\n"
    "  symboltype code name rotate width desc\n"
    "  linetype code name desc\n"
    "  object INDEX type=TAG class layer colour group id time x y, then by class:\n"
    "    T_Line        linecode width height name typ brushcolour brushstyle\n"
    "                  vertices=N, then N lines 'vertex I x y' (relative to\n"
    "                  the object's x y)\n"
    "    T_Symbol      number code angle rescalex rescaley height zerokata\n"
    "    T_Text        text font angle hidebackground horizjust vertjust xo yo\n"
    "                  masterid attrvisible attrname\n"
    "    T_Memo        font angle hidebackground horizjust txtjust typlinii xo yo\n"
    "                  lines=N, then N lines 'line I \"text\"'\n"
    "    T_Free_Point  number code height dx dy\n"
    "    T_BitMap      wys szer typ status width height bits pixels (FNV-1a\n"
    "                  64 of the stored pixel values) palette (FNV-1a 64)\n"
    "    T_Ole         wys szer bytes hash (FNV-1a 64 of the bytes)\n"
    "    T_Rtf         wys szer bytes hash\n"
    "  font is name size colour bold italic underline strikeout charset.\n";

const TVerb* FindVerb(const char* name)
{
    for (const TVerb& v : Verbs)
        if (std::strcmp(v.Name, name) == 0)
            return &v;
    return nullptr;
}

QStringList ArgumentsAfterVerb(int argc, char** argv)
{
    QStringList args;
    for (int i = 2; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

} // namespace

int Usage()
{
    const char* lead = "usage:";
    for (const TVerb& v : Verbs) {
        std::fprintf(stderr, "%-6s tvdtool %s %s\n", lead, v.Name, v.Usage);
        lead = "";
    }
    std::fputs(Notes, stderr);
    return 2;
}

int main(int argc, char** argv)
{
    const TVerb* verb = argc >= 2 ? FindVerb(argv[1]) : nullptr;
    if (!verb)
        return Usage();
    const QString name = QString::fromLatin1(verb->Name);
    if (verb->Needs == TNeeds::Nothing)
        return verb->Run(name, ArgumentsAfterVerb(argc, argv));
    if (verb->Needs == TNeeds::Core) {
        QCoreApplication app(argc, argv);
        return verb->Run(name, app.arguments().mid(2));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(2);
    InitGlobalState();
    RegisterRasterMaker();
    InstallPrinting();
    int result = 2;
    try {
        result = verb->Run(name, args);
    } catch (const std::bad_alloc&) {
        // Nothing is freed on the way out: the memory may be in any state.
        std::fprintf(stderr, "tvdtool: out of memory\n");
        std::fflush(stderr);
        std::_Exit(3);
    }
    // A dump only reads: the map it leaves open goes with the process,
    // which returns its memory at once, instead of being taken apart
    // object by object first. Nor is the toolkit taken apart: its font
    // database, never used by a dump, would read the whole font
    // configuration only to drop it. (Under the address sanitizer the
    // process ends the usual way, so that its leak check runs.)
    if (verb->Run == &DumpVerb) {
#if !defined(__SANITIZE_ADDRESS__)
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(result);
#endif
    } else {
        FreeGlobalObjects();
    }
    return result;
}
