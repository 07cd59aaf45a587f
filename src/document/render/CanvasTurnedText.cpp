// Turned texts: set from their glyphs' outlines at whole pixels, as the
// painter's route for them (TurnedText) and as the runs the canvas keeps
// of a turned glyph, a turned cell and a whole turned text (CanvasText.cpp
// says where each is used).
#include "document/render/Canvas.h"

#include "document/render/CanvasText.h"
#include "document/render/GlyphOutline.h"

#include <QColor>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTransform>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

// The canvas's own helpers of CanvasText.h; this file compiles alone.
using namespace canvas_detail;

namespace {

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

constexpr std::uint32_t NotKept = UINT32_MAX;

// A turn and a glyph, or a turn and a cell's size, as one key; false when
// the size does not fit it.
std::uint64_t TurnedKey(int Escapement, std::uint32_t Low)
{
    return std::uint64_t(std::uint32_t(Escapement)) << 32 | Low;
}

} // namespace

bool canvas_detail::TurnedBox(int Advance, int Height, int Escapement, QRect& Box)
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
