// Every format that is both written and read, on the sample map and on a
// generated one: the map is exported with the tables its export command
// proposes, imported with the tables its import command proposes, and the
// two `tvdtool dump --objects` listings are compared object by object
// (matched by kind and place, not by order). What a format cannot hold is
// the format's row of known losses below; everything else has to come back
// within the format's precision.
#include "ExchangeSupport.h"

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
    double size = 0; // font size of texts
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
    bool inObject = false;
    for (QString line : QString::fromUtf8(dump).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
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
    for (TObject& o : out)
        o.drawn = o.kind != kSymbol || drawings.contains(o.code.toUpper());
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
};

struct TKindRule {
    Kind as = kNone;     // what it comes back as (kNone: not carried)
    unsigned keeps = 0;  // the fields that come back
    double near = 0;     // how far its place may move (0: the format's precision)
    const char* loss = ""; // what does not come back, and why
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
    unsigned extras = 0;               // kinds the import makes of its own (1 << kind)
    QString (*layerAs)(const QString&) = nullptr; // the layer name as the format gives it back
    QString (*codeAs)(const QString&) = nullptr;  // the symbol code likewise
    bool parcels = false;              // the parcel file: the named lines alone
    bool pointCodes = false;           // symbols written only under codes beginning with 1 (after the table)
    bool closedTwice = false;          // a closed line comes back with its closing vertex twice
};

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
                  {kSymbol, fLayer | fCode, 0, "block names in capitals"},
                  {kText, fLayer | fText},
                  {kText, fLayer | fText, 15, "a TEXT for each line"}}});
    f.back().layerAs = &DxfName;
    f.back().codeAs = &UpperCase;

    f.push_back({"DGN", "dgn", "export-dgn", "import-dgn", {}, {}, 0.01,
                 {{none.as, 0, 0, "the export writes no free points"},
                  {kLine, fVertices, 0, "levels are numbers: no layer names"},
                  {kSymbol, fCode, 5, "a cell stands at the lower-left corner of its drawing; names in capitals"},
                  {kText, fText, 40, "texts come back left- and bottom-justified, moved by up to their width"},
                  {kText, fText, 15, "a text element for each line"}}});
    f.back().codeAs = &UpperCase;

    f.push_back({"SHP", "shp", "export-shp", "import-shp", {}, {}, 1e-6,
                 {{none.as, 0, 0, "lines only"},
                  {kLine, fVertices, 0, "the table's columns hold no layer nor line code"},
                  {none.as, 0, 0, "lines only"},
                  {none.as, 0, 0, "lines only"},
                  {none.as, 0, 0, "lines only"}}});

    f.push_back({"SWDE", "swd", "export-swde", "import-swde", {}, {}, 0.0006,
                 {{kPoint, fNumber | fHeight, 0, "objects take the layer and code of their class"},
                  {kLine, fVertices, 0,
                   "objects take the layer and code of their class; a closed line comes back with its closing vertex"
                   " twice (the closing vertex and \"PZ;\")"},
                  {none.as, 0, 0, "points and lines only"},
                  {none.as, 0, 0, "points and lines only"},
                  {none.as, 0, 0, "points and lines only"}}});

    f.back().closedTwice = true;

    f.push_back({"EWMAPA", "ewm", "export-ewmapa", "import-ewmapa",
                 {QStringLiteral("--layers"), sym, SymbolTablePath("Num2Lit.tkd"), lin, SymbolTablePath("Lin2Num.tkd")},
                 {sym, SymbolTablePath("Lit2Num.tkd")}, 0.0001,
                 {{none.as, 0, 0, "the drawing holds no free points"},
                  {kLine, fLayer, 0,
                   "lines as their segments; line codes come back as their line style's; layer names in capitals"},
                  {kSymbol, fLayer | fCode, 0, "no symbol number nor height"},
                  {kText, fLayer | fText},
                  {kMemo, fLayer | fText}},
                 1u << kSymbol}); // a lamp (515a) brings its post "SLU" along
    f.back().layerAs = &EwmapaName;

    f.push_back({"EWMAPA parcels", "txt", "export-ewmapa-parcels", "import-ewmapa-parcels", {}, {}, 0.005,
                 {{none.as, 0, 0, "points at the parcels' vertices only"},
                  {kLine, fVertices | fName, 0, "the parcels alone, without layer and code"},
                  {none.as, 0, 0, "the parcels alone"},
                  {none.as, 0, 0, "the parcels alone"},
                  {none.as, 0, 0, "the parcels alone"}},
                 (1u << kPoint) | (1u << kText)});
    f.back().parcels = true;

    f.push_back({"GEO-MAP", "gmp", "export-geomap", "import-geomap", {sym, SymbolTablePath("Sym2Gmap.tkd"), lin, SymbolTablePath("Lin2Gmap.tkd")},
                 {sym, SymbolTablePath("Gmap2num.tkd"), lin, SymbolTablePath("Gmap2lin.tkd")}, 0.0006,
                 {{none.as, 0, 0, "free points are not written"},
                  {kLine, fVertices, 0, "the layer is named by the GEO-MAP code; codes shared"},
                  {kSymbol, fCode | fHeight, 0,
                   "the layer is named by the GEO-MAP code; codes the table does not make point codes are not written"},
                  {kText, fText, 0, "no layer, height nor angle"},
                  {kText, fText, 15, "a text for each line"}},
                 (1u << kPoint) | (1u << kText)});
    f.back().codeAs = &UpperCase;
    f.back().pointCodes = true;

    f.push_back({"TANGO", "tng", "export-tango", "import-tango", {sym, SymbolTablePath("Num2Lit.tkd"), lin, SymbolTablePath("Lin2Lit.tkd")},
                 {sym, SymbolTablePath("Lit2Num.tkd"), lin, SymbolTablePath("Lit2Lin.tkd")}, 0.0006,
                 {{kSymbol, fNumber | fHeight, 0, "free points come back as symbols 203"},
                  {kLine, fLineCode | fVertices, 0, "the layer is named by the code"},
                  {kSymbol, fCode | fHeight, 0, "the layer is named by the code"},
                  {kText, fText, 0, "the layer is that of the object before"},
                  {kMemo, fText, 0, "the layer is that of the object before"}}});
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
    int Unused() const { return int(std::count(used_.begin(), used_.end(), false)); }
    const TObject* FirstUnused() const
    {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (!used_[i])
                return items_[i];
        return nullptr;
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
        auto placed = [&](const TObject& o) {
            if (a.kind != kLine)
                return true;
            if (f.closedTwice && a.vertices.size() > 2 && a.vertices.front() == a.vertices.back()) {
                auto twice = a.vertices;
                twice.push_back(twice.back());
                return SameVertices(twice, o.vertices, tol);
            }
            return SameVertices(a.vertices, o.vertices, tol);
        };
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
    for (int k = 0; k < kKinds; ++k)
        if (!(f.extras & (1u << k)) && index[k]->Unused() > 0)
            problems << QStringLiteral("%1 objects more than were written, as %2")
                            .arg(index[k]->Unused())
                            .arg(Describe(*index[k]->FirstUnused()));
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
    const unsigned whole[kKinds] = {fLayer | fCode | fNumber | fHeight, fLayer | fLineCode | fVertices,
                                    fLayer | fCode | fNumber | fHeight, fLayer | fText, fLayer | fText};
    const QString readme = QString::fromUtf8(ReadBytes(SourcePath(QStringLiteral("README.md"))));
    ASSERT_FALSE(readme.isEmpty());
    for (const TFormat& f : Formats()) {
        for (int k = 0; k < kKinds; ++k) {
            const TKindRule& r = f.rules[k];
            if (r.as != Kind(k) || (r.keeps & whole[k]) != whole[k]) {
                EXPECT_STRNE(r.loss, "") << f.name << ", " << KindNames[k];
            }
        }
        EXPECT_TRUE(readme.contains(QStringLiteral("Round trip of %1:").arg(QLatin1String(f.name)))) << f.name;
    }
}
