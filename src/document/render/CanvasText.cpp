// How a map text reaches the pixels. On an image of opaque 32-bit pixels
// that the canvas may set itself (not clipped, transformed, shared with a
// copy or scaled for a high resolution), TextOut sets a text straight into
// it from what it keeps, trying in turn: what the drawing object's handle
// points at, when it is still the same text; a text of ASCII and the Latin
// letters, laid out from its font's single characters and set from each
// glyph's kept ink, turned or not, keeping nothing of the text itself
// (QuickText); an unturned text of a font up to 64 pixels, shaped once and
// set from its glyphs' ink at their fractions of a pixel (Shaped,
// DrawInk); a turned text, set from its cell's and its glyphs' turned runs
// the same at every anchor (Turned, in CanvasTurnedText.cpp); and the
// pixels the painter set for the text at its place, read back once from a
// scratch image (Rendered). The painter still draws a text on a printer
// and any other surface, every unturned text while keeping is switched
// off (KeepShapedText), and what could not be kept: a text whose drawing
// set a colour the painter mixed, reached the edge of its scratch surface
// or spans over a million pixels. A turned text the painter draws is set
// from its glyphs' outlines (TurnedText) unless it is underlined, struck
// out or printed.
#include "document/render/Canvas.h"

#include "document/render/CanvasText.h"
#include "document/render/FontTables.h"

#include <QByteArray>
#include <QChar>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QRawFont>
#include <QTextLayout>
#include <QTextOption>
#include <QTransform>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The canvas's own helpers of CanvasText.h; this file compiles alone.
using namespace canvas_detail;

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

bool canvas_detail::LayOut(const QString& Text, const QFont& Font, QPaintDevice* Device, Qt::LayoutDirection Direction,
                           LaidOut& Out)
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

namespace {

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
