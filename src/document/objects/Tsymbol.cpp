/*
 * Draws, picks, stores and exports a symbol placed on the map by its code. Drawing takes the
 * catalogue definition first, then the block found under the code, then a single pixel; bounds,
 * picking and the drag outline go by the block, or by the anchor when there is none. Both lookups
 * are cached in the object and checked against the current list, its generation counter and the
 * code, so methods must reach them through CatalogueType and GetTempBlock. DrawAngle and
 * EffectiveRescale turn the stored placement into the one in effect, which drawing, saving and DXF
 * export share.
 */
#include "document/objects/Tsymbol.h"

#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "formats/recode/RecodeTable.h"
#include "document/objects/TBlocks.h"
#include "document/io/TextFile.h"
#include "document/Tobjlist.h"
#include "document/Tstlist.h"
#include "document/Utils.h"
#include "document/render/SymbolDef.h"
#include "document/render/View.h"

#include <QImage>
#include <QPainter>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {

constexpr double TwoPi = 2 * M_PI;

// Writes straight into the image when the canvas offers one, otherwise fills a 1 x 1 rectangle
// through the painter.
void SetCanvasPixel(TCanvas& Canvas, int x, int y, TColor Color)
{
    if (QImage* img = Canvas.DirectImage()) {
        // The raw write has no clipping of its own, so a pixel outside the image must be dropped
        // here. The cast takes a pixel as 32 bits wide.
        if (x >= 0 && y >= 0 && x < img->width() && y < img->height())
            reinterpret_cast<QRgb*>(img->scanLine(y))[x] = 0xFF000000u | ToQColor(Color).rgb();
        return;
    }
    if (QPainter* p = Canvas.ShapePainter()) {
        p->save();
        p->setCompositionMode(QPainter::CompositionMode_Source);
        p->fillRect(QRect(x, y, 1, 1), ToQColor(Color));
        p->restore();
    }
}

// A factor times 1000, rounded; 1000 when it does not fit.
long long Permille(double f)
{
    const double v = std::nearbyint(f * 1000);
    // The finite test is needed for NaN, which passes both range comparisons and would make the
    // cast undefined.
    if (!std::isfinite(v) || v < INT_MIN || v > INT_MAX)
        return 1000;
    return (long long)v;
}

// Tries the text as an integer first and as a real only when that fails.
bool ToNumber(std::string_view text, double& value)
{
    long long i = 0;
    if (TTextFile::ToInt(text, i)) {
        value = double(i);
        return true;
    }
    return TTextFile::ToReal(text, value);
}

} // namespace

bool IsOrientedCode(const QString& Code)
{
    static const QStringList codes = {
        QStringLiteral("516"), QStringLiteral("517"), QStringLiteral("518"), QStringLiteral("521"),
        QStringLiteral("522"), QStringLiteral("523"), QStringLiteral("526"), QStringLiteral("992"),
        QStringLiteral("993"), QStringLiteral("PNN"), QStringLiteral("PSN"), QStringLiteral("PWN"),
        QStringLiteral("PLT"),
    };
    return Code.size() == 3 && codes.contains(Code);
}

T_Symbol::T_Symbol(const QString& Number0, double x0, double y0, double Angle0, double Height0, const QString& Code0,
                   unsigned LayerNumber, TColor Color)
    : T_Node(x0, y0, LayerNumber, Color)
    , Number(Number0.left(NumberLength))
    , Angle(Angle0)
    , Height(Height0)
    , Code(Code0.left(CodeLength))
{
    // Uses the code already cut to CodeLength, the same text that later lookups see.
    ZeroKata = IsOrientedCode(Code) ? SymbolDefOrientation(Code) : 0;
}

const T_Symbol_Type* T_Symbol::CatalogueType() const
{
    if (!SymbolTypes)
        return nullptr;
    // typeKnown_ is kept apart from type_ so that a code missing from the catalogue is remembered
    // too and not searched for at each call. A new list, a new generation or a changed code starts
    // a new search.
    if (!typeKnown_ || typeList_ != SymbolTypes || typeGeneration_ != T_Symbol_Type_List::Generation()
        || typeCode_ != Code) {
        type_ = SymbolTypes->FindType(Code);
        typeList_ = SymbolTypes;
        typeGeneration_ = T_Symbol_Type_List::Generation();
        typeCode_ = Code;
        typeKnown_ = true;
    }
    return type_;
}

T_Block* T_Symbol::GetTempBlock()
{
    // The cached pointer belongs to the block list it came from, so it is dropped before use once
    // that list, its generation or the code has changed.
    if (RelinkBlocks || linkList_ != MapBlocks || linkGeneration_ != T_Block_List::Generation() || linkCode_ != Code)
        Invalidate();
    // Checked with a null TempBlock means the search was made and found nothing.
    if (TempBlock || Checked)
        return TempBlock;
    // Checked stays false here, so the search is made once a code and a list exist.
    if (Code.isEmpty() || !MapBlocks)
        return nullptr;
    TempBlock = MapBlocks->GetBlock(Code);
    Checked = true;
    linkList_ = MapBlocks;
    linkGeneration_ = T_Block_List::Generation();
    linkCode_ = Code;
    return TempBlock;
}

void T_Symbol::Invalidate()
{
    TempBlock = nullptr;
    Checked = false;
}

// The orientation in effect: for an oriented code the catalogue's description overrides the stored
// value, unless it gives 0. A stored 0 is never overridden.
int T_Symbol::EffectiveZeroKata() const
{
    if (ZeroKata == 0 || !IsOrientedCode(Code))
        return ZeroKata;
    const T_Symbol_Type* t = CatalogueType();
    const int o = SymbolDescOrientation(t ? t->Desc : QString());
    return o != 0 ? o : ZeroKata;
}

// Angle is stored relative to ZeroKata. When the catalogue gives the other orientation, a quarter
// turn makes up the difference: with ZeroKata -1, catalogue 1 and Angle pi, the result is pi / 2.
double T_Symbol::DrawAngle() const
{
    const int o = EffectiveZeroKata();
    if (o == ZeroKata)
        return Angle;
    return o == 1 ? Angle - M_PI / 2 : Angle + M_PI / 2;
}

void T_Symbol::EffectiveRescale(double& rx, double& ry) const
{
    if (CatalogueType()) {
        rx = 1;
        ry = 1;
    } else {
        rx = ReScaleX;
        ry = ReScaleY;
    }
}

// Goes from the cheapest test to the dearest: the anchor, the block's box, then the placed
// entities. A symbol with no block is judged by its anchor alone.
bool T_Symbol::Visible(T_Viewport& Viewport)
{
    if (Viewport.minxw() < X && X < Viewport.maxxw() && Viewport.minyw() < Y && Y < Viewport.maxyw())
        return true;
    T_Block* block = GetTempBlock();
    if (!block)
        return false;
    double rx, ry;
    EffectiveRescale(rx, ry);
    // The box of the whole placed block rules most symbols out without
    // placing their entities.
    double a, b, c, d;
    // On success a, b are the smallest X and Y of the box and c, d the largest.
    if (!block->PlacedBounds(X, Y, DrawAngle(), rx, ry, a, b, c, d))
        return false;
    if (a > Viewport.maxxw() || c < Viewport.minxw() || b > Viewport.maxyw() || d < Viewport.minyw())
        return false;
    // A box wholly inside the window needs no placing: each entity is
    // drawn only where it shows anyway.
    if (Viewport.minxw() < a && c < Viewport.maxxw() && Viewport.minyw() < b && d < Viewport.maxyw())
        return true;
    return block->VisibleCutAt(X, Y, DrawAngle(), rx, ry, Viewport.minxw(), Viewport.minyw(), Viewport.maxxw(),
                               Viewport.maxyw());
}

// Hands the block the placement and layer of this symbol; the symbol itself is not removed here.
// False when the code has no block.
bool T_Symbol::Explode()
{
    T_Block* block = GetTempBlock();
    if (!block)
        return false;
    double rx, ry;
    EffectiveRescale(rx, ry);
    block->ExplodeAt(X, Y, DrawAngle(), rx, ry, int(LayerNumber));
    return true;
}

void T_Symbol::Draw(T_Viewport& Viewport, bool Erase)
{
    if (!Viewport.Canvas || !Visible(Viewport) || !Showed())
        return;
    TCanvas& canvas = *Viewport.Canvas;
    TViewportStateGuard guard(Viewport, TViewportStateGuard::Pen | TViewportStateGuard::Brush);
    // Erasing is the same drawing done in the background colour.
    const TColor color = Erase ? Viewport.BackgroundColor : PColor;
    canvas.Pen.Color = color;
    canvas.Pen.Mode = pmCopy;
    canvas.Pen.Style = psSolid;
    canvas.Brush.Color = color;
    canvas.Brush.Style = bsSolid;
    // Terrain Y runs along the canvas columns and terrain X along the rows, hence the crossed
    // names.
    const int col = Viewport.t2vy(Y);
    const int row = Viewport.t2vx(X);
    if (const T_Symbol_Type* t = CatalogueType()) {
        TRect r;
        DrawSymbolDef(col, row, t->Desc, DrawAngle(), Viewport.PixelSizeX, Viewport.PixelSizeY,
                      Viewport.EnlargeFactor, t->Width, canvas, Viewport.BackgroundColor, r);
    } else if (T_Block* block = GetTempBlock()) {
        // The stored rescales can be passed as they are: this branch is reached only without a
        // catalogue type, where EffectiveRescale would give the same.
        block->DrawAt(X, Y, DrawAngle(), ReScaleX, ReScaleY, Viewport, Erase);
    } else {
        SetCanvasPixel(canvas, col, row, color);
    }
    if (Selected) {
        const int r = RoundPixel(5 / Viewport.EnlargeFactor);
        DrawSelection(Viewport, QPoint(col - r, row - r), QPoint(col + r, row + r), Erase);
    }
}

// Without a block the outline is a small square around the anchor. In not-XOR mode drawing it a
// second time at the same place removes it.
void T_Symbol::DrawShape(T_Viewport& Viewport)
{
    if (T_Block* block = GetTempBlock()) {
        double rx, ry;
        EffectiveRescale(rx, ry);
        block->DrawShapeAt(X, Y, DrawAngle(), rx, ry, Viewport);
        return;
    }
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
    const int r = RoundPixel(5 / Viewport.EnlargeFactor);
    canvas.Rectangle(col - r, row - r, col + r, row + r);
}

bool T_Symbol::VisibleCut(double minxc, double minyc, double maxxc, double maxyc)
{
    if (minxc < X && X < maxxc && minyc < Y && Y < maxyc)
        return true;
    T_Block* block = GetTempBlock();
    if (!block)
        return false;
    double rx, ry;
    EffectiveRescale(rx, ry);
    return block->VisibleCutAt(X, Y, DrawAngle(), rx, ry, minxc, minyc, maxxc, maxyc);
}

bool T_Symbol::Selection(T_Viewport& Viewport, int X0, int Y0)
{
    // Half the side of the square that catches a click: with EnlargeFactor 1, 4 / 2 gives 2 pixels
    // either way.
    const int h = RoundPixel(4 / Viewport.EnlargeFactor) / 2;
    // X0 is a canvas column and Y0 a row, so they are compared with terrain Y and X. Widening to
    // long long keeps the subtraction from overflowing for far-off anchors.
    if (std::llabs((long long)Y0 - Viewport.t2vx(X)) <= h && std::llabs((long long)X0 - Viewport.t2vy(Y)) <= h)
        return true;
    T_Block* block = GetTempBlock();
    if (!block)
        return false;
    double rx, ry;
    EffectiveRescale(rx, ry);
    return block->SelectionAt(X, Y, DrawAngle(), rx, ry, X0, Y0, Viewport);
}

// Widens the caller's bounds by the placed block, or by the anchor point when there is none.
void T_Symbol::GetMax(double& minx, double& miny, double& maxx, double& maxy)
{
    if (T_Block* block = GetTempBlock()) {
        double rx, ry;
        EffectiveRescale(rx, ry);
        block->GetMaxAt(X, Y, DrawAngle(), rx, ry, minx, miny, maxx, maxy);
        return;
    }
    minx = std::min(minx, X);
    miny = std::min(miny, Y);
    maxx = std::max(maxx, X);
    maxy = std::max(maxy, Y);
}

QByteArray SymbolRescaleLine(double ReScaleX, double ReScaleY, double Height)
{
    // Decided on the factors as the file holds them: a factor within half a
    // thousandth of 1 would be stored as 1000 and read back as no rescale,
    // and its height would be lost on the way; it is no rescale right away.
    const long long px = Permille(ReScaleX), py = Permille(ReScaleY);
    if ((px != 0 && px != 1000) || (py != 0 && py != 1000)) {
        char buf[64];
        const int n = std::snprintf(buf, sizeof buf, "%lld.%llde000", px, py);
        return QByteArray(buf, n);
    }
    // The largest doubles have 309 digits before the point, so the buffer must be far longer than
    // usual heights need.
    char buf[400];
    const int n = TTextFile::FormatFixed(Height, 4, buf);
    return QByteArray(buf, n);
}

// Tells three forms apart: "1500.2000e000" gives rescales 1.5 and 2, "1500" gives 1.5 for both,
// "12.5000" is a height. Only the values the line holds are set, so the caller must fill in
// defaults first.
bool ReadSymbolRescaleLine(std::string_view Line, double& ReScaleX, double& ReScaleY, double& Height)
{
    // Must be tested first, since this form also contains the '.' and 'e' that mark a height
    // below.
    if (Line.find("e000") != std::string_view::npos) {
        const std::size_t sep = Line.find_first_of(",.");
        if (sep == std::string_view::npos)
            return false;
        const std::size_t e = Line.find('e', sep + 1);
        double rx = 0, ry = 0;
        if (!ToNumber(Line.substr(0, sep), rx) || !ToNumber(Line.substr(sep + 1, e - sep - 1), ry))
            return false;
        ReScaleX = rx / 1000;
        ReScaleY = ry / 1000;
        return true;
    }
    // The reader forces '.' as the separator while a map is read.
    if (Line.find_first_of(".Ee") == std::string_view::npos) {
        double v = 0;
        if (!ToNumber(Line, v))
            return false;
        ReScaleX = ReScaleY = v / 1000;
        return true;
    }
    double h = 0;
    if (!TTextFile::NumberLineToReal(Line, h))
        return false;
    Height = h;
    return true;
}

// Reading starts after the type code and collects the symbol's own lines in locals, so a failure
// among them leaves the object's fields as they were.
bool T_Symbol::Serialize(TTextFile& F, bool Write)
{
    if (Write) {
        F.WriteInt(otSymbol);
        F.WriteTextLine(Number);
        // The angle in effect is written together with the orientation in effect. With Angle 1,
        // ZeroKata 1 and catalogue -1, the angle becomes 2.5708 and is stored as 8.8540; reading
        // takes 2 pi off again and sets ZeroKata to -1.
        double angle = DrawAngle();
        if (IsOrientedCode(Code)) {
            // The stored angle carries the orientation: 2 pi added for -1.
            // Whole turns either way come off first (not just one), so the
            // reader never takes a turn of the angle for the orientation;
            // an angle that "%.4f" would round up to a full turn is written
            // as 0, the same direction.
            angle = std::fmod(angle, TwoPi);
            if (angle < 0)
                angle += TwoPi;
            // For example 6.28316 would be written as 6.2832, which is above 2 pi (6.283185) and
            // would be read as orientation -1.
            if (angle >= 6.28315)
                angle = 0;
            if (EffectiveZeroKata() == -1)
                angle += TwoPi;
        }
        F.WriteRealLine(angle);
        double rx, ry;
        EffectiveRescale(rx, ry);
        const QByteArray third = SymbolRescaleLine(rx, ry, Height);
        F.WriteBytesLine(std::string_view(third.constData(), std::size_t(third.size())));
        F.WriteTextLine(Code);
        return T_Node::Serialize(F, true) && !F.Failed();
    }

    QString number, code;
    double angle = 0;
    std::string_view line;
    F.ReadText(number);
    if (!F.ReadRealLine(angle) || !F.ReadRawLine(line))
        return false;
    double rx = 1, ry = 1, height = 0;
    if (!ReadSymbolRescaleLine(line, rx, ry, height))
        return false;
    // A missing code line is no error; the symbol is then read with an empty code.
    if (!F.ReadSharedLine(code))
        code.clear();
    Number = number.left(NumberLength);
    Code = code.left(CodeLength);
    ReScaleX = rx;
    ReScaleY = ry;
    Height = height;
    ZeroKata = 0;
    if (IsOrientedCode(Code)) {
        if (angle < TwoPi) {
            ZeroKata = 1;
        } else {
            ZeroKata = -1;
            angle -= TwoPi;
        }
    }
    Angle = angle;
    // Forgets the block of the former code, so the next GetTempBlock searches again.
    Invalidate();
    return T_Node::Serialize(F, false);
}

T_Node* T_Symbol::Duplicate()
{
    auto* s = new T_Symbol(Number, X, Y, Angle, Height, Code, LayerNumber, PColor);
    s->ReScaleX = ReScaleX;
    s->ReScaleY = ReScaleY;
    // The constructor derives ZeroKata from the code, which may differ from this object's value;
    // Angle means the same direction only with the original ZeroKata.
    s->ZeroKata = ZeroKata;
    s->GroupIndex = CopiedGroupIndex();
    return s;
}

bool T_Symbol::Equals(T_Node* Node)
{
    if (!Node || Node->TypeTag() != otSymbol || !T_Node::Equals(Node))
        return false;
    const auto* o = static_cast<const T_Symbol*>(Node);
    // One turn is added to a negative angle, so -pi / 2 and 3 pi / 2 compare as equal.
    double a1 = Angle, a2 = o->Angle;
    if (a1 < 0)
        a1 += TwoPi;
    if (a2 < 0)
        a2 += TwoPi;
    return std::fabs(Height - o->Height) <= 1e-4 && Number == o->Number && Code == o->Code
        && std::fabs(a1 - a2) <= 1e-4 && ReScaleX == o->ReScaleX && ReScaleY == o->ReScaleY;
}

// Falls back to the code itself when the recoded one leaves no usable name. INSERT finds its block
// by name, so the block's definition has to be exported under this same name.
QString DxfSymbolBlockName(const QString& Code)
{
    const QString name = DxfSafeName(RecodeSymbolCode(Code));
    return name.isEmpty() ? DxfSafeName(Code) : name;
}

void T_Symbol::ExportDxf(TTextFile& F)
{
    // An INSERT needs a block name, so a symbol with a blank code is left out of the export.
    if (StripSpacesAndTabs(Code).isEmpty())
        return;
    // The placement the symbol is drawn with: the quarter turn of an
    // oriented code follows the catalogue, and a catalogue symbol keeps no
    // rescales.
    double rx, ry;
    EffectiveRescale(rx, ry);
    F.WriteBytesLine("  0");
    F.WriteBytesLine("INSERT");
    F.WriteBytesLine("  2");
    F.WriteLine(DxfSymbolBlockName(Code));
    T_Node::ExportDxf(F);
    // DXF x is the terrain Y (east), so the DXF x scale is ReScaleY.
    F.WriteBytesLine(" 10");
    WriteDxfFixed(F, Y, 4);
    F.WriteBytesLine(" 20");
    WriteDxfFixed(F, X, 4);
    F.WriteBytesLine(" 30");
    if (Cfg.DXF3D)
        WriteDxfFixed(F, Height, 4);
    else
        F.WriteBytesLine("0");
    F.WriteBytesLine(" 50");
    // Radians to degrees: pi / 2 is written as 90.00000.
    WriteDxfFixed(F, DrawAngle() * 57.29577951308, 5);
    F.WriteBytesLine(" 41");
    WriteDxfFixed(F, ry, 5);
    F.WriteBytesLine(" 42");
    WriteDxfFixed(F, rx, 5);
}

// The raised flag makes GetTempBlock drop and renew each symbol's link even when list, generation
// and code look unchanged. It must be lowered at the end, or later calls would search every time.
void RelinkSymbolBlocks()
{
    RelinkBlocks = true;
    if (MapObjects) {
        for (T_Node* node : *MapObjects) {
            if (node->TypeTag() == otSymbol)
                static_cast<T_Symbol*>(node)->GetTempBlock();
        }
    }
    RelinkBlocks = false;
}

// The maker gives an empty symbol on the active layer in the active colour, for Serialize to fill
// in.
void RegisterSymbolMaker()
{
    RegisterNodeMaker(otSymbol, [] {
        return new T_Symbol(QString(), 0, 0, 0, 0, QString(), ActiveLayer, ActiveColor);
    });
}
