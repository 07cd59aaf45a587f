#pragma once
// Points of the Zentrix table on the map: the table read once into an index
// by number, the table and map lists of the "Pobranie punktów z bazy"
// dialog, inserting chosen table points as free points, refreshing the
// map's free points, symbols and line vertices from the table, sieving and
// the selections by table fields; and the typed point of the point dialog.
#include "geodesy/points/PointChooser.h"

#include <QString>
#include <unordered_map>
#include <vector>

class T_Free_Point;
class T_Point_Table;

struct TTableRecord {
    QString Number;
    double X = 0, Y = 0, H = 0; // a missing value reads 0
    QString Code;
    int Type = 0;
};

// Every record of the table in table order, with the first record of each
// number found without a scan (the record LocatePointNumber stands on).
class TTablePoints {
public:
    std::vector<TTableRecord> Records;

    void Read(const T_Point_Table& Tb);
    void Clear();
    // The first record of that number; nullptr when the table has none.
    const TTableRecord* Find(const QString& Number) const;
    // The same as an index, -1 for none; NextSame the next record of the
    // same number after Record, -1 after the last.
    int FindIndex(const QString& Number) const;
    int NextSame(int Record) const { return next_[std::size_t(Record)]; }

private:
    // Each number's first and last record; the records of one number
    // chained through next_.
    std::unordered_map<QString, std::pair<int, int>> ends_;
    std::vector<int> next_;
};

// The lists as the dialog opens: SrcList every number of the table in
// table order; DstList the numbers of the map's free points in map order
// that the table knows, each taking the first equal entry out of SrcList.
// Entries carry no point (Point is nullptr).
void FillTableLists(const TTablePoints& Table, TPointEntries& SrcList, TPointEntries& DstList);

// Every chosen number the table knows, in order, as a free point of the
// record (active layer and colour), unless the map's first free point of
// that number lies within 0.001 in X and Y; one undo step. The number of
// points added.
int GetPkt(const TTablePoints& Table, const TPointEntries& Chosen);

// What a refresh moves ("Pkt swobodn.", "Symboli", "Linii").
struct TRefreshWhat {
    bool Free = true;
    bool Symbol = true;
    bool Line = true;
};

struct TRefreshCount {
    int Points = 0;
    int Symbols = 0;
    int Lines = 0;
};

// For every chosen number the table knows, in order: every editable free
// point of that number drags the vertices of the map's lines lying within
// 0.001 of it onto the record's X, Y (with Line), then takes the record's
// X, Y, height and the first 20 characters of its code (with Free); every
// editable symbol of that number takes X, Y and the height (with Symbol).
// Vertices are matched against where they lay before the refresh and each
// moves at most once, so points swapping places carry their own lines.
// One undo step, each changed object recorded once.
TRefreshCount RefreshPkt(const TTablePoints& Table, const TPointEntries& Chosen, TRefreshWhat What);

// Drops the entries whose record lies outside Xmin <= X <= Xmax,
// Ymin <= Y <= Ymax; entries the table does not know stay. The number
// dropped.
int SieveByRectangle(const TTablePoints& Table, TPointEntries& List, double Xmin, double Ymin, double Xmax,
                     double Ymax);

// The entries of SrcList whose record's CODE equals Code exactly (or whose
// TYPE equals Type) to the end of DstList in list order; numbers the table
// does not know are passed over. The number moved.
int SelectByTableCode(const TTablePoints& Table, TPointChooser& Lists, const QString& Code);
int SelectByTableType(const TTablePoints& Table, TPointChooser& Lists, int Type);

// A free point of the typed values on the active layer in the active
// colour, drawn and added to the map as one undo step.
T_Free_Point* AddTypedPoint(const QString& Number, double X, double Y, double H, const QString& Code);
