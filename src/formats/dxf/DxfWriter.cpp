/*
 * Puts together the DXF text of the open map in one forward pass: version and code page, the view,
 * line types, layers and text style, then block definitions, then entities. WriteMapDxf drives the
 * pass and reads the map from globals such as MapViewport, LineTypes, MapLayers, MapBlocks and
 * MapObjects, while the small group writers put out a code line and a value line. Blocks come
 * before the entities that may name them, and the bytes written in the last section decide whether
 * the export held anything. ExportMapToDxf hands the pass to the exchange-file writer.
 */
#include "formats/dxf/DxfWriter.h"

#include "document/objects/DxfContext.h"
#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/objects/TBlocks.h"
#include "document/io/ExchangeFile.h"
#include "document/io/TextFile.h"
#include "document/Tlayer.h"
#include "document/Tltlist.h"
#include "document/objects/Tnode.h"
#include "document/Tobjlist.h"
#include "document/Tstlist.h"
#include "document/objects/Tsymbol.h"
#include "document/Utils.h"
#include "document/render/SymbolDef.h"
#include "document/render/View.h"
#include "formats/core/DefinitionCommands.h"
#include "formats/recode/RecodeTable.h"

#include <QSet>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

void Group(TTextFile& F, const char* code, const char* value)
{
    F.WriteBytesLine(code);
    F.WriteBytesLine(value);
}

// Texts and names held as QString go through WriteLine, unlike the literals of the overload above,
// whose bytes are written as they stand.
void Group(TTextFile& F, const char* code, const QString& value)
{
    F.WriteBytesLine(code);
    F.WriteLine(value);
}

void IntGroup(TTextFile& F, const char* code, long long value)
{
    F.WriteBytesLine(code);
    F.WriteInt(value);
}

void RealGroup(TTextFile& F, const char* code, double value, int decimals = 4)
{
    F.WriteBytesLine(code);
    WriteDxfFixed(F, value, decimals);
}

// Only the view centre follows the map; the other values are constants. Without a viewport the
// extents stay 0 and the view is centred on the origin.
void WriteVport(TTextFile& F)
{
    double minx = 0, miny = 0, maxx = 0, maxy = 0;
    if (MapViewport) {
        minx = MapViewport->minx;
        miny = MapViewport->miny;
        maxx = MapViewport->maxx;
        maxy = MapViewport->maxy;
    }
    Group(F, "  0", "TABLE");
    Group(F, "  2", "VPORT");
    Group(F, "  0", "VPORT");
    Group(F, "  2", "*ACTIVE");
    IntGroup(F, " 70", 0);
    RealGroup(F, " 10", 0);
    RealGroup(F, " 20", 0);
    RealGroup(F, " 11", 1);
    RealGroup(F, " 21", 1);
    // The map's y runs east and its x north, so the middle of y goes into the X group and the
    // middle of x into the Y group: miny 100 and maxy 300 give 200.00 here.
    RealGroup(F, " 12", (miny + maxy) / 2, 2);
    RealGroup(F, " 22", (minx + maxx) / 2, 2);
    RealGroup(F, " 13", 0);
    RealGroup(F, " 23", 10);
    RealGroup(F, " 14", 10);
    RealGroup(F, " 24", 10);
    RealGroup(F, " 15", 10);
    RealGroup(F, " 25", 10);
    RealGroup(F, " 16", 0);
    RealGroup(F, " 26", 0);
    RealGroup(F, " 36", 1);
    RealGroup(F, " 17", 0);
    RealGroup(F, " 27", 0);
    RealGroup(F, " 37", 0);
    RealGroup(F, " 40", 1000);
    RealGroup(F, " 41", 2);
    RealGroup(F, " 42", 50);
    RealGroup(F, " 43", 0);
    RealGroup(F, " 44", 0);
    RealGroup(F, " 50", 0);
    RealGroup(F, " 51", 0);
    IntGroup(F, " 71", 0);
    IntGroup(F, " 72", 100);
    IntGroup(F, " 73", 1);
    IntGroup(F, " 74", 1);
    IntGroup(F, " 75", 0);
    IntGroup(F, " 76", 0);
    IntGroup(F, " 77", 0);
    IntGroup(F, " 78", 0);
    Group(F, "  0", "ENDTAB");
}

void WriteStyle(TTextFile& F)
{
    Group(F, "  0", "TABLE");
    Group(F, "  2", "STYLE");
    Group(F, "  0", "STYLE");
    Group(F, "  2", "STYL_ARIAL");
    Group(F, " 70", "  0");
    Group(F, " 40", "0");
    RealGroup(F, " 41", DxfTextWidthFactor);
    Group(F, " 42", "2.0");
    Group(F, " 50", "0.1");
    Group(F, " 71", "  0");
    Group(F, "  3", "simplex");
    Group(F, "  4", "");
    Group(F, "  0", "ENDTAB");
}

// The dash elements of a pattern: integers up to the first word that is
// none (the end of the text included).
std::vector<long long> DashElements(const QString& Desc)
{
    std::vector<long long> out;
    qsizetype i = 0;
    const qsizetype n = Desc.size();
    for (;;) {
        while (i < n && Desc[i] == QLatin1Char(' '))
            ++i;
        qsizetype j = i;
        while (j < n && Desc[j] != QLatin1Char(' '))
            ++j;
        long long v = 0;
        // An empty word (j == i) can only mean that the text has run out, which is what ends the
        // loop. "20 -10 x 5" gives 20 and -10; the 5 is not reached.
        if (j == i || !TTextFile::ToInt(QStringView(Desc).mid(i, j - i).toString(), v))
            return out;
        out.push_back(v);
        i = j;
    }
}

// Takes the next point off S, so calls in a row read the points in their order. P is set only on
// success, with x east and y north as DXF wants them.
bool ReadScaledPoint(QString& S, int Scale, QPointF& P)
{
    QPoint raw;
    if (!ReadDefPoint(S, raw))
        return false;
    P = QPointF(raw.x(), raw.y()); // x = b (east), y = a (north)
    ScaleDefPoint(P, Scale);
    return true;
}

// Layer "0" and colour 0 (by block) let the entities of a block take the layer and colour of the
// INSERT that places it, so one definition serves symbols on different layers.
void EntityStart(TTextFile& F, const char* name)
{
    Group(F, "  0", name);
    Group(F, "  8", "0");
    IntGroup(F, " 62", 0);
}

void XY(TTextFile& F, const char* cx, const char* cy, QPointF P)
{
    RealGroup(F, cx, P.x());
    RealGroup(F, cy, P.y());
}

void Circle(TTextFile& F, QPointF C, double R)
{
    EntityStart(F, "CIRCLE");
    XY(F, " 10", " 20", C);
    RealGroup(F, " 40", R);
}

QString BlockName(const QString& Code)
{
    return DxfSymbolBlockName(Code);
}

// The active-layer mode compares layer numbers only and does not ask whether the object is shown.
// A mode that is neither of the two tested passes every object.
bool ObjectPasses(const T_Node* Node, int Mode)
{
    if (Mode == dxfShown)
        return Node->Showed();
    if (Mode == dxfActiveLayer)
        return Node->LayerNumber == ActiveLayer;
    return true;
}

} // namespace

// The dashes are read first because their count and total length precede them in the entry. Tenths
// of a millimetre divided by 10000 are metres on paper, and times the scale metres in the field:
// "20 -10" at 500 gives elements 1.0 and -0.5 and a length of 1.5. Gaps are negative, hence the
// absolute values in the sum. A description with no elements gives count 0 and no dashes, a
// continuous line.
void WriteLineTypeDxf(int Code, const QString& Name, const QString& Desc, TTextFile& F, int Scale)
{
    const std::vector<long long> elements = DashElements(Desc);
    double sum = 0;
    for (long long e : elements)
        sum += std::fabs(double(e));
    Group(F, "  0", "LTYPE");
    Group(F, "  2", DxfSafeName(RecodeLineCode(QString::number(Code))));
    Group(F, "  3", Name);
    IntGroup(F, " 72", 65);
    IntGroup(F, " 70", 0);
    IntGroup(F, " 73", (long long)elements.size());
    RealGroup(F, " 40", sum / 10000 * Scale);
    for (long long e : elements)
        RealGroup(F, " 49", double(e) / 10000 * Scale);
}

// Each case reads all its points before it writes the first group, so a command with an unreadable
// point leaves no half-written entity behind. It still answers true then, and the commands after
// it are drawn.
bool WriteSymbolCommandDxf(const QString& Command, int Scale, TTextFile& F)
{
    QString S = Command;
    SkipLeadingBlanks(S);
    QString word;
    if (S.isEmpty() || !CutFirstWord(S, word))
        return false;
    const int code = SymbolCommandCode(word);
    if (code == 0)
        return false;
    switch (code) {
    case 1: {
        QPointF a, b;
        if (!ReadScaledPoint(S, Scale, a) || !ReadScaledPoint(S, Scale, b))
            return true;
        EntityStart(F, "LINE");
        XY(F, " 10", " 20", a);
        XY(F, " 11", " 21", b);
        return true;
    }
    case 2:
    case 3:
    case 4: {
        QPointF p[4];
        for (QPointF& q : p) {
            if (!ReadScaledPoint(S, Scale, q))
                return true;
        }
        // The first two points are opposite corners of the box around the circle, the last two
        // give the directions of the arc's start and end from its centre. The radius is half the
        // box's height; the width only helps to place the centre.
        const QPointF c((p[0].x() + p[1].x()) / 2, (p[0].y() + p[1].y()) / 2);
        const double r = std::fabs(p[1].y() - p[0].y()) / 2;
        // Azimuths take (north, east), so the definition's a before its b.
        const double s = AzimuthOfSegment(c.y(), c.x(), p[2].y(), p[2].x());
        const double e = AzimuthOfSegment(c.y(), c.x(), p[3].y(), p[3].x());
        // Equal directions stand for the full circle. Code 4 draws nothing then, code 2 the
        // outline, code 3 the outline and a filling.
        if (s == e) {
            if (code == 4)
                return true;
            Circle(F, c, r);
            if (code == 3) {
                double rr = r;
                // The filling is nine circles, each a tenth of the radius smaller: r = 10 gives 9,
                // 8 and so on down to 1, stopping before a circle of radius 0.
                for (int k = 0; k < 9; ++k) {
                    rr -= r / 10;
                    Circle(F, c, rr);
                }
            }
            return true;
        }
        EntityStart(F, "ARC");
        XY(F, " 10", " 20", c);
        RealGroup(F, " 40", r);
        // Turns an azimuth (radians, clockwise from north) into a DXF angle (degrees,
        // counter-clockwise from east): 0 gives 90, pi/2 gives 0, pi gives -90. DXF draws the arc
        // counter-clockwise from group 50 to group 51, so start and end must not be swapped.
        RealGroup(F, " 50", (std::numbers::pi / 2 - s) * 180 / std::numbers::pi, 5);
        RealGroup(F, " 51", (std::numbers::pi / 2 - e) * 180 / std::numbers::pi, 5);
        return true;
    }
    case 5: {
        QPointF p;
        if (!ReadScaledPoint(S, Scale, p))
            return true;
        // A dot becomes a circle of 0.1 mm radius on paper: 0.05 at scale 500.
        Circle(F, p, Scale * 0.0001);
        return true;
    }
    default: {
        int n = 0;
        if (!ReadDefCount(S, n))
            return true;
        // The count is outside data: more points than a polygon may hold,
        // or none, give no entity rather than a store run past its end.
        if (n < 1 || n > SymbolPolygonCapacity)
            return true;
        std::vector<QPointF> pts(static_cast<std::size_t>(n));
        for (QPointF& q : pts) {
            if (!ReadScaledPoint(S, Scale, q))
                return true;
        }
        // SOLID takes its corners in zigzag order, so the last two are swapped: A B C D goes out
        // as A B D C, which would otherwise fill a bow tie. A triangle repeats its third point as
        // the fourth. Other counts, and the other codes that come here, go out as a polyline.
        if (code == 7 && (n == 3 || n == 4)) {
            EntityStart(F, "SOLID");
            XY(F, " 10", " 20", pts[0]);
            XY(F, " 11", " 21", pts[1]);
            XY(F, " 12", " 22", pts[n == 4 ? 3 : 2]);
            XY(F, " 13", " 23", pts[2]);
            return true;
        }
        EntityStart(F, "POLYLINE");
        RealGroup(F, " 40", 0);
        RealGroup(F, " 41", 0);
        // Flag 1 closes the polyline, so the first point is not repeated at the end. Group 66
        // announces the vertices, and SEQEND must end them.
        IntGroup(F, " 70", 1);
        IntGroup(F, " 66", 1);
        for (const QPointF& q : pts) {
            Group(F, "  0", "VERTEX");
            Group(F, "  8", "0");
            XY(F, " 10", " 20", q);
            RealGroup(F, " 30", 0);
        }
        Group(F, " 0", "SEQEND");
        return true;
    }
    }
}

void WriteSymbolDefinitionDxf(const QString& Definition, int Scale, TTextFile& F)
{
    // A false from a command ends the walk; the entities written before it stay in the file.
    ForEachDefinitionCommand(Definition, [&](const QString& c) { return WriteSymbolCommandDxf(c, Scale, F); });
}

bool WriteMapDxf(TTextFile& F, int Mode)
{
    // Chains, the free-point index and the line-type names live for this
    // export only.
    DxfExportScope scope;
    // Dash patterns and symbol definitions are in paper units and need a scale; 500 stands in when
    // no viewport is open.
    const int scale = MapViewport ? MapViewport->Scale : 500;

    // The version says what the file is (R12 entities, no handles) and the
    // code page how its texts and names are written: without them readers
    // guess another code page and the Polish letters come out wrong.
    Group(F, "  0", "SECTION");
    Group(F, "  2", "HEADER");
    Group(F, "  9", "$ACADVER");
    Group(F, "  1", "AC1009");
    Group(F, "  9", "$DWGCODEPAGE");
    Group(F, "  3", "ANSI_1250");
    Group(F, "  0", "ENDSEC");

    Group(F, "  0", "SECTION");
    Group(F, "  2", "TABLES");
    WriteVport(F);

    Group(F, "  0", "TABLE");
    Group(F, "  2", "LTYPE");
    IntGroup(F, " 70", 0);
    if (LineTypes) {
        for (const T_Line_Type* t : *LineTypes)
            WriteLineTypeDxf(t->Code, t->Name, t->Desc, F, scale);
    }
    Group(F, "  0", "ENDTAB");

    Group(F, "  0", "TABLE");
    Group(F, "  2", "LAYER");
    IntGroup(F, " 70", 0);
    // The default layer goes out in every mode, whether shown or not; the others are filtered
    // below.
    if (DefaultLayer)
        DefaultLayer->ExportDXF(F);
    if (MapLayers) {
        for (const T_Layer* layer : *MapLayers) {
            if (Mode == dxfAll || layer->Showed())
                layer->ExportDXF(F);
        }
    }
    Group(F, "  0", "ENDTAB");
    WriteStyle(F);
    Group(F, "  0", "ENDSEC");

    Group(F, "  0", "SECTION");
    Group(F, "  2", "BLOCKS");
    QSet<QString> written;
    // Gives the block name to write, or an empty one when the source is blank or the name is
    // taken. The name is entered at once, so a caller that gets one must write the block. Names
    // compare without case, as DXF readers do, and the first definition wins: symbol types come
    // before map blocks.
    auto startBlock = [&](const QString& source) {
        if (StripSpacesAndTabs(source).isEmpty())
            return QString();
        const QString name = BlockName(source);
        const QString key = name.toLower();
        if (written.contains(key))
            return QString();
        written.insert(key);
        return name;
    };
    auto blockHeader = [&](const QString& name, double x, double y) {
        Group(F, "  0", "BLOCK");
        Group(F, "  2", name);
        IntGroup(F, " 70", 64);
        RealGroup(F, " 10", x);
        RealGroup(F, " 20", y);
        RealGroup(F, " 30", 0);
    };
    if (SymbolTypes) {
        for (const T_Symbol_Type* t : *SymbolTypes) {
            const QString name = startBlock(t->Code);
            if (name.isEmpty())
                continue;
            blockHeader(name, 0, 0);
            WriteSymbolDefinitionDxf(t->Desc, scale, F);
            Group(F, "  0", "ENDBLK");
        }
    }
    if (MapBlocks) {
        for (const T_Block* b : *MapBlocks) {
            const QString name = startBlock(b->Name);
            if (name.isEmpty())
                continue;
            // The base point is swapped into DXF order, east (ys) first.
            blockHeader(name, b->ys, b->xs);
            // The entities of a block are written whatever the mode, for they belong to the
            // definition and not to a layer choice.
            for (T_Node* node : b->Entities)
                node->ExportDxf(F);
            Group(F, "  0", "ENDBLK");
        }
    }
    // A symbol whose code the map draws with nothing is still a surveyed
    // object: its INSERT goes out all the same, and names a block that
    // holds one point, so that every reader finds the block and shows the
    // symbol where it stands (an empty block is dropped by some readers).
    auto undrawnBlock = [&](T_Node* node) {
        // The tag is tested before the cast, which is unchecked. Many symbols of one undrawn code
        // still give one block, since startBlock refuses the name the second time.
        if (node->TypeTag() != otSymbol)
            return;
        auto* symbol = static_cast<T_Symbol*>(node);
        if (symbol->CatalogueType() || symbol->GetTempBlock())
            return;
        const QString name = startBlock(symbol->Code);
        if (name.isEmpty())
            return;
        blockHeader(name, 0, 0);
        EntityStart(F, "POINT");
        XY(F, " 10", " 20", QPointF(0, 0));
        RealGroup(F, " 30", 0);
        Group(F, "  0", "ENDBLK");
    };
    if (MapObjects) {
        for (T_Node* node : *MapObjects) {
            if (ObjectPasses(node, Mode))
                undrawnBlock(node);
        }
    }
    // Symbols inside map blocks need their point blocks too, and are taken unfiltered because
    // those blocks were written whole. This runs after the block loop, as a BLOCK cannot be opened
    // inside another.
    if (MapBlocks) {
        for (const T_Block* b : *MapBlocks) {
            for (T_Node* node : b->Entities)
                undrawnBlock(node);
        }
    }
    Group(F, "  0", "ENDSEC");

    Group(F, "  0", "SECTION");
    Group(F, "  2", "ENTITIES");
    // Measured after the section's own header lines, so that only what the objects write counts.
    // An object may pass the filter and still write nothing.
    const qint64 entities = F.BytesWritten();
    if (MapObjects) {
        for (T_Node* node : *MapObjects) {
            if (ObjectPasses(node, Mode))
                node->ExportDxf(F);
        }
    }
    const bool wrote = F.BytesWritten() > entities;
    Group(F, "  0", "ENDSEC");
    Group(F, "  0", "EOF");
    return wrote;
}

bool ExportMapToDxf(const QString& FileName, int Mode, QString* Error)
{
    const QString what = QStringLiteral("punktów, linii, łuków, symboli ani tekstów");
    // Any mode but the two partial ones gets the text for the whole map, in step with
    // ObjectPasses.
    const QString nothing = Mode == dxfShown ? QStringLiteral("mapa nie zawiera widocznych ") + what
        : Mode == dxfActiveLayer             ? QStringLiteral("warstwa aktywna nie zawiera ") + what
                                             : QStringLiteral("mapa nie zawiera ") + what;
    return WriteExchangeFile(
        FileName, QStringLiteral("DXF"), [Mode](TTextFile& F) { return WriteMapDxf(F, Mode); }, nothing, Error);
}
