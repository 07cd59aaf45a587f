#include "document/PointNumbers.h"

#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/SpatialIndex.h"
#include "document/objects/Tfreept.h"
#include "document/Tobjlist.h"
#include "document/objects/Ttext.h"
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
// texts around the group's box. Within a group the texts are put into a
// grid of cells no smaller than the radius, so a point looks at its own
// cell and the eight around it.
constexpr std::ptrdiff_t MinGroupSize = 32;

struct TextAt {
    const T_Text* Text;
    int Position;
};

void NearestInGroup(std::vector<Target>::iterator First, std::vector<Target>::iterator Last, double Radius,
                    const std::vector<int>& Positions, double MinX, double MinY, double MaxX, double MaxY)
{
    std::vector<TextAt> texts;
    for (int pos : Positions) {
        T_Node* node = MapObjects->GetItems(pos);
        if (node->TypeTag() == otText && node->Showed())
            texts.push_back({static_cast<const T_Text*>(node), pos});
    }
    if (texts.empty())
        return;
    const double x0 = MinX - Radius, y0 = MinY - Radius;
    const double spanX = MaxX - MinX + 2 * Radius, spanY = MaxY - MinY + 2 * Radius;
    // About as many cells as texts, never narrower than the radius.
    const double side = std::max({Radius, std::sqrt(spanX * spanY / double(texts.size())), 1e-9});
    const int nx = std::clamp(int(spanX / side) + 1, 1, 4096);
    const int ny = std::clamp(int(spanY / side) + 1, 1, 4096);
    const double cx = std::max(side, spanX / nx), cy = std::max(side, spanY / ny);
    const auto cellOf = [&](double v, double origin, double c, int n) {
        const double k = std::floor((v - origin) / c);
        return k < 0 ? 0 : k >= n ? n - 1 : int(k);
    };
    std::vector<int> start(std::size_t(nx) * std::size_t(ny) + 1, 0);
    std::vector<int> cellOfText(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const int c = cellOf(texts[i].Text->X, x0, cx, nx) * ny + cellOf(texts[i].Text->Y, y0, cy, ny);
        cellOfText[i] = c;
        ++start[std::size_t(c) + 1];
    }
    for (std::size_t c = 1; c < start.size(); ++c)
        start[c] += start[c - 1];
    std::vector<int> order(texts.size());
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < texts.size(); ++i)
        order[std::size_t(fill[std::size_t(cellOfText[i])]++)] = int(i);
    for (auto it = First; it != Last; ++it) {
        const double px = it->Point->X, py = it->Point->Y;
        const int i0 = cellOf(px, x0, cx, nx), j0 = cellOf(py, y0, cy, ny);
        // The nearest within the radius; of equal ones the earliest in the
        // list, as the scan of the whole list in list order finds it.
        double best = 0;
        int bestPos = -1;
        const T_Text* found = nullptr;
        for (int i = std::max(i0 - 1, 0); i <= std::min(i0 + 1, nx - 1); ++i) {
            for (int j = std::max(j0 - 1, 0); j <= std::min(j0 + 1, ny - 1); ++j) {
                const int c = i * ny + j;
                for (int k = start[std::size_t(c)]; k < start[std::size_t(c) + 1]; ++k) {
                    const TextAt& t = texts[std::size_t(order[std::size_t(k)])];
                    const double d = PointDistance(px, py, t.Text->X, t.Text->Y);
                    if (d > Radius)
                        continue;
                    if (!found || d < best || (d == best && t.Position < bestPos)) {
                        best = d;
                        bestPos = t.Position;
                        found = t.Text;
                    }
                }
            }
        }
        it->Text = found;
    }
}

void FindTexts(std::vector<Target>::iterator First, std::vector<Target>::iterator Last, double Radius,
               std::ptrdiff_t GroupSize, std::vector<int>& Positions)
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
        FindTexts(First, mid, Radius, GroupSize, Positions);
        FindTexts(mid, Last, Radius, GroupSize, Positions);
        return;
    }
    MapObjects->Candidates(WindowAround(minx, miny, maxx, maxy, Radius), Positions);
    NearestInGroup(First, Last, Radius, Positions, minx, miny, maxx, maxy);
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
        // A few dozen questions to the index, whatever the number of points.
        std::vector<int> positions;
        const auto group = std::max<std::ptrdiff_t>(MinGroupSize, std::ptrdiff_t(targets.size()) / 64);
        FindTexts(targets.begin(), targets.end(), Radius, group, positions);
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
