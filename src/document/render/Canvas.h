#pragma once
// The drawing surface the map objects draw on: a QPainter on a paint
// device (a QImage on the screen and for bitmaps, the printer when
// printing) with the current pen, brush and font, a pen position, and pen
// modes that mix with what is already drawn. Map drawing is aliased.
#include "document/render/LineRaster.h"
#include "platform/Color.h"
#include "platform/Font.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLine>
#include <QPainter>
#include <QPoint>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QPaintDevice;
class QTransform;

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0; // exclusive
    int Bottom = 0; // exclusive
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const TRect&) const = default;
};

// How the pen (and the brush of filled shapes) mixes with the surface.
// pmNotXor drawn twice leaves the surface as it was (rubber shapes).
enum TPenMode { pmCopy, pmNotXor, pmXor, pmNot, pmMask, pmMerge };
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;
    bool operator==(const TPen&) const = default;
};

// A font made for one drawing, as the map's texts make theirs: the height in
// pixels of the surface (negative: the character height without internal
// leading; positive: the whole cell), the escapement in tenths of a degree
// counter-clockwise, the weight (700 bold) and the style. The face comes
// from the system's fonts by name.
struct TLogFont {
    int Height = 0;
    int Escapement = 0;
    int Weight = 400;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    int CharSet = DefaultCharsetValue;
    QString FaceName;
    bool operator==(const TLogFont&) const = default;
};

// The toolkit's pen that draws as the canvas pen does (mode aside).
QPen ToQPen(const TPen& Pen);

// Kept by an object that draws the same text at every redraw: where the
// canvas keeps that text, so that the next drawing finds it without a
// look-up. What it points at is checked against the text (font, string,
// place) before use, and a handle goes stale whenever the canvas drops
// what it keeps (another surface, too much kept, keeping switched).
struct TTextHandle {
    const void* Kept = nullptr;
    std::uint64_t Generation = 0;
    bool Shaped = false;
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    bool operator==(const TBrush&) const = default;
};

class TCanvas {
public:
    TCanvas();
    // Starts painting on the device (not owned) at once.
    explicit TCanvas(QPaintDevice* Device, bool IsPrinter = false);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // Ends painting on the old device and starts on the new one (nullptr:
    // no device; drawing then does nothing).
    void SetDevice(QPaintDevice* Device, bool IsPrinter = false);
    QPaintDevice* Device() const { return device_; }
    bool IsPrinter() const { return printer_; }

    // The whole surface: (0, 0) to (width, height).
    TRect ClipRect() const { return device_ ? TRect{0, 0, width_, height_} : TRect{}; }

    TPen Pen;
    TBrush Brush;
    TFont Font;
    QPoint PenPos;

    void MoveTo(int X, int Y);
    // A line from the pen position, which then moves to (X, Y).
    void LineTo(int X, int Y);
    // Independent strokes, each drawn as MoveTo and LineTo would draw it;
    // the pen position does not move.
    void DrawLines(const QLine* Lines, int Count);
    // Where the current pen's strokes are one-pixel solid lines in copy
    // mode on an image the painter neither clips nor transforms, the
    // raster that sets their pixels as DrawLines would; nothing otherwise.
    // Valid until anything else draws, the pen changes or the painter is
    // handed out.
    std::optional<TLineRaster> LineRaster();
    // Outline with the pen and inside with the brush; as with the corners
    // of a box, the right and bottom edges are not covered.
    void Rectangle(int X1, int Y1, int X2, int Y2);
    // Fills with the brush only.
    void FillRect(const TRect& R);
    // Paints the rectangle in one colour, replacing what was there
    // whatever the pen mode and brush are.
    void FillSolid(const TRect& R, TColor Color);

    // Text in a logical font with the top-left corner of its cell at
    // (X, Y), turned about that point by the escapement. The text has the
    // colour of the canvas font; a solid brush paints the cell behind it in
    // the brush colour. Text ignores the pen mode.
    void TextOut(const TLogFont& LogFont, int X, int Y, const QString& Text, TTextHandle* Handle = nullptr);
    // Advance width and cell height of the text in the canvas font (without
    // a surface: at the screen's resolution), or in a logical font.
    QSize TextExtent(const QString& Text);
    int TextWidth(const QString& Text) { return TextExtent(Text).width(); }
    int TextHeight(const QString& Text) { return TextExtent(Text).height(); }
    QSize TextExtent(const TLogFont& LogFont, const QString& Text);
    // Unturned texts of small fonts keep their shaped glyphs, and every
    // text its advance width (a map draws the same words and labels at
    // every redraw): on by default; off, the painter shapes and measures
    // every text afresh, as the reference what is kept is checked against.
    void KeepShapedText(bool On);

    // The surface when it is an image of opaque 32-bit pixels that drawing
    // may set directly, as a solid pen in copy mode would paint them;
    // nullptr when it is not, or while the painter clips or transforms.
    // Writes go to the pixels the painter paints on.
    QImage* DirectImage();

    // The painter with the current pen, brush and font applied, for the
    // drawing routines that need more; nullptr without a device.
    QPainter* Painter();
    // The painter with the current pen and brush applied (its font may be
    // another), to draw a shape with them; the caller leaves the painter's state as it found
    // it (save and restore around any change), so nothing is applied anew
    // for the next drawing.
    QPainter* ShapePainter() { return Ready(); }

private:
    void Apply(bool WithFont);
    QPainter* Ready(bool WithFont = false);
    // Fonts and metrics of the fonts asked for last: the texts of a map
    // share a few.
    struct LogFontEntry {
        TLogFont Key;
        QFont Font;
        QFontMetrics Metrics;
    };
    const QFontMetrics& Metrics(const TFont& F);
    const LogFontEntry& Metrics(const TLogFont& F);
    // A text's glyphs as the painter's own text drawing places them, and
    // the texts of one font so kept.
    struct ShapedText;
    struct ShapedFont;
    // Nullptr when the text must be drawn by the painter's text drawing
    // (it falls back on other fonts, holds controls, or its font is large).
    ShapedText* Shaped(const TLogFont& F, const QFont& Font, const QString& Text);
    // The same at any turn, of any size.
    ShapedText* Shape(const TLogFont& F, const QFont& Font, const QString& Text);
    // Sets a turned text with the painter's own route for it: its cell in
    // Cell's colour when given, then its glyphs' outlines in Ink, turned
    // about Anchor. The painter's text drawing has every glyph rasterised
    // again by the font engine for each new turn, and the engine keeps few
    // turns: a large map's labels, turned every way, spent most of an open
    // there. False when the painter's text drawing must set it (not
    // turned, underlined or struck out, on a printer, or not laid out here).
    bool TurnedText(QPainter& P, QPoint Anchor, const TLogFont& F, const LogFontEntry& Font, const QString& Text,
                    const QColor* Cell, const QColor& Ink);
    void DrawShaped(ShapedText& Text, const TLogFont& LogFont, int X, int Y);
    // Sets a shaped text's pixels straight on an image surface, glyph by
    // glyph from their kept ink (looked up when the text is first drawn);
    // false when the painter must draw it.
    struct GlyphInk;
    bool DrawInk(ShapedFont& In, ShapedText& Text, int X, int Y);
    bool PlaceInk(ShapedFont& In, ShapedText& Text);
    bool Ink(ShapedFont& In, std::uint32_t Pooled);
    // The index of a glyph's ink at a fraction of a pixel (in 1/64), kept
    // when first asked; negative when it cannot be kept.
    std::int32_t InkOf(ShapedFont& In, quint32 Glyph, int Fx, int Fy);
    bool KeepInk(ShapedFont& In, quint32 Glyph, int Fx, int Fy, GlyphInk& Out);
    bool KeepInkRuns(ShapedFont& In, quint32 Glyph, int Fx, int Fy);
    // A turned glyph's ink, kept by font, turn and glyph (set from its
    // outline once for each turn, whichever route asks: a text's glyphs
    // repeat at its turn): its index in the font's list of them, negative
    // when it cannot be kept; and a turned text's pixels set from its
    // cell's runs and its glyphs' ink, false when the text must be set on
    // a scratch surface instead.
    std::int32_t TurnedInk(ShapedFont& In, int Escapement, quint32 Glyph);
    // A turned text's cell of that size, kept by turn and size, as runs in
    // the kept cells' pool from the anchor; false when it cannot be kept.
    bool TurnedCell(int Escapement, const QTransform& Turn, int Width, int Height, std::uint32_t& First,
                    std::uint32_t& Count);
    // Sets a text of the characters every font lays out from its single
    // characters (ASCII and the Latin letters, Polish among them) straight
    // on an image surface, turned or not, from its glyphs' kept ink,
    // keeping nothing of the text itself; false when one of the routes
    // above must draw it.
    bool QuickText(const TLogFont& F, const LogFontEntry& Font, const QString& Text, int X, int Y);
    // Drops all that is kept of shaped texts once it takes what it may.
    void MakeRoom();
    // Drops the kept text pixels once they take what they may.
    void DropRenderedWhenFull();
    // The pixels the painter's text drawing sets for a text (turned ones
    // above all, whose glyphs it rasterises again for every new turn), kept
    // by font, turn, text and anchor, so that a redraw of the same view
    // sets them without the painter. Nullptr when the text must be drawn by
    // the painter.
    struct TextPixels;
    struct RenderedTexts;
    bool SetTurnedRuns(const TLogFont& F, const LogFontEntry& Font, const ShapedText& Shaped, TextPixels& Entry);
    bool RenderedUsable();
    // An image the canvas sets pixels of itself.
    bool DirectSurface();
    const TextPixels* Rendered(const TLogFont& F, const LogFontEntry& Font, const QString& Text, int X, int Y);
    // A turned text's pixels, the same at every anchor: set from its
    // outlines at whole pixels, it is the same text wherever it stands. A
    // map's labels repeat a few words at a few turns.
    const TextPixels* Turned(const TLogFont& F, const LogFontEntry& Font, const QString& Text);
    // Reads a text drawn on Scratch in the keeping colours, within Read (a
    // part of Box, the cleared box) into Entry's runs from Anchor; false
    // when it cannot be kept.
    bool KeepPixels(TextPixels& Entry, const QImage& Scratch, QRect Box, QRect Read, QPoint Anchor);
    void SetPixels(const TextPixels& Kept, int X, int Y);
    void PainterText(const TLogFont& LogFont, int X, int Y, const QString& Text);
    // Makes every handle to what is kept stale.
    void DropHandles();

    QPaintDevice* device_ = nullptr;
    // The device's size, read once: the drawing asks for it at every point.
    int width_ = 0;
    int height_ = 0;
    bool printer_ = false;
    std::unique_ptr<QPainter> painter_;
    bool applied_ = false;
    bool fontSet_ = false;
    TPen appliedPen_;
    TBrush appliedBrush_;
    TFont appliedFont_;
    std::optional<TFont> metricsFont_;
    QFont qfont_;
    std::optional<QFontMetrics> metrics_;
    std::vector<LogFontEntry> logFonts_;
    std::size_t nextLogFont_ = 0;
    bool keepShaped_ = true;
    std::vector<std::unique_ptr<ShapedFont>> shaped_;
    std::size_t shapedTexts_ = 0;
    std::unique_ptr<RenderedTexts> rendered_;
    std::uint64_t generation_ = 0;
};
