/*
 * Symbol definition texts are parsed into command codes with raw points, and those are then
 * scaled, turned and painted on a canvas. Whole definitions go through Compiled, which keeps the
 * parsed form by text for drawing and for orientation, while DrawSymbolCommand and
 * SymbolCommandExtent parse their one command anew at each call. Both drawing routes end in
 * Execute, which rounds to pixels before it turns. The store of parsed texts, the set of reported
 * failures and the polygon buffer are static and have no lock, so calls must not overlap between
 * threads.
 */
#include "document/render/SymbolDef.h"

#include "document/Globals.h"
#include "document/Tstlist.h"
#include "document/render/View.h"
#include "platform/UserPrompt.h"

#include <QHash>
#include <QPainter>
#include <QSet>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace {

const char* const kNoCommand = "Nie mogę przeczytać komendy !";
const char* const kBadPoint = "Zły format punktu!";

// Why a command could not be read.
enum class TFailure { None, Silent, NoSpace, BadPoint };

// A definition read once: the commands up to the first that cannot be
// read, their raw points (x = b across, y = a up) and how reading ended.
// Maps draw the same few definitions thousands of times, so the text is
// read once and kept.
struct TSymbolOp {
    // A code from 1 to 8 as SymbolCommandCode gives it; a command with code 0 fails to read and is
    // not stored.
    int Code = 0;
    // An index rather than a pointer, because the shared point list may move in memory while it
    // grows.
    int First = 0; // index of its first point
    int Count = 0;
};

// All commands share one point list, each owning the run First .. First + Count - 1. After a
// failure Ops and Points still hold the complete commands before it, so they can be drawn.
struct TCompiledDef {
    std::vector<TSymbolOp> Ops;
    std::vector<QPoint> Points;
    TFailure Failure = TFailure::None;
    // The failing command was the last one (after the last ";"), whose
    // failure does not stop the drawing.
    bool FailedLast = false;
};

// Tabs and other white space are not blanks, so they stay part of a word and make a number
// unreadable.
bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ');
}

// A whole number with an optional sign, nothing else.
bool ToInteger(const QString& s, int& value)
{
    // On failure value keeps what it held, since it is assigned after the last check.
    if (s.isEmpty())
        return false;
    qsizetype i = 0;
    bool negative = false;
    if (s[0] == QLatin1Char('+') || s[0] == QLatin1Char('-')) {
        negative = s[0] == QLatin1Char('-');
        i = 1;
    }
    if (i == s.size())
        return false;
    long long v = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
        // Testing inside the loop keeps v from overflowing on long digit strings. The bound is one
        // above INT_MAX so that "-2147483648" gets through; the same digits without the minus fail
        // the range check below.
        if (v > 2147483648LL)
            return false;
    }
    if (negative)
        v = -v;
    if (v < INT_MIN || v > INT_MAX)
        return false;
    value = int(v);
    return true;
}

// Reads one command into the op and its points.
TFailure ReadCommand(QString cmd, TSymbolOp& op, std::vector<QPoint>& points)
{
    // cmd is a copy of the caller's text, because the reading helpers cut off what they have used.
    SkipLeadingBlanks(cmd);
    if (cmd.isEmpty())
        return TFailure::Silent;
    QString word;
    // The space is sought before the keyword is looked up, so a lone word gives NoSpace even when
    // it is no keyword at all.
    if (!CutFirstWord(cmd, word))
        return TFailure::NoSpace;
    op.Code = SymbolCommandCode(word);
    op.First = int(points.size());
    op.Count = 0;
    int wanted = 0;
    switch (op.Code) {
    case 0:
        return TFailure::Silent;
    case 1:
        wanted = 2;
        break;
    case 2:
    case 3:
    case 4:
        wanted = 4;
        break;
    case 5:
        wanted = 1;
        break;
    default: {
        // ReadDefCount leaves n alone when the count is the last word, so "poly 3" with nothing
        // after it succeeds with 0 points.
        int n = 0;
        if (!ReadDefCount(cmd, n))
            return TFailure::BadPoint;
        // The point buffer holds SymbolPolygonCapacity points; a larger
        // count is refused rather than read past it.
        if (n > SymbolPolygonCapacity)
            return TFailure::BadPoint;
        // A negative count is taken as 0. Text left over after the wanted points is ignored, here
        // and for the other commands.
        wanted = n < 0 ? 0 : n;
        break;
    }
    }
    for (int i = 0; i < wanted; ++i) {
        // Starting from zero gives an omitted a-part its value: ",5" reads as a = 0, b = 5.
        QPoint p(0, 0);
        if (!ReadDefPoint(cmd, p)) {
            // Takes back the points already read for this command. SymbolDescOrientation walks the
            // whole point list without looking at the commands, so leftovers would change its
            // result.
            points.resize(std::size_t(op.First));
            return TFailure::BadPoint;
        }
        points.push_back(p);
    }
    op.Count = wanted;
    return TFailure::None;
}

// Splits the text at ";" and stops at the first command that fails. A text ending in ";" has an
// empty last command, which is a Silent failure with FailedLast set and so harmless; an empty
// command in the middle, as in ";;", ends the definition there with FailedLast false.
std::shared_ptr<const TCompiledDef> Compile(const QString& Desc)
{
    auto def = std::make_shared<TCompiledDef>();
    qsizetype start = 0;
    for (;;) {
        const qsizetype semi = Desc.indexOf(QLatin1Char(';'), start);
        const bool last = semi < 0;
        const QString cmd = Desc.mid(start, last ? -1 : semi - start);
        TSymbolOp op;
        const TFailure f = ReadCommand(cmd, op, def->Points);
        if (f != TFailure::None) {
            def->Failure = f;
            def->FailedLast = last;
            break;
        }
        def->Ops.push_back(op);
        if (last)
            break;
        // start may now equal the text length; the search then finds nothing and the next command
        // is the empty last one.
        start = semi + 1;
    }
    return def;
}

// Definitions read so far, by their text. A catalogue holds a few thousand
// at most; a flood of different texts only empties the store.
std::shared_ptr<const TCompiledDef> Compiled(const QString& Desc)
{
    // Callers get a shared pointer, so a definition in use survives when the store is emptied. The
    // key is the text itself, so an edited definition gets its own entry and no entry can go
    // stale.
    static QHash<QString, std::shared_ptr<const TCompiledDef>> store;
    const auto it = store.constFind(Desc);
    if (it != store.constEnd())
        return it.value();
    if (store.size() > 8192)
        store.clear();
    auto def = Compile(Desc);
    store.insert(Desc, def);
    return def;
}

// Texts whose failure has been shown. They are kept apart from the store of parsed definitions, so
// emptying that store does not bring the messages back.
QSet<QString>& Reported()
{
    static QSet<QString> reported;
    return reported;
}

// Silent and None show nothing.
void ShowFailure(TFailure f)
{
    if (f == TFailure::NoSpace)
        Prompt().Message(QString::fromUtf8(kNoCommand), UserPrompt::Kind::Info);
    else if (f == TFailure::BadPoint)
        Prompt().Message(QString::fromUtf8(kBadPoint), UserPrompt::Kind::Error);
}

// Sets one pixel whatever the pen mode is.
void SetPixel(TCanvas& Canvas, int x, int y, TColor Color)
{
    // Writing straight into the image bypasses the painter and its clipping, hence the bounds
    // test. The cast requires an image with 32-bit pixels, and the pixel is made fully opaque.
    if (QImage* img = Canvas.DirectImage()) {
        if (x >= 0 && y >= 0 && x < img->width() && y < img->height())
            reinterpret_cast<QRgb*>(img->scanLine(y))[x] = 0xFF000000u | ToQColor(Color).rgb();
        return;
    }
    QPainter* p = Canvas.ShapePainter();
    if (!p)
        return;
    p->save();
    // Source mode replaces the pixel whatever composition mode the painter had; save and restore
    // bring that mode back.
    p->setCompositionMode(QPainter::CompositionMode_Source);
    p->fillRect(QRect(x, y, 1, 1), ToQColor(Color));
    p->restore();
}

// The box of two corners whose right and bottom edges lie outside the
// figure (the canvas's convention for rectangles and ellipses) as the
// painter's rectangle; false when it has no inside.
bool EllipseBox(int X1, int Y1, int X2, int Y2, QRectF& box)
{
    const int l = std::min(X1, X2), r = std::max(X1, X2);
    const int t = std::min(Y1, Y2), b = std::max(Y1, Y2);
    if (r - l < 1 || b - t < 1)
        return false;
    // One less in each direction because a one-pixel outline covers one pixel more than the
    // rectangle's width: corners at 10 and 20 give left 10 and width 9, which paints pixels 10 to
    // 19.
    box = QRectF(l, t, r - l - 1, b - t - 1);
    return true;
}

// The painter's angle (sixteenths of a degree, counter-clockwise from three
// o'clock, on the ellipse's own parameter) of the ray from the box centre
// through (x, y).
int RayAngle16(const QRectF& box, int x, int y)
{
    const double cx = box.center().x(), cy = box.center().y();
    // The lower bound of half a pixel avoids dividing by zero when the box is a single pixel wide
    // or high.
    const double rx = std::max(box.width() / 2, 0.5), ry = std::max(box.height() / 2, 0.5);
    // Pixel rows count downwards and the angle is measured with y up, so dy changes sign.
    const double dx = x - cx, dy = -(y - cy);
    if (dx == 0 && dy == 0)
        return 0;
    // Dividing by the radii turns the direction into the ellipse's parameter. With radii 20 and 10
    // and a ray offset of 20 right and 10 up, the result is 45 degrees (720), although the ray
    // itself rises at about 26.6 degrees.
    const double t = std::atan2(dy / ry, dx / rx) * 180 / M_PI;
    return int(std::lround(t * 16));
}

// Span from the start ray to the end ray counter-clockwise, (0, 360]
// degrees in sixteenths.
int Span16(int a3, int a4)
{
    // The remainder keeps the sign of the difference, so a negative one needs a full turn added:
    // from 150 to -150 degrees is 2400 to -2400, giving -4800 and then 960, which is 60 degrees.
    // Equal angles give the full turn.
    int span = (a4 - a3) % (360 * 16);
    if (span <= 0)
        span += 360 * 16;
    return span;
}

// The outline counterpart of PieOrEllipse. Equal ray points mean the whole ellipse, for which the
// brush is switched off because drawEllipse would fill it.
void ArcOrEllipse(TCanvas& Canvas, int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4)
{
    QRectF box;
    if (!EllipseBox(X1, Y1, X2, Y2, box))
        return;
    QPainter* p = Canvas.ShapePainter();
    if (!p)
        return;
    if (X3 == X4 && Y3 == Y4) {
        p->save();
        p->setBrush(Qt::NoBrush);
        p->drawEllipse(box);
        p->restore();
        return;
    }
    const int a3 = RayAngle16(box, X3, Y3);
    p->drawArc(box, a3, Span16(a3, RayAngle16(box, X4, Y4)));
}

// Converts symbol coordinates to whole pixel offsets from the insertion point, y still upwards.
// The a-part runs along rows and uses kx, the b-part along columns and uses ky.
struct TPixelTurn {
    double kx = 0, ky = 0; // tenths of a millimetre to pixels, rows and columns
    double c = 1, s = 0;
    bool turned = false;

    QPoint Scale(QPoint p) const { return QPoint(RoundPixel(p.x() * ky), RoundPixel(p.y() * kx)); }
    // Counter-clockwise with y up: at 90 degrees (10, 0) becomes (0, 10). It expects points that
    // Scale has already brought to pixels, since pixel sizes may differ between the axes.
    QPoint Turn(QPoint p) const
    {
        if (!turned)
            return p;
        return QPoint(RoundPixel(c * p.x() - s * p.y()), RoundPixel(s * p.x() + c * p.y()));
    }
};

// Draws the commands of a read definition; Rect grows by the "punkt"
// points.
void Execute(const TCompiledDef& def, TRect& Rect, int X, int Y, double Angle, double PixelSizeX,
             double PixelSizeY, double Enlargement, TCanvas& Canvas, TColor BackColor)
{
    // Dividing by 10000 turns tenths of a millimetre into metres, the unit of the pixel sizes. At
    // 96 pixels per inch and Enlargement 1, a coordinate of 100 (10 mm) is about 37.8 pixels
    // before rounding. Enlargement and both pixel sizes must not be zero.
    TPixelTurn t;
    t.kx = 1.0 / 10000 / Enlargement / PixelSizeX;
    t.ky = 1.0 / 10000 / Enlargement / PixelSizeY;
    if (Angle != 0) {
        t.c = std::cos(Angle);
        t.s = std::sin(Angle);
        t.turned = true;
    }
    const auto canvasPoint = [&](QPoint turned) { return QPoint(X + turned.x(), Y - turned.y()); };
    // Static so that its memory is reused between polygons and calls.
    static std::vector<QPoint> poly;
    for (const TSymbolOp& op : def.Ops) {
        const QPoint* pts = def.Points.data() + op.First;
        switch (op.Code) {
        case 1: {
            const QPoint a = canvasPoint(t.Turn(t.Scale(pts[0])));
            const QPoint b = canvasPoint(t.Turn(t.Scale(pts[1])));
            Canvas.MoveTo(a.x(), a.y());
            Canvas.LineTo(b.x(), b.y());
            break;
        }
        case 2:
        case 3:
        case 4: {
            QPoint p[4];
            for (int i = 0; i < 4; ++i)
                p[i] = t.Scale(pts[i]);
            // The box moves with its turned centre but does not turn; the
            // ray points turn about the centre.
            const QPoint C(p[0].x() + RoundPixel((p[1].x() - p[0].x()) / 2.0),
                           p[0].y() + RoundPixel((p[1].y() - p[0].y()) / 2.0));
            // For corners (0, 0) and (20, 10) the centre is (10, 5). A turn of 90 degrees moves it
            // to (-5, 10), and adding the unturned corner offsets gives (-15, 5) and (5, 15): the
            // same size, still level.
            const QPoint Ct = t.Turn(C);
            const QPoint c1 = canvasPoint(Ct + (p[0] - C));
            const QPoint c2 = canvasPoint(Ct + (p[1] - C));
            const QPoint r3 = canvasPoint(Ct + t.Turn(p[2] - C));
            const QPoint r4 = canvasPoint(Ct + t.Turn(p[3] - C));
            if (op.Code == 2) {
                ArcOrEllipse(Canvas, c1.x(), c1.y(), c2.x(), c2.y(), r3.x(), r3.y(), r4.x(), r4.y());
            } else if (op.Code == 3) {
                PieOrEllipse(Canvas, c1.x(), c1.y(), c2.x(), c2.y(), r3.x(), r3.y(), r4.x(), r4.y());
            } else {
                // Pen and brush both take the background colour so that outline and inside are
                // covered alike; the colours are put back for the commands that follow.
                const TColor pen = Canvas.Pen.Color, brush = Canvas.Brush.Color;
                Canvas.Pen.Color = BackColor;
                Canvas.Brush.Color = BackColor;
                PieOrEllipse(Canvas, c1.x(), c1.y(), c2.x(), c2.y(), r3.x(), r3.y(), r4.x(), r4.y());
                Canvas.Pen.Color = pen;
                Canvas.Brush.Color = brush;
            }
            break;
        }
        case 5: {
            const QPoint turned = t.Turn(t.Scale(pts[0]));
            const QPoint c = canvasPoint(turned);
            // SetPixel ignores the pen mode, so the mode is tested here: under pmNotXor the point
            // is set in the background colour and gets no dot.
            if (Canvas.Pen.Mode == pmNotXor) {
                SetPixel(Canvas, c.x(), c.y(), BackColor);
            } else {
                SetPixel(Canvas, c.x(), c.y(), Canvas.Pen.Color);
                if (PixelSizeX < 0.0003) {
                    // Finer than about 85 pixels per inch a single pixel is
                    // lost: a round dot of about a quarter millimetre.
                    const int width = Canvas.Pen.Width;
                    // At 600 pixels per inch and Enlargement 1 the quotient is about 5.9, so w is
                    // 4.
                    const int w = int(std::trunc(0.00025 / Enlargement / PixelSizeX)) - 1;
                    Canvas.Pen.Width = w;
                    // Passing the same ray point twice asks for the whole ellipse.
                    PieOrEllipse(Canvas, c.x() - w, c.y() - w, c.x() + w, c.y() + w, X, Y, X, Y);
                    Canvas.Pen.Width = width;
                }
            }
            // The offsets are turned but not yet moved to (X, Y), and y counts upwards, so the
            // extent does not depend on where the symbol stands.
            Rect.Left = std::min(Rect.Left, turned.x());
            Rect.Right = std::max(Rect.Right, turned.x());
            Rect.Bottom = std::min(Rect.Bottom, turned.y());
            Rect.Top = std::max(Rect.Top, turned.y());
            break;
        }
        default: {
            // Codes 6 to 8. The brush set here stays in force for later commands of the
            // definition, and it is set even when the polygon has no points.
            poly.clear();
            for (int i = 0; i < op.Count; ++i)
                poly.push_back(canvasPoint(t.Turn(t.Scale(pts[i]))));
            if (op.Code == 6) {
                Canvas.Brush.Style = bsClear;
            } else {
                Canvas.Brush.Style = bsSolid;
                Canvas.Brush.Color = op.Code == 7 ? Canvas.Pen.Color : BackColor;
            }
            if (!poly.empty()) {
                // drawPolygon joins the last point to the first, so a definition need not repeat
                // its starting point.
                if (QPainter* p = Canvas.ShapePainter())
                    p->drawPolygon(poly.data(), int(poly.size()));
            }
            break;
        }
        }
    }
}

// Rect can only grow, so its starting value counts: an all-zero Rect keeps the insertion point
// inside.
void Widen(TRect& Rect, QPoint p)
{
    Rect.Left = std::min(Rect.Left, p.x());
    Rect.Right = std::max(Rect.Right, p.x());
    Rect.Bottom = std::min(Rect.Bottom, p.y());
    Rect.Top = std::max(Rect.Top, p.y());
}

} // namespace

void SkipLeadingBlanks(QString& S)
{
    qsizetype i = 0;
    while (i < S.size() && IsBlank(S[i]))
        ++i;
    if (i)
        S.remove(0, i);
}

// Further spaces stay in S for the next reader. Leading blanks must be skipped beforehand, or Word
// comes out empty.
bool CutFirstWord(QString& S, QString& Word)
{
    const qsizetype sp = S.indexOf(QLatin1Char(' '));
    if (sp < 0)
        return false;
    Word = S.left(sp);
    S.remove(0, sp + 1);
    return true;
}

// Reads the a-part up to the next comma, then the b-part up to a space or the end. On failure S
// may be shortened and P.y() already changed, so callers drop both.
bool ReadDefPoint(QString& S, QPoint& P)
{
    SkipLeadingBlanks(S);
    const qsizetype comma = S.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        QString a = S.left(comma);
        if (const qsizetype sp = a.indexOf(QLatin1Char(' ')); sp >= 0)
            a.truncate(sp);
        // The comma itself stays at the front, where the test below expects it; that test fails
        // when the text had no comma.
        S.remove(0, comma);
        // Nothing before the comma leaves a as it was.
        if (comma > 0) {
            int v = 0;
            if (!ToInteger(a, v))
                return false;
            P.setY(v);
        }
    }
    SkipLeadingBlanks(S);
    if (S.isEmpty() || S[0] != QLatin1Char(','))
        return false;
    S.remove(0, 1);
    SkipLeadingBlanks(S);
    QString b;
    if (const qsizetype sp = S.indexOf(QLatin1Char(' ')); sp >= 0) {
        b = S.left(sp);
        S.remove(0, sp);
    } else {
        // The last number is not cut from S. With "poly 3 0,0 10,0" the third read finds just "0"
        // left, has no comma and fails.
        b = S;
    }
    int v = 0;
    if (!ToInteger(b, v))
        return false;
    P.setX(v);
    return true;
}

// The space after the count stays in S, as ReadDefPoint skips it.
bool ReadDefCount(QString& S, int& N)
{
    SkipLeadingBlanks(S);
    const qsizetype sp = S.indexOf(QLatin1Char(' '));
    if (sp < 0)
        return true;
    const QString word = S.left(sp);
    S.remove(0, sp);
    int v = 0;
    if (!ToInteger(word, v))
        return false;
    N = v;
    return true;
}

int SymbolCommandCode(const QString& Keyword)
{
    // Only A to Z fold: "Ł" is another letter than "ł" here.
    QString k = Keyword;
    for (QChar& c : k) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    }
    // Both spellings of the arc words map to one code. The codes must agree with the switches in
    // ReadCommand and Execute, whose default branches treat other values as polygons.
    static const QHash<QString, int> codes = {
        {QStringLiteral("linia"), 1}, {QStringLiteral("łuk"), 2},   {QStringLiteral("luk"), 2},
        {QStringLiteral("włuk"), 3},  {QStringLiteral("wluk"), 3},  {QStringLiteral("tłuk"), 4},
        {QStringLiteral("tluk"), 4},  {QStringLiteral("punkt"), 5}, {QStringLiteral("poly"), 6},
        {QStringLiteral("wpoly"), 7}, {QStringLiteral("tpoly"), 8},
    };
    return codes.value(k, 0);
}

// The ray points give directions and need not lie on the ellipse. A box without an inside draws
// nothing. Different ray points in the same direction also give a full turn, through Span16.
void PieOrEllipse(TCanvas& Canvas, int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4)
{
    QRectF box;
    if (!EllipseBox(X1, Y1, X2, Y2, box))
        return;
    QPainter* p = Canvas.ShapePainter();
    if (!p)
        return;
    if (X3 == X4 && Y3 == Y4) {
        p->drawEllipse(box);
        return;
    }
    const int a3 = RayAngle16(box, X3, Y3);
    p->drawPie(box, a3, Span16(a3, RayAngle16(box, X4, Y4)));
}

bool DrawSymbolCommand(TRect& Rect, const QString& Command, int X, int Y, double Angle, double PixelSizeX,
                       double PixelSizeY, double Enlargement, TCanvas& Canvas, TColor BackColor)
{
    // Wraps the command as a definition of one step so that Execute serves both routes. Nothing is
    // stored, and a failure is shown at each call.
    TCompiledDef def;
    TSymbolOp op;
    const TFailure f = ReadCommand(Command, op, def.Points);
    if (f != TFailure::None) {
        ShowFailure(f);
        return false;
    }
    def.Ops.push_back(op);
    Execute(def, Rect, X, Y, Angle, PixelSizeX, PixelSizeY, Enlargement, Canvas, BackColor);
    return true;
}

void DrawSymbolDef(int X, int Y, const QString& Desc, double Angle, double PixelSizeX, double PixelSizeY,
                   double Enlargement, double Width, TCanvas& Canvas, TColor BackColor, TRect& Rect)
{
    const double w = std::trunc(Width / 10000 / Enlargement / PixelSizeX);
    // The negated test also catches a result that is not a number, and the cap comes before the
    // conversion to int, which could not hold a huge value. The width remains on the pen after the
    // call.
    Canvas.Pen.Width = !(w >= 1) ? 1 : w > 1000 ? 1000 : int(w);
    Rect = TRect{};
    const auto def = Compiled(Desc);
    // Collected apart from Rect, so that the points of a definition that stops early do not reach
    // the caller.
    TRect box{};
    Execute(*def, box, X, Y, Angle, PixelSizeX, PixelSizeY, Enlargement, Canvas, BackColor);
    if (def->Failure != TFailure::None) {
        // A definition that cannot be read would otherwise say so at every
        // redraw of every symbol that uses it.
        if (def->Failure != TFailure::Silent && !Reported().contains(Desc)) {
            // Recorded before the message appears, so a redraw while it is open would find the
            // text already listed.
            Reported().insert(Desc);
            ShowFailure(def->Failure);
        }
        if (!def->FailedLast)
            return;
    }
    Rect = box;
}

// The parsed definitions stay, as they depend on nothing but their text.
void ForgetReportedSymbolDefs()
{
    Reported().clear();
}

bool SymbolCommandExtent(TRect& Rect, const QString& Command)
{
    std::vector<QPoint> points;
    TSymbolOp op;
    if (ReadCommand(Command, op, points) != TFailure::None)
        return false;
    // The points that box an ellipse and those giving its rays count alike; the curve itself is
    // not measured.
    for (const QPoint& p : points)
        Widen(Rect, p);
    return true;
}

int SymbolDescOrientation(const QString& Desc)
{
    const auto def = Compiled(Desc);
    if (def->Failure != TFailure::None && !def->FailedLast)
        return 0;
    // Starting at zero includes the insertion point. "linia 0,50 20,50" is an upright line, but
    // its box is 50 wide and 20 high, so the result is -1.
    TRect r{};
    for (const QPoint& p : def->Points)
        Widen(r, p);
    // Coordinates may span the whole int range, so the difference is taken in 64 bits.
    const long long width = std::llabs((long long)r.Right - r.Left);
    const long long height = std::llabs((long long)r.Top - r.Bottom);
    return width < height ? 1 : -1;
}

int SymbolDefOrientation(const QString& Code)
{
    QString desc;
    bool rotate = false;
    double width = 0;
    // Without SymbolTypes desc stays empty, which yields -1. The rotation flag and the width are
    // not used.
    if (SymbolTypes)
        SymbolTypes->GetDescription(Code, desc, rotate, width);
    return SymbolDescOrientation(desc);
}

bool DrawCatalogueSymbolAt(TCanvas& Canvas, int X, int Y, const QString& Code, double Angle, double PixelSizeX,
                           double PixelSizeY, double Enlargement, TColor BackColor)
{
    const T_Symbol_Type* type = SymbolTypes ? SymbolTypes->FindType(Code) : nullptr;
    if (!type)
        return false;
    // Pies fill with whatever brush is current, so it starts solid in the pen colour. Polygon
    // commands change it further, hence the full copy to restore.
    const TBrush brush = Canvas.Brush;
    Canvas.Brush.Color = Canvas.Pen.Color;
    Canvas.Brush.Style = bsSolid;
    TRect r;
    DrawSymbolDef(X, Y, type->Desc, Angle, PixelSizeX, PixelSizeY, Enlargement, type->Width, Canvas, BackColor, r);
    Canvas.Brush = brush;
    return true;
}

bool DrawCatalogueSymbol(T_Viewport& Viewport, const QString& Code, double X, double Y, double Angle)
{
    if (!Viewport.Canvas)
        return false;
    // Restores the pen on return, since DrawSymbolDef changes its width; the brush is restored by
    // DrawCatalogueSymbolAt.
    TViewportStateGuard guard(Viewport, TViewportStateGuard::Pen);
    // The axes swap here: the canvas column comes from the easting Y and the row from the northing
    // X.
    return DrawCatalogueSymbolAt(*Viewport.Canvas, Viewport.t2vy(Y), Viewport.t2vx(X), Code, Angle,
                                 Viewport.PixelSizeX, Viewport.PixelSizeY, Viewport.EnlargeFactor,
                                 Viewport.BackgroundColor);
}
