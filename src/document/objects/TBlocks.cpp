/*
 * Keeps named groups of drawing objects and draws, hit-tests, measures, explodes or exports a
 * group at a given position, angle and scale. A placed operation takes a T_Placing, which refuses
 * self-nesting and excessive depth, then works on copies that RefreshList puts in place, so the
 * entities keep their own coordinates. Drawing, selection and bounds use a mere frame when
 * Measure's cached total is too large. Those totals hold for one generation, a counter shared by
 * all lists, so whoever changes blocks must bump it through Changed or EntitiesChanged.
 * T_Block_List owns the blocks and finds them by upper-cased name.
 */
#include "document/objects/TBlocks.h"

#include "document/io/Format.h"
#include "document/DocumentHooks.h"
#include "document/Globals.h"
#include "document/io/Storage.h"
#include "document/io/TextFile.h"
#include "document/objects/Tline.h"
#include "document/objects/Tmemo.h"
#include "document/objects/Tnode.h"
#include "document/Tobjlist.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"
#include "document/Utils.h"
#include "document/render/View.h"
#include "platform/UserPrompt.h"

#include <QBuffer>
#include <QPolygonF>
#include <QSet>
#include <climits>
#include <algorithm>
#include <cmath>

bool RelinkBlocks = false;
QString BlockNamePattern = QStringLiteral("*");
unsigned T_Block_List::generation_ = 0;

namespace {

// The placement of a block: entity coordinates (x north, y east) go to
// the origin by (-xs, -ys), are scaled, turned counter-clockwise about the
// origin and moved to (x0, y0).
struct TPlacement {
    double xs = 0, ys = 0;
    double x0 = 0, y0 = 0;
    double fx = 1, fy = 1;
    bool scale = false;
    double angle = 0, c = 1, s = 0;

    TPlacement(double xs_, double ys_, double x0_, double y0_, double Angle, double ReScaleX, double ReScaleY)
        : xs(xs_)
        , ys(ys_)
        , x0(x0_)
        , y0(y0_)
        , fx(ReScaleX)
        , fy(ReScaleY)
        , angle(Angle)
    {
        // Factors of 0 or 1 alone leave the size; once one factor counts,
        // both are applied as they are.
        scale = (ReScaleX != 0 && ReScaleX != 1) || (ReScaleY != 0 && ReScaleY != 1);
        // At angle 0 the defaults c = 1 and s = 0 stand and Vector skips the turn, so an unturned
        // block gains no rounding error from it.
        if (angle != 0) {
            c = std::cos(angle);
            s = std::sin(angle);
        }
    }

    // A vector relative to an object's origin: scaled and turned only.
    void Vector(double& x, double& y) const
    {
        // Scaling comes before turning, so the factors act along the block's own axes and not
        // along the map's.
        if (scale) {
            x *= fx;
            y *= fy;
        }
        if (angle != 0) {
            // Both results are worked out before either is stored, since each needs the old x and
            // y. A quarter turn (c = 0, s = 1) takes the vector north 1, east 0 to north 0, east
            // -1, which is west and so counter-clockwise.
            const double east = y * c - x * s;
            const double north = y * s + x * c;
            x = north;
            y = east;
        }
    }
    void Point(double& x, double& y) const
    {
        // With xs = 10, ys = 20, x0 = 100, y0 = 200, both factors 2 and no turn, the point (13,
        // 24) becomes (3, 4), then (6, 8), then (106, 208).
        x -= xs;
        y -= ys;
        Vector(x, y);
        x += x0;
        y += y0;
    }
};

// Brings a placed copy back to its entity; false when the class is not
// known here and the copy must be made anew.
bool ResetCopy(T_Node& copy, const T_Node& orig)
{
    // The casts below rely on both nodes having the same tag, so a mismatch has to leave here.
    if (copy.TypeTag() != orig.TypeTag())
        return false;
    // Place adds to and multiplies what it finds, so the last placement must be undone first:
    // without this a symbol placed twice at 30 degrees would stand at 60. A field that Place or a
    // placed operation comes to alter has to be restored here as well.
    copy.X = orig.X;
    copy.Y = orig.Y;
    copy.PColor = orig.PColor;
    copy.LayerNumber = orig.LayerNumber;
    switch (orig.TypeTag()) {
    case otLine: {
        auto& c = static_cast<T_Line&>(copy);
        const auto& o = static_cast<const T_Line&>(orig);
        c.Width = o.Width;
        c.LineCode = o.LineCode;
        c.BrushColor = o.BrushColor;
        c.BrushStyle = o.BrushStyle;
        // With equal counts the vertices are overwritten one by one; a differing count needs the
        // whole list replaced.
        if (c.Count() != o.Count()) {
            c.SetVertices(o.Vertices());
        } else {
            for (int i = 0; i < o.Count(); ++i)
                c.SetVertex(i, o.Vertex(i));
        }
        return true;
    }
    case otSymbol: {
        auto& c = static_cast<T_Symbol&>(copy);
        const auto& o = static_cast<const T_Symbol&>(orig);
        // Invalidate runs just when the code differs, so an unchanged symbol copy keeps what it
        // has already worked out for its code.
        if (c.Code != o.Code) {
            c.Code = o.Code;
            c.Invalidate();
        }
        c.Angle = o.Angle;
        c.ReScaleX = o.ReScaleX;
        c.ReScaleY = o.ReScaleY;
        c.ZeroKata = o.ZeroKata;
        return true;
    }
    case otText: {
        auto& c = static_cast<T_Text&>(copy);
        const auto& o = static_cast<const T_Text&>(orig);
        c.Angle = o.Angle;
        c.Font = o.Font;
        c.xo = o.xo;
        c.yo = o.yo;
        c.Text = o.Text;
        return true;
    }
    case otMemo: {
        auto& c = static_cast<T_Memo&>(copy);
        const auto& o = static_cast<const T_Memo&>(orig);
        c.Angle = o.Angle;
        c.Font = o.Font;
        c.xo = o.xo;
        c.yo = o.yo;
        return true;
    }
    case otFreePoint:
        return true;
    // The false answer makes RefreshList throw the copy away and duplicate the entity again, so a
    // class not listed above costs a new object per placement but still comes out right.
    default:
        return false;
    }
}

// A line copy with as many vertices as its entity, placed straight from
// the entity; false for anything else.
bool PlaceLineCopy(T_Node& copy, const T_Node& orig, const TPlacement& p)
{
    if (orig.TypeTag() != otLine || copy.TypeTag() != otLine)
        return false;
    auto& c = static_cast<T_Line&>(copy);
    const auto& o = static_cast<const T_Line&>(orig);
    // SetVertex below fills vertices the copy already has, so the counts must agree. On false the
    // copy is untouched and RefreshList falls back to ResetCopy and Place.
    if (c.Count() != o.Count())
        return false;
    double x = o.X, y = o.Y;
    p.Point(x, y);
    c.X = x;
    c.Y = y;
    c.PColor = o.PColor;
    c.LayerNumber = o.LayerNumber;
    c.Width = o.Width;
    c.LineCode = o.LineCode;
    c.BrushColor = o.BrushColor;
    c.BrushStyle = o.BrushStyle;
    // Vertices are relative to the line's origin, so a pure move leaves them as they are and just
    // X and Y change.
    const bool turn = p.scale || p.angle != 0;
    const std::vector<T_Line_Point>& v = o.Vertices();
    for (int i = 0; i < int(v.size()); ++i) {
        T_Line_Point q = v[std::size_t(i)];
        if (turn)
            p.Vector(q.x, q.y);
        c.SetVertex(i, q);
    }
    return true;
}

// Changes the node from its present values, so it must run once on a fresh or reset copy; a second
// call would move, scale and turn the node again.
void Place(T_Node& node, const TPlacement& p)
{
    double x = node.X, y = node.Y;
    p.Point(x, y);
    node.X = x;
    node.Y = y;
    switch (node.TypeTag()) {
    case otLine: {
        auto& l = static_cast<T_Line&>(node);
        if (!p.scale && p.angle == 0)
            break;
        for (int i = 0; i < l.Count(); ++i) {
            T_Line_Point v = l.Vertex(i);
            p.Vector(v.x, v.y);
            l.SetVertex(i, v);
        }
        break;
    }
    case otSymbol: {
        auto& sym = static_cast<T_Symbol&>(node);
        // Factors multiply through the nesting: a symbol at 2 inside a block placed at 3 ends at
        // 6. The angles add up in the same way.
        if (p.scale) {
            sym.ReScaleX *= p.fx;
            sym.ReScaleY *= p.fy;
        }
        sym.Angle += p.angle;
        break;
    }
    case otText: {
        auto& t = static_cast<T_Text&>(node);
        // Here xo and yo are a position on the map and not an offset from the text, so they take
        // the full Point and not just Vector.
        if (t.MaOdnosnik())
            p.Point(t.xo, t.yo);
        // A font has one size, which follows fx and is rounded to a whole number: size 10 at a
        // factor of 1.26 gives 12.6 and so 13.
        if (p.scale)
            t.Font.Size = int(std::nearbyint(p.fx * t.Font.Size));
        // Texts at angle 0 turn with the block too.
        t.Angle += p.angle * 57.29577951308;
        break;
    }
    case otMemo: {
        auto& t = static_cast<T_Memo&>(node);
        if (t.MaOdnosnik())
            p.Point(t.xo, t.yo);
        if (p.scale)
            t.Font.Size = int(std::nearbyint(p.fx * t.Font.Size));
        // Memo and text angles are in degrees while the placement's is in radians, hence the
        // factor: a quarter turn, pi/2, adds 90.
        t.Angle += p.angle * 57.29577951308;
        break;
    }
    default:
        break;
    }
}

} // namespace

namespace {
// Blocks placed inside one another right now. A file may chain thousands
// of blocks, each holding a symbol of the next: deeper than this the
// nesting is cut rather than the stack overrun (and the viewport's pen and
// brush stacks, 16 deep, stay within bounds).
int g_placingDepth = 0;
constexpr int MaxPlacingDepth = 8;
// Objects placed since the outermost placed operation began. The
// expansion a block is measured by counts a block met inside itself once,
// while drawing may place it once more; this stops any operation whose
// work runs past what the budget allows, whatever the nesting.
long long g_placedWork = 0;
constexpr long long MaxPlacedWork = 4 * MaxBlockExpansion;
bool g_workCut = false;
long long g_entityDraws = 0;

// Adds costs but stops one past the budget, which is enough to tell that a block exceeds it:
// 600000 + 600000 gives 1000001, not 1200000.
long long SaturatedSum(long long a, long long b)
{
    // Both are at most MaxBlockExpansion + 1, so the sum cannot overflow.
    return std::min(a + b, MaxBlockExpansion + 1);
}

// The block a symbol among the entities is placed through.
T_Block* NestedBlock(T_Node* node)
{
    return node->TypeTag() == otSymbol ? static_cast<T_Symbol*>(node)->GetTempBlock() : nullptr;
}

void Widen(double& minx, double& miny, double& maxx, double& maxy, double x, double y)
{
    minx = std::min(minx, x);
    miny = std::min(miny, y);
    maxx = std::max(maxx, x);
    maxy = std::max(maxy, y);
}
} // namespace

long long BlockEntityDraws()
{
    return g_entityDraws;
}

// Marks a block as being placed for the lifetime of one placed operation.
class T_Placing {
public:
    // The caller must test the guard and leave when it is false: a refused block may be in the
    // middle of a walk over its own copies further up, and refreshing them would alter the list
    // under that walk.
    explicit T_Placing(T_Block& b)
        : b_(b)
        , ok_(b.BeginPlacing())
    {
    }
    ~T_Placing()
    {
        // A refused placement raised neither counter, so it must not lower them.
        if (ok_) {
            --b_.placing_;
            --g_placingDepth;
        }
    }
    T_Placing(const T_Placing&) = delete;
    T_Placing& operator=(const T_Placing&) = delete;
    explicit operator bool() const { return ok_; }

private:
    T_Block& b_;
    bool ok_;
};

T_Block::T_Block(const QString& Name0, double xs0, double ys0, std::vector<T_Node*> List0)
    : Name(Name0)
    , xs(xs0)
    , ys(ys0)
    , Entities(std::move(List0))
{
}

T_Block::~T_Block()
{
    FreeList();
    while (!Entities.empty()) {
        delete Entities.back();
        Entities.pop_back();
    }
    // No symbol may keep a link to a freed block.
    T_Block_List::Changed();
}

void T_Block::EntitiesChanged()
{
    // The stale copies stay allocated until the next RefreshList replaces them; here they are just
    // marked as out of date.
    placedValid_ = false;
    measured_ = false;
    // The blocks that nest this one measure it anew as well.
    T_Block_List::Changed();
}

void T_Block::SetColor(TColor Color)
{
    for (T_Node* node : Entities)
        node->SetColor(Color);
    EntitiesChanged();
}

void T_Block::SetWidth(double wd)
{
    for (T_Node* node : Entities) {
        if (node->TypeTag() == otLine)
            static_cast<T_Line*>(node)->Width = wd;
    }
    EntitiesChanged();
}

void T_Block::FreeList()
{
    while (!List.empty()) {
        delete List.back();
        List.pop_back();
    }
    placedValid_ = false;
}

// Grants one placement and counts it, or refuses when the block is already being placed, when
// eight placements are open, or when the work of the outermost operation is used up. A grant has
// to be matched by the two decrements in T_Placing's destructor.
bool T_Block::BeginPlacing()
{
    if (placing_ > 0 || g_placingDepth >= MaxPlacingDepth)
        return false;
    // The outermost placement starts a new tally; nested ones add to it, so the limit covers the
    // whole tree of blocks and not one block alone.
    if (g_placingDepth == 0) {
        g_placedWork = 0;
        g_workCut = false;
    } else if (g_placedWork > MaxPlacedWork) {
        // Remembered so that the outermost DrawAt, which cannot see this refusal, knows that
        // something was left out.
        g_workCut = true;
        return false;
    }
    ++placing_;
    ++g_placingDepth;
    return true;
}

// Needs a granted T_Placing. The returned list belongs to the block and holds good until the next
// refresh or FreeList. Callers may alter fields of the copies that ResetCopy or PlaceLineCopy
// restores, such as the layer.
const std::vector<T_Node*>& T_Block::RefreshList(double x0, double y0, double Angle, double ReScaleX,
                                                 double ReScaleY)
{
    // Charged in full before the copies are used, so nested blocks see the work of those around
    // them when BeginPlacing checks the tally.
    g_placedWork += qint64(Entities.size());
    // The size test also catches entities added or taken out without a call to EntitiesChanged;
    // copies and entities are paired by index below, so the counts must match.
    if (!placedValid_ || List.size() != Entities.size()) {
        FreeList();
        List.reserve(Entities.size());
        for (T_Node* node : Entities)
            List.push_back(node->Duplicate());
        placedValid_ = true;
        const TPlacement p(xs, ys, x0, y0, Angle, ReScaleX, ReScaleY);
        for (T_Node* node : List)
            Place(*node, p);
        return List;
    }
    const TPlacement p(xs, ys, x0, y0, Angle, ReScaleX, ReScaleY);
    for (std::size_t i = 0; i < Entities.size(); ++i) {
        // Lines, most of what blocks hold, get their placed vertices in one
        // pass from the entity's.
        if (PlaceLineCopy(*List[i], *Entities[i], p))
            continue;
        // A copy that cannot be reset is replaced at the same index, which keeps the pairing with
        // Entities. Either way it is unplaced when Place gets it.
        if (!ResetCopy(*List[i], *Entities[i])) {
            delete List[i];
            List[i] = Entities[i]->Duplicate();
        }
        Place(*List[i], p);
    }
    return List;
}

// The depth is tested first, so nested placements are not measured here; they are held back by the
// shared work tally instead. Expansion saturates at 1000001, which still compares as greater than
// the budget.
bool T_Block::PastBudget()
{
    return g_placingDepth == 0 && Expansion() > MaxBlockExpansion;
}

void T_Block::DrawFrame(double x0, double y0, double Angle, double ReScaleX, double ReScaleY, T_Viewport& Viewport)
{
    double x[4], y[4];
    if (!Viewport.Canvas || !PlacedFrame(x0, y0, Angle, ReScaleX, ReScaleY, x, y))
        return;
    TCanvas& canvas = *Viewport.Canvas;
    // Starting at the last corner lets four LineTo calls close the frame. The canvas runs across
    // with y (east) and down with x (north), so the two are swapped in each call.
    canvas.MoveTo(Viewport.t2vy(y[3]), Viewport.t2vx(x[3]));
    for (int i = 0; i < 4; ++i)
        canvas.LineTo(Viewport.t2vy(y[i]), Viewport.t2vx(x[i]));
}

void T_Block::TellDrawnAsFrame()
{
    if (toldFrame_)
        return;
    // Kept for the life of the block object, so redrawing the view does not bring the message up
    // again.
    toldFrame_ = true;
    HookHintPanelText(QStringLiteral("Blok %1 zawiera ponad milion obiektów (z blokami zagnieżdżonymi): "
                                     "rysuję tylko jego ramkę")
                          .arg(Name));
}

void T_Block::DrawAt(double x0, double y0, double Angle, double ReScaleX, double ReScaleY, T_Viewport& Viewport,
                     bool Erase)
{
    if (PastBudget()) {
        DrawFrame(x0, y0, Angle, ReScaleX, ReScaleY, Viewport);
        TellDrawnAsFrame();
        return;
    }
    // Must be read before the guard below, which raises the depth to at least 1 when it is
    // granted.
    const bool outermost = g_placingDepth == 0;
    T_Placing placing(*this);
    if (!placing)
        return;
    for (T_Node* node : RefreshList(x0, y0, Angle, ReScaleX, ReScaleY)) {
        // Nested blocks drawn by earlier entities may have used up the tally, so it is looked at
        // again before each object.
        if (g_placedWork > MaxPlacedWork) {
            g_workCut = true;
            break;
        }
        // The block's own layers do not hide it.
        node->LayerNumber = 0;
        ++g_entityDraws;
        // An object that throws while drawing is passed over, and the rest of the block is still
        // drawn.
        try {
            node->Draw(Viewport, Erase);
        } catch (...) {
        }
    }
    // Nested calls leave the flag for the outermost one, so a cut anywhere in the tree gives a
    // single frame, that of the block the user placed.
    if (outermost && g_workCut) {
        // Cut short: the frame shows how far the block reaches.
        DrawFrame(x0, y0, Angle, ReScaleX, ReScaleY, Viewport);
        TellDrawnAsFrame();
    }
}

void T_Block::DrawShapeAt(double x0, double y0, double Angle, double ReScaleX, double ReScaleY, T_Viewport& Viewport)
{
    if (PastBudget()) {
        if (!Viewport.Canvas)
            return;
        // DrawFrame uses whatever pen is set, so the pen for the shape is chosen here, under a
        // guard that covers the change.
        TViewportStateGuard guard(Viewport, TViewportStateGuard::Pen);
        Viewport.Canvas->Pen.Color = clBlack;
        Viewport.Canvas->Pen.Mode = pmNotXor;
        Viewport.Canvas->Pen.Style = psSolid;
        DrawFrame(x0, y0, Angle, ReScaleX, ReScaleY, Viewport);
        return;
    }
    T_Placing placing(*this);
    if (!placing)
        return;
    for (T_Node* node : RefreshList(x0, y0, Angle, ReScaleX, ReScaleY))
        node->DrawShape(Viewport);
}

bool T_Block::SelectionAt(double x0, double y0, double Angle, double ReScaleX, double ReScaleY, int xs0, int ys0,
                          T_Viewport& Viewport)
{
    if (PastBudget()) {
        double x[4], y[4];
        if (!PlacedFrame(x0, y0, Angle, ReScaleX, ReScaleY, x, y))
            return false;
        // The test is made in screen coordinates on the turned frame itself, not on its upright
        // box. The whole inside counts as a hit, even where the block has no object.
        QPolygonF frame;
        for (int i = 0; i < 4; ++i)
            frame << QPointF(Viewport.t2vy(y[i]), Viewport.t2vx(x[i]));
        return frame.containsPoint(QPointF(xs0, ys0), Qt::OddEvenFill);
    }
    T_Placing placing(*this);
    if (!placing)
        return false;
    for (T_Node* node : RefreshList(x0, y0, Angle, ReScaleX, ReScaleY)) {
        if (node->Selection(Viewport, xs0, ys0))
            return true;
    }
    return false;
}

bool T_Block::VisibleCutAt(double x0, double y0, double Angle, double ReScaleX, double ReScaleY, double minxc,
                           double minyc, double maxxc, double maxyc)
{
    if (PastBudget()) {
        double a, b, c, d;
        // Two upright rectangles overlap when they do so on both axes; touching edges count, so
        // bounds of 0 to 10 meet a window of 10 to 20. The box may reach beyond the objects, so
        // true here means possibly visible.
        return PlacedBounds(x0, y0, Angle, ReScaleX, ReScaleY, a, b, c, d) && a <= maxxc && minxc <= c
            && b <= maxyc && minyc <= d;
    }
    T_Placing placing(*this);
    if (!placing)
        return false;
    for (T_Node* node : RefreshList(x0, y0, Angle, ReScaleX, ReScaleY)) {
        if (node->VisibleCut(minxc, minyc, maxxc, maxyc))
            return true;
    }
    return false;
}

void T_Block::GetMaxAt(double x0, double y0, double Angle, double ReScaleX, double ReScaleY, double& minx,
                       double& miny, double& maxx, double& maxy)
{
    if (PastBudget()) {
        double a, b, c, d;
        // The box is merged through two opposite corners. The caller's values are widened and
        // never reset, so they must be seeded beforehand.
        if (PlacedBounds(x0, y0, Angle, ReScaleX, ReScaleY, a, b, c, d)) {
            Widen(minx, miny, maxx, maxy, a, b);
            Widen(minx, miny, maxx, maxy, c, d);
        }
        return;
    }
    T_Placing placing(*this);
    if (!placing)
        return;
    for (T_Node* node : RefreshList(x0, y0, Angle, ReScaleX, ReScaleY))
        node->GetMax(minx, miny, maxx, maxy);
}

void T_Block::ExplodeAt(double x0, double y0, double Angle, double ReScaleX, double ReScaleY, int LayerNo)
{
    if (!MapObjects)
        return;
    // Just one level is taken apart: a symbol inside the block goes into the map as a symbol, with
    // its placement worked in.
    T_Placing placing(*this);
    if (!placing)
        return;
    for (T_Node* node : RefreshList(x0, y0, Angle, ReScaleX, ReScaleY)) {
        node->LayerNumber = unsigned(LayerNo);
        // The placed copy stays the block's own, so the map gets a duplicate of it.
        MapObjects->Add(node->Duplicate());
    }
}

void T_Block::ExportDGNAt(double x0, double y0, double Angle, double ReScaleX, double ReScaleY,
                          const std::function<void(const std::vector<T_Node*>& Copies)>& Write)
{
    if (!Write)
        return;
    T_Placing placing(*this);
    if (!placing)
        return;
    // The copies are lent for the length of the call: the next placement rewrites or frees them,
    // so the writer must not keep the pointers.
    Write(RefreshList(x0, y0, Angle, ReScaleX, ReScaleY));
}

bool T_Block::Measured() const
{
    // A change to any block makes the figures stale, since a nested block may be the one that
    // changed and its holders are not tracked.
    return measured_ && measuredGeneration_ == T_Block_List::Generation();
}

// Walks the nested blocks depth first with its own stack and finishes a block once those inside it
// are done. For a block of 3 lines and two symbols of a block of 4 lines, the inner one costs 4
// and the outer 3 + 4 + 4 = 11.
void T_Block::Measure()
{
    if (Measured())
        return;
    struct Frame {
        T_Block* block;
        std::size_t next = 0;
        long long cost = 0;
        double minx = 1e37, miny = 1e37, maxx = -1e37, maxy = -1e37;
    };
    const unsigned generation = T_Block_List::Generation();
    std::vector<Frame> stack;
    stack.push_back(Frame{this});
    measuring_ = true;
    while (!stack.empty()) {
        T_Block* block = stack.back().block;
        const std::size_t next = stack.back().next;
        if (next < block->Entities.size()) {
            T_Node* node = block->Entities[next];
            T_Block* nested = NestedBlock(node);
            // The index is not advanced before the push, so the same symbol is met again once its
            // block is measured and is added up then.
            if (nested && !nested->measuring_ && !nested->Measured()) {
                nested->measuring_ = true;
                stack.push_back(Frame{nested});
                continue;
            }
            // Taken after the possible push above, since push_back may move the frames and leave
            // an earlier reference dangling.
            Frame& f = stack.back();
            ++f.next;
            if (!nested) {
                f.cost = SaturatedSum(f.cost, 1);
                node->GetMax(f.minx, f.miny, f.maxx, f.maxy);
                continue;
            }
            // A symbol: its insertion point (a catalogue symbol is drawn
            // there) and its block placed for it. A block met again inside
            // itself is skipped there by the drawing.
            auto* symbol = static_cast<T_Symbol*>(node);
            Widen(f.minx, f.miny, f.maxx, f.maxy, symbol->X, symbol->Y);
            // The figures of a block still on the stack are unfinished, so it counts as one
            // object. In such a loop the result depends on where the walk began: if A and B each
            // hold a line and the other, starting at A gives B 2 and A 3.
            if (nested->measuring_) {
                f.cost = SaturatedSum(f.cost, 1);
                continue;
            }
            // An empty block still costs 1, so a file with masses of symbols of empty blocks is
            // not measured as free.
            f.cost = SaturatedSum(f.cost, std::max<long long>(nested->expansion_, 1));
            double rx, ry;
            symbol->EffectiveRescale(rx, ry);
            double x[4], y[4];
            // This does not recurse: the nested block is measured by now, so its extents come
            // straight from the stored values.
            if (nested->PlacedFrame(symbol->X, symbol->Y, symbol->DrawAngle(), rx, ry, x, y)) {
                for (int i = 0; i < 4; ++i)
                    Widen(f.minx, f.miny, f.maxx, f.maxy, x[i], y[i]);
            }
            continue;
        }
        const Frame& f = stack.back();
        // With nothing measured the seeds 1e37 and -1e37 remain and minx exceeds maxx. Written as
        // a negation so that a NaN counts as empty too.
        block->extentEmpty_ = !(f.minx <= f.maxx && f.miny <= f.maxy);
        block->eminx_ = f.minx;
        block->eminy_ = f.miny;
        block->emaxx_ = f.maxx;
        block->emaxy_ = f.maxy;
        block->expansion_ = f.cost;
        block->measured_ = true;
        block->measuredGeneration_ = generation;
        block->measuring_ = false;
        stack.pop_back();
    }
}

long long T_Block::Expansion()
{
    Measure();
    return expansion_;
}

bool T_Block::OwnExtents(double& minx, double& miny, double& maxx, double& maxy)
{
    // Asked about a block whose walk is still under way, it has no finished extents to give.
    if (measuring_)
        return false;
    Measure();
    if (extentEmpty_)
        return false;
    minx = eminx_;
    miny = eminy_;
    maxx = emaxx_;
    maxy = emaxy_;
    return true;
}

bool T_Block::PlacedFrame(double x0, double y0, double Angle, double ReScaleX, double ReScaleY, double (&x)[4],
                          double (&y)[4])
{
    double a, b, c, d;
    if (!OwnExtents(a, b, c, d))
        return false;
    const TPlacement p(xs, ys, x0, y0, Angle, ReScaleX, ReScaleY);
    // The pairs run (a, b), (a, d), (c, d), (c, b), round the box without crossing; DrawFrame and
    // SelectionAt depend on that order.
    const double cx[4] = {a, a, c, c}, cy[4] = {b, d, d, b};
    for (int i = 0; i < 4; ++i) {
        x[i] = cx[i];
        y[i] = cy[i];
        p.Point(x[i], y[i]);
        // Huge coordinates or factors can overflow to infinity; such a frame is refused so that no
        // caller draws or compares with it.
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]))
            return false;
    }
    return true;
}

bool T_Block::PlacedBounds(double x0, double y0, double Angle, double ReScaleX, double ReScaleY, double& minx,
                           double& miny, double& maxx, double& maxy)
{
    double x[4], y[4];
    if (!PlacedFrame(x0, y0, Angle, ReScaleX, ReScaleY, x, y))
        return false;
    // The upright box round a turned frame grows: a 10 by 10 box turned by 45 degrees gets sides
    // of about 14.14.
    minx = miny = 1e300;
    maxx = maxy = -1e300;
    for (int i = 0; i < 4; ++i)
        Widen(minx, miny, maxx, maxy, x[i], y[i]);
    return true;
}

bool T_Block::Serialize(TTextFile& F, int Mode)
{
    if (Mode != 0) {
        // The entities go to memory first: only the records that were
        // really written may be counted.
        QByteArray records;
        QBuffer buffer(&records);
        buffer.open(QIODevice::WriteOnly);
        int written = 0;
        {
            TTextFile sub(&buffer, 1 << 16);
            for (T_Node* node : Entities) {
                const qint64 before = sub.BytesWritten();
                // Nothing has gone to F yet, so a failing entity leaves the output without a
                // half-written block.
                if (!node->Serialize(sub, true))
                    return false;
                // Growth in the byte count is the sign that the object put out a record; reading
                // takes exactly that many, so counting objects instead would run into the next
                // block.
                if (sub.BytesWritten() > before)
                    ++written;
            }
            // Text still held by sub must reach the buffer before the records are copied to F.
            if (!sub.Flush())
                return false;
        }
        F.WriteBytesLine("[Block]");
        F.WriteTextLine(Name);
        F.WriteTextLine(Description);
        F.WriteRealLine(xs);
        F.WriteRealLine(ys);
        F.WriteInt(BlockType);
        F.WriteInt(written);
        F.WriteRaw(std::string_view(records.constData(), std::size_t(records.size())));
        return !F.Failed();
    }

    F.ReadText(Name);
    F.ReadText(Description);
    double x = 0, y = 0;
    long long type = 0, count = 0;
    if (!F.ReadRealLine(x) || !F.ReadRealLine(y) || !F.ReadIntLine(type) || !F.ReadIntLine(count))
        return false;
    // Checked before the narrowing to int below, which would otherwise change the value silently.
    if (type < INT_MIN || type > INT_MAX)
        return false;
    xs = x;
    ys = y;
    BlockType = int(type);
    // A count of zero or less reads no entity. After a failure the entities read so far stay in
    // the block and are freed with it. Entities are appended, so reading expects a new block.
    for (long long i = 0; i < count; ++i) {
        T_Node* node = ReadMapObject(F);
        if (!node)
            return false;
        Entities.push_back(node);
    }
    EntitiesChanged();
    return true;
}

T_Block_List::~T_Block_List()
{
    RemoveList();
}

T_Block* T_Block_List::GetItems(int Index) const
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    return List[std::size_t(Index)];
}

int T_Block_List::Add(T_Block* Item)
{
    // Looking the name up also marks the block found as used, and usually leaves the index valid
    // for the insertion below.
    if (!Item || GetBlock(Item->Name))
        return -1;
    List.push_back(Item);
    if (indexValid_)
        index_.insert(Item->Name.toUpper(), Item);
    MapModified = true;
    Changed();
    return Count() - 1;
}

int T_Block_List::Remove(T_Block* Item)
{
    const auto it = std::find(List.begin(), List.end(), Item);
    if (it == List.end())
        return -1;
    const int index = int(it - List.begin());
    List.erase(it);
    // Dropped and not patched: another block of the same name may now be the first, and the next
    // lookup finds that out.
    indexValid_ = false;
    MapModified = true;
    Changed();
    return index;
}

std::vector<T_Block*> T_Block_List::TakeOutNamed(const QSet<QString>& UpperNames)
{
    std::vector<T_Block*> out;
    if (UpperNames.isEmpty())
        return out;
    std::vector<T_Block*> keep;
    keep.reserve(List.size());
    // Both parts keep the list's order. The names passed in must be upper-cased already, as just
    // the block's side is converted here.
    for (T_Block* b : List)
        (UpperNames.contains(b->Name.toUpper()) ? out : keep).push_back(b);
    if (out.empty())
        return out;
    List.swap(keep);
    indexValid_ = false;
    MapModified = true;
    Changed();
    return out;
}

void T_Block_List::Changed()
{
    // One counter serves all lists, as a symbol's link does not tell which list its block came
    // from. Being unsigned, it wraps round without overflow.
    ++generation_;
}

void T_Block_List::RemoveList()
{
    while (!List.empty()) {
        delete List.back();
        List.pop_back();
    }
    indexValid_ = false;
    Changed();
    RelinkBlocks = true;
}

// Every successful lookup sets the block's flag, which RemoveUnused builds on. A miss in the index
// is final, so a block has to get its new name through Rename to be found under it.
T_Block* T_Block_List::GetBlock(const QString& Name)
{
    if (!indexValid_) {
        index_.clear();
        index_.reserve(qsizetype(List.size()));
        // Walked from the back so that the earliest block is stored last and wins: with "Gate" at
        // 0 and "GATE" at 3, both names lead to the block at 0.
        for (auto it = List.rbegin(); it != List.rend(); ++it)
            index_[(*it)->Name.toUpper()] = *it;
        indexValid_ = true;
    }
    const QString upper = Name.toUpper();
    T_Block* b = index_.value(upper, nullptr);
    if (b && b->Name.toUpper() != upper) {
        // Renamed behind the list's back (not through Rename): the walk
        // finds the truth, and the index is made anew next time.
        b = nullptr;
        for (T_Block* c : List) {
            if (c->Name.toUpper() == upper) {
                b = c;
                break;
            }
        }
        indexValid_ = false;
    }
    if (b)
        b->flag = true;
    return b;
}

// Marks what can be reached from the map's symbols, then frees the rest. Without MapObjects
// nothing gets marked and every block goes.
int T_Block_List::RemoveUnused()
{
    for (T_Block* b : List)
        b->flag = false;
    RelinkBlocks = true;
    // The blocks the map's symbols name, then the blocks those nest, each
    // looked at once (GetBlock marks what it finds).
    if (MapObjects) {
        QSet<T_Block*> seen;
        std::vector<T_Block*> pending;
        const auto use = [&](const T_Node* node) {
            const QString* code = node->SymbolCode();
            if (!code || code->isEmpty())
                return;
            T_Block* b = GetBlock(*code);
            // The flag cannot serve as the visited mark, because GetBlock has set it by now.
            // Without the set, blocks nested in one another would be queued for ever.
            if (b && !seen.contains(b)) {
                seen.insert(b);
                pending.push_back(b);
            }
        };
        for (const T_Node* node : *MapObjects)
            use(node);
        while (!pending.empty()) {
            T_Block* b = pending.back();
            pending.pop_back();
            for (const T_Node* node : b->Entities)
                use(node);
        }
    }
    int removed = 0;
    // Going from the back, an erase moves just the blocks already looked at. The test before the
    // decrement ends the unsigned count at 0.
    for (std::size_t i = List.size(); i-- > 0;) {
        if (!List[i]->flag) {
            delete List[i];
            List.erase(List.begin() + std::ptrdiff_t(i));
            ++removed;
        }
    }
    // The index still points at freed blocks until here, so no lookup may come between the
    // deletions and this line.
    indexValid_ = false;
    Changed();
    RelinkBlocks = true;
    return removed;
}

// Does not look whether another block has the name; if one does, GetBlock returns whichever comes
// first in the list.
void T_Block_List::Rename(T_Block* Block, const QString& Name)
{
    if (!Block)
        return;
    Block->Name = Name;
    indexValid_ = false;
    MapModified = true;
    Changed();
}

void T_Block_List::Delete(T_Block* Block)
{
    // A block that is not in this list is left alone and not freed, which also covers nullptr.
    if (Remove(Block) < 0)
        return;
    delete Block;
}

bool T_Block_List::Serialize(TTextFile& F, int Mode)
{
    if (Mode != 0) {
        F.WriteBytesLine("[BLOCKS]");
        for (T_Block* b : List) {
            if (Mode == 2 && !BlockUsedBySelection(*b))
                continue;
            if (!b->Serialize(F, Mode))
                return false;
        }
        return !F.Failed();
    }

    // The file ending before the section does is a cut, not an empty
    // section.
    std::string_view line;
    if (!F.ReadRawLine(line))
        return false;
    if (HeaderReaderStep(F, line, T_Header_Line::Block, T_Header_Line::Symbols) != T_Header_Step::Entry)
        return true;
    // The names present, letter case ignored, as Add looks them up: a file
    // of many blocks must not make every record search the whole list.
    QSet<QString> present;
    for (const T_Block* b : List)
        present.insert(b->Name.toUpper());
    for (;;) {
        auto* block = new T_Block;
        const qint64 zeroed = F.NulBytes();
        // There are three outcomes: a block read with no zero bytes met is kept, one that met zero
        // bytes is dropped and reading goes on, and one that failed without any ends the section
        // with false.
        const bool read = block->Serialize(F, 0) && F.NulBytes() == zeroed;
        // A block a zeroed part of the file reached is passed over (and
        // counted with that part); any other that cannot be read fails the
        // section.
        if (!read && F.NulBytes() == zeroed) {
            delete block;
            return false;
        }
        const QString upper = block->Name.toUpper();
        // The first block of a name wins; a later one in the file, or one the list held before
        // reading, makes the new block go.
        if (!read || present.contains(upper)) {
            delete block;
        } else {
            List.push_back(block);
            if (indexValid_)
                index_.insert(upper, block);
            present.insert(upper);
            MapModified = true;
            Changed();
        }
        for (bool next = false; !next;) {
            // Skips lines until the next block or the end of the section, so leftovers of a
            // damaged record do not end the reading. Running out of file here is a failure.
            if (!F.ReadRawLine(line))
                return false;
            switch (HeaderReaderStep(F, line, T_Header_Line::Block, T_Header_Line::Symbols)) {
            case T_Header_Step::Entry:
                next = true;
                break;
            case T_Header_Step::Out:
                return true;
            case T_Header_Step::Past:
                break;
            }
        }
    }
}

bool T_Block_List::SerializeCut(TTextFile& F, int Mode)
{
    if (Mode != 0)
        return true;
    std::string_view line;
    // After a block that could not be read, the loop goes on just if the very next line is a block
    // tag; anything else ends the section.
    while (F.ReadRawLine(line) && line == "[Block]") {
        auto* block = new T_Block;
        if (!block->Serialize(F, 0)) {
            delete block;
            continue;
        }
        T_Block* existing = MapBlocks ? MapBlocks->GetBlock(block->Name) : nullptr;
        // Replacing needs the old block to be in this very list, as Delete acts on nothing else.
        // In the other cases the block already present stays and the new one is freed.
        if (existing && OverrideCut && MapBlocks == this) {
            // Freeing the old block renews every symbol's link (Changed()).
            Delete(existing);
        } else if (existing) {
            delete block;
            continue;
        }
        // Reached for a new name or after the old block went. Add leaves a refused block with the
        // caller, so it is freed here.
        if (Add(block) < 0)
            delete block;
    }
    return true;
}

void DefineBlockFromSelection()
{
    if (!MapObjects || !MapBlocks)
        return;
    // Duplicates are made before any question is asked, so the block never shares objects with the
    // map. Until the block is built they belong to this function, and each early return has to
    // free them.
    std::vector<T_Node*> copies;
    for (T_Node* node : *MapObjects) {
        if (node->Selected)
            copies.push_back(node->Duplicate());
    }
    if (copies.empty()) {
        ShowError(QStringLiteral("Najpierw zaznacz na rysunku obiekty, które mają wejść w skład bloku"));
        return;
    }
    const auto dropCopies = [&] {
        for (T_Node* n : copies)
            delete n;
    };
    QString name;
    if (!Prompt().InputQuery(QStringLiteral("Blok"), QStringLiteral("Podaj nazwę bloku"), name) || name.isEmpty()) {
        dropCopies();
        return;
    }
    if (T_Block* old = MapBlocks->GetBlock(name)) {
        if (!AskYesNo(QStringLiteral("Blok o tej nazwie już istnieje, zamienić?"))) {
            dropCopies();
            return;
        }
        // The old block is freed at once; the symbols that drew it find
        // the new one (the list's generation moves on).
        MapBlocks->Delete(old);
    }
    // Seeded the wrong way round so that the first object sets all four limits.
    double minx = 1e37, miny = 1e37, maxx = -1e37, maxy = -1e37;
    for (T_Node* n : copies)
        n->GetMax(minx, miny, maxx, maxy);
    // The insertion point is the middle of the extents: 100 to 300 north and 40 to 60 east give
    // (200, 50). From here the block owns the copies, so dropCopies must not be used any more.
    auto* block = new T_Block(name, (minx + maxx) / 2, (miny + maxy) / 2, std::move(copies));
    if (MapBlocks->Add(block) < 0)
        delete block;
}

// Returns positions in Names in ascending order, so they fit a list shown in that same order.
QList<int> BlocksMatching(const QStringList& Names, const QString& Pattern)
{
    QList<int> out;
    for (int i = 0; i < Names.size(); ++i) {
        if (WildcardMatch(Names[i], Pattern))
            out.append(i);
    }
    return out;
}

// Looks just at the codes of the selected symbols; blocks nested inside a used block are not
// followed.
bool BlockUsedBySelection(const T_Block& Block)
{
    if (!MapObjects)
        return false;
    for (const T_Node* node : *MapObjects) {
        if (!node->Selected)
            continue;
        if (const QString* code = node->SymbolCode(); code && *code == Block.Name)
            return true;
    }
    return false;
}
