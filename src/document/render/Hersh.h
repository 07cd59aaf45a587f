#pragma once
// The program's stroke font ("#Wektorowy"). Its glyphs are polylines read
// once from the text form of a shape-font file (SYMBOLE/standard.shp) and
// drawn with the canvas pen at any size, angle and justification, so map
// texts scale and turn exactly alike on the screen, the printer and
// bitmaps.
#include <QByteArray>
#include <QLine>
#include <QPoint>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class TCanvas;
class T_Viewport;
struct TFont;

// One stroke of a glyph in font units: X along the text, Y downwards (as
// canvas rows). PenUp moves the pen there; otherwise a line is drawn to it.
struct VectFontStroke {
    double X = 0;
    double Y = 0;
    bool PenUp = false;
    bool operator==(const VectFontStroke&) const = default;
};

class VectFontChar {
public:
    // Strokes a glyph may hold; what a definition adds beyond them is
    // dropped.
    static constexpr int MaxStrokes = 1001;

    int code = 0;
    int numStrokes = 0;
    double Szer = 0; // width and advance in font units
    double Wys = 0;  // height in font units
    std::vector<VectFontStroke> pStroke;
};

// Glyph codes 0..512; an empty entry is a code without a glyph.
using VectFontFontType = std::array<std::unique_ptr<VectFontChar>, 513>;

class TVectFont {
public:
    TVectFont();

    int VectFontX = 0; // pen position: column and row of the next glyph
    int VectFontY = 0;
    double VectFontMaxX = 100; // font units spanned by the glyph size
    double AspectRatio = 1;
    VectFontFontType FontArray;
    double SinTheta = 0;
    double CosTheta = 1;
    double xiScale = 0.05; // pixels per font unit along the text
    double nuScale = 0.05; // pixels per font unit across the text
    int HStringJust = 0;   // -1 left, 0 centre, 1 right
    int VStringJust = 1;   // 1 top, 0 middle, -1 bottom
    bool Loaded = false;
    bool Underline = false;

    // Reads the glyphs of the file into the table (glyphs already there
    // stay unless the file redefines them). Loaded becomes true when the
    // file could be read and holds at least one glyph; a font without
    // glyphs would make every vector text vanish, so the texts then keep
    // their screen fonts.
    void LoadFont(const QString& VectFontGlyphsFileName);
    // The same from the file's bytes.
    void LoadFontData(const QByteArray& Data);
    // Frees the glyphs of codes 1..512.
    void DisposeFont();

    // Degrees, counter-clockwise.
    void SetAngle(double theta);
    // VectFontMaxX font units span xs pixels along the text and ys across.
    void SetGlyphSize(double xs, double ys);
    double GetAvgGlyphSize() const { return xiScale * VectFontMaxX; }
    // Pixels at the current size; 0 for a code without a glyph.
    double GlyphHeight(int GlyphNum) const;
    double GlyphWidth(int code) const;
    // Width of the text in pixels, its characters taken by their
    // Windows-1250 codes, as DrawString draws them.
    double TextWidth(const QString& s) const;
    double TextWidth8(const QByteArray& s) const;
    // The height of "A" x 1.8 whatever the text is.
    double TextHeight(const QString& s = QString()) const;
    // The same at glyph size Size whatever the current size is: the
    // advance of a code (its magnitude) and TextHeight.
    double GlyphWidthAt(int code, double Size) const;
    double TextHeightAt(double Size) const;
    // Changes whenever the glyphs may have changed, and differs between
    // any two fonts: what was measured in a font of another version may
    // no longer hold.
    std::uint64_t Version() const { return version_; }
    // Horizontal 0 left, 1 centre, 2 right; vertical 0 top, 1 middle,
    // 2 bottom; other values leave the setting as it is.
    void SetStringJustify(int Horizontal, int Vertical);
    void TextOutXY(TCanvas& Canvas, int x, int y, const QString& s);
    void TextOutXY8(TCanvas& Canvas, int x, int y, const QByteArray& s);

private:
    void SetFontMetrics(double MaxX, double Aspect);
    void MoveToXY(int x, int y);
    // Draws the glyph's lines at the pen position and moves the pen on.
    void DrawGlyph(TCanvas& Canvas, int code);
    void DrawString(TCanvas& Canvas, const QByteArray& s);
    void GlyphLines(const VectFontChar& g, int ox, int oy, std::vector<QLine>& out) const;
    void Advance(const VectFontChar& g);
    // The glyph drawn for a code: its own, or for a printable code the font
    // lacks a small box, so that a missing character is seen and keeps its
    // place in the text.
    const VectFontChar* GlyphOf(int code) const;
    void MakeMissingBox();
    std::unique_ptr<VectFontChar> missingBox_;
    std::uint64_t version_ = 0;
    void Changed();

    // Lines of the glyph being drawn.
    std::vector<QLine> lines_;

    // The pixels a glyph paints at one size, angle, pen width and
    // underline, relative to its origin. Drawing a glyph's lines always
    // lights the same pixels around its origin, so on an image the pixels
    // are set directly: the lines are drawn once per glyph and size.
    struct MaskKey {
        int Code;
        int PenWidth;
        bool Underline;
        double Xi, Nu, Sin, Cos;
        bool operator==(const MaskKey&) const = default;
    };
    struct MaskKeyHash {
        std::size_t operator()(const MaskKey& k) const;
    };
    struct GlyphMask {
        bool TooLarge = false; // drawn as lines every time
        std::vector<QPoint> Pixels;
    };
    const GlyphMask& MaskOf(const VectFontChar& g, int PenWidth);
    std::unordered_map<MaskKey, GlyphMask, MaskKeyHash> masks_;
};

// True when the vector font is loaded and the font stands for it (its name
// holds "#", or Cfg.TextOnlyVector is on).
bool UseVectorFont(const TFont& Font);
// Prepares VectFont for a map text in Font on the viewport: glyph size from
// the font's pixel height at the viewport's zoom, the angle, left and top
// justification, and the font's underline.
void SetupVectorFont(const TFont& Font, const T_Viewport& Viewport, double Angle);

// The screen's logical resolution in pixels per inch (96 without a screen).
double ScreenLogicalDpi();
// The font's height in screen pixels as the toolkit states a size in
// points: negative, -round(Size x dpi / 72).
int FontHeight(const TFont& Font);
// The same at a resolution the caller has read already.
int FontHeightAt(const TFont& Font, double Dpi);
// A text's pixel height on a viewport at its zoom (negative for a size in
// points): Trunc(FontHeight / EnlargeFactor x 0.0254 / PixelSizeX / dpi).
int FontPixelHeight(const TFont& Font, const T_Viewport& Viewport);

// Creates VectFont when it does not exist and loads SYMBOLE/standard.shp
// from the program's folders into it. Called once by the main window as it
// is created; false when the font could not be loaded.
bool LoadVectFont();
// Frees VectFont (tests and the end of the program).
void FreeVectFont();
