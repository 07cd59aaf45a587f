#include "document/SpatialIndex.h"

#include "document/Globals.h"
#include "document/objects/TBlocks.h"
#include "document/objects/Tarc.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/objects/Tmemo.h"
#include "document/objects/Tnode.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"
#include "document/render/Hersh.h"
#include "document/render/View.h"
#include "platform/Cp1250.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <typeinfo>

namespace {

// Texts longer than their cells can hold cheaply are scanned likewise.
constexpr float MaxPixelReach = 256;

void Include(TIndexBox& b, double x, double y)
{
    b.MinX = std::min(b.MinX, x);
    b.MinY = std::min(b.MinY, y);
    b.MaxX = std::max(b.MaxX, x);
    b.MaxY = std::max(b.MaxY, y);
}

void StartAt(TIndexBox& b, double x, double y)
{
    b.MinX = b.MaxX = x;
    b.MinY = b.MaxY = y;
}

// A glyph of the scripts a surveyor writes is narrower than two ems; marks,
// tabs and the wide scripts are left to the full test.
bool CheaplyBounded(const QString& s)
{
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x2E00 && !(u >= 0xD800 && u <= 0xDFFF)))
            return false;
    }
    return true;
}

// The reach of lines of text from their anchor: the longest line twice in
// ems and two ems a line (justification moves the origin by at most the
// width, leading and scripts stay within the extra ems), and a pixel or
// two per character where the font comes out at a pixel or less.
void TextReach(TIndexBox& b, int Size, int Longest, int Lines)
{
    const double em = std::fabs(double(Size)) + 2;
    b.Font = float(em * (2.0 * Longest + 2.0 * Lines + 4));
    b.Pixels = float(3.0 * (Longest + Lines) + 8);
}

// Characters below this are measured one by one: the alphabets whose
// letters keep their own advance whatever stands beside them. Beyond it
// (scripts whose letters join or reorder, and the surrogates of characters
// beyond the basic plane) each character counts two ems.
constexpr char16_t MeasuredBelow = 0x0590;

// What a character of a font at one size may take along a text, in
// points, kept for the characters met so far. The screen font's advance
// of the character alone is measured as the text code measures texts (at
// the screen's resolution, at the size or at one point when the size is
// less). A font unit is at least a point of the map's paper, and sizes in
// pixels come out at most half a point larger than the size. A measure at
// another size or resolution differs by the rounding of each advance
// (less than a pixel of the screen) and by the pairs the shaping kerns
// (less than a tenth of the size); the stroke font, when there is one,
// may be wider.
struct TMeasuredFont {
    QString Name;
    int Size = 0;
    bool Bold = false, Italic = false;
    QFontMetricsF Metrics;
    double Dpi = 96;
    double Height = 0;             // the cell, in points
    std::uint64_t StrokeFont = 0; // the version of the stroke font measured, 0 for none
    std::vector<float> Reach;      // negative until measured
    double Unmeasured = 0;         // a character not measured: two ems, or a stroke glyph

    double ReachOf(QChar c)
    {
        float& r = Reach[c.unicode()];
        if (r < 0) {
            const double size = std::fabs(double(Size));
            double a = Metrics.horizontalAdvance(QString(c)) * 72 / Dpi + 0.1 * std::max(size, 1.0) + 72 / Dpi;
            if (StrokeFont) {
                unsigned char code = '?';
                if (!cp1250::fromUnicode(c, code))
                    code = '?';
                a = std::max(a, VectFont->GlyphWidthAt(code, size + 0.5));
            }
            r = float(a);
            if (double(r) < a)
                r = std::nextafter(r, std::numeric_limits<float>::infinity());
        }
        return r;
    }
};

TMeasuredFont* MeasuredFont(const TFont& Font)
{
    static std::vector<std::unique_ptr<TMeasuredFont>> fonts;
    static TMeasuredFont* last = nullptr;
    const auto same = [&](const TMeasuredFont* f) {
        return f->Size == Font.Size && f->Bold == Font.Bold && f->Italic == Font.Italic
            && (f->Name.constData() == Font.Name.constData() ? f->Name.size() == Font.Name.size()
                                                               : f->Name == Font.Name);
    };
    TMeasuredFont* found = last && same(last) ? last : nullptr;
    for (std::size_t i = 0; !found && i < fonts.size(); ++i) {
        if (same(fonts[i].get()))
            found = fonts[i].get();
    }
    if (!found) {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return nullptr;
        // A map uses a few faces at a few sizes; one that uses many starts
        // measuring afresh now and then.
        if (fonts.size() >= 256) {
            fonts.clear();
            last = nullptr;
        }
        TFont f;
        f.Name = Font.Name;
        f.Size = std::max(Font.Size, 1);
        f.Bold = Font.Bold;
        f.Italic = Font.Italic;
        const QFontMetricsF metrics(f.ToQFont());
        fonts.push_back(std::make_unique<TMeasuredFont>(
            TMeasuredFont{Font.Name, Font.Size, Font.Bold, Font.Italic, metrics, ScreenLogicalDpi(), 0, 0, {}, 0}));
        found = fonts.back().get();
        found->Height = metrics.height() * 72 / found->Dpi;
    }
    const std::uint64_t stroke = TextMeasuresVersion();
    if (found->Reach.empty() || found->StrokeFont != stroke) {
        found->StrokeFont = stroke;
        found->Reach.assign(MeasuredBelow, -1);
        const double size = std::fabs(double(Font.Size));
        found->Unmeasured = 2 * (size + 2);
        if (stroke)
            found->Unmeasured = std::max(found->Unmeasured, VectFont->GlyphWidthAt('?', size + 0.5));
    }
    return last = found;
}

// The reach of a single-line text from its anchor, in font units, as far
// as any of the text code's boxes goes: the box a redraw tests (from the
// origin its justification moves it to: by the measured width and the
// height, backwards or, in the flipped zone, forwards) with the width
// estimated from the height or measured (on the screen or the printer),
// in the screen font or the stroke font, turned by the text's angle; and
// the pixels by which measures at other sizes and the rounding to pixels
// may go beyond.
bool SingleLineReach(TIndexBox& b, const TFont& Font, double Angle, int HorizJust, int VertJust,
                     const QString& Text)
{
    TMeasuredFont* measured = MeasuredFont(Font);
    if (!measured)
        return false;
    const double size = std::fabs(double(Font.Size));
    const double inPixels = size + 0.5;
    double shift = 0; // the widest measure
    for (const QChar c : Text)
        shift += c.unicode() < MeasuredBelow ? measured->ReachOf(c) : measured->Unmeasured;
    const double estimate = 0.8 * double(Text.size()) * inPixels;
    const double width = std::max(shift, estimate);
    const double strokeHeight = measured->StrokeFont ? VectFont->TextHeightAt(inPixels) : 0;
    const double lift = std::max((size + 1) * 1.002, strokeHeight);
    const double height = std::max({inPixels, measured->Height + 1, strokeHeight});
    // Along and across the text, from the anchor to the origin and from
    // the origin over the box.
    const double along = HorizJust == 1 ? shift / 2 : HorizJust == 2 ? shift : 0;
    const double across = VertJust == 1 ? lift / 2 : VertJust == 2 ? lift : 0;
    const double r = Angle * (3.14159265358979323846 / 180);
    const double c = std::fabs(std::cos(r)), s = std::fabs(std::sin(r));
    const auto turned = [&](double u, double v) { return std::max(u * c + v * s, u * s + v * c); };
    b.Font = float(turned(along, across) + turned(width, height));
    b.Pixels = float(2.0 * double(Text.size()) + 8);
    return true;
}

} // namespace

std::uint64_t TextMeasuresVersion()
{
    return VectFont && VectFont->Loaded ? VectFont->Version() : 0;
}

namespace {

bool Finite(const TIndexBox& b)
{
    return std::isfinite(b.MinX) && std::isfinite(b.MinY) && std::isfinite(b.MaxX) && std::isfinite(b.MaxY)
        && b.MinX <= b.MaxX && b.MinY <= b.MaxY && std::isfinite(b.Font) && std::isfinite(b.Paper)
        && std::isfinite(b.Pixels);
}

float Down(double v)
{
    float f = float(v);
    if (double(f) > v)
        f = std::nextafter(f, -std::numeric_limits<float>::infinity());
    return f;
}

float Up(double v)
{
    float f = float(v);
    if (double(f) < v)
        f = std::nextafter(f, std::numeric_limits<float>::infinity());
    return f;
}

} // namespace

namespace {

// Node as class C when it is of exactly that class: what the boxes of a
// whole map are made by at its first drawing asks a million times, and a
// class derived from one of these (which may draw beyond its box) is left
// to the full test as an unknown one is.
template <class C>
C* Exactly(T_Node& Node)
{
    return typeid(Node) == typeid(C) ? static_cast<C*>(&Node) : nullptr;
}

// IndexBoxOf, or its box alone when Reaches is false (texts are then not
// measured; the answer may be true where the reaches would have made it
// false).
bool BoxOf(T_Node& Node, TIndexBox& Box, bool Reaches)
{
    Box = TIndexBox{};
    // The classes are told apart by their own answer, not by the tag alone:
    // whatever else claims a tag is left to the full test.
    switch (Node.TypeTag()) {
    case otLine: {
        auto* pline = Exactly<T_Line>(Node);
        if (!pline)
            return false;
        T_Line& line = *pline;
        if (line.Count() == 0)
            return false;
        line.GetExtends(Box.MinX, Box.MinY, Box.MaxX, Box.MaxY);
        break;
    }
    case otArc:
        if (!Exactly<T_Arc>(Node))
            return false;
        StartAt(Box, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity());
        Box.MaxX = Box.MaxY = -std::numeric_limits<double>::infinity();
        Node.GetMax(Box.MinX, Box.MinY, Box.MaxX, Box.MaxY);
        break;
    case otFreePoint: {
        auto* pp = Exactly<T_Free_Point>(Node);
        if (!pp)
            return false;
        auto& p = *pp;
        StartAt(Box, p.X, p.Y);
        // The number label, which a click may hit, sits this far away.
        Box.Paper = float(std::fabs(double(p.dx)) + std::fabs(double(p.dy)));
        break;
    }
    case otSymbol: {
        auto* sp = Exactly<T_Symbol>(Node);
        if (!sp)
            return false;
        auto& s = *sp;
        StartAt(Box, s.X, s.Y);
        // A click hits the symbol's origin from 2 / zoom pixels away and its
        // selection mark spans 5 / zoom: pixels of the unzoomed map, which
        // the font unit exceeds.
        Box.Font = 8;
        if (T_Block* block = s.GetTempBlock()) {
            // Texts and nested symbols of a block reach beyond its extents.
            for (const T_Node* e : block->Entities) {
                const int tag = e->TypeTag();
                if (tag != otLine && tag != otArc && tag != otFreePoint)
                    return false;
            }
            double rx, ry, a, b, c, d;
            s.EffectiveRescale(rx, ry);
            if (block->PlacedBounds(s.X, s.Y, s.DrawAngle(), rx, ry, a, b, c, d)) {
                Include(Box, a, b);
                Include(Box, c, d);
            }
        }
        break;
    }
    case otText: {
        auto* tp = Exactly<T_Text>(Node);
        if (!tp)
            return false;
        auto& t = *tp;
        if (!CheaplyBounded(t.Text))
            return false;
        StartAt(Box, t.X, t.Y);
        if (t.MaOdnosnik())
            Include(Box, t.xo, t.yo);
        // A text of several lines shows where its box as one line does.
        if (Reaches && !SingleLineReach(Box, t.Font, t.Angle, t.HorizJust, t.VertJust, t.Text))
            TextReach(Box, t.Font.Size, int(t.Text.size()), int(t.Text.count(QLatin1Char('|'))) + 1);
        break;
    }
    case otMemo: {
        auto* mp = Exactly<T_Memo>(Node);
        if (!mp)
            return false;
        auto& m = *mp;
        int longest = 0;
        for (const QString& line : m.VerseList) {
            if (!CheaplyBounded(line))
                return false;
            longest = std::max(longest, int(line.size()));
        }
        StartAt(Box, m.X, m.Y);
        if (m.MaOdnosnik())
            Include(Box, m.xo, m.yo);
        TextReach(Box, m.Font.Size, longest, int(m.VerseList.size()));
        break;
    }
    default:
        return false;
    }
    return Finite(Box);
}

} // namespace

bool IndexBoxOf(T_Node& Node, TIndexBox& Box)
{
    return BoxOf(Node, Box, true);
}

bool IndexBoxesWithin(const std::vector<T_Node*>& Nodes, const TIndexQuery& Q, std::size_t Outside)
{
    std::size_t outside = 0;
    for (T_Node* node : Nodes) {
        TIndexBox b;
        if (BoxOf(*node, b, false) && !(Q.MinX <= b.MinX && b.MaxX <= Q.MaxX && Q.MinY <= b.MinY && b.MaxY <= Q.MaxY)
            && ++outside > Outside)
            return false;
    }
    return true;
}

double FontUnitOn(const T_Viewport& Viewport)
{
    const double scale = std::max<double>(Viewport.Scale, MapViewport ? MapViewport->Scale : 500);
    // A text measured in the screen's pixels and drawn in the viewport's
    // takes a point of the screen's pixels for each.
    const double pixel = std::max(Viewport.PixelSizeX, Viewport.PixelSizeY);
    return std::max({0.0254 / 72, pixel, pixel * ScreenLogicalDpi() / 72}) * std::max(scale, 1.0);
}

TIndexQuery IndexQueryAround(const T_Viewport& Viewport, double MinX, double MinY, double MaxX, double MaxY,
                             int Pixels)
{
    TIndexQuery q;
    q.MinX = std::min(MinX, MaxX);
    q.MaxX = std::max(MinX, MaxX);
    q.MinY = std::min(MinY, MaxY);
    q.MaxY = std::max(MinY, MaxY);
    const double k = Viewport.EnlargeFactor * Viewport.Scale;
    q.PixelUnit = std::max(Viewport.PixelSizeX, Viewport.PixelSizeY) * k;
    q.PaperUnit = k / 1000.0;
    q.FontUnit = FontUnitOn(Viewport);
    q.Margin = q.PixelUnit * Pixels;
    return q;
}

TIndexQuery IndexQueryFor(const T_Viewport& Viewport, int Pixels)
{
    double minx = Viewport.minx, miny = Viewport.miny, maxx = Viewport.maxx, maxy = Viewport.maxy;
    if (Viewport.Canvas) {
        // Objects that do not test the window themselves are clipped by the
        // canvas only.
        const TRect r = Viewport.Canvas->ClipRect();
        const double x1 = Viewport.v2tx(r.Top), x2 = Viewport.v2tx(r.Bottom);
        const double y1 = Viewport.v2ty(r.Left), y2 = Viewport.v2ty(r.Right);
        minx = std::min({minx, x1, x2});
        maxx = std::max({maxx, x1, x2});
        miny = std::min({miny, y1, y2});
        maxy = std::max({maxy, y1, y2});
    }
    return IndexQueryAround(Viewport, minx, miny, maxx, maxy, Pixels);
}

bool IndexBoxMeets(const TIndexBox& Box, const TIndexQuery& Q)
{
    const double e = double(Box.Font) * Q.FontUnit + double(Box.Pixels) * Q.PixelUnit
                   + double(Box.Paper) * Q.PaperUnit + Q.Margin;
    return Box.MinX - e <= Q.MaxX && Box.MaxX + e >= Q.MinX && Box.MinY - e <= Q.MaxY && Box.MaxY + e >= Q.MinY;
}

// --- the grid ------------------------------------------------------------------

TSpatialIndex::Entry TSpatialIndex::MakeEntry(const TIndexBox& Box, std::uint32_t Key, unsigned char Group,
                                              double OriginX, double OriginY)
{
    Entry e;
    e.MinX = Down(Box.MinX - OriginX);
    e.MinY = Down(Box.MinY - OriginY);
    e.MaxX = Up(Box.MaxX - OriginX);
    e.MaxY = Up(Box.MaxY - OriginY);
    e.Font = Up(Box.Font);
    e.Paper = Up(Box.Paper);
    e.Pixels = Up(Box.Pixels);
    e.Key = Key;
    e.Group = Group;
    return e;
}

int TSpatialIndex::CellOf(double Offset, double Cell, int N)
{
    const double c = std::floor(Offset / Cell);
    if (!(c >= 0))
        return 0;
    return c >= N ? N - 1 : int(c);
}

void TSpatialIndex::Build(const std::vector<T_Node*>& Nodes, const std::vector<std::uint32_t>& Keys,
                          const std::vector<unsigned char>& Groups, double FontUnit)
{
    *this = TSpatialIndex{};
    fontRef_ = std::isfinite(FontUnit) && FontUnit > 0 ? FontUnit : 0;
    const std::size_t n = Nodes.size();
    const auto groupOf = [&](std::size_t i) { return std::uint8_t(i < Groups.size() ? Groups[i] : 0); };
    // The grid spans the bulk of the objects: a few far strays would
    // otherwise squeeze the rest into a handful of cells. Objects beyond
    // it fall into the border cells. A sample of the objects tells where
    // the bulk lies and how many of them the grid will hold, so that each
    // object is boxed once more only and goes straight to its cell.
    std::vector<double> cx, cy;
    const std::size_t step = std::max<std::size_t>(1, n / 8192);
    std::size_t sampled = 0;
    for (std::size_t i = 0; i < n; i += step) {
        ++sampled;
        TIndexBox b;
        if (IndexBoxOf(*Nodes[i], b)) {
            cx.push_back((b.MinX + b.MaxX) / 2);
            cy.push_back((b.MinY + b.MaxY) / 2);
        }
    }
    const double boxed = sampled ? double(n) * double(cx.size()) / double(sampled) : 0;
    double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
    if (!cx.empty()) {
        const auto quantile = [](std::vector<double>& v, double q) {
            const std::size_t k = std::min(v.size() - 1, std::size_t(q * double(v.size() - 1)));
            std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(k), v.end());
            return v[k];
        };
        x0 = quantile(cx, 0.001);
        x1 = quantile(cx, 0.999);
        y0 = quantile(cy, 0.001);
        y1 = quantile(cy, 0.999);
    }
    const double w = std::max(x1 - x0, 1e-3), h = std::max(y1 - y0, 1e-3);
    originX_ = x0;
    originY_ = y0;
    // The finest cells hold a few objects each where the objects are
    // points; larger objects go up to coarser levels. The top level is one
    // cell over the whole grid.
    const double finest = std::max({std::sqrt(w * h / std::clamp(boxed / 4, 1.0, double(1 << 22))),
                                    std::max(w, h) / 4096, 1e-6});
    std::size_t cells = 0;
    for (double cell = finest;; cell *= 2) {
        Level level;
        level.Cell = cell;
        level.Nx = int(std::clamp(std::ceil(w / cell), 1.0, 4096.0));
        level.Ny = int(std::clamp(std::ceil(h / cell), 1.0, 4096.0));
        level.Base = cells;
        cells += std::size_t(level.Nx) * std::size_t(level.Ny);
        levels_.push_back(level);
        if (cell >= std::max(w, h))
            break;
    }
    const double top = levels_.back().Cell;

    // Each entry and its cell (numbered over all levels), in list order;
    // the entries too wide for the top level or reaching too many pixels
    // go to those scanned at every query.
    std::vector<Entry, LargeBlockAllocator<Entry>> entries;
    std::vector<std::uint32_t, LargeBlockAllocator<std::uint32_t>> cellOf;
    entries.reserve(n);
    cellOf.reserve(n);
    offsets_.assign(cells + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        TIndexBox b;
        if (!IndexBoxOf(*Nodes[i], b)) {
            always_.push_back({Keys[i], groupOf(i)});
            continue;
        }
        const Entry e = MakeEntry(b, Keys[i], groupOf(i), originX_, originY_);
        Extend(e);
        const double r = double(e.Font) * fontRef_;
        const double extent = std::max(double(e.MaxX) - double(e.MinX), double(e.MaxY) - double(e.MinY)) + 2 * r;
        if (!(extent <= top) || e.Pixels > MaxPixelReach) {
            wide_.push_back(e);
            continue;
        }
        std::size_t l = 0;
        while (levels_[l].Cell < extent)
            ++l;
        const Level& level = levels_[l];
        const std::size_t cell = level.Base
                               + std::size_t(CellOf(double(e.MinX) - r, level.Cell, level.Nx)) * std::size_t(level.Ny)
                               + std::size_t(CellOf(double(e.MinY) - r, level.Cell, level.Ny));
        entries.push_back(e);
        cellOf.push_back(std::uint32_t(cell));
        ++offsets_[cell + 1];
        maxFont_ = std::max(maxFont_, e.Font);
        maxPaper_ = std::max(maxPaper_, e.Paper);
        maxPixels_ = std::max(maxPixels_, e.Pixels);
    }
    for (std::size_t c = 0; c < cells; ++c)
        offsets_[c + 1] += offsets_[c];
    // In list order within each cell.
    items_.resize(entries.size());
    std::vector<std::uint32_t, LargeBlockAllocator<std::uint32_t>> fill(offsets_.begin(), offsets_.end() - 1);
    for (std::size_t k = 0; k < entries.size(); ++k)
        items_[fill[cellOf[k]]++] = entries[k];
}

void TSpatialIndex::Update(std::uint32_t Key, T_Node& Node, unsigned char Group)
{
    TIndexBox b;
    if (!IndexBoxOf(Node, b)) {
        constexpr std::uint32_t Always = 0xFFFFFFFFu;
        std::uint32_t& last = lastLoose_[Key];
        if (last != Always) {
            last = Always;
            always_.push_back({Key, std::uint8_t(Group)});
        }
        return;
    }
    const Entry e = MakeEntry(b, Key, Group, originX_, originY_);
    const auto last = lastLoose_.find(Key);
    if (last != lastLoose_.end() && last->second < loose_.size()) {
        const Entry& o = loose_[last->second];
        if (o.MinX == e.MinX && o.MinY == e.MinY && o.MaxX == e.MaxX && o.MaxY == e.MaxY && o.Font == e.Font
            && o.Paper == e.Paper && o.Pixels == e.Pixels && o.Group == e.Group)
            return;
    }
    lastLoose_[Key] = std::uint32_t(loose_.size());
    loose_.push_back(e);
    Extend(e);
}

void TSpatialIndex::Extend(const Entry& E)
{
    if (count_++ == 0) {
        allMinX_ = E.MinX;
        allMinY_ = E.MinY;
        allMaxX_ = E.MaxX;
        allMaxY_ = E.MaxY;
        return;
    }
    allMinX_ = std::min(allMinX_, E.MinX);
    allMinY_ = std::min(allMinY_, E.MinY);
    allMaxX_ = std::max(allMaxX_, E.MaxX);
    allMaxY_ = std::max(allMaxY_, E.MaxY);
}

bool TSpatialIndex::MeetsAll(const TIndexQuery& Q) const
{
    if (count_ == 0)
        return true; // only objects that meet every window
    return Q.MinX - originX_ <= double(allMinX_) && double(allMaxX_) <= Q.MaxX - originX_
        && Q.MinY - originY_ <= double(allMinY_) && double(allMaxY_) <= Q.MaxY - originY_;
}

bool TSpatialIndex::Meets(const Entry& E, double MinX, double MinY, double MaxX, double MaxY, const TIndexQuery& Q)
{
    const double e = double(E.Font) * Q.FontUnit + double(E.Pixels) * Q.PixelUnit
                   + double(E.Paper) * Q.PaperUnit + Q.Margin;
    return double(E.MinX) - e <= MaxX && double(E.MaxX) + e >= MinX && double(E.MinY) - e <= MaxY
        && double(E.MaxY) + e >= MinY;
}

void TSpatialIndex::Collect(const TIndexQuery& Q, std::vector<std::uint64_t>& Marks, std::size_t Words) const
{
    const std::size_t limit = Words * 64;
    const std::size_t groups = Words == 0 ? 0 : Marks.size() / Words;
    std::uint64_t* const marks = Marks.data();
    const auto mark = [&](std::uint32_t key, std::uint8_t group) {
        if (key < limit && group < groups)
            marks[group * Words + (key >> 6)] |= std::uint64_t(1) << (key & 63);
    };
    for (const KeyGroup& k : always_)
        mark(k.Key, k.Group);
    const double minx = Q.MinX - originX_, maxx = Q.MaxX - originX_;
    const double miny = Q.MinY - originY_, maxy = Q.MaxY - originY_;
    if (!(minx <= maxx) || !(miny <= maxy))
        return;
    for (const Entry& e : wide_) {
        if (Meets(e, minx, miny, maxx, maxy, Q))
            mark(e.Key, e.Group);
    }
    for (const Entry& e : loose_) {
        if (Meets(e, minx, miny, maxx, maxy, Q))
            mark(e.Key, e.Group);
    }
    // An entry's corner, less its font reach at the usual font unit, lies
    // in its cell, and its far side within a cell's side of that corner.
    // Whatever any entry may reach beyond that widens the cells looked at.
    const double grow = double(maxFont_) * std::max(0.0, Q.FontUnit - fontRef_) + double(maxPixels_) * Q.PixelUnit
                      + double(maxPaper_) * Q.PaperUnit + Q.Margin;
    const Entry* items = items_.data();
    for (const Level& level : levels_) {
        const std::uint32_t* offsets = offsets_.data() + level.Base;
        if (offsets[0] == offsets[std::size_t(level.Nx) * std::size_t(level.Ny)])
            continue;
        // The cell's side once more, and a little for rounding.
        const double back = level.Cell * 1.001 + grow;
        const int i0 = CellOf(minx - back, level.Cell, level.Nx), i1 = CellOf(maxx + grow, level.Cell, level.Nx);
        const int j0 = CellOf(miny - back, level.Cell, level.Ny), j1 = CellOf(maxy + grow, level.Cell, level.Ny);
        for (int i = i0; i <= i1; ++i) {
            const std::size_t row = std::size_t(i) * std::size_t(level.Ny);
            // The cells of a row lie side by side: one run of entries.
            const std::uint32_t end = offsets[row + std::size_t(j1) + 1];
            for (std::uint32_t k = offsets[row + std::size_t(j0)]; k < end; ++k) {
                const Entry& e = items[k];
                if (Meets(e, minx, miny, maxx, maxy, Q))
                    mark(e.Key, e.Group);
            }
        }
    }
}
