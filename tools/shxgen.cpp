// shxgen IN.jhf OUT.shp: writes the program's vector font from a Hershey
// font in the .jhf format of Debian's hershey-fonts-data (the shipped font
// comes from rowmans.jhf). The result is the text form of a shape font: a
// header with the font's height above and below the baseline, then one
// definition per glyph of Windows-1250 codes 32..126, and the 18 Polish
// letters composed from their base glyphs and diacritic strokes.
//
// Every glyph is written as pen-up moves (8) and polylines of displacement
// pairs (9) in Hershey units, so the font keeps the source's coordinates
// exactly; a glyph ends with a pen-up move to the start of the next one.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Pt {
    int x = 0, y = 0; // Hershey units, y downwards
    bool operator==(const Pt&) const = default;
};
using Polyline = std::vector<Pt>;

struct Glyph {
    int left = 0, right = 0;
    std::vector<Polyline> lines;
};

// A .jhf record: 5 columns of number, 3 of vertex count, then pairs of
// characters offset from 'R'; the first pair is the left and right bound,
// " R" lifts the pen. A record may run over several lines.
bool ParseJhf(const QByteArray& data, std::vector<Glyph>& out)
{
    const QList<QByteArray> lines = data.split('\n');
    for (qsizetype i = 0; i < lines.size();) {
        QByteArray rec = lines[i++];
        if (rec.endsWith('\r'))
            rec.chop(1);
        if (rec.trimmed().isEmpty())
            continue;
        if (rec.size() < 8)
            return false;
        bool ok = false;
        const int n = rec.mid(5, 3).trimmed().toInt(&ok);
        if (!ok || n < 1)
            return false;
        while (rec.size() < 8 + 2 * n && i < lines.size()) {
            QByteArray more = lines[i++];
            if (more.endsWith('\r'))
                more.chop(1);
            rec += more;
        }
        if (rec.size() < 8 + 2 * n)
            return false;
        const QByteArray body = rec.mid(8, 2 * n);
        Glyph g;
        g.left = body[0] - 'R';
        g.right = body[1] - 'R';
        Polyline cur;
        for (int k = 1; k < n; ++k) {
            const char a = body[2 * k], b = body[2 * k + 1];
            if (a == ' ' && b == 'R') {
                if (!cur.empty())
                    g.lines.push_back(cur);
                cur.clear();
                continue;
            }
            cur.push_back(Pt{a - 'R', b - 'R'});
        }
        if (!cur.empty())
            g.lines.push_back(cur);
        out.push_back(g);
    }
    return true;
}

struct Extent {
    int minx = 1 << 20, maxx = -(1 << 20), miny = 1 << 20, maxy = -(1 << 20);
};

Extent InkExtent(const Glyph& g)
{
    Extent e;
    for (const Polyline& l : g.lines) {
        for (const Pt& p : l) {
            e.minx = std::min(e.minx, p.x);
            e.maxx = std::max(e.maxx, p.x);
            e.miny = std::min(e.miny, p.y);
            e.maxy = std::max(e.maxy, p.y);
        }
    }
    return e;
}

enum class Mark { Acute, Dot, Ogonek, Stroke };

// The diacritic strokes of a Polish letter over its base glyph, placed by
// the base's ink: acutes and dots centred above, the ogonek hanging from
// the baseline at AttachX, the stroke of Ł and ł across the stem.
std::vector<Polyline> Diacritic(Mark m, const Glyph& base, bool capital, int attachX, int baseline)
{
    const Extent e = InkExtent(base);
    const int cx = (e.minx + e.maxx) >> 1;
    const int top = e.miny;
    switch (m) {
    case Mark::Acute:
        return {{Pt{cx - 1, top - 2}, Pt{cx + 3, top - 6}}};
    case Mark::Dot: {
        const int cy = capital ? top - 4 : top - 5;
        return {{Pt{cx, cy - 1}, Pt{cx - 1, cy}, Pt{cx, cy + 1}, Pt{cx + 1, cy}, Pt{cx, cy - 1}}};
    }
    case Mark::Ogonek:
        return {{Pt{attachX, baseline}, Pt{attachX - 2, baseline + 2}, Pt{attachX - 2, baseline + 4},
                 Pt{attachX - 1, baseline + 5}, Pt{attachX + 1, baseline + 5}}};
    case Mark::Stroke:
        if (capital)
            return {{Pt{e.minx - 3, baseline - 8}, Pt{e.minx + 4, baseline - 13}}};
        return {{Pt{cx - 3, baseline - 9}, Pt{cx + 3, baseline - 14}}};
    }
    return {};
}

struct Composite {
    unsigned char code; // Windows-1250
    char base;
    Mark mark;
    const char* name;
};

// Ogonek attachment: the right foot of A, the stem of a, near the right
// end of E's bar and under the bowl of e.
int OgonekX(char base, const Glyph& g)
{
    const Extent e = InkExtent(g);
    switch (base) {
    case 'A':
    case 'a':
        return e.maxx;
    case 'E':
        return e.maxx - 2;
    default:
        return (e.minx + e.maxx) / 2 + 2;
    }
}

QByteArray ItemsToLines(const QList<QByteArray>& items)
{
    // Lines of at most about 80 characters, each continued line ending in
    // a comma so that joining them gives the items back.
    QByteArray out, line;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QByteArray piece = items[i] + (i + 1 < items.size() ? "," : "");
        if (!line.isEmpty() && line.size() + piece.size() > 80) {
            out += line + "\r\n";
            line.clear();
        }
        line += piece;
    }
    out += line + "\r\n";
    return out;
}

// Items of one glyph in font units (x from the left bound, y up from the
// baseline).
QList<QByteArray> GlyphItems(const Glyph& g, int baseline)
{
    QList<QByteArray> items;
    int cx = 0, cy = 0;
    const auto num = [](int v) { return QByteArray::number(v); };
    const auto moveTo = [&](int x, int y) {
        if (x == cx && y == cy)
            return;
        items << "2" << "8" << "(" + num(x - cx) << num(y - cy) + ")";
        cx = x;
        cy = y;
    };
    for (const Polyline& l : g.lines) {
        if (l.size() < 2)
            continue;
        moveTo(l[0].x - g.left, baseline - l[0].y);
        items << "1" << "9";
        for (std::size_t k = 1; k < l.size(); ++k) {
            const int x = l[k].x - g.left, y = baseline - l[k].y;
            if (x == cx && y == cy)
                continue;
            items << "(" + num(x - cx) << num(y - cy) + ")";
            cx = x;
            cy = y;
        }
        items << "(0" << "0)";
    }
    moveTo(g.right - g.left, 0);
    items << "0";
    return items;
}

QByteArray Definition(int code, const QByteArray& name, const Glyph& g, int baseline)
{
    const QList<QByteArray> items = GlyphItems(g, baseline);
    QByteArray head = "*" + QByteArray::number(code, 16).toUpper().rightJustified(5, '0') + ","
        + QByteArray::number(items.size()) + "," + name + "\r\n";
    return head + ItemsToLines(items);
}

QByteArray AsciiName(int c)
{
    if (c >= 'A' && c <= 'Z')
        return "uc" + QByteArray(1, char(c + 32));
    if (c >= 'a' && c <= 'z')
        return "lc" + QByteArray(1, char(c));
    if (c >= '0' && c <= '9')
        return "d" + QByteArray(1, char(c));
    if (c == ' ')
        return "spc";
    return "chr" + QByteArray::number(c, 16);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: shxgen IN.jhf OUT.shp\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "shxgen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<Glyph> glyphs;
    if (!ParseJhf(in.readAll(), glyphs) || glyphs.size() < 95) {
        std::fprintf(stderr, "shxgen: %s is not a Hershey font of the ASCII characters\n", argv[1]);
        return 1;
    }
    const auto glyphOf = [&](char c) -> const Glyph& { return glyphs[std::size_t(c - 32)]; };

    // The baseline is the foot of "H"; above is the capital height, below
    // the depth of the descenders.
    const Extent h = InkExtent(glyphOf('H'));
    const int baseline = h.maxy;
    const int above = baseline - h.miny;
    int below = 0;
    for (const char c : QByteArray("gjpqy"))
        below = std::max(below, InkExtent(glyphOf(c)).maxy - baseline);

    static const Composite polish[] = {
        {0xA5, 'A', Mark::Ogonek, "Aogonek"}, {0xB9, 'a', Mark::Ogonek, "aogonek"},
        {0xC6, 'C', Mark::Acute, "Cacute"},   {0xE6, 'c', Mark::Acute, "cacute"},
        {0xCA, 'E', Mark::Ogonek, "Eogonek"}, {0xEA, 'e', Mark::Ogonek, "eogonek"},
        {0xA3, 'L', Mark::Stroke, "Lslash"},  {0xB3, 'l', Mark::Stroke, "lslash"},
        {0xD1, 'N', Mark::Acute, "Nacute"},   {0xF1, 'n', Mark::Acute, "nacute"},
        {0xD3, 'O', Mark::Acute, "Oacute"},   {0xF3, 'o', Mark::Acute, "oacute"},
        {0x8C, 'S', Mark::Acute, "Sacute"},   {0x9C, 's', Mark::Acute, "sacute"},
        {0x8F, 'Z', Mark::Acute, "Zacute"},   {0x9F, 'z', Mark::Acute, "zacute"},
        {0xAF, 'Z', Mark::Dot, "Zdotaccent"}, {0xBF, 'z', Mark::Dot, "zdotaccent"},
    };

    QByteArray out;
    out += ";; Tervanda vector font: the Hershey Roman Simplex font (rowmans.jhf of\r\n"
           ";; hershey-fonts-data) in shape-font text form, with the Polish letters of\r\n"
           ";; Windows-1250 composed from their base glyphs. Generated by tools/shxgen.\r\n"
           ";;\r\n"
           ";; The Hershey Fonts were originally created by Dr. A. V. Hershey while\r\n"
           ";; working at the U. S. National Bureau of Standards.\r\n"
           ";; The format of the Font data in this distribution was originally created by\r\n"
           ";;     James Hurt, Cognition, Inc., 900 Technology Park Drive,\r\n"
           ";;     Billerica, MA 01821 (mit-eddie!ci-dandelion!hurt)\r\n";
    out += "*0,4,Tervanda standard\r\n";
    out += QByteArray::number(above) + "," + QByteArray::number(below) + ",2,0\r\n";
    for (int c = 32; c <= 126; ++c)
        out += Definition(c, AsciiName(c), glyphs[std::size_t(c - 32)], baseline);
    for (const Composite& p : polish) {
        Glyph g = glyphOf(p.base);
        const bool capital = p.base >= 'A' && p.base <= 'Z';
        for (const Polyline& l : Diacritic(p.mark, g, capital, OgonekX(p.base, g), baseline))
            g.lines.push_back(l);
        out += Definition(p.code, p.name, g, baseline);
    }

    QFile f(QString::fromLocal8Bit(argv[2]));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(out) != out.size() || !f.flush()) {
        std::fprintf(stderr, "shxgen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
