#pragma once
// The choice of numbered parcels behind the parcel picker: the lines of the
// map with a number on the source side, the chosen ones in their order on
// the other. The picker dialog shows it; the parcel exports read Dst.
#include <QString>
#include <vector>

class T_Line;

struct TParcelItem {
    QString Number;
    T_Line* Line = nullptr;
    bool operator==(const TParcelItem&) const = default;
};

class TParcelPicker {
public:
    std::vector<TParcelItem> Src, Dst;

    // Src becomes every line of MapObjects with a number (shown or not,
    // open or closed), in list order; a chosen parcel stays chosen (and
    // leaves Src) while a line of that number is still that line, and is
    // dropped otherwise.
    void Refill();
    // The items at the indexes (ascending) move, in order, to the end of the
    // other list. The index to select afterwards in the emptied-from list:
    // that of the first moved item, the last item past the end, 0 when
    // nothing was chosen; -1 when that list is empty.
    int Include(const std::vector<int>& Selected);
    int Exclude(const std::vector<int>& Selected);
    void IncludeAll();
    void ExcludeAll();
    // By the leading number, then by the text.
    static void Sort(std::vector<TParcelItem>& List);
    // "1 10,30 60" or "2,7,35": the items matching each element move, the
    // element's items together in source order, the elements in the order
    // of the text.
    void IncludeRange(const QString& Text);
    // '*' any run, '?' one character, letter case counts.
    void IncludePattern(const QString& Pattern);
    // Everything back, then the selected lines of the map, in list order.
    void IncludeSelectedOnMap();
    // Drag and drop within Dst: the item moves to the place of the item at
    // To; a To past the end (below the last item) moves it to the end.
    void MoveChosen(int From, int To);
};
