/*
 * Keeps a parcel choice as two vectors and moves items between them. The selective moves work
 * alike: a pass over one list appends the matches to the other and gathers the rest in a fresh
 * vector that replaces it, so both parts keep their order. Items hold plain line pointers, so
 * Refill has to run after the map changed and before a Line is followed.
 */
#include "geodesy/parcels/ParcelPicker.h"

#include "document/Globals.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Utils.h"

#include <algorithm>

void TParcelPicker::Refill()
{
    Src.clear();
    if (MapObjects)
        for (T_Node* n : *MapObjects)
            if (n->TypeTag() == otLine && !static_cast<T_Line*>(n)->Name.isEmpty())
                Src.push_back({static_cast<T_Line*>(n)->Name, static_cast<T_Line*>(n)});
    // A chosen item survives only if number and pointer both match a fresh one. The comparison
    // never follows the old pointer, which may belong to a deleted line.
    std::vector<TParcelItem> kept;
    for (const TParcelItem& d : Dst) {
        const auto it = std::find(Src.begin(), Src.end(), d);
        if (it == Src.end())
            continue;
        Src.erase(it);
        kept.push_back(d);
    }
    Dst = std::move(kept);
}

namespace {

int Move(std::vector<TParcelItem>& From, std::vector<TParcelItem>& To, const std::vector<int>& Selected)
{
    int first = -1;
    // Flags make the order of Selected irrelevant and count a repeated index once.
    std::vector<char> moving(From.size(), 0);
    for (int i : Selected)
        if (i >= 0 && std::size_t(i) < From.size()) {
            moving[std::size_t(i)] = 1;
            if (first < 0 || i < first)
                first = i;
        }
    std::vector<TParcelItem> left;
    for (std::size_t i = 0; i < From.size(); ++i)
        (moving[i] ? To : left).push_back(From[i]);
    From = std::move(left);
    if (From.empty())
        return -1;
    if (first < 0)
        return 0;
    // Moving rows 3 and 4 of five leaves three items: min(3, 2) selects row 2, the new last one.
    return std::min(first, int(From.size()) - 1);
}

} // namespace

int TParcelPicker::Include(const std::vector<int>& Selected)
{
    return Move(Src, Dst, Selected);
}

int TParcelPicker::Exclude(const std::vector<int>& Selected)
{
    return Move(Dst, Src, Selected);
}

void TParcelPicker::IncludeAll()
{
    Dst.insert(Dst.end(), Src.begin(), Src.end());
    Src.clear();
}

void TParcelPicker::ExcludeAll()
{
    Src.insert(Src.end(), Dst.begin(), Dst.end());
    Dst.clear();
}

void TParcelPicker::Sort(std::vector<TParcelItem>& List)
{
    std::stable_sort(List.begin(), List.end(), [](const TParcelItem& a, const TParcelItem& b) {
        return ComparePointNumbers(a.Number, b.Number) < 0;
    });
}

void TParcelPicker::IncludeRange(const QString& Text)
{
    // Each element sees only what earlier ones left, so an item matching two elements moves once.
    for (const QString& raw : Text.split(QLatin1Char(','))) {
        const QString element = raw.trimmed();
        // An empty element would let every number through.
        if (element.isEmpty())
            continue;
        std::vector<TParcelItem> left;
        for (const TParcelItem& s : Src)
            (PointNumberMatches(s.Number, element) ? Dst : left).push_back(s);
        Src = std::move(left);
    }
}

void TParcelPicker::IncludePattern(const QString& Pattern)
{
    std::vector<TParcelItem> left;
    for (const TParcelItem& s : Src)
        (WildcardMatch(s.Number, Pattern) ? Dst : left).push_back(s);
    Src = std::move(left);
}

void TParcelPicker::IncludeSelectedOnMap()
{
    ExcludeAll();
    if (!MapObjects)
        return;
    // The map is the outer loop, so a sorted Src does not change the order of the choice.
    for (T_Node* n : *MapObjects) {
        if (n->TypeTag() != otLine || !n->Selected)
            continue;
        auto* line = static_cast<T_Line*>(n);
        std::vector<TParcelItem> left;
        for (const TParcelItem& s : Src)
            (s.Line == line && s.Number == line->Name ? Dst : left).push_back(s);
        Src = std::move(left);
    }
}

void TParcelPicker::MoveChosen(int From, int To)
{
    if (From < 0 || std::size_t(From) >= Dst.size())
        return;
    const TParcelItem item = Dst[std::size_t(From)];
    Dst.erase(Dst.begin() + From);
    // The limit is taken after the removal: in A B C D, moving 0 to 2 gives B C D, then B C A D.
    if (To < 0 || std::size_t(To) > Dst.size())
        To = int(Dst.size());
    Dst.insert(Dst.begin() + To, item);
}
