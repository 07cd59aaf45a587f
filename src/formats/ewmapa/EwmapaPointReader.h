#pragma once
// The EWMAPA point file (a free point per line: number, X, Y, a further
// field, the flag "T" for code 202, else 203) and parcel file (per parcel
// its name, label position, vertex count and vertex lines, each a full
// point line or a point number of the map, then one line not used).
#include <QString>
#include <memory>
#include <string_view>

class T_Free_Point;
class TTextFile;

// A new free point of one point line on the active layer and colour, not
// added to the map; Point stays empty for an empty line and for a line
// whose X or Y field is empty. False when X or Y is no number.
bool ParseEwmapaPoint(std::string_view Line, std::unique_ptr<T_Free_Point>& Point);

// Each reads the file into the open map as one undo step. A file that
// cannot be opened, a number that does not convert (the import ends there;
// what came before stays) and a line too long are told to the user and
// answer false; so is an Abort of "Brak punktu ". Points beyond every
// coordinate system and names or numbers holding control characters are
// passed over and counted: a parcel of such a name wholly, a vertex of such
// a point (or written as no finite number, "nan") alone, as is a label
// position of no finite number (the label goes to the middle). A last line
// without its line end is where the file was cut, and a parcel the file
// ends inside is not kept: both are said (ImportEndedEarly). The caller
// redraws.
bool ImportEwmapaPoints(const QString& FileName);
bool ReadEwmapaPoints(TTextFile& F);
bool ImportEwmapaParcels(const QString& FileName);
bool ReadEwmapaParcels(TTextFile& F);
