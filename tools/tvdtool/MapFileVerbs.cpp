// The map-file verbs: roundtrip, dump, gen and the symbol-table sheet.
#include "Common.h"
#include "Verbs.h"

#include "document/Globals.h"
#include "document/Tlayer.h"
#include "document/Tltlist.h"
#include "document/Tobjlist.h"
#include "document/Tstlist.h"
#include "document/io/ExchangeFile.h"
#include "document/io/Storage.h"
#include "document/objects/TBlocks.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/objects/Tmemo.h"
#include "document/objects/Tnode.h"
#include "document/objects/Tole.h"
#include "document/objects/Trtf.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"
#include "document/render/Canvas.h"
#include "document/render/SymbolDef.h"
#include "document/render/View.h"
#include "document/tables/ParadoxTable.h"
#include "platform/AtomicFile.h"
#include "raster/Bitmap.h"
#include "raster/TBmap.h"
#include "support/SyntheticMap.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

// Four decimals for the summary part of the dump: 1.23456 becomes 1.2346. The object lines go
// through Full instead.
QString Real(double v)
{
    return QString::asprintf("%.4f", v);
}

// ---------------------------------------------------------------- dump



QString Quoted(const QString& text)
{
    // Backslashes and quotes get a backslash in front and control characters become two hex
    // digits, so a text with line breaks stays on one line of the dump. A tab comes out as \x09,
    // and a real backslash is doubled, so the two cannot be confused.
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\') + c;
        else if (IsC0Control(c))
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

QString FontFields(const TFont& f)
{
    // The colour is printed as a signed number, so a value with its top bit set shows as negative.
    return QStringLiteral("font=%1 size=%2 fontcolour=%3 bold=%4 italic=%5 underline=%6 strikeout=%7 charset=%8")
        .arg(Quoted(f.Name))
        .arg(f.Size)
        .arg(qint32(f.Color))
        .arg(Flag(f.Bold), Flag(f.Italic), Flag(f.Underline), Flag(f.StrikeOut))
        .arg(f.Charset);
}

// A running 64-bit hash: each byte is XORed in and the state is multiplied, wrapping modulo 2^64.
// The order of the bytes matters, but adding data in pieces gives the same result as adding it at
// once.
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
    // Padded with zeros to 16 digits, so the hashes have one width.
    QString Text() const { return QString::number(h, 16).rightJustified(16, QLatin1Char('0')); }
};

// Long contents are shown as size and hash, which reveals a change without printing the data.
// Empty data gives bytes=0 and the hash's start value.
QString BytesFields(const QByteArray& bytes)
{
    Fnv f;
    f.Add(bytes.constData(), std::size_t(bytes.size()));
    return QStringLiteral("bytes=%1 hash=%2").arg(bytes.size()).arg(f.Text());
}

// Prints one object: the fields common to all nodes, then those of its class, then its detail
// lines. DumpObjects uses it for map objects and, with an indent, for the entities of blocks.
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
    // Vertices and memo lines are held back here, because the object's own line is still being put
    // together and has to come out first.
    QStringList extra;
    // The first class that matches decides the fields. A node of none of these classes is still
    // printed, with the common fields alone.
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
        // The raster may have no bitmap or an empty one; it then gets zero sizes and no hashes.
        const TBitmap* bits = b->Bitmap();
        if (bits && !bits->Empty()) {
            // Pixels and palette are hashed apart, so a dump tells which of the two has changed.
            Fnv pixels, palette;
            for (int row = 0; row < bits->Height(); ++row) {
                for (int col = 0; col < bits->Width(); ++col) {
                    // Each pixel is hashed as a 32-bit value, row by row, so it adds four bytes
                    // whatever the bitmap's depth. The bytes are taken in the machine's own order.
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
        // "bytes=none" marks an object without OLE data, as distinct from data of length 0.
        line += o->Ole() ? BytesFields(o->Ole()->Bytes) : QStringLiteral("bytes=none");
    } else if (const auto* r = dynamic_cast<const T_Rtf*>(node)) {
        line += QStringLiteral(" class=T_Rtf wys=%1 szer=%2 ").arg(Full(r->Wys), Full(r->Szer));
        line += BytesFields(r->Rtf().RtfText());
    }
    out << line;
    out << extra;
}

// Lists the tables before the objects: layers, blocks with their entities, symbol types and line
// types. It reads the global lists, so a map must be installed by then.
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
        // The numbering starts again at 0 in each block; the indent sets the entities off from the
        // map's own objects.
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
    // Objects are numbered from 0 in list order, so inserting one shifts the numbers of those
    // behind it.
    long long i = 0;
    for (const T_Node* node : *MapObjects)
        DumpObject(node, i++, QString(), out);
}

// Prints a summary of a map file and, if objects is set, the full listing after it. The facts
// about the file come from the document that was read, the layers and counts from the global lists
// after the install.
int Dump(const QString& in, bool objects)
{
    T_Map_Document doc;
    if (!ReadMapFile(in, doc))
        return 1;
    // As File > Open leaves the map: a killed save's temporary beside it
    // taken away, the lost records said, the map installed by the rules of
    // a load.
    AtomicFile::RemoveLeftovers(in);
    ReportUnreadObjects(doc);
    // Header, unread count and damage are copied out before doc is handed to InstallMapDocument,
    // because they are printed after it.
    const T_Map_Header h = doc.Header;
    const long long unread = doc.UnreadObjects;
    const T_Map_Damage damage = doc.Damage;
    InstallMapDocument(doc);
    DumpOut out;
    out << QStringLiteral("version %1").arg(h.Version);
    out << QStringLiteral("scale %1").arg(h.Scale);
    out << QStringLiteral("extent %1 %2 %3 %4").arg(Real(h.minxv), Real(h.minyv), Real(h.maxxv), Real(h.maxyv));
    // Optional parts of the header get a line only if the file had them, so a missing line means
    // absent and not zero.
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
        // A layer always has visible or hidden as its first flag; the others are added only when
        // they apply.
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
    // Adds up the entities inside the blocks; they are not part of the objects count further down.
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
        // The distance is checked before looking ahead, so the loop does not read past the end.
        // With 10 objects, the first two visits ask for the objects at 8 and 9 and the rest ask
        // for none.
        constexpr std::ptrdiff_t Ahead = 8;
        // One counter for each tag from 0 to 15; a negative or larger tag goes to the map instead.
        long long small[16] = {};
        const auto first = MapObjects->begin(), last = MapObjects->end();
        for (auto it = first; it != last; ++it) {
            if (last - it > Ahead)
                __builtin_prefetch(*(it + Ahead));
            const int tag = (*it)->TypeTag();
            if (tag >= 0 && tag < 16)
                ++small[tag];
            else
                ++counts[tag];
        }
        // The small counters are moved into the map, whose order then prints the types by rising
        // tag. Tags that did not occur are left out.
        for (int tag = 0; tag < 16; ++tag) {
            if (small[tag] > 0)
                counts[tag] += small[tag];
        }
    }
    out << QStringLiteral("objects %1").arg(MapObjects->Count());
    for (const auto& [tag, n] : counts)
        out << QStringLiteral("  type %1: %2").arg(tag).arg(n);
    if (unread > 0)
        out << QStringLiteral("unread objects %1").arg(unread);
    if (damage.Cut)
        out << QStringLiteral("file ends early in line %1").arg(damage.CutLine);
    if (damage.Unended)
        out << QStringLiteral("file ends without a line end in line %1").arg(damage.UnendedLine);
    // The full listing follows the summary, so the first part of the output is the same with and
    // without --objects.
    if (objects)
        DumpObjects(out);
    // Standard output is buffered, so a failed write, on a full disk for instance, may show up
    // only at this flush and then gives exit code 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// The contact sheet of a symbol table: a person looks at every symbol of
// it at once.
int Sheet(const QString& tablePath, const QString& out)
{
    // Open wants the folder and the file name separately, so the path is split here.
    const QFileInfo fi(tablePath);
    ParadoxTable table;
    if (!table.Open(fi.absolutePath(), fi.fileName())) {
        std::fprintf(stderr, "tvdtool: %s\n", qPrintable(table.ErrorText()));
        return 1;
    }
    // The three columns the sheet draws from. A negative index means that the column is missing,
    // and the file is then refused as no symbol table.
    const int code = table.FieldIndex(QStringLiteral("Code"));
    const int desc = table.FieldIndex(QStringLiteral("Desc"));
    const int width = table.FieldIndex(QStringLiteral("Width"));
    if (code < 0 || desc < 0 || width < 0) {
        std::fprintf(stderr, "tvdtool: %s is no symbol table\n", qPrintable(tablePath));
        return 1;
    }
    constexpr int Cell = 96, Columns = 10;
    const int n = table.RecordCount();
    // Division rounded up: 25 records give (25 + 9) / 10 = 3 rows, an image of 960 by 288 pixels.
    // An empty table still gets one row, since an image of height 0 could not be drawn on or
    // saved.
    const int rows = std::max(1, (n + Columns - 1) / Columns);
    QImage image(Cell * Columns, Cell * rows, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The canvas lives in a block of its own, so that it is gone before the image is written.
        TCanvas canvas(&image);
        const double pixelSize = 0.0254 / 96;
        for (int r = 0; r < n; ++r) {
            // Cells fill from left to right, then down: record 23 is in column 3 of row 2, with
            // its corner at 288, 192.
            const int cx = (r % Columns) * Cell, cy = (r / Columns) * Cell;
            if (QPainter* p = canvas.Painter()) {
                p->setPen(QColor(220, 220, 220));
                p->setBrush(Qt::NoBrush);
                // drawRect covers one pixel more than the given size with a thin pen, so Cell - 1
                // keeps the frame inside its own cell.
                p->drawRect(cx, cy, Cell - 1, Cell - 1);
                p->setPen(QColor(128, 128, 128));
                // The code is centred in a band 16 pixels high that ends 2 pixels above the bottom
                // of the cell.
                p->drawText(QRect(cx, cy + Cell - 18, Cell, 16), Qt::AlignCenter, table.Value(r, code).toString());
            }
            // Pen and brush are set anew for each cell, so a symbol starts from the same state
            // whatever the one before it left behind.
            canvas.Pen = TPen{};
            canvas.Brush = TBrush{clBlack, bsSolid};
            TRect box;
            // The symbol is centred 48 pixels from the left but 40 from the top, which leaves the
            // bottom 16 pixels to the label.
            DrawSymbolDef(cx + Cell / 2, cy + (Cell - 16) / 2, table.Value(r, desc).toString(), 0, pixelSize,
                          pixelSize, 0.25, table.Value(r, width).toDouble(), canvas, clWhite, box);
        }
    }
    if (!WritePicture(image, out, "PNG"))
        return 1;
    return 0;
}

} // namespace

// Loads a map and writes it again without changing it in between, so differences in the output
// come from reading and writing. The && keeps a failed load from writing anything.
int RoundtripVerb(const QString&, QStringList args)
{
    if (args.size() != 2)
        return Usage();
    return LoadMapFile(args[0]) && WriteMap(args[1]) ? 0 : 1;
}

int DumpVerb(const QString&, QStringList args)
{
    // One argument gives the summary; a second one must be exactly --objects, and anything else
    // falls through to the usage text.
    if (args.size() == 1)
        return Dump(args[0], false);
    if (args.size() == 2 && args[1] == QLatin1String("--objects"))
        return Dump(args[0], true);
    return Usage();
}

// Builds a map in memory and saves it. The generators fill the global map, which WriteMap then
// writes.
int GenVerb(const QString&, QStringList args)
{
    if (args.size() != 2 && !(args.size() == 3 && args[2] == QLatin1String("--lines")))
        return Usage();
    bool ok = false;
    // The whole argument must be a number: "12x" fails, a negative count is refused, and 0 is
    // allowed.
    const long long n = args[0].toLongLong(&ok);
    if (!ok || n < 0)
        return Usage();
    // A third argument can only be --lines here, as the test at the top let nothing else through.
    if (args.size() == 3)
        GenerateSyntheticMap(n);
    else
        GenerateMixedMap(n);
    return WriteMap(args[1]) ? 0 : 1;
}

int SheetVerb(const QString&, QStringList args)
{
    if (args.size() != 2)
        return Usage();
    return Sheet(args[0], args[1]);
}
