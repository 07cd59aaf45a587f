// Every format that is both written and read, on the sample map and on a
// generated one: the map is exported with the tables its export command
// proposes, imported with the tables its import command proposes, and the
// two `tvdtool dump --objects` listings are compared object by object
// (matched by kind and place, not by order). What a format cannot hold is
// the format's row of known losses below; everything else has to come back
// within the format's precision.
#include "formats/ExchangeSupport.h"

#include "document/io/Storage.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace {

// The kinds of map object the exchange formats know.
enum Kind { kPoint, kLine, kSymbol, kText, kMemo, kKinds, kNone = kKinds };

const char* const KindNames[] = {"free point", "line", "symbol", "text", "multi-line text"};

Kind KindOf(const QString& cls)
{
    if (cls == QLatin1String("T_Free_Point"))
        return kPoint;
    if (cls == QLatin1String("T_Line"))
        return kLine;
    if (cls == QLatin1String("T_Symbol"))
        return kSymbol;
    if (cls == QLatin1String("T_Text"))
        return kText;
    if (cls == QLatin1String("T_Memo"))
        return kMemo;
    return kNone;
}

// One object of a dump, with what the comparison looks at.
struct TObject {
    Kind kind = kNone;
    QString layer;  // the layer's name
    int lineCode = 0;
    QString code;   // symbol or point code
    QString number; // symbol or point number
    QString text;   // a text's text, a multi-line text's lines joined by "|"
    QString name;   // a line's name
    bool drawn = true; // a symbol whose code the map's catalogue or blocks draw
    QString attrName; // set on attribute texts
    double x = 0, y = 0;
    double height = 0;
    double size = 0;  // font size of texts (their height)
    double angle = 0; // radians for symbols, degrees for texts
    double scale = 0; // the map's scale: a font size times it is a height on the ground
    std::vector<std::pair<double, double>> vertices; // absolute
};

QString Unescape(const QString& quoted)
{
    QString in = quoted.mid(1, quoted.size() - 2), out;
    QByteArray bytes;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == QLatin1Char('\\') && i + 1 < in.size()) {
            if (in[i + 1] == QLatin1Char('x') && i + 3 < in.size()) {
                out += QChar(in.mid(i + 2, 2).toInt(nullptr, 16));
                i += 3;
            } else {
                out += in[++i];
            }
        } else {
            out += in[i];
        }
    }
    return out;
}

std::vector<TObject> ParseDump(const QByteArray& dump)
{
    static const QRegularExpression fieldRe(QStringLiteral("(\\w+)=(\"(?:[^\"\\\\]|\\\\.)*\"|\\S+)"));
    std::map<QString, QString> layers;
    QSet<QString> drawings; // symbol type codes and block names, in capitals
    std::vector<TObject> out;
    double scale = 0;
    bool inObject = false;
    for (QString line : QString::fromUtf8(dump).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QLatin1String("scale ")))
            scale = line.mid(6).toDouble();
        if (line.startsWith(QLatin1String("symboltype code=")) || line.startsWith(QLatin1String("block name="))) {
            static const QRegularExpression name(QStringLiteral("^\\w+ \\w+=(\"(?:[^\"\\\\]|\\\\.)*\")"));
            drawings.insert(Unescape(name.match(line).captured(1)).toUpper());
            continue;
        }
        const bool top = line.startsWith(QLatin1String("object ")) || line.startsWith(QLatin1String("layer number="));
        if (!top && !line.startsWith(QLatin1String("  vertex ")) && !line.startsWith(QLatin1String("  line "))) {
            if (!line.startsWith(QLatin1String("  ")))
                inObject = false;
            continue;
        }
        std::map<QString, QString> f;
        for (auto it = fieldRe.globalMatch(line); it.hasNext();) {
            const auto m = it.next();
            f[m.captured(1)] = m.captured(2);
        }
        auto text = [&](const char* name) { return Unescape(f[QLatin1String(name)]); };
        auto real = [&](const char* name) { return f[QLatin1String(name)].toDouble(); };
        if (line.startsWith(QLatin1String("layer "))) {
            layers[f[QStringLiteral("number")]] = text("name");
            continue;
        }
        if (line.startsWith(QLatin1String("object "))) {
            TObject o;
            o.kind = KindOf(f[QStringLiteral("class")]);
            o.layer = layers.count(f[QStringLiteral("layer")]) ? layers[f[QStringLiteral("layer")]]
                                                                 : QStringLiteral("#") + f[QStringLiteral("layer")];
            o.lineCode = f[QStringLiteral("linecode")].toInt();
            o.code = text("code");
            o.number = text("number");
            o.text = text("text");
            if (o.kind == kLine)
                o.name = text("name");
            o.attrName = text("attrname");
            o.x = real("x");
            o.y = real("y");
            o.height = real("height");
            o.size = real("size");
            o.angle = real("angle");
            out.push_back(o);
            inObject = true;
            continue;
        }
        if (!inObject || out.empty())
            continue;
        TObject& o = out.back();
        const QStringList parts = line.trimmed().split(QLatin1Char(' '));
        if (parts[0] == QLatin1String("vertex") && parts.size() >= 4)
            o.vertices.emplace_back(o.x + parts[2].toDouble(), o.y + parts[3].toDouble());
        else if (parts[0] == QLatin1String("line")) {
            const qsizetype q = line.indexOf(QLatin1Char('"'));
            o.text += (o.text.isEmpty() ? QString() : QStringLiteral("|")) + Unescape(line.mid(q).trimmed());
        }
    }
    for (TObject& o : out) {
        o.drawn = o.kind != kSymbol || drawings.contains(o.code.toUpper());
        o.scale = scale;
    }
    return out;
}

// What a format brings back of one kind of object.
enum Field : unsigned {
    fLayer = 1,     // the layer's name
    fLineCode = 2,  // a line's line code
    fCode = 4,      // the symbol's or point's code
    fNumber = 8,    // the symbol's or point's number
    fHeight = 16,   // the point's or symbol's height
    fText = 32,     // the text
    fVertices = 64, // a line comes back whole, vertex for vertex (else as
                    // segments that together cover it)
    fName = 128,    // a line's name (the parcel number)
    fAngle = 256,   // the angle of a symbol or text (to the full turn)
    fSize = 512,    // the height of a text (its font size)
};

struct TKindRule {
    Kind as = kNone;     // what it comes back as (kNone: not carried)
    unsigned keeps = 0;  // the fields that come back
    double near = 0;     // how far its place may move (0: the format's precision)
    const char* loss = ""; // what does not come back, and why
};

struct TContext;

// What an import makes of its own of one kind of object: why, and the test
// each such object has to pass (nullptr: any).
struct TExtra {
    const char* why = nullptr; // nullptr: the import makes none
    bool (*fits)(const TObject& made, const TContext& c) = nullptr;
};

struct TFormat {
    const char* name;
    const char* extension;
    const char* exportVerb;
    const char* importVerb;
    QStringList exportArgs; // after IN OUT
    QStringList importArgs; // after IN OUT
    double precision;       // of coordinates and heights
    TKindRule rules[kKinds];
    TExtra extras[kKinds] = {};                   // by the kind made
    QString (*layerAs)(const QString&) = nullptr; // the layer name as the format gives it back
    QString (*codeAs)(const QString&) = nullptr;  // the symbol code likewise
    bool parcels = false;              // the parcel file: the named lines alone
    bool pointCodes = false;           // symbols written only under codes beginning with 1 (after the table)
    int pieces = 0;                    // lines longer than this come back in pieces of this many vertices
                                       // sharing their ends (0: whole)
    const char* piecesWhy = "";
    bool heightsOnPaper = false;       // text heights in millimetres on paper (else on the ground)
};

// Places and texts of both listings, gathered once for the extras' tests.
struct TContext {
    QSet<QString> symbolPlaces;  // after: where symbols stand
    QSet<QString> vertexPlaces;  // after: where line vertices lie
    QSet<QString> lineNames;     // before: the lines' names
    QSet<QString> attributeValues; // before: the values of the attribute texts
};

QString PlaceKey(double x, double y)
{
    return QStringLiteral("%1 %2").arg(x, 0, 'f', 2).arg(y, 0, 'f', 2);
}

TContext ContextOf(const std::vector<TObject>& before, const std::vector<TObject>& after)
{
    TContext c;
    for (const TObject& o : after) {
        if (o.kind == kSymbol)
            c.symbolPlaces.insert(PlaceKey(o.x, o.y));
        for (const auto& v : o.vertices)
            c.vertexPlaces.insert(PlaceKey(v.first, v.second));
    }
    for (const TObject& o : before) {
        if (o.kind == kLine && !o.name.isEmpty())
            c.lineNames.insert(o.name);
        if (!o.attrName.isEmpty())
            c.attributeValues.insert(o.text);
    }
    return c;
}

bool AtSymbol(const TObject& o, const TContext& c)
{
    return c.symbolPlaces.contains(PlaceKey(o.x, o.y));
}

bool AtVertex(const TObject& o, const TContext& c)
{
    return c.vertexPlaces.contains(PlaceKey(o.x, o.y));
}

bool AtSymbolOrVertex(const TObject& o, const TContext& c)
{
    return AtSymbol(o, c) || AtVertex(o, c);
}

bool AnAttributeValue(const TObject& o, const TContext& c)
{
    return c.attributeValues.contains(o.text);
}

bool ALineName(const TObject& o, const TContext& c)
{
    return c.lineNames.contains(o.text);
}

bool LampPost(const TObject& o, const TContext&)
{
    return o.code == QLatin1String("SLU");
}

QString UpperCase(const QString& s)
{
    return s.toUpper();
}

// DXF R12 names hold no blanks.
QString DxfName(const QString& s)
{
    QString out = s;
    return out.replace(QLatin1Char(' '), QLatin1Char('_'));
}

// EWMAPA names: one field, in capitals.
QString EwmapaName(const QString& s)
{
    return DxfName(s).toUpper();
}

// Everything a kind of object has, for the table's check that every field
// not kept is named as a loss.
constexpr unsigned Whole[kKinds] = {fLayer | fCode | fNumber | fHeight, fLayer | fLineCode | fVertices,
                                    fLayer | fCode | fNumber | fHeight | fAngle, fLayer | fText | fAngle | fSize,
                                    fLayer | fText | fAngle | fSize};

// The formats written and read, each with the tables its commands propose,
// and what each cannot hold.
std::vector<TFormat> Formats()
{
    const QString sym = QStringLiteral("--sym"), lin = QStringLiteral("--lin");
    const TKindRule none;
    std::vector<TFormat> f;

    f.push_back({"DXF", "dxf", "export-dxf", "import-dxf", {sym, SymbolTablePath("Num2Lit.tkd"), lin, SymbolTablePath("Lin2Lit.tkd")},
                 {sym, SymbolTablePath("DxfSym.tkd"), lin, SymbolTablePath("DxfLin.tkd")}, 0.0001,
                 {{kPoint, fLayer | fHeight, 0, "a POINT holds no number nor code"},
                  {kLine, fLayer | fLineCode | fVertices, 0, "layer names without blanks (R12)"},
                  {kSymbol, fLayer | fCode | fHeight | fAngle, 0, "an INSERT holds no number; block names in capitals"},
                  {kText, fLayer | fText | fAngle | fSize},
                  {kText, fLayer | fText | fAngle | fSize, 15, "a TEXT for each line"}}});
    f.back().layerAs = &DxfName;
    f.back().codeAs = &UpperCase;

    f.push_back({"DGN", "dgn", "export-dgn", "import-dgn", {}, {}, 0.01,
                 {{none.as, 0, 0, "the export writes no free points"},
                  {kLine, fVertices, 0, "levels are numbers: no layer names"},
                  {kSymbol, fCode | fAngle, 5,
                   "a cell holds no number nor height and stands at the lower-left corner of its drawing; names in"
                   " capitals"},
                  {kText, fText | fAngle | fSize, 40, "texts come back left- and bottom-justified, moved by up to their width"},
                  {kText, fText | fAngle | fSize, 15, "a text element for each line"}}});
    f.back().codeAs = &UpperCase;
    f.back().pieces = 100;
    f.back().piecesWhy = "the export writes a line in pieces of at most 100 vertices sharing their ends";

    f.push_back({"SHP", "shp", "export-shp", "import-shp", {}, {}, 1e-6,
                 {{none.as, 0, 0, "lines only"},
                  {kLine, fVertices, 0, "the table's columns hold no layer nor line code"},
                  {none.as, 0, 0, "lines only"},
                  {none.as, 0, 0, "lines only"},
                  {none.as, 0, 0, "lines only"}}});

    f.push_back({"SWDE", "swd", "export-swde", "import-swde", {}, {}, 0.0006,
                 {{kPoint, fNumber | fHeight, 0, "objects take the layer and code of their class"},
                  {kLine, fVertices, 0, "objects take the layer and code of their class"},
                  {none.as, 0, 0, "points and lines only"},
                  {none.as, 0, 0, "points and lines only"},
                  {none.as, 0, 0, "points and lines only"}}});

    f.push_back({"EWMAPA", "ewm", "export-ewmapa", "import-ewmapa",
                 {QStringLiteral("--layers"), sym, SymbolTablePath("Num2Lit.tkd"), lin, SymbolTablePath("Lin2Num.tkd")},
                 {sym, SymbolTablePath("Lit2Num.tkd")}, 0.0001,
                 {{none.as, 0, 0, "the drawing holds no free points"},
                  {kLine, fLayer, 0,
                   "lines as their segments; line codes come back as their line style's; layer names in capitals"},
                  {kSymbol, fLayer | fCode | fAngle, 0, "no symbol number nor height"},
                  {kText, fLayer | fText | fAngle | fSize},
                  {kMemo, fLayer | fText | fAngle | fSize}}});
    f.back().extras[kSymbol] = {"a lamp (515a) brings its post \"SLU\" along", &LampPost};
    f.back().heightsOnPaper = true;
    f.back().layerAs = &EwmapaName;

    f.push_back({"EWMAPA parcels", "txt", "export-ewmapa-parcels", "import-ewmapa-parcels", {}, {}, 0.005,
                 {{none.as, 0, 0, "points at the parcels' vertices only"},
                  {kLine, fVertices | fName, 0, "the parcels alone, without layer and code"},
                  {none.as, 0, 0, "the parcels alone"},
                  {none.as, 0, 0, "the parcels alone"},
                  {none.as, 0, 0, "the parcels alone"}}});
    f.back().extras[kPoint] = {"the file's points at the parcels' vertices", &AtVertex};
    f.back().extras[kText] = {"each parcel's number as a text", &ALineName};
    f.back().parcels = true;

    f.push_back({"GEO-MAP", "gmp", "export-geomap", "import-geomap", {sym, SymbolTablePath("Sym2Gmap.tkd"), lin, SymbolTablePath("Lin2Gmap.tkd")},
                 {sym, SymbolTablePath("Gmap2num.tkd"), lin, SymbolTablePath("Gmap2lin.tkd")}, 0.0006,
                 {{none.as, 0, 0, "free points are not written"},
                  {kLine, fVertices, 0, "the layer is named by the GEO-MAP code; codes shared"},
                  {kSymbol, fCode | fHeight | fAngle, 0,
                   "the export writes no symbol number; the layer is named by the GEO-MAP code; codes the table does"
                   " not make point codes are not written"},
                  {kText, fText | fAngle, 0, "no layer; no height: the export writes every text under the code 7000"},
                  {kText, fText | fAngle, 15, "a text for each line"}}});
    f.back().extras[kPoint] = {"a point object is a symbol and a free point; a numbered vertex a free point",
                               &AtSymbolOrVertex};
    f.back().extras[kText] = {"the export writes the attribute texts as texts too", &AnAttributeValue};
    f.back().codeAs = &UpperCase;
    f.back().pointCodes = true;

    f.push_back({"TANGO", "tng", "export-tango", "import-tango", {sym, SymbolTablePath("Num2Lit.tkd"), lin, SymbolTablePath("Lin2Lit.tkd")},
                 {sym, SymbolTablePath("Lit2Num.tkd"), lin, SymbolTablePath("Lit2Lin.tkd")}, 0.0006,
                 {{kSymbol, fNumber | fHeight, 0, "free points come back as symbols 203"},
                  {kLine, fLineCode | fVertices, 0, "the layer is named by the code"},
                  {kSymbol, fCode | fNumber | fHeight | fAngle, 0, "the layer is named by the code"},
                  {kText, fText | fAngle | fSize, 0, "the layer is that of the object before"},
                  {kMemo, fText | fAngle | fSize, 0, "the layer is that of the object before"}}});
    f.back().heightsOnPaper = true;
    return f;
}

// The symbol codes the GEO-MAP export's table turns into point codes.
const QSet<QString>& PointCodes()
{
    static const QSet<QString> codes = [] {
        QSet<QString> out;
        const QString table = QString::fromUtf8(ReadBytes(SourcePath(QStringLiteral("data/SYMBOLE/Sym2Gmap.tkd.txt"))));
        for (const QString& line : table.split(QLatin1Char('\n'))) {
            const QStringList f = line.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (f.size() == 2 && f[1].startsWith(QLatin1Char('1')))
                out.insert(f[0]);
        }
        return out;
    }();
    return codes;
}

struct TPlace {
    double x, y;
};

TPlace PlaceOf(const TObject& o)
{
    if (!o.vertices.empty())
        return {o.vertices.front().first, o.vertices.front().second};
    return {o.x, o.y};
}

bool Near(double ax, double ay, double bx, double by, double tol)
{
    return std::fabs(ax - bx) <= tol && std::fabs(ay - by) <= tol;
}

bool SameVertices(const std::vector<std::pair<double, double>>& a, const std::vector<std::pair<double, double>>& b,
                  double tol)
{
    if (a.size() != b.size())
        return false;
    const std::size_t n = a.size();
    bool forward = true, backward = true;
    for (std::size_t i = 0; i < n && (forward || backward); ++i) {
        const auto& p = a[i];
        const auto& q = b[i];
        const auto& r = b[n - 1 - i];
        forward = forward && Near(p.first, p.second, q.first, q.second, tol);
        backward = backward && Near(p.first, p.second, r.first, r.second, tol);
    }
    return forward || backward;
}

// The objects after the round trip of one kind, sorted by X for a window
// search around each place.
class TIndex {
public:
    TIndex(const std::vector<TObject>& all, Kind kind)
    {
        for (const TObject& o : all)
            if (o.kind == kind && o.attrName.isEmpty())
                items_.push_back(&o);
        std::sort(items_.begin(), items_.end(),
                  [](const TObject* a, const TObject* b) { return PlaceOf(*a).x < PlaceOf(*b).x; });
        used_.assign(items_.size(), false);
    }
    // The first unused object within tol of (x, y) for which accept holds.
    template <class Accept>
    const TObject* Take(double x, double y, double tol, Accept&& accept)
    {
        auto lo = std::lower_bound(items_.begin(), items_.end(), x - tol,
                                   [](const TObject* o, double v) { return PlaceOf(*o).x < v; });
        for (auto it = lo; it != items_.end() && PlaceOf(**it).x <= x + tol; ++it) {
            const std::size_t i = std::size_t(it - items_.begin());
            if (!used_[i] && Near(PlaceOf(**it).x, PlaceOf(**it).y, x, y, tol) && accept(**it)) {
                used_[i] = true;
                return *it;
            }
        }
        return nullptr;
    }
    template <class Visit>
    void ForEachUnused(Visit&& visit) const
    {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (!used_[i])
                visit(*items_[i]);
    }

private:
    std::vector<const TObject*> items_;
    std::vector<bool> used_;
};

QString Describe(const TObject& o)
{
    QString s = QStringLiteral("%1 at %2 %3 on \"%4\"")
                    .arg(QLatin1String(KindNames[o.kind]))
                    .arg(o.x, 0, 'f', 3)
                    .arg(o.y, 0, 'f', 3)
                    .arg(o.layer);
    if (o.kind == kLine)
        s += QStringLiteral(" (%1 vertices from %2 %3, code %4)")
                 .arg(o.vertices.size())
                 .arg(PlaceOf(o).x, 0, 'f', 3)
                 .arg(PlaceOf(o).y, 0, 'f', 3)
                 .arg(o.lineCode);
    if (!o.code.isEmpty() || !o.number.isEmpty())
        s += QStringLiteral(" code \"%1\" number \"%2\"").arg(o.code, o.number);
    if (!o.text.isEmpty())
        s += QStringLiteral(" \"%1\"").arg(o.text);
    return s;
}

// The map file keeps angles to four decimals (of radians for symbols, of
// degrees for texts) and every format writes them at least as finely: a
// symbol that comes back a full turn apart is rounded on each side.
constexpr double AngleTolerance = 1.0001e-4;

// Whether b points elsewhere than a, a full turn being no turn.
bool Turned(const TObject& a, const TObject& b)
{
    const double full = a.kind == kSymbol ? 2 * M_PI : 360;
    return std::fabs(std::remainder(a.angle - b.angle, full)) > AngleTolerance;
}

// Whether b's text is as high as a's: on paper (the font size) for a
// format that writes heights in millimetres on paper; else on the ground,
// as a format without the map's scale brings a text back at the new map's
// scale, in font sizes (whole numbers) of that scale.
bool Resized(const TObject& a, const TObject& b, bool onPaper)
{
    if (onPaper)
        return a.size != b.size;
    return std::fabs(a.size * a.scale - b.size * b.scale) > 0.5 * b.scale;
}

// The differences of the kept fields, one line each.
QStringList Differences(const TFormat& f, unsigned keeps, const TObject& a, const TObject& b)
{
    QStringList out;
    const QString layer = f.layerAs ? f.layerAs(a.layer) : a.layer;
    if ((keeps & fLayer) && b.layer != layer)
        out << QStringLiteral("layer \"%1\" came back as \"%2\"").arg(layer, b.layer);
    if ((keeps & fLineCode) && a.lineCode != b.lineCode)
        out << QStringLiteral("line code %1 came back as %2").arg(a.lineCode).arg(b.lineCode);
    const QString code = f.codeAs ? f.codeAs(a.code) : a.code;
    if ((keeps & fCode) && b.code != code)
        out << QStringLiteral("code \"%1\" came back as \"%2\"").arg(code, b.code);
    if ((keeps & fNumber) && b.number != a.number)
        out << QStringLiteral("number \"%1\" came back as \"%2\"").arg(a.number, b.number);
    if ((keeps & fHeight) && std::fabs(a.height - b.height) > f.precision)
        out << QStringLiteral("height %1 came back as %2").arg(a.height, 0, 'f', 4).arg(b.height, 0, 'f', 4);
    if ((keeps & fText) && a.text != b.text)
        out << QStringLiteral("text \"%1\" came back as \"%2\"").arg(a.text, b.text);
    if ((keeps & fName) && a.name != b.name)
        out << QStringLiteral("name \"%1\" came back as \"%2\"").arg(a.name, b.name);
    if ((keeps & fAngle) && Turned(a, b))
        out << QStringLiteral("angle %1 came back as %2").arg(a.angle, 0, 'f', 6).arg(b.angle, 0, 'f', 6);
    if ((keeps & fSize) && Resized(a, b, f.heightsOnPaper))
        out << QStringLiteral("text height %1 at 1:%2 came back as %3 at 1:%4")
                   .arg(a.size)
                   .arg(a.scale)
                   .arg(b.size)
                   .arg(b.scale);
    return out;
}

// Every object of the kinds the format carries found again, its kept
// fields equal; nothing made that the format does not make of its own.
QStringList Compare(const TFormat& f, const std::vector<TObject>& before, const std::vector<TObject>& after)
{
    QStringList problems;
    std::vector<std::unique_ptr<TIndex>> index;
    for (int k = 0; k < kKinds; ++k)
        index.push_back(std::make_unique<TIndex>(after, Kind(k)));
    for (const TObject& a : before) {
        if (a.kind == kNone || !a.attrName.isEmpty())
            continue;
        if (f.parcels && (a.kind != kLine || a.name.isEmpty()))
            continue;
        if (f.pointCodes && a.kind == kSymbol && !PointCodes().contains(a.code)) {
            bool integer = false;
            a.code.toInt(&integer);
            if (!integer || !a.code.startsWith(QLatin1Char('1')))
                continue;
        }
        const TKindRule& rule = f.rules[a.kind];
        if (rule.as == kNone)
            continue;
        TIndex& in = *index[rule.as];
        const double tol = rule.near > 0 ? rule.near : f.precision;
        if (a.kind == kMemo && rule.as == kText) {
            // Each line a text of its own near the multi-line text.
            for (const QString& line : a.text.split(QLatin1Char('|'))) {
                const TObject* b = in.Take(a.x, a.y, tol, [&](const TObject& o) { return o.text == line; });
                if (!b)
                    problems << QStringLiteral("lost the line \"%1\" of the %2").arg(line, Describe(a));
                else
                    for (const QString& d : Differences(f, rule.keeps & ~fText, a, *b))
                        problems << Describe(a) + QStringLiteral(": ") + d;
            }
            continue;
        }
        if (a.kind == kLine && !(rule.keeps & fVertices)) {
            // Lines that come back as their segments.
            for (std::size_t i = 0; i + 1 < a.vertices.size(); ++i) {
                const auto p = a.vertices[i], q = a.vertices[i + 1];
                if (Near(p.first, p.second, q.first, q.second, tol))
                    continue;
                const std::vector<std::pair<double, double>> segment{p, q};
                auto same = [&](const TObject& o) { return SameVertices(segment, o.vertices, tol); };
                const TObject* b = in.Take(p.first, p.second, tol, same);
                if (!b)
                    b = in.Take(q.first, q.second, tol, same);
                if (!b) {
                    problems << QStringLiteral("lost the segment %1 of the %2").arg(i).arg(Describe(a));
                    continue;
                }
                for (const QString& d : Differences(f, rule.keeps, a, *b))
                    problems << Describe(a) + QStringLiteral(": ") + d;
            }
            continue;
        }
        if (a.kind == kLine && f.pieces > 0 && int(a.vertices.size()) > f.pieces) {
            // Pieces of at most f.pieces vertices, each beginning at the
            // last vertex of the one before.
            for (std::size_t first = 0; first + 1 < a.vertices.size(); first += std::size_t(f.pieces) - 1) {
                const std::size_t end = std::min(a.vertices.size(), first + std::size_t(f.pieces));
                const std::vector<std::pair<double, double>> piece(a.vertices.begin() + std::ptrdiff_t(first),
                                                                   a.vertices.begin() + std::ptrdiff_t(end));
                auto same = [&](const TObject& o) { return SameVertices(piece, o.vertices, tol); };
                const TObject* b = in.Take(piece.front().first, piece.front().second, tol, same);
                if (!b)
                    b = in.Take(piece.back().first, piece.back().second, tol, same);
                if (!b) {
                    problems << QStringLiteral("lost the piece from vertex %1 of the %2").arg(first).arg(Describe(a));
                    continue;
                }
                for (const QString& d : Differences(f, rule.keeps, a, *b))
                    problems << Describe(a) + QStringLiteral(": ") + d;
            }
            continue;
        }
        auto placed = [&](const TObject& o) { return a.kind != kLine || SameVertices(a.vertices, o.vertices, tol); };
        auto equal = [&](const TObject& o) { return placed(o) && Differences(f, rule.keeps, a, o).isEmpty(); };
        const TPlace p = PlaceOf(a);
        const TPlace last = a.vertices.empty() ? p : TPlace{a.vertices.back().first, a.vertices.back().second};
        const TObject* b = in.Take(p.x, p.y, tol, equal);
        if (!b && a.kind == kLine)
            b = in.Take(last.x, last.y, tol, equal);
        if (b)
            continue;
        b = in.Take(p.x, p.y, tol, placed);
        if (!b && a.kind == kLine)
            b = in.Take(last.x, last.y, tol, placed);
        if (!b) {
            problems << QStringLiteral("lost the %1").arg(Describe(a));
            continue;
        }
        for (const QString& d : Differences(f, rule.keeps, a, *b))
            problems << Describe(a) + QStringLiteral(": ") + d;
    }
    // What is left over: only what the format's import makes of its own,
    // each such object where that rule puts it.
    const TContext context = ContextOf(before, after);
    for (int k = 0; k < kKinds; ++k) {
        const TExtra& extra = f.extras[k];
        int unexpected = 0;
        const TObject* first = nullptr;
        index[k]->ForEachUnused([&](const TObject& o) {
            if (extra.why && (!extra.fits || extra.fits(o, context)))
                return;
            if (!first)
                first = &o;
            ++unexpected;
        });
        if (unexpected > 0)
            problems << QStringLiteral("%1 objects more than were written, as %2").arg(unexpected).arg(Describe(*first));
    }
    return problems;
}

QString Quoted(const QString& s)
{
    QString q = s;
    return QLatin1Char('\'') + q.replace(QLatin1Char('\''), QLatin1String("'\\''")) + QLatin1Char('\'');
}

QString CommandLine(const QStringList& args)
{
    QStringList q;
    for (const QString& a : args)
        q << Quoted(a);
    return q.join(QLatin1Char(' '));
}

// A chain of tool runs in one shell; up to eight chains run side by side.
struct TChain {
    QString what;
    QString dump;
    QStringList script;
    std::unique_ptr<QProcess> process;
    QString failed; // what a chain that did not run through said
};

constexpr std::size_t SideBySide = 8;

void Start(TChain& c)
{
    c.process = std::make_unique<QProcess>();
    c.process->setProcessChannelMode(QProcess::MergedChannels);
    c.process->start(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"), QStringLiteral("set -e\n") + c.script.join(QLatin1Char('\n'))});
}

// Empty when the chain ran through; else what it said.
QString Finish(TChain& c)
{
    if (!c.process->waitForFinished(240000))
        return c.what + QStringLiteral(": did not end");
    const QString said = QString::fromUtf8(c.process->readAll());
    if (c.process->exitStatus() != QProcess::NormalExit || c.process->exitCode() != 0)
        return c.what + QStringLiteral(": ") + said;
    return QString();
}

} // namespace

class RoundTripEveryFormat : public ExchangeTest {
protected:
    // The map with each closed line of more than three vertices named, as
    // the parcel commands name the parcels they make.
    QString WithParcels(const QString& map, const QString& name)
    {
        EXPECT_TRUE(LoadMapFile(map));
        int named = 0;
        for (T_Node* n : *MapObjects)
            if (auto* line = dynamic_cast<T_Line*>(n); line && line->Closed() && line->Count() > 3)
            {
                ++named;
                line->Name = QStringLiteral("%1/%2").arg(100 + named).arg(named % 3 + 1);
            }
        EXPECT_GT(named, 3) << map.toStdString();
        const QString out = home->File(name);
        EXPECT_TRUE(SaveMapFile(out, MapFileVersion));
        MapObjects->RemoveList();
        return out;
    }
    // The map with a closed line of 150 vertices more, on the layer and
    // line code of its first closed line: longer than a DGN piece.
    void AddLongClosedLine(const QString& map)
    {
        ASSERT_TRUE(LoadMapFile(map));
        const T_Line* model = nullptr;
        for (T_Node* n : *MapObjects)
            if (auto* line = dynamic_cast<T_Line*>(n); line && line->Closed() && !model)
                model = line;
        ASSERT_NE(model, nullptr);
        const T_Real_Point centre = model->GetPoint(0);
        auto* line = new T_Line(0, 0, model->LayerNumber, model->PColor, model->LineCode, model->Width);
        constexpr int n = 150;
        for (int i = 0; i < n; ++i)
            line->AddPoint(centre.X + 40 + 25 * std::cos(2 * M_PI * i / n), centre.Y + 25 * std::sin(2 * M_PI * i / n));
        line->AddPoint(line->GetPoint(0).X, line->GetPoint(0).Y);
        line->SetExtends();
        MapObjects->Add(line);
        ASSERT_TRUE(SaveMapFile(map, MapFileVersion));
        MapObjects->RemoveList();
    }
};

TEST_F(RoundTripEveryFormat, RoundTripEveryFormatKeepsWhatTheFormatHolds)
{
    home->CopyShippedData(); // the DGN export's seed file
    const QString tool = ToolPath();
    const QString sample = BinaryPath(QStringLiteral("bin/MAPY/sample.tvd"));
    const QString generated = home->File(QStringLiteral("gen.tvd"));
    int rc = -1;
    RunCommand(tool, {QStringLiteral("gen"), QStringLiteral("300"), generated}, QByteArray(), &rc);
    ASSERT_EQ(rc, 0);
    AddLongClosedLine(generated);
    const struct {
        const char* name;
        QString file;
    } maps[] = {
        {"sample", sample},
        {"gen", generated},
        {"sample-parcels", WithParcels(sample, QStringLiteral("sample-parcels.tvd"))},
        {"gen-parcels", WithParcels(generated, QStringLiteral("gen-parcels.tvd"))},
    };
    const std::vector<TFormat> formats = Formats();

    // Every dump and every chain.
    std::vector<TChain> chains;
    chains.reserve(std::size(maps) * (formats.size() + 1));
    for (const auto& m : maps) {
        TChain& c = chains.emplace_back();
        c.what = QLatin1String(m.name);
        c.dump = home->File(QLatin1String(m.name) + QStringLiteral(".dump"));
        c.script = {CommandLine({tool, QStringLiteral("dump"), m.file, QStringLiteral("--objects")})
                    + QStringLiteral(" >") + Quoted(c.dump)};
    }
    for (const TFormat& f : formats)
        for (const auto& m : maps) {
            if (f.parcels != QLatin1String(m.name).endsWith(QLatin1String("-parcels")))
                continue;
            const QString base = home->File(QStringLiteral("%1-%2").arg(QLatin1String(f.name), QLatin1String(m.name)));
            TChain& c = chains.emplace_back();
            c.what = QStringLiteral("%1 of %2").arg(QLatin1String(f.name), QLatin1String(m.name));
            c.dump = base + QStringLiteral(".dump");
            const QString file = base + QLatin1Char('.') + QLatin1String(f.extension), back = base + QStringLiteral(".tvd");
            c.script = {CommandLine(QStringList{tool, QLatin1String(f.exportVerb), m.file, file} + f.exportArgs),
                        CommandLine(QStringList{tool, QLatin1String(f.importVerb), file, back} + f.importArgs),
                        CommandLine({tool, QStringLiteral("dump"), back, QStringLiteral("--objects")})
                            + QStringLiteral(" >") + Quoted(c.dump)};
        }
    for (std::size_t i = 0; i < chains.size(); ++i) {
        if (i >= SideBySide)
            chains[i - SideBySide].failed = Finish(chains[i - SideBySide]);
        Start(chains[i]);
    }
    for (std::size_t i = chains.size() > SideBySide ? chains.size() - SideBySide : 0; i < chains.size(); ++i)
        chains[i].failed = Finish(chains[i]);
    std::map<QString, std::vector<TObject>> dumps;
    for (TChain& c : chains) {
        EXPECT_TRUE(c.failed.isEmpty()) << c.failed.toStdString();
        dumps[c.what] = ParseDump(ReadBytes(c.dump));
    }
    // The generated map draws none of its symbols' codes (it holds no
    // symbol types nor blocks): the formats that carry symbols bring those
    // back like any other.
    const auto& genObjects = dumps[QStringLiteral("gen")];
    EXPECT_GT(std::count_if(genObjects.begin(), genObjects.end(),
                            [](const TObject& o) { return o.kind == kSymbol && !o.drawn; }),
              10);
    // And what the comparison has to see: turned symbols and texts, symbols
    // with and without a number and with a height, a closed line longer
    // than a DGN piece.
    auto count = [&](auto&& holds) { return std::count_if(genObjects.begin(), genObjects.end(), holds); };
    EXPECT_GT(count([](const TObject& o) { return o.kind == kSymbol && std::fabs(std::sin(o.angle)) > 0.1; }), 5);
    EXPECT_GT(count([](const TObject& o) { return o.kind == kText && std::fabs(std::sin(o.angle * M_PI / 180)) > 0.1; }), 5);
    EXPECT_GT(count([](const TObject& o) { return o.kind == kSymbol && o.number.isEmpty(); }), 5);
    EXPECT_GT(count([](const TObject& o) { return o.kind == kSymbol && !o.number.isEmpty(); }), 5);
    EXPECT_GT(count([](const TObject& o) { return o.kind == kSymbol && o.height != 0; }), 5);
    EXPECT_GT(count([](const TObject& o) {
                  return o.kind == kLine && o.vertices.size() > 100 && o.vertices.front() == o.vertices.back();
              }),
              0);

    for (const TFormat& f : formats)
        for (const auto& m : maps) {
            if (f.parcels != QLatin1String(m.name).endsWith(QLatin1String("-parcels")))
                continue;
            const auto& before = dumps[QLatin1String(m.name)];
            const auto& after = dumps[QStringLiteral("%1 of %2").arg(QLatin1String(f.name), QLatin1String(m.name))];
            ASSERT_FALSE(before.empty()) << m.name;
            const QStringList problems = Compare(f, before, after);
            EXPECT_TRUE(problems.isEmpty()) << f.name << " of " << m.name << ": " << problems.size()
                                            << " differences\n"
                                            << problems.mid(0, 25).join(QLatin1Char('\n')).toStdString();
        }
}

// The table itself: a kind a format does not carry, or carries without
// some of its fields, says what goes; and the README's section of each
// format says what a round trip loses.
TEST_F(RoundTripEveryFormat, RoundTripEveryFormatLossesAreNamed)
{
    const QString readme = QString::fromUtf8(ReadBytes(SourcePath(QStringLiteral("README.md"))));
    ASSERT_FALSE(readme.isEmpty());
    for (const TFormat& f : Formats()) {
        for (int k = 0; k < kKinds; ++k) {
            const TKindRule& r = f.rules[k];
            if (r.as != Kind(k) || (r.keeps & Whole[k]) != Whole[k]) {
                EXPECT_STRNE(r.loss, "") << f.name << ", " << KindNames[k];
            }
            // Whatever an import makes of its own is said, and checked.
            if (f.extras[k].why) {
                EXPECT_STRNE(f.extras[k].why, "") << f.name << ", " << KindNames[k];
                EXPECT_NE(f.extras[k].fits, nullptr) << f.name << ", " << KindNames[k];
            }
        }
        if (f.pieces > 0) {
            EXPECT_STRNE(f.piecesWhy, "") << f.name;
        }
        EXPECT_TRUE(readme.contains(QStringLiteral("Round trip of %1:").arg(QLatin1String(f.name)))) << f.name;
    }
}
