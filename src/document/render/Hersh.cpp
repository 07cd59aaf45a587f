#include "document/render/Hersh.h"

#include "document/Globals.h"
#include "document/Utils.h"
#include "document/render/Canvas.h"
#include "document/render/View.h"
#include "platform/Cp1250.h"
#include "platform/Font.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <numbers>
#include <string>

namespace {

constexpr double DegToRad = std::numbers::pi / 180.0;

// The integer nearest to v, halves to the even one (the rounding mode in
// force), kept inside the pixel range; not-a-number gives 0.
inline int Near(double v)
{
    if (v > -2147483000.0 && v < 2147483000.0)
        return int(std::nearbyint(v));
    if (std::isnan(v))
        return 0;
    return v > 0 ? T_Viewport::PixelLimit : -T_Viewport::PixelLimit;
}

// A pen position moved by a glyph's offset: a font with absurd widths may
// carry the pen out of any picture, and the sum must stay an int.
inline int Offset(int Base, int By)
{
    const std::int64_t v = std::int64_t(Base) + By;
    return int(std::clamp<std::int64_t>(v, -T_Viewport::PixelLimit, T_Viewport::PixelLimit));
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A shape number: empty is 0, a leading '-' negates, digits after a leading
// '0' are hexadecimal, else decimal. Anything else (blanks too) is no
// number. Values are kept well inside the range where doubles are exact.
bool ShapeNumber(QByteArrayView item, double& value)
{
    bool negative = false;
    if (!item.isEmpty() && item.front() == '-') {
        negative = true;
        item = item.sliced(1);
    }
    long long v = 0;
    const bool hex = !item.isEmpty() && item.front() == '0';
    for (const char c : item) {
        const int d = HexDigit(c);
        if (d < 0 || (!hex && d > 9))
            return false;
        v = v * (hex ? 16 : 10) + d;
        if (v > 1000000000000LL)
            return false;
    }
    value = negative ? -double(v) : double(v);
    return true;
}

// The pieces of Text between the separators, as views into it: always one
// more than there are separators, empty pieces included. A font file is
// read without a copy of each of its lines and items.
void SplitInto(QByteArrayView Text, char Separator, std::vector<QByteArrayView>& Pieces)
{
    Pieces.clear();
    qsizetype start = 0;
    for (qsizetype end; (end = Text.indexOf(Separator, start)) >= 0; start = end + 1)
        Pieces.push_back(Text.sliced(start, end - start));
    Pieces.push_back(Text.sliced(start));
}

// Builds one glyph from its items. Every glyph starts from the same state:
// the origin, the pen down, divisor 1, an empty position stack and no skip
// mark, so no glyph depends on the one defined before it.
class GlyphBuilder {
public:
    GlyphBuilder(const std::vector<QByteArrayView>& Items, const VectFontFontType& Table)
        : items(Items)
        , table(Table)
    {
    }

    // False when an argument is no shape number: the definition is then
    // dropped whole rather than drawn half.
    bool Run();
    std::vector<VectFontStroke> Strokes;

private:
    struct Point {
        double x = 0, y = 0;
    };

    // The next argument; false at the end of the body. Parens are removed
    // for the arguments of items 8 to 13, and Closes tells whether the
    // item held ')'.
    bool NextArg(bool StripParens, double& Value, bool& Closes);
    // Reads up to N arguments of a fixed-length list, which ends early
    // after an item holding ')' (the missing ones are 0). False at the end
    // of the body.
    bool FixedArgs(int N, double* Out);
    void Append(double X, double Y, bool PenUp);
    void OctantArc(double R, double So, double Eo, long long Spec, bool Fractional);
    void Bulge(double Dx, double Dy, double B);

    const std::vector<QByteArrayView>& items;
    const VectFontFontType& table;
    std::size_t next = 0;
    // An argument without its parens, or an item of leading zeros written
    // again in decimal.
    std::string scratch;
    bool bad = false;
    Point cur;
    bool penUp = false;
    double divisor = 1;
    std::array<Point, 5> stack{};
    int sp = 0;
    bool skip = false;
};

bool GlyphBuilder::NextArg(bool StripParens, double& Value, bool& Closes)
{
    if (next >= items.size())
        return false;
    QByteArrayView item = items[next++];
    Closes = false;
    if (StripParens) {
        Closes = item.contains(')');
        if (Closes || item.contains('(')) {
            scratch.clear();
            for (const char c : item)
                if (c != '(' && c != ')')
                    scratch.push_back(c);
            item = QByteArrayView(scratch.data(), qsizetype(scratch.size()));
        }
    }
    Value = 0;
    if (!ShapeNumber(item, Value))
        bad = true;
    return true;
}

bool GlyphBuilder::FixedArgs(int N, double* Out)
{
    std::fill(Out, Out + N, 0.0);
    for (int k = 0; k < N; ++k) {
        bool closes = false;
        if (!NextArg(true, Out[k], closes))
            return false;
        if (closes)
            break;
    }
    return true;
}

void GlyphBuilder::Append(double X, double Y, bool PenUp)
{
    // Beyond its places a glyph keeps what it has; points that left the
    // range of numbers are not kept either.
    if (Strokes.size() >= std::size_t(VectFontChar::MaxStrokes) || !std::isfinite(X) || !std::isfinite(Y))
        return;
    Strokes.push_back(VectFontStroke{X, Y, PenUp});
}

void GlyphBuilder::OctantArc(double R, double So, double Eo, long long Spec, bool Fractional)
{
    const long long v = Spec < 0 ? -Spec : Spec;
    int s = int((v >> 4) & 0xF);
    int c = int(v & 0xF);
    if (s > 7)
        s = 2;
    // A count of 0 is a full circle, and no arc sweeps more than that.
    if (c == 0 || c > 8)
        c = 8;
    const bool ccw = Spec > 0;
    double a0 = 90.0 - 45.0 * s;
    double a1 = ccw ? a0 - 45.0 * c : a0 + 45.0 * c;
    if (Fractional) {
        a0 += So * 45.0 / 256.0;
        a1 += Eo * 45.0 / 256.0;
    }
    const double cx = cur.x - R * std::sin(a0 * DegToRad);
    const double cy = cur.y - R * std::cos(a0 * DegToRad);
    for (int k = 0; k <= 8; ++k) {
        const double a = (a0 + k * (a1 - a0) / 8.0) * DegToRad;
        cur.x = cx + R * std::sin(a);
        cur.y = cy + R * std::cos(a);
        Append(cur.x, cur.y, penUp);
    }
}

void GlyphBuilder::Bulge(double Dx, double Dy, double B)
{
    const double D = std::hypot(Dx, Dy);
    const double end_x = cur.x + Dx, end_y = cur.y + Dy;
    // A bulge of 0 is a straight segment, and a chord of no length has no
    // arc: both would divide by zero below.
    if (D > 0 && B != 0) {
        double h = D * B / 256.0;
        const double s = h < 0 ? -1.0 : 1.0;
        h = std::fabs(h);
        const double half = D / 2.0;
        const double d = (h * h - half * half) / (2.0 * h);
        const double r2 = d * d + half * half;
        const double ux = Dx / D, uy = Dy / D;
        for (int k = 1; k <= 7; ++k) {
            const double t = k * half / 4.0;
            const double u = s * (std::sqrt(std::max(0.0, r2 - (half - t) * (half - t))) + d);
            Append(cur.x + t * ux + u * uy, cur.y + t * uy - u * ux, penUp);
        }
    }
    cur.x = end_x;
    cur.y = end_y;
    Append(cur.x, cur.y, penUp);
}

bool GlyphBuilder::Run()
{
    while (next < items.size() && !bad) {
        QByteArrayView item = items[next++];
        if (item.isEmpty())
            break;
        if (item.size() >= 3 && item.startsWith("00")) {
            // Leading zeros of a hexadecimal number: the item stands for
            // its value in decimal (at most 10^12, which 24 places hold).
            double v = 0;
            if (ShapeNumber(item, v)) {
                scratch.resize(24);
                const auto end = std::to_chars(scratch.data(), scratch.data() + scratch.size(), qlonglong(v)).ptr;
                item = QByteArrayView(scratch.data(), end - scratch.data());
            }
        }
        if (item.size() == 1 && item.front() == '0')
            break;

        // Commands are written in decimal without leading zeros.
        const bool isCommand = item.size() <= 2 && item.front() != '0'
            && std::all_of(item.begin(), item.end(), [](char c) { return c >= '0' && c <= '9'; });
        const int command = isCommand ? item.toInt() : -1;
        if (!isCommand) {
            // A vector: length (hex digit) and direction (upper-case hex
            // digit; anything else points north).
            if (item.size() >= 3 && item.front() == '0') {
                const int len = HexDigit(item[1]);
                if (len < 0)
                    continue;
                const char dc = item[2];
                int dir = 4;
                if (dc >= '0' && dc <= '9')
                    dir = dc - '0';
                else if (dc >= 'A' && dc <= 'F')
                    dir = dc - 'A' + 10;
                const double a = dir * 22.5 * DegToRad;
                cur.x += len / divisor * std::cos(a);
                cur.y += len / divisor * std::sin(a);
                Append(cur.x, cur.y, penUp);
            }
            continue;
        }

        double a[5];
        bool closes = false;
        switch (command) {
        case 1:
            penUp = false;
            break;
        case 2:
            penUp = true;
            break;
        case 3:
        case 4: {
            double n = 0;
            if (!NextArg(false, n, closes))
                return !bad;
            // A factor of 0 would leave every later length divided by zero.
            const double nd = command == 3 ? divisor * n : divisor / n;
            if (n != 0 && std::isfinite(nd) && nd != 0)
                divisor = nd;
            break;
        }
        case 5:
            if (sp < int(stack.size()))
                stack[std::size_t(sp++)] = cur;
            break;
        case 6:
            if (sp > 0)
                --sp;
            cur = stack[std::size_t(sp)];
            Append(cur.x, cur.y, true);
            break;
        case 7: {
            double n = 0;
            if (!NextArg(false, n, closes))
                return !bad;
            const VectFontChar* g = n >= 0 && n <= 512 ? table[std::size_t(n)].get() : nullptr;
            if (g && !g->pStroke.empty()) {
                // Stored glyphs have their rows downwards; the glyph being
                // read still has y upwards, so the copy is turned back.
                for (const VectFontStroke& s : g->pStroke)
                    Append(s.X, -s.Y, s.PenUp);
                cur.x = g->pStroke.back().X;
                cur.y = -g->pStroke.back().Y;
            }
            break;
        }
        case 8:
            if (!FixedArgs(2, a))
                return !bad;
            if (skip) {
                skip = false;
                break;
            }
            cur.x += a[0] / divisor;
            cur.y += a[1] / divisor;
            Append(cur.x, cur.y, penUp);
            break;
        case 9:
        case 13:
            // Every pair up to (0, 0), however the pairs are bracketed.
            for (;;) {
                double dx = 0, dy = 0, b = 0;
                if (!NextArg(true, dx, closes) || !NextArg(true, dy, closes))
                    return !bad;
                if (dx == 0 && dy == 0)
                    break;
                if (command == 9) {
                    cur.x += dx / divisor;
                    cur.y += dy / divisor;
                    Append(cur.x, cur.y, penUp);
                } else {
                    if (!NextArg(true, b, closes))
                        return !bad;
                    Bulge(dx / divisor, dy / divisor, b);
                }
                if (bad)
                    break;
            }
            break;
        case 10:
            if (!FixedArgs(2, a))
                return !bad;
            OctantArc(a[0] / divisor, 0, 0, (long long)a[1], false);
            break;
        case 11:
            if (!FixedArgs(5, a))
                return !bad;
            OctantArc((a[2] * 256 + a[3]) / divisor, a[0], a[1], (long long)a[4], true);
            break;
        case 12:
            if (!FixedArgs(3, a))
                return !bad;
            Bulge(a[0] / divisor, a[1] / divisor, a[2]);
            break;
        case 14:
            skip = true;
            break;
        default:
            break;
        }
    }
    return !bad;
}

std::unique_ptr<VectFontChar> MakeGlyph(int Code, std::vector<VectFontStroke> Strokes)
{
    auto g = std::make_unique<VectFontChar>();
    g->code = Code;
    double minx = 0, maxx = 0, miny = 0, maxy = 0;
    for (const VectFontStroke& s : Strokes) {
        minx = std::min(minx, s.X);
        maxx = std::max(maxx, s.X);
        miny = std::min(miny, s.Y);
        maxy = std::max(maxy, s.Y);
    }
    g->Szer = maxx - minx;
    g->Wys = maxy - miny;
    // Rows grow downwards on every canvas.
    for (VectFontStroke& s : Strokes)
        s.Y = -s.Y;
    g->pStroke = std::move(Strokes);
    g->numStrokes = int(g->pStroke.size());
    return g;
}

// The file's lines without their line ends.
std::vector<QByteArrayView> SplitLines(QByteArrayView Data)
{
    std::vector<QByteArrayView> lines;
    lines.reserve(std::size_t(std::count(Data.begin(), Data.end(), '\n')) + 1);
    SplitInto(Data, '\n', lines);
    for (QByteArrayView& l : lines) {
        if (l.endsWith('\r'))
            l.chop(1);
    }
    return lines;
}

} // namespace

// --- TVectFont -------------------------------------------------------------

TVectFont::TVectFont()
{
    SetGlyphSize(5, 5);
    MakeMissingBox();
    Changed();
}

void TVectFont::Changed()
{
    static std::uint64_t versions = 0;
    version_ = ++versions;
}

void TVectFont::MakeMissingBox()
{
    // Sized by the font's height: about two thirds of a capital.
    const double u = VectFontMaxX / 10;
    const double x0 = u, x1 = 4.5 * u, h = 5 * u;
    missingBox_ = MakeGlyph(-1, {{x0, 0, true}, {x1, 0, false}, {x1, h, false}, {x0, h, false}, {x0, 0, false},
                                 {5.5 * u, 0, true}});
}

const VectFontChar* TVectFont::GlyphOf(int code) const
{
    if (code < 0 || code > 512)
        return nullptr;
    if (const VectFontChar* g = FontArray[std::size_t(code)].get())
        return g;
    return code >= 32 && code <= 255 && code != 127 ? missingBox_.get() : nullptr;
}

void TVectFont::SetFontMetrics(double MaxX, double Aspect)
{
    VectFontMaxX = MaxX;
    AspectRatio = Aspect;
}

void TVectFont::LoadFont(const QString& VectFontGlyphsFileName)
{
    QFile f(VectFontGlyphsFileName);
    if (!f.open(QIODevice::ReadOnly))
        return;
    LoadFontData(f.readAll());
}

void TVectFont::LoadFontData(const QByteArray& Data)
{
    Changed();
    const std::vector<QByteArrayView> lines = SplitLines(Data);
    std::size_t i = 0;
    std::vector<QByteArrayView> items;

    // Header: the line after the first '*' line holds "above,below".
    while (i < lines.size() && !lines[i].startsWith('*'))
        ++i;
    if (i < lines.size()) {
        ++i;
        double above = 40, below = 10;
        if (i < lines.size())
            SplitInto(lines[i], ',', items);
        double a = 0, b = 0;
        if (items.size() >= 2 && ShapeNumber(items[0], a) && ShapeNumber(items[1], b)) {
            above = a;
            below = b;
        }
        double maxX = std::fabs(above) + 2 * std::fabs(below);
        // A font of no height could not be scaled to any size.
        if (!(maxX > 0))
            maxX = 60;
        SetFontMetrics(maxX, 1);
        ++i;
    }

    // Glyphs: "*code,bytes,name" and the body up to the next '*' line,
    // its lines joined (an item may go on in the next line).
    std::string body;
    while (i < lines.size()) {
        if (!lines[i].startsWith('*')) {
            ++i;
            continue;
        }
        const QByteArrayView head = lines[i].sliced(1);
        ++i;
        body.clear();
        while (i < lines.size() && !lines[i].startsWith('*')) {
            body.append(lines[i].data(), std::size_t(lines[i].size()));
            ++i;
        }
        const qsizetype comma = head.indexOf(',');
        const QByteArrayView codeItem = comma < 0 ? head : head.first(comma);
        double code = -1;
        if (codeItem.isEmpty() || !ShapeNumber(codeItem, code) || code < 0 || code > 511)
            continue;
        SplitInto(QByteArrayView(body.data(), qsizetype(body.size())), ',', items);
        GlyphBuilder builder(items, FontArray);
        if (!builder.Run())
            continue;
        FontArray[std::size_t(code)] = MakeGlyph(int(code), std::move(builder.Strokes));
    }

    masks_.clear();
    MakeMissingBox();
    Loaded = std::any_of(FontArray.begin(), FontArray.end(), [](const auto& g) { return g != nullptr; });
}

void TVectFont::DisposeFont()
{
    for (std::size_t c = 1; c < FontArray.size(); ++c)
        FontArray[c].reset();
    masks_.clear();
    Changed();
}

void TVectFont::SetAngle(double theta)
{
    SinTheta = std::sin(theta * DegToRad);
    CosTheta = std::cos(theta * DegToRad);
}

void TVectFont::SetGlyphSize(double xs, double ys)
{
    xiScale = std::fabs(xs / VectFontMaxX);
    nuScale = std::fabs(ys / VectFontMaxX / AspectRatio);
}

double TVectFont::GlyphHeight(int GlyphNum) const
{
    if (GlyphNum < 0 || GlyphNum > 512 || !FontArray[std::size_t(GlyphNum)])
        return 0;
    return nuScale * FontArray[std::size_t(GlyphNum)]->Wys;
}

double TVectFont::GlyphWidth(int code) const
{
    const VectFontChar* g = GlyphOf(code);
    return g ? xiScale * g->Szer : 0;
}

double TVectFont::GlyphWidthAt(int code, double Size) const
{
    const VectFontChar* g = GlyphOf(code);
    return g ? std::fabs(Size / VectFontMaxX) * std::fabs(g->Szer) : 0;
}

double TVectFont::TextHeightAt(double Size) const
{
    const VectFontChar* a = FontArray['A'].get();
    return a ? std::fabs(Size / VectFontMaxX / AspectRatio) * std::fabs(a->Wys) * 1.8 : 0;
}

double TVectFont::TextWidth(const QString& s) const
{
    return TextWidth8(cp1250::encode(s));
}

double TVectFont::TextWidth8(const QByteArray& s) const
{
    double w = 0;
    for (const char c : s)
        w += GlyphWidth(static_cast<unsigned char>(c));
    return w;
}

double TVectFont::TextHeight(const QString&) const
{
    return GlyphHeight('A') * 1.8;
}

void TVectFont::SetStringJustify(int Horizontal, int Vertical)
{
    if (Horizontal >= 0 && Horizontal <= 2)
        HStringJust = Horizontal - 1;
    if (Vertical >= 0 && Vertical <= 2)
        VStringJust = 1 - Vertical;
}

void TVectFont::MoveToXY(int x, int y)
{
    VectFontX = x;
    VectFontY = y;
}

void TVectFont::TextOutXY(TCanvas& Canvas, int x, int y, const QString& s)
{
    TextOutXY8(Canvas, x, y, cp1250::encode(s));
}

void TVectFont::TextOutXY8(TCanvas& Canvas, int x, int y, const QByteArray& s)
{
    MoveToXY(x, y);
    DrawString(Canvas, s);
}

void TVectFont::GlyphLines(const VectFontChar& g, int ox, int oy, std::vector<QLine>& out) const
{
    const auto map = [&](double X, double Y) {
        return QPoint(Offset(ox, Near(X * xiScale * CosTheta + Y * nuScale * SinTheta)),
                      Offset(oy, Near(Y * nuScale * CosTheta - X * xiScale * SinTheta)));
    };
    QPoint pen(ox, oy);
    for (const VectFontStroke& s : g.pStroke) {
        const QPoint p = map(s.X, s.Y);
        if (!s.PenUp)
            out.emplace_back(pen, p);
        pen = p;
    }
    if (Underline) {
        const VectFontChar* a = FontArray['A'].get();
        const double u = a ? 0.3 * a->Wys : 0.0;
        out.emplace_back(map(0, u), map(g.Szer, u));
    }
}

void TVectFont::Advance(const VectFontChar& g)
{
    VectFontX = Offset(VectFontX, Near(g.Szer * xiScale * CosTheta));
    VectFontY = Offset(VectFontY, -Near(g.Szer * xiScale * SinTheta));
}

void TVectFont::DrawGlyph(TCanvas& Canvas, int code)
{
    const VectFontChar* g = code >= 1 ? GlyphOf(code) : nullptr;
    if (!g)
        return;
    // One canvas line per stroke: lines handed over together are joined
    // by the toolkit and lose pixels at their meeting points.
    lines_.clear();
    GlyphLines(*g, VectFontX, VectFontY, lines_);
    for (const QLine& l : lines_) {
        Canvas.MoveTo(l.x1(), l.y1());
        Canvas.LineTo(l.x2(), l.y2());
    }
    lines_.clear();
    Advance(*g);
}

std::size_t TVectFont::MaskKeyHash::operator()(const MaskKey& k) const
{
    std::size_t h = std::hash<int>()(k.Code * 2 + int(k.Underline)) ^ (std::hash<int>()(k.PenWidth) << 1);
    for (const double d : {k.Xi, k.Nu, k.Sin, k.Cos})
        h = h * 1000003u ^ std::hash<double>()(d);
    return h;
}

const TVectFont::GlyphMask& TVectFont::MaskOf(const VectFontChar& g, int PenWidth)
{
    const MaskKey key{g.code, PenWidth, Underline, xiScale, nuScale, SinTheta, CosTheta};
    if (const auto it = masks_.find(key); it != masks_.end())
        return it->second;
    // Sizes and angles come and go with the zoom: the cache starts afresh
    // rather than grow without end.
    if (masks_.size() >= 20000)
        masks_.clear();
    GlyphMask& mask = masks_[key];
    std::vector<QLine> lines;
    GlyphLines(g, 0, 0, lines);
    if (lines.empty())
        return mask;
    // The extent in 64 bits: a glyph of a damaged font may reach the ends
    // of the int range, where the rectangle's own arithmetic would wrap.
    long long left = lines.front().x1(), top = lines.front().y1(), right = left, bottom = top;
    for (const QLine& l : lines) {
        left = std::min<long long>({left, l.x1(), l.x2()});
        right = std::max<long long>({right, l.x1(), l.x2()});
        top = std::min<long long>({top, l.y1(), l.y2()});
        bottom = std::max<long long>({bottom, l.y1(), l.y2()});
    }
    // A pixel more to the right and below, where the pen of a line's last
    // point may reach.
    ++right;
    ++bottom;
    const long long margin = (long long)PenWidth + 2;
    // Large glyphs are few on a map and would need large pictures.
    if (right - left + 1 + 2 * margin > 160 || bottom - top + 1 + 2 * margin > 160) {
        mask.TooLarge = true;
        return mask;
    }
    const QRect box(QPoint(int(left - margin), int(top - margin)), QPoint(int(right + margin), int(bottom + margin)));
    QImage picture(box.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing, false);
        TPen pen;
        pen.Width = PenWidth;
        p.setPen(ToQPen(pen));
        // Line by line, as the canvas draws them.
        for (const QLine& l : lines)
            p.drawLine(l.translated(-box.topLeft()));
    }
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(row[x]) != 0)
                mask.Pixels.emplace_back(box.left() + x, box.top() + y);
    }
    return mask;
}

void TVectFont::DrawString(TCanvas& Canvas, const QByteArray& s)
{
    int x = VectFontX, y = VectFontY;
    if (HStringJust != -1) {
        const int w = Near(TextWidth8(s));
        const int dx = Near(w * CosTheta), dy = Near(w * SinTheta);
        if (HStringJust == 1) {
            x -= dx;
            y += dy;
        } else {
            x -= dx / 2;
            y += dy / 2;
        }
    }
    const int H = Near(GlyphHeight('A'));
    const int d = Near(0.3 * H);
    int ex = 0, ey = 0;
    if (VStringJust == 1) {
        ex = Near((H + d) * SinTheta);
        ey = Near((H + d) * CosTheta);
    } else if (VStringJust == 0) {
        ex = Near(H * SinTheta) / 2;
        ey = Near(H * CosTheta) / 2;
    } else {
        ex = -Near(d * SinTheta);
        ey = -Near(d * CosTheta);
    }
    MoveToXY(x + ex, y + ey);
    const int penWidth = std::max(1, std::abs(Near(TextHeight() / 15)));
    Canvas.Pen.Width = penWidth;

    QImage* image = Canvas.Pen.Mode == pmCopy && Canvas.Pen.Style == psSolid ? Canvas.DirectImage() : nullptr;
    if (!image) {
        for (const char c : s)
            DrawGlyph(Canvas, static_cast<unsigned char>(c));
    } else {
        // The painter writes straight into the image's pixels; so does this.
        uchar* bits = const_cast<uchar*>(image->constBits());
        const qsizetype bpl = image->bytesPerLine();
        const int w = image->width(), h = image->height();
        const QRgb colour = ToQColor(Canvas.Pen.Color).rgba();
        for (const char c : s) {
            const int code = static_cast<unsigned char>(c);
            const VectFontChar* g = code >= 1 ? GlyphOf(code) : nullptr;
            if (!g)
                continue;
            const GlyphMask& mask = MaskOf(*g, penWidth);
            if (mask.TooLarge) {
                DrawGlyph(Canvas, code);
                continue;
            }
            for (const QPoint& p : mask.Pixels) {
                const long long px = (long long)VectFontX + p.x(), py = (long long)VectFontY + p.y();
                if (px >= 0 && py >= 0 && px < w && py < h)
                    reinterpret_cast<QRgb*>(bits + py * bpl)[px] = colour;
            }
            Advance(*g);
        }
    }
    Canvas.PenPos = QPoint(VectFontX, VectFontY);
}

// --- helpers of the text objects ---------------------------------------------

double ScreenLogicalDpi()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* s = QGuiApplication::primaryScreen()) {
            const double dpi = s->logicalDotsPerInchY();
            if (dpi > 0)
                return dpi;
        }
    }
    return 96;
}

int FontHeight(const TFont& Font)
{
    return FontHeightAt(Font, ScreenLogicalDpi());
}

int FontHeightAt(const TFont& Font, double Dpi)
{
    return -int(std::lround(double(Font.Size) * Dpi / 72.0));
}

int FontPixelHeight(const TFont& Font, const T_Viewport& Viewport)
{
    const double p = FontHeight(Font) / Viewport.EnlargeFactor * 0.0254 / Viewport.PixelSizeX / ScreenLogicalDpi();
    if (std::isnan(p))
        return 0;
    return int(std::clamp(std::trunc(p), -double(T_Viewport::PixelLimit), double(T_Viewport::PixelLimit)));
}

bool UseVectorFont(const TFont& Font)
{
    return VectFont && VectFont->Loaded && (Cfg.TextOnlyVector || Font.Name.contains(QLatin1Char('#')));
}

void SetupVectorFont(const TFont& Font, const T_Viewport& Viewport, double Angle)
{
    if (!VectFont)
        return;
    const int p = FontPixelHeight(Font, Viewport);
    VectFont->SetAngle(Angle);
    VectFont->SetStringJustify(0, 0);
    VectFont->SetGlyphSize(p, p);
    VectFont->Underline = Font.Underline;
}

bool LoadVectFont()
{
    if (!VectFont)
        VectFont = new TVectFont;
    VectFont->LoadFont(SymbolsFilePath(QStringLiteral("standard.shp")));
    return VectFont->Loaded;
}

void FreeVectFont()
{
    delete VectFont;
    VectFont = nullptr;
}
