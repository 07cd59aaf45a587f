// tvdtool: the developer's command line for map files (tests, benchmarks,
// bug reports). Not installed.
//
//   tvdtool roundtrip IN OUT   read a map and write it again (version 50)
//   tvdtool dump IN [--objects]
//                              the map as File > Open leaves it (objects on
//                              unknown layers on layer 0, empty lines and
//                              texts dropped): version, scale, extent,
//                              layers, catalogues, object counts per type
//                              tag; with --objects every field (below)
//   tvdtool render IN OUT.png [--size WxH] [--window minx,miny,maxx,maxy]
//                              [--grid STEP,ARM] [--sheets] [--system N]
//                              the cross grid with labels (centimetres of
//                              paper), the sheet frames with their names,
//                              and the reference system in place of the
//                              map's own
//   tvdtool gen N OUT [--lines]
//                              a synthetic map of N objects mixed as on a
//                              surveyor's map (lines, polygons, filled
//                              polygons, texts, multi-line texts, free
//                              points, symbols; ten layers); --lines: N
//                              lines only
//   tvdtool print IN OUT.pdf [--dpi N] [--landscape] [--scale N]
//                 [--origin X,Y] [--rotation G] [--grid] [--grid65]
//                 [--corners] [--name] [--mono] [--page-grid --pages all|LIST]
//                 [--type vector|raster|raster-dib|pdf] [--depth 1|4|8|16]
//                 [--mirror]
//                              the print dialog's print on an A4 PDF (10 mm
//                              margins, 600 dpi unless --dpi): one page at
//                              the origin (the lower corner of the map's
//                              extent by default) at the map's scale or
//                              --scale, turned by G grads; --page-grid prints
//                              the cells of a 1000 x 700 preview showing the
//                              whole map, all of them or the cells of LIST
//                              (numbers as the dialog shows them, "3,1,12");
//                              --type raster|raster-dib|pdf prints the
//                              page as a picture of --depth 1|4|8|16 bits
//                              (1 unless given), --mirror turned left to
//                              right; pdf writes OUT.pdf as "Druk do PDF"
//   tvdtool import-dxf IN.dxf OUT.tvd [--into MAP.tvd] [--sym|--lin|--layer T.tkd]
//                     [--answers LIST]
//                              the DXF drawing imported into an empty map
//                              (or into MAP.tvd) with the recoding tables
//                              given, and written as a map whose window
//                              shows all its objects;
//                              questions take the answers of LIST (ok,
//                              cancel, abort, yes, no; comma-separated, in
//                              order), then OK and No
//   tvdtool export-dxf IN.tvd OUT.dxf [--mode N] [--sym|--lin|--layer T.tkd]
//                     [--normal-line] [--true-color] [--no-3d]
//                              the map as a DXF drawing, as File > Export
//                              writes it (mode 0 all, 1 shown, 2 the active
//                              layer), with the recode tables of symbol
//                              codes, line codes and layer names given
//   tvdtool make-seed-dgn OUT   the DGN export's seed design file
//   tvdtool export-dgn IN.tvd OUT.dgn [--origin X,Y]
//                              the map as a design file, as File > Export
//                              writes it, with the global origin given
//                              (DGN x, y; 0,0 unless given)
//   tvdtool import-dgn IN.dgn OUT.tvd
//                              the design file imported into an empty map
//                              and written as a map whose window shows it
//   tvdtool export-shp IN.tvd OUT.shp | export-swing IN.tvd OUT | export-swde IN.tvd OUT
//                              the map's lines as a shapefile, or the map as
//                              a SWING or SWDE file, as File > Export writes
//                              them
//   tvdtool import-shp IN.shp OUT.tvd | import-swde IN OUT.tvd [--sym|--lin T.tkd]
//                              the shapefile's lines or the SWDE file read
//                              into an empty map (SWDE codes through the
//                              recode tables given) and written as a map
//                              whose window shows all its objects
//   tvdtool import-geomap|import-tango IN OUT.tvd [--into MAP.tvd]
//                     [--sym|--lin|--layer T.tkd] [--answers LIST]
//   tvdtool export-geomap|export-tango IN.tvd OUT [--sym|--lin|--layer T.tkd]
//                              the GEO-MAP and TANGO exchange, as import-dxf
//                              and export-dxf (the export writes everything)
//   tvdtool export-ewmapa IN.tvd OUT [--layers | --line-layer L --text-layer T]
//                     [--sym|--lin|--layer T.tkd]
//                              the map as an EWMAPA drawing (export type 2)
//                              with layer definitions (and OUT's ".wrs"
//                              layer list) or under the two layers given
//                              (LINIE and TEKSTY unless given)
//   tvdtool export-ewmapa-parcels IN.tvd OUT [--parcel-prefix P]
//                     [--point-prefix Q] [--parcels N1,N2|all]
//                              the numbered lines (all of them in list
//                              order, or those named, in that order) as an
//                              EWMAPA parcel file
//   tvdtool import-ewmapa|import-ewmapa-points|import-ewmapa-parcels|
//           import-p89|import-text-points [--template nxyhk]|
//           import-ewa --points DIR  IN OUT.tvd [--into MAP.tvd]
//                     [--sym|--lin|--layer T.tkd] [--answers LIST]
//                              the EWMAPA drawing, point and parcel files
//                              and the point files, as import-dxf (EWA
//                              numbers through DIR's POINTS.DB)
//   tvdtool points-to-symbols IN.tvd OUT.tvd [--code C | --by-code]
//                     [--desc numer|wysokosc|xy|kod|opis=TEXT] [--leader] [--range R]
//                              symbols (of code C, or of each point's own
//                              code) and descriptions on the shown free
//                              points (those of --range R in map order, else
//                              all), as "Zmiana na symbole" makes them;
//                              numbers written with '.'
//   tvdtool sheet TABLE.DB OUT.png
//                              every symbol of a symbol table on one sheet,
//                              ten to a row in cells of 96 pixels, at four
//                              times the size of the map at 96 pixels per
//                              inch, each in black over its code in grey
//   tvdtool send-macro [--server NAME] LINE...
//                              sends the lines as one macro to the running
//                              tvdview (or the service NAME), prints its
//                              answer and ends with 0 for "OK", else 1
//
// Messages of the reader and writer go to standard error; a map whose
// object records could not all be read says how many there, and the tool
// goes on. Running out of memory ends the tool with a message and code 3.
#include "geodesy/tin/Contours.h"
#include "geodesy/tin/TerrainModel.h"
#include "geodesy/tin/Trian.h"
#include "geodesy/tin/View3D.h"
#include "document/Globals.h"
#include "document/ParadoxTable.h"
#include "document/Storage.h"
#include "document/TBlocks.h"
#include "document/TextFile.h"
#include "document/Tfreept.h"
#include "document/Tlayer.h"
#include "document/Tline.h"
#include "document/Tltlist.h"
#include "document/Tmemo.h"
#include "document/Tnode.h"
#include "document/Tobjlist.h"
#include "document/Tole.h"
#include "document/Trtf.h"
#include "document/Tstlist.h"
#include "formats/dgn/DgnExport.h"
#include "formats/dgn/DgnImport.h"
#include "formats/dgn/DgnWriter.h"
#include "document/Tsymbol.h"
#include "document/Ttext.h"
#include "print/PrintPage.h"
#include "print/PrintPreview.h"
#include "print/Printbmp.h"
#include "print/Printer.h"
#include "print/MapBitmap.h"
#include "print/RasterPrint.h"
#include "raster/Bitmap.h"
#include "raster/RasterOps.h"
#include "raster/TBmap.h"
#include "raster/calib/Calibrate.h"
#include "document/render/Canvas.h"
#include "document/render/Hersh.h"
#include "document/render/SymbolDef.h"
#include "document/render/View.h"
#include "formats/dxf/DxfWriter.h"
#include "formats/dxf/DxfReader.h"
#include "formats/attributes/Attributes.h"
#include "formats/geomap/GeoMapReader.h"
#include "formats/geomap/GeoMapWriter.h"
#include "formats/tango/TangoReader.h"
#include "formats/tango/TangoWriter.h"
#include "formats/recode/RecodeTable.h"
#include "formats/shp/ShpReader.h"
#include "formats/shp/ShpWriter.h"
#include "formats/swde/SwdeReader.h"
#include "formats/swde/SwdeWriter.h"
#include "formats/swing/SwingWriter.h"
// The EWMAPA and point-file verbs.
#include "formats/ewmapa/EwmapaParcelWriter.h"
#include "formats/ewmapa/EwmapaPointReader.h"
#include "formats/ewmapa/EwmapaReader.h"
#include "formats/ewmapa/EwmapaWriter.h"
#include "formats/pointfiles/EwaReader.h"
#include "formats/pointfiles/P89Reader.h"
#include "formats/pointfiles/TextPointReader.h"
#include "geodesy/points/PointsToSymbols.h"
#include "geodesy/sections/CrossSection.h"
#include "geodesy/sections/SectionRows.h"
#include "geodesy/sheets/SheetFrame.h"
#include "platform/AtomicFile.h"
#include "platform/UserPrompt.h"
#include "document/Tabelka.h"
#include "platform/IniFile.h"
// The point exports.
#include "document/PointTable.h"
#include "geodesy/points/PointChooser.h"
#include "geodesy/points/PointExport.h"
#include "geodesy/points/ZentrixTable.h"
#include "platform/DecimalSeparator.h"
#include "raster/edit/ImageConvert.h"
#include "raster/edit/RasterEdit.h"
#include "raster/edit/WorldFile.h"
#include "support/MacroClient.h"
#include "support/SyntheticMap.h"
#include "raster/vectorize/RouterLibrary.h"
#include "raster/vectorize/Vectorize.h"

#include <cstring>
#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <cmath>
#include <climits>
#include <functional>
#include <memory>
#include <new>
#include <vector>
#include <utility>

namespace {

// Verbs return this value directly, so a mistyped command line ends with 2 while a job that failed
// ends with 1. The whole text is the format string of fprintf, so a percent sign in it must be
// doubled, as in %%.17g.
int Usage()
{
    std::fprintf(stderr,
                 "usage: tvdtool roundtrip IN OUT\n"
                 "       tvdtool triangulate POINTS.txt TRIANGLES.txt   (x y z a line; i j k a line)\n"
                 "       tvdtool contours IN.tvd OUT.tvd --interval M [--half] [--quarter] [--thick]\n"
                 "                        [--single H]   (model from the free points, H=0 skipped)\n"
                 "       tvdtool view3d IN.tvd OUT.bmp [--turn N] [--h X]   (the model in 3-D, 1000x800)\n"
                 "       tvdtool dump IN [--objects]\n"
                 "       tvdtool render IN OUT.png [--size WxH] [--window minx,miny,maxx,maxy]\n"
                 "                      [--grid STEP,ARM] [--sheets] [--system N]\n"
                 "       tvdtool gen N OUT [--lines]\n"
                 "       tvdtool print IN OUT.pdf [--dpi N] [--landscape] [--scale N] [--origin X,Y]\n"
                 "                      [--rotation G] [--grid] [--grid65] [--corners] [--name] [--mono]\n"
                 "                      [--page-grid --pages all|LIST] [--type vector|raster|raster-dib|pdf]\n"
                 "                      [--depth 1|4|8|16] [--mirror]\n"
                 "       tvdtool import-dxf IN.dxf OUT.tvd [--into MAP.tvd] [--sym|--lin|--layer T.tkd]\n"
                 "                          [--answers LIST]\n"
                 "       tvdtool export-shp|export-swing|export-swde IN.tvd OUT\n"
                 "       tvdtool import-shp IN.shp OUT.tvd\n"
                 "       tvdtool import-swde IN OUT.tvd [--sym|--lin T.tkd]\n"
                 "       tvdtool make-seed-dgn OUT\n"
                 "       tvdtool export-dgn IN.tvd OUT.dgn [--origin X,Y]\n"
                 "       tvdtool import-dgn IN.dgn OUT.tvd\n"
                 "       tvdtool import-geomap|import-tango IN OUT.tvd [--into MAP.tvd]\n"
                 "                          [--sym|--lin|--layer T.tkd] [--answers LIST]\n"
                 "       tvdtool export-geomap|export-tango IN.tvd OUT [--sym|--lin|--layer T.tkd]\n"
                 "       tvdtool export-ewmapa IN.tvd OUT [--layers | --line-layer L --text-layer T]\n"
                 "                          [--sym|--lin|--layer T.tkd]\n"
                 "       tvdtool export-ewmapa-parcels IN.tvd OUT [--parcel-prefix P] [--point-prefix Q]\n"
                 "                          [--parcels N1,N2|all]\n"
                 "       tvdtool import-ewmapa|import-ewmapa-points|import-ewmapa-parcels|import-p89 IN OUT.tvd\n"
                 "                          [--into MAP.tvd] [--sym|--lin|--layer T.tkd] [--answers LIST]\n"
                 "       tvdtool import-text-points IN OUT.tvd [--template nxyhk] [options of import-p89]\n"
                 "       tvdtool import-ewa IN OUT.tvd --points DIR [options of import-p89]\n"
                 "       tvdtool sheet TABLE.DB OUT.png\n"
                 "       tvdtool send-macro [--server NAME] LINE...\n"
                 "       tvdtool export-dxf IN.tvd OUT.dxf [--mode N] [--sym|--lin|--layer T.tkd]\n"
                 "                          [--normal-line] [--true-color] [--no-3d]\n"
                 "       tvdtool export-points IN.tvd OUT.txt [--range R] [--pattern P] [--code K]\n"
                 "                          [--fmt F --ctrl C]\n"
                 "       tvdtool export-zentrix IN.tvd DIR\n"
                 "       tvdtool section IN.tvd OUT.tvd --points 1,2,3 [--axis N] [--hscale 1000]\n"
                 "                          [--vscale 200] [--datum 0] [--project] [--at X,Y]\n"
                 "       tvdtool sheet-frame IN.tvd GODLO OUT.tvd [--system N]\n"
                 "       tvdtool points-to-symbols IN.tvd OUT.tvd [--code C | --by-code]\n"
                 "                          [--desc numer|wysokosc|xy|kod|opis=TEXT] [--leader] [--range R]\n"
                 "       tvdtool fit PAIRS.txt [--ref X,Y]\n"
                 "       tvdtool calibrate IN.tvd OUT.tvd --pairs PAIRS.txt --type helmert|affine|piecewise [--safe]\n"
                 "       tvdtool add-raster IN.tvd IMAGE X Y WYS SZER OUT.tvd\n"
                 "       tvdtool export-bmp IN.tvd OUT.bmp [--raster N]\n"
                 "       tvdtool raster-op IN.tvd OUT.tvd OP   (on the raster an image operation takes)\n"
                 "               OP: rotate90 rotate180 rotate270 rotate=A flip-h flip-v negative sharpen\n"
                 "                   smooth brightness=P contrast+ contrast- edges emboss gamma=G gray\n"
                 "                   crop=MINX,MINY,MAXX,MAXY circle=MINX,MINY,MAXX,MAXY\n"
                 "                   erase=MINX,MINY,MAXX,MAXY crop-line (to the first closed line)\n"
                 "                   merge format=N (0 mono .. 5 true colour) resize=W,H[,FILTER]\n"
                 "       tvdtool vectorize IN.tvd OUT.tvd [--fragment MINX,MINY,MAXX,MAXY]\n"
                 "                          [--set NAME=VALUE ...]\n"
                 "       tvdtool draw-table TABLE.tvb IN.tvd X Y OUT.tvd\n"
                 "\n"
                 "fit prints 'helmert' and 'affine' records (reals %%.17g) and then the\n"
                 "residual lines of each fit; PAIRS.txt holds 'xp yp xw yw [x]' a line.\n"
                 "calibrate moves the map's first raster.\n"
                 "vectorize traces the raster \"Wektoryzuj całość\" takes (or a fragment) with\n"
                 "the Router library beside the tool and prints 'lines N'; NAME is a control\n"
                 "of the options dialog (DevFactor, MaxGapSize, ShortLinesCB, PerpVal, ...).\n"
                 "render --mono writes a two-colour picture.\n"
                 "\n"
                 "dump --objects adds, one record a line (UTF-8; reals with 17 significant\n"
                 "digits, %%.17g; texts in double quotes with \\\\, \\\" and \\xHH escaped;\n"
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
                 "  font is name size colour bold italic underline strikeout charset.\n");
    return 2;
}

// Writes the open map without the backups and settings entry of a save.
bool WriteMap(const QString& path)
{
    AtomicFile file(path);
    if (!file.Open()) {
        std::fprintf(stderr, "tvdtool: %s\n", qPrintable(file.ErrorString()));
        return false;
    }
    MapWriteVersion = MapFileVersion;
    bool ok = false;
    {
        // The text writer has a block of its own so that it is gone before Commit or Discard deals
        // with the device it writes to. The flush inside the block makes a late write error count
        // in ok.
        TTextFile F(file.Device(), 1 << 18);
        ok = WriteMapSections(F, 1, 1, 1) && F.Flush();
    }
    // Commit is tried only when the sections were written and flushed; the || skips it otherwise.
    // Either kind of failure ends in Discard, so a half-written map is not committed to path.
    if (!ok || !file.Commit()) {
        file.Discard();
        // The sections can fail without the file having an error of its own, and then no empty
        // message is printed.
        if (!file.ErrorString().isEmpty())
            std::fprintf(stderr, "tvdtool: %s\n", qPrintable(file.ErrorString()));
        return false;
    }
    return true;
}

// Four decimals for the short part of the dump, which people read: 0.1 gives 0.1000. The records
// of --objects go through Full instead, where no digit may be lost.
QString Real(double v)
{
    return QString::asprintf("%.4f", v);
}

// ---------------------------------------------------------------- dump

// Lines of the dump go out one by one: the dump of a large map is never
// held whole.
struct DumpOut {
    // Adds the line feed itself, so callers pass a line without one. The text goes out as UTF-8
    // whatever the locale is.
    DumpOut& operator<<(const QString& line)
    {
        QByteArray bytes = line.toUtf8();
        bytes += '\n';
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
        return *this;
    }
    // An empty list writes nothing, which lets DumpObject pass its extra lines without asking
    // whether there are some.
    DumpOut& operator<<(const QStringList& lines)
    {
        for (const QString& line : lines)
            *this << line;
        return *this;
    }
};

// Seventeen significant digits are enough to read the same double back, so two dumps differ
// wherever the values do. The price is a longer text: 0.1 prints as 0.10000000000000001.
QString Full(double v)
{
    return QString::asprintf("%.17g", v);
}

// Keeps a record on one line and its end of text findable. A quote or backslash gets a backslash
// before it, and control characters become \x with two hex digits, so a line feed prints as \x0a.
// Letters outside ASCII stay as they are.
QString Quoted(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\') + c;
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

QString Flag(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

// Shared by layers, texts and memos so that their font fields look the same. The colour goes
// through qint32, so a value with its top bit set prints as a negative number.
QString FontFields(const TFont& f)
{
    return QStringLiteral("font=%1 size=%2 fontcolour=%3 bold=%4 italic=%5 underline=%6 strikeout=%7 charset=%8")
        .arg(Quoted(f.Name))
        .arg(f.Size)
        .arg(qint32(f.Color))
        .arg(Flag(f.Bold), Flag(f.Italic), Flag(f.Underline), Flag(f.StrikeOut))
        .arg(f.Charset);
}

// The state stays in h between calls of Add, so data fed in pieces gives the same result as data
// fed at once. A byte is mixed in before the multiplication, which makes the order of bytes count.
// Text pads with zeros to 16 digits, so the hashes have one width.
struct Fnv {
    quint64 h = 1469598103934665603ull;
    void Add(const void* data, std::size_t n)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 1099511628211ull;
        }
    }
    QString Text() const { return QString::number(h, 16).rightJustified(16, QLatin1Char('0')); }
};

// The size stands beside the hash so that a changed length shows at a glance. Empty data gives
// bytes=0 and the starting value of h.
QString BytesFields(const QByteArray& bytes)
{
    Fnv f;
    f.Add(bytes.constData(), std::size_t(bytes.size()));
    return QStringLiteral("bytes=%1 hash=%2").arg(bytes.size()).arg(f.Text());
}

// Builds the record in two parts: line holds the common fields and then those of the class, extra
// holds the vertex or verse lines that must follow it. The first cast that succeeds decides the
// class. An object that fits none of them is still written, with its type tag but without a class
// field.
void DumpObject(const T_Node* node, long long index, const QString& indent, DumpOut& out)
{
    QString line = indent
        + QStringLiteral("object %1 type=%2 layer=%3 colour=%4 group=%5 id=%6 time=%7 x=%8 y=%9")
              .arg(index)
              .arg(node->TypeTag())
              .arg(node->LayerNumber)
              .arg(qint32(node->PColor))
              .arg(node->GroupIndex)
              .arg(node->NodeID)
              .arg(Full(node->NodeTime), Full(node->X), Full(node->Y));
    QStringList extra;
    if (const auto* l = dynamic_cast<const T_Line*>(node)) {
        line += QStringLiteral(" class=T_Line linecode=%1 width=%2 height=%3 name=%4 typ=%5 brushcolour=%6 "
                               "brushstyle=%7 vertices=%8")
                    .arg(l->LineCode)
                    .arg(Full(l->Width), Full(double(l->ContourHeight)), Quoted(l->Name))
                    .arg(int(l->Typ))
                    .arg(qint32(l->BrushColor))
                    .arg(l->BrushStyle)
                    .arg(l->Count());
        int i = 0;
        for (const T_Line_Point& p : l->Vertices())
            extra << indent + QStringLiteral("  vertex %1 %2 %3").arg(i++).arg(Full(p.x), Full(p.y));
    } else if (const auto* s = dynamic_cast<const T_Symbol*>(node)) {
        line += QStringLiteral(" class=T_Symbol number=%1 code=%2 angle=%3 rescalex=%4 rescaley=%5 height=%6 "
                               "zerokata=%7")
                    .arg(Quoted(s->Number), Quoted(s->Code), Full(s->Angle), Full(s->ReScaleX), Full(s->ReScaleY),
                         Full(s->Height))
                    .arg(s->ZeroKata);
    } else if (const auto* t = dynamic_cast<const T_Text*>(node)) {
        line += QStringLiteral(" class=T_Text text=%1 %2 angle=%3 hidebackground=%4 horizjust=%5 vertjust=%6 "
                               "xo=%7 yo=%8 masterid=%9")
                    .arg(Quoted(t->Text), FontFields(t->Font), Full(t->Angle), Full(t->HideBackground))
                    .arg(int(t->HorizJust))
                    .arg(int(t->VertJust))
                    .arg(Full(t->xo), Full(t->yo))
                    .arg(t->MasterID);
        line += QStringLiteral(" attrvisible=%1 attrname=%2").arg(int(t->AttrVisible)).arg(Quoted(t->AttrName));
    } else if (const auto* m = dynamic_cast<const T_Memo*>(node)) {
        line += QStringLiteral(" class=T_Memo %1 angle=%2 hidebackground=%3 horizjust=%4 txtjust=%5 typlinii=%6 "
                               "xo=%7 yo=%8 lines=%9")
                    .arg(FontFields(m->Font), Full(m->Angle), Full(m->HideBackground))
                    .arg(m->HorizJust)
                    .arg(m->TxtJust)
                    .arg(m->TypLinii)
                    .arg(Full(m->xo), Full(m->yo))
                    .arg(m->VerseList.size());
        int i = 0;
        for (const QString& verse : m->VerseList)
            extra << indent + QStringLiteral("  line %1 %2").arg(i++).arg(Quoted(verse));
    } else if (const auto* f = dynamic_cast<const T_Free_Point*>(node)) {
        line += QStringLiteral(" class=T_Free_Point number=%1 code=%2 height=%3 dx=%4 dy=%5")
                    .arg(Quoted(f->Number), Quoted(f->Code), Full(f->Height))
                    .arg(f->dx)
                    .arg(f->dy);
    } else if (const auto* b = dynamic_cast<const T_BitMap*>(node)) {
        line += QStringLiteral(" class=T_BitMap wys=%1 szer=%2 typ=%3 status=%4")
                    .arg(Full(b->Wys), Full(b->Szer))
                    .arg(b->Typ)
                    .arg(b->Status);
        const TBitmap* bits = b->Bitmap();
        // An object may have no picture, or an empty one. Both give zero sizes, and the two hashes
        // are left out.
        if (bits && !bits->Empty()) {
            Fnv pixels, palette;
            for (int row = 0; row < bits->Height(); ++row) {
                for (int col = 0; col < bits->Width(); ++col) {
                    // The stored value is hashed, not the colour it stands for, so a picture with
                    // changed colour entries keeps its pixel hash and differs in the palette hash.
                    // Going through RawPixel by row and column keeps padding bytes out of the
                    // result.
                    const std::uint32_t v = bits->RawPixel(col, row);
                    pixels.Add(&v, sizeof v);
                }
            }
            for (const QRgb c : bits->Palette())
                palette.Add(&c, sizeof c);
            line += QStringLiteral(" width=%1 height=%2 bits=%3 pixels=%4 palette=%5")
                        .arg(bits->Width())
                        .arg(bits->Height())
                        .arg(bits->BitsPerPixel())
                        .arg(pixels.Text(), palette.Text());
        } else {
            line += QStringLiteral(" width=0 height=0 bits=0");
        }
    } else if (const auto* o = dynamic_cast<const T_Ole*>(node)) {
        line += QStringLiteral(" class=T_Ole wys=%1 szer=%2 ").arg(Full(o->Wys), Full(o->Szer));
        // An object without data says bytes=none, which keeps it apart from one whose data is
        // empty and says bytes=0.
        line += o->Ole() ? BytesFields(o->Ole()->Bytes) : QStringLiteral("bytes=none");
    } else if (const auto* r = dynamic_cast<const T_Rtf*>(node)) {
        line += QStringLiteral(" class=T_Rtf wys=%1 szer=%2 ").arg(Full(r->Wys), Full(r->Szer));
        line += BytesFields(r->Rtf().RtfText());
    }
    // The object's own line must come before its extra lines, as a reader of the dump learns from
    // it how many follow.
    out << line;
    out << extra;
}

// Writes layers, blocks, symbol types, line types and then the map's objects, each group in list
// order. Entities of a block go through the same DumpObject, indented, and are numbered from 0
// again in each block, so an index is unique only within its list.
void DumpObjects(DumpOut& out)
{
    for (const T_Layer* l : *MapLayers) {
        out << QStringLiteral("layer number=%1 name=%2 colour=%3 linecode=%4 width=%5 sublayer=%6 visible=%7 "
                              "frozen=%8 hidebackground=%9")
                       .arg(l->Number)
                       .arg(Quoted(l->Name))
                       .arg(qint32(l->Color))
                       .arg(l->LineCode)
                       .arg(Full(l->Width))
                       .arg(l->SubLayer)
                       .arg(Flag(l->Showed()), Flag(l->Freezed), Flag(l->HideBackground))
                + QLatin1Char(' ') + FontFields(l->LayerFont);
    }
    for (const T_Block* b : *MapBlocks) {
        out << QStringLiteral("block name=%1 description=%2 x=%3 y=%4 type=%5 entities=%6")
                   .arg(Quoted(b->Name), Quoted(b->Description), Full(b->xs), Full(b->ys))
                   .arg(b->BlockType)
                   .arg(b->Entities.size());
        long long i = 0;
        for (const T_Node* e : b->Entities)
            DumpObject(e, i++, QStringLiteral("    "), out);
    }
    for (const T_Symbol_Type* t : *SymbolTypes) {
        out << QStringLiteral("symboltype code=%1 name=%2 rotate=%3 width=%4 desc=%5")
                   .arg(Quoted(t->Code), Quoted(t->Name), Flag(t->Rotate), Full(t->Width), Quoted(t->Desc));
    }
    for (const T_Line_Type* t : *LineTypes)
        out << QStringLiteral("linetype code=%1 name=%2 desc=%3").arg(t->Code).arg(Quoted(t->Name), Quoted(t->Desc));
    long long i = 0;
    for (const T_Node* node : *MapObjects)
        DumpObject(node, i++, QString(), out);
}

// ---------------------------------------------------------------- calibration

QString Full17(double v)
{
    return QString::asprintf("%.17g", v);
}

// Computes both transformations from a file of point pairs and prints them with their residuals.
// No map is loaded or changed. Without --ref the reference point handed to the fit is 0,0, whereas
// calibrate hands over the raster's own position.
int FitVerb(const QStringList& args)
{
    if (args.size() != 1 && !(args.size() == 3 && args[1] == QLatin1String("--ref")))
        return Usage();
    double ref[2] = {0, 0};
    if (args.size() == 3) {
        const QStringList v = args[2].split(QLatin1Char(','));
        // Both flags stay false unless there are exactly two parts, so "5" and "1,2,3" are turned
        // down in the same way as a part that is no number.
        bool ok1 = false, ok2 = false;
        if (v.size() == 2) {
            ref[0] = v[0].toDouble(&ok1);
            ref[1] = v[1].toDouble(&ok2);
        }
        if (!ok1 || !ok2)
            return Usage();
    }
    TransformTab tab;
    int count = 0;
    QString error;
    if (!ReadCalibPairs(args[0], tab, count, error)) {
        std::fprintf(stderr, "tvdtool: %s\n", qPrintable(error));
        return 1;
    }
    TTransformRec r;
    if (!FitTransformation(tab, count, r, ref[0], ref[1])) {
        std::fprintf(stderr, "tvdtool: Transformacja niewykonalna\n");
        return 1;
    }
    DumpOut out;
    // The first call fills %1 to %9 with nine values, and the second fills the two markers left,
    // %10 and %11. A new field has to be put into the right group, or the values after it shift.
    out << QStringLiteral("helmert fi0=%1 q0=%2 u=%3 v=%4 xp=%5 yp=%6 xt=%7 yt=%8 dx0=%9 dy0=%10 mhelm=%11")
               .arg(Full17(r.fi0), Full17(r.q0), Full17(r.u), Full17(r.v), Full17(r.xp), Full17(r.yp), Full17(r.xt),
                    Full17(r.yt), Full17(r.dx0))
               .arg(Full17(r.dy0), Full17(r.mhelm));
    out << QStringLiteral("affine a0=%1 a1=%2 a2=%3 b0=%4 b1=%5 b2=%6 dxa=%7 dya=%8 maffin=%9")
               .arg(Full17(r.a0), Full17(r.a1), Full17(r.a2), Full17(r.b0), Full17(r.b1), Full17(r.b2), Full17(r.dxa),
                    Full17(r.dya), Full17(r.maffin));
    for (const bool helmert : {true, false}) {
        out << QString::fromLatin1(helmert ? "residuals helmert" : "residuals affine");
        // The residuals go into the table itself, and the next round fills the same table for the
        // other transformation. The lines of one round must therefore be printed before the next
        // begins.
        FillResiduals(tab, count, r, helmert);
        for (int i = 0; i < count; ++i)
            out << CalibListLine(i, tab[std::size_t(i)]);
    }
    return 0;
}

// Takes the first raster in list order, shown or not, and gives null when the map has none. The
// pointer belongs to the map, so it must not be deleted by the caller.
T_BitMap* FirstRaster()
{
    for (T_Node* node : *MapObjects)
        if (auto* b = dynamic_cast<T_BitMap*>(node))
            return b;
    return nullptr;
}

// The cheap checks come first: options, then the pairs, then the map and its raster. OUT is
// written only after the fit and the change of the raster have both worked, so a failed
// calibration leaves no output map.
int CalibrateVerb(QStringList args)
{
    if (args.size() < 2)
        return Usage();
    const QString in = args.takeFirst(), outName = args.takeFirst();
    QString pairs, type;
    bool safe = false;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--pairs") && !args.isEmpty())
            pairs = args.takeFirst();
        else if (a == QLatin1String("--type") && !args.isEmpty())
            type = args.takeFirst();
        else if (a == QLatin1String("--safe"))
            safe = true;
        else
            return Usage();
    }
    // A missing type and a misspelt one both become -1, so the single check below turns them down
    // together with missing --pairs.
    const TCalibType kind = type == QLatin1String("helmert") ? ctHelmert
                            : type == QLatin1String("affine") ? ctAffine
                            : type == QLatin1String("piecewise") ? ctPiecewise
                                                                 : TCalibType(-1);
    if (pairs.isEmpty() || int(kind) < 0)
        return Usage();
    TransformTab tab;
    int count = 0;
    QString error;
    if (!ReadCalibPairs(pairs, tab, count, error)) {
        std::fprintf(stderr, "tvdtool: %s\n", qPrintable(error));
        return 1;
    }
    if (!LoadMapFile(in))
        return 1;
    T_BitMap* raster = FirstRaster();
    if (!raster) {
        std::fprintf(stderr, "tvdtool: the map has no raster\n");
        return 1;
    }
    TTransformRec r;
    // The raster's position is the reference point of the fit, so the result is made for this
    // raster and is not what fit prints for the same pairs without --ref.
    if (!FitTransformation(tab, count, r, raster->X, raster->Y)) {
        std::fprintf(stderr, "tvdtool: Transformacja niewykonalna\n");
        return 1;
    }
    if (!ApplyCalibration(*raster, r, kind, safe, tab, count)) {
        std::fprintf(stderr, "tvdtool: the raster's picture could not be made\n");
        return 1;
    }
    return WriteMap(outName) ? 0 : 1;
}

// Seven words are needed, in the order IN, IMAGE, X, Y, WYS, SZER, OUT. The four numbers are
// args[2] to args[5] and go into v in that order, which is also the order the T_BitMap constructor
// gets them.
int AddRasterVerb(const QStringList& args)
{
    if (args.size() != 7)
        return Usage();
    double v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = args[2 + i].toDouble(&ok);
        if (!ok)
            return Usage();
    }
    if (!LoadMapFile(args[0]))
        return 1;
    auto* picture = new TBitmap;
    // The bitmap's own loader is tried first, and Qt's image reader only when that fails. When
    // both fail the picture has no owner yet, so it is deleted here; on success it is handed to
    // the new T_BitMap and must not be deleted.
    if (!picture->LoadFromFile(args[1]) && !picture->FromQImage(QImage(args[1]))) {
        delete picture;
        std::fprintf(stderr, "tvdtool: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    MapObjects->Add(new T_BitMap(v[0], v[1], v[2], v[3], picture, ActiveLayer, 0xffffff));
    return WriteMap(args[6]) ? 0 : 1;
}

// The picture of the map's N-th raster (1 = the first in list order) as a
// BMP with its world files, as the bitmap dialog's save button writes them.
int ExportBmpVerb(const QStringList& args)
{
    // Without --raster the first raster is meant. Any other number of words, or a number below 1,
    // gives the usage text before the map is read.
    int number = 1;
    if (args.size() == 4 && args[2] == QLatin1String("--raster")) {
        bool ok = false;
        number = args[3].toInt(&ok);
        if (!ok || number < 1)
            return Usage();
    } else if (args.size() != 2) {
        return Usage();
    }
    if (!LoadMapFile(args[0]))
        return 1;
    T_BitMap* raster = nullptr;
    // The counter goes down only on rasters, because the && looks at the type tag first. With
    // number 2 the first raster makes it 1 and the second makes it 0, which ends the search. A
    // number beyond the last raster leaves the pointer null.
    for (T_Node* node : *MapObjects)
        if (node->TypeTag() == otBitMap && --number == 0) {
            raster = static_cast<T_BitMap*>(node);
            break;
        }
    if (!raster) {
        std::fprintf(stderr, "tvdtool: no such raster in %s\n", qPrintable(args[0]));
        return 1;
    }
    // Receives the name of the file that could not be written. More than one file is involved, so
    // args[1] alone would not tell which.
    QString failed;
    if (!SaveRasterBmp(*raster, BmpFileName(args[1]), &failed)) {
        std::fprintf(stderr, "tvdtool: cannot write %s\n", qPrintable(failed));
        return 1;
    }
    return 0;
}

// The operations of raster-op: one row each; a name ending in '=' takes
// the value written after it.
struct TRasterOpVerb {
    const char* Name;
    // Returns false when the operation gave no result, which RasterOpVerb turns into exit code 1.
    // Rows whose name has no '=' ignore Value and use the number fixed in the table.
    std::function<bool(double Value)> Run;
};

// The table is built on the first call and lives until the program ends, so the pointer that
// RasterOpVerb keeps to a row stays valid. To add an operation, add a row; a name that ends in '='
// makes the caller read a number after it.
const std::vector<TRasterOpVerb>& RasterOpVerbs()
{
    static const std::vector<TRasterOpVerb> verbs = [] {
        // The inner functions copy Op and Fixed, since they are called long after this helper has
        // returned. Capturing by reference would leave them with dead variables.
        const auto op = [](TImageOp Op, double Fixed = 0) {
            return [Op, Fixed](double) { return ApplyImageOp(Op, Fixed) != nullptr; };
        };
        const auto typed = [](TImageOp Op) { return [Op](double Value) { return ApplyImageOp(Op, Value) != nullptr; }; };
        return std::vector<TRasterOpVerb>{
            {"rotate90", op(TImageOp::Rotate, 90)},
            {"rotate180", op(TImageOp::Rotate, 180)},
            {"rotate270", op(TImageOp::Rotate, 270)},
            {"rotate=", typed(TImageOp::Rotate)},
            {"flip-h", op(TImageOp::FlipHorizontal)},
            {"flip-v", op(TImageOp::FlipVertical)},
            {"negative", op(TImageOp::Negative)},
            {"sharpen", op(TImageOp::Sharpen)},
            {"smooth", op(TImageOp::Smooth)},
            {"brightness=", typed(TImageOp::Brightness)},
            {"contrast+", op(TImageOp::Contrast, 1)},
            {"contrast-", op(TImageOp::Contrast, -1)},
            {"edges", op(TImageOp::EdgeDetection)},
            {"emboss", op(TImageOp::Emboss)},
            {"gamma=", typed(TImageOp::Gamma)},
            {"gray", op(TImageOp::Grey)},
        };
    }();
    return verbs;
}

// The raster editing operations of raster-op: crops, erasing, merging,
// format and resolution. Rectangles are MINX,MINY,MAXX,MAXY in metres.
int RasterEditOpVerb(const QStringList& args)
{
    const QString& op = args[2];
    // The '=' stays part of the name, which tells operations with values from those without.
    // "crop=1,2,3,4" gives the name "crop=" and four numbers, while "merge" gives the name "merge"
    // and an empty list.
    const qsizetype eq = op.indexOf(QLatin1Char('='));
    const QString name = eq < 0 ? op : op.left(eq + 1);
    std::vector<double> v;
    if (eq >= 0) {
        for (const QString& part : op.mid(eq + 1).split(QLatin1Char(','))) {
            bool ok = false;
            v.push_back(part.toDouble(&ok));
            // The conversion accepts "nan" and "inf" as numbers, and NaN would slip through the
            // range checks below, since a comparison with it is false.
            if (!ok || !std::isfinite(v.back()))
                return Usage();
        }
    }
    const bool rect = name == QLatin1String("crop=") || name == QLatin1String("circle=") || name == QLatin1String("erase=");
    // Counts and ranges are checked here because the functions below index v and cast to int
    // without looking again. The limit of INT_MAX keeps the cast defined. A fraction is cut off,
    // so resize=100.9,50 asks for 100 by 50.
    if ((rect && v.size() != 4) || (name == QLatin1String("format=") && (v.size() != 1 || v[0] < 0 || v[0] > 5))
        || (name == QLatin1String("resize=") && (v.size() < 2 || v.size() > 3 || v[0] < 1 || v[1] < 1 || v[0] > INT_MAX
                                                || v[1] > INT_MAX || (v.size() == 3 && (v[2] < 0 || v[2] > 5)))))
        return Usage();
    // The operation is chosen before the map is loaded, so an unknown name gives the usage text at
    // once. The functions hold v by reference, which is fine as long as run is called inside this
    // function.
    std::function<bool()> run;
    if (name == QLatin1String("crop="))
        run = [&] { return CropRaster(v[0], v[1], v[2], v[3]) == TRasterEditResult::Changed; };
    else if (name == QLatin1String("circle="))
        run = [&] { return CropRasterCircle(v[0], v[1], v[2], v[3]) == TRasterEditResult::Changed; };
    else if (name == QLatin1String("erase="))
        run = [&] { return EraseRasterRect(v[0], v[1], v[2], v[3]) == TRasterEditResult::Changed; };
    else if (name == QLatin1String("merge"))
        run = [] { return MergeRasters() == TRasterEditResult::Changed; };
    else if (name == QLatin1String("crop-line"))
        run = [] {
            // A map file keeps no selection: the first shown closed line.
            for (T_Node* node : *MapObjects)
                if (node->Showed() && node->TypeTag() == otLine && static_cast<T_Line*>(node)->Closed()) {
                    // The selection mark is how the line is handed over, since CropRasterToLine
                    // takes no argument. The search stops at the first match so that one line
                    // alone is marked.
                    node->Selected = true;
                    break;
                }
            return CropRasterToLine() == TRasterEditResult::Changed;
        };
    else if (name == QLatin1String("format="))
        run = [&] { return ApplyRasterTransform(std::make_unique<TFormatTransform>(int(v[0]), false, false)) != nullptr; };
    else if (name == QLatin1String("resize="))
        run = [&] {
            // A third value does two things: it turns interpolation on and names the filter. So
            // resize=800,600 scales without interpolation, and resize=800,600,2 interpolates with
            // filter 2.
            const bool interpolated = v.size() == 3;
            return ApplyRasterTransform(std::make_unique<TResizeTransform>(int(v[0]), int(v[1]), interpolated,
                                                                           interpolated ? int(v[2]) : 0, -1))
                   != nullptr;
        };
    else
        return Usage();
    if (!LoadMapFile(args[0]))
        return 1;
    // A result other than Changed, or a null one from a transform, ends the verb before the write.
    // A raster operation that did nothing therefore makes no OUT and returns 1.
    if (!run())
        return 1;
    return WriteMap(args[1]) ? 0 : 1;
}

// Looks the operation up in the table of simple ones first and passes whatever it doesn't find to
// RasterEditOpVerb. That one loads and writes the map itself, so the hand-over must come before
// LoadMapFile here.
int RasterOpVerb(const QStringList& args)
{
    if (args.size() != 3)
        return Usage();
    const QString& opText = args[2];
    const TRasterOpVerb* verb = nullptr;
    double value = 0;
    for (const TRasterOpVerb& v : RasterOpVerbs()) {
        const QString name = QString::fromLatin1(v.Name);
        // A name with '=' needs to match only the beginning, the others the whole word.
        // "rotate=30" matches "rotate=", and the rest after 7 characters gives 30; "rotate90"
        // matches its own row and not that one.
        if (name.endsWith(QLatin1Char('=')) ? opText.startsWith(name) : opText == name) {
            verb = &v;
            if (name.endsWith(QLatin1Char('='))) {
                bool ok = false;
                value = opText.mid(name.size()).toDouble(&ok);
                if (!ok || !std::isfinite(value))
                    return Usage();
            }
            break;
        }
    }
    if (!verb)
        return RasterEditOpVerb(args);
    if (!LoadMapFile(args[0]))
        return 1;
    // Asked before the operation runs so that a map without a suitable raster gets a message of
    // its own. A false result of Run prints nothing here.
    if (!RasterToProcess()) {
        std::fprintf(stderr, "tvdtool: the map shows no raster\n");
        return 1;
    }
    if (!verb->Run(value))
        return 1;
    return WriteMap(args[1]) ? 0 : 1;
}

// The table of a .tvb file drawn with its top left corner at X Y, as the
// table wizard draws it (the active layer, colour, line code and width of
// a fresh start; the settings' table font; rows 20 pixels high).
int DrawTableVerb(const QStringList& args)
{
    if (args.size() != 5)
        return Usage();
    bool okX = false, okY = false;
    // The flags catch words that are no numbers, and the finite check catches "nan" and "inf",
    // which the conversion lets through.
    const double x = args[2].toDouble(&okX), y = args[3].toDouble(&okY);
    if (!okX || !okY || !std::isfinite(x) || !std::isfinite(y))
        return Usage();
    if (!QFileInfo::exists(args[0])) {
        std::fprintf(stderr, "tvdtool: cannot read %s\n", qPrintable(args[0]));
        return 1;
    }
    if (!LoadMapFile(args[1]))
        return 1;
    T_Tabel table;
    table.Font = Cfg.TabelFont;
    QString warning;
    // Trouble in the table file comes back as a warning, not as a failure: it is printed, and the
    // table is drawn and the map written all the same. The row height handed over is the screen's
    // pixel size, so the map must be loaded and its viewport set up before.
    table.Read(IniFile(args[0]), MapViewport->PixelSizeY, warning);
    if (!warning.isEmpty())
        std::fprintf(stderr, "tvdtool: %s\n", qPrintable(warning));
    table.Draw(x, y, *MapViewport, ScreenTextWidth(table.Font));
    return WriteMap(args[4]) ? 0 : 1;
}

// Reads and installs the map in separate steps, unlike the verbs that call LoadMapFile, because it
// also prints the header and the count of unread objects. The summary always comes out; with
// objects set the full records follow it.
int Dump(const QString& in, bool objects)
{
    T_Map_Document doc;
    if (!ReadMapFile(in, doc))
        return 1;
    // As File > Open leaves the map: the lost records said, the map
    // installed by the rules of a load.
    ReportUnreadObjects(doc);
    // Copied before the install, so that the lines below show what the file held and don't depend
    // on what InstallMapDocument leaves in doc.
    const T_Map_Header h = doc.Header;
    const long long unread = doc.UnreadObjects;
    InstallMapDocument(doc);
    DumpOut out;
    out << QStringLiteral("version %1").arg(h.Version);
    out << QStringLiteral("scale %1").arg(h.Scale);
    out << QStringLiteral("extent %1 %2 %3 %4").arg(Real(h.minxv), Real(h.minyv), Real(h.maxxv), Real(h.maxyv));
    if (h.HasWindow) {
        out << QStringLiteral("window %1 %2 %3 %4")
                   .arg(Real(h.WindowMinX), Real(h.WindowMinY), Real(h.WindowMaxX), Real(h.WindowMaxY));
    }
    if (h.HasPointTableDir)
        out << QStringLiteral("point-table folder \"%1\"").arg(h.PointTableDir);
    if (h.HasCoordinateSystem)
        out << QStringLiteral("coordinate system %1").arg(h.CoordinateSystem);
    out << QStringLiteral("layers %1").arg(MapLayers->Count());
    for (const T_Layer* l : *MapLayers) {
        QStringList flags;
        flags << (l->Showed() ? QStringLiteral("visible") : QStringLiteral("hidden"));
        if (l->Freezed)
            flags << QStringLiteral("frozen");
        if (l->HideBackground)
            flags << QStringLiteral("hide-background");
        out << QStringLiteral("  layer %1 \"%2\" sublayer %3 colour %4 line %5 width %6 %7")
                   .arg(l->Number)
                   .arg(l->Name)
                   .arg(l->SubLayer)
                   .arg(qint32(l->Color))
                   .arg(l->LineCode)
                   .arg(Real(l->Width), flags.join(QLatin1Char(' ')));
    }
    long long entities = 0;
    for (const T_Block* b : *MapBlocks)
        entities += qint64(b->Entities.size());
    out << QStringLiteral("blocks %1 entities %2").arg(MapBlocks->Count()).arg(entities);
    out << QStringLiteral("symbol types %1").arg(SymbolTypes->Count());
    out << QStringLiteral("line types %1").arg(LineTypes->Count());
    // The objects lie far apart in memory: each is asked for ahead of its
    // visit, and the usual type tags are counted without a map look-up.
    std::map<int, long long> counts;
    {
        constexpr std::ptrdiff_t Ahead = 8;
        long long small[16] = {};
        const auto first = MapObjects->begin(), last = MapObjects->end();
        for (auto it = first; it != last; ++it) {
            // The test keeps the look-ahead inside the list. With 10 objects only the first two
            // visits fetch ahead, for indices 8 and 9; from the third on, the distance to the end
            // is 8 or less.
            if (last - it > Ahead)
                __builtin_prefetch(*(it + Ahead));
            const int tag = (*it)->TypeTag();
            // The array covers tags 0 to 15. Others, negative ones among them, go to the map, so
            // no tag can index outside the array.
            if (tag >= 0 && tag < 16)
                ++small[tag];
            else
                ++counts[tag];
        }
        for (int tag = 0; tag < 16; ++tag) {
            // Tags that don't occur are left out, as an entry in the map would print a line with a
            // count of 0. The map keeps its keys in order, so types come out by rising tag
            // whichever way they were counted.
            if (small[tag] > 0)
                counts[tag] += small[tag];
        }
    }
    out << QStringLiteral("objects %1").arg(MapObjects->Count());
    for (const auto& [tag, n] : counts)
        out << QStringLiteral("  type %1: %2").arg(tag).arg(n);
    if (unread > 0)
        out << QStringLiteral("unread objects %1").arg(unread);
    if (objects)
        DumpObjects(out);
    // Output is buffered, so a full disk may show up only now; a flush that fails turns into exit
    // code 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// Splits text at sep and wants exactly count numbers: "800x600" with 'x' and 2 gives 800 and 600,
// while "800x" fails on its empty second part. When a part is no number, values holds what was
// read so far, so callers may use it only after true.
bool ParseNumbers(const QString& text, QChar sep, std::vector<double>& values, std::size_t count)
{
    const QStringList parts = text.split(sep);
    if (std::size_t(parts.size()) != count)
        return false;
    values.clear();
    for (const QString& p : parts) {
        bool ok = false;
        values.push_back(p.toDouble(&ok));
        if (!ok)
            return false;
    }
    return true;
}

// Draws the map into a picture without a window on screen. The options are read first, then the
// map is installed, the viewport is pointed at a canvas over the image, and the grid and sheet
// frames go on top of the objects.
int Render(const QStringList& args)
{
    if (args.size() < 2)
        return Usage();
    int w = 1000, h = 800;
    bool haveWindow = false, sheets = false;
    // An empty grid means that no grid was asked for. There is no flag beside it, so the drawing
    // part tests the list itself.
    std::vector<double> window, grid;
    // -1 keeps the reference system that is in force after the map was read.
    int system = -1;
    bool mono = false;
    for (int i = 2; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--sheets")) {
            sheets = true;
            continue;
        }
        if (args[i] == QLatin1String("--mono")) {
            mono = true;
            continue;
        }
        if (i + 1 >= args.size())
            return Usage();
        // The index now stands on the value, so the option's name is args[i - 1] in the tests
        // below. A value that fails its test falls through to the last branch and gives the usage
        // text, just as an unknown option does.
        const QString& value = args[++i];
        std::vector<double> v;
        if (args[i - 1] == QLatin1String("--size") && ParseNumbers(value, QLatin1Char('x'), v, 2) && v[0] >= 1
            && v[1] >= 1 && v[0] <= 20000 && v[1] <= 20000) {
            w = int(v[0]);
            h = int(v[1]);
        } else if (args[i - 1] == QLatin1String("--window") && ParseNumbers(value, QLatin1Char(','), window, 4)) {
            haveWindow = true;
        } else if (args[i - 1] == QLatin1String("--grid") && ParseNumbers(value, QLatin1Char(','), grid, 2)
                   && grid[0] > 0 && grid[1] >= 0) {
        } else if (args[i - 1] == QLatin1String("--system") && ParseNumbers(value, QLatin1Char(','), v, 1)
                   && v[0] >= 0 && v[0] <= 9 && v[0] == int(v[0])) {
            system = int(v[0]);
        } else {
            return Usage();
        }
    }
    T_Map_Document doc;
    if (!ReadMapFile(args[0], doc))
        return 1;
    const T_Map_Header header = doc.Header;
    InstallMapDocument(doc);
    // Must follow the install, so that the system from the command line has the last word over the
    // map's own.
    if (system >= 0)
        Cfg.Strefa65 = system;
    // Texts in the vector font, grid labels and sheet names need it; without
    // it they fall back to a screen font.
    LoadVectFont();

    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The block ends the canvas before the image is converted and saved, since an image should
        // not be painted on while it is written out.
        TCanvas canvas(&image);
        T_Viewport& v = *MapViewport;
        v.Canvas = &canvas;
        v.SetWindow(v.minx, v.miny, 1);
        // The window comes from the command line if given, else from the file, else it is made to
        // fit the map's objects.
        if (haveWindow)
            v.SetNewWindow(window[0], window[1], window[2], window[3]);
        else if (header.HasWindow)
            v.SetNewWindow(header.WindowMinX, header.WindowMinY, header.WindowMaxX, header.WindowMaxY);
        else
            v.SetAllObjects(false);
        v.Clear();
        MapObjects->DrawObjects(v, false);
        if (!grid.empty()) {
            // Grid labels hang on a setting, so it is switched on just before the grid is drawn.
            Cfg.GridOpis = true;
            v.DrawGrid(grid[0], grid[1]);
        }
        if (sheets)
            v.DrawGrid65(0, 0, 0);
        // The viewport is global and outlives the canvas, so it must not keep a pointer to it.
        v.Canvas = nullptr;
    }
    // Converted after the drawing, so that lines and texts are drawn in full colour first. The
    // threshold makes a pixel plain black or white instead of spreading it into dots.
    if (mono)
        image = image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither | Qt::MonoOnly);
    if (!image.save(args[1], "PNG")) {
        std::fprintf(stderr, "tvdtool: cannot write %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}

// Traces a raster of the map into lines and writes the map out. Options are read first, then the
// map, and the Router library last, so a wrong command line doesn't touch the library.
int VectorizeVerb(const QStringList& args)
{
    if (args.size() < 2)
        return Usage();
    TVectOptions options;
    bool fragment = false;
    std::vector<double> rect;
    for (int i = 2; i < args.size(); ++i) {
        if (i + 1 >= args.size())
            return Usage();
        const QString& value = args[++i];
        if (args[i - 1] == QLatin1String("--fragment") && ParseNumbers(value, QLatin1Char(','), rect, 4)) {
            fragment = true;
        } else if (args[i - 1] == QLatin1String("--set") && value.contains(QLatin1Char('='))) {
            // The text is split at its first '=', so a value may hold further ones: "A=B=C" sets A
            // to "B=C". An unknown name gets a message that names it, with the same code 2 as the
            // usage text.
            if (!options.Set(value.section(QLatin1Char('='), 0, 0), value.section(QLatin1Char('='), 1))) {
                std::fprintf(stderr, "tvdtool: no option %s\n", qPrintable(value.section(QLatin1Char('='), 0, 0)));
                return 2;
            }
        } else {
            return Usage();
        }
    }
    if (!LoadMapFile(args[0]))
        return 1;
    QString reason;
    if (!LoadRouterLibrary(&reason)) {
        Prompt().Message(QStringLiteral("Nie mogę podłączyć biblioteki Router.dll (") + reason + QStringLiteral(")"));
        return 1;
    }
    int added = 0;
    if (fragment) {
        // The piece is a copy made for this run, so it is freed here. The raster of the other
        // branch belongs to the map and is used through a plain pointer.
        std::unique_ptr<T_BitMap> piece(CopyShownRasterPiece(rect[0], rect[1], rect[2], rect[3]));
        if (piece)
            added = TraceRaster(*piece, options);
    } else if (T_BitMap* raster = RasterToVectorize()) {
        added = TraceRaster(*raster, options);
    }
    std::printf("lines %d\n", added);
    // The result is kept aside so that the library is released whether the write worked or not.
    const bool ok = WriteMap(args[1]);
    FreeRouterLibrary();
    return ok ? 0 : 1;
}

// The print dialog of the tool: OK with the range the command line chose;
// questions are answered Yes, messages go to standard error.
class PrintToolPrompt : public HeadlessPrompt {
public:
    // Set for a list of cells only. It makes PrintDialog answer with the range Selection, and
    // without it the answer is All.
    bool Selection = false;
    QString PdfFile; // "Druk do PDF" writes here
    QString SaveFileName(const QString&, const QString&, const QString&) override { return PdfFile; }
    bool AskYesNo(const QString& text) override
    {
        // The question and the answer given for it are shown, since nobody is asked. Print runs
        // must not stop for input.
        std::fprintf(stderr, "%s [Tak]\n", qPrintable(text));
        return true;
    }
    bool PrintDialog(TPrintRequest& Request) override
    {
        Request.PrintRange = Selection ? TPrintRequest::Range::Selection : TPrintRequest::Range::All;
        return true;
    }
};

// Plays the part of the print dialog. The options fill a TPrintOptions, the shared printer is set
// up as an A4 PDF, and a prompt object answers the questions that come up. Then either one page at
// the origin is printed, or the cells of a page grid.
int Print(const QStringList& args)
{
    if (args.size() < 2)
        return Usage();
    int dpi = 600;
    bool landscape = false, haveOrigin = false, pageGrid = false;
    std::vector<double> origin;
    QString pages;
    TPrintOptions options;
    int type = ptVector;
    for (int i = 2; i < args.size(); ++i) {
        // Options without a value are tested first. The test of i + 1 after them guards the
        // args[++i] of the rest, so a new flag belongs above it and a new option with a value
        // below it.
        const QString& a = args[i];
        if (a == QLatin1String("--landscape"))
            landscape = true;
        else if (a == QLatin1String("--mirror"))
            BitmapMirror = true;
        else if (a == QLatin1String("--grid"))
            options.Grid = true;
        else if (a == QLatin1String("--grid65"))
            options.Grid65 = true;
        else if (a == QLatin1String("--corners"))
            options.Corners = true;
        else if (a == QLatin1String("--name"))
            options.Path = true;
        else if (a == QLatin1String("--mono"))
            Cfg.mono = true;
        else if (a == QLatin1String("--page-grid"))
            pageGrid = true;
        else if (i + 1 >= args.size())
            return Usage();
        else if (a == QLatin1String("--dpi")) {
            bool ok = false;
            dpi = args[++i].toInt(&ok);
            if (!ok || dpi < 72 || dpi > 2400)
                return Usage();
        } else if (a == QLatin1String("--scale")) {
            options.CustomScale = true;
            options.CustomScaleText = args[++i];
        } else if (a == QLatin1String("--origin")) {
            if (!ParseNumbers(args[++i], QLatin1Char(','), origin, 2))
                return Usage();
            haveOrigin = true;
        } else if (a == QLatin1String("--rotation")) {
            options.RotationText = args[++i];
        } else if (a == QLatin1String("--pages")) {
            pages = args[++i];
        } else if (a == QLatin1String("--type")) {
            // The position in this list is used as the print type itself, so the order of the
            // names must follow the numbers of the pt constants. A name not in the list gives -1
            // and the usage text.
            const QStringList types{QStringLiteral("vector"), QStringLiteral("raster"), QStringLiteral("raster-dib"),
                                    QStringLiteral("pdf")};
            type = int(types.indexOf(args[++i]));
            if (type < 0)
                return Usage();
        } else if (a == QLatin1String("--depth")) {
            const QStringList depths{QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("8"), QStringLiteral("16")};
            // Runs in step with the list of depths: "8" stands at position 2 and picks pf8bit. A
            // new depth needs an entry at the same place in both.
            const TPixelFormat formats[] = {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf8bit,
                                            TPixelFormat::pf16bit};
            const qsizetype d = depths.indexOf(args[++i]);
            if (d < 0)
                return Usage();
            BitmapPixelFormat = formats[d];
        } else {
            return Usage();
        }
    }
    // The two options go together: --page-grid without --pages is turned down, and so is --pages
    // without --page-grid.
    if (pageGrid != !pages.isEmpty())
        return Usage();
    if (!LoadMapFile(args[0]))
        return 1;
    MapFileName = args[0];
    LoadVectFont();

    // This is the shared printer object, so what is set here holds for PrintPage and
    // PrintPageGrid, which get no printer of their own. On an upright A4 page the 10 mm margins
    // leave 190 by 277 mm.
    QPrinter& printer = Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(args[1]);
    printer.setResolution(dpi);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);

    if (haveOrigin) {
        PrintOriginX = origin[0];
        PrintOriginY = origin[1];
    } else {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        MapViewport->GetMaxViewport(x1, y1, x2, y2, false);
        // An extent of 5e36 or more is not taken as real, and the origin then stays as it was.
        // Otherwise the lower corner of the map's extent becomes the origin.
        if (x1 < 5e36) {
            PrintOriginX = x1;
            PrintOriginY = y1;
        }
    }
    // The options carry the origin as text, as the fields of the dialog do, so it is rounded to
    // two decimals on the way: 12.346 becomes 12.35.
    options.XText = QString::asprintf("%.2f", PrintOriginX);
    options.YText = QString::asprintf("%.2f", PrintOriginY);
    PrintToolPrompt prompt;
    prompt.PdfFile = args[1];
    // The prompt is declared before the scope that installs it, so it is destroyed after it. In
    // the other order questions could reach an object that is gone.
    ScopedPrompt scoped(prompt);
    // The picture's options as the command line gave them.
    SetBitmapOptionsAsker([](bool, double&, double&) { return true; });
    TPrintResult result = TPrintResult::Printed;
    if (!pageGrid) {
        result = PrintPage(options, type);
    } else {
        options.PageMode = false;
        TPrintPreview preview(options);
        preview.SetSize(1000, 700);
        int scale = 0;
        if (!PrintScale(options, scale))
            return 1;
        // The scale goes in before the view is fitted to the objects and the preview redrawn. The
        // grid is read only after the redraw, as its rows and columns are needed to check the cell
        // numbers.
        preview.PreviewViewport().Scale = scale;
        preview.PreviewViewport().SetAllObjects(false);
        if (!preview.RedrawPreview())
            return 1;
        QStringList selected;
        if (pages != QLatin1String("all")) {
            // Cells are counted from 1 to rows times columns. A preview of 3 rows and 4 columns
            // takes 1 to 12, and 13 ends with a message before printing starts.
            const int cells = preview.Grid().PageRows * preview.Grid().PageColumns;
            for (const QString& p : pages.split(QLatin1Char(','))) {
                bool ok = false;
                const int shown = p.toInt(&ok);
                if (!ok || shown < 1 || shown > cells) {
                    std::fprintf(stderr, "tvdtool: no cell %s of %d\n", qPrintable(p), cells);
                    return 1;
                }
                // Numbers as shown start at 1, the selection at 0, so "3,1,3" gives "2" and "0". A
                // cell named twice is taken once.
                if (!selected.contains(QString::number(shown - 1)))
                    selected << QString::number(shown - 1);
            }
            // These are texts, so the order is that of texts: 0, 11, 2 for the cells 3, 1 and 12.
            selected.sort();
            prompt.Selection = true;
        }
        std::printf("%d rows x %d columns\n", preview.Grid().PageRows, preview.Grid().PageColumns);
        result = PrintPageGrid(options, preview.Grid(), preview.PreviewViewport(), selected, type);
    }
    FreePrinter();
    // A print that was given up or failed ends with 1, like the other errors.
    return result == TPrintResult::Printed ? 0 : 1;
}

// The contact sheet of a symbol table: a person looks at every symbol of
// it at once.
int Sheet(const QString& tablePath, const QString& out)
{
    const QFileInfo fi(tablePath);
    ParadoxTable table;
    if (!table.Open(fi.absolutePath(), fi.fileName())) {
        std::fprintf(stderr, "tvdtool: %s\n", qPrintable(table.ErrorText()));
        return 1;
    }
    const int code = table.FieldIndex(QStringLiteral("Code"));
    const int desc = table.FieldIndex(QStringLiteral("Desc"));
    const int width = table.FieldIndex(QStringLiteral("Width"));
    // A field that isn't there has a negative index. The three must be present before the rows are
    // read, as the loop uses the indices unchecked.
    if (code < 0 || desc < 0 || width < 0) {
        std::fprintf(stderr, "tvdtool: %s is no symbol table\n", qPrintable(tablePath));
        return 1;
    }
    constexpr int Cell = 96, Columns = 10;
    const int n = table.RecordCount();
    // Rounds up to full rows: 23 symbols need (23 + 9) / 10 = 3. An empty table would give 0, and
    // the lower limit of 1 keeps the image from having no height.
    const int rows = std::max(1, (n + Columns - 1) / Columns);
    QImage image(Cell * Columns, Cell * rows, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TCanvas canvas(&image);
        // The size of one pixel in metres at 96 to the inch, an inch being 0.0254 m.
        const double pixelSize = 0.0254 / 96;
        for (int r = 0; r < n; ++r) {
            // Fills the rows from left to right. Symbol 23 stands in column 3 of row 2, so its
            // cell begins at 288, 192.
            const int cx = (r % Columns) * Cell, cy = (r / Columns) * Cell;
            if (QPainter* p = canvas.Painter()) {
                p->setPen(QColor(220, 220, 220));
                p->setBrush(Qt::NoBrush);
                p->drawRect(cx, cy, Cell - 1, Cell - 1);
                p->setPen(QColor(128, 128, 128));
                p->drawText(QRect(cx, cy + Cell - 18, Cell, 16), Qt::AlignCenter, table.Value(r, code).toString());
            }
            // The frame and the code were drawn straight on the painter. The canvas gets its own
            // pen and brush again, so that the symbol is not drawn in the grey of the text.
            canvas.Pen = TPen{};
            canvas.Brush = TBrush{clBlack, bsSolid};
            TRect box;
            // The centre lies 8 pixels above the middle of the cell, since the lowest 16 or so
            // belong to the code.
            DrawSymbolDef(cx + Cell / 2, cy + (Cell - 16) / 2, table.Value(r, desc).toString(), 0, pixelSize,
                          pixelSize, 0.25, table.Value(r, width).toDouble(), canvas, clWhite, box);
        }
    }
    if (!image.save(out, "PNG")) {
        std::fprintf(stderr, "tvdtool: cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}

// Messages go to standard error; questions take the next answer given on
// the command line, then OK and No.
class AnswerPrompt : public HeadlessPrompt {
public:
    // The answers are used up from the front, one for each question in the order asked. They must
    // therefore stand on the command line in the order in which the import puts its questions.
    explicit AnswerPrompt(QStringList answers) : answers_(std::move(answers)) {}
    // Passes an empty fallback, which say takes as the sign that no answer is wanted, so a message
    // doesn't use one up.
    void Message(const QString& text, Kind) override { say(text, QString()); }
    // An answer counts only when it is the one word expected here. Anything else refuses, so "ok"
    // to this question means no, just as "yes" to an OK question means cancel.
    bool AskYesNo(const QString& text) override { return say(text, QStringLiteral("no")) == QLatin1String("yes"); }
    bool AskOkCancel(const QString& text) override { return say(text, QStringLiteral("ok")) == QLatin1String("ok"); }
    bool AskOkAbort(const QString& text) override { return say(text, QStringLiteral("ok")) == QLatin1String("ok"); }

private:
    // Prints the text with the answer in brackets, so that the log shows how a run was steered.
    // Answers are trimmed and set in lower case, so " OK" works like "ok". When the list has run
    // out the fallback takes over.
    QString say(const QString& text, const QString& fallback)
    {
        QString answer = fallback;
        if (!fallback.isEmpty() && !answers_.isEmpty())
            answer = answers_.takeFirst().trimmed().toLower();
        std::fprintf(stderr, "%s%s\n", text.toLocal8Bit().constData(),
                     answer.isEmpty() ? "" : qPrintable(QStringLiteral(" [") + answer + QLatin1Char(']')));
        return answer;
    }
    QStringList answers_;
};

// Recode tables are loaded as soon as their option is met, before the map. Without --into the
// drawing goes into the empty map the program starts with.
int ImportDxfVerb(QStringList args)
{
    if (args.size() < 2)
        return Usage();
    const QString in = args.takeFirst(), out = args.takeFirst();
    QString into;
    QStringList answers;
    // Options are taken as pairs of name and value. One word left over at the end has no partner,
    // and the check after the loop gives the usage text for it.
    while (args.size() >= 2) {
        const QString option = args.takeFirst(), value = args.takeFirst();
        TRecodeTable* table = option == QLatin1String("--sym")     ? &SymbolList()
                              : option == QLatin1String("--lin")   ? &LineList()
                              : option == QLatin1String("--layer") ? &LayerList()
                                                                   : nullptr;
        QString error;
        if (table && !LoadRecodeTable(*table, value, &error)) {
            std::fprintf(stderr, "tvdtool: %s\n", qPrintable(error));
            return 1;
        }
        // A table option is done at this point. Without the jump it would fall through to the last
        // branch and count as unknown.
        if (table)
            continue;
        if (option == QLatin1String("--into"))
            into = value;
        else if (option == QLatin1String("--answers"))
            answers = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
        else
            return Usage();
    }
    if (!args.isEmpty())
        return Usage();
    if (!into.isEmpty() && !LoadMapFile(into))
        return 1;
    // Installed after MAP was loaded, so a question of that load doesn't use up an answer meant
    // for the import.
    AnswerPrompt prompt(answers);
    ScopedPrompt scope(prompt);
    if (!ImportDxf(in))
        return 1;
    // The written window shows the drawing, so that render shows it too.
    if (MapObjects->Count() > 0)
        MapViewport->SetAllObjects(false);
    return WriteMap(out) ? 0 : 1;
}

// The names of the recode tables are only noted while the options are read. The map is loaded
// next, then the lists are cleared and filled, then the settings are set, and the export comes
// last, since it takes tables and settings from globals.
int ExportDxf(QStringList args)
{
    if (args.size() < 2)
        return Usage();
    const QString in = args.takeFirst(), out = args.takeFirst();
    int mode = 0;
    bool normalLine = false, trueColor = false, threeD = true;
    // Ties an option to the function that gives its list and to the file named for it. A file that
    // stays empty means the option was not used.
    struct Table {
        const char* option;
        TRecodeTable& (*list)();
        QString file;
    } tables[] = {{"--sym", &SymbolList, {}}, {"--lin", &LineList, {}}, {"--layer", &LayerList, {}}};
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        bool known = false;
        for (Table& t : tables) {
            if (a == QLatin1String(t.option) && !args.isEmpty()) {
                t.file = args.takeFirst();
                known = true;
            }
        }
        if (known)
            continue;
        if (a == QLatin1String("--mode") && !args.isEmpty()) {
            bool ok = false;
            mode = args.takeFirst().toInt(&ok);
            if (!ok || mode < 0 || mode > 2)
                return Usage();
        } else if (a == QLatin1String("--normal-line")) {
            normalLine = true;
        } else if (a == QLatin1String("--true-color")) {
            trueColor = true;
        } else if (a == QLatin1String("--no-3d")) {
            threeD = false;
        } else {
            return Usage();
        }
    }
    if (!LoadMapFile(in))
        return 1;
    // Empties the three lists so that only tables named on the command line have an effect. It has
    // to stay before the loop that loads them.
    ClearTables();
    for (Table& t : tables) {
        QString error;
        if (!t.file.isEmpty() && !LoadRecodeTable(t.list(), t.file, &error)) {
            std::fprintf(stderr, "tvdtool: %s: %s\n", qPrintable(t.file), qPrintable(error));
            return 1;
        }
    }
    // Set in every run, also without the options, so the drawing depends on the command line and
    // not on stored settings.
    Cfg.DXFNormalLine = normalLine;
    Cfg.DXFTrueColor = trueColor;
    Cfg.DXF3D = threeD;
    QString error;
    if (!ExportMapToDxf(out, mode, &error)) {
        std::fprintf(stderr, "tvdtool: cannot write %s: %s\n", qPrintable(out), qPrintable(error));
        return 1;
    }
    return 0;
}

// GEO-MAP and TANGO: the options of import-dxf and of export-dxf's tables.
int ImportExchangeVerb(QStringList args, bool (*Import)(const QString&))
{
    // The importer is a plain function pointer that takes the file name only. EwmapaVerb uses this
    // too and hands in functions without captures.
    if (args.size() < 2)
        return Usage();
    const QString in = args.takeFirst(), out = args.takeFirst();
    QString into;
    QStringList answers;
    // Tables are gathered here and loaded after the map and after ClearTables. Loading them while
    // reading the options would lose them again to that call. The order of the command line is
    // kept.
    QList<std::pair<TRecodeTable*, QString>> tables;
    while (args.size() >= 2) {
        const QString option = args.takeFirst(), value = args.takeFirst();
        TRecodeTable* table = option == QLatin1String("--sym")     ? &SymbolList()
                              : option == QLatin1String("--lin")   ? &LineList()
                              : option == QLatin1String("--layer") ? &LayerList()
                                                                   : nullptr;
        if (table)
            tables.append({table, value});
        else if (option == QLatin1String("--into"))
            into = value;
        else if (option == QLatin1String("--answers"))
            answers = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
        else
            return Usage();
    }
    if (!args.isEmpty())
        return Usage();
    if (!into.isEmpty() && !LoadMapFile(into))
        return 1;
    ClearTables();
    for (const auto& [table, file] : tables) {
        QString error;
        if (!LoadRecodeTable(*table, file, &error)) {
            std::fprintf(stderr, "tvdtool: %s: %s\n", qPrintable(file), qPrintable(error));
            return 1;
        }
    }
    // Created after the map and the tables are in, so that the answers serve the import's own
    // questions. It stays in force until the function returns, which covers the write too.
    AnswerPrompt prompt(answers);
    ScopedPrompt scope(prompt);
    if (!Import(in))
        return 1;
    // An import that brought no objects leaves the window as it is, since there is nothing to fit
    // it to.
    if (MapObjects->Count() > 0)
        MapViewport->SetAllObjects(false);
    return WriteMap(out) ? 0 : 1;
}

// Common frame for the exports that use recode tables: read the options, load the map, clear and
// fill the lists, then call Export. Export is a plain function pointer, so a caller with further
// options has to pass them through shared state, as EwmapaVerb does.
int ExportExchangeVerb(QStringList args, bool (*Export)(const QString&, QString*))
{
    if (args.size() < 2)
        return Usage();
    const QString in = args.takeFirst(), out = args.takeFirst();
    // Keeps functions that give the list, not the lists themselves, so a list is asked for only
    // when its file is loaded.
    QList<std::pair<TRecodeTable* (*)(), QString>> tables;
    while (args.size() >= 2) {
        const QString option = args.takeFirst(), value = args.takeFirst();
        if (option == QLatin1String("--sym"))
            tables.append({[] { return &SymbolList(); }, value});
        else if (option == QLatin1String("--lin"))
            tables.append({[] { return &LineList(); }, value});
        else if (option == QLatin1String("--layer"))
            tables.append({[] { return &LayerList(); }, value});
        else
            return Usage();
    }
    if (!args.isEmpty())
        return Usage();
    if (!LoadMapFile(in))
        return 1;
    ClearTables();
    for (const auto& [table, file] : tables) {
        QString error;
        if (!LoadRecodeTable(*table(), file, &error)) {
            std::fprintf(stderr, "tvdtool: %s: %s\n", qPrintable(file), qPrintable(error));
            return 1;
        }
    }
    QString error;
    if (!Export(out, &error)) {
        std::fprintf(stderr, "tvdtool: cannot write %s: %s\n", qPrintable(out), qPrintable(error));
        return 1;
    }
    return 0;
}

// EWMAPA and the point files: the options of their own taken out, the rest
// as for the other exchange verbs.
struct EwmapaOptions {
    bool layers = false;
    QString lineLayer = QStringLiteral("LINIE"), textLayer = QStringLiteral("TEKSTY");
    QString parcelPrefix, pointPrefix, parcels = QStringLiteral("all"), templ = QStringLiteral("nxyhk"), points;
};
// One shared set of options for the whole run. The functions given to the exchange verbs are plain
// pointers and can't capture a variable, so they read their options from here.
EwmapaOptions& Ewmapa()
{
    static EwmapaOptions o;
    return o;
}

// Takes "--name VALUE" out of args; false when the value is missing.
bool TakeOption(QStringList& args, const char* name, QString& value)
{
    // The first two words are IN and OUT and are not searched, so a place below 2 counts as
    // absent, as does -1 for not found. In "IN OUT --template nxy" the option stands at 2, and it
    // is removed together with its value, which leaves IN and OUT.
    const qsizetype at = args.indexOf(QLatin1String(name));
    if (at < 2)
        return true;
    if (at + 1 >= args.size())
        return false;
    value = args.at(at + 1);
    args.remove(at, 2);
    return true;
}

// Takes out the options that belong to EWMAPA and the point files and stores them in Ewmapa().
// What is left goes to ImportExchangeVerb or ExportExchangeVerb, which would turn these options
// down as unknown. They must therefore be gone before the call.
int EwmapaVerb(const QString& verb, QStringList args)
{
    EwmapaOptions& o = Ewmapa();
    if (!TakeOption(args, "--line-layer", o.lineLayer) || !TakeOption(args, "--text-layer", o.textLayer)
        || !TakeOption(args, "--parcel-prefix", o.parcelPrefix) || !TakeOption(args, "--point-prefix", o.pointPrefix)
        || !TakeOption(args, "--parcels", o.parcels) || !TakeOption(args, "--template", o.templ)
        || !TakeOption(args, "--points", o.points))
        return Usage();
    // This option has no value, so TakeOption doesn't fit. Places below 2 are skipped for the same
    // reason as there.
    const qsizetype layers = args.indexOf(QLatin1String("--layers"));
    if (layers >= 2) {
        o.layers = true;
        args.remove(layers);
    }
    if (verb == QLatin1String("export-ewmapa")) {
        return ExportExchangeVerb(args, [](const QString& Out, QString* Error) {
            const EwmapaOptions& e = Ewmapa();
            if (!ExportEwmapa(Out, e.lineLayer, e.textLayer, e.layers, 0, Error))
                return false;
            // The layer list beside the drawing is needed only when the drawing has layer
            // definitions. It takes the name of OUT without its last ending, so a/map.dat gives
            // a/map.wrs.
            if (!e.layers)
                return true;
            const QFileInfo info(Out);
            WriteEwmapaLayerList(info.dir().filePath(info.completeBaseName() + QStringLiteral(".wrs")));
            return true;
        });
    }
    if (verb == QLatin1String("export-ewmapa-parcels")) {
        return ExportExchangeVerb(args, [](const QString& Out, QString* Error) {
            const EwmapaOptions& e = Ewmapa();
            std::vector<const T_Line*> chosen;
            std::map<QString, const T_Line*> byName;
            for (T_Node* n : *MapObjects) {
                const auto* line = dynamic_cast<const T_Line*>(n);
                // A line without a name has no number to go by, so it is left out, also for "all".
                if (!line || line->Name.isEmpty())
                    continue;
                if (e.parcels == QLatin1String("all"))
                    chosen.push_back(line);
                // emplace keeps the line that came first, so of two lines with the same name a
                // list of names reaches the first in map order. With "all" both are exported.
                byName.emplace(line->Name, line);
            }
            if (e.parcels != QLatin1String("all"))
                for (const QString& name : e.parcels.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                    // Names are trimmed, so "12, 15" works. One that isn't found stops the verb
                    // before the export is called, so no parcel file comes out with some parcels
                    // missing.
                    auto it = byName.find(name.trimmed());
                    if (it == byName.end()) {
                        std::fprintf(stderr, "tvdtool: no parcel %s\n", qPrintable(name));
                        return false;
                    }
                    chosen.push_back(it->second);
                }
            return ExportEwmapaParcels(Out, e.parcelPrefix, e.pointPrefix, chosen, Error);
        });
    }
    // Stays null until a verb matches. import-ewa matches only with --points given, and without it
    // the chain ends in the usage text.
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
            // The table lives for the one import and gets its folder from the shared options.
            T_Point_Table table;
            table.DatabaseName = Ewmapa().points;
            return ImportEwaBoundaries(In, table);
        };
    else
        return Usage();
    return ImportExchangeVerb(args, import);
}

// SHP, SWING and SWDE: the exports of a map file, and the imports into an
// empty map written out.
int ExchangeVerb(const QString& verb, QStringList args)
{
    // main sends exactly five verbs here, and the last branches count on it: an export that is
    // neither SHP nor SWING is taken as SWDE, and an import other than SHP likewise. A sixth verb
    // needs a test of its own.
    if (args.size() < 2)
        return Usage();
    const QString in = args.takeFirst(), out = args.takeFirst();
    if (verb.startsWith(QLatin1String("export-"))) {
        if (!args.isEmpty())
            return Usage();
        if (!LoadMapFile(in))
            return 1;
        bool ok = false;
        if (verb == QLatin1String("export-shp"))
            ok = ExportShp(out, std::vector<T_Node*>(MapObjects->begin(), MapObjects->end()));
        else if (verb == QLatin1String("export-swing"))
            ok = ExportSwing(out);
        else
            ok = ExportSwde(out);
        return ok ? 0 : 1;
    }
    ClearTables();
    // Tables are accepted for SWDE only. For import-shp the loop doesn't run at all, so an option
    // after OUT is still in args at the check below and gives the usage text.
    while (verb == QLatin1String("import-swde") && args.size() >= 2) {
        const QString option = args.takeFirst(), value = args.takeFirst();
        TRecodeTable* table = option == QLatin1String("--sym")   ? &SymbolList()
                              : option == QLatin1String("--lin") ? &LineList()
                                                                 : nullptr;
        QString error;
        if (!table)
            return Usage();
        if (!LoadRecodeTable(*table, value, &error)) {
            std::fprintf(stderr, "tvdtool: %s\n", qPrintable(error));
            return 1;
        }
    }
    if (!args.isEmpty())
        return Usage();
    if (!(verb == QLatin1String("import-shp") ? ImportShp(in) : ImportSwde(in)))
        return 1;
    if (MapObjects->Count() > 0)
        MapViewport->SetAllObjects(false);
    return WriteMap(out) ? 0 : 1;
}

// DGN exchange verbs.
int DgnVerb(const QString& verb, QStringList args)
{
    // The seed file is made from nothing, so this verb takes a single word and loads no map. It
    // has to be handled before the test that asks for IN and OUT.
    if (verb == QLatin1String("make-seed-dgn")) {
        if (args.size() != 1)
            return Usage();
        QString error;
        if (!WriteFileAtomically(args[0], MakeSeedDgn(), &error)) {
            std::fprintf(stderr, "tvdtool: cannot write %s: %s\n", qPrintable(args[0]), qPrintable(error));
            return 1;
        }
        return 0;
    }
    if (args.size() < 2)
        return Usage();
    const QString in = args.takeFirst(), out = args.takeFirst();
    if (verb == QLatin1String("import-dgn")) {
        if (!args.isEmpty())
            return Usage();
        if (!ImportDgn(in))
            return 1;
        if (MapObjects->Count() > 0)
            MapViewport->SetAllObjects(false);
        return WriteMap(out) ? 0 : 1;
    }
    double ox = 0, oy = 0;
    if (args.size() == 2 && args[0] == QLatin1String("--origin")) {
        const QStringList xy = args[1].split(QLatin1Char(','));
        // With anything but two parts the flags stay false and the origin is turned down. Without
        // the option, 0,0 is used.
        bool okx = false, oky = false;
        if (xy.size() == 2) {
            ox = xy[0].toDouble(&okx);
            oy = xy[1].toDouble(&oky);
        }
        if (!okx || !oky)
            return Usage();
    } else if (!args.isEmpty()) {
        return Usage();
    }
    if (!LoadMapFile(in))
        return 1;
    return ExportDgn(out, ox, oy) ? 0 : 1;
}

// The free points of the map as the point chooser gives them: without a
// selection option every point in map order, else the options' selections
// in the order given. Then the text export, or the point table of DIR
// (created when it has none).
int PointsVerb(const QString& verb, QStringList args)
{
    if (args.size() < 2)
        return Usage();
    const QString in = args.takeFirst(), out = args.takeFirst();
    // The point table takes all points in a fixed form, so there is nothing to choose. An option
    // after DIR is an error.
    if (verb == QLatin1String("export-zentrix") && !args.isEmpty())
        return Usage();
    // A list of pairs and not one variable for each kind, since the same option may come several
    // times and the order of the selections decides the order of the points.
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
    if (!LoadMapFile(in))
        return 1;
    TPointChooser chooser;
    chooser.Fill();
    // Selections add to what is chosen, so the whole set is taken only when there is none.
    if (picks.isEmpty())
        chooser.IncludeAll();
    for (const auto& p : picks) {
        if (p.first == QLatin1String("--range"))
            chooser.SelectRange(p.second);
        else if (p.first == QLatin1String("--pattern"))
            chooser.SelectPattern(p.second);
        else
            chooser.SelectCode(p.second);
    }
    const std::vector<T_Free_Point*> points = chooser.Chosen();
    if (verb == QLatin1String("export-zentrix")) {
        QString error;
        // The table is created only where none is found, because the && stops after the first
        // test. An existing table is kept and written into.
        if (!HoldsPointTable(out) && !CreatePointTable(out, error)) {
            std::fprintf(stderr, "tvdtool: %s\n", qPrintable(error));
            return 1;
        }
        T_Point_Table table;
        table.DatabaseName = out;
        const int written = WritePointsToTable(table, points, error);
        // The count doubles as the error sign: below 0 it failed, and 0 is a good run without
        // points, which prints 0.
        if (written < 0) {
            std::fprintf(stderr, "tvdtool: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("%d\n", written);
        return 0;
    }
    // The two defaults belong together: four conversions for the four letters of "nxyh". Each is
    // filled in separately, so whoever gives one of the options should see that the other still
    // fits it.
    if (fmt.isEmpty())
        fmt = QStringLiteral("%s %s %s %s");
    if (ctrl.isEmpty())
        ctrl = QStringLiteral("nxyh");
    // Holds to the end of the function, so that the numbers in the file get a decimal point.
    const DotSeparatorScope dot;
    const TExportOutcome outcome = ExpGenericFile(points, out, fmt, ctrl, QString(), QString());
    const QString message = ExportOutcomeMessage(outcome, out);
    // An empty text is the sign of success here; there is no other test of the outcome.
    if (!message.isEmpty()) {
        std::fprintf(stderr, "tvdtool: %s\n", qPrintable(message));
        return 1;
    }
    return 0;
}

// A cross-section of the chosen points drawn into the map with the rows of
// the section table; --at is the section's upper-left corner (by default
// the first point found). The area goes to standard output.
int SectionVerb(QStringList args)
{
    if (args.size() < 2)
        return Usage();
    const QString in = args.takeFirst(), out = args.takeFirst();
    // This is the program's one shared section, not a copy. Scales, datum level and projection are
    // written straight into it while the options are read.
    TCrossSection& section = CrossSection();
    QStringList numbers;
    QString axis;
    bool haveAt = false;
    std::vector<double> at;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--project")) {
            section.Rzutowanie = true;
            continue;
        }
        if (args.isEmpty())
            return Usage();
        const QString value = args.takeFirst();
        // Options that can't go wrong leave this true, and those with numbers set it by their
        // conversion, so one check after the chain serves them all.
        bool ok = true;
        if (option == QLatin1String("--points"))
            numbers = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (option == QLatin1String("--axis"))
            axis = value;
        else if (option == QLatin1String("--hscale"))
            section.HorizontalScale = value.toInt(&ok);
        else if (option == QLatin1String("--vscale"))
            section.VerticalScale = value.toInt(&ok);
        else if (option == QLatin1String("--datum"))
            section.DatumLevel = value.toDouble(&ok);
        else if (option == QLatin1String("--at"))
            ok = haveAt = ParseNumbers(value, QLatin1Char(','), at, 2);
        else
            return Usage();
        if (!ok)
            return Usage();
    }
    if (numbers.isEmpty())
        return Usage();
    if (!LoadMapFile(in))
        return 1;
    // Kept aside and put back, so that the option holds whatever Start does to this member. The
    // axis is set after Start too.
    const bool project = section.Rzutowanie;
    section.Start(numbers, false, 0, 0);
    section.Rzutowanie = project;
    if (!axis.isEmpty())
        section.NrOsi = axis;
    QString error;
    if (!ReadSectionRows(section.Rows, error)) {
        std::fprintf(stderr, "tvdtool: %s\n", qPrintable(error));
        return 1;
    }
    if (!section.Prepare(false))
        return 1;
    if (!haveAt) {
        // The default corner is the first listed point that the map has. Numbers not found are
        // passed over, and if none is found the section is drawn at 0,0.
        at.assign(2, 0.0);
        for (const QString& number : numbers) {
            int index = 0;
            if (MapObjects->FindPoint(number, index)) {
                at = {MapObjects->GetItems(index)->X, MapObjects->GetItems(index)->Y};
                break;
            }
        }
    }
    // In these coordinates x runs up the drawing and y to the right, so the lower right corner has
    // a smaller x and a larger y. From 1000,500 with a height of 20 and a width of 80 it is
    // 980,580.
    section.DrawSection(at[0], at[1], at[0] - section.DrawHeight, at[1] + section.DrawWidth);
    std::printf("%.2f\n", section.SectionArea());
    return WriteMap(out) ? 0 : 1;
}

// A sheet of the map cut into the base-map frame; --system sets the
// reference system after the map was read.
int SheetFrameVerb(QStringList args)
{
    // Either three words or five, where the last two are --system and its number. The option can't
    // stand elsewhere, as the first three places are fixed.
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
    // Done after the load, so that the map's own system doesn't replace the one asked for.
    if (system >= 0)
        Cfg.Strefa65 = system;
    // The template is read by the function handed in, here the same loader as for the map. The
    // write takes whatever map is open once the frame is in.
    if (!InsertSheetFrame(args[1], [](const QString& Template) { return LoadMapFile(Template); }))
        return 1;
    return WriteMap(args[2]) ? 0 : 1;
}

// Symbols and descriptions on the map's shown free points.
int PointsToSymbolsVerb(QStringList args)
{
    // Reads what to make into a TPointsToSymbols, chooses the points and leaves the work to
    // PointsToSymbols. It prints two counts, symbols and descriptions, and then writes the map.
    if (args.size() < 2)
        return Usage();
    const QString in = args.takeFirst(), out = args.takeFirst();
    TPointsToSymbols how;
    QString range;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--by-code")) {
            how.Symbols = how.ByPointCode = true;
        } else if (option == QLatin1String("--leader")) {
            how.Leader = true;
        } else if (args.isEmpty()) {
            return Usage();
        } else if (option == QLatin1String("--code")) {
            how.Symbols = true;
            how.SymbolCode = args.takeFirst();
        } else if (option == QLatin1String("--range")) {
            range = args.takeFirst();
        } else if (option == QLatin1String("--desc")) {
            QString name = args.takeFirst();
            // The own text travels inside the option: "opis=abc" gives the text "abc" from the
            // sixth character on and leaves "opis" as the name to look up.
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
    // One code for all points and each point's own code exclude each other. The check stands after
    // the loop, so the order of the two options doesn't matter.
    if (how.ByPointCode && !how.SymbolCode.isEmpty())
        return Usage();
    if (!LoadMapFile(in))
        return 1;
    TPointChooser chooser;
    // Must be set before Fill, which gathers the points to choose from; afterwards the hidden
    // points would already be in.
    chooser.ShownOnly = true;
    chooser.Fill();
    if (range.isEmpty())
        chooser.IncludeAll();
    else
        chooser.SelectRange(range, true);
    const DotSeparatorScope dot;
    const TPointsToSymbolsResult made = PointsToSymbols(chooser.Chosen(), how);
    std::printf("%d %d\n", made.Symbols, int(made.Descriptions.size()));
    return WriteMap(out) ? 0 : 1;
}

// The terrain model of a point file, written as its triangle file.
int TriangulateVerb(const QStringList& args)
{
    // Runs without an application object and without the global state, so it may use nothing that
    // needs them. Reading, computing and writing share one handler, and the out-of-range case is
    // thrown so that it ends there as well.
    try {
        TTriangulation model = TTriangulation::CreateFromFile(args[0]);
        const auto made = model.Make();
        if (made == TTriangulation::MakeResult::OutOfRange)
            throw std::runtime_error(TTriangulation::OutOfRangeText().toStdString());
        // Points that span no area are not an error: the message goes out, the file is written,
        // and the exit code stays 0.
        if (made == TTriangulation::MakeResult::NoExtent)
            std::fprintf(stderr, "tvdtool: the points span no area; no triangles\n");
        model.MakeOutFile(args[1]);
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "tvdtool: %s\n", e.what());
        return 1;
    }
    return 0;
}

// The terrain model of the open map's free points (those of height 0
// skipped); the caller frees it with FreeTriangulation.
bool BuildModelOfFreePoints()
{
    // The model is global, and the callers release it with FreeTriangulation also when this
    // returns false. The list holds pointers into the map's objects and owns none of them.
    InitTriangulation();
    std::vector<const T_Free_Point*> points;
    for (int i = 0; i < MapObjects->Count(); ++i)
        if (auto* p = dynamic_cast<const T_Free_Point*>(MapObjects->GetItems(i)))
            points.push_back(p);
    return BuildTerrainModelFrom(points, true) == TBuildResult::Built;
}

// Contour lines over the model of the map's free points (those of height 0
// skipped), added to the map, which is written to OUT.
int ContoursVerb(QStringList args)
{
    // Loads the map, builds the model, adds the contours to the map and writes it. At least one of
    // --interval and --single is needed, and with both the single contour comes after the others.
    if (args.size() < 2)
        return Usage();
    const QString in = args.takeFirst(), out = args.takeFirst();
    double interval = 0, single = 0;
    bool haveInterval = false, haveSingle = false, half = false, quarter = false, thick = false;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        bool ok = true;
        // An option that needs a value but is the last word fails the test for more words and
        // falls through to the last branch, so it gives the usage text like an unknown one.
        if (a == QLatin1String("--interval") && !args.isEmpty()) {
            interval = args.takeFirst().toDouble(&ok);
            haveInterval = true;
        } else if (a == QLatin1String("--single") && !args.isEmpty()) {
            single = args.takeFirst().toDouble(&ok);
            haveSingle = true;
        } else if (a == QLatin1String("--half")) {
            half = true;
        } else if (a == QLatin1String("--quarter")) {
            quarter = true;
        } else if (a == QLatin1String("--thick")) {
            thick = true;
        } else {
            ok = false;
        }
        if (!ok)
            return Usage();
    }
    if (!haveInterval && !haveSingle)
        return Usage();
    if (!LoadMapFile(in))
        return 1;
    AnswerPrompt prompt({});
    ScopedPrompt scoped(prompt);
    // From here on failures are noted in rc and not returned, so that the model is released at the
    // one way out.
    int rc = 0;
    if (!BuildModelOfFreePoints()) {
        rc = 1;
    } else {
        TContourResult r = TContourResult::Done;
        if (haveInterval)
            r = MakeContours(thick, half, quarter, interval);
        // The second step runs only when the first went well or was not asked for, so r keeps the
        // first error for the message.
        if (r == TContourResult::Done && haveSingle)
            r = MakeSingleContour(single);
        if (r != TContourResult::Done) {
            std::fprintf(stderr, "tvdtool: %s\n", qPrintable(ContourResultText(r)));
            rc = 1;
        }
    }
    // A map with only part of the contours is not written.
    if (rc == 0 && !WriteMap(out))
        rc = 1;
    FreeTriangulation();
    return rc;
}

// The three-dimensional picture of the model of the map's free points
// (those of height 0 skipped), 1000 x 800, turned N steps to the right
// (negative: to the left), heights exaggerated X times (10).
int View3DVerb(QStringList args)
{
    // Writes a picture and leaves the map alone, so there is no WriteMap here. The options come in
    // pairs, and a word left over gives the usage text.
    if (args.size() < 2)
        return Usage();
    const QString in = args.takeFirst(), out = args.takeFirst();
    int turn = 0;
    double h = 10;
    while (args.size() >= 2) {
        const QString a = args.takeFirst(), v = args.takeFirst();
        // Stays false for a name that neither branch knows, so an unknown option and a bad number
        // are caught by the same test.
        bool ok = false;
        if (a == QLatin1String("--turn"))
            turn = v.toInt(&ok);
        else if (a == QLatin1String("--h"))
            h = v.toDouble(&ok);
        if (!ok)
            return Usage();
    }
    if (!args.isEmpty())
        return Usage();
    if (!LoadMapFile(in))
        return 1;
    AnswerPrompt prompt({});
    ScopedPrompt scoped(prompt);
    // Starts as a failure and becomes 0 only once the picture is saved, so a model that can't be
    // built needs no branch of its own.
    int rc = 1;
    if (BuildModelOfFreePoints()) {
        TView3DAngles angles;
        // The view turns in steps, so the angle is reached by repeating them: -3 makes three steps
        // to the left, and 0 keeps the starting view.
        for (int i = 0; i < std::abs(turn); ++i)
            turn > 0 ? angles.Right() : angles.Left();
        QImage picture(1000, 800, QImage::Format_RGB32);
        Render3D(picture, *Triangulation, angles.alfa_horiz, angles.alfa_vert, h, MapViewport->Scale);
        QString error;
        if (SaveBmp3D(picture, out, error))
            rc = 0;
        else
            std::fprintf(stderr, "tvdtool: %s\n", qPrintable(error));
    }
    FreeTriangulation();
    return rc;
}

} // namespace

// A macro for the running program; no map state is needed.
static int SendMacroVerb(int argc, char** argv)
{
    // main calls this before it makes an application object, so the verb makes its own, without
    // graphics. mid(2) drops the program's name and the verb.
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(2);
    QString server = QStringLiteral("tvdview");
    // The option counts only in first place. "--server X A B" sends A and B to the service X,
    // while a "--server" further on is a line of the macro.
    if (args.size() >= 2 && args[0] == QLatin1String("--server")) {
        server = args[1];
        args = args.mid(2);
    }
    if (args.isEmpty())
        return Usage();
    QString reply, error;
    const bool ok = SendMacro(server, args, reply, error);
    // An error means that no answer came. A service that answers with something other than "OK"
    // has its answer printed to standard output, and the code is 1 as well.
    if (!error.isEmpty()) {
        std::fprintf(stderr, "tvdtool: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    std::printf("%s\n", reply.toLocal8Bit().constData());
    return ok ? 0 : 1;
}

// Handles the two verbs that need no map first, then sets up Qt and the global state and passes
// the rest of the words to the function of the verb. Exit codes are 0 for success, 1 for a job
// that failed, 2 for a wrong command line and 3 for lack of memory.
int main(int argc, char** argv)
{
    // Timed beside qdelaunay as a whole process: no toolkit application and
    // no map state are needed.
    if (argc >= 2 && std::strcmp(argv[1], "triangulate") == 0)
        return argc == 4 ? TriangulateVerb({QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])})
                         : Usage();
    if (argc >= 2 && std::strcmp(argv[1], "send-macro") == 0)
        return SendMacroVerb(argc, argv);
    // Qt reads this when the application object is made, so it must be set before. It lets the
    // tool run on a machine without a display, and a platform already chosen in the environment is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    if (args.isEmpty())
        return Usage();
    const QString verb = args.takeFirst();
    // The order matters to the verbs: they use the global lists, the viewport and the settings, so
    // these have to exist before the first verb runs.
    InitGlobalState();
    RegisterRasterMaker();
    InstallPrinting();
    int result = 2;
    try {
        if (verb == QLatin1String("roundtrip") && args.size() == 2) {
            // The && binds before the ?, so OUT is written only when the map was loaded, and
            // either failure gives 1.
            result = LoadMapFile(args[0]) && WriteMap(args[1]) ? 0 : 1;
        } else if (verb == QLatin1String("dump") && args.size() == 1) {
            result = Dump(args[0], false);
        } else if (verb == QLatin1String("dump") && args.size() == 2 && args[1] == QLatin1String("--objects")) {
            result = Dump(args[0], true);
        } else if (verb == QLatin1String("export-dxf")) {
            result = ExportDxf(args);
        } else if (verb == QLatin1String("render")) {
            result = Render(args);
        } else if (verb == QLatin1String("print")) {
            result = Print(args);
        } else if (verb == QLatin1String("import-dxf")) {
            result = ImportDxfVerb(args);
        } else if (verb == QLatin1String("make-seed-dgn") || verb == QLatin1String("export-dgn")
                   || verb == QLatin1String("import-dgn")) {
            result = DgnVerb(verb, args);
        } else if (verb == QLatin1String("export-shp") || verb == QLatin1String("export-swing")
                   || verb == QLatin1String("export-swde") || verb == QLatin1String("import-shp")
                   || verb == QLatin1String("import-swde")) {
            result = ExchangeVerb(verb, args);
        } else if (verb == QLatin1String("import-geomap") || verb == QLatin1String("import-tango")) {
            // Called for the GEO-MAP and TANGO verbs alone, just before the exchange starts. The
            // other verbs run without it.
            InstallAttributeTexts();
            result = ImportExchangeVerb(args, verb == QLatin1String("import-geomap") ? &ImportGeoMap : &ImportTango);
        } else if (verb == QLatin1String("export-geomap") || verb == QLatin1String("export-tango")) {
            InstallAttributeTexts();
            result = ExportExchangeVerb(args, verb == QLatin1String("export-geomap") ? &ExportGeoMap : &ExportTango);
        } else if (verb.startsWith(QLatin1String("export-ewmapa")) || verb.startsWith(QLatin1String("import-ewmapa"))
                   || verb == QLatin1String("import-p89") || verb == QLatin1String("import-text-points")
                   || verb == QLatin1String("import-ewa")) {
            result = EwmapaVerb(verb, args);
        } else if (verb == QLatin1String("fit")) {
            result = FitVerb(args);
        } else if (verb == QLatin1String("view3d")) {
            result = View3DVerb(args);
        } else if (verb == QLatin1String("contours")) {
            result = ContoursVerb(args);
        } else if (verb == QLatin1String("calibrate")) {
            result = CalibrateVerb(args);
        } else if (verb == QLatin1String("draw-table")) {
            result = DrawTableVerb(args);
        } else if (verb == QLatin1String("add-raster")) {
            result = AddRasterVerb(args);
        } else if (verb == QLatin1String("export-bmp")) {
            result = ExportBmpVerb(args);
        } else if (verb == QLatin1String("raster-op")) {
            result = RasterOpVerb(args);
        } else if (verb == QLatin1String("vectorize")) {
            result = VectorizeVerb(args);
        } else if (verb == QLatin1String("export-points") || verb == QLatin1String("export-zentrix")) {
            result = PointsVerb(verb, args);
        } else if (verb == QLatin1String("section")) {
            result = SectionVerb(args);
        } else if (verb == QLatin1String("points-to-symbols")) {
            result = PointsToSymbolsVerb(args);
        } else if (verb == QLatin1String("sheet-frame")) {
            result = SheetFrameVerb(args);
        } else if (verb == QLatin1String("sheet") && args.size() == 2) {
            result = Sheet(args[0], args[1]);
        } else if (verb == QLatin1String("gen") && (args.size() == 2 || (args.size() == 3 && args[2] == QLatin1String("--lines")))) {
            bool ok = false;
            const long long n = args[0].toLongLong(&ok);
            // Zero is allowed and gives a map with ten layers and no objects. The seed is not an
            // option, so both generators use their default, and two runs with the same N make the
            // same objects.
            if (!ok || n < 0)
                return Usage();
            if (args.size() == 3)
                GenerateSyntheticMap(n);
            else
                GenerateMixedMap(n);
            result = WriteMap(args[1]) ? 0 : 1;
        } else {
            return Usage();
        }
    } catch (const std::bad_alloc&) {
        // Nothing is freed on the way out: the memory may be in any state.
        std::fprintf(stderr, "tvdtool: out of memory\n");
        // _Exit ends the process without the usual clean-up, so nothing would flush the stream for
        // it.
        std::fflush(stderr);
        std::_Exit(3);
    }
    // A dump only reads: the map it leaves open goes with the process,
    // which returns its memory at once, instead of being taken apart
    // object by object first. Nor is the toolkit taken apart: its font
    // database, never used by a dump, would read the whole font
    // configuration only to drop it. (Under the address sanitizer the
    // process ends the usual way, so that its leak check runs.)
    if (verb == QLatin1String("dump")) {
#if !defined(__SANITIZE_ADDRESS__)
        // _Exit doesn't write out buffered output, so without this flush the end of a long dump
        // could be lost. The exit code was already fixed by the flush at the end of Dump.
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(result);
#endif
    } else {
        // The other verbs that reach this point take the global objects apart here, while the
        // application object still exists, since app is destroyed only when main returns.
        FreeGlobalObjects();
    }
    return result;
}
