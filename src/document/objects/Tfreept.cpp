#include "document/objects/Tfreept.h"

#include "document/io/Format.h"
#include "document/Globals.h"
#include "document/io/TextFile.h"
#include "document/objects/Ttext.h"
#include "document/render/Canvas.h"
#include "document/render/Hersh.h"
#include "document/render/PickPixels.h"
#include "document/render/View.h"

#include "platform/DecimalSeparator.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

QString Cut(const QString& s)
{
    return s.left(T_Free_Point::TextLength);
}

// Sets the pixels of the box (right and bottom edges excluded) in the
// colour straight on an image surface, as the painter fills them with an
// opaque colour in copy mode; false when the painter must. A map at
// zoom-all has a point of a pixel or two for every surveyed point.
bool FillDirect(TCanvas& Canvas, int L, int T, int R, int B, TColor Color)
{
    if (Canvas.Pen.Mode != pmCopy)
        return false;
    QImage* image = Canvas.DirectImage();
    if (!image)
        return false;
    const QColor color = ToQColor(Color);
    if (color.alpha() != 255)
        return false;
    const QRgb pixel = color.rgb();
    L = std::max(L, 0);
    T = std::max(T, 0);
    R = std::min(R, image->width());
    B = std::min(B, image->height());
    for (int y = T; y < B && L < R; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image->scanLine(y));
        std::fill(row + L, row + R, pixel);
    }
    return true;
}

// What the painter sets for a small circle of a one-pixel pen and a solid
// or no brush, kept by the size of its box: every point of a map shows one
// of the same few, and an integer box sets the same pixels wherever it is.
// Per pixel of the box: 0 untouched, 1 the pen, 2 the brush.
struct CircleStamp {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Roles;
};

constexpr int LargestStamp = 24;

const CircleStamp* Stamp(int Width, int Height)
{
    if (Width > LargestStamp || Height > LargestStamp)
        return nullptr;
    static std::vector<CircleStamp> stamps((LargestStamp + 1) * (LargestStamp + 1));
    CircleStamp& s = stamps[std::size_t(Width * (LargestStamp + 1) + Height)];
    if (s.Width == 0) {
        // Drawn in the middle of a surface with room around it, as the
        // canvas's painter draws: aliased, the canvas's own pen.
        constexpr QRgb Untouched = 0xFF000000u, PenInk = 0xFF00FF00u, BrushInk = 0xFF0000FFu;
        constexpr int Margin = 8;
        QImage scratch(Width + 2 * Margin, Height + 2 * Margin, QImage::Format_RGB32);
        scratch.fill(Untouched);
        {
            QPainter p(&scratch);
            p.setRenderHint(QPainter::Antialiasing, false);
            TPen pen;
            pen.Color = RGBColor(0, 255, 0);
            p.setPen(ToQPen(pen));
            p.setBrush(QColor::fromRgb(BrushInk));
            p.drawEllipse(QRect(Margin, Margin, Width - 1, Height - 1));
        }
        std::vector<std::uint8_t> roles(std::size_t(Width * Height), 0);
        for (int y = 0; y < scratch.height(); ++y) {
            for (int x = 0; x < scratch.width(); ++x) {
                const QRgb v = scratch.pixel(x, y) | 0xFF000000u;
                if (v == Untouched)
                    continue;
                const bool inside = x >= Margin && y >= Margin && x < Margin + Width && y < Margin + Height;
                if (!inside || (v != PenInk && v != BrushInk)) {
                    s.Width = -1; // drawn by the painter
                    return nullptr;
                }
                roles[std::size_t((y - Margin) * Width + x - Margin)] = v == PenInk ? 1 : 2;
            }
        }
        s.Roles = std::move(roles);
        s.Width = Width;
        s.Height = Height;
    }
    return s.Width > 0 ? &s : nullptr;
}

// Sets a small circle's pixels straight on an image surface; false when the
// painter must draw it.
bool StampDirect(TCanvas& Canvas, int L, int T, int R, int B)
{
    const TPen& pen = Canvas.Pen;
    if (pen.Mode != pmCopy || pen.Style != psSolid || pen.Width > 1
        || (Canvas.Brush.Style != bsSolid && Canvas.Brush.Style != bsClear))
        return false;
    QImage* image = Canvas.DirectImage();
    if (!image)
        return false;
    const CircleStamp* stamp = Stamp(R - L, B - T);
    if (!stamp)
        return false;
    const QColor penColor = ToQColor(pen.Color), brushColor = ToQColor(Canvas.Brush.Color);
    if (penColor.alpha() != 255 || brushColor.alpha() != 255)
        return false;
    const QRgb colours[3] = {0, penColor.rgb(), Canvas.Brush.Style == bsSolid ? brushColor.rgb() : 0};
    const int w = image->width(), h = image->height();
    for (int y = std::max(T, 0); y < std::min(B, h); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image->scanLine(y));
        const std::uint8_t* roles = stamp->Roles.data() + std::size_t((y - T) * stamp->Width);
        for (int x = std::max(L, 0); x < std::min(R, w); ++x) {
            const std::uint8_t role = roles[x - L];
            if (role && colours[role])
                row[x] = colours[role];
        }
    }
    return true;
}

// The canvas's ellipse inside the box (left, top) to (right, bottom), the
// right and bottom edges excluded, outlined with the pen and filled with
// the brush.
void Ellipse(TCanvas& Canvas, int Left, int Top, int Right, int Bottom)
{
    const int l = std::min(Left, Right), r = std::max(Left, Right);
    const int t = std::min(Top, Bottom), b = std::max(Top, Bottom);
    if (!Canvas.Device() || r - l < 1 || b - t < 1)
        return;
    if (r - l <= 2 && b - t <= 2 && Canvas.Pen.Style == psSolid
        && FillDirect(Canvas, l, t, r, b, Canvas.Pen.Color))
        return;
    if (r - l > 2 && StampDirect(Canvas, l, t, r, b))
        return;
    QPainter* p = Canvas.ShapePainter();
    if (!p)
        return;
    if (r - l <= 2 && b - t <= 2) {
        p->fillRect(QRect(l, t, r - l, b - t), p->pen().color());
        return;
    }
    p->drawEllipse(QRect(l, t, r - l - 1, b - t - 1));
}

void SetPixel(TCanvas& Canvas, int Column, int Row, TColor Color)
{
    if (!Canvas.Device() || FillDirect(Canvas, Column, Row, Column + 1, Row + 1, Color))
        return;
    if (QPainter* p = Canvas.ShapePainter())
        p->fillRect(QRect(Column, Row, 1, 1), ToQColor(Color));
}

// The metrics of the number font, kept between calls: the pointer tool
// asks every point of the map for its number box on a click. Dropped
// with the application, whose fonts they use.
const QFontMetrics& NumberFontMetrics(const TFont& Font)
{
    struct Cache {
        TFont Font;
        QFontMetrics Metrics;
    };
    static std::unique_ptr<Cache> cache;
    static bool cleanup = false;
    if (!cleanup) {
        cleanup = true;
        qAddPostRoutine([] {
            cache.reset();
            cleanup = false;
        });
    }
    if (!cache || !(cache->Font == Font))
        cache = std::make_unique<Cache>(Cache{Font, QFontMetrics(Font.ToQFont())});
    return cache->Metrics;
}

// FreeLabelPixelHeight at the screen's resolution Dpi, as FontHeight
// states the size at it.
int LabelPixelHeight(const TFont& Font, double PixelSizeX, double Dpi)
{
    const double v = FontHeightAt(Font, Dpi) * 0.0254 / PixelSizeX / Dpi;
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(std::trunc(v), -double(T_Viewport::PixelLimit), double(T_Viewport::PixelLimit)));
}

// A label font as drawn at a pixel size and screen resolution: found once
// for the font and both (every point of a redraw draws its labels in the
// same three).
struct LabelFont {
    TFont Font;
    double PixelSizeX = 0;
    double Dpi = 0;
    TLogFont Log;
};

const LabelFont& LabelFontAt(LabelFont& Kept, const TFont& Font, double PixelSizeX, double Dpi)
{
    if (!(Kept.PixelSizeX == PixelSizeX && Kept.Dpi == Dpi && Kept.Font == Font)) {
        Kept.Font = Font;
        Kept.PixelSizeX = PixelSizeX;
        Kept.Dpi = Dpi;
        Kept.Log = MapTextLogFont(Font, LabelPixelHeight(Font, PixelSizeX, Dpi), 0, Font.Underline);
    }
    return Kept;
}

// What the canvas keeps of a point's labels, and the height's text: a
// redraw draws the same points again and finds their labels without
// looking their strings up. A point finds its slot by the number it keeps;
// slots are handed out in turn round the table, so a point keeps its own
// while fewer others are drawn after it than there are slots. Nothing in a
// slot need be the point's own: the canvas checks a handle against the font
// and the string before it uses it, and a height's text is kept with the
// height and the settings it was written with.
struct LabelSlot {
    const T_Free_Point* Owner = nullptr;
    double Height = 0;
    int Digits = 0;
    QChar Separator;
    QString HeightText;
    TTextHandle Number;
    TTextHandle HeightLabel;
};

// More than a screen shows labels of.
constexpr std::uint32_t LabelSlots = 8192;

// Never destroyed: a point that outlives the statics at exit still looks
// at its slot when it is deleted.
LabelSlot* LabelTable()
{
    static LabelSlot* const table = new LabelSlot[LabelSlots];
    return table;
}

LabelSlot& SlotOf(const T_Free_Point* Point, std::uint32_t& Index)
{
    LabelSlot* const table = LabelTable();
    static std::uint32_t next = 0;
    if (Index == 0 || Index > LabelSlots || table[Index - 1].Owner != Point) {
        Index = next + 1;
        next = (next + 1) % LabelSlots;
        LabelSlot& slot = table[Index - 1];
        slot.Owner = Point;
        slot.Number = TTextHandle{};
        slot.HeightLabel = TTextHandle{};
    }
    return table[Index - 1];
}

// FormatHeight of the height, kept in the slot while the height and the
// settings it depends on stay.
const QString& HeightText(LabelSlot& Slot, double Height)
{
    const int digits = Cfg.ndigH;
    const QChar separator = GetDecimalSeparator();
    if (Slot.HeightText.isNull() || std::memcmp(&Slot.Height, &Height, sizeof Height) != 0 || Slot.Digits != digits
        || Slot.Separator != separator) {
        Slot.HeightText = FormatHeight(Height);
        Slot.Height = Height;
        Slot.Digits = digits;
        Slot.Separator = separator;
    }
    return Slot.HeightText;
}

bool ReadIntLine(TTextFile& F, int& v)
{
    long long n = 0;
    if (!F.ReadIntLine(n) || n < INT_MIN || n > INT_MAX)
        return false;
    v = int(n);
    return true;
}

} // namespace

int FreeLabelPixelHeight(const TFont& Font, const T_Viewport& Viewport)
{
    return LabelPixelHeight(Font, Viewport.PixelSizeX, ScreenLogicalDpi());
}

T_Free_Point::T_Free_Point(const QString& Number0, double x0, double y0, double Height0, const QString& Code0,
                           unsigned LayerNumber, TColor Color)
    : T_Node(x0, y0, LayerNumber, Color)
    , dx(Cfg.FreeNumberDX)
    , dy(Cfg.FreeNumberDY)
    , Height(std::fabs(Height0) >= 1e15 || !std::isfinite(Height0) ? 0 : Height0)
    , Number(Cut(Number0))
    , Code(Cut(Code0))
{
}

// A deleted point's slot keeps nothing: its height's text would otherwise
// stay until the slot's turn comes round again.
T_Free_Point::~T_Free_Point()
{
    if (labelSlot_ == 0 || labelSlot_ > LabelSlots)
        return;
    LabelSlot& slot = LabelTable()[labelSlot_ - 1];
    if (slot.Owner == this)
        slot = LabelSlot{};
}

bool T_Free_Point::Visible(const T_Viewport& Viewport) const
{
    return X > Viewport.minxw() && X < Viewport.maxxw() && Y > Viewport.minyw() && Y < Viewport.maxyw();
}

int T_Free_Point::PixelRadius(const T_Viewport& Viewport) const
{
    return Viewport.MToPixelX(Cfg.FreeRadius / 2000);
}

void T_Free_Point::NumberBox(T_Viewport& Viewport, int& Left, int& Top, int& Right, int& Bottom) const
{
    Left = Top = Right = Bottom = 0;
    if (!Cfg.FreeNumber)
        return;
    // Measured at the screen's resolution, as the label is drawn there.
    const QFontMetrics& fm = NumberFontMetrics(Cfg.FreeNumberFont);
    Left = Viewport.t2vy(Y) + Viewport.MToPixelY(dy / 1000.0);
    Right = Left + fm.horizontalAdvance(Number);
    Top = Viewport.t2vx(X) - Viewport.MToPixelX(dx / 1000.0);
    Bottom = Top + fm.height();
}

int FreeNumberReachPixels()
{
    if (!Cfg.FreeNumber)
        return 0;
    const QFontMetrics& fm = NumberFontMetrics(Cfg.FreeNumberFont);
    return (T_Free_Point::TextLength + 1) * std::max(fm.maxWidth(), fm.averageCharWidth()) + fm.height() + 1;
}

void T_Free_Point::Draw(T_Viewport& Viewport, bool Erase)
{
    if (!Showed() || !Visible(Viewport) || !Viewport.Canvas)
        return;
    TCanvas& canvas = *Viewport.Canvas;
    TViewportStateGuard guard(Viewport, TViewportStateGuard::Font | TViewportStateGuard::Pen
                                            | TViewportStateGuard::Brush);
    const TColor c = Erase ? Viewport.BackgroundColor : PColor;
    // A device finer than 254 pixels per inch (a printer) gets pens of
    // 0.13 mm on paper; one pixel would vanish there.
    const bool fine = Viewport.PixelSizeX < 0.0001;
    canvas.Pen.Color = c;
    canvas.Pen.Mode = pmCopy;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Width = 1;
    if (fine)
        canvas.Pen.Width = std::max(1, RoundPixel(0.00013 / Viewport.EnlargeFactor / Viewport.PixelSizeX));
    canvas.Brush.Color = Viewport.BackgroundColor;
    canvas.Brush.Style = bsSolid;

    const int col = Viewport.t2vy(Y);
    const int row = Viewport.t2vx(X);
    const int r = PixelRadius(Viewport);
    if (Cfg.FreeCircle)
        Ellipse(canvas, col - r, row - r, col + r + 1, row + r + 1);
    if (Cfg.FreePoint) {
        SetPixel(canvas, col, row, c);
        if (fine)
            Ellipse(canvas, col - 1, row - 1, col + 1, row + 1);
    }

    double dpi = 0;
    const auto label = [&](const QString& text, const TFont& font, LabelFont& kept, int ox, int oy,
                           TTextHandle* handle) {
        if (text.isEmpty())
            return;
        const int lrow = row - Viewport.MToPixelX(ox / 1000.0);
        const int lcol = col + Viewport.MToPixelY(oy / 1000.0);
        if (UseVectorFont(font)) {
            const int v = LabelPixelHeight(font, Viewport.PixelSizeX, dpi);
            SetupVectorFont(font, Viewport, 0);
            VectFont->SetGlyphSize(v, v);
            VectFont->TextOutXY(canvas, lcol, lrow, text);
        } else {
            const LabelFont& f = LabelFontAt(kept, font, Viewport.PixelSizeX, dpi);
            canvas.Font = font;
            canvas.Font.Color = c;
            canvas.TextOut(f.Log, lcol, lrow, text, handle);
        }
    };
    // The labels' fonts of the last drawing, kept for the next point.
    static LabelFont numberFont, heightFont, codeFont;
    const bool heightShown = Cfg.FreeH && Height != 0;
    if (Cfg.FreeNumber || heightShown || Cfg.FreeCode) {
        dpi = ScreenLogicalDpi();
        LabelSlot& slot = SlotOf(this, labelSlot_);
        if (Cfg.FreeNumber)
            label(Number, Cfg.FreeNumberFont, numberFont, dx, dy, &slot.Number);
        if (heightShown)
            label(HeightText(slot, Height), Cfg.FreeHFont, heightFont, Cfg.FreeHDX, Cfg.FreeHDY, &slot.HeightLabel);
        if (Cfg.FreeCode)
            label(Code, Cfg.FreeCodeFont, codeFont, Cfg.FreeCodeDX, Cfg.FreeCodeDY, nullptr);
    }

    if (Selected)
        DrawSelection(Viewport, QPoint(col - r, row - r), QPoint(col + r, row + r), Erase);
}

void T_Free_Point::DrawShape(T_Viewport& Viewport)
{
    if (!Viewport.Canvas)
        return;
    TCanvas& canvas = *Viewport.Canvas;
    TViewportStateGuard guard(Viewport, TViewportStateGuard::Pen | TViewportStateGuard::Brush);
    canvas.Pen.Color = clBlack;
    canvas.Pen.Mode = pmNotXor;
    canvas.Pen.Style = psSolid;
    canvas.Brush.Style = bsClear;
    const int col = Viewport.t2vy(Y);
    const int row = Viewport.t2vx(X);
    const int r = PixelRadius(Viewport);
    Ellipse(canvas, col - r, row - r, col + r + 1, row + r + 1);
    if (Cfg.FreeNumber) {
        int l, t, rr, b;
        NumberBox(Viewport, l, t, rr, b);
        canvas.Rectangle(l, t, rr, b);
    }
}

bool T_Free_Point::VisibleCut(double minxc, double minyc, double maxxc, double maxyc)
{
    return minxc < X && X < maxxc && minyc < Y && Y < maxyc;
}

bool T_Free_Point::Selection(T_Viewport& Viewport, int X0, int Y0)
{
    const long long row = Viewport.t2vx(X);
    const long long col = Viewport.t2vy(Y);
    const long long near = PickPixels(Viewport, 4);
    if (std::llabs(Y0 - row) <= near && std::llabs(X0 - col) <= near)
        return true;
    if (!Cfg.FreeNumber)
        return false;
    int l, t, r, b;
    NumberBox(Viewport, l, t, r, b);
    return X0 > l && X0 < r && Y0 > t && Y0 < b;
}

bool T_Free_Point::Serialize(TTextFile& F, bool Write)
{
    if (Write) {
        Number = WithoutLineBreaks(Number);
        F.WriteInt(otFreePoint);
        F.WriteLine(Number);
        F.WriteRealLine(Height);
        F.WriteTextLine(Code);
        if (MapWriteVersion >= 45) {
            F.WriteInt(dx);
            F.WriteInt(dy);
            for (int i = 0; i < 8; ++i)
                F.WriteBytesLine("0");
        }
        return T_Node::Serialize(F, true) && !F.Failed();
    }

    QString number, code;
    double height = 0;
    if (!F.ReadLine(number) || !F.ReadRealLine(height) || !F.ReadSharedLine(code))
        return false;
    Number = Cut(number);
    Height = height;
    Code = Cut(code);
    if (MapReadVersion >= 45) {
        if (!ReadIntLine(F, dx) || !ReadIntLine(F, dy))
            return false;
        std::string_view reserved;
        for (int i = 0; i < 8; ++i) {
            if (!F.ReadRawLine(reserved))
                return false;
        }
    }
    return T_Node::Serialize(F, false);
}

void T_Free_Point::GetMax(double& minx, double& miny, double& maxx, double& maxy)
{
    minx = std::min(minx, X);
    maxx = std::max(maxx, X);
    miny = std::min(miny, Y);
    maxy = std::max(maxy, Y);
}

void T_Free_Point::ExportDxf(TTextFile& F)
{
    F.WriteBytesLine("  0");
    F.WriteBytesLine("POINT");
    T_Node::ExportDxf(F);
    F.WriteBytesLine(" 10");
    F.WriteRealLine(Y);
    F.WriteBytesLine(" 20");
    F.WriteRealLine(X);
    F.WriteBytesLine(" 30");
    if (Cfg.DXF3D)
        F.WriteRealLine(Height);
    else
        F.WriteBytesLine("0");
}

T_Node* T_Free_Point::Duplicate()
{
    auto* p = new T_Free_Point(Number, X, Y, Height, Code, LayerNumber, PColor);
    p->dx = dx;
    p->dy = dy;
    p->GroupIndex = CopiedGroupIndex();
    return p;
}

bool T_Free_Point::Equals(T_Node* Node)
{
    auto* p = dynamic_cast<T_Free_Point*>(Node);
    return p && T_Node::Equals(Node) && dx == p->dx && dy == p->dy && Height == p->Height && Number == p->Number
        && Code == p->Code;
}

void RegisterFreePointMaker()
{
    RegisterNodeMaker(otFreePoint, [] {
        return new T_Free_Point(QString(), 0, 0, 0, QString(), ActiveLayer, ActiveColor);
    });
}
