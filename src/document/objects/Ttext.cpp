#include "document/objects/Ttext.h"
#include "document/objects/TextShapes.h"
#include "document/objects/TextDxf.h"

#include "document/DocumentHooks.h"
#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/SpatialIndex.h"
#include "document/io/TextFile.h"
#include "document/objects/Tline.h"
#include "document/objects/Tmemo.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "document/Utils.h"
#include "document/render/Hersh.h"
#include "document/render/View.h"
#include "platform/Cp1250.h"
#include "platform/UserPrompt.h"

#include <QFontMetrics>
#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

// A text holding line breaks ("|") is shown and exported as the multi-line
// text of its lines, centred vertically on its point.
std::unique_ptr<T_Memo> LinesMemo(const T_Text& Text)
{
    auto memo = std::make_unique<T_Memo>(SplitTextLines(Text.Text), Text.X, Text.Y, Text.Angle, Text.HideBackground,
                                         Text.Font, Text.LayerNumber, Text.PColor);
    memo->xo = Text.xo;
    memo->yo = Text.yo;
    memo->TxtJust = Text.HorizJust;
    memo->HorizJust = Text.HorizJust;
    memo->MoveVertJust(1);
    return memo;
}

constexpr double DegToRad = std::numbers::pi / 180.0;

// Angles of texts are kept in (-180, 180].
double NormalAngle(double a)
{
    if (!std::isfinite(a))
        return a;
    a = std::fmod(a, 360.0);
    if (a > 180)
        a -= 360;
    if (a <= -180)
        a += 360;
    return a;
}

// Truncation towards zero of a pixel offset; false for a value that is no
// pixel at all.
bool TruncPixel(double v, int& out)
{
    if (!(v > -2147483000.0 && v < 2147483000.0))
        return false;
    out = int(std::trunc(v));
    return true;
}

int ScaleOfMap()
{
    return MapViewport ? MapViewport->Scale : 500;
}

bool HasScripts(const QString& s)
{
    return s.contains(QLatin1Char('{')) || s.contains(QLatin1Char('^'));
}

// The K-1 recommended text heights in millimetres: rows height classes
// 1..5, columns scale classes 1..4.
constexpr double K1Heights[5][4] = {
    {1.5, 1.5, 1.5, 1.5},
    {1.8, 1.5, 1.5, 1.5},
    {2.5, 1.8, 1.8, 1.5},
    {3.5, 2.5, 2.5, 1.8},
    {5.0, 3.5, 3.5, 2.5},
};

int ScaleClass(int n)
{
    if (n <= 750)
        return 1;
    if (n <= 1500)
        return 2;
    if (n <= 2500)
        return 3;
    return 4;
}

} // namespace

// --- helpers shared with the multi-line text ---------------------------------

bool PointInsideQuad(const QPoint (&P)[4], int X0, int Y0)
{
    // On an edge counts as outside.
    for (int i = 0; i < 4; ++i) {
        const QPoint a = P[i], b = P[(i + 1) % 4];
        const long long cross = (long long)(b.x() - a.x()) * (Y0 - a.y()) - (long long)(b.y() - a.y()) * (X0 - a.x());
        if (cross == 0 && X0 >= std::min(a.x(), b.x()) && X0 <= std::max(a.x(), b.x())
            && Y0 >= std::min(a.y(), b.y()) && Y0 <= std::max(a.y(), b.y()))
            return false;
    }
    bool inside = false;
    for (int i = 0, j = 3; i < 4; j = i++) {
        const double xi = P[i].x(), yi = P[i].y(), xj = P[j].x(), yj = P[j].y();
        if ((yi > Y0) != (yj > Y0) && X0 < (xj - xi) * (Y0 - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

QStringList SplitTextLines(const QString& Text)
{
    const QStringList parts = Text.split(QLatin1Char('|'));
    QStringList lines;
    lines.append(parts.front());
    for (qsizetype i = 1; i < parts.size() && !parts[i].isEmpty(); ++i)
        lines.append(parts[i]);
    return lines;
}

std::vector<TScriptSegment> SplitScriptText(const QString& Text)
{
    static const TCharSet normalEnds{'^', '{'};
    static const TCharSet superEnds{' '};
    static const TCharSet subEnds{'}'};
    std::vector<TScriptSegment> segments;
    if (Text.isEmpty())
        return segments;
    TTokenizer tokens;
    int kind = 0;
    bool first = true;
    do {
        const TCharSet& ends = kind == 0 ? normalEnds : kind == 1 ? superEnds : subEnds;
        QString token, delimiter;
        tokens.Next(first ? Text : QString(), ends, token);
        first = false;
        segments.push_back(TScriptSegment{kind, token});
        tokens.Next(QString(), TCharSet(), delimiter);
        kind = delimiter == QLatin1String("^") ? 1 : delimiter == QLatin1String("{") ? -1 : 0;
    } while (!tokens.Buffer().isEmpty());
    return segments;
}

void DrawScriptTextVector(TCanvas& Canvas, const QString& Text, double Angle, int x, int y)
{
    if (!VectFont)
        return;
    const double S = VectFont->GetAvgGlyphSize();
    const double m = VectFont->GlyphHeight('m');
    const double c = std::cos(-Angle * DegToRad), s = std::sin(-Angle * DegToRad);
    double cx = x, cy = y;
    for (const TScriptSegment& seg : SplitScriptText(Text)) {
        const double size = seg.Kind == 0 ? S : 0.6 * S;
        const double d = seg.Kind == 0 ? 0.0 : seg.Kind == 1 ? -m / 6 : m * 10 / 6;
        VectFont->SetGlyphSize(size, size);
        const QByteArray bytes = cp1250::encode(seg.Text);
        if (!bytes.isEmpty())
            VectFont->TextOutXY8(Canvas, RoundPixel(cx - s * d), RoundPixel(cy + c * d), bytes);
        const double w = VectFont->TextWidth8(bytes);
        cx += c * w;
        cy += s * w;
    }
    VectFont->SetGlyphSize(S, S);
}

int DrawScriptTextScreen(const QString& Text, const TLogFont& LogFont, TCanvas& Canvas, double Angle, int x, int y,
                         TTextHandle* Handle)
{
    const double H = std::fabs(double(LogFont.Height));
    const int small = RoundPixel(0.6 * LogFont.Height);
    const double c = std::cos(-Angle * DegToRad), s = std::sin(-Angle * DegToRad);
    if (!HasScripts(Text)) {
        // One segment, the whole text, where the segments' course puts it.
        if (!Text.isEmpty())
            Canvas.TextOut(LogFont, RoundPixel(x - s * 0.0), RoundPixel(y + c * 0.0), Text, Handle);
        return 0;
    }
    double cx = x, cy = y;
    int kind = 0;
    for (const TScriptSegment& seg : SplitScriptText(Text)) {
        TLogFont f = LogFont;
        double d = 0;
        if (seg.Kind != 0) {
            f.Height = small;
            d = seg.Kind == 1 ? -H / 6 : H * 4 / 6;
        }
        const int w = Canvas.TextExtent(f, seg.Text).width();
        Canvas.TextOut(f, RoundPixel(cx - s * d), RoundPixel(cy + c * d), seg.Text);
        cx += c * w;
        cy += s * w;
        kind = seg.Kind;
    }
    return kind;
}

TLogFont MapTextLogFont(const TFont& Font, int p, double Angle, bool Underline)
{
    TLogFont f;
    f.Height = p;
    const double e = std::trunc(Angle * 10);
    f.Escapement = std::isfinite(e) ? int(std::clamp(e, -36000.0, 36000.0)) : 0;
    f.Weight = Font.Bold ? 700 : 400;
    f.Italic = Font.Italic;
    f.Underline = Underline;
    f.StrikeOut = Font.StrikeOut;
    f.CharSet = DefaultCharsetValue;
    f.FaceName = Font.Name;
    return f;
}

QSize MeasureMapText(const TFont& Font, int Size, const QString& Text, const T_Viewport& Viewport)
{
    TFont f = Font;
    f.Size = Size;
    const QFont qf = f.ToQFont();
    const QPaintDevice* device = Viewport.Canvas && Viewport.Canvas->IsPrinter() ? Viewport.Canvas->Device() : nullptr;
    const QFontMetrics fm = device ? QFontMetrics(qf, device) : QFontMetrics(qf);
    return QSize(fm.horizontalAdvance(Text), fm.height());
}

void WriteFontRecord(TTextFile& F, const TFont& Font)
{
    F.WriteLine(Font.Name);
    F.WriteInt(Font.Size);
    F.WriteBytesLine(Font.Bold ? "True" : "False");
    F.WriteBytesLine(Font.Italic ? "True" : "False");
    F.WriteBytesLine(Font.Underline ? "True" : "False");
    F.WriteBytesLine(Font.StrikeOut ? "True" : "False");
}

bool ReadFontRecord(TTextFile& F, TFont& Font, bool& BadSize)
{
    BadSize = false;
    std::string_view line;
    if (!F.ReadSharedLine(Font.Name))
        return false;
    long long size = 0;
    if (F.ReadPlainIntLine(size)) {
        // The usual size line.
    } else if (!F.ReadRawLine(line)) {
        return false;
    } else if (!TTextFile::ToInt(line, size)) {
        BadSize = true;
        return false;
    }
    if (size < INT_MIN || size > INT_MAX) {
        BadSize = true;
        return false;
    }
    Font.Size = int(size);
    bool* flags[] = {&Font.Bold, &Font.Italic, &Font.Underline, &Font.StrikeOut};
    for (bool* flag : flags) {
        if (!F.ReadRawLine(line))
            return false;
        *flag = line == "True";
    }
    return true;
}

// --- T_Text --------------------------------------------------------------------

T_Text::T_Text(double x0, double y0, double Angle0, double HideBackground0, const TFont& Font0, const QString& Text0,
               unsigned LayerNumber, TColor Color)
    : T_Node(x0, y0, LayerNumber, Color)
    , Angle(NormalAngle(Angle0))
    , HideBackground(HideBackground0)
    , Font(Font0)
    , Text(Text0)
{
}

T_Text::~T_Text() = default;

bool T_Text::isAttr() const
{
    return !AttrName.isEmpty() && AttrVisible == 0 && AttrName != QLatin1String("KR_ObiektKarto");
}

void T_Text::MoveXY(double& xx, double& yy, double dx, double dy) const
{
    const double a = -Angle * DegToRad;
    xx += std::cos(a) * dx - std::sin(a) * dy;
    yy += std::sin(a) * dx + std::cos(a) * dy;
}

void T_Text::ScreenFontOrigin(double& xx, double& yy) const
{
    xx = X;
    yy = Y;
    if (HorizJust == 0 && VertJust == 0)
        return;
    const int scale = ScaleOfMap();
    const double h = (Font.Size + 1) / 2.83 / 1000 * scale;
    // Measuring is the costly part; a left-justified text needs no width.
    const double w = HorizJust == 0 ? 0.0 : WidthOnMap(scale);
    double a = VertJust == 1 ? h / 2 : VertJust == 2 ? h : 0;
    double b = HorizJust == 1 ? w / 2 : HorizJust == 2 ? w : 0;
    if (Cfg.Strefa65 == 9) {
        a = -a;
        b = -b;
    }
    MoveXY(xx, yy, a, -b);
}

void T_Text::VectorFontOrigin(double& xx, double& yy, const T_Viewport& Viewport) const
{
    xx = X;
    yy = Y;
    if ((HorizJust == 0 && VertJust == 0) || !VectFont)
        return;
    SetupVectorFont(Font, Viewport, Angle);
    const double h = Viewport.v2t(RoundPixel(VectFont->TextHeight(Text)));
    const double w = Viewport.v2t(RoundPixel(VectFont->TextWidth(Text)));
    double a = VertJust == 1 ? h / 2 : VertJust == 2 ? h : 0;
    double b = HorizJust == 1 ? w / 2 : HorizJust == 2 ? w : 0;
    if (Cfg.Strefa65 == 9) {
        a = -a;
        b = -b;
    }
    MoveXY(xx, yy, a, -b);
}

void T_Text::FindBounds(QPoint& P1, QPoint& P2, QPoint& P3, QPoint& P4, T_Viewport& Viewport, bool Exact)
{
    double wp = 0, hp = 0, ox = X, oy = Y;
    if (UseVectorFont(Font)) {
        SetupVectorFont(Font, Viewport, Angle);
        wp = RoundPixel(VectFont->TextWidth(Text));
        hp = RoundPixel(VectFont->TextHeight(Text));
        VectorFontOrigin(ox, oy, Viewport);
    } else if (!Exact) {
        hp = std::trunc(std::fabs(double(FontHeight(Font))) / Viewport.EnlargeFactor * 0.0254 / Viewport.PixelSizeX
                        / ScreenLogicalDpi());
        wp = std::trunc(hp * Text.size() * 0.8);
        ScreenFontOrigin(ox, oy);
    } else {
        const double size = std::trunc(Font.Size / Viewport.EnlargeFactor);
        if (size == 0 || !std::isfinite(size)) {
            wp = hp = 1;
        } else {
            const QSize e = MeasureMapText(Font, int(std::clamp(size, -1e6, 1e6)), Text, Viewport);
            wp = e.width();
            hp = e.height();
        }
        ScreenFontOrigin(ox, oy);
    }
    P4 = QPoint(Viewport.t2vy(oy), Viewport.t2vx(ox));
    P1 = P2 = P3 = P4;
    const double c = std::cos(-Angle * DegToRad), s = std::sin(-Angle * DegToRad);
    int x1, y1, x2, y2, x3, y3;
    if (!TruncPixel(-s * hp, x1) || !TruncPixel(c * hp, y1) || !TruncPixel(c * wp - s * hp, x2)
        || !TruncPixel(s * wp + c * hp, y2) || !TruncPixel(c * wp, x3) || !TruncPixel(s * wp, y3))
        return;
    P1 = P4 + QPoint(x1, y1);
    P2 = P4 + QPoint(x2, y2);
    P3 = P4 + QPoint(x3, y3);
}

const T_Text::Traits& T_Text::TextTraits() const
{
    // The same characters when the kept copy shares them: a string is not
    // changed while another shares its characters (one over characters it
    // does not own may be, and is looked at every time).
    const bool same = traits_.Text.data_ptr().isSharedWith(Text.data_ptr())
                   && traits_.Text.constData() == Text.constData() && traits_.Text.size() == Text.size();
    if (!same) {
        traits_.Text = Text;
        traits_.Lines = Text.contains(QLatin1Char('|'));
        traits_.Scripts = HasScripts(Text);
        traits_.WidthAtOne = -1;
    }
    return traits_;
}

double T_Text::WidthOnMap(int Scale) const
{
    TextTraits();
    if (traits_.WidthAtOne < 0 || !(traits_.WidthFont == Font)) {
        traits_.WidthAtOne = TextWidthOnMap(Font, 1, Text);
        traits_.WidthFont = Font;
    }
    // The measure is proportional to the scale and computed in this order,
    // so the product is the one a measure at Scale gives.
    return traits_.WidthAtOne * Scale;
}

bool T_Text::Visible(T_Viewport& Viewport)
{
    if (isAttr())
        return false;
    const auto inside = [&](double x, double y) {
        return x > Viewport.minx && x < Viewport.maxx && y > Viewport.miny && y < Viewport.maxy;
    };
    if (inside(X, Y))
        return true;
    // Most texts off the window are ruled out by a bound on their size
    // before they are measured.
    constexpr int RoundingPixels = 8;
    TIndexBox bound;
    if (IndexBoxOf(*this, bound)
        && !IndexBoxMeets(bound, IndexQueryAround(Viewport, Viewport.minx, Viewport.miny, Viewport.maxx,
                                                  Viewport.maxy, RoundingPixels)))
        return false;
    QPoint P[4];
    try {
        FindBounds(P[0], P[1], P[2], P[3], Viewport, Viewport.Canvas && Viewport.Canvas->IsPrinter());
    } catch (const std::exception&) {
        return false;
    }
    // The outline of the box meets the window as a line through its
    // corners would, without making that line.
    T_Real_Point outline[5];
    double minx = 0, miny = 0, maxx = 0, maxy = 0;
    for (int i = 0; i <= 4; ++i) {
        const QPoint& p = P[i % 4];
        const double x = Viewport.v2tx(p.y()), y = Viewport.v2ty(p.x());
        if (i < 4 && inside(x, y))
            return true;
        outline[i] = T_Real_Point{x, y, 0};
        minx = i == 0 ? x : std::min(minx, x);
        maxx = i == 0 ? x : std::max(maxx, x);
        miny = i == 0 ? y : std::min(miny, y);
        maxy = i == 0 ? y : std::max(maxy, y);
    }
    if (RectsOverlap(minx, miny, maxx, maxy, Viewport.minx, Viewport.miny, Viewport.maxx, Viewport.maxy)) {
        for (int i = 0; i < 4; ++i) {
            T_Real_Point a = outline[i], b = outline[i + 1];
            if (T_Line::VisibleCutOne(Viewport.minx, Viewport.miny, Viewport.maxx, Viewport.maxy, a, b))
                return true;
        }
    }
    return MaOdnosnik() && inside(xo, yo);
}

void T_Text::UnderlineEnds(double& X1, double& Y1, T_Viewport& Viewport, double& X2, double& Y2) const
{
    X1 = X;
    Y1 = Y;
    double w = 0;
    if (UseVectorFont(Font)) {
        SetupVectorFont(Font, Viewport, Angle);
        w = Viewport.v2t(RoundPixel(VectFont->TextWidth(Text)));
    } else {
        w = WidthOnMap(Viewport.Scale);
    }
    if (HorizJust == 1)
        w /= 2;
    else if (HorizJust == 2)
        w = -w;
    if (Cfg.Strefa65 == 9)
        w = -w;
    X2 = X;
    Y2 = Y;
    MoveXY(X2, Y2, 0, w);
}

T_Line* T_Text::LeaderLine(T_Viewport& Viewport) const
{
    if (!MaOdnosnik())
        return nullptr;
    auto line = std::make_unique<T_Line>(0, 0, LayerNumber, PColor, 0, 1.3);
    double x1, y1, x2, y2;
    UnderlineEnds(x1, y1, Viewport, x2, y2);
    line->AddPoint(xo, yo);
    line->AddPoint(x1, y1);
    if (Font.Underline)
        line->AddPoint(x2, y2);
    return line.release();
}

void T_Text::Draw(T_Viewport& Viewport, bool Erase)
{
    if (isAttr() || !Showed() || Text.isEmpty() || !Viewport.Canvas || !Visible(Viewport))
        return;

    const Traits& traits = TextTraits();
    if (traits.Lines) {
        const std::unique_ptr<T_Memo> memo = LinesMemo(*this);
        // The lines stand for this text, selection mark included.
        memo->Selected = Selected;
        memo->Draw(Viewport, Erase);
        return;
    }

    int p = FontPixelHeight(Font, Viewport);
    if (std::abs(p) <= Cfg.MinTextHeight) {
        if (Selected) {
            const QPoint a(Viewport.t2vy(Y), Viewport.t2vx(X));
            DrawSelection(Viewport, a, a, Erase);
        }
        return;
    }
    if (p == 0)
        p = 1;

    TCanvas& canvas = *Viewport.Canvas;
    const bool leader = MaOdnosnik();
    double ox = X, oy = Y;
    if (UseVectorFont(Font)) {
        TViewportStateGuard pen(Viewport, TViewportStateGuard::Pen);
        canvas.Pen.Mode = pmCopy;
        canvas.Pen.Style = psSolid;
        canvas.Pen.Color = Erase ? Viewport.BackgroundColor : PColor;
        SetupVectorFont(Font, Viewport, Angle);
        VectorFontOrigin(ox, oy, Viewport);
        if (leader)
            VectFont->Underline = false;
        const int col = Viewport.t2vy(oy), row = Viewport.t2vx(ox);
        if (traits.Scripts)
            DrawScriptTextVector(canvas, Text, Angle, col, row);
        else
            VectFont->TextOutXY(canvas, col, row, Text);
    } else {
        TViewportStateGuard guard(Viewport, TViewportStateGuard::Brush | TViewportStateGuard::Font);
        const TLogFont lf = MapTextLogFont(Font, p, Angle, Font.Underline && !leader);
        canvas.Font.Color = Erase ? Viewport.BackgroundColor : PColor;
        canvas.Brush.Color = Viewport.BackgroundColor;
        canvas.Brush.Style = HideBackground == HideBackgroundOn ? bsSolid : bsClear;
        ScreenFontOrigin(ox, oy);
        const int col = Viewport.t2vy(oy), row = Viewport.t2vx(ox);
        if (traits.Scripts)
            DrawScriptTextScreen(Text, lf, canvas, Angle, col, row);
        else
            canvas.TextOut(lf, col, row, Text, &drawn_);
    }

    if (Selected) {
        QPoint P1, P2, P3, P4;
        FindBounds(P1, P2, P3, P4, Viewport, true);
        int c1 = P1.x(), c2 = P2.x(), c3 = P3.x(), c4 = P4.x();
        int r1 = P1.y(), r2 = P2.y(), r3 = P3.y(), r4 = P4.y();
        SortFourIntegers(c1, c2, c3, c4);
        SortFourIntegers(r1, r2, r3, r4);
        DrawSelection(Viewport, QPoint(c1, r1), QPoint(c4, r4), Erase);
    }
    if (leader) {
        const std::unique_ptr<T_Line> line(LeaderLine(Viewport));
        if (line)
            line->Draw(Viewport, Erase);
    }
}

void T_Text::DrawShape(T_Viewport& Viewport)
{
    if (isAttr() || !Viewport.Canvas)
        return;
    QPoint P[4];
    FindBounds(P[0], P[1], P[2], P[3], Viewport, true);
    DrawTextOutline(Viewport, P, MaOdnosnik(), QPoint(Viewport.t2vy(Y), Viewport.t2vx(X)),
                    QPoint(Viewport.t2vy(yo), Viewport.t2vx(xo)));
}

bool T_Text::VisibleCut(double minxc, double minyc, double maxxc, double maxyc)
{
    if (isAttr() || !MapViewport)
        return false;
    QPoint P[4];
    FindBounds(P[0], P[1], P[2], P[3], *MapViewport, true);
    return TextBoxInsideWindow(*MapViewport, P, minxc, minyc, maxxc, maxyc);
}

bool T_Text::Selection(T_Viewport& Viewport, int X0, int Y0)
{
    if (isAttr())
        return false;
    QPoint P[4];
    FindBounds(P[0], P[1], P[2], P[3], Viewport, true);
    return PointInsideQuad(P, X0, Y0);
}

bool T_Text::Serialize(TTextFile& F, bool Write)
{
    if (Write) {
        const int v = MapWriteVersion;
        F.WriteInt(otText);
        F.WriteRealLine(HorizJust / 10.0 + HideBackground + VertJust / 100.0);
        F.WriteRealLine(Angle);
        F.WriteLine(WithoutLineBreaks(Text));
        WriteFontRecord(F, Font);
        if (v >= 45) {
            F.WriteInt(HideBackground == HideBackgroundOn ? 1 : 0);
            F.WriteInt(HorizJust);
            F.WriteInt(VertJust);
            F.WriteRealLine(xo);
            F.WriteRealLine(yo);
            F.WriteInt(MasterID);
            F.WriteInt(AttrVisible);
            F.WriteLine(AttrName.left(255));
        }
        return T_Node::Serialize(F, true) && !F.Failed();
    }

    const int v = MapReadVersion;
    double first = 0;
    if (!F.ReadRealLine(first))
        return false;
    if (first > 180 || v >= 40) {
        const double whole = std::trunc(first);
        const double frac = first - whole;
        // Only 181 hides the background; any other code draws as 182 and
        // is written back as that (the explicit flag of a current file
        // knows no third value), so it is taken as 182 at once.
        HideBackground = whole == HideBackgroundOn ? HideBackgroundOn : HideBackgroundOff;
        const double h = std::nearbyint(10 * frac);
        HorizJust = std::int8_t(h);
        VertJust = std::int8_t(std::nearbyint(10 * (10 * frac - h)));
        double a = 0;
        if (!F.ReadRealLine(a))
            return false;
        Angle = a;
    } else {
        Angle = first;
        HideBackground = HideBackgroundOn;
    }
    if (!F.ReadLine(Text))
        return false;
    bool badSize = false;
    if (!ReadFontRecord(F, Font, badSize)) {
        if (badSize)
            Prompt().Message(QStringLiteral("Problem z czcionką ") + Font.Name);
        return false;
    }
    if (v >= 45) {
        long long flag = 0, hj = 0, vj = 0, master = 0, visible = 0;
        if (!F.ReadIntLine(flag) || !F.ReadIntLine(hj) || !F.ReadIntLine(vj))
            return false;
        HideBackground = flag == 1 ? HideBackgroundOn : HideBackgroundOff;
        HorizJust = std::int8_t(hj);
        VertJust = std::int8_t(vj);
        std::string_view raw;
        if (!F.ReadRawLine(raw))
            return false;
        xo = ParseReal(raw);
        if (!F.ReadRawLine(raw))
            return false;
        yo = ParseReal(raw);
        if (!F.ReadIntLine(master) || !F.ReadIntLine(visible))
            return false;
        MasterID = int(master);
        AttrVisible = std::int8_t(visible);
        // Most texts have no attribute: an empty name costs no text of
        // its own.
        if (!F.ReadRawLine(raw))
            return false;
        AttrName = F.DecodeField(raw).left(255);
    }
    return T_Node::Serialize(F, false);
}

void T_Text::GetMax(double& minx, double& miny, double& maxx, double& maxy)
{
    if (isAttr() || Text.isEmpty())
        return;
    minx = std::min(minx, X);
    maxx = std::max(maxx, X);
    miny = std::min(miny, Y);
    maxy = std::max(maxy, Y);
}

void T_Text::PasteScale(double Scal, double A, double B)
{
    if (MaOdnosnik())
        ScaleLeaderEnd(xo, yo, Scal, A, B);
}

void T_Text::MoveBy(double dx, double dy)
{
    T_Node::MoveBy(dx, dy);
    // A text without a leader keeps the mark that says so.
    if (MaOdnosnik()) {
        xo += dx;
        yo += dy;
    }
}

void T_Text::ExportDxf(TTextFile& F)
{
    if (isAttr())
        return;
    if (Text.contains(QLatin1Char('|'))) {
        LinesMemo(*this)->ExportDxf(F);
        return;
    }
    if (MapViewport) {
        if (MaOdnosnik()) {
            const std::unique_ptr<T_Line> line(LeaderLine(*MapViewport));
            if (line)
                line->ExportDxf(F);
        } else if (Font.Underline) {
            double x1, y1, x2, y2;
            UnderlineEnds(x1, y1, *MapViewport, x2, y2);
            T_Line line(0, 0, LayerNumber, PColor, 0, 1.3);
            line.AddPoint(x1, y1);
            line.AddPoint(x2, y2);
            line.ExportDxf(F);
        }
    }
    // Justifications outside 0..2 (from a damaged file) are drawn as left
    // and top; the entity says the same.
    const int hj = HorizJust == 1 || HorizJust == 2 ? HorizJust : 0;
    const int vj = VertJust == 1 || VertJust == 2 ? VertJust : 0;
    const double h = Font.Size / 4.0 / 1000 * ScaleOfMap();
    const double k = DxfTextAnchorDrop(vj, h);
    double px = X, py = Y;
    MoveXY(px, py, -k, 0);
    F.WriteBytesLine("  0");
    F.WriteBytesLine("TEXT");
    T_Node::ExportDxf(F);
    F.WriteBytesLine("  7");
    F.WriteBytesLine("STYL_ARIAL");
    F.WriteBytesLine(" 72");
    F.WriteInt(hj);
    F.WriteBytesLine(" 73");
    F.WriteInt(vj == 0 ? 3 : vj == 1 ? 2 : 1);
    F.WriteBytesLine(" 11");
    F.WriteRealLine(py);
    F.WriteBytesLine(" 21");
    F.WriteRealLine(px);
    F.WriteBytesLine(" 10");
    F.WriteRealLine(py);
    F.WriteBytesLine(" 20");
    F.WriteRealLine(px);
    F.WriteBytesLine(" 40");
    F.WriteRealLine(h);
    F.WriteBytesLine(" 50");
    F.WriteRealLine(Angle);
    F.WriteBytesLine(" 41");
    F.WriteRealLine(DxfTextWidthFactor);
    if (Font.Italic) {
        F.WriteBytesLine(" 51");
        F.WriteBytesLine("15");
    }
    F.WriteBytesLine("  1");
    F.WriteTextLine(Text);
}

T_Node* T_Text::Duplicate()
{
    auto* t = new T_Text(X, Y, Angle, HideBackground, Font, Text, LayerNumber, PColor);
    t->HorizJust = HorizJust;
    t->VertJust = VertJust;
    t->xo = xo;
    t->yo = yo;
    t->AttrName = AttrName;
    t->AttrVisible = AttrVisible;
    t->MasterID = MasterID;
    t->GroupIndex = CopiedGroupIndex();
    return t;
}

bool T_Text::Equals(T_Node* Node)
{
    auto* t = dynamic_cast<T_Text*>(Node);
    if (!t || !T_Node::Equals(Node))
        return false;
    return std::fabs(xo - t->xo) <= 0.0001 && std::fabs(yo - t->yo) <= 0.0001 && MasterID == t->MasterID
        && AttrVisible == t->AttrVisible && AttrName == t->AttrName && std::fabs(Angle - t->Angle) <= 0.0001
        && HorizJust == t->HorizJust && VertJust == t->VertJust && Text == t->Text
        && HideBackground == t->HideBackground && Font.Name == t->Font.Name && Font.Size == t->Font.Size
        && Font.Bold == t->Font.Bold && Font.Italic == t->Font.Italic && Font.Underline == t->Font.Underline
        && Font.StrikeOut == t->Font.StrikeOut;
}

// --- commands ----------------------------------------------------------------

void T_Text::Podkresl2()
{
    if (!MapObjects || !MapViewport)
        return;
    const int scale = MapViewport->Scale;
    const double h = TextHeightOnMap(Font, scale, Text);
    double c = h / 5;
    double b = VertJust == 0 ? h : VertJust == 1 ? h / 2 : 0;
    if (Cfg.Strefa65 == 9) {
        b = -b;
        c = -c;
    }
    if (GroupIndex == 0)
        GroupIndex = NewGroupIndex();
    double w = WidthOnMap(scale);
    if (HorizJust == 2)
        w = -w;
    if (Cfg.Strefa65 == 9)
        w = -w;
    for (const double across : {-b, -b - c}) {
        double x1 = X, y1 = Y;
        MoveXY(x1, y1, across, 0);
        double x2 = x1, y2 = y1;
        MoveXY(x2, y2, 0, w);
        auto* line = new T_Line(0, 0, ActiveLayer, ActiveColor, 0, 1.3);
        line->GroupIndex = GroupIndex;
        line->AddPoint(x1, y1);
        line->AddPoint(x2, y2);
        MapObjects->Add(line);
        line->Draw(*MapViewport, false);
    }
}

void T_Text::Przekresl()
{
    if (!MapObjects || !MapViewport)
        return;
    const int scale = MapViewport->Scale;
    const double h = TextHeightOnMap(Font, scale, Text);
    const double b = VertJust == 0 ? h : VertJust == 1 ? h / 2 : 0;
    double d = b - h / 2;
    if (Cfg.Strefa65 == 9)
        d = -d;
    double w = WidthOnMap(scale);
    if (HorizJust == 2)
        w = -w;
    if (Cfg.Strefa65 == 9)
        w = -w;
    double x1 = X, y1 = Y;
    MoveXY(x1, y1, -d, 0);
    double x2 = x1, y2 = y1;
    MoveXY(x2, y2, 0, w);
    auto* line = new T_Line(0, 0, ActiveLayer, ActiveColor, 0, ActiveWidth);
    line->AddPoint(x1, y1);
    line->AddPoint(x2, y2);
    MapObjects->Add(line);
    line->Draw(*MapViewport, false);
}

void T_Text::MaskLines()
{
    const auto& mask = DocumentHooks().MaskLinesInside;
    if (!mask || !MapViewport)
        return;
    T_Viewport& v = *MapViewport;
    QPoint P[4];
    FindBounds(P[0], P[1], P[2], P[3], v, true);
    T_Line outline(0, 0, LayerNumber, PColor, 0, 1.3);
    for (int i = 0; i <= 4; ++i)
        outline.AddPoint(v.v2tx(P[i % 4].y()), v.v2ty(P[i % 4].x()));
    mask(outline);
}

// --- rescaling after a change of the map scale ---------------------------------

int K1RescaledSize(int Size, int OldScale, int NewScale)
{
    const int c = ScaleClass(OldScale) - 1, c2 = ScaleClass(NewScale) - 1;
    const double x = std::fabs(Size / 4.0);
    if (x < K1Heights[0][c] / 2)
        return Size;
    for (int i = 0; i < 5; ++i) {
        if (x <= K1Heights[i][c])
            return RoundPixel(K1Heights[i][c2] * 4);
    }
    return Size;
}

void ApplyTextRescale(int OldScale, int NewScale, int Choice)
{
    if ((Choice != 1 && Choice != 2) || !MapObjects || OldScale <= 0 || NewScale <= 0)
        return;
    if (UndoList)
        UndoList->BeginUndo();
    for (T_Node* node : *MapObjects) {
        TFont* font = nullptr;
        if (auto* t = dynamic_cast<T_Text*>(node))
            font = &t->Font;
        else if (auto* m = dynamic_cast<T_Memo*>(node))
            font = &m->Font;
        if (!font)
            continue;
        int size = font->Size;
        if (Choice == 1) {
            size = K1RescaledSize(size, OldScale, NewScale);
        } else {
            // A text never shrinks to nothing.
            size = std::max(1, RoundPixel(double(OldScale) * size / NewScale));
        }
        if (size == font->Size)
            continue;
        if (UndoList)
            UndoList->Add(node, udModify);
        font->Size = size;
        MapModified = true;
    }
    if (UndoList)
        UndoList->EndUndo();
}

void RescaleTextHeights(int OldScale, int NewScale)
{
    const auto& choose = DocumentHooks().ChooseOption;
    if (!choose)
        return;
    const int choice = choose(QStringLiteral("Czy przeskalować wysokości tekstów?"),
                              QStringLiteral("Pozostawić te same wysokości;Przeskalować zgodnie z zaleceniami K1;"
                                             "Przeskalować proporcjonalnie do zmiany skali"));
    ApplyTextRescale(OldScale, NewScale, choice);
}

// --- factory and grid labels -----------------------------------------------------

namespace {

TFont CanvasFontOfMap()
{
    return MapViewport && MapViewport->Canvas ? MapViewport->Canvas->Font : TFont{};
}

bool DrawGridLabelTexts(T_Viewport& Viewport, double X, double Y, double m)
{
    TFont font;
    font.Name = QStringLiteral("Arial");
    font.Size = 5;
    T_Text xLabel(X, Y - m, 0, HideBackgroundOff, font, QString::asprintf("%0.0f", X), 0, 0);
    xLabel.HorizJust = 2;
    xLabel.Draw(Viewport, false);
    T_Text yLabel(X - m, Y, 270, HideBackgroundOff, font, QString::asprintf("%0.0f", Y), 0, 0);
    yLabel.Draw(Viewport, false);
    return yLabel.Visible(Viewport);
}

} // namespace

void RegisterTextMakers()
{
    RegisterNodeMaker(otText, [] {
        return new T_Text(0, 0, 0, 0, CanvasFontOfMap(), QStringLiteral("0"), ActiveLayer, ActiveColor);
    });
    RegisterNodeMaker(otMemo, [] {
        return new T_Memo(QStringList(), 0, 0, 0, 0, CanvasFontOfMap(), ActiveLayer, ActiveColor);
    });
    T_Viewport::GridLabelDrawer = DrawGridLabelTexts;
}
