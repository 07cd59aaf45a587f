/*
 * Shifts, scales or turns a whole list of map objects in place. Each function walks the list,
 * skips null entries, records the object for undo if asked, and only then changes its origin and
 * whatever else its class keeps, such as vertices, a second point, a font size or an angle. Lines,
 * texts, memos and symbols are told apart here by dynamic_cast. When scaling or rotating, an
 * object of another class goes to the operations registered for its type tag, if there are any.
 */
#include "document/Transform.h"

#include "document/Globals.h"
#include "document/objects/Tline.h"
#include "document/objects/Tmemo.h"
#include "document/objects/Tnode.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "platform/UserPrompt.h"

#include <cmath>
#include <map>

namespace {

// Text and memo angles are kept in degrees while the Angle passed in is in radians: a quarter
// turn, 1.5708, adds 90.
constexpr double DegreesPerRadian = 57.29577951308;

// A local static is built on first use, so a module can register its class during static
// initialisation, whatever the order.
std::map<int, T_Transform_Ops>& Registry()
{
    static std::map<int, T_Transform_Ops> ops;
    return ops;
}

const T_Transform_Ops* OpsOf(const T_Node& node)
{
    const auto& r = Registry();
    const auto it = r.find(node.TypeTag());
    return it == r.end() ? nullptr : &it->second;
}

void Record(T_Node* node, bool recordUndo)
{
    if (recordUndo && UndoList)
        UndoList->Add(node, udModify);
}

// Heights of texts are whole font sizes; halves go to the even neighbour.
int ScaledSize(int size, double f)
{
    // Size 5 at 0.5 gives 2.5 and becomes 2; size 7 at 0.5 gives 3.5 and becomes 4.
    return int(std::nearbyint(double(size) * f));
}

bool IsOnlyMoved(int tag)
{
    return tag == otBitMap || tag == otOle || tag == otRtf;
}

} // namespace

void RegisterTransformOps(int TypeTag, T_Transform_Ops Ops)
{
    // A second registration for the same tag replaces the first.
    Registry()[TypeTag] = std::move(Ops);
}

void TranslateObjects(const std::vector<T_Node*>& List, bool RecordUndo, double dx, double dy)
{
    for (T_Node* node : List) {
        if (!node)
            continue;
        Record(node, RecordUndo);
        node->X += dx;
        node->Y += dy;
        // Line vertices are offsets and follow the origin by themselves, but xo, yo is an absolute
        // position and has to be shifted too.
        if (auto* text = dynamic_cast<T_Text*>(node); text && text->MaOdnosnik()) {
            text->xo += dx;
            text->yo += dy;
        } else if (auto* memo = dynamic_cast<T_Memo*>(node); memo && memo->MaOdnosnik()) {
            memo->xo += dx;
            memo->yo += dy;
        }
    }
}

void ScaleObjects(const std::vector<T_Node*>& List, bool RecordUndo, bool ScaleFonts, double fx, double fy)
{
    for (T_Node* node : List) {
        if (!node)
            continue;
        Record(node, RecordUndo);
        node->X *= fx;
        node->Y *= fy;
        if (auto* line = dynamic_cast<T_Line*>(node)) {
            // Scaling origin and offsets alike scales the absolute place: origin 10 and offset 4
            // at factor 2 become 20 and 8, and 28 is twice 14.
            std::vector<T_Line_Point> v = line->Vertices();
            for (T_Line_Point& p : v) {
                p.x *= fx;
                p.y *= fy;
            }
            line->SetVertices(std::move(v));
            line->SetExtends();
        } else if (auto* text = dynamic_cast<T_Text*>(node)) {
            if (ScaleFonts)
                text->Font.Size = ScaledSize(text->Font.Size, fx);
            if (text->MaOdnosnik()) {
                text->xo *= fx;
                text->yo *= fy;
            }
        } else if (auto* memo = dynamic_cast<T_Memo*>(node)) {
            if (memo->MaOdnosnik()) {
                memo->xo *= fx;
                memo->yo *= fy;
            }
            if (ScaleFonts)
                memo->Font.Size = ScaledSize(memo->Font.Size, fx);
        } else if (auto* symbol = dynamic_cast<T_Symbol*>(node)) {
            // The factors are multiplied, so scalings add up: 2 and then 3 leaves 6.
            symbol->ReScaleX *= fx;
            symbol->ReScaleY *= fy;
        } else if (const T_Transform_Ops* ops = OpsOf(*node); ops && ops->Scale) {
            ops->Scale(*node, fx, fy);
        }
    }
}

void RotatePoint(double& X, double& Y, double Angle, double CX, double CY)
{
    // With east as the first axis and north as the second, this is the
    // plain counter-clockwise turn.
    const double dX = X - CX, dY = Y - CY;
    // X is the north axis and Y the east one: a point 1 north of the centre (dX 1, dY 0) goes
    // after a quarter turn to dX 0, dY -1, which is west. Both differences were taken before X is
    // overwritten, because Y needs the old X.
    const double s = std::sin(Angle), c = std::cos(Angle);
    X = CX + dY * s + dX * c;
    Y = CY + dY * c - dX * s;
}

void RotateObjects(const std::vector<T_Node*>& List, bool RecordUndo, bool AllTextAngles, double Angle, double CX,
                   double CY)
{
    bool onlyMoved = false;
    for (T_Node* node : List) {
        if (!node)
            continue;
        Record(node, RecordUndo);
        const int tag = node->TypeTag();
        if (IsOnlyMoved(tag))
            onlyMoved = true;
        const T_Transform_Ops* ops = OpsOf(*node);
        auto* line = dynamic_cast<T_Line*>(node);
        // A line still needs its old origin below, and a class with OwnsOrigin turns its origin in
        // Rotate; turning it here too would apply the angle twice.
        if (!line && !(ops && ops->OwnsOrigin))
            RotatePoint(node->X, node->Y, Angle, CX, CY);

        if (line) {
            std::vector<T_Line_Point> v = line->Vertices();
            for (T_Line_Point& p : v) {
                double x = p.x + line->X, y = p.y + line->Y;
                RotatePoint(x, y, Angle, CX, CY);
                p.x = x;
                p.y = y;
            }
            // The vertices now hold absolute coordinates, so the origin must become 0 or it would
            // be added to them a second time.
            line->X = 0;
            line->Y = 0;
            line->SetVertices(std::move(v));
            line->SetExtends();
        } else if (auto* text = dynamic_cast<T_Text*>(node)) {
            if (AllTextAngles || text->Angle != 0)
                text->Angle += Angle * DegreesPerRadian;
            // This point marks a place on the map, so it turns even when the text itself stays
            // horizontal.
            if (text->MaOdnosnik())
                RotatePoint(text->xo, text->yo, Angle, CX, CY);
        } else if (auto* memo = dynamic_cast<T_Memo*>(node)) {
            if (AllTextAngles || memo->Angle != 0)
                memo->Angle += Angle * DegreesPerRadian;
            if (memo->MaOdnosnik())
                RotatePoint(memo->xo, memo->yo, Angle, CX, CY);
        } else if (auto* symbol = dynamic_cast<T_Symbol*>(node)) {
            // A symbol's angle is in radians, so it takes no conversion.
            symbol->Angle += Angle;
        } else if (ops && ops->Rotate) {
            ops->Rotate(*node, Angle, CX, CY);
        }
    }
    if (RecordUndo && onlyMoved)
        Prompt().Message(QStringLiteral("Rastry i dokumenty wstawiane OLE nie będą obrócone"), UserPrompt::Kind::Warning);
}
