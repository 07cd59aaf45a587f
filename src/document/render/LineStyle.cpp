#include "document/render/LineStyle.h"

#include "document/render/Canvas.h"

#include <QLine>
#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

double PatternRemainder = 0;

namespace {

// A pattern split into its words. Blanks only separate words: a blank at
// either end or a run of blanks adds no word.
struct TParsedPattern {
    std::vector<int> Words;   // the whole numbers before the first bad word
    std::vector<long long> Ends; // where each word's element ends in a repetition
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
        parsed->Ends.push_back(parsed->Period);
        parsed->HasDash = parsed->HasDash || v > 0;
        i = j;
    }
    return parsed;
}

// Patterns come from the line-type catalogue, so a handful are in use at a
// time; the cache is emptied when a map brings unusually many.
std::unordered_map<QString, PatternPtr> PatternCache;
QString LastPatternText;
PatternPtr LastPattern;

const PatternPtr& PatternOf(const QString& Pattern)
{
    auto& cache = PatternCache;
    auto& lastText = LastPatternText;
    auto& last = LastPattern;
    // The same pattern text is mostly the very same string.
    if (last && (Pattern.constData() == lastText.constData() ? Pattern.size() == lastText.size()
                                                             : Pattern == lastText))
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
TPlainSignature PlainSignature = nullptr;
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

// Strokes on the canvas of the open batch, outside signatures, join it
// (after the strokes of another pen have gone out); false: they go to the
// canvas at once.
bool JoinBatch(TCanvas& Canvas)
{
    if (!(ActiveBatch && SignatureDepth == 0 && &ActiveBatch->Canvas() == &Canvas))
        return false;
    if (!BatchLines.empty() && (BatchCanvas != &Canvas || !(BatchPen == Canvas.Pen)))
        FlushLines();
    BatchCanvas = &Canvas;
    BatchPen = Canvas.Pen;
    return true;
}

// A dash from From to To with the canvas pen (its style solid).
void StrokeDash(TCanvas& Canvas, QPoint From, QPoint To)
{
    Canvas.Pen.Style = psSolid;
    if (JoinBatch(Canvas)) {
        BatchLines.emplace_back(From, To);
        if (BatchLines.size() >= BatchLimit)
            FlushLines();
        return;
    }
    // Through the same stroke as the collected dashes, so both look alike.
    const QLine line(From, To);
    Canvas.DrawLines(&line, 1);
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

// Leaves the carry as walking the elements of Pattern over Length pixels
// would, from where the carry stands (a carry of Pattern itself, or none),
// without visiting the elements one by one.
void AdvanceCarry(const PatternPtr& Pattern, double s, double Length)
{
    const TParsedPattern& p = *Pattern;
    const double period = double(p.Period);
    // Where in a repetition the walk starts, in pattern units.
    double start = 0;
    if (PatternRemainder != 0) {
        const std::size_t k = RestIndex == 0 ? p.Words.size() - 1 : RestIndex - 1;
        const double end = double(p.Ends[k]);
        const double begin = end - std::llabs(static_cast<long long>(p.Words[k]));
        start = std::clamp(end - std::fabs(PatternRemainder) / s, begin, end);
    }
    const double walked = start + Length / s;
    double q = walked - std::floor(walked / period) * period;
    if (q < 0 || q >= period)
        q = 0;
    RestSource = Pattern;
    RestIndex = 0;
    PatternRemainder = 0;
    const std::size_t k = std::size_t(std::upper_bound(p.Ends.begin(), p.Ends.end(), q) - p.Ends.begin());
    if (k >= p.Words.size())
        return; // B falls on the end of a repetition
    const double begin = double(p.Ends[k] - std::llabs(static_cast<long long>(p.Words[k])));
    const double left = (double(p.Ends[k]) - q) * s;
    // An element ending (or the next beginning) at B carries nothing.
    if (left <= 1e-6 || (q - begin) * s <= 1e-6)
        return;
    PatternRemainder = p.Words[k] > 0 ? left : -left;
    RestIndex = k + 1 == p.Words.size() ? 0 : k + 1;
}

// The pen of the line width: k = Trunc(Width / Enlargement) - 1 pixels, 1
// for k = 0, the caller's width for a negative k.
void SetPatternPen(TPen& Pen, double Width, double Enlargement)
{
    // k >= 1 exactly when the quotient is at least 2, k = 0 when it lies in
    // [1, 2); a NaN keeps the width too.
    const double q = Width / Enlargement;
    if (q >= 2)
        Pen.Width = q < 100001 ? int((long long)q - 1) : 100000;
    else if (q >= 1)
        Pen.Width = 1;
    Pen.Mode = pmCopy;
}

} // namespace

TPatternLook PatternLook(const QString& Pattern, double PixelSizeX, double PixelSizeY, double Enlargement)
{
    if (Pattern.isEmpty())
        return TPatternLook::Dashes;
    const TParsedPattern& p = *PatternOf(Pattern);
    if (p.Bad || p.Words.empty())
        return TPatternLook::Dashes;
    if (p.Period == 0)
        return TPatternLook::Blank;
    // The most pixels a repetition can take, along the finer pixel size.
    const double finest = std::min(PixelSizeX, PixelSizeY);
    const double longest = double(p.Period) / finest / 10000 / Enlargement;
    if (!(longest < 1))
        return TPatternLook::Dashes;
    return p.HasDash ? TPatternLook::Solid : TPatternLook::Blank;
}

void DrawSolidSegment(QPoint A, QPoint B, double Width, double Enlargement, TCanvas& Canvas)
{
    PatternRemainder = 0;
    SetPatternPen(Canvas.Pen, Width, Enlargement);
    StrokeDash(Canvas, A, B);
}

void SetLineSignatureDrawer(TLineSignatureDrawer Drawer)
{
    SignatureDrawer = Drawer;
    // Another drawer brings its own plain codes, if any.
    PlainSignature = nullptr;
}

void SetPlainSignatureCodes(TPlainSignature Plain)
{
    PlainSignature = Plain;
}

bool SignatureIsPlainLine(int Code)
{
    return !SignatureDrawer || (PlainSignature && PlainSignature(Code));
}

namespace {

// WalkLine for one segment, with what depends only on its ends worked out
// once.
class TWalker {
public:
    TWalker(QPoint A, QPoint B)
        : a_(A)
    {
        const long long ax = std::llabs((long long)B.x() - A.x());
        const long long ay = std::llabs((long long)B.y() - A.y());
        sx_ = A.x() < B.x() ? 1 : -1;
        sy_ = A.y() < B.y() ? 1 : -1;
        // X is the major axis only when it is strictly longer.
        xMajor_ = ay < ax;
        major_ = xMajor_ ? ax : ay;
        minor_ = xMajor_ ? ay : ax;
        L_ = std::sqrt(double(ax) * double(ax) + double(ay) * double(ay));
    }

    QPoint At(double Dist) const
    {
        if (major_ == 0)
            return a_;
        long long steps;
        long long minorSteps;
        // Bresenham's error term decides a minor step whenever it is not
        // negative, which after j major steps has made floor(j minor / major
        // + 1/2) minor steps in all.
        if (major_ < (1 << 24) && Dist >= 0 && Dist < double(1 << 24)) {
            // Screen-sized segments: exact in doubles and 64-bit integers.
            steps = (long long)(Dist * double(major_) / L_) + 1;
            minorSteps = (2 * minor_ * steps + major_) / (2 * major_);
        } else {
            // Extended precision keeps Dist * major exact far along long
            // segments.
            const long double L = std::sqrt((long double)major_ * major_ + (long double)minor_ * minor_);
            const long double n = std::trunc((long double)Dist * major_ / L);
            if (!(n >= 0))
                return a_;
            // Far past B only for a Dist far past the end.
            steps = (long long)std::min(n + 1, (long double)(1LL << 40));
            minorSteps = (long long)((__int128(2) * minor_ * steps + major_) / (__int128(2) * major_));
        }
        const auto clampInt = [](long long v) {
            return int(std::clamp<long long>(v, INT_MIN, INT_MAX));
        };
        if (xMajor_)
            return QPoint(clampInt(a_.x() + sx_ * steps), clampInt(a_.y() + sy_ * minorSteps));
        return QPoint(clampInt(a_.x() + sx_ * minorSteps), clampInt(a_.y() + sy_ * steps));
    }

private:
    QPoint a_;
    long long sx_, sy_, major_, minor_;
    bool xMajor_;
    double L_;
};

} // namespace
bool LineSignatureDrawerSet()
{
    return SignatureDrawer != nullptr;
}

QPoint WalkLine(QPoint A, QPoint B, double Dist)
{
    return TWalker(A, B).At(Dist);
}

bool DrawPatternSegment(QPoint Prev, QPoint A, QPoint B, QPoint Next, int Code, const QString& Pattern,
                        double Width, double PixelSizeX, double PixelSizeY, double Enlargement, TCanvas& Canvas)
{
    TPen& pen = Canvas.Pen;
    SetPatternPen(pen, Width, Enlargement);

    if (Pattern.isEmpty()) {
        // Without the signature renderer every code is a plain line, which
        // joins the batch like a dash.
        if (!SignatureDrawer) {
            StrokeDash(Canvas, A, B);
            return true;
        }
        // The drawer would stroke the same line with the same pen (and
        // nothing for a segment of no length); batched with the others, a
        // line of many short segments costs a few pixels each.
        if (PlainSignature && pen.Style == psSolid && PlainSignature(Code)) {
            if (A != B)
                StrokeDash(Canvas, A, B);
            return true;
        }
        if (ActiveBatch)
            FlushLines();
        ++SignatureDepth;
        struct Leave {
            ~Leave() { --SignatureDepth; }
        } leave;
        SignatureDrawer(Prev, A, B, Next, Code, PixelSizeX, PixelSizeY, Enlargement, Canvas);
        return true;
    }

    const PatternPtr& current = PatternOf(Pattern);
    const double dx = double(B.x()) - A.x(), dy = double(B.y()) - A.y();
    const double L = std::sqrt(dx * dx + dy * dy);
    // Pixels per tenth of a millimetre along this segment: the row part of
    // the direction goes with the row pixel size. (|sin| and |cos| of the
    // direction are |dy| / L and |dx| / L; a vertical segment has dy = L.)
    const double sx = L > 0 ? dy / L / PixelSizeX : 1 / PixelSizeX;
    const double sy = L > 0 ? dx / L / PixelSizeY : 0;
    const double s = std::sqrt(sx * sx + sy * sy) / 10000 / Enlargement;
    if (!std::isfinite(s) || s <= 0) {
        PatternRemainder = 0;
        return true;
    }
    if (PatternRemainder == 0 || !RestSource) {
        if (RestSource != current)
            RestSource = current;
        RestIndex = 0;
    }

    // Ends closer than this count as equal, so that elements which add up
    // to the segment's length end exactly at B and carry nothing.
    constexpr double Eps = 1e-6;
    const double period = double(current->Period) * s;
    if (!current->Bad && current->Period > 0 && period < 1 && L > Eps && RestSource == current) {
        // A repetition shorter than a pixel shows as a solid stroke (or
        // nothing for a pattern of gaps) along the whole segment.
        if (current->HasDash)
            StrokeDash(Canvas, A, B);
        AdvanceCarry(current, s, L);
        pen.Style = current->HasDash ? psSolid : psClear;
        Canvas.PenPos = B;
        return true;
    }
    double tIn = 0, tOut = 0;
    VisibleRange(Canvas, A, B, L, pen.Width, tIn, tOut);
    const TWalker walk(A, B);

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
            if (RestSource == current && RestIndex == 0 && !current->Bad && current->Period == 0
                && !current->Words.empty()) {
                // Only empty gaps: nothing to draw and nothing to carry.
                PatternRemainder = 0;
                lastDash = false;
                break;
            }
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
                    if (!silent) {
                        c = walk.At(p);
                        penPos = c;
                    }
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
            if (silent)
                continue; // only the carry is wanted
            const QPoint c0 = c;
            c = walk.At(p);
            if (dash) {
                // A dash shorter than a pixel still leaves one.
                const QPoint end = c == c0 ? QPoint(c.x(), c.y() + 1) : c;
                StrokeDash(Canvas, c0, end);
                penPos = end;
            } else {
                penPos = c;
            }
        }
    }
    pen.Style = lastDash ? psSolid : psClear;
    Canvas.PenPos = silent ? B : penPos;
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

TPlainLine::TPlainLine(TCanvas& Canvas, double Width, double Enlargement, bool Solid)
    : canvas_(Canvas)
    , skipEmpty_(!Solid && SignatureDrawer)
{
    if (Solid)
        PatternRemainder = 0;
    // Every segment would set the same pen.
    SetPatternPen(Canvas.Pen, Width, Enlargement);
    Canvas.Pen.Style = psSolid;
    raster_ = Canvas.LineRaster();
    if (raster_) {
        FlushLines();
        return;
    }
    if (JoinBatch(Canvas)) {
        lines_ = &BatchLines;
        limit_ = BatchLimit;
    }
}

void TPlainLine::Stroke(QPoint A, QPoint B)
{
    StrokeDash(canvas_, A, B);
}

void TPlainLine::Flush()
{
    FlushLines();
}
