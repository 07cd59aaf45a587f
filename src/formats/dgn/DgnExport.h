#pragma once
// The DGN export: the open map as a version-7 2D design file made from the
// seed Template.dgn beside the program. Lines, texts, multi-line texts and
// symbols (as cells) are written in map order; the colours meet their
// colour-table entries in the order they are first used. Master unit the
// metre, sub-unit the centimetre, one unit of resolution a centimetre;
// DGN x is the map's Y (east), DGN y the map's X (north). The recode tables
// in force translate layer names, line codes and symbol codes.
#include "platform/Color.h"

#include <QString>
#include <vector>

class T_Node;
class T_Text;

// The seed's path: Template.dgn in the program's data folder.
QString DgnSeedPath();

// The whole export with the global origin given (east, north of the DGN
// axes, metres). False, with the message shown and its reason in *Error,
// when the seed is missing or unfit ("Brak pliku wzorcowego " and its
// path) or the file cannot be written; nothing is left behind then.
bool ExportDgn(const QString& FileName, double OriginX, double OriginY, QString* Error = nullptr);

// The objects of a list; InBlock for the placed entities of a block inside
// a cell (every element gets the complex bit).
void WriteDgnElements(const std::vector<T_Node*>& List, bool InBlock);

int DgnColorIndex(TColor Color);
int DgnWeightFromWidth(double Width);
// The text's anchor moved to the lower left of its letters.
void DgnTextAnchor(const T_Text& Text, double& X, double& Y);
// The elements of a symbol definition at the scale, turned by Angle about
// the symbol's point (X north, Y east), up to its first command that
// cannot be read.
void WriteSymbolDefinitionDgn(const QString& Definition, int Scale, TColor Color, double Angle, double Width,
                              int Level, double X, double Y);
bool WriteSymbolCommandDgn(const QString& Command, int Scale, TColor Color, double Angle, double Width, int Level,
                           double X, double Y);
