#pragma once
// The selection behind the point chooser ("Wybór punktów"): the free points
// of the map in one list (SrcList), the chosen ones in order in the other
// (DstList), and the ways of moving entries between them (by hand, by
// number ranges, number and code patterns, the points marked on the map,
// selection files). The order of DstList is the order of every later use:
// text export, export to the point table, deletion, the terrain model and
// the cross-sections.
//
// An entry keeps the point's number and the point's address, but the map
// owns the points and may free one while the chooser is closed. An address
// is therefore never followed until it has been matched against the points
// the map holds now: Fill() does so on every activation, and Chosen()
// again for the caller.
#include <QString>
#include <QStringList>
#include <vector>

class T_Free_Point;

struct TPointEntry {
    QString Number;
    T_Free_Point* Point = nullptr;
};

using TPointEntries = std::vector<TPointEntry>;

class TPointChooser {
public:
    TPointEntries SrcList;
    TPointEntries DstList;

    // The remembered answers of the range, number-pattern and code-pattern
    // boxes; the last range filter also orders the range selection.
    QString LastRange;
    QString LastPattern;
    QString LastCode;
    // Fill() lists only the points that are shown (the symbol and
    // description chooser).
    bool ShownOnly = false;

    // SrcList anew from every free point of MapObjects in map order; an
    // entry of DstList whose number and point are still on the map stays
    // (and leaves SrcList), the others are dropped.
    void Fill();

    // The chosen points in DstList order, each one checked to be a free
    // point of MapObjects still carrying the entry's number.
    std::vector<T_Free_Point*> Chosen() const;

    // ">" and "<": the entries at the given positions (any order, repeats
    // ignored, positions out of range ignored) to the end of the other list,
    // in list order. ">>" and "<<": all of them.
    void Include(const std::vector<int>& Rows);
    void IncludeAll();
    void Exclude(const std::vector<int>& Rows);
    void ExcludeAll();
    // Drag within DstList: the entry at From moves to position To.
    void MoveChosen(int From, int To);

    // Range selection with a filter such as "1 10,30 60" or "2,7,35" (items
    // separated by ',', an item with a blank a range of point numbers, one
    // without a single number). The entries that fit go to the end of
    // DstList grouped by the first item they fit, in the filter's order;
    // within a range by number. Returns how many moved. With SourceOrder
    // the entries that fit keep SrcList's order (the table's lists).
    int SelectRange(const QString& Filter, bool SourceOrder = false);
    // Every entry whose number (or whose point's code) matches the pattern
    // ('*' any run, '?' one character, letter case counts) to the end of
    // DstList in list order.
    int SelectPattern(const QString& Pattern);
    int SelectCode(const QString& Pattern);
    // All of DstList back, then the selected free points of the map into
    // DstList in the order they were marked (their ClickCount).
    int SelectMarked();

    // "Sortuj": by the leading number, then by the number as text.
    static void Sort(TPointEntries& List);

    // Selection files: one number a line (Windows-1250, CR LF), written
    // through the atomic writer. Reading puts all of DstList back and then
    // moves, for each line in order, the first entry of SrcList of that
    // number to the end of DstList; lines matching nothing are passed over.
    // False with Error set when the file cannot be written or read.
    bool SaveSelection(const QString& FileName, QString& Error) const;
    bool LoadSelection(const QString& FileName, QString& Error);

private:
    // Moves the entries of From flagged in Take to the end of To, in order.
    static int MoveFlagged(TPointEntries& From, TPointEntries& To, const std::vector<char>& Take);
};
