#include "document/render/Canvas.h"

#include "document/render/CanvasWatch.h"
#include "document/render/FontTables.h"
#include "document/render/GlyphOutline.h"
#include "platform/LargeBlocks.h"

#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <cmath>
#include <unordered_map>

namespace {

QPainter::CompositionMode ModeOf(TPenMode m)
{
    switch (m) {
    case pmNotXor:
        return QPainter::RasterOp_NotSourceXorDestination;
    case pmXor:
        return QPainter::RasterOp_SourceXorDestination;
    case pmNot:
        return QPainter::RasterOp_NotDestination;
    case pmMask:
        return QPainter::RasterOp_SourceAndDestination;
    case pmMerge:
        return QPainter::RasterOp_SourceOrDestination;
    case pmCopy:
        break;
    }
    return QPainter::CompositionMode_SourceOver;
}

Qt::PenStyle StyleOf(TPenStyle s)
{
    switch (s) {
    case psDash:
        return Qt::DashLine;
    case psDot:
        return Qt::DotLine;
    case psDashDot:
        return Qt::DashDotLine;
    case psDashDotDot:
        return Qt::DashDotDotLine;
    case psClear:
        return Qt::NoPen;
    case psSolid:
        break;
    }
    return Qt::SolidLine;
}

Qt::BrushStyle StyleOf(TBrushStyle s)
{
    switch (s) {
    case bsClear:
        return Qt::NoBrush;
    case bsHorizontal:
        return Qt::HorPattern;
    case bsVertical:
        return Qt::VerPattern;
    case bsFDiagonal:
        return Qt::FDiagPattern;
    case bsBDiagonal:
        return Qt::BDiagPattern;
    case bsCross:
        return Qt::CrossPattern;
    case bsDiagCross:
        return Qt::DiagCrossPattern;
    case bsSolid:
        break;
    }
    return Qt::SolidPattern;
}

// The font as the map draws it on a device. The painter's text hint does
// not reach the glyph cache: the font itself asks for whole pixels, so text
// drawn again in the background colour (erasing) leaves no tinted edges. A
// printer draws outlines and keeps them.
// Map texts are drawn at the map's scale, at any size and turn, so the
// font's hinting buys them nothing; run for every glyph at every new size
// and turn, its instructions were most of the work of drawing a large
// map's labels.
QFont MapFont(QFont Font, bool Printer)
{
    if (!Printer) {
        Font.setStyleStrategy(QFont::NoAntialias);
        Font.setHintingPreference(QFont::PreferNoHinting);
    }
    return Font;
}

} // namespace

QPen ToQPen(const TPen& Pen)
{
    if (Pen.Style == psClear)
        return QPen(Qt::NoPen);
    QPen pen(ToQColor(Pen.Color));
    pen.setWidth(std::max(Pen.Width, 1));
    pen.setStyle(StyleOf(Pen.Style));
    if (Pen.Width <= 1) {
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
    } else {
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    return pen;
}

namespace {

// Whether a kept string is the given one. Strings that share their
// characters are equal without comparing them: a map's texts are drawn
// again and again from the same strings.
inline bool SameText(const QString& Kept, const QString& S)
{
    return Kept.size() == S.size() && (Kept.constData() == S.constData() || Kept == S);
}

// The same font, its turn aside. Asked for every text drawn: the face's
// name, shared by the texts of one font, is compared last and by its
// characters only when it is another copy.
bool SameFont(const TLogFont& Unturned, const TLogFont& F)
{
    return Unturned.Height == F.Height && Unturned.Weight == F.Weight && Unturned.Italic == F.Italic
        && Unturned.Underline == F.Underline && Unturned.StrikeOut == F.StrikeOut && Unturned.CharSet == F.CharSet
        && SameText(Unturned.FaceName, F.FaceName);
}

// Handles of every canvas tell one canvas's kept texts from another's.
std::uint64_t NewGeneration()
{
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

} // namespace

namespace {

// The box runs of pixels span from their origin (right and bottom
// exclusive): what they set lies wholly on a surface or is cut to it.
struct RunBox {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    // Set to the box the runs from From to To span.
    template <class Run>
    void SpanRuns(const Run* From, const Run* To)
    {
        int l = INT_MAX, t = INT_MAX, r = INT_MIN, b = INT_MIN;
        for (const Run* run = From; run != To; ++run) {
            l = std::min(l, int(run->Dx));
            r = std::max(r, run->Dx + int(run->Length));
            t = std::min(t, int(run->Dy));
            b = std::max(b, run->Dy + 1);
        }
        if (From == To)
            l = r = t = b = 0;
        Left = l;
        Top = t;
        Right = r;
        Bottom = b;
    }
    // Whether what they set from (X, Y) lies wholly within W x H.
    bool Within(long long X, long long Y, int W, int H) const
    {
        return X + Left >= 0 && X + Right <= W && Y + Top >= 0 && Y + Bottom <= H;
    }
};

// Sets runs of pixels from (X, Y) in Colour on an image of W x H 32-bit
// pixels; each run is cut to the image unless Inside says they all lie
// within it.
template <class Run>
void SetRuns(uchar* Bits, qsizetype Bpl, int W, int H, long long X, long long Y, const Run* From, const Run* To,
             QRgb Colour, bool Inside)
{
    if (Inside) {
        for (const Run* run = From; run != To; ++run) {
            QRgb* p = reinterpret_cast<QRgb*>(Bits + (Y + run->Dy) * Bpl) + (X + run->Dx);
            std::fill(p, p + run->Length, Colour);
        }
        return;
    }
    for (const Run* run = From; run != To; ++run) {
        const long long y = Y + run->Dy;
        const long long l = std::max<long long>(X + run->Dx, 0);
        const long long e = std::min<long long>(X + run->Dx + run->Length, W);
        if (y < 0 || y >= H || l >= e)
            continue;
        auto* row = reinterpret_cast<QRgb*>(Bits + y * Bpl);
        std::fill(row + l, row + e, Colour);
    }
}

// Fills an unturned text's cell of Width x Height from (X, Y) in Colour
// as the painter fills it: cut to the image of W x H 32-bit pixels.
void FillCell(uchar* Bits, qsizetype Bpl, int W, int H, long long X, long long Y, int Width, int Height, QRgb Colour)
{
    const long long l = std::max<long long>(X, 0), r = std::min<long long>(X + Width, W);
    const long long t = std::max<long long>(Y, 0), b = std::min<long long>(Y + Height, H);
    for (long long y = t; y < b && l < r; ++y) {
        auto* row = reinterpret_cast<QRgb*>(Bits + y * Bpl);
        std::fill(row + l, row + r, Colour);
    }
}

} // namespace

struct TCanvas::ShapedText {
    std::uint32_t First = 0; // in the font's glyph and position pools
    std::uint32_t Count = 0; // 0: drawn by the painter
    int Width = 0;
    // Every glyph sits on the painter's grid of 1/64 pixel: its pixels can
    // be kept glyph by glyph.
    bool OnGrid = false;
    // Whether every glyph's ink is kept, found when the text is first set
    // on the surface, and the box that ink spans from the left end of the
    // baseline (right and bottom exclusive): a text wholly on the surface is
    // set without clipping run by run.
    enum : std::uint8_t { InkUnknown, InkKept, InkByPainter } Ink = InkUnknown;
    RunBox InkBox;
    // Its font and its string as kept, for a handle to be checked against.
    ShapedFont* In = nullptr;
    QString Key;
};

// The pixels the painter's text drawing sets for one glyph at one fraction
// of a pixel of its position: runs of one row from the whole pixel of the
// position. A glyph on that grid sets the same pixels wherever the whole
// pixels put it, so a text drawn again sets its glyphs' pixels itself.
struct TCanvas::GlyphInk : RunBox {
    struct Run {
        std::int16_t Dy;
        std::int16_t Dx;
        std::uint16_t Length;
    };
    // In the font's pool of runs: a map's labels use few glyphs, whose
    // runs then stay together.
    std::uint32_t First = 0;
    std::uint32_t Count = 0;
};

namespace {

// A pooled glyph as a text places it: the whole pixels of its position
// from the left end of the baseline, and its ink.
struct PlacedGlyph {
    std::int32_t Dx = 0;
    std::int32_t Dy = 0;
    std::int32_t Ink = 0;
};

// What the kept texts and widths may take together, in units of about 100
// bytes.
constexpr std::size_t KeptUnits = std::size_t(1) << 19;

// The entry of a font (its turn aside) in the canvas's list, made when
// missing; the oldest of 16 goes first (Dropped is then set).
template <class List>
auto* FontEntry(List& Fonts, const TLogFont& Font, std::size_t& Units, bool& Dropped)
{
    for (const auto& f : Fonts) {
        if (SameFont(f->Key, Font))
            return f.get();
    }
    TLogFont key = Font;
    key.Escapement = 0;
    if (Fonts.size() >= 16) {
        Units -= std::min(Units, Fonts.front()->Units);
        Fonts.erase(Fonts.begin());
        Dropped = true;
    }
    Fonts.push_back(std::make_unique<typename List::value_type::element_type>());
    Fonts.back()->Key = key;
    return Fonts.back().get();
}

} // namespace

namespace {

// A pooled glyph whose ink was not looked for yet; one whose ink cannot be
// kept.
constexpr std::int32_t NoInk = -1, NoKeptInk = -2;
// In the quick texts' tables of turned ink: the glyph sets no pixel at
// that turn (most of them, in the one-pixel labels of a whole large map),
// known without a look at its ink.
constexpr std::int32_t EmptyInk = -3;

// The characters of ASCII, Latin-1 and Latin Extended-A (the Polish
// letters among them) as a font lays each out alone (one glyph at the
// start of the line, and its advance), and whether each pair of them is
// laid out as the two side by side (no kerning, no ligature): a text made
// of such characters is then laid out without the text layout, and drawn
// without keeping anything of it. A map's point numbers, heights and
// words are such texts, and nearly every point number is new.
struct QuickFont {
    static constexpr int First = 0x20, Count = 0x180 - First;
    struct Single {
        std::uint8_t State = 0; // 0 not yet laid out, 1 laid out so, 2 not
        quint32 Glyph = 0;
        qreal Advance = 0;
    };
    std::array<Single, Count> Singles{};
    // As the states above, made when first asked, and 3: laid out side
    // by side but for the kerning in Kerns (where the font's kerning
    // moves glyphs pair by pair only, as KernsPairByPair finds once).
    std::vector<std::uint8_t> Pairs;
    QHash<std::uint32_t, qreal> Kerns;
    std::int8_t PairByPair = -1;
    // A character's ink (in the font's Inks, NoInk before it is looked
    // for) at each 1/64 fraction of a pixel of its place on the baseline,
    // made when first asked.
    std::vector<std::int32_t> InkAt;
    // A character of a text as laid out: its single and its place along
    // the baseline from the left end.
    struct Placed {
        int Index;
        qreal X;
    };
    static constexpr int Longest = 64;
};

} // namespace

struct TCanvas::ShapedFont {
    TLogFont Key; // unturned
    QRawFont Raw;
    // Texts by their strings; entries stay where they are as texts are
    // added: handles point at them.
    QHash<QString, std::uint32_t> Texts;
    std::deque<ShapedText> Entries;
    // From the left end of the baseline.
    // A map's labels pool millions of glyphs: the pools come in large
    // pages, which their first writing faults in at little cost.
    std::vector<quint32, LargeBlockAllocator<quint32>> Glyphs;
    std::vector<QPointF, LargeBlockAllocator<QPointF>> Positions;
    // Per pooled glyph: its place and its ink in Inks, or NoInk before it
    // is first drawn.
    std::vector<PlacedGlyph, LargeBlockAllocator<PlacedGlyph>> Placed;
    // Keyed by glyph and the 1/64 pixel fractions of its position.
    QHash<quint64, std::int32_t> InkIndex;
    std::vector<GlyphInk> Inks;
    std::vector<GlyphInk::Run> InkRuns;
    int PixelSize = 0;
    // The metrics' ascent and height, read once: the metrics ask the font
    // engine under a lock every time.
    int Ascent = 0;
    int Height = 0;
    QImage InkScratch;
    // Advance widths, whatever the turn: multi-line texts measure every
    // line at every draw.
    QHash<QString, int> Widths;
    // Outlines of the glyphs its turned texts used.
    QHash<quint32, TGlyphOutline> GlyphOutlines;
    // Turned glyphs' ink, by turn and glyph (as TurnedKey gives): its
    // index in TurnedList, NoKeptInk when the painter must set texts with
    // that glyph; the runs in their own pool, from the whole pixel of the
    // glyph's origin.
    QHash<quint64, std::int32_t> TurnedInks;
    std::vector<GlyphInk> TurnedList;
    std::vector<GlyphInk::Run> TurnedRuns;
    // The same for the quick characters, by turn and character (NoInk
    // before it is looked for, EmptyInk when it sets no pixel): a map's
    // words are turned every way, and each of their letters is looked for
    // at every drawing. The tables of all turns lie in one pool, each
    // found by its turn: a redraw looks one up for every turned text.
    QHash<int, std::uint32_t> QuickTurns;
    std::vector<std::int32_t> QuickTurnTables;
    QuickFont Quick;
    std::size_t Units = 0;
    void Clear()
    {
        Widths.clear();
        GlyphOutlines.clear();
        TurnedInks.clear();
        TurnedList.clear();
        TurnedRuns.clear();
        QuickTurns.clear();
        QuickTurnTables.clear();
        Texts.clear();
        Entries.clear();
        Glyphs.clear();
        Positions.clear();
        Placed.clear();
        InkIndex.clear();
        Inks.clear();
        InkRuns.clear();
        Quick.InkAt.clear();
        Units = 0;
    }
};

namespace {

// Texts are kept where they were drawn: the painter's rounding makes the
// same text differ by a pixel here and there from one anchor to another.
struct RenderedKey {
    TLogFont Font;
    QString Text;
    int X = 0, Y = 0;
};

// A text looked for, without copying its font and string.
struct RenderedProbe {
    const TLogFont& Font;
    const QString& Text;
    int X, Y;
};

template <class A, class B>
bool SameRendered(const A& K, const B& P)
{
    const TLogFont &f = K.Font, &g = P.Font;
    return K.X == P.X && K.Y == P.Y && f.Escapement == g.Escapement && f.Height == g.Height && f.Weight == g.Weight
        && f.Italic == g.Italic && f.Underline == g.Underline && f.StrikeOut == g.StrikeOut
        && f.CharSet == g.CharSet && SameText(K.Text, P.Text) && SameText(f.FaceName, g.FaceName);
}

// From the place, the turn, the size and the length only: texts kept at
// one place in one font are few, and the strings are left to the
// comparison.
struct RenderedHash {
    using is_transparent = void;
    template <class K>
    std::size_t operator()(const K& k) const noexcept
    {
        std::uint64_t h = std::uint32_t(k.X) | std::uint64_t(std::uint32_t(k.Y)) << 32;
        h ^= (std::uint64_t(std::uint32_t(k.Font.Escapement)) << 21) ^ (std::uint64_t(std::uint32_t(k.Font.Height)) << 7)
            ^ std::uint64_t(k.Text.size()) << 45;
        h *= 0x9E3779B97F4A7C15ull;
        return std::size_t(h ^ (h >> 29));
    }
};

// Turned texts stand at no anchor: their strings tell them apart.
struct TurnedHash {
    using is_transparent = void;
    template <class K>
    std::size_t operator()(const K& k) const noexcept
    {
        return RenderedHash()(k) ^ std::size_t(qHash(k.Text));
    }
};

struct RenderedEqual {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const
    {
        return SameRendered(a, b);
    }
};

// What the kept pixel runs may take together (8 bytes each).
constexpr std::size_t KeptRuns = std::size_t(1) << 23;
// Larger texts are drawn by the painter every time.
constexpr long long LargestRenderedArea = 1 << 20;

} // namespace

// A text as the painter's text drawing set its pixels: runs of one row
// from the anchor, each in the text's colour or the brush's.
struct TCanvas::TextPixels : RunBox {
    struct Run {
        std::int16_t Dy;
        std::int16_t Dx;
        std::uint16_t Length;
        std::uint8_t InText; // 0: the background cell under a solid brush
    };
    // In the pool of runs, kept in the order the texts were first drawn
    // (a redraw reads them straight through): the cell's rows first, whole
    // (ink within them included), then the ink, from FirstInk on: a text
    // without its cell sets the ink only, one with it few long runs and the
    // ink over them.
    std::size_t First = 0;
    std::size_t FirstInk = 0;
    std::size_t End = 0;
    bool Kept = false; // false: drawn by the painter
    // Kept for every anchor (a turned text set from its outlines), not for
    // the one of its key.
    bool AnyAnchor = false;
    // The text as kept, for a handle to be checked against.
    const RenderedKey* Key = nullptr;
};

struct TCanvas::RenderedTexts {
    // Nodes stay where they are as texts are added: handles point at them.
    std::unordered_map<RenderedKey, TextPixels, RenderedHash, RenderedEqual> Texts;
    // Turned texts, whatever their anchor (their keys' anchors are 0).
    std::unordered_map<RenderedKey, TextPixels, TurnedHash, RenderedEqual> Turned;
    std::vector<TextPixels::Run> Pool;
    // Turned texts' cells by turn, width and height (TurnedKey): their
    // runs in CellPool, from the anchor; Count NotKept when the painter
    // must set them.
    struct CellRuns {
        std::uint32_t First = 0;
        std::uint32_t Count = 0;
    };
    QHash<std::uint64_t, CellRuns> Cells;
    std::vector<TextPixels::Run> CellPool;
    std::size_t Runs = 0;
    QImage Scratch;
    QImage TurnedScratch;
    void Clear()
    {
        Texts.clear();
        Turned.clear();
        Pool.clear();
        Cells.clear();
        CellPool.clear();
        Runs = 0;
    }
};

TCanvas::TCanvas()
    : generation_(NewGeneration())
{
}

TCanvas::TCanvas(QPaintDevice* Device, bool IsPrinter)
    : generation_(NewGeneration())
{
    SetDevice(Device, IsPrinter);
}

namespace {

// The watched canvas (compared on every drawing, so kept as a bare pointer
// read without a lock) and what tells its window.
std::atomic<const TCanvas*> watchedCanvas{nullptr};
bool watchArmed = false;
std::function<void()> watchDrawn;
// Holds open, and whether the watched canvas was drawn on under them.
int watchHolds = 0;
bool drawnWhileHeld = false;

void TellDrawn()
{
    watchArmed = false;
    if (watchDrawn)
        watchDrawn();
}

// Every way of setting pixels of a canvas passes here first.
inline void Touched(const TCanvas* Canvas)
{
    if (watchedCanvas.load(std::memory_order_relaxed) != Canvas || !watchArmed)
        return;
    if (watchHolds > 0) {
        drawnWhileHeld = true;
        return;
    }
    TellDrawn();
}

} // namespace

TCanvasWatchHold::TCanvasWatchHold()
{
    ++watchHolds;
}

TCanvasWatchHold::~TCanvasWatchHold()
{
    if (--watchHolds > 0 || !drawnWhileHeld)
        return;
    drawnWhileHeld = false;
    if (watchArmed)
        TellDrawn();
}

void WatchCanvas(const TCanvas& Canvas, std::function<void()> Drawn)
{
    watchDrawn = std::move(Drawn);
    watchArmed = true;
    watchedCanvas.store(&Canvas, std::memory_order_relaxed);
}

void UnwatchCanvas(const TCanvas& Canvas)
{
    if (watchedCanvas.load(std::memory_order_relaxed) != &Canvas)
        return;
    watchedCanvas.store(nullptr, std::memory_order_relaxed);
    watchArmed = false;
    watchDrawn = nullptr;
}

void CanvasShown(const TCanvas& Canvas)
{
    if (watchedCanvas.load(std::memory_order_relaxed) == &Canvas)
        watchArmed = true;
}

void TCanvas::DropHandles()
{
    generation_ = NewGeneration();
}

TCanvas::~TCanvas()
{
    SetDevice(nullptr);
}

void TCanvas::SetDevice(QPaintDevice* Device, bool IsPrinter)
{
    if (painter_) {
        // A print job may have ended the painting itself, to learn whether
        // the device took it.
        if (painter_->isActive())
            painter_->end();
        painter_.reset();
    }
    device_ = Device;
    printer_ = IsPrinter;
    applied_ = false;
    fontSet_ = false;
    // The device's size is read once: the drawing asks for it at every
    // point.
    width_ = device_ ? device_->width() : 0;
    height_ = device_ ? device_->height() : 0;
    // Metrics belong to the resolution of the surface.
    metrics_.reset();
    logFonts_.clear();
    nextLogFont_ = 0;
    shaped_.clear();
    shapedTexts_ = 0;
    rendered_.reset();
    DropHandles();
    if (device_) {
        painter_ = std::make_unique<QPainter>(device_);
        // Text too: a map drawn again in the background colour (erasing)
        // or with the not-XOR pen must leave no half-tinted edges.
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->setRenderHint(QPainter::TextAntialiasing, false);
        // The drawing works in the device's own pixels: on a hi-DPI
        // bitmap the toolkit's scaling from logical pixels is undone, so
        // a one-pixel line is one device pixel.
        const qreal ratio = device_->devicePixelRatio();
        if (ratio != 1 && ratio > 0)
            painter_->setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    }
}

void TCanvas::Apply(bool WithFont)
{
    QPainter& p = *painter_;
    // Setting a painter state is not free (a pen or brush allocates); only
    // what changed is set again, and the font only for those who draw with
    // the painter's font (shapes do not, and TextOut sets its own).
    const bool penChanged = !applied_ || !(Pen == appliedPen_);
    const bool brushChanged = !applied_ || !(Brush == appliedBrush_);
    const bool fontChanged = WithFont && (!fontSet_ || !(Font == appliedFont_));
    if (!penChanged && !brushChanged && !fontChanged)
        return;
    if (fontChanged) {
        appliedFont_ = Font;
        fontSet_ = true;
        p.setFont(MapFont(Font.ToQFont(), printer_));
    }
    if (penChanged) {
        if (printer_ && Pen.Mode != pmCopy) {
            // Printers and PDF have no raster operations: what would
            // invert the white page draws black.
            TPen black = Pen;
            if (Pen.Mode == pmNotXor)
                black.Color = clBlack;
            p.setPen(ToQPen(black));
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        } else {
            p.setPen(ToQPen(Pen));
            if (!applied_ || Pen.Mode != appliedPen_.Mode || printer_)
                p.setCompositionMode(ModeOf(Pen.Mode));
        }
    }
    if (brushChanged)
        p.setBrush(QBrush(ToQColor(Brush.Color), StyleOf(Brush.Style)));
    applied_ = true;
    appliedPen_ = Pen;
    appliedBrush_ = Brush;
}

QPainter* TCanvas::Ready(bool WithFont)
{
    if (!painter_)
        return nullptr;
    Touched(this);
    Apply(WithFont);
    return painter_.get();
}

QPainter* TCanvas::Painter()
{
    QPainter* p = Ready(true);
    // The caller may change the painter's state behind our back.
    applied_ = false;
    fontSet_ = false;
    return p;
}

void TCanvas::MoveTo(int X, int Y)
{
    PenPos = QPoint(X, Y);
}

void TCanvas::LineTo(int X, int Y)
{
    if (QPainter* p = Ready())
        p->drawLine(PenPos, QPoint(X, Y));
    PenPos = QPoint(X, Y);
}

void TLineRaster::Clipped(long long x0, long long y0, long long sx, long long sy, bool xMajor, long long major,
                          long long minor) const
{
    // The major-axis steps j = 0 .. major-1 that stay inside the image
    // along the major axis.
    const long long w = width_, h = height_;
    const long long m0 = xMajor ? x0 : y0, size = xMajor ? w : h;
    const long long sm = xMajor ? sx : sy;
    long long jlo = 0, jhi = major - 1;
    if (sm > 0) {
        jlo = std::max(jlo, -m0);
        jhi = std::min(jhi, size - 1 - m0);
    } else {
        jlo = std::max(jlo, m0 - (size - 1));
        jhi = std::min(jhi, m0);
    }
    if (jlo > jhi)
        return;
    // Minor offset floor((2 minor j + major) / (2 major)), kept with its
    // remainder from one step to the next.
    long long m, r;
    if (major < (1LL << 30) && jlo < (1LL << 30)) {
        const long long start = 2 * minor * jlo + major;
        m = start / (2 * major);
        r = start - 2 * major * m;
    } else {
        const __int128 start = __int128(2) * minor * jlo + major;
        m = (long long)(start / (__int128(2) * major));
        r = (long long)(start - __int128(2) * major * m);
    }
    const long long n0 = xMajor ? y0 : x0, nsize = xMajor ? h : w, sn = xMajor ? sy : sx;
    for (long long j = jlo; j <= jhi; ++j) {
        const long long n = n0 + sn * m;
        if (n >= 0 && n < nsize) {
            const long long x = xMajor ? m0 + sm * j : n;
            const long long y = xMajor ? n : m0 + sm * j;
            reinterpret_cast<QRgb*>(bits_ + y * bpl_)[x] = color_;
        } else if ((sn > 0) == (n >= nsize)) {
            break; // left the image for good
        }
        r += 2 * minor;
        if (r >= 2 * major) {
            r -= 2 * major;
            ++m;
        }
    }
}

std::optional<TLineRaster> TCanvas::LineRaster()
{
    if (painter_)
        Touched(this);
    if (!painter_ || Pen.Style != psSolid || Pen.Width > 1 || Pen.Mode != pmCopy
        || device_->devType() != QInternal::Image || painter_->hasClipping()
        || !painter_->deviceTransform().isIdentity())
        return std::nullopt;
    auto* image = static_cast<QImage*>(device_);
    const QImage::Format f = image->format();
    // A picture shared with a copy would part from the painter's at the
    // first write.
    if ((f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
        || !image->isDetached())
        return std::nullopt;
    const TColor c = Pen.Color;
    return TLineRaster(*image, qRgb(ColorRed(c), ColorGreen(c), ColorBlue(c)));
}

void TCanvas::DrawLines(const QLine* Lines, int Count)
{
    if (Count <= 0 || !painter_)
        return;
    // Set straight into the image, these strokes need nothing of the
    // painter's pen and brush: they are left to the next drawing that
    // does (a pen allocates, and the colour changes from line to line).
    if (const std::optional<TLineRaster> raster = LineRaster()) {
        for (int i = 0; i < Count; ++i)
            raster->Line(Lines[i].x1(), Lines[i].y1(), Lines[i].x2(), Lines[i].y2());
        return;
    }
    QPainter* p = Ready();
    if (printer_ && Count > 1 && Pen.Style == psSolid && Pen.Width > 1) {
        // A PDF engine writes every stroke as a path of its own. Strokes
        // that go on where the one before ended are one path here: with
        // round caps and joins the ink is the same, and the page much
        // smaller. A stroke of no length stays a stroke of its own (its cap
        // is a dot).
        QPainterPath path;
        for (int i = 0; i < Count; ++i) {
            const QLine& l = Lines[i];
            if (l.p1() == l.p2()) {
                if (!path.isEmpty()) {
                    p->strokePath(path, p->pen());
                    path.clear();
                }
                p->drawLines(&l, 1);
                continue;
            }
            if (path.isEmpty() || Lines[i - 1].p2() != l.p1())
                path.moveTo(l.p1());
            path.lineTo(l.p2());
        }
        if (!path.isEmpty())
            p->strokePath(path, p->pen());
        return;
    }
    p->drawLines(Lines, Count);
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2)
{
    QPainter* p = Ready();
    if (!p)
        return;
    const int l = std::min(X1, X2), r = std::max(X1, X2);
    const int t = std::min(Y1, Y2), b = std::max(Y1, Y2);
    if (r - l < 1 || b - t < 1)
        return;
    // Covers columns l..r-1 and rows t..b-1.
    if (p->pen().style() == Qt::NoPen) {
        p->fillRect(QRect(l, t, r - l, b - t), p->brush());
        return;
    }
    if (r - l == 1 || b - t == 1) {
        p->fillRect(QRect(l, t, r - l, b - t), p->pen().color());
        return;
    }
    p->drawRect(QRect(l, t, r - l - 1, b - t - 1));
}

void TCanvas::FillRect(const TRect& R)
{
    QPainter* p = Ready();
    if (!p)
        return;
    const int l = std::min(R.Left, R.Right), r = std::max(R.Left, R.Right);
    const int t = std::min(R.Top, R.Bottom), b = std::max(R.Top, R.Bottom);
    if (r > l && b > t)
        p->fillRect(QRect(l, t, r - l, b - t), p->brush());
}

void TCanvas::FillSolid(const TRect& R, TColor Color)
{
    QPainter* p = Ready();
    if (!p)
        return;
    const int l = std::min(R.Left, R.Right), r = std::max(R.Left, R.Right);
    const int t = std::min(R.Top, R.Bottom), b = std::max(R.Top, R.Bottom);
    if (r <= l || b <= t)
        return;
    p->save();
    p->setCompositionMode(QPainter::CompositionMode_Source);
    p->fillRect(QRect(l, t, r - l, b - t), ToQColor(Color));
    p->restore();
}

const QFontMetrics& TCanvas::Metrics(const TFont& F)
{
    if (!metrics_ || !metricsFont_ || !(*metricsFont_ == F)) {
        metricsFont_ = F;
        qfont_ = MapFont(F.ToQFont(), printer_);
        metrics_.emplace(qfont_, device_);
    }
    return *metrics_;
}

const TCanvas::LogFontEntry& TCanvas::Metrics(const TLogFont& Turned)
{
    // The font does not depend on its turn: texts turned every way share
    // one entry.
    for (const LogFontEntry& e : logFonts_) {
        if (SameFont(e.Key, Turned))
            return e;
    }
    TLogFont F = Turned;
    F.Escapement = 0;
    QFont f(F.FaceName);
    f.setBold(F.Weight >= 600);
    f.setItalic(F.Italic);
    f.setUnderline(F.Underline);
    f.setStrikeOut(F.StrikeOut);
    f = MapFont(f, printer_);
    // A negative height is the character height, a positive one the whole
    // cell (ascent and descent), which is scaled to fit.
    const long long h = F.Height < 0 ? -(long long)F.Height : (long long)F.Height;
    const int px = int(std::clamp<long long>(h, 1, 1000000));
    f.setPixelSize(px);
    if (F.Height > 0) {
        const QFontMetrics fm(f, device_);
        if (fm.height() > 0 && fm.height() != px)
            f.setPixelSize(std::max(1, int(std::lround(double(px) * px / fm.height()))));
    }
    LogFontEntry entry{F, f, QFontMetrics(f, device_)};
    constexpr std::size_t Kept = 16;
    if (logFonts_.size() < Kept) {
        logFonts_.push_back(std::move(entry));
        return logFonts_.back();
    }
    LogFontEntry& slot = logFonts_[nextLogFont_];
    nextLogFont_ = (nextLogFont_ + 1) % Kept;
    slot.Key = entry.Key;
    slot.Font = entry.Font;
    slot.Metrics = entry.Metrics;
    return slot;
}

QSize TCanvas::TextExtent(const QString& Text)
{
    const QFontMetrics& fm = Metrics(Font);
    return QSize(fm.horizontalAdvance(Text), fm.height());
}

QSize TCanvas::TextExtent(const TLogFont& LogFont, const QString& Text)
{
    const QFontMetrics& fm = Metrics(LogFont).Metrics;
    if (!keepShaped_)
        return QSize(fm.horizontalAdvance(Text), fm.height());
    bool dropped = false;
    ShapedFont* entry = FontEntry(shaped_, LogFont, shapedTexts_, dropped);
    if (dropped)
        DropHandles();
    auto found = entry->Widths.constFind(Text);
    if (found == entry->Widths.cend()) {
        MakeRoom();
        ++shapedTexts_;
        ++entry->Units;
        found = entry->Widths.insert(Text, fm.horizontalAdvance(Text));
    }
    return QSize(*found, fm.height());
}

void TCanvas::KeepShapedText(bool On)
{
    keepShaped_ = On;
    shaped_.clear();
    shapedTexts_ = 0;
    rendered_.reset();
    DropHandles();
}

// Larger glyphs are drawn as outlines by another route of the painter.
constexpr int LargestCachedPixels = 64;

namespace {

// A text laid out on one line as the painter's text drawing lays it out:
// its glyphs, their positions from the left end of the baseline, the font
// they come from and its advance.
struct LaidOut {
    QList<quint32> Glyphs;
    QList<QPointF> Positions;
    QRawFont Raw;
    qreal Advance = 0;
};

// False when the painter must lay the text out itself: controls, format
// characters and separators are laid out differently by a text layout and
// the painter's text drawing, and a text that falls back on other fonts is
// more than one run.
bool LayOut(const QString& Text, const QFont& Font, QPaintDevice* Device, Qt::LayoutDirection Direction, LaidOut& Out)
{
    for (const QChar c : Text) {
        const QChar::Category k = c.category();
        if (k == QChar::Other_Control || k == QChar::Other_Format || k == QChar::Separator_Line
            || k == QChar::Separator_Paragraph || c == QChar::ObjectReplacementCharacter)
            return false;
    }
    QTextLayout layout(Text, Font, Device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Direction);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return false;
    }
    line.setLineWidth(1e6);
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1 || layout.lineCount() != 1)
        return false;
    const QGlyphRun& run = runs.front();
    Out.Glyphs = run.glyphIndexes();
    Out.Positions = run.positions();
    if (Out.Glyphs.isEmpty() || Out.Glyphs.size() != Out.Positions.size())
        return false;
    Out.Raw = run.rawFont();
    Out.Advance = line.horizontalAdvance();
    const QPointF origin(line.x(), line.y() + line.ascent());
    for (QPointF& at : Out.Positions)
        at -= origin;
    return true;
}

// A text of QuickFont's characters placed from what the font keeps of
// them, as Full (the text layout) places them, into Out (room for
// QuickFont::Longest), with the text's advance; false when the text or one
// of its pairs is not of them. Every place is on the painter's grid of
// 1/64 pixel.
template <class LayOutFn>
bool QuickPlaces(QuickFont& Quick, const QRawFont& Raw, const QString& Text, LayOutFn&& Full,
                 QuickFont::Placed* Out, qreal& Advance)
{
    if (!Raw.isValid() || Text.isEmpty() || Text.size() > QuickFont::Longest)
        return false;
    for (const QChar c : Text) {
        if (c.unicode() < QuickFont::First || c.unicode() >= QuickFont::First + QuickFont::Count)
            return false;
    }
    const auto single = [&](int i) -> const QuickFont::Single* {
        QuickFont::Single& s = Quick.Singles[std::size_t(i)];
        if (s.State == 0) {
            LaidOut one;
            s.State = 2;
            if (Full(QString(QChar(char16_t(i + QuickFont::First))), one) && one.Glyphs.size() == 1 && one.Raw == Raw
                && one.Positions[0] == QPointF(0, 0) && one.Advance * 64 == std::floor(one.Advance * 64)
                && std::fabs(one.Advance) < 1e4) {
                s.State = 1;
                s.Glyph = one.Glyphs[0];
                s.Advance = one.Advance;
            }
        }
        return s.State == 1 ? &s : nullptr;
    };
    if (Quick.Pairs.empty())
        Quick.Pairs.assign(std::size_t(QuickFont::Count) * QuickFont::Count, 0);
    qreal x = 0;
    for (qsizetype k = 0; k < Text.size(); ++k) {
        const int i = Text[k].unicode() - QuickFont::First;
        const QuickFont::Single* s = single(i);
        if (!s)
            return false;
        if (k > 0) {
            const int h = Text[k - 1].unicode() - QuickFont::First;
            const std::uint32_t key = std::uint32_t(h * QuickFont::Count + i);
            std::uint8_t& pair = Quick.Pairs[key];
            if (pair == 0) {
                const QuickFont::Single& a = Quick.Singles[std::size_t(h)];
                LaidOut two;
                pair = 2;
                // The same glyphs, the second moved along the baseline
                // alone, its advance its own.
                if (Full(Text.mid(k - 1, 2), two) && two.Glyphs.size() == 2 && two.Raw == Raw
                    && two.Glyphs[0] == a.Glyph && two.Glyphs[1] == s->Glyph && two.Positions[0] == QPointF(0, 0)
                    && two.Positions[1].y() == 0 && two.Advance == two.Positions[1].x() + s->Advance) {
                    const qreal kern = two.Positions[1].x() - a.Advance;
                    if (kern == 0) {
                        pair = 1;
                    } else if (kern * 64 == std::floor(kern * 64) && std::fabs(kern) < 1e4) {
                        if (Quick.PairByPair < 0)
                            Quick.PairByPair = KernsPairByPair(Raw.fontTable("GPOS"));
                        if (Quick.PairByPair == 1) {
                            pair = 3;
                            Quick.Kerns.insert(key, kern);
                        }
                    }
                }
            }
            if (pair == 2)
                return false;
            if (pair == 3)
                x += Quick.Kerns.value(key);
        }
        Out[k] = {i, x};
        x += s->Advance;
    }
    Advance = x;
    return true;
}

// The same as a laid out text.
template <class LayOutFn>
bool QuickLayOut(QuickFont& Quick, const QRawFont& Raw, const QString& Text, LayOutFn&& Full, LaidOut& Out)
{
    std::array<QuickFont::Placed, QuickFont::Longest> placed;
    if (!QuickPlaces(Quick, Raw, Text, Full, placed.data(), Out.Advance))
        return false;
    Out.Glyphs.clear();
    Out.Positions.clear();
    Out.Glyphs.reserve(Text.size());
    Out.Positions.reserve(Text.size());
    for (qsizetype k = 0; k < Text.size(); ++k) {
        Out.Glyphs.push_back(Quick.Singles[std::size_t(placed[std::size_t(k)].Index)].Glyph);
        Out.Positions.push_back(QPointF(placed[std::size_t(k)].X, 0));
    }
    Out.Raw = Raw;
    return true;
}

// Where a turned text's glyph at Position (from the left end of its
// baseline) has its origin: the font engine renders a turned glyph with
// its origin on a whole pixel (the column below, the nearest row), from
// the text's anchor.
QPointF TurnedOrigin(const QTransform& Turn, QPointF Position, int Ascent)
{
    const QPointF at = Turn.map(Position + QPointF(0, Ascent));
    return QPointF(std::floor(at.x()), std::floor(at.y() + 0.5));
}

// A glyph's outline from Kept, made there the first time.
const TGlyphOutline& KeptOutline(QHash<quint32, TGlyphOutline>& Kept, const QRawFont& Raw, quint32 Glyph)
{
    auto found = Kept.constFind(Glyph);
    if (found == Kept.cend())
        found = Kept.insert(Glyph, TGlyphOutline(Raw.pathForGlyph(Glyph)));
    return *found;
}

// Sets a text turned about its anchor (whole pixels): its cell in Cell's
// colour when there is one, then its glyphs' outlines in Ink, each from
// its TurnedOrigin, which keeps the glyphs where the engine's own turned
// rendering put them. The painter's world transform is taken as the
// surface's. On a raster surface moved by whole pixels the glyphs are the
// pixels TGlyphOutline finds, as the kept turned glyphs are; elsewhere
// (scaled, or not pixels) the painter fills their outlines.
void TurnedGlyphs(QPainter& P, QPoint Anchor, int Escapement, int Ascent, QSize CellSize, const QRawFont& Raw,
                  const quint32* Glyphs, const QPointF* Positions, std::size_t Count,
                  QHash<quint32, TGlyphOutline>* Kept, const QColor* Cell, const QColor& Ink)
{
    const QTransform surface = P.worldTransform();
    QTransform turn;
    turn.rotate(-Escapement / 10.0);
    if (Cell) {
        P.setWorldTransform(turn * QTransform::fromTranslate(Anchor.x(), Anchor.y()) * surface);
        P.fillRect(QRect(QPoint(0, 0), CellSize), *Cell);
    }
    const bool smooth = P.testRenderHint(QPainter::Antialiasing);
    P.setRenderHint(QPainter::Antialiasing, false);
    const bool pixels = P.paintEngine() && P.paintEngine()->type() == QPaintEngine::Raster
                     && surface.type() <= QTransform::TxTranslate && surface.dx() == std::floor(surface.dx())
                     && surface.dy() == std::floor(surface.dy());
    QHash<quint32, TGlyphOutline> once;
    thread_local std::vector<TGlyphOutline::Span> spans;
    for (std::size_t i = 0; i < Count; ++i) {
        const QPointF at = QPointF(Anchor) + TurnedOrigin(turn, Positions[i], Ascent);
        const QTransform placed = turn * QTransform::fromTranslate(at.x(), at.y());
        if (pixels) {
            const TGlyphOutline& outline = KeptOutline(Kept ? *Kept : once, Raw, Glyphs[i]);
            spans.clear();
            if (outline.Spans(placed, 1 << 24, spans)) {
                P.setWorldTransform(surface);
                for (const TGlyphOutline::Span& r : spans)
                    P.fillRect(QRect(r.X0, r.Y, r.X1 - r.X0, 1), Ink);
                continue;
            }
        }
        P.setWorldTransform(placed * surface);
        P.fillPath(Raw.pathForGlyph(Glyphs[i]), Ink);
    }
    P.setRenderHint(QPainter::Antialiasing, smooth);
    P.setWorldTransform(surface);
}

} // namespace

TCanvas::ShapedText* TCanvas::Shaped(const TLogFont& F, const QFont& Font, const QString& Text)
{
    if (F.Escapement != 0 || Font.pixelSize() > LargestCachedPixels)
        return nullptr;
    return Shape(F, Font, Text);
}

TCanvas::ShapedText* TCanvas::Shape(const TLogFont& F, const QFont& Font, const QString& Text)
{
    if (!keepShaped_ || F.Underline || F.StrikeOut)
        return nullptr;
    bool dropped = false;
    ShapedFont* font = FontEntry(shaped_, F, shapedTexts_, dropped);
    if (dropped)
        DropHandles();
    const auto found = font->Texts.constFind(Text);
    if (found != font->Texts.cend()) {
        ShapedText& kept = font->Entries[*found];
        return kept.Count ? &kept : nullptr;
    }
    MakeRoom();
    ++shapedTexts_;
    ++font->Units;
    font->Texts.insert(Text, std::uint32_t(font->Entries.size()));
    ShapedText& entry = font->Entries.emplace_back(); // Count 0: drawn by the painter
    entry.In = font;
    entry.Key = Text;
    LaidOut laid;
    const Qt::LayoutDirection direction = painter_->layoutDirection();
    const auto full = [&](const QString& T, LaidOut& Out) { return LayOut(T, Font, device_, direction, Out); };
    // ASCII has no letter written from the right: laid out from the left
    // unless the painter asks otherwise.
    if (!(direction != Qt::RightToLeft && QuickLayOut(font->Quick, font->Raw, Text, full, laid)) && !full(Text, laid))
        return nullptr;
    // The font's metrics are the same for all its texts: read with the
    // first. A text of no spaces is as wide as its line; one with spaces
    // is measured as the metrics measure it (trailing spaces are not part
    // of a line's advance).
    bool spaced = false;
    for (const QChar c : Text)
        spaced = spaced || c.isSpace();
    std::optional<QFontMetrics> metrics;
    if (font->PixelSize != Font.pixelSize() || font->Height == 0 || spaced) {
        metrics.emplace(Font, device_);
        font->PixelSize = Font.pixelSize();
        font->Ascent = metrics->ascent();
        font->Height = metrics->height();
    }
    if (!font->Raw.isValid())
        font->Raw = laid.Raw;
    else if (!(font->Raw == laid.Raw))
        return nullptr;
    entry.First = std::uint32_t(font->Glyphs.size());
    entry.Count = std::uint32_t(laid.Glyphs.size());
    entry.Width = spaced ? metrics->horizontalAdvance(Text) : qRound(laid.Advance);
    entry.OnGrid = true;
    for (qsizetype i = 0; i < laid.Glyphs.size(); ++i) {
        font->Glyphs.push_back(laid.Glyphs[i]);
        const QPointF at = laid.Positions[i];
        font->Positions.push_back(at);
        font->Placed.push_back({int(std::clamp(std::floor(at.x()), -1e6, 1e6)),
                                int(std::clamp(std::floor(at.y()), -1e6, 1e6)), NoInk});
        for (const qreal v : {at.x(), at.y()})
            entry.OnGrid = entry.OnGrid && std::fabs(v) < 1e6 && v * 64 == std::floor(v * 64);
    }
    return &entry;
}

void TCanvas::DropRenderedWhenFull()
{
    if (rendered_->Runs < KeptRuns)
        return;
    rendered_->Clear();
    DropHandles();
}

void TCanvas::MakeRoom()
{
    if (shapedTexts_ < KeptUnits)
        return;
    for (const auto& f : shaped_)
        f->Clear();
    shapedTexts_ = 0;
    DropHandles();
}

bool TCanvas::QuickText(const TLogFont& F, const LogFontEntry& Font, const QString& Text, int X, int Y)
{
    if (!keepShaped_ || printer_ || F.Underline || F.StrikeOut || Text.size() > QuickFont::Longest
        || Font.Font.pixelSize() > LargestCachedPixels || !DirectSurface() || painter_->opacity() != 1
        || painter_->layoutDirection() == Qt::RightToLeft)
        return false;
    // Unturned, the text is drawn as the painter draws glyphs, which
    // follows the pen's mode; turned, as TurnedGlyphs sets it.
    if (F.Escapement == 0 && painter_->compositionMode() != QPainter::CompositionMode_SourceOver
        && Ready()->compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    MakeRoom();
    bool dropped = false;
    ShapedFont& in = *FontEntry(shaped_, F, shapedTexts_, dropped);
    if (dropped)
        DropHandles();
    // The font's glyphs and metrics come with its first shaped text.
    if (!in.Raw.isValid() || in.Height <= 0 || in.Height >= (1 << 12) || in.PixelSize != Font.Font.pixelSize())
        return false;
    const Qt::LayoutDirection direction = painter_->layoutDirection();
    const auto full = [&](const QString& T, LaidOut& Out) { return LayOut(T, Font.Font, device_, direction, Out); };
    std::array<QuickFont::Placed, QuickFont::Longest> placed;
    qreal advance = 0;
    if (!QuickPlaces(in.Quick, in.Raw, Text, full, placed.data(), advance))
        return false;
    const std::size_t count = std::size_t(Text.size());
    const int width = qRound(advance);
    QImage& image = *static_cast<QImage*>(device_);
    uchar* const bits = image.bits();
    const qsizetype bpl = image.bytesPerLine();
    const int w = width_, h = height_;
    const QRgb ink = 0xFF000000u | ToQColor(this->Font.Color).rgb();
    const QRgb cellColour = 0xFF000000u | ToQColor(Brush.Color).rgb();
    const bool solid = Brush.Style == bsSolid;
    if (F.Escapement == 0) {
        // Each character's ink at its fraction of a pixel, found once.
        if (in.Quick.InkAt.empty())
            in.Quick.InkAt.assign(std::size_t(QuickFont::Count) * 64, NoInk);
        std::array<std::int32_t, QuickFont::Longest> inks;
        for (std::size_t k = 0; k < count; ++k) {
            const QuickFont::Placed& c = placed[k];
            const int fx = int((c.X - std::floor(c.X)) * 64);
            std::int32_t& index = in.Quick.InkAt[std::size_t(c.Index) * 64 + std::size_t(fx)];
            if (index == NoInk)
                index = InkOf(in, in.Quick.Singles[std::size_t(c.Index)].Glyph, fx, 0);
            if (index < 0)
                return false;
            inks[k] = index;
        }
        if (solid)
            FillCell(bits, bpl, w, h, X, Y, width, in.Height, cellColour);
        const GlyphInk::Run* const runs = in.InkRuns.data();
        const long long oy = (long long)Y + in.Ascent;
        for (std::size_t k = 0; k < count; ++k) {
            const GlyphInk& g = in.Inks[std::size_t(inks[k])];
            const long long ox = X + (long long)std::floor(placed[k].X);
            SetRuns(bits, bpl, w, h, ox, oy, runs + g.First, runs + g.First + g.Count, ink, g.Within(ox, oy, w, h));
        }
        return true;
    }
    // Turned: the cell's runs and each glyph's turned ink from its origin,
    // all found before any is set.
    if (width <= 0 || width >= (1 << 20))
        return false;
    if (!rendered_)
        rendered_ = std::make_unique<RenderedTexts>();
    RenderedTexts& kept = *rendered_;
    DropRenderedWhenFull();
    QTransform turn;
    turn.rotate(-F.Escapement / 10.0);
    std::uint32_t cellFirst = 0, cellCount = 0;
    if (solid && !TurnedCell(F.Escapement, turn, width, in.Height, cellFirst, cellCount))
        return false;
    std::uint32_t table = 0;
    if (const auto found = in.QuickTurns.constFind(F.Escapement); found != in.QuickTurns.cend()) {
        table = *found;
    } else {
        table = std::uint32_t(in.QuickTurnTables.size());
        in.QuickTurns.insert(F.Escapement, table);
        in.QuickTurnTables.resize(in.QuickTurnTables.size() + std::size_t(QuickFont::Count), NoInk);
        // What the table takes, in the units of what is kept.
        constexpr std::size_t units = QuickFont::Count * sizeof(std::int32_t) / 100;
        shapedTexts_ += units;
        in.Units += units;
    }
    std::array<std::int32_t, QuickFont::Longest> inks;
    std::array<QPoint, QuickFont::Longest> origins;
    std::int32_t* const turned = in.QuickTurnTables.data() + table;
    for (std::size_t k = 0; k < count; ++k) {
        std::int32_t& index = turned[std::size_t(placed[k].Index)];
        if (index == NoInk) {
            index = TurnedInk(in, F.Escapement, in.Quick.Singles[std::size_t(placed[k].Index)].Glyph);
            if (index >= 0 && in.TurnedList[std::size_t(index)].Count == 0)
                index = EmptyInk;
        }
        if (index < 0 && index != EmptyInk)
            return false;
        inks[k] = index;
        const QPointF origin = TurnedOrigin(turn, QPointF(placed[k].X, 0), in.Ascent);
        if (std::fabs(origin.x()) > 16384 || std::fabs(origin.y()) > 16384)
            return false;
        origins[k] = QPoint(int(origin.x()), int(origin.y()));
    }
    if (solid) {
        const TextPixels::Run* const cell = kept.CellPool.data() + cellFirst;
        SetRuns(bits, bpl, w, h, X, Y, cell, cell + cellCount, cellColour, false);
    }
    const GlyphInk::Run* const runs = in.TurnedRuns.data();
    for (std::size_t k = 0; k < count; ++k) {
        if (inks[k] == EmptyInk)
            continue;
        const GlyphInk& g = in.TurnedList[std::size_t(inks[k])];
        const long long ox = (long long)X + origins[k].x(), oy = (long long)Y + origins[k].y();
        SetRuns(bits, bpl, w, h, ox, oy, runs + g.First, runs + g.First + g.Count, ink, g.Within(ox, oy, w, h));
    }
    return true;
}

bool TCanvas::TurnedText(QPainter& P, QPoint Anchor, const TLogFont& F, const LogFontEntry& Font,
                         const QString& Text, const QColor* Cell, const QColor& Ink)
{
    if (printer_ || F.Escapement == 0 || F.Underline || F.StrikeOut)
        return false;
    const QFontMetrics& fm = Font.Metrics;
    if (keepShaped_) {
        ShapedText* shaped = Shape(F, Font.Font, Text);
        if (!shaped)
            return false;
        ShapedFont& in = *shaped->In;
        TurnedGlyphs(P, Anchor, F.Escapement, fm.ascent(), QSize(shaped->Width, fm.height()), in.Raw,
                     in.Glyphs.data() + shaped->First, in.Positions.data() + shaped->First, shaped->Count,
                     &in.GlyphOutlines, Cell, Ink);
        return true;
    }
    LaidOut laid;
    if (!LayOut(Text, Font.Font, device_, painter_->layoutDirection(), laid))
        return false;
    TurnedGlyphs(P, Anchor, F.Escapement, fm.ascent(), QSize(fm.horizontalAdvance(Text), fm.height()), laid.Raw,
                 laid.Glyphs.constData(), laid.Positions.constData(), std::size_t(laid.Glyphs.size()), nullptr, Cell,
                 Ink);
    return true;
}

void TCanvas::TextOut(const TLogFont& LogFont, int X, int Y, const QString& Text, TTextHandle* Handle)
{
    // The pen and brush go to the painter only if it draws the text: most
    // texts are set straight into the image, and the pen's colour changes
    // from object to object.
    QPainter* p = painter_.get();
    if (!p || Text.isEmpty())
        return;
    Touched(this);
    const bool shapeable = Pen.Mode == pmCopy && p->deviceTransform().isIdentity();
    if (Handle && Handle->Kept && Handle->Generation == generation_) {
        // What the normal course below would find, taken straight from
        // the handle when it is the same text at the same place.
        if (Handle->Shaped) {
            auto& kept = *static_cast<ShapedText*>(const_cast<void*>(Handle->Kept));
            if (shapeable && LogFont.Escapement == 0 && SameFont(kept.In->Key, LogFont) && SameText(kept.Key, Text)) {
                DrawShaped(kept, LogFont, X, Y);
                return;
            }
        } else {
            const auto& kept = *static_cast<const TextPixels*>(Handle->Kept);
            const RenderedProbe probe{LogFont, Text, kept.AnyAnchor ? 0 : X, kept.AnyAnchor ? 0 : Y};
            if (SameRendered(*kept.Key, probe) && RenderedUsable()) {
                if (kept.Kept)
                    SetPixels(kept, X, Y);
                else
                    PainterText(LogFont, X, Y, Text);
                return;
            }
        }
    }
    const LogFontEntry& font = Metrics(LogFont);
    // Texts of the quick characters keep nothing of their own: a map's
    // labels are nearly all new at its first drawing, which then costs
    // what every redraw does.
    if ((shapeable || LogFont.Escapement != 0) && QuickText(LogFont, font, Text, X, Y))
        return;
    if (ShapedText* shaped = shapeable ? Shaped(LogFont, font.Font, Text) : nullptr) {
        if (Handle)
            *Handle = TTextHandle{shaped, generation_, true};
        DrawShaped(*shaped, LogFont, X, Y);
        return;
    }
    // A turned text is set from its pixels around its anchor even when
    // nothing is kept: it is then the same text at every anchor, kept or
    // not.
    if (LogFont.Escapement != 0 && DirectSurface()) {
        const TextPixels* kept = Turned(LogFont, font, Text);
        if (kept) {
            if (Handle && keepShaped_)
                *Handle = TTextHandle{kept, generation_, false};
            SetPixels(*kept, X, Y);
        }
        if (!keepShaped_)
            rendered_->Clear();
        if (kept)
            return;
    }
    if (RenderedUsable()) {
        if (const TextPixels* kept = Rendered(LogFont, font, Text, X, Y)) {
            // Shaping was asked and said no for good (until what is kept
            // goes), or the font is never shaped.
            const bool neverShaped = LogFont.Escapement != 0 || LogFont.Underline || LogFont.StrikeOut
                                  || font.Font.pixelSize() > LargestCachedPixels;
            if (Handle && (shapeable || neverShaped))
                *Handle = TTextHandle{kept, generation_, false};
            if (kept->Kept) {
                SetPixels(*kept, X, Y);
                return;
            }
        }
    }
    PainterText(LogFont, X, Y, Text);
}

void TCanvas::DrawShaped(ShapedText& Text, const TLogFont& LogFont, int X, int Y)
{
    ShapedFont& in = *Text.In;
    if (Text.OnGrid && DrawInk(in, Text, X, Y))
        return;
    // The painter's text drawing without its shaping, its saving of the
    // state and its font: the glyphs go where it puts them.
    QPainter* p = Ready();
    const QFontMetrics& fm = Metrics(LogFont).Metrics;
    if (Brush.Style == bsSolid)
        p->fillRect(QRect(X, Y, Text.Width, fm.height()), ToQColor(Brush.Color));
    const QPen pen = p->pen();
    p->setPen(ToQColor(Font.Color));
    QGlyphRun run;
    run.setRawFont(in.Raw);
    run.setRawData(in.Glyphs.data() + Text.First, in.Positions.data() + Text.First, int(Text.Count));
    p->drawGlyphRun(QPointF(X, Y + fm.ascent()), run);
    p->setPen(pen);
}

void TCanvas::SetPixels(const TextPixels& Kept, int X, int Y)
{
    QImage& image = *static_cast<QImage*>(device_);
    const QRgb ink = 0xFF000000u | ToQColor(Font.Color).rgb();
    const QRgb cell = 0xFF000000u | ToQColor(Brush.Color).rgb();
    uchar* const bits = image.bits();
    const qsizetype bpl = image.bytesPerLine();
    const TextPixels::Run* const runs = rendered_->Pool.data();
    // Texts kept for one anchor were read within the surface; those kept
    // for every anchor are cut to it where they reach past it.
    const bool inside = Kept.Within(X, Y, width_, height_);
    if (Brush.Style == bsSolid)
        SetRuns(bits, bpl, width_, height_, X, Y, runs + Kept.First, runs + Kept.FirstInk, cell, inside);
    SetRuns(bits, bpl, width_, height_, X, Y, runs + Kept.FirstInk, runs + Kept.End, ink, inside);
}

void TCanvas::PainterText(const TLogFont& LogFont, int X, int Y, const QString& Text)
{
    QPainter* p = Ready();
    const LogFontEntry& font = Metrics(LogFont);
    const QFontMetrics& fm = font.Metrics;
    p->save();
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QColor cell = ToQColor(Brush.Color);
    if (TurnedText(*p, QPoint(X, Y), LogFont, font, Text, Brush.Style == bsSolid ? &cell : nullptr,
                   ToQColor(Font.Color))) {
        p->restore();
        return;
    }
    p->setFont(font.Font);
    p->translate(X, Y);
    if (LogFont.Escapement != 0)
        p->rotate(-LogFont.Escapement / 10.0);
    if (Brush.Style == bsSolid)
        p->fillRect(QRect(0, 0, fm.horizontalAdvance(Text), fm.height()), ToQColor(Brush.Color));
    p->setPen(ToQColor(Font.Color));
    p->drawText(0, fm.ascent(), Text);
    p->restore();
}

bool TCanvas::Ink(ShapedFont& In, std::uint32_t Pooled)
{
    std::int32_t& index = In.Placed[Pooled].Ink;
    if (index == NoInk) {
        const QPointF at = In.Positions[Pooled];
        index = InkOf(In, In.Glyphs[Pooled], int(std::lround((at.x() - std::floor(at.x())) * 64)),
                      int(std::lround((at.y() - std::floor(at.y())) * 64)));
    }
    return index >= 0;
}

std::int32_t TCanvas::InkOf(ShapedFont& In, quint32 Glyph, int Fx, int Fy)
{
    const quint64 key = (quint64(Glyph) << 12) | quint64(Fx << 6) | quint64(Fy);
    if (const auto found = In.InkIndex.constFind(key); found != In.InkIndex.cend())
        return *found;
    GlyphInk ink;
    const std::int32_t index = KeepInk(In, Glyph, Fx, Fy, ink) ? std::int32_t(In.Inks.size()) : NoKeptInk;
    if (index >= 0) {
        In.Inks.push_back(ink);
        ++shapedTexts_;
        ++In.Units;
    }
    In.InkIndex.insert(key, index);
    return index;
}

bool TCanvas::KeepInk(ShapedFont& In, quint32 Glyph, int Fx, int Fy, GlyphInk& Out)
{
    Out.First = std::uint32_t(In.InkRuns.size());
    if (KeepInkRuns(In, Glyph, Fx, Fy)) {
        Out.Count = std::uint32_t(In.InkRuns.size()) - Out.First;
        Out.SpanRuns(In.InkRuns.data() + Out.First, In.InkRuns.data() + In.InkRuns.size());
        return true;
    }
    In.InkRuns.resize(Out.First);
    return false;
}

namespace {

// The colours a scratch surface is cleared to and a text's cell and ink
// are set in there, told apart when it is read back.
constexpr QRgb Untouched = 0xFF000000u, CellColour = 0xFF0000FFu, InkColour = 0xFF00FF00u;

// The runs of pixels in Colour within the top left Size of Scratch, from
// Anchor, appended to Out; false when another colour was set or the
// pixels reach the edge (they may go on beyond it). Most rows stay
// untouched, and so does the first: a row the same as the first is passed
// over whole.
template <class Runs>
bool ScanRuns(const QImage& Scratch, QSize Size, QPoint Anchor, QRgb Colour, Runs& Out)
{
    const int w = Size.width(), h = Size.height();
    const uchar* const firstRow = Scratch.constScanLine(0);
    const std::size_t rowBytes = std::size_t(w) * sizeof(QRgb);
    for (int y = 0; y < h; ++y) {
        if (y > 0 && std::memcmp(Scratch.constScanLine(y), firstRow, rowBytes) == 0)
            continue;
        const auto* row = reinterpret_cast<const QRgb*>(Scratch.constScanLine(y));
        for (int x = 0; x < w;) {
            const QRgb v = row[x] | 0xFF000000u;
            if (v == Untouched) {
                ++x;
                continue;
            }
            if (v != Colour || y == 0 || y == h - 1 || x == 0)
                return false;
            int end = x + 1;
            while (end < w && (row[end] | 0xFF000000u) == Colour)
                ++end;
            const int dy = y - Anchor.y(), dx = x - Anchor.x();
            if (end == w || end - x > 0xFFFF || dy < INT16_MIN || dy > INT16_MAX || dx < INT16_MIN || dx > INT16_MAX)
                return false;
            typename Runs::value_type run{};
            run.Dy = std::int16_t(dy);
            run.Dx = std::int16_t(dx);
            run.Length = std::uint16_t(end - x);
            Out.push_back(run);
            x = end;
        }
    }
    return true;
}

// Scratch, grown where it is smaller than Size or of another format than
// Target, with its top left Size cleared to Untouched.
QImage& ClearedScratch(QImage& Scratch, QSize Size, const QImage& Target)
{
    if (Scratch.width() < Size.width() || Scratch.height() < Size.height() || Scratch.format() != Target.format())
        Scratch = QImage(std::max(Size.width(), Scratch.width()), std::max(Size.height(), Scratch.height()),
                         Target.format());
    for (int y = 0; y < Size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(Scratch.scanLine(y));
        std::fill(row, row + Size.width(), Untouched);
    }
    return Scratch;
}

} // namespace

bool TCanvas::KeepInkRuns(ShapedFont& In, quint32 Glyph, int Fx, int Fy)
{
    const QImage& target = *static_cast<QImage*>(device_);
    // Room for a glyph and its overhangs around the anchor; ink reaching
    // the border is not kept.
    const int px = std::clamp(In.PixelSize, 1, LargestCachedPixels);
    const int Side = 6 * px + 8, AnchorX = 2 * px + 4, AnchorY = 3 * px + 4;
    QImage& scratch = In.InkScratch;
    if (scratch.width() != Side || scratch.format() != target.format())
        scratch = QImage(Side, Side, target.format());
    scratch.setDotsPerMeterX(target.dotsPerMeterX());
    scratch.setDotsPerMeterY(target.dotsPerMeterY());
    scratch.fill(Untouched);
    {
        QPainter p(&scratch);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setLayoutDirection(painter_->layoutDirection());
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setPen(QColor::fromRgb(InkColour));
        const quint32 glyph = Glyph;
        const QPointF at(Fx / 64.0, Fy / 64.0);
        QGlyphRun run;
        run.setRawFont(In.Raw);
        run.setRawData(&glyph, &at, 1);
        p.drawGlyphRun(QPointF(AnchorX, AnchorY), run);
    }
    return ScanRuns(scratch, QSize(Side, Side), QPoint(AnchorX, AnchorY), InkColour, In.InkRuns);
}

bool TCanvas::PlaceInk(ShapedFont& In, ShapedText& Text)
{
    Text.Ink = ShapedText::InkByPainter;
    // Kept first: keeping one may move those kept before.
    for (std::uint32_t i = 0; i < Text.Count; ++i) {
        if (!Ink(In, Text.First + i))
            return false;
    }
    // The glyphs' boxes where the text places them; a glyph without ink
    // adds nothing.
    long long l = LLONG_MAX, t = LLONG_MAX, r = LLONG_MIN, b = LLONG_MIN;
    for (std::uint32_t i = 0; i < Text.Count; ++i) {
        const PlacedGlyph& g = In.Placed[Text.First + i];
        const GlyphInk& ink = In.Inks[std::size_t(g.Ink)];
        if (ink.Count == 0)
            continue;
        l = std::min(l, (long long)g.Dx + ink.Left);
        r = std::max(r, (long long)g.Dx + ink.Right);
        t = std::min(t, (long long)g.Dy + ink.Top);
        b = std::max(b, (long long)g.Dy + ink.Bottom);
    }
    if (l > r)
        l = r = t = b = 0;
    Text.InkBox = RunBox{int(l), int(t), int(r), int(b)};
    Text.Ink = ShapedText::InkKept;
    return true;
}

bool TCanvas::DrawInk(ShapedFont& In, ShapedText& Text, int X, int Y)
{
    if (Text.Ink == ShapedText::InkByPainter)
        return false;
    QImage* image = DirectImage();
    if (!image || device_->devicePixelRatio() != 1 || !image->isDetached() || painter_->opacity() != 1)
        return false;
    // The mode the painter would draw the text in: the pen's, which may
    // not have been handed to it yet.
    if (painter_->compositionMode() != QPainter::CompositionMode_SourceOver
        && Ready()->compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    if (Text.Ink == ShapedText::InkUnknown && !PlaceInk(In, Text))
        return false;
    const int w = width_, h = height_;
    uchar* const bits = image->bits();
    const qsizetype bpl = image->bytesPerLine();
    if (Brush.Style == bsSolid)
        FillCell(bits, bpl, w, h, X, Y, Text.Width, In.Height, 0xFF000000u | ToQColor(Brush.Color).rgb());
    const QRgb ink = 0xFF000000u | ToQColor(Font.Color).rgb();
    const long long ox = X, oy = (long long)Y + In.Ascent;
    const bool inside = Text.InkBox.Within(ox, oy, w, h);
    const GlyphInk::Run* const runs = In.InkRuns.data();
    for (const PlacedGlyph *g = In.Placed.data() + Text.First, *last = g + Text.Count; g != last; ++g) {
        const GlyphInk& k = In.Inks[std::size_t(g->Ink)];
        SetRuns(bits, bpl, w, h, ox + g->Dx, oy + g->Dy, runs + k.First, runs + k.First + k.Count, ink, inside);
    }
    return true;
}

bool TCanvas::RenderedUsable()
{
    return keepShaped_ && DirectSurface();
}

bool TCanvas::DirectSurface()
{
    if (!DirectImage() || !painter_->worldTransform().isIdentity() || device_->devicePixelRatio() != 1)
        return false;
    return static_cast<QImage*>(device_)->isDetached();
}

namespace {

// The box a text's cell turned about its anchor may set, widened by its
// height for what glyphs paint beyond it (slanted and overhanging
// letters), from the anchor; right and bottom exclusive. False when it is
// too large to be kept.
bool TurnedBox(int Advance, int Height, int Escapement, QRect& Box)
{
    const double pad = Height + 2;
    const double angle = -Escapement / 10.0 * M_PI / 180.0, c = std::cos(angle), s = std::sin(angle);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const double cx : {-pad, Advance + pad}) {
        for (const double cy : {-pad, Height + pad}) {
            const double x = cx * c - cy * s, y = cx * s + cy * c;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    if (Advance <= 0 || (x1 - x0) * (y1 - y0) > double(LargestRenderedArea))
        return false;
    Box.setCoords(int(std::floor(x0)) - 1, int(std::floor(y0)) - 1, int(std::ceil(x1)) + 1, int(std::ceil(y1)) + 1);
    return true;
}

} // namespace

const TCanvas::TextPixels* TCanvas::Turned(const TLogFont& F, const LogFontEntry& Font, const QString& Text)
{
    if (!rendered_)
        rendered_ = std::make_unique<RenderedTexts>();
    RenderedTexts& kept = *rendered_;
    if (const auto found = kept.Turned.find(RenderedProbe{F, Text, 0, 0}); found != kept.Turned.end())
        return found->second.Kept ? &found->second : nullptr;
    DropRenderedWhenFull();
    const auto made = kept.Turned.try_emplace(RenderedKey{F, Text, 0, 0}).first;
    TextPixels& entry = made->second;
    entry.Key = &made->first;
    entry.AnyAnchor = true;
    ++kept.Runs; // what the entry itself takes, kept or not
    if (printer_ || F.Underline || F.StrikeOut)
        return nullptr;
    int advance = 0;
    if (keepShaped_) {
        ShapedText* shaped = Shape(F, Font.Font, Text);
        if (!shaped)
            return nullptr;
        advance = shaped->Width;
        if (SetTurnedRuns(F, Font, *shaped, entry))
            return &entry;
    } else {
        advance = Font.Metrics.horizontalAdvance(Text);
    }
    QRect box;
    if (!TurnedBox(advance, Font.Metrics.height(), F.Escapement, box))
        return nullptr;
    // Set around an anchor inside a scratch surface of the box's size, on
    // which ink reaching the edge may go on beyond it.
    QImage& scratch = ClearedScratch(kept.TurnedScratch, box.size(), *static_cast<QImage*>(device_));
    const QPoint anchor = -box.topLeft();
    {
        QPainter p(&scratch);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        const QColor cell = QColor::fromRgb(CellColour);
        if (!TurnedText(p, anchor, F, Font, Text, &cell, QColor::fromRgb(InkColour)))
            return nullptr;
    }
    const QRect whole(0, 0, box.width(), box.height());
    return KeepPixels(entry, scratch, whole, whole, anchor) ? &entry : nullptr;
}

namespace {

constexpr std::uint32_t NotKept = UINT32_MAX;

// A turn and a glyph, or a turn and a cell's size, as one key; false when
// the size does not fit it.
std::uint64_t TurnedKey(int Escapement, std::uint32_t Low)
{
    return std::uint64_t(std::uint32_t(Escapement)) << 32 | Low;
}

} // namespace

std::int32_t TCanvas::TurnedInk(ShapedFont& In, int Escapement, quint32 Glyph)
{
    const quint64 key = TurnedKey(Escapement, Glyph);
    if (const auto found = In.TurnedInks.constFind(key); found != In.TurnedInks.cend())
        return *found;
    ++shapedTexts_;
    ++In.Units;
    const TGlyphOutline& outline = KeptOutline(In.GlyphOutlines, In.Raw, Glyph);
    // Set as TurnedGlyphs sets it on the text's surface, from its origin
    // on a whole pixel. A glyph reaching far beyond its size (a broken
    // font) is left to the painter.
    QTransform turn;
    turn.rotate(-Escapement / 10.0);
    thread_local std::vector<TGlyphOutline::Span> spans;
    spans.clear();
    if (!outline.Spans(turn, 4 * LargestCachedPixels + 8, spans)) {
        In.TurnedInks.insert(key, NoKeptInk);
        return NoKeptInk;
    }
    GlyphInk out;
    out.First = std::uint32_t(In.TurnedRuns.size());
    for (const TGlyphOutline::Span& r : spans)
        In.TurnedRuns.push_back({std::int16_t(r.Y), std::int16_t(r.X0), std::uint16_t(r.X1 - r.X0)});
    out.Count = std::uint32_t(In.TurnedRuns.size()) - out.First;
    out.SpanRuns(In.TurnedRuns.data() + out.First, In.TurnedRuns.data() + In.TurnedRuns.size());
    In.TurnedList.push_back(out);
    const std::int32_t index = std::int32_t(In.TurnedList.size()) - 1;
    In.TurnedInks.insert(key, index);
    return index;
}

bool TCanvas::TurnedCell(int Escapement, const QTransform& Turn, int Width, int Height, std::uint32_t& First,
                         std::uint32_t& Count)
{
    RenderedTexts& kept = *rendered_;
    const std::uint64_t key = TurnedKey(Escapement, std::uint32_t(Width) << 12 | std::uint32_t(Height));
    auto cell = kept.Cells.find(key);
    if (cell == kept.Cells.end()) {
        cell = kept.Cells.insert(key, {});
        cell->First = std::uint32_t(kept.CellPool.size());
        cell->Count = NotKept;
        QRect box;
        if (TurnedBox(Width, Height, Escapement, box)) {
            QImage& scratch = ClearedScratch(kept.TurnedScratch, box.size(), *static_cast<QImage*>(device_));
            const QPoint anchor = -box.topLeft();
            {
                QPainter p(&scratch);
                p.setRenderHint(QPainter::Antialiasing, false);
                p.setCompositionMode(QPainter::CompositionMode_SourceOver);
                p.setWorldTransform(Turn * QTransform::fromTranslate(anchor.x(), anchor.y()));
                p.fillRect(QRect(0, 0, Width, Height), QColor::fromRgb(CellColour));
            }
            if (ScanRuns(scratch, box.size(), anchor, CellColour, kept.CellPool)) {
                cell->Count = std::uint32_t(kept.CellPool.size()) - cell->First;
                kept.Runs += cell->Count;
            } else {
                kept.CellPool.resize(cell->First);
            }
        }
    }
    First = cell->First;
    Count = cell->Count;
    return Count != NotKept;
}

bool TCanvas::SetTurnedRuns(const TLogFont& F, const LogFontEntry& Font, const ShapedText& Shaped, TextPixels& Entry)
{
    ShapedFont& in = *Shaped.In;
    const int height = Font.Metrics.height();
    if (in.PixelSize <= 0 || in.PixelSize > LargestCachedPixels || Font.Font.pixelSize() != in.PixelSize
        || Shaped.Width <= 0 || Shaped.Width >= (1 << 20) || height <= 0 || height >= (1 << 12))
        return false;
    RenderedTexts& kept = *rendered_;
    QTransform turn;
    turn.rotate(-F.Escapement / 10.0);
    std::uint32_t cellFirst = 0, cellCount = 0;
    if (!TurnedCell(F.Escapement, turn, Shaped.Width, height, cellFirst, cellCount))
        return false;
    // The glyphs' ink where TurnedGlyphs puts each glyph's origin.
    std::vector<TextPixels::Run>& pool = kept.Pool;
    const std::size_t first = pool.size();
    pool.insert(pool.end(), kept.CellPool.begin() + cellFirst, kept.CellPool.begin() + cellFirst + cellCount);
    const std::size_t firstInk = pool.size();
    const int ascent = Font.Metrics.ascent();
    for (std::uint32_t i = 0; i < Shaped.Count; ++i) {
        const std::int32_t index = TurnedInk(in, F.Escapement, in.Glyphs[Shaped.First + i]);
        if (index < 0) {
            pool.resize(first);
            return false;
        }
        const GlyphInk& ink = in.TurnedList[std::size_t(index)];
        const QPointF origin = TurnedOrigin(turn, in.Positions[Shaped.First + i], ascent);
        const double ox = origin.x(), oy = origin.y();
        if (std::fabs(ox) > 16384 || std::fabs(oy) > 16384) {
            pool.resize(first);
            return false;
        }
        for (std::uint32_t k = 0; k < ink.Count; ++k) {
            const GlyphInk::Run& r = in.TurnedRuns[ink.First + k];
            const int dy = int(oy) + r.Dy, dx = int(ox) + r.Dx;
            if (dy < INT16_MIN || dy > INT16_MAX || dx < INT16_MIN || dx > INT16_MAX) {
                pool.resize(first);
                return false;
            }
            pool.push_back({std::int16_t(dy), std::int16_t(dx), r.Length, 1});
        }
    }
    Entry.SpanRuns(pool.data() + first, pool.data() + pool.size());
    Entry.First = first;
    Entry.FirstInk = firstInk;
    Entry.End = pool.size();
    Entry.Kept = true;
    kept.Runs += Entry.End - Entry.First;
    return true;
}

const TCanvas::TextPixels* TCanvas::Rendered(const TLogFont& F, const LogFontEntry& Font, const QString& Text, int X,
                                             int Y)
{
    const QImage& target = *static_cast<QImage*>(device_);
    if (!rendered_)
        rendered_ = std::make_unique<RenderedTexts>();
    RenderedTexts& kept = *rendered_;
    if (const auto found = kept.Texts.find(RenderedProbe{F, Text, X, Y}); found != kept.Texts.end())
        return &found->second;
    DropRenderedWhenFull();
    const auto made = kept.Texts.try_emplace(RenderedKey{F, Text, X, Y}).first;
    TextPixels& entry = made->second;
    entry.Key = &made->first;
    ++kept.Runs; // what the entry itself takes, kept or not
    const QFontMetrics& metrics = Font.Metrics;
    const int advance = metrics.horizontalAdvance(Text), height = metrics.height();
    QRect box;
    if (!TurnedBox(advance, height, F.Escapement, box))
        return nullptr;
    box.translate(X, Y);
    const QRect read = box.intersected(QRect(0, 0, width_, height_));
    // Drawn as TextOut has the painter draw it, at the same place on a
    // surface of the same kind and size (so clipped alike), in colours
    // that tell the cell, the text and the untouched surface apart.
    if (kept.Scratch.size() != target.size() || kept.Scratch.format() != target.format())
        kept.Scratch = QImage(target.size(), target.format());
    kept.Scratch.setDotsPerMeterX(target.dotsPerMeterX());
    kept.Scratch.setDotsPerMeterY(target.dotsPerMeterY());
    for (int y = read.top(); y <= read.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(kept.Scratch.scanLine(y));
        std::fill(row + read.left(), row + read.right() + 1, Untouched);
    }
    {
        QPainter p(&kept.Scratch);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setLayoutDirection(painter_->layoutDirection());
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        const QColor cell = QColor::fromRgb(CellColour);
        if (!TurnedText(p, QPoint(X, Y), F, Font, Text, &cell, QColor::fromRgb(InkColour))) {
            p.setFont(Font.Font);
            p.translate(X, Y);
            if (F.Escapement != 0)
                p.rotate(-F.Escapement / 10.0);
            p.fillRect(QRect(0, 0, advance, height), cell);
            p.setPen(QColor::fromRgb(InkColour));
            p.drawText(0, metrics.ascent(), Text);
        }
    }
    return KeepPixels(entry, kept.Scratch, box, read, QPoint(X, Y)) ? &entry : nullptr;
}

bool TCanvas::KeepPixels(TextPixels& Entry, const QImage& Scratch, QRect Box, QRect Read, QPoint Anchor)
{
    RenderedTexts& kept = *rendered_;
    std::vector<TextPixels::Run> runs;
    for (int y = Read.top(); y <= Read.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(Scratch.constScanLine(y));
        for (int x = Read.left(); x <= Read.right();) {
            const QRgb v = row[x] | 0xFF000000u;
            if (v == Untouched) {
                ++x;
                continue;
            }
            if (v != CellColour && v != InkColour)
                return false; // not a colour of the drawing: the painter draws it
            int end = x + 1;
            while (end <= Read.right() && (row[end] | 0xFF000000u) == v && end - x < 0xFFFF)
                ++end;
            // Ink on the edge of the cleared box (where the box is read
            // that far) may go on beyond it.
            if ((y == Box.top() && Read.top() == Box.top()) || (y == Box.bottom() && Read.bottom() == Box.bottom())
                || (x == Box.left() && Read.left() == Box.left())
                || (end == Box.right() + 1 && Read.right() == Box.right()))
                return false;
            const int dy = y - Anchor.y(), dx = x - Anchor.x();
            if (dy < INT16_MIN || dy > INT16_MAX || dx < INT16_MIN || dx > INT16_MAX)
                return false;
            runs.push_back({std::int16_t(dy), std::int16_t(dx), std::uint16_t(end - x), std::uint8_t(v == InkColour)});
            x = end;
        }
    }
    // Touching runs of a row make one of the cell where the cell is among
    // them; the ink set after covers what is not the cell.
    std::vector<TextPixels::Run> ordered;
    for (std::size_t i = 0; i < runs.size();) {
        std::size_t j = i + 1;
        bool cell = !runs[i].InText;
        int end = runs[i].Dx + runs[i].Length;
        while (j < runs.size() && runs[j].Dy == runs[i].Dy && runs[j].Dx == end
               && end - runs[i].Dx < 0xFFFF - runs[j].Length) {
            cell = cell || !runs[j].InText;
            end += runs[j].Length;
            ++j;
        }
        if (cell)
            ordered.push_back({runs[i].Dy, runs[i].Dx, std::uint16_t(end - runs[i].Dx), 0});
        i = j;
    }
    Entry.SpanRuns(runs.data(), runs.data() + runs.size());
    Entry.First = kept.Pool.size();
    kept.Pool.insert(kept.Pool.end(), ordered.begin(), ordered.end());
    Entry.FirstInk = kept.Pool.size();
    for (const TextPixels::Run& run : runs) {
        if (run.InText)
            kept.Pool.push_back(run);
    }
    Entry.End = kept.Pool.size();
    Entry.Kept = true;
    kept.Runs += Entry.End - Entry.First;
    return true;
}

QImage* TCanvas::DirectImage()
{
    if (!painter_ || !device_ || device_->devType() != QInternal::Image)
        return nullptr;
    Touched(this);
    auto* image = static_cast<QImage*>(device_);
    const QImage::Format f = image->format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    if (painter_->hasClipping() || !painter_->deviceTransform().isIdentity())
        return nullptr;
    return image;
}
