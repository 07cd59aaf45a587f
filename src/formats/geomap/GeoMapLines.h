#pragma once
// The GEO-MAP codes of the map's lines: the program's line recode table
// (filled by nobody yet: it starts empty with every setting off, and its
// editor TDlgRecodeLines is not opened by any command), and the built-in
// table of line codes that answers when the table gives nothing.
#include <QString>
#include <array>

class T_Line;

struct GeoMapLineEntry {
    int LineCode = 0;
    double Width = 0; // tenths of a millimetre
    QString LayerName;
    int GeoMapCode = 0;
};

struct TGeoMapLineTable {
    static constexpr int Capacity = 201;
    std::array<GeoMapLineEntry, Capacity> Entries;
    int Count = 0;
    bool ChangeCode = false; // a leading 4 or 5 follows whether the line is closed
    bool SkipEmpty = false;  // a line without a code in the table is not written
    bool MatchCode = false;
    bool MatchLayer = false;
    bool MatchWidth = false;
};

// The one table of the run.
TGeoMapLineTable& GeoMapLineTable();

// The code of the first entry that matches the line, -1 when none.
int GeoMapLineTableLookup(const TGeoMapLineTable& Table, const T_Line& Line);
// The built-in code of a map line code (4216 for codes it does not know).
int GeoMapFixedLineCode(int LineCode);
// The code the export writes for the line; -1: the line is not written.
int GeoMapLineCode(const TGeoMapLineTable& Table, const T_Line& Line);
