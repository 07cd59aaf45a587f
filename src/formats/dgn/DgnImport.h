#pragma once
// The DGN import: the drawable elements of a version-7 2D design file as
// map objects, in one undo step. Lines, shapes, curves, arcs and ellipses
// become lines (curves and arcs stroked into 90 points), texts become
// texts, cells a symbol and, the first time their name is met, a block in
// the cell's own frame. Levels become layers named after the level number
// (through the layer recode table); DGN y is the map's X (north), DGN x
// its Y (east).
#include "formats/dgn/DgnLib.h"

#include <QString>
#include <vector>

class T_Node;
class T_Object_List;

// Where converted objects go: the map's list (recorded for undo) or the
// elements of a cell being read.
struct TDgnTarget {
    T_Object_List* Map = nullptr;
    std::vector<T_Node*>* List = nullptr;
    void Add(T_Node* Node);
};

// False, with a message, when the file cannot be read or holds nothing
// after its header; the map is then unchanged. A file that ends early or is
// damaged keeps what came whole before that (a cell cut there comes back
// not at all) and says so, naming the file.
bool ImportDgn(const QString& FileName);

// Reads and converts elements up to the end; with InCell the first element
// that does not belong to the cell ends the reading and is returned (the
// caller frees it); nullptr at the end of the file.
TDgnElement* ReadDgnElements(DGNHandle Handle, TDgnTarget& List, bool InCell);
// Converts one element (and, after a cell, the element that ended it, and
// so on). The element stays the caller's.
void ConvertDgnElement(DGNHandle Handle, TDgnElement* Element, TDgnTarget& List);
double WidthFromDgnWeight(int Weight);
// Where a reading met its fault, as the message of a file that ended early
// says it ("element w bajcie 1234 urywa się po 20 z 64 bajtów").
QString DgnFaultText(const TDgnFault& Fault);
