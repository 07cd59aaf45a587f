#include "document/PointNumbers.h"

#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/SpatialIndex.h"
#include "document/Tfreept.h"
#include "document/Tobjlist.h"
#include "document/Ttext.h"
#include "document/Tundo.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int NumberLength = 20;

// The shown texts among the list positions (ascending), in that order.
void ShownTexts(const std::vector<int>& Positions, std::vector<const T_Text*>& Out)
{
    Out.clear();
    for (int pos : Positions) {
        T_Node* node = MapObjects->GetItems(pos);
        if (node->TypeTag() == otText && node->Showed())
            Out.push_back(static_cast<const T_Text*>(node));
    }
}

// The scan of the whole list, over the texts that can be within the
// radius: starting 100 radii away, a text replaces the best only when
// strictly nearer, so ties keep the earlier one.
const T_Text* NearestAmong(const std::vector<const T_Text*>& Texts, double Radius, double X, double Y)
{
    double best = 100 * Radius;
    const T_Text* found = nullptr;
    for (const T_Text* t : Texts) {
        const double d = PointDistance(X, Y, t->X, t->Y);
        if (d < best) {
            best = d;
            found = t;
        }
    }
    return found && best <= Radius ? found : nullptr;
}

TIndexQuery WindowAround(double MinX, double MinY, double MaxX, double MaxY, double Radius)
{
    // Only the anchors count: the reaches of the letters are worth nothing.
    TIndexQuery q;
    q.MinX = MinX - Radius;
    q.MinY = MinY - Radius;
    q.MaxX = MaxX + Radius;
    q.MaxY = MaxY + Radius;
    return q;
}

struct Target {
    T_Free_Point* Point;
    std::size_t Order; // among the points, in list order
    const T_Text* Text = nullptr;
};

// Points are split into groups of nearby points (halving the longer side of
// their box at the median), and the index is asked once per group for the
// texts around the group's box.
constexpr std::ptrdiff_t GroupSize = 32;

void FindTexts(std::vector<Target>::iterator First, std::vector<Target>::iterator Last, double Radius,
               std::vector<int>& Positions, std::vector<const T_Text*>& Texts)
{
    double minx = HUGE_VAL, miny = HUGE_VAL, maxx = -HUGE_VAL, maxy = -HUGE_VAL;
    for (auto it = First; it != Last; ++it) {
        minx = std::min(minx, it->Point->X);
        maxx = std::max(maxx, it->Point->X);
        miny = std::min(miny, it->Point->Y);
        maxy = std::max(maxy, it->Point->Y);
    }
    const std::ptrdiff_t n = Last - First;
    if (n > GroupSize && (maxx > minx || maxy > miny)) {
        const bool alongX = maxx - minx >= maxy - miny;
        const auto mid = First + n / 2;
        std::nth_element(First, mid, Last, [alongX](const Target& a, const Target& b) {
            return alongX ? a.Point->X < b.Point->X : a.Point->Y < b.Point->Y;
        });
        FindTexts(First, mid, Radius, Positions, Texts);
        FindTexts(mid, Last, Radius, Positions, Texts);
        return;
    }
    MapObjects->Candidates(WindowAround(minx, miny, maxx, maxy, Radius), Positions);
    ShownTexts(Positions, Texts);
    for (auto it = First; it != Last; ++it)
        it->Text = NearestAmong(Texts, Radius, it->Point->X, it->Point->Y);
}

} // namespace

bool NearestTextWithin(QString& Text, double Radius, double X, double Y)
{
    if (!MapObjects || !(Radius >= 0))
        return false;
    std::vector<int> positions;
    std::vector<const T_Text*> texts;
    MapObjects->Candidates(WindowAround(X, Y, X, Y, Radius), positions);
    ShownTexts(positions, texts);
    const T_Text* t = NearestAmong(texts, Radius, X, Y);
    if (!t)
        return false;
    Text = t->Text;
    return true;
}

int NumbersFromTexts(double Radius)
{
    if (!MapObjects)
        return 0;
    std::vector<Target> targets;
    for (T_Node* node : *MapObjects) {
        node->Selected = false;
        if (node->TypeTag() != otFreePoint)
            continue;
        auto* p = static_cast<T_Free_Point*>(node);
        if (p->Number.isEmpty() && p->Showed())
            targets.push_back({p, targets.size()});
    }
    if (targets.empty() || !(Radius >= 0))
        return 0;
    {
        std::vector<int> positions;
        std::vector<const T_Text*> texts;
        FindTexts(targets.begin(), targets.end(), Radius, positions, texts);
    }
    // The groups were reordered; the changes are recorded in list order.
    std::sort(targets.begin(), targets.end(),
              [](const Target& a, const Target& b) { return a.Order < b.Order; });
    int numbered = 0;
    TUndoStep step;
    for (Target& t : targets) {
        if (!t.Text)
            continue;
        if (UndoList)
            UndoList->Add(t.Point, udModify);
        t.Point->Number = t.Text->Text.left(NumberLength);
        T_Object_List::Reshaped(*t.Point);
        ++numbered;
    }
    if (numbered > 0)
        MapModified = true;
    return numbered;
}
