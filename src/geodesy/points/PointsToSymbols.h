#pragma once
// Symbols on chosen free points and descriptions beside them (number,
// height, coordinates, code or a free text), plain or as a note with a
// leader line to the point, at the offsets and in the fonts of Cfg. The
// points themselves are never changed.
#include <QString>
#include <vector>

class T_Free_Point;
class T_Node;
class TPointChooser;

// The items of "Dodaj opis:", in the box's order.
enum class TPointDescription { None, Number, Height, XY, Code, Text };

struct TPointsToSymbols {
    // Symbols are made (the symbol mode); by each point's own code, or by
    // SymbolCode for all.
    bool Symbols = false;
    bool ByPointCode = false;
    QString SymbolCode;
    TPointDescription Description = TPointDescription::None;
    QString Text;        // the free text
    bool Leader = false; // "Na odnośniku"
};

struct TPointsToSymbolsResult {
    int Symbols = 0;
    // The descriptions made, in order; they are the map's selection.
    std::vector<T_Node*> Descriptions;
};

// One undo step: the map's selection cleared, then for each point in order
// its symbol (none for an empty code) and its description, each drawn and
// added to the map on the active layer in the active colour.
TPointsToSymbolsResult PointsToSymbols(const std::vector<T_Free_Point*>& Points, const TPointsToSymbols& How);

// The description item of a name as the headless tool takes it ("numer",
// "wysokosc", "xy", "kod", "opis"); false for another name.
bool PointDescriptionByName(const QString& Name, TPointDescription& Description);

// The chooser's marked free points (selected on the map) from SrcList to
// the end of DstList, in map order. The number moved.
int AppendMarkedInMapOrder(TPointChooser& Lists);
