#include "document/render/LineStyle.h"

#include "document/render/Canvas.h"

#include <QLine>
#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <numbers>
#include <unordered_map>
#include <vector>

double PatternRemainder = 0;

namespace {

// A pattern split into its words. Blanks only separate words: a blank at
// either end or a run of blanks adds no word.
struct TParsedPattern {
    std::vector<int> Words;   // the whole numbers before the first bad word
    bool Bad = false;         // a word that is not a whole number follows them
    long long Period = 0;     // tenths of a millimetre of one repetition
    bool HasDash = false;
};
using PatternPtr = std::shared_ptr<const TParsedPattern>;

bool ParseWord(const QString& Text, qsizetype From, qsizetype To, int& Value)
{
    qsizetype i = From;
    bool negative = false;
    if (i < To && (Text[i] == QLatin1Char('+') || Text[i] == QLatin1Char('-'))) {
        negative = Text[i] == QLatin1Char('-');
        ++i;
    }
    if (i == To)
        return false;
    long long v = 0;
    for (; i < To; ++i) {
        const char16_t ch = Text[i].unicode();
        if (ch < u'0' || ch > u'9')
            return false;
        v = v * 10 + (ch - u'0');
        if (v > 2147483648LL)
            return false;
    }
    if (negative)
        v = -v;
    if (v > INT_MAX || v < INT_MIN)
        return false;
    Value = int(v);
    return true;
}

PatternPtr ParsePattern(const QString& Pattern)
{
    auto parsed = std::make_shared<TParsedPattern>();
    const qsizetype n = Pattern.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && Pattern[i] == QLatin1Char(' '))
            ++i;
        if (i == n)
            break;
        qsizetype j = i;
        while (j < n && Pattern[j] != QLatin1Char(' '))
            ++j;
        int v = 0;
        if (!ParseWord(Pattern, i, j, v)) {
            parsed->Bad = true;
            break;
        }
        parsed->Words.push_back(v);
        parsed->Period += std::llabs(static_cast<long long>(v));
        parsed->HasDash = parsed->HasDash || v > 0;
        i = j;
    }
    return parsed;
}

// Patterns come from the line-type catalogue, so a handful are in use at a
// time; the cache is emptied when a map brings unusually many.
PatternPtr PatternOf(const QString& Pattern)
{
    static std::unordered_map<QString, PatternPtr> cache;
    static QString lastText;
    static PatternPtr last;
    if (last && Pattern == lastText)
        return last;
    auto it = cache.find(Pattern);
    if (it == cache.end()) {
        if (cache.size() >= 512)
            cache.clear();
        it = cache.emplace(Pattern, ParsePattern(Pattern)).first;
    }
    lastText = Pattern;
    last = it->second;
    return last;
}

// The words not yet used: those of RestSource from RestIndex on. When the
// last word of a pattern is taken, the rest becomes the pattern being drawn.
PatternPtr RestSource;
std::size_t RestIndex = 0;

TLineSignatureDrawer SignatureDrawer = nullptr;
// Signature drawings draw on the canvas themselves, so while one runs the
// dashes go straight to the canvas.
int SignatureDepth = 0;

// Collected dashes and the canvas and pen they belong to.
TDashBatch* ActiveBatch = nullptr;
TCanvas* BatchCanvas = nullptr;
TPen BatchPen;
std::vector<QLine> BatchLines;
constexpr std::size_t BatchLimit = 65536;

void FlushLines()
{
    if (BatchLines.empty() || !BatchCanvas)
        return;
    TCanvas& canvas = *BatchCanvas;
    const TPen saved = canvas.Pen;
    canvas.Pen = BatchPen;
    canvas.DrawLines(BatchLines.data(), int(BatchLines.size()));
    canvas.Pen = saved;
    BatchLines.clear();
}

// A dash from From to To with the canvas pen (its style solid).
void StrokeDash(TCanvas& Canvas, QPoint From, QPoint To)
{
    Canvas.Pen.Style = psSolid;
    if (ActiveBatch && SignatureDepth == 0 && &ActiveBatch->Canvas() == &Canvas) {
        if (!BatchLines.empty() && (BatchCanvas != &Canvas || !(BatchPen == Canvas.Pen)))
            FlushLines();
        BatchCanvas = &Canvas;
        BatchPen = Canvas.Pen;
        BatchLines.emplace_back(From, To);
        if (BatchLines.size() >= BatchLimit)
            FlushLines();
        return;
    }
    Canvas.MoveTo(From.x(), From.y());
    Canvas.LineTo(To.x(), To.y());
}

// The part [tIn, tOut] of the segment A-B (in pixels from A) that may leave
// marks on the canvas; tOut < tIn when none does.
void VisibleRange(const TCanvas& Canvas, QPoint A, QPoint B, double L, int PenWidth, double& tIn, double& tOut)
{
    tIn = L + 1;
    tOut = -1;
    const TRect r = Canvas.ClipRect();
    if (r.Width() <= 0 || r.Height() <= 0 || L <= 0)
        return;
    const double m = std::max(PenWidth, 1) + 2.0;
    const double x0 = A.x(), y0 = A.y();
    const double dx = double(B.x()) - x0, dy = double(B.y()) - y0;
    double u0 = 0, u1 = 1;
    const auto clip = [&](double q, double d) {
        // Keeps the part where q + u d >= 0.
        if (d == 0)
            return q >= 0;
        const double u = -q / d;
        if (d > 0)
            u0 = std::max(u0, u);
        else
            u1 = std::min(u1, u);
        return u0 <= u1;
    };
    if (clip(x0 - (r.Left - m), dx) && clip((r.Right + m) - x0, -dx) && clip(y0 - (r.Top - m), dy)
        && clip((r.Bottom + m) - y0, -dy)) {
        tIn = u0 * L;
        tOut = u1 * L;
    }
}

} // namespace

void SetLineSignatureDrawer(TLineSignatureDrawer Drawer)
{
    SignatureDrawer = Drawer;
}

QPoint WalkLine(QPoint A, QPoint B, double Dist)
{
    const long long ax = std::llabs((long long)B.x() - A.x());
    const long long ay = std::llabs((long long)B.y() - A.y());
    const long long sx = A.x() < B.x() ? 1 : -1;
    const long long sy = A.y() < B.y() ? 1 : -1;
    const double L = std::sqrt(double(ax) * double(ax) + double(ay) * double(ay));
    if (L == 0)
        return A;
    // X is the major axis only when it is strictly longer.
    const bool xMajor = ay < ax;
    const long long major = xMajor ? ax : ay;
    const long long minor = xMajor ? ay : ax;
    const double n = std::trunc(Dist * double(major) / L);
    if (!(n >= 0))
        return A;
    // Trunc(Dist) + 1 steps; far past B only for a Dist far past the end.
    const long long steps = (long long)std::min(n + 1, double(1LL << 40));
    // Bresenham's error term decides a minor step whenever it is not
    // negative, which after j major steps has made floor(j minor / major +
    // 1/2) minor steps in all.
    const __int128 num = __int128(2) * minor * steps + major;
    const long long minorSteps = (long long)(num / (__int128(2) * major));
    const auto clampInt = [](long long v) {
        return int(std::clamp<long long>(v, INT_MIN, INT_MAX));
    };
    if (xMajor)
        return QPoint(clampInt(A.x() + sx * steps), clampInt(A.y() + sy * minorSteps));
    return QPoint(clampInt(A.x() + sx * minorSteps), clampInt(A.y() + sy * steps));
}

bool DrawPatternSegment(QPoint Prev, QPoint A, QPoint B, QPoint Next, int Code, const QString& Pattern,
                        double Width, double PixelSizeX, double PixelSizeY, double Enlargement, TCanvas& Canvas)
{
    TPen& pen = Canvas.Pen;
    const double k = std::trunc(Width / Enlargement) - 1;
    if (k >= 1)
        pen.Width = int(std::min(k, 100000.0));
    else if (k == 0)
        pen.Width = 1;
    // A negative k keeps the caller's width.
    pen.Mode = pmCopy;

    if (Pattern.isEmpty()) {
        if (ActiveBatch)
            FlushLines();
        ++SignatureDepth;
        struct Leave {
            ~Leave() { --SignatureDepth; }
        } leave;
        if (SignatureDrawer) {
            SignatureDrawer(Prev, A, B, Next, Code, PixelSizeX, PixelSizeY, Enlargement, Canvas);
        } else {
            Canvas.MoveTo(A.x(), A.y());
            Canvas.LineTo(B.x(), B.y());
        }
        return true;
    }

    const PatternPtr current = PatternOf(Pattern);
    const double dx = double(B.x()) - A.x(), dy = double(B.y()) - A.y();
    const double L = std::sqrt(dx * dx + dy * dy);
    const double theta = dx == 0 ? std::numbers::pi / 2 : std::atan(dy / dx);
    const double sx = std::sin(theta) / PixelSizeX, sy = std::cos(theta) / PixelSizeY;
    // Pixels per tenth of a millimetre along this segment.
    const double s = std::sqrt(sx * sx + sy * sy) / 10000 / Enlargement;
    if (!std::isfinite(s) || s <= 0) {
        PatternRemainder = 0;
        return true;
    }
    if (PatternRemainder == 0 || !RestSource) {
        RestSource = current;
        RestIndex = 0;
    }

    // Ends closer than this count as equal, so that elements which add up
    // to the segment's length end exactly at B and carry nothing.
    constexpr double Eps = 1e-6;
    double tIn = 0, tOut = 0;
    VisibleRange(Canvas, A, B, L, pen.Width, tIn, tOut);
    const double period = double(current->Period) * s;

    double p = 0;
    QPoint c = A;
    QPoint penPos = A;
    bool lastDash = pen.Style != psClear;
    // Once nothing more can show, the rest of the segment is only walked
    // for the carry.
    bool silent = false;
    bool ok = true;

    while (p < L - Eps) {
        double e = 0; // pattern units, signed
        if (PatternRemainder != 0) {
            e = PatternRemainder / s;
        } else {
            if (RestSource == current && RestIndex == 0 && !current->Bad && current->Period > 0) {
                // At the start of a repetition: whole repetitions that leave
                // no mark are passed in one step.
                double skip = 0;
                if (period < 1) {
                    // A repetition shorter than a pixel shows as a solid
                    // stroke (or nothing for a pattern of gaps).
                    if (!silent && current->HasDash && tOut >= tIn)
                        StrokeDash(Canvas, c, B);
                    silent = true;
                    skip = std::floor((L - Eps - p) / period);
                } else if (p > tOut) {
                    silent = true;
                    skip = std::floor((L - Eps - p) / period);
                } else if (p + period < tIn) {
                    skip = std::floor((tIn - p) / period);
                }
                if (skip >= 1) {
                    p += skip * period;
                    c = WalkLine(A, B, p);
                    penPos = c;
                    if (p >= L - Eps)
                        break;
                }
            }
            if (RestIndex >= RestSource->Words.size()) {
                // The next word is not a whole number (or there is none).
                ok = false;
                break;
            }
            e = RestSource->Words[RestIndex++];
            if (RestIndex == RestSource->Words.size() && !RestSource->Bad) {
                RestSource = current;
                RestIndex = 0;
            }
        }
        const bool dash = e > 0;
        const double len = std::fabs(e) * s;
        lastDash = dash;
        if (p + len > L + Eps) {
            PatternRemainder = dash ? p + len - L : -(p + len - L);
            p = L;
            if (dash) {
                if (!silent)
                    StrokeDash(Canvas, c, B);
                penPos = B;
            } else {
                penPos = c;
            }
        } else {
            PatternRemainder = 0;
            p += len;
            const QPoint c0 = c;
            c = WalkLine(A, B, p);
            if (dash) {
                // A dash shorter than a pixel still leaves one.
                const QPoint end = c == c0 ? QPoint(c.x(), c.y() + 1) : c;
                if (!silent)
                    StrokeDash(Canvas, c0, end);
                penPos = end;
            } else {
                penPos = c;
            }
        }
    }
    pen.Style = lastDash ? psSolid : psClear;
    Canvas.PenPos = penPos;
    return ok;
}

TDashBatch::TDashBatch(TCanvas& Canvas)
    : canvas_(Canvas)
    , outer_(ActiveBatch)
{
    FlushLines();
    ActiveBatch = this;
}

TDashBatch::~TDashBatch()
{
    FlushLines();
    ActiveBatch = outer_;
}

void TDashBatch::Flush()
{
    FlushLines();
}
