// shxgen IN.jhf OUT.shp: writes the program's vector font from a Hershey
// font in the .jhf format of Debian's hershey-fonts-data (the shipped font
// comes from rowmans.jhf). The result is the text form of a shape font: a
// header with the font's height above and below the baseline, then one
// definition per glyph of Windows-1250 codes 32..126, then the other
// printable characters of the code page: letters composed from their base
// glyphs and diacritic strokes, the marks on their own, and signs built
// from the font's glyphs or drawn in its units.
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
#include <cmath>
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

enum class Mark {
    Acute,
    DoubleAcute,
    Caron,
    Circumflex,
    Breve,
    Diaeresis,
    Ring,
    Dot,
    Ogonek,
    Cedilla,
    Stroke,
    Bar,
    Apostrophe,
};

Polyline Shift(Polyline l, int dx, int dy)
{
    for (Pt& p : l) {
        p.x += dx;
        p.y += dy;
    }
    return l;
}

// A small dot of four strokes around (x, y), as the font draws its periods.
Polyline DotAt(int x, int y)
{
    return {Pt{x, y - 1}, Pt{x - 1, y}, Pt{x, y + 1}, Pt{x + 1, y}, Pt{x, y - 1}};
}

// A closed polygon of n sides approximating a circle.
Polyline Circle(double cx, double cy, double r, int n)
{
    Polyline l;
    for (int k = 0; k <= n; ++k) {
        const double a = 2 * M_PI * (k % n) / n;
        l.push_back(Pt{int(std::lround(cx + r * std::sin(a))), int(std::lround(cy - r * std::cos(a)))});
    }
    return l;
}

// The diacritic strokes of a letter over its base glyph, placed by the
// base's ink: marks above centred over it (capitals a little higher, as
// their tops are), the ogonek and cedilla hanging from the baseline, the
// stroke of Ł and ł across the stem, the bar of Đ and đ across theirs,
// and the caron of ď, ľ, Ľ and ť as an apostrophe beside the ascender.
std::vector<Polyline> Diacritic(Mark m, const Glyph& base, bool capital, int attachX, int baseline,
                                const Glyph& apostrophe)
{
    const Extent e = InkExtent(base);
    const int cx = (e.minx + e.maxx) >> 1;
    const int top = e.miny;
    const int dotY = capital ? top - 4 : top - 5;
    switch (m) {
    case Mark::Acute:
        return {{Pt{cx - 1, top - 2}, Pt{cx + 3, top - 6}}};
    case Mark::DoubleAcute:
        return {{Pt{cx - 4, top - 2}, Pt{cx - 1, top - 6}}, {Pt{cx + 1, top - 2}, Pt{cx + 4, top - 6}}};
    case Mark::Caron:
        return {{Pt{cx - 4, top - 6}, Pt{cx, top - 2}, Pt{cx + 4, top - 6}}};
    case Mark::Circumflex:
        return {{Pt{cx - 4, top - 2}, Pt{cx, top - 6}, Pt{cx + 4, top - 2}}};
    case Mark::Breve:
        return {{Pt{cx - 4, top - 6}, Pt{cx - 3, top - 4}, Pt{cx - 1, top - 3}, Pt{cx + 1, top - 3},
                 Pt{cx + 3, top - 4}, Pt{cx + 4, top - 6}}};
    case Mark::Diaeresis:
        return {DotAt(cx - 3, dotY), DotAt(cx + 3, dotY)};
    case Mark::Ring:
        return {Circle(cx, top - 5, 2, 8)};
    case Mark::Dot:
        return {DotAt(cx, dotY)};
    case Mark::Ogonek:
        return {{Pt{attachX, baseline}, Pt{attachX - 2, baseline + 2}, Pt{attachX - 2, baseline + 4},
                 Pt{attachX - 1, baseline + 5}, Pt{attachX + 1, baseline + 5}}};
    case Mark::Cedilla:
        return {{Pt{attachX, baseline}, Pt{attachX, baseline + 2}, Pt{attachX + 2, baseline + 3},
                 Pt{attachX + 2, baseline + 5}, Pt{attachX, baseline + 6}, Pt{attachX - 2, baseline + 6}}};
    case Mark::Stroke:
        if (capital)
            return {{Pt{e.minx - 3, baseline - 8}, Pt{e.minx + 4, baseline - 13}}};
        return {{Pt{cx - 3, baseline - 9}, Pt{cx + 3, baseline - 14}}};
    case Mark::Bar:
        if (capital)
            return {{Pt{e.minx - 3, baseline - 11}, Pt{e.minx + 4, baseline - 11}}};
        return {{Pt{e.maxx - 3, baseline - 18}, Pt{e.maxx + 3, baseline - 18}}};
    case Mark::Apostrophe: {
        // Beside the ascender: the stem of d and l is their rightmost
        // (d) or only (l) ink, of L its leftmost, of t the middle.
        const int stem = capital ? e.minx : (e.minx == e.maxx || e.maxx - e.minx > 10 ? e.maxx : cx);
        std::vector<Polyline> out;
        for (const Polyline& l : apostrophe.lines)
            out.push_back(Shift(l, stem + 3, 0));
        return out;
    }
    }
    return {};
}

struct Composite {
    unsigned char code; // Windows-1250
    char base;
    Mark mark;
    const char* name;
};

// Where a mark hanging from the baseline attaches: the ogonek at the right
// foot of A, the stem of a, near the right end of E's bar and under the
// bowl of e; the cedilla under the middle of the letter's foot.
int AttachX(Mark m, char base, const Glyph& g, int baseline)
{
    const Extent e = InkExtent(g);
    if (m == Mark::Cedilla) {
        int lo = 1 << 20, hi = -(1 << 20);
        for (const Polyline& l : g.lines)
            for (const Pt& p : l)
                if (p.y == baseline) {
                    lo = std::min(lo, p.x);
                    hi = std::max(hi, p.x);
                }
        return lo <= hi ? (lo + hi) / 2 : (e.minx + e.maxx) / 2;
    }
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

// Lines of a glyph scaled by num/den about the glyph's origin (the middle
// of its em square) and moved by (dx, dy), rounded to font units.
std::vector<Polyline> Scaled(const std::vector<Polyline>& lines, int num, int den, int dx, int dy)
{
    std::vector<Polyline> out;
    for (const Polyline& l : lines) {
        Polyline m;
        for (const Pt& p : l) {
            const Pt q{int(std::lround(double(p.x) * num / den)) + dx, int(std::lround(double(p.y) * num / den)) + dy};
            if (m.empty() || !(m.back() == q))
                m.push_back(q);
        }
        out.push_back(m);
    }
    return out;
}

void Append(std::vector<Polyline>& to, const std::vector<Polyline>& lines)
{
    to.insert(to.end(), lines.begin(), lines.end());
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

    // The letters of Windows-1250 made of a Latin letter and a mark.
    static const Composite letters[] = {
        {0x8A, 'S', Mark::Caron, "Scaron"},         {0x8C, 'S', Mark::Acute, "Sacute"},
        {0x8D, 'T', Mark::Caron, "Tcaron"},         {0x8E, 'Z', Mark::Caron, "Zcaron"},
        {0x8F, 'Z', Mark::Acute, "Zacute"},         {0x9A, 's', Mark::Caron, "scaron"},
        {0x9C, 's', Mark::Acute, "sacute"},         {0x9D, 't', Mark::Apostrophe, "tcaron"},
        {0x9E, 'z', Mark::Caron, "zcaron"},         {0x9F, 'z', Mark::Acute, "zacute"},
        {0xA3, 'L', Mark::Stroke, "Lslash"},        {0xA5, 'A', Mark::Ogonek, "Aogonek"},
        {0xAA, 'S', Mark::Cedilla, "Scedilla"},     {0xAF, 'Z', Mark::Dot, "Zdotaccent"},
        {0xB3, 'l', Mark::Stroke, "lslash"},        {0xB9, 'a', Mark::Ogonek, "aogonek"},
        {0xBA, 's', Mark::Cedilla, "scedilla"},     {0xBC, 'L', Mark::Apostrophe, "Lcaron"},
        {0xBE, 'l', Mark::Apostrophe, "lcaron"},    {0xBF, 'z', Mark::Dot, "zdotaccent"},
        {0xC0, 'R', Mark::Acute, "Racute"},         {0xC1, 'A', Mark::Acute, "Aacute"},
        {0xC2, 'A', Mark::Circumflex, "Acircumflex"}, {0xC3, 'A', Mark::Breve, "Abreve"},
        {0xC4, 'A', Mark::Diaeresis, "Adieresis"},  {0xC5, 'L', Mark::Acute, "Lacute"},
        {0xC6, 'C', Mark::Acute, "Cacute"},         {0xC7, 'C', Mark::Cedilla, "Ccedilla"},
        {0xC8, 'C', Mark::Caron, "Ccaron"},         {0xC9, 'E', Mark::Acute, "Eacute"},
        {0xCA, 'E', Mark::Ogonek, "Eogonek"},       {0xCB, 'E', Mark::Diaeresis, "Edieresis"},
        {0xCC, 'E', Mark::Caron, "Ecaron"},         {0xCD, 'I', Mark::Acute, "Iacute"},
        {0xCE, 'I', Mark::Circumflex, "Icircumflex"}, {0xCF, 'D', Mark::Caron, "Dcaron"},
        {0xD0, 'D', Mark::Bar, "Dcroat"},           {0xD1, 'N', Mark::Acute, "Nacute"},
        {0xD2, 'N', Mark::Caron, "Ncaron"},         {0xD3, 'O', Mark::Acute, "Oacute"},
        {0xD4, 'O', Mark::Circumflex, "Ocircumflex"}, {0xD5, 'O', Mark::DoubleAcute, "Ohungarumlaut"},
        {0xD6, 'O', Mark::Diaeresis, "Odieresis"},  {0xD8, 'R', Mark::Caron, "Rcaron"},
        {0xD9, 'U', Mark::Ring, "Uring"},           {0xDA, 'U', Mark::Acute, "Uacute"},
        {0xDB, 'U', Mark::DoubleAcute, "Uhungarumlaut"}, {0xDC, 'U', Mark::Diaeresis, "Udieresis"},
        {0xDD, 'Y', Mark::Acute, "Yacute"},         {0xDE, 'T', Mark::Cedilla, "Tcedilla"},
        {0xE0, 'r', Mark::Acute, "racute"},         {0xE1, 'a', Mark::Acute, "aacute"},
        {0xE2, 'a', Mark::Circumflex, "acircumflex"}, {0xE3, 'a', Mark::Breve, "abreve"},
        {0xE4, 'a', Mark::Diaeresis, "adieresis"},  {0xE5, 'l', Mark::Acute, "lacute"},
        {0xE6, 'c', Mark::Acute, "cacute"},         {0xE7, 'c', Mark::Cedilla, "ccedilla"},
        {0xE8, 'c', Mark::Caron, "ccaron"},         {0xE9, 'e', Mark::Acute, "eacute"},
        {0xEA, 'e', Mark::Ogonek, "eogonek"},       {0xEB, 'e', Mark::Diaeresis, "edieresis"},
        {0xEC, 'e', Mark::Caron, "ecaron"},         {0xED, 'i', Mark::Acute, "iacute"},
        {0xEE, 'i', Mark::Circumflex, "icircumflex"}, {0xEF, 'd', Mark::Apostrophe, "dcaron"},
        {0xF0, 'd', Mark::Bar, "dcroat"},           {0xF1, 'n', Mark::Acute, "nacute"},
        {0xF2, 'n', Mark::Caron, "ncaron"},         {0xF3, 'o', Mark::Acute, "oacute"},
        {0xF4, 'o', Mark::Circumflex, "ocircumflex"}, {0xF5, 'o', Mark::DoubleAcute, "ohungarumlaut"},
        {0xF6, 'o', Mark::Diaeresis, "odieresis"},  {0xF8, 'r', Mark::Caron, "rcaron"},
        {0xF9, 'u', Mark::Ring, "uring"},           {0xFA, 'u', Mark::Acute, "uacute"},
        {0xFB, 'u', Mark::DoubleAcute, "uhungarumlaut"}, {0xFC, 'u', Mark::Diaeresis, "udieresis"},
        {0xFD, 'y', Mark::Acute, "yacute"},         {0xFE, 't', Mark::Cedilla, "tcedilla"},
    };

    QByteArray out;
    out += ";; Tervanda vector font: the Hershey Roman Simplex font (rowmans.jhf of\r\n"
           ";; hershey-fonts-data) in shape-font text form, with the letters and signs\r\n"
           ";; of Windows-1250 composed from its glyphs. Generated by tools/shxgen.\r\n"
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

    const Glyph& apostrophe = glyphOf('\'');
    for (const Composite& p : letters) {
        Glyph g = glyphOf(p.base);
        // i loses its dot under an accent.
        if (p.base == 'i')
            g.lines.erase(g.lines.begin());
        const bool capital = p.base >= 'A' && p.base <= 'Z';
        Append(g.lines, Diacritic(p.mark, g, capital, AttachX(p.mark, p.base, g, baseline), baseline, apostrophe));
        out += Definition(p.code, p.name, g, baseline);
    }

    // The marks on their own, as wide as a narrow letter, placed as over a
    // small letter.
    Glyph xHeight; // the ink of a small letter: x-height to baseline
    xHeight.lines = {{Pt{0, baseline - 14}, Pt{0, baseline}}};
    const struct {
        unsigned char code;
        Mark mark;
        const char* name;
    } marks[] = {
        {0xA1, Mark::Caron, "caron"},   {0xA2, Mark::Breve, "breve"},     {0xA8, Mark::Diaeresis, "dieresis"},
        {0xB2, Mark::Ogonek, "ogonek"}, {0xB4, Mark::Acute, "acute"},     {0xB8, Mark::Cedilla, "cedilla"},
        {0xBD, Mark::DoubleAcute, "hungarumlaut"}, {0xFF, Mark::Dot, "dotaccent"},
    };
    for (const auto& m : marks) {
        Glyph g;
        g.left = -6;
        g.right = 6;
        g.lines = Diacritic(m.mark, xHeight, false, m.mark == Mark::Ogonek ? 1 : 0, baseline, apostrophe);
        out += Definition(m.code, m.name, g, baseline);
    }

    // Signs, built from the font's own glyphs where it has a near one.
    const auto made = [&](int left, int right, std::vector<Polyline> lines) {
        Glyph g;
        g.left = left;
        g.right = right;
        g.lines = std::move(lines);
        return g;
    };
    const auto of = [&](char c) { return glyphOf(c).lines; };
    const int mid = baseline - 7; // middle of the x-height
    std::vector<std::pair<unsigned char, std::pair<const char*, Glyph>>> signs;
    const auto sign = [&](unsigned char code, const char* name, Glyph g) { signs.push_back({code, {name, g}}); };
    {
        std::vector<Polyline> l = of('C');
        l.push_back({Pt{-10, -4}, Pt{3, -4}});
        l.push_back({Pt{-10, 0}, Pt{3, 0}});
        sign(0x80, "Euro", made(-12, 11, l));
    }
    sign(0x82, "quotesinglbase", made(-5, 5, of(',')));
    {
        std::vector<Polyline> l = Scaled(of(','), 1, 1, -3, 0);
        Append(l, Scaled(of(','), 1, 1, 3, 0));
        sign(0x84, "quotedblbase", made(-8, 8, l));
    }
    {
        std::vector<Polyline> l;
        for (const int dx : {-8, 0, 8})
            Append(l, Scaled(of('.'), 1, 1, dx, 0));
        sign(0x85, "ellipsis", made(-13, 13, l));
    }
    sign(0x86, "dagger", made(-8, 8, {{Pt{0, -12}, Pt{0, 9}}, {Pt{-5, -6}, Pt{5, -6}}}));
    sign(0x87, "daggerdbl", made(-8, 8, {{Pt{0, -12}, Pt{0, 9}}, {Pt{-5, -7}, Pt{5, -7}}, {Pt{-5, 4}, Pt{5, 4}}}));
    {
        // Per mille: the percent sign with a second lower ring.
        std::vector<Polyline> l = of('%');
        l.push_back(Shift(l.back(), 9, 0));
        sign(0x89, "perthousand", made(-12, 21, l));
    }
    sign(0x8B, "guilsinglleft", made(-7, 7, Scaled(of('<'), 1, 2, 0, mid)));
    sign(0x9B, "guilsinglright", made(-7, 7, Scaled(of('>'), 1, 2, 0, mid)));
    sign(0x91, "quoteleft", made(-5, 5, of('`')));
    sign(0x92, "quoteright", made(-5, 5, of('\'')));
    {
        std::vector<Polyline> l = Scaled(of('`'), 1, 1, -3, 0);
        Append(l, Scaled(of('`'), 1, 1, 3, 0));
        sign(0x93, "quotedblleft", made(-8, 8, l));
        std::vector<Polyline> r = Scaled(of('\''), 1, 1, -3, 0);
        Append(r, Scaled(of('\''), 1, 1, 3, 0));
        sign(0x94, "quotedblright", made(-8, 8, r));
    }
    sign(0x95, "bullet", made(-7, 7, {Circle(0, mid, 4, 16), Circle(0, mid, 3, 12), Circle(0, mid, 2, 8), Circle(0, mid, 1, 4)}));
    sign(0x96, "endash", made(-11, 11, {{Pt{-10, 0}, Pt{10, 0}}}));
    sign(0x97, "emdash", made(-17, 17, {{Pt{-16, 0}, Pt{16, 0}}}));
    {
        std::vector<Polyline> l = Scaled(of('T'), 1, 2, -6, -6);
        Append(l, Scaled(of('M'), 1, 2, 5, -6));
        sign(0x99, "trademark", made(-12, 13, l));
    }
    sign(0xA0, "nbspace", glyphOf(' '));
    sign(0xA4, "currency", made(-9, 9, {Circle(0, mid, 4, 12), {Pt{-3, mid - 3}, Pt{-6, mid - 6}},
                                        {Pt{3, mid - 3}, Pt{6, mid - 6}}, {Pt{-3, mid + 3}, Pt{-6, mid + 6}},
                                        {Pt{3, mid + 3}, Pt{6, mid + 6}}}));
    sign(0xA6, "brokenbar", made(-4, 4, {{Pt{0, -16}, Pt{0, -2}}, {Pt{0, 2}, Pt{0, 16}}}));
    // Section: two interlocking s-curves.
    sign(0xA7, "section",
         made(-8, 8, {{Pt{4, -9}, Pt{2, -11}, Pt{0, -12}, Pt{-2, -12}, Pt{-4, -11}, Pt{-5, -9}, Pt{-4, -7},
                       Pt{-2, -6}, Pt{2, -4}, Pt{4, -3}, Pt{5, -1}, Pt{4, 1}, Pt{2, 2}},
                      {Pt{-4, 6}, Pt{-2, 8}, Pt{0, 9}, Pt{2, 9}, Pt{4, 8}, Pt{5, 6}, Pt{4, 4}, Pt{2, 3}, Pt{-2, 1},
                       Pt{-4, 0}, Pt{-5, -2}, Pt{-4, -4}, Pt{-2, -5}}}));
    {
        std::vector<Polyline> l = {Circle(0, -1.5, 11, 24)};
        Append(l, Scaled(of('c'), 1, 1, 0, -4));
        sign(0xA9, "copyright", made(-14, 14, l));
        std::vector<Polyline> r = {Circle(0, -1.5, 11, 24)};
        Append(r, Scaled(of('R'), 1, 2, 0, -1));
        sign(0xAE, "registered", made(-14, 14, r));
    }
    {
        std::vector<Polyline> l = Scaled(of('<'), 1, 2, -3, mid);
        Append(l, Scaled(of('<'), 1, 2, 3, mid));
        sign(0xAB, "guillemotleft", made(-10, 10, l));
        std::vector<Polyline> r = Scaled(of('>'), 1, 2, -3, mid);
        Append(r, Scaled(of('>'), 1, 2, 3, mid));
        sign(0xBB, "guillemotright", made(-10, 10, r));
    }
    {
        std::vector<Polyline> l = of('-');
        l.back().push_back(Pt{9, 5});
        sign(0xAC, "logicalnot", made(-13, 13, l));
    }
    sign(0xAD, "softhyphen", glyphOf('-'));
    sign(0xB0, "degree", made(-7, 7, {Circle(0, -9, 3, 12)}));
    {
        std::vector<Polyline> l = Scaled(of('+'), 2, 3, 0, -3);
        Append(l, Scaled(of('-'), 2, 3, 0, 7));
        sign(0xB1, "plusminus", made(-13, 13, l));
    }
    {
        // Micro: u with its first stem carried down.
        std::vector<Polyline> l = of('u');
        l.push_back({Pt{-5, 5}, Pt{-5, 16}});
        sign(0xB5, "mu", made(-9, 10, l));
    }
    sign(0xB6, "paragraph",
         made(-9, 9, {{Pt{1, -12}, Pt{1, 9}}, {Pt{5, -12}, Pt{5, 9}},
                      {Pt{7, -12}, Pt{-2, -12}, Pt{-4, -11}, Pt{-5, -10}, Pt{-6, -8}, Pt{-6, -6}, Pt{-5, -4},
                       Pt{-4, -3}, Pt{-2, -2}, Pt{1, -2}}}));
    sign(0xB7, "periodcentered", made(-5, 5, Scaled(of('.'), 1, 1, 0, mid - 8)));
    sign(0xD7, "multiply", made(-13, 13, {{Pt{-6, -6}, Pt{6, 6}}, {Pt{-6, 6}, Pt{6, -6}}}));
    sign(0xDF, "germandbls",
         made(-9, 9, {{Pt{-6, 9}, Pt{-6, -6}, Pt{-5, -10}, Pt{-3, -12}, Pt{0, -12}, Pt{2, -11}, Pt{3, -9},
                       Pt{3, -7}, Pt{2, -5}, Pt{0, -4}, Pt{-1, -4}},
                      {Pt{0, -4}, Pt{3, -3}, Pt{5, -1}, Pt{6, 1}, Pt{6, 4}, Pt{5, 7}, Pt{3, 9}, Pt{1, 9}, Pt{-1, 8}}}));
    {
        std::vector<Polyline> l = of('-');
        Append(l, Scaled(of('.'), 1, 1, 0, -14));
        Append(l, Scaled(of('.'), 1, 1, 0, -2));
        sign(0xF7, "divide", made(-13, 13, l));
    }
    std::sort(signs.begin(), signs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& s : signs)
        out += Definition(s.first, s.second.first, s.second.second, baseline);

    QFile f(QString::fromLocal8Bit(argv[2]));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(out) != out.size() || !f.flush()) {
        std::fprintf(stderr, "shxgen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
