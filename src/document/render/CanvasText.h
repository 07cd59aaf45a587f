#pragma once
// What the canvas keeps of the texts it draws, shared by the files that draw
// them (Canvas.cpp, CanvasText.cpp, CanvasTurnedText.cpp): nothing outside
// the canvas includes it. Its small helpers are inline, since they run for
// every text and every glyph drawn.
#include "document/render/Canvas.h"
#include "document/render/GlyphOutline.h"
#include "platform/LargeBlocks.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRawFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTransform>
#include <QtGlobal>
#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

class QFont;
class QPaintDevice;

namespace canvas_detail {

// The watched canvas of CanvasWatch.h (compared on every drawing, so kept
// as a bare pointer read without a lock), and whether its window waits to
// learn of a drawing.
extern std::atomic<const TCanvas*> watchedCanvas;
extern bool watchArmed;
// The watched canvas was drawn on while its window waits.
void WatchedDrawn();

// Every way of setting pixels of a canvas passes here first.
inline void Touched(const TCanvas* Canvas)
{
    if (watchedCanvas.load(std::memory_order_relaxed) != Canvas || !watchArmed)
        return;
    WatchedDrawn();
}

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
inline bool SameFont(const TLogFont& Unturned, const TLogFont& F)
{
    return Unturned.Height == F.Height && Unturned.Weight == F.Weight && Unturned.Italic == F.Italic
        && Unturned.Underline == F.Underline && Unturned.StrikeOut == F.StrikeOut && Unturned.CharSet == F.CharSet
        && SameText(Unturned.FaceName, F.FaceName);
}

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
inline void FillCell(uchar* Bits, qsizetype Bpl, int W, int H, long long X, long long Y, int Width, int Height,
                     QRgb Colour)
{
    const long long l = std::max<long long>(X, 0), r = std::min<long long>(X + Width, W);
    const long long t = std::max<long long>(Y, 0), b = std::min<long long>(Y + Height, H);
    for (long long y = t; y < b && l < r; ++y) {
        auto* row = reinterpret_cast<QRgb*>(Bits + y * Bpl);
        std::fill(row + l, row + r, Colour);
    }
}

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

// Larger glyphs are drawn as outlines by another route of the painter.
constexpr int LargestCachedPixels = 64;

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
bool LayOut(const QString& Text, const QFont& Font, QPaintDevice* Device, Qt::LayoutDirection Direction, LaidOut& Out);

// Where a turned text's glyph at Position (from the left end of its
// baseline) has its origin: the font engine renders a turned glyph with
// its origin on a whole pixel (the column below, the nearest row), from
// the text's anchor.
inline QPointF TurnedOrigin(const QTransform& Turn, QPointF Position, int Ascent)
{
    const QPointF at = Turn.map(Position + QPointF(0, Ascent));
    return QPointF(std::floor(at.x()), std::floor(at.y() + 0.5));
}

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

// The box a text's cell turned about its anchor may set, widened by its
// height for what glyphs paint beyond it (slanted and overhanging
// letters), from the anchor; right and bottom exclusive. False when it is
// too large to be kept.
bool TurnedBox(int Advance, int Height, int Escapement, QRect& Box);

} // namespace canvas_detail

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
    canvas_detail::RunBox InkBox;
    // Its font and its string as kept, for a handle to be checked against.
    ShapedFont* In = nullptr;
    QString Key;
};

// The pixels the painter's text drawing sets for one glyph at one fraction
// of a pixel of its position: runs of one row from the whole pixel of the
// position. A glyph on that grid sets the same pixels wherever the whole
// pixels put it, so a text drawn again sets its glyphs' pixels itself.
struct TCanvas::GlyphInk : canvas_detail::RunBox {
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
    std::vector<canvas_detail::PlacedGlyph, LargeBlockAllocator<canvas_detail::PlacedGlyph>> Placed;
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
    canvas_detail::QuickFont Quick;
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

// A text as the painter's text drawing set its pixels: runs of one row
// from the anchor, each in the text's colour or the brush's.
struct TCanvas::TextPixels : canvas_detail::RunBox {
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
    const canvas_detail::RenderedKey* Key = nullptr;
};

struct TCanvas::RenderedTexts {
    // Nodes stay where they are as texts are added: handles point at them.
    std::unordered_map<canvas_detail::RenderedKey, TextPixels, canvas_detail::RenderedHash,
                       canvas_detail::RenderedEqual> Texts;
    // Turned texts, whatever their anchor (their keys' anchors are 0).
    std::unordered_map<canvas_detail::RenderedKey, TextPixels, canvas_detail::TurnedHash,
                       canvas_detail::RenderedEqual> Turned;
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
