#pragma once
// The EWA boundary file: "2", a line not used, then boundaries, each a
// heading line and a point number per line up to "0". The numbers are
// resolved through the Zentrix point table; each boundary becomes a line.
#include <QString>

class T_Point_Table;
class TTextFile;

// Reads the file into the open map as one undo step, opening the table
// (and closing it afterwards) when it is not open. A table that cannot be
// opened, a file that cannot be opened or is no EWA file, and a line too
// long are told to the user and answer false. A number missing from the
// table is told, ends its boundary's points (the line keeps the vertices
// found) and the rest of that boundary's numbers, up to its "0", are
// passed over.
bool ImportEwaBoundaries(const QString& FileName, T_Point_Table& Table);
bool ReadEwaBoundaries(TTextFile& F, T_Point_Table& Table);
