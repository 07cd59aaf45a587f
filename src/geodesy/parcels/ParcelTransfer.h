#pragma once
// A parcel into the Zentrix measurement tables: a Master record of type
// "PL1" with the number, a Detail record per vertex (the closing repeat
// included) and the numbered vertices into the point table.
#include <QString>

class T_Line;

// NrDz: the parcel number (blanks and tabs are dropped). PointHeights
// false: the vertex numbers by FreePointNumberAt and height 0 (the line
// dialog's button); true: number and height of the point FreePointAt finds
// (DzialkaToZentrix). False when nothing was written.
bool TransferParcel(const T_Line& Line, const QString& NrDz, bool PointHeights);
inline bool DzialkaToZentrix(const T_Line& Line, const QString& NrDz)
{
    return TransferParcel(Line, NrDz, true);
}
