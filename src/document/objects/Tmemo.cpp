/*
 * Keeps a block of text lines hung below an anchor (X, Y) and turned by Angle, with an optional
 * leader to (xo, yo), and draws, picks, stores and exports it. Bounds gives the turned box that
 * Draw, DrawShape and Selection share; UnderlineEnds places the underline that LeaderLine builds
 * into a temporary line for Draw and ExportDxf. X grows towards the top and gives the canvas row,
 * Y gives the column. Vector text is measured through the shared VectFont, so SetupVectorFont must
 * run before a size is asked for. An empty memo draws, writes and exports nothing.
 */
#include "document/objects/Tmemo.h"
#include "document/objects/TextShapes.h"

#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/io/TextFile.h"
#include "document/objects/Tline.h"
#include "document/objects/Ttext.h"
#include "document/Utils.h"
#include "document/render/Canvas.h"
#include "document/render/Hersh.h"
#include "document/render/View.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr double DegToRad = std::numbers::pi / 180.0;

// An integer of the memo's closing lines; one that does not convert is 0.
long long LenientInt(TTextFile& F, bool& AtEnd)
{
    std::string_view line;
    long long v = 0;
    if (!F.ReadRawLine(line)) {
        // The flag is set here but never cleared, so a caller can chain several reads and test it
        // once at the end.
        AtEnd = true;
        return 0;
    }
    return TTextFile::ToInt(line, v) ? v : 0;
}

// Cuts towards zero, so -3.7 becomes -3. A value that does not fit an int would make the
// conversion undefined, so it becomes 0.
int TruncOffset(double v)
{
    // Written as a negated range test so that NaN, for which both comparisons are false, is caught
    // too.
    if (!(v > -2147483000.0 && v < 2147483000.0))
        return 0;
    return int(std::trunc(v));
}

} // namespace

T_Memo::T_Memo(const QStringList& linie, double x0, double y0, double Angle0, double HideBackground0,
               const TFont& Font0, unsigned LayerNumber, TColor Color)
    : T_Node(x0, y0, LayerNumber, Color)
    , VerseList(linie)
    , xo(NoLeader)
    , yo(NoLeader)
    , Angle(Angle0)
    , HideBackground(HideBackground0)
    , Font(Font0)
{
}

T_Memo::~T_Memo() = default;

// The mark in xo alone decides. It is compared exactly, so no arithmetic may touch it; PasteScale
// and MoveBy ask here before they change the leader end.
bool T_Memo::MaOdnosnik() const
{
    return xo != NoLeader;
}

// Longest by character count, not by drawn width; the earliest wins a tie. An empty list also
// answers 0, so the caller must know that there is a line before using the index.
int T_Memo::LongestLine() const
{
    int best = 0;
    for (int i = 1; i < VerseList.size(); ++i) {
        if (VerseList[i].size() > VerseList[best].size())
            best = i;
    }
    return best;
}

// Vector text is measured in whole pixels of the map view and converted back to terrain units.
// Other fonts are reckoned from size and scale: size 10 at 1:500 gives 11 / 2.83 / 1000 * 500,
// about 1.94.
double T_Memo::LineHeightOnMap(const QString& line) const
{
    if (UseVectorFont(Font) && MapViewport) {
        SetupVectorFont(Font, *MapViewport, Angle);
        return MapViewport->v2t(RoundPixel(VectFont->TextHeight(line)));
    }
    const int scale = MapViewport ? MapViewport->Scale : 500;
    return (Font.Size + 1) / 2.83 / 1000 * scale;
}

// Since the lines hang below the anchor, lifting the anchor by half the block (1) or all of it (2)
// centres the block on the old point or stands it on it. Three lines of height 2 move it by 3 or
// 6. Other values change nothing.
void T_Memo::MoveVertJust(int vj)
{
    if (VerseList.isEmpty() || (vj != 1 && vj != 2))
        return;
    const double h = LineHeightOnMap(VerseList.front());
    const double n = VerseList.size();
    const double a = vj == 2 ? n * h : n * h / 2;
    // The shift is square to the text, towards its top: at angle 0 only X grows, at 90 only Y
    // shrinks.
    X += a * std::cos(Angle * DegToRad);
    Y -= a * std::sin(Angle * DegToRad);
}

// Finds the ends of the line under the first text line, long enough for the longer of the first
// two lines by character count. X1, Y1 is the end where the leader joins. An empty memo gives the
// anchor twice.
void T_Memo::UnderlineEnds(double& X1, double& Y1, double& X2, double& Y2) const
{
    X1 = X2 = X;
    Y1 = Y2 = Y;
    if (VerseList.isEmpty())
        return;
    const QString& t = VerseList.size() > 1 && VerseList[1].size() > VerseList[0].size() ? VerseList[1] : VerseList[0];
    double w = 0, h = 0;
    if (UseVectorFont(Font) && MapViewport) {
        SetupVectorFont(Font, *MapViewport, Angle);
        w = MapViewport->v2t(RoundPixel(VectFont->TextWidth(t)));
        h = MapViewport->v2t(RoundPixel(VectFont->TextHeight(t)));
    } else {
        const int scale = MapViewport ? MapViewport->Scale : 500;
        w = std::fabs(TextWidthOnMap(Font, scale, t));
        h = std::fabs((Font.Size + 1) / 2.83 / 1000 * scale);
    }
    // Offset of the text's start from the anchor: with a width of 10 the underline runs from 0 to
    // 10, centred from -5 to 5, and right-aligned from -10 to 0.
    const double e = TxtJust == 1 ? -w / 2 : TxtJust == 2 ? -w : 0;
    const double c = std::cos(Angle * DegToRad), s = std::sin(Angle * DegToRad);
    // Along by A and across by B (positive towards the top of the text).
    const auto moved = [&](double A, double B, double& x, double& y) {
        x = X + B * c + A * s;
        y = Y - B * s + A * c;
    };
    // One text height below the anchor, since the anchor lies at the top of the first line.
    moved(e, -h, X1, Y1);
    moved(w + e, -h, X2, Y2);
    // Swapping the ends makes the leader meet the far end of the text; the underline itself stays
    // where it was.
    if (HorizJust == 2) {
        std::swap(X1, X2);
        std::swap(Y1, Y2);
    }
}

// Builds the path from the leader's free end to the near end of the underline and along it. The
// caller owns the result, which is null for a memo without a leader.
T_Line* T_Memo::LeaderLine() const
{
    if (!MaOdnosnik())
        return nullptr;
    // The origin is 0, 0 and AddPoint takes terrain points, so the ends go in unchanged. The smart
    // pointer frees the line if adding a point throws.
    auto line = std::make_unique<T_Line>(0, 0, LayerNumber, PColor, TypLinii, 1.3);
    double x1, y1, x2, y2;
    UnderlineEnds(x1, y1, x2, y2);
    line->AddPoint(xo, yo);
    line->AddPoint(x1, y1);
    line->AddPoint(x2, y2);
    return line.release();
}

// Moves the start of one line back along the text by half or all of its width. Each line is
// shifted by its own width, so a ragged block stays centred or right-aligned.
void T_Memo::JustifyLine(TCanvas& Canvas, int& column, int& row, const QString& line, const TLogFont* LogFont) const
{
    if (TxtJust != 1 && TxtJust != 2)
        return;
    double w = 0;
    // A null LogFont means vector text, and the caller must already have set up VectFont for this
    // font and angle.
    if (!LogFont)
        w = VectFont ? VectFont->TextWidth(line) : 0;
    else
        w = Canvas.TextExtent(*LogFont, line).width();
    const double A = TxtJust == 1 ? -w / 2 : -w;
    // Rows grow downwards, hence the minus: right-aligned text 40 wide at 90 degrees starts 40
    // rows lower and ends at the anchor.
    column += RoundPixel(A * std::cos(Angle * DegToRad));
    row -= RoundPixel(A * std::sin(Angle * DegToRad));
}

// P4 is the start of the block's top edge, P3 the other end of that edge, and P1 and P2 lie below
// P4 and P3. At angle 0, a left-aligned block 100 by 40 gives offsets (0, 40), (100, 40), (100, 0)
// and (0, 0). An empty memo puts all four on the anchor.
void T_Memo::Bounds(QPoint& P1, QPoint& P2, QPoint& P3, QPoint& P4, bool Exact, T_Viewport& Viewport) const
{
    const int n = int(VerseList.size());
    double wp = 0, hp = 0;
    if (n > 0 && UseVectorFont(Font)) {
        SetupVectorFont(Font, Viewport, Angle);
        for (const QString& line : VerseList)
            wp = std::max(wp, double(RoundPixel(VectFont->TextWidth(line))));
        hp = RoundPixel(n * VectFont->TextHeight());
    } else if (n > 0 && Exact) {
        const double size = std::trunc(Font.Size / Viewport.EnlargeFactor);
        double lh = 1;
        wp = 1;
        // A size of zero or one that is not finite cannot be measured; the box then stays 1 wide
        // and 1 high for each line.
        if (size != 0 && std::isfinite(size)) {
            const QSize e =
                MeasureMapText(Font, int(std::clamp(size, -1e6, 1e6)), VerseList[LongestLine()], Viewport);
            wp = e.width();
            lh = e.height();
        }
        hp = lh * n;
    } else if (n > 0) {
        const double lh = std::trunc(std::fabs(double(FontHeight(Font))) / Viewport.EnlargeFactor * 0.0254
                                     / Viewport.PixelSizeX / ScreenLogicalDpi());
        // Without exact measuring, a character counts as 0.8 of the line height: 10 characters at
        // height 20 give 160.
        wp = std::trunc(lh * VerseList[LongestLine()].size() * 0.8);
        hp = lh * n;
    }
    double ox = Viewport.t2vy(Y), oy = Viewport.t2vx(X);
    if (TxtJust == 1) {
        const double A = -std::trunc(wp / 2);
        ox += A * std::cos(Angle * DegToRad);
        oy -= A * std::sin(Angle * DegToRad);
    } else if (TxtJust == 2) {
        // A negative width makes the box run back from the anchor, so P4 stays on the anchor and
        // P3 falls at the start of the text.
        wp = -wp;
    }
    P4 = QPoint(TruncOffset(ox), TruncOffset(oy));
    const double c = std::cos(-Angle * DegToRad), s = std::sin(-Angle * DegToRad);
    P1 = P4 + QPoint(TruncOffset(-s * hp), TruncOffset(c * hp));
    P2 = P4 + QPoint(TruncOffset(c * wp - s * hp), TruncOffset(s * wp + c * hp));
    P3 = P4 + QPoint(TruncOffset(c * wp), TruncOffset(s * wp));
}

void T_Memo::Draw(T_Viewport& Viewport, bool Erase)
{
    if (VerseList.isEmpty() || !Showed() || !Viewport.Canvas)
        return;
    int p = FontPixelHeight(Font, Viewport);
    // Text this small is not drawn, but a selected memo still shows its mark at the anchor.
    if (std::abs(p) <= Cfg.MinTextHeight) {
        if (Selected) {
            const QPoint a(Viewport.t2vy(Y), Viewport.t2vx(X));
            DrawSelection(Viewport, a, a, Erase);
        }
        return;
    }
    if (p == 0)
        p = 1;

    // With a leader the leader line draws the underline.
    const std::unique_ptr<T_Line> leader(LeaderLine());
    // Font is the memo's own field, not a copy, so the guard puts the underline back even when
    // drawing throws.
    struct UnderlineGuard {
        TFont& font;
        bool saved;
        ~UnderlineGuard() { font.Underline = saved; }
    } underlineGuard{Font, Font.Underline};
    if (leader)
        Font.Underline = false;

    TCanvas& canvas = *Viewport.Canvas;
    const int n = int(VerseList.size());
    const double sa = std::sin(Angle * DegToRad), ca = std::cos(Angle * DegToRad);
    const int ac = Viewport.t2vy(Y), ar = Viewport.t2vx(X);
    if (UseVectorFont(Font)) {
        TViewportStateGuard guard(Viewport, TViewportStateGuard::Pen);
        canvas.Pen.Mode = pmCopy;
        canvas.Pen.Style = psSolid;
        // Erasing draws the same strokes again in the background colour.
        canvas.Pen.Color = Erase ? Viewport.BackgroundColor : PColor;
        for (int i = 0; i < n; ++i) {
            const QString& line = VerseList[i];
            SetupVectorFont(Font, Viewport, Angle);
            const double hl = VectFont->TextHeight(line);
            // Line i starts i line heights down across the text: with i = 2 and height 12 that is
            // 24 rows down at angle 0 and 24 columns right at 90.
            int col = ac + TruncOffset(i * hl * sa), row = ar + TruncOffset(i * hl * ca);
            // In a memo of exactly two lines only the first is underlined. This must come after
            // SetupVectorFont, which runs again for each line.
            if (n == 2 && i == 1)
                VectFont->Underline = false;
            JustifyLine(canvas, col, row, line, nullptr);
            DrawScriptTextVector(canvas, line, Angle, col, row);
        }
    } else {
        TViewportStateGuard guard(Viewport, TViewportStateGuard::Font | TViewportStateGuard::Brush);
        const TLogFont lf = MapTextLogFont(Font, p, Angle, Font.Underline);
        canvas.Font.Color = Erase ? Viewport.BackgroundColor : PColor;
        // An opaque memo hides what lies under it with the map's
        // background, as a single-line text does.
        canvas.Brush.Color = Viewport.BackgroundColor;
        canvas.Brush.Style = HideBackground == HideBackgroundOn ? bsSolid : bsClear;
        // Sized before the loop, because each line hands out a pointer to its own slot and a later
        // resize could move them.
        drawn_.resize(std::size_t(n));
        for (int i = 0; i < n; ++i) {
            const QString& line = VerseList[i];
            TLogFont lfi = lf;
            if (n == 2 && i == 1)
                lfi.Underline = false;
            // Lines are measured and placed in the full-height font.
            const double hl = canvas.TextExtent(lf, line).height();
            int col = ac + TruncOffset(i * hl * sa), row = ar + TruncOffset(i * hl * ca);
            JustifyLine(canvas, col, row, line, &lf);
            DrawScriptTextScreen(line, lfi, canvas, Angle, col, row, &drawn_[std::size_t(i)]);
        }
    }

    if (Selected) {
        QPoint P1, P2, P3, P4;
        Bounds(P1, P2, P3, P4, true, Viewport);
        int c1 = P1.x(), c2 = P2.x(), c3 = P3.x(), c4 = P4.x();
        int r1 = P1.y(), r2 = P2.y(), r3 = P3.y(), r4 = P4.y();
        // Columns and rows are sorted separately, so the first and last of each span the upright
        // rectangle around the turned box.
        SortFourIntegers(c1, c2, c3, c4);
        SortFourIntegers(r1, r2, r3, r4);
        DrawSelection(Viewport, QPoint(c1, r1), QPoint(c4, r4), Erase);
    }
    if (leader) {
        Font.Underline = underlineGuard.saved;
        leader->Draw(Viewport, Erase);
    }
}

void T_Memo::DrawShape(T_Viewport& Viewport)
{
    if (VerseList.isEmpty() || !Viewport.Canvas)
        return;
    QPoint P[4];
    Bounds(P[0], P[1], P[2], P[3], true, Viewport);
    double x1 = X, y1 = Y, x2, y2;
    // With a leader, the rubber band starts from the near end of the underline instead of the
    // anchor.
    if (MaOdnosnik())
        UnderlineEnds(x1, y1, x2, y2);
    DrawTextOutline(Viewport, P, MaOdnosnik(), QPoint(Viewport.t2vy(y1), Viewport.t2vx(x1)),
                    QPoint(Viewport.t2vy(yo), Viewport.t2vx(xo)));
}

// Answers false when there is no map view or when measuring throws, so a memo that cannot be
// measured counts as outside the window.
bool T_Memo::VisibleCut(double minxc, double minyc, double maxxc, double maxyc)
{
    if (VerseList.isEmpty() || !MapViewport)
        return false;
    try {
        T_Viewport& v = *MapViewport;
        // At least 1, so that text too small to show at this zoom can still be measured.
        const double size = std::max(1.0, std::trunc(Font.Size / v.EnlargeFactor));
        if (!std::isfinite(size))
            return false;
        const int sz = int(std::min(size, 1e6));
        // The width starts at -1 so that even a line of width 0 replaces it and supplies a height.
        // Every line is measured here, because the one with the most characters need not be the
        // widest.
        QSize widest(-1, 0);
        for (const QString& line : VerseList) {
            const QSize e = MeasureMapText(Font, sz, line, v);
            if (e.width() > widest.width())
                widest = e;
        }
        const double w = widest.width(), down = double(VerseList.size()) * widest.height();
        const double sa = std::sin(Angle * DegToRad), ca = std::cos(Angle * DegToRad);
        // The block is placed as drawn: centred or ending at the anchor.
        const double e = TxtJust == 1 ? -w / 2 : TxtJust == 2 ? -w : 0;
        const int ac = v.t2vy(Y) + TruncOffset(e * ca), ar = v.t2vx(X) - TruncOffset(e * sa);
        // The corners go round the box in order: start, end, end lowered, start lowered.
        const QPoint corners[4] = {
            QPoint(ac, ar),
            QPoint(ac + TruncOffset(w * ca), ar - TruncOffset(w * sa)),
            QPoint(ac + TruncOffset(w * ca + down * sa), ar + TruncOffset(-w * sa + down * ca)),
            QPoint(ac + TruncOffset(down * sa), ar + TruncOffset(down * ca)),
        };
        return TextBoxInsideWindow(v, corners, minxc, minyc, maxxc, maxyc);
    } catch (const std::exception&) {
        return false;
    }
}

bool T_Memo::Selection(T_Viewport& Viewport, int X0, int Y0)
{
    if (VerseList.isEmpty())
        return false;
    QPoint P[4];
    Bounds(P[0], P[1], P[2], P[3], true, Viewport);
    int minc = P[0].x(), maxc = minc, minr = P[0].y(), maxr = minr;
    for (const QPoint& q : P) {
        minc = std::min(minc, q.x());
        maxc = std::max(maxc, q.x());
        minr = std::min(minr, q.y());
        maxr = std::max(maxr, q.y());
    }
    // The upright rectangle rejects far points first. For turned text it also covers empty
    // corners, so the quad test decides; a point on the rectangle's edge misses.
    if (!(X0 > minc && X0 < maxc && Y0 > minr && Y0 < maxr))
        return false;
    return PointInsideQuad(P, X0, Y0);
}

// Writing and reading must keep the same field order. Writing puts the type code first, while
// reading starts after it. A failed read returns false with the fields read so far already
// changed.
bool T_Memo::Serialize(TTextFile& F, bool Write)
{
    if (Write) {
        if (VerseList.isEmpty())
            return true;
        F.WriteInt(otMemo);
        F.WriteRealLine(HideBackground);
        F.WriteRealLine(Angle);
        WriteFontRecord(F, Font);
        F.WriteInt(VerseList.size());
        for (const QString& line : VerseList) {
            // The marker before each text line lets the reader skip to it, and line breaks are
            // taken out because a text line must fill exactly one line of the file.
            F.WriteInt(4);
            F.WriteLine(WithoutLineBreaks(line));
        }
        if (MapWriteVersion >= 50) {
            F.WriteInt(HideBackground == HideBackgroundOn ? 1 : 0);
            F.WriteInt(HorizJust);
            F.WriteInt(TxtJust);
            F.WriteInt(TypLinii);
            F.WriteRealLine(xo);
            F.WriteRealLine(yo);
        }
        return T_Node::Serialize(F, true) && !F.Failed();
    }

    double first = 0;
    if (!F.ReadRealLine(first))
        return false;
    // Tells two record forms apart. A first number above 180 is the background code and the angle
    // follows, as in 182 then 45; a number up to 180 is itself the angle, and the background is
    // hidden.
    if (first > 180) {
        // Only 181 hides the background; any other code draws as 182 and is
        // written back as that by the explicit flag of a current file, so it
        // is taken as 182 at once: what was written reads back the same.
        HideBackground = first == HideBackgroundOn ? HideBackgroundOn : HideBackgroundOff;
        double a = 0;
        if (!F.ReadRealLine(a))
            return false;
        Angle = a;
    } else {
        Angle = first;
        HideBackground = HideBackgroundOn;
    }
    bool badSize = false;
    if (!ReadFontRecord(F, Font, badSize))
        return false;
    long long count = 0;
    if (!F.ReadIntLine(count))
        return false;
    VerseList.clear();
    // The lines come one by one: a count that the file does not hold ends
    // the record at the end of the file, not in memory.
    QString line;
    for (long long i = 0; i < count; ++i) {
        if (!F.SkipPastLine("4") || !F.ReadLine(line))
            return false;
        VerseList.append(line);
    }
    // Records below version 50 end their own part here, so alignment, line type and leader keep
    // the values the memo already had.
    if (MapReadVersion >= 50) {
        // The flag is the next line that starts with a digit.
        std::string_view raw;
        do {
            if (!F.ReadRawLine(raw))
                return false;
        } while (raw.empty() || raw.front() < '0' || raw.front() > '9');
        long long flag = 0;
        TTextFile::ToInt(raw, flag);
        // The explicit flag replaces the background setting taken from the first line, so it has
        // to be read after it.
        HideBackground = flag == 1 ? HideBackgroundOn : HideBackgroundOff;
        bool atEnd = false;
        HorizJust = int(LenientInt(F, atEnd));
        TxtJust = int(LenientInt(F, atEnd));
        // Only the lowest bit is kept: 3 becomes 1 and 2 becomes 0.
        TypLinii = int(LenientInt(F, atEnd) & 1);
        if (atEnd || !F.ReadRawLine(raw))
            return false;
        xo = ParseReal(raw);
        if (!F.ReadRawLine(raw))
            return false;
        yo = ParseReal(raw);
    }
    return T_Node::Serialize(F, false);
}

// Only the anchor widens the extents; the text block and the leader end do not count.
void T_Memo::GetMax(double& minx, double& miny, double& maxx, double& maxy)
{
    minx = std::min(minx, X);
    maxx = std::max(maxx, X);
    miny = std::min(miny, Y);
    maxy = std::max(maxy, Y);
}

// Scales the leader end alone; the anchor, angle and font are not touched here.
void T_Memo::PasteScale(double Scal, double A, double B)
{
    if (MaOdnosnik())
        ScaleLeaderEnd(xo, yo, Scal, A, B);
}

void T_Memo::MoveBy(double dx, double dy)
{
    T_Node::MoveBy(dx, dy);
    // A memo without a leader keeps the mark that says so.
    if (MaOdnosnik()) {
        xo += dx;
        yo += dy;
    }
}

// Writes the leader first, then one TEXT entity per line, as each line needs its own position.
void T_Memo::ExportDxf(TTextFile& F)
{
    if (VerseList.isEmpty())
        return;
    if (MaOdnosnik()) {
        const std::unique_ptr<T_Line> line(LeaderLine());
        if (line)
            line->ExportDxf(F);
    }
    const int scale = MapViewport ? MapViewport->Scale : 500;
    // Size 10 at 1:500 gives a text height of 10 / 4 / 1000 * 500 = 1.25.
    const double h = Font.Size / 4.0 / 1000 * scale;
    // An alignment outside 0..2 (from a damaged file) is drawn as left.
    const int tj = TxtJust == 1 || TxtJust == 2 ? TxtJust : 0;
    const double c = std::cos(Angle * DegToRad), s = std::sin(Angle * DegToRad);
    double px = X, py = Y;
    for (qsizetype i = 0; i < VerseList.size(); ++i) {
        const QString& line = VerseList[i];
        // Down across the text by 1.35 line heights.
        px -= 1.35 * h * c;
        py += 1.35 * h * s;
        F.WriteBytesLine("  0");
        F.WriteBytesLine("TEXT");
        T_Node::ExportDxf(F);
        F.WriteBytesLine("  7");
        F.WriteBytesLine("STYL_ARIAL");
        F.WriteBytesLine(" 72");
        F.WriteInt(tj);
        F.WriteBytesLine(" 10");
        // DXF takes the horizontal coordinate first, so Y goes to code 10 and X to code 20.
        F.WriteRealLine(py);
        F.WriteBytesLine(" 20");
        F.WriteRealLine(px);
        F.WriteBytesLine(" 40");
        F.WriteRealLine(h);
        F.WriteBytesLine(" 50");
        F.WriteRealLine(Angle);
        // The text style is the same for all lines, so italics are shown by a slant of 15 degrees.
        if (Font.Italic) {
            F.WriteBytesLine(" 51");
            F.WriteBytesLine("15");
        }
        F.WriteBytesLine(" 41");
        F.WriteRealLine(DxfTextWidthFactor);
        F.WriteBytesLine(" 11");
        // The same point is repeated as the alignment point, which DXF uses when code 72 is not 0.
        F.WriteRealLine(py);
        F.WriteBytesLine(" 21");
        F.WriteRealLine(px);
        F.WriteBytesLine("  1");
        F.WriteTextLine(line);
        // The underline is drawn at constant X, which fits only unturned text, and a leader
        // already brings its own. With height 1.25, 20 characters give a length of 0.7 * 1.25 * 20
        // = 17.5.
        if (i + 1 < VerseList.size() && !MaOdnosnik() && Font.Underline && Angle == 0) {
            F.WriteBytesLine("  0");
            F.WriteBytesLine("LINE");
            T_Node::ExportDxf(F);
            F.WriteBytesLine(" 10");
            F.WriteRealLine(Y);
            F.WriteBytesLine(" 20");
            F.WriteRealLine(px);
            F.WriteBytesLine(" 11");
            F.WriteRealLine(Y + 0.7 * h * double(line.size()));
            F.WriteBytesLine(" 21");
            F.WriteRealLine(px);
        }
    }
}

// The caller owns the copy. Fields that the constructor does not take are copied one by one, so a
// new field must be added here as well as in Equals and Serialize.
T_Node* T_Memo::Duplicate()
{
    auto* m = new T_Memo(VerseList, X, Y, Angle, HideBackground, Font, LayerNumber, PColor);
    m->HorizJust = HorizJust;
    m->TxtJust = TxtJust;
    m->xo = xo;
    m->yo = yo;
    m->TypLinii = TypLinii;
    m->GroupIndex = CopiedGroupIndex();
    return m;
}

bool T_Memo::Equals(T_Node* Node)
{
    // A null pointer or an object of another type gives null here and so compares unequal.
    auto* m = dynamic_cast<T_Memo*>(Node);
    if (!m || !T_Node::Equals(Node))
        return false;
    // Two memos without a leader hold the same mark, so their difference is 0 and they match. The
    // text lines must agree exactly and in order.
    return std::fabs(xo - m->xo) <= 0.0001 && std::fabs(yo - m->yo) <= 0.0001 && TypLinii == m->TypLinii
        && std::fabs(Angle - m->Angle) <= 0.0001 && HorizJust == m->HorizJust && TxtJust == m->TxtJust
        && HideBackground == m->HideBackground && Font.Name == m->Font.Name && Font.Size == m->Font.Size
        && Font.Bold == m->Font.Bold && Font.Italic == m->Font.Italic && Font.Underline == m->Font.Underline
        && Font.StrikeOut == m->Font.StrikeOut && VerseList == m->VerseList;
}
