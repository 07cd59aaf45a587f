/*
 * Writes the map's objects as DGN elements through one shared writer, which CreateDgnFromSeed
 * opens and DgnWriter() hands out. An element is made by filling one of the writer's reusable
 * records, with vertices in its point buffer, and then calling the matching write function.
 * WriteDgnElements picks the routine by object type; a symbol opens a cell, draws its block or
 * catalogue definition inside and closes it, and a block leads back into WriteDgnElements. Colours
 * gather in the writer's table along the way, so ExportDgn rewrites that table after the last
 * element.
 */
#include "formats/dgn/DgnExport.h"

#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/io/ExchangeFile.h"
#include "document/objects/TBlocks.h"
#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/objects/Tmemo.h"
#include "document/Tobjlist.h"
#include "document/Transform.h"
#include "document/Tstlist.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"
#include "document/Utils.h"
#include "document/render/SymbolDef.h"
#include "document/render/View.h"
#include "formats/core/DefinitionCommands.h"
#include "formats/dgn/DgnWriter.h"
#include "formats/recode/RecodeTable.h"
#include "platform/AppPaths.h"
#include "platform/Cp1250.h"
#include "platform/DecimalSeparator.h"
#include "platform/UserPrompt.h"

#include <QSet>
#include <cmath>
#include <numbers>

namespace {

constexpr double RadToDeg = 180 / std::numbers::pi;

// Without a viewport, paper sizes are taken to the ground at 1:500.
int MapScale() { return MapViewport ? MapViewport->Scale : 500; }

// A recoded layer name that reads as an integer gives the level, otherwise the layer number does.
// Anything outside 1 to 63 falls to level 1, so a layer named "70" lands there.
int LevelOf(const T_Node& Node)
{
    int level = int(Node.LayerNumber);
    if (const T_Layer* layer = LayerByNumber(Node.LayerNumber)) {
        bool ok = false;
        const int named = RecodeLayerName(layer->Name).trimmed().toInt(&ok);
        if (ok)
            level = named;
    }
    return level < 1 || level > 63 ? 1 : level;
}

// A recoded line code serves as the style only within 0 to 7; 12, or a code that is no integer,
// gives 0.
int StyleOf(const T_Line& Line)
{
    bool ok = false;
    const int style = RecodeLineCode(QString::number(Line.LineCode)).trimmed().toInt(&ok);
    return ok && style >= 0 && style <= 7 ? style : 0;
}

// Has to run before each write: the records are reused, so the level, complex bit and colour of
// the previous element would otherwise carry over. It may also add Color to the colour table.
void Symbology(TDgnElement& e, int Level, bool Complex, TColor Color, int Style, int Weight)
{
    SetElementLevel(e, Level);
    SetElementComplex(e, Complex);
    SetElementSymbology(e, Style, Weight, DgnColorIndex(Color));
}

// The points of a line in pieces of at most 100 vertices sharing their
// ends.
void WriteLine(T_Line& Line, int Level, bool InBlock)
{
    TDgnWriterState& w = *DgnWriter();
    Symbology(*w.lineString, Level, InBlock, Line.Color(), StyleOf(Line), DgnWeightFromWidth(Line.Width));
    int n = 0;
    bool written = false;
    for (int i = 0; i < Line.Count(); ++i) {
        const T_Real_Point p = Line.GetPoint(i);
        w.DgnPoints[std::size_t(n++)] = TDgnPoint{p.Y, p.X, 0};
        if (n == 100) {
            w.lineString->num_vertices = n;
            WriteDgnLineString();
            // The last vertex opens the next piece, so the pieces join: 150 points give one of 100
            // vertices and one of 51.
            w.DgnPoints[0] = w.DgnPoints[99];
            n = 1;
            written = true;
        }
    }
    // After exactly 100 points n is 1 and the piece is already out, so nothing follows. A line of
    // one point still gets a one-vertex element, an empty line none.
    if (n > 1 || (n == 1 && !written)) {
        w.lineString->num_vertices = n;
        WriteDgnLineString();
    }
}

void WriteTextElement(int Level, bool InBlock, TColor Color, double Angle, int Font, double Height, double East,
                      double North, const QString& Text)
{
    TDgnWriterState& w = *DgnWriter();
    TDgnElement& t = *w.text;
    Symbology(t, Level, InBlock, Color, 0, 0);
    t.rotation = Angle;
    t.font_id = Font;
    t.length_mult = t.height_mult = Height;
    t.origin_x = East;
    t.origin_y = North;
    w.textBuffer = cp1250::encode(Text.left(DgnMaxTextChars));
    WriteDgnText();
}

// Codes whose cell header is turned a further quarter turn; the drawing inside the cell keeps the
// symbol's own angle.
bool IsTurnedCode(const QString& Code)
{
    static const QSet<QString> codes = {QStringLiteral("516"), QStringLiteral("517"), QStringLiteral("518"),
                                        QStringLiteral("521"), QStringLiteral("PNN"), QStringLiteral("PSN"),
                                        QStringLiteral("PWN"), QStringLiteral("PLT")};
    return codes.contains(Code);
}

void WriteSymbol(T_Symbol& S, int Level)
{
    TDgnWriterState& w = *DgnWriter();
    double angle = S.Angle;
    if (IsTurnedCode(S.Code))
        angle += std::numbers::pi / 2;
    TDgnElement& h = *w.cellHeader;
    h.origin_x = S.Y;
    h.origin_y = S.X;
    // Codes that differ only after their sixth character get the same cell name.
    h.name = cp1250::encode(RecodeSymbolCode(S.Code).left(6));
    h.rotation = angle * RadToDeg;
    h.rnglow_x = h.rnglow_y = 0;
    h.rnghigh_x = h.rnghigh_y = 1;
    // From here to FinishDgnCell whatever is written belongs to this cell, so the function must
    // not return in between.
    WriteDgnCellHeader();
    if (T_Block* block = MapBlocks ? MapBlocks->GetBlock(S.Code) : nullptr) {
        // Blocks nested past the drawing budget would write without end;
        // such a symbol gets its point alone (the map shows it as a frame).
        if (block->Expansion() <= MaxBlockExpansion)
            block->ExportDGNAt(S.X, S.Y, S.Angle, S.ReScaleX, S.ReScaleY,
                           [](const std::vector<T_Node*>& Copy) { WriteDgnElements(Copy, true); });
    } else if (const T_Symbol_Type* type = S.CatalogueType()) {
        WriteSymbolDefinitionDgn(type->Desc, MapScale(), S.Color(), S.Angle, type->Width, Level, S.X, S.Y);
    }
    // A cell with nothing inside is no cell, yet the symbol is a surveyed
    // object whose code and place must survive: a code the map draws with
    // nothing gets the map's point at the symbol's place as its drawing.
    if (!w.cells.empty() && w.cells.back().words == 0)
        WriteSymbolCommandDgn(QStringLiteral("punkt 0,0"), MapScale(), S.Color(), S.Angle, 0, Level, S.X, S.Y);
    FinishDgnCell();
}

// Takes the next point off the front of S, so repeated calls read successive points. On failure
// North and East stay unset and must not be used.
bool ReadScaledPoint(QString& S, int Scale, double& North, double& East)
{
    QPoint raw;
    if (!ReadDefPoint(S, raw))
        return false;
    QPointF p(raw.x(), raw.y()); // x = b (east), y = a (north)
    ScaleDefPoint(p, Scale);
    North = p.y();
    East = p.x();
    return true;
}

// A definition point turned about the symbol's point and placed: DGN x
// (east), y (north).
TDgnPoint Place(double North, double East, double Angle, double X, double Y)
{
    // The turn is about 0,0 and so has to come before the shift. With no turn, North 1 and East 2
    // at X 1000, Y 2000 give x 2002, y 1001.
    RotatePoint(North, East, Angle, 0, 0);
    return TDgnPoint{Y + East, X + North, 0};
}

} // namespace

QString DgnSeedPath() { return AppPaths::DataFile(QStringLiteral("Template.dgn")); }

// A linear search for Color, which is added when not found. With no writer open the answer is 0.
int DgnColorIndex(TColor Color)
{
    TDgnWriterState* w = DgnWriter();
    if (!w)
        return 0;
    for (int i = 0; i < w->colorCount; ++i) {
        if (w->DgnColors[i] == Color)
            return i;
    }
    const int index = w->colorCount;
    w->DgnColors[index] = Color;
    // TColor keeps red in its low byte: 0x0000FF fills the entry with 255, 0, 0.
    w->colorTable->color_info[index][0] = Color & 0xff;
    w->colorTable->color_info[index][1] = (Color >> 8) & 0xff;
    w->colorTable->color_info[index][2] = (Color >> 16) & 0xff;
    // The count stops at 255, so the index never passes the table's last entry.
    if (w->colorCount < 255)
        ++w->colorCount;
    return index;
}

// Tested from the widest down, so a bound belongs to the heavier weight: 3.5 gives 2, 3.4 gives 1.
// WidthFromDgnWeight turns 1, 2 and 3 back into 2.5, 3.5 and 5.
int DgnWeightFromWidth(double Width)
{
    if (Width >= 10)
        return 5;
    if (Width >= 7)
        return 4;
    if (Width >= 5)
        return 3;
    if (Width >= 3.5)
        return 2;
    if (Width >= 2.5)
        return 1;
    return 0;
}

void DgnTextAnchor(const T_Text& Text, double& X, double& Y)
{
    X = Text.X;
    Y = Text.Y;
    // This justification is already the lower left, so the text's own point serves.
    if (Text.VertJust == 2 && Text.HorizJust == 0)
        return;
    const int scale = MapScale();
    // The letter height in ground metres: size 11 at 1:500 gives 12 / 2.83 / 1000 * 500, about
    // 2.12.
    const double a = (Text.Font.Size + 1) / 2.83 / 1000 * scale;
    const double dV = Text.VertJust == 0 ? -a : Text.VertJust == 1 ? a / 2 : 0;
    const double w = TextWidthOnMap(Text.Font, scale, Text.Text);
    const double dH = Text.HorizJust == 1 ? w / 2 : Text.HorizJust == 2 ? w : 0;
    Text.MoveXY(X, Y, dV, -dH);
}

// False means no writer, an empty command or an unknown word, and ends the definition. A known
// command with unreadable points answers true and draws nothing, so the commands after it are
// still drawn.
bool WriteSymbolCommandDgn(const QString& Command, int Scale, TColor Color, double Angle, double Width, int Level,
                           double X, double Y)
{
    TDgnWriterState* w = DgnWriter();
    if (!w)
        return false;
    QString S = Command;
    SkipLeadingBlanks(S);
    QString word;
    if (S.isEmpty() || !CutFirstWord(S, word))
        return false;
    const int code = SymbolCommandCode(word);
    if (code == 0)
        return false;
    const int weight = DgnWeightFromWidth(Width);
    switch (code) {
    case 1: {
        double n1, e1, n2, e2;
        // Both points are read before the shared record is touched, so a damaged command leaves no
        // partial element.
        if (!ReadScaledPoint(S, Scale, n1, e1) || !ReadScaledPoint(S, Scale, n2, e2))
            return true;
        Symbology(*w->lineString, Level, true, Color, 0, weight);
        w->DgnPoints[0] = Place(n1, e1, Angle, X, Y);
        w->DgnPoints[1] = Place(n2, e2, Angle, X, Y);
        w->lineString->num_vertices = 2;
        WriteDgnLineString();
        return true;
    }
    case 2:
    case 3:
    case 4: {
        double n[4], e[4];
        for (int i = 0; i < 4; ++i) {
            if (!ReadScaledPoint(S, Scale, n[i], e[i]))
                return true;
        }
        // The first two points are the ends of a diameter: the centre is their midpoint, and the
        // radius half their distance north, so norths of 20 and -20 give 20.
        const double cn = (n[0] + n[1]) / 2, ce = (e[0] + e[1]) / 2;
        const double r = std::fabs(n[1] - n[0]) / 2;
        const TDgnPoint c = Place(cn, ce, Angle, X, Y);
        // tłuk is drawn as łuk: an arc.
        if (code == 3) {
            TDgnElement& el = *w->ellipse;
            Symbology(el, Level, true, Color, 0, weight);
            el.origin_x = c.x;
            el.origin_y = c.y;
            el.primary_axis = el.secondary_axis = r;
            el.rotation = 0;
            // attr_offset may be negative or lie too near the end of raw, hence the check before
            // the byte is cleared.
            if (el.attr_offset >= 0 && el.attr_offset + 8 < el.raw.size())
                el.raw[el.attr_offset + 8] = 0;
            WriteDgnEllipse();
            return true;
        }
        const double s = AzimuthOfSegment(cn, ce, n[2], e[2]);
        const double en = AzimuthOfSegment(cn, ce, n[3], e[3]);
        TDgnElement& a = *w->arc;
        Symbology(a, Level, true, Color, 0, weight);
        a.origin_x = c.x;
        a.origin_y = c.y;
        a.primary_axis = a.secondary_axis = r;
        a.rotation = 0;
        // An azimuth runs from north, a DGN angle from the x axis (east): with Angle 0, azimuth 0
        // starts at 90 degrees and azimuth 90 at 0.
        a.startang = (std::numbers::pi / 2 - s + Angle) * RadToDeg;
        // From azimuth 90 to 0 the sweep is 90 degrees; from 0 to 90 it comes out as -90 and
        // becomes 270.
        double sweep = (s - en) * RadToDeg;
        if (sweep < 0)
            sweep += 360;
        a.sweepang = sweep;
        WriteDgnArc();
        return true;
    }
    case 5: {
        double pn, pe;
        if (!ReadScaledPoint(S, Scale, pn, pe))
            return true;
        const TDgnPoint c = Place(pn, pe, Angle, X, Y);
        TDgnElement& a = *w->arc;
        Symbology(a, Level, true, Color, 0, 0);
        a.origin_x = c.x;
        a.origin_y = c.y;
        // A point is drawn as a full circle with a radius of 0.001 m, at weight 0 whatever Width
        // says.
        a.primary_axis = a.secondary_axis = 0.001;
        a.rotation = 0;
        a.startang = 0;
        a.sweepang = 360;
        WriteDgnArc();
        return true;
    }
    default: {
        int count = 0;
        if (!ReadDefCount(S, count))
            return true;
        // The count is outside data: more points than a polygon holds, or
        // none, write nothing.
        if (count < 1 || count > SymbolPolygonCapacity)
            return true;
        // Nothing is written until the whole polygon is read, so one unreadable point drops all of
        // it.
        for (int i = 0; i < count; ++i) {
            double pn, pe;
            if (!ReadScaledPoint(S, Scale, pn, pe))
                return true;
            w->DgnPoints[std::size_t(i)] = Place(pn, pe, Angle, X, Y);
        }
        // The first point is repeated to close the outline: 4 points give 5 vertices. DgnPoints
        // therefore needs room for SymbolPolygonCapacity + 1.
        w->DgnPoints[std::size_t(count)] = w->DgnPoints[0];
        TDgnElement& el = code == 7 ? *w->shape : *w->lineString;
        Symbology(el, Level, true, Color, 0, weight);
        el.num_vertices = count + 1;
        if (code == 7) {
            if (el.attr_offset >= 0 && el.attr_offset + 8 < el.raw.size())
                el.raw[el.attr_offset + 8] = 0;
            WriteDgnShape();
        } else {
            WriteDgnLineString();
        }
        return true;
    }
    }
}

void WriteSymbolDefinitionDgn(const QString& Definition, int Scale, TColor Color, double Angle, double Width,
                              int Level, double X, double Y)
{
    // An empty command answers false too, so in "a;;b" the b is not drawn.
    ForEachDefinitionCommand(Definition, [&](const QString& c) {
        return WriteSymbolCommandDgn(c, Scale, Color, Angle, Width, Level, X, Y);
    });
}

void WriteDgnElements(const std::vector<T_Node*>& List, bool InBlock)
{
    // The routines below use the writer without checking it, so the check has to stand here.
    if (!DgnWriter())
        return;
    const int scale = MapScale();
    for (T_Node* node : List) {
        const int level = LevelOf(*node);
        switch (node->TypeTag()) {
        case otLine:
            WriteLine(*static_cast<T_Line*>(node), level, InBlock);
            break;
        case otText: {
            auto& t = *static_cast<T_Text*>(node);
            double x = 0, y = 0;
            DgnTextAnchor(t, x, y);
            // A text's angle is passed unconverted, unlike a symbol's, which WriteSymbol turns
            // from radians into degrees. The height is a quarter of the font size in millimetres
            // on paper: size 12 at 1:500 gives 1.5 m.
            WriteTextElement(level, InBlock, t.Color(), t.Angle, t.Font.Italic ? 23 : 0,
                             t.Font.Size / 4.0 / 1000 * scale, y, x, t.Text);
            break;
        }
        case otMemo: {
            auto& m = *static_cast<T_Memo*>(node);
            const double h = m.Font.Size / 4.0 / 1000 * scale;
            // Each line of a memo becomes its own text element. The first sits one letter height
            // south of the memo's point and each further one a height lower; an empty line still
            // takes up its step.
            double north = m.X - h;
            for (const QString& line : m.VerseList) {
                WriteTextElement(level, InBlock, m.Color(), m.Angle, 0, h, m.Y, north, line);
                north -= h;
            }
            break;
        }
        case otSymbol:
            WriteSymbol(*static_cast<T_Symbol*>(node), level);
            break;
        // Objects of other types are passed over; a map holding nothing else ends in ExportDgn's
        // message that there is nothing to write.
        default:
            break;
        }
    }
}

bool ExportDgn(const QString& FileName, double OriginX, double OriginY, QString* Error)
{
    DotSeparatorScope dot;
    const QString seed = DgnSeedPath();
    if (!CreateDgnFromSeed(seed, FileName, 100, OriginX, OriginY, 0, 1, "m", "cm")) {
        ShowError(QStringLiteral("Brak pliku wzorcowego ") + seed);
        if (Error)
            *Error = QStringLiteral("Brak pliku wzorcowego ") + seed;
        return false;
    }
    TDgnWriterState& w = *DgnWriter();
    // Has to precede the first element, so that the first colour met takes entry 0. Entry 255
    // starts out white.
    w.colorCount = 0;
    w.colorTable->color_info[255][0] = w.colorTable->color_info[255][1] = w.colorTable->color_info[255][2] = 255;
    // Taken before any element is written: if the output is still this long afterwards, the map
    // gave nothing and the file is abandoned.
    const qsizetype seedSize = w.out.size();
    try {
        if (MapObjects) {
            std::vector<T_Node*> all;
            all.reserve(std::size_t(MapObjects->Count()));
            for (T_Node* node : *MapObjects)
                all.push_back(node);
            WriteDgnElements(all, false);
        }
    } catch (...) {
        // The open output is given up before the exception travels on to the caller.
        AbandonDgn();
        throw;
    }
    if (w.out.size() == seedSize) {
        AbandonDgn();
        return NothingToWrite(FileName, QStringLiteral("mapa nie zawiera linii, symboli ani tekstów"), Error);
    }
    // The entries were filled while the elements were written, so the table can only be stored
    // now, and it must be before CloseDgn.
    RewriteDgnColorTable();
    QString why;
    if (!CloseDgn(&why)) {
        if (Error)
            *Error = why;
        ShowError(QStringLiteral("Nie można zapisać pliku DGN %1%2").arg(FileName, why.isEmpty() ? QString() : QStringLiteral(": ") + why));
        return false;
    }
    return true;
}
