#pragma once
// The GEO-MAP export: the map's lines, symbols, texts and multi-line texts
// in list order (free points, arcs and the rest are not written). Symbol
// codes go through the symbol recode table, line codes through the GEO-MAP
// line table (GeoMapLines.h); every text is written, attribute texts too.
// An object's attribute lines come before its point lines, where the
// import reads them.
#include <QString>

class T_Node;
class TTextFile;

// Writes the whole file through the atomic writer: a failed write leaves an
// earlier file as it was, tells the user and answers false (Error, when
// given, says why). The user's decimal separator is back afterwards.
// Symbols whose codes are no GEO-MAP point codes are left out, and the hint
// panel says how many; a map of nothing else writes no file.
bool ExportGeoMap(const QString& FileName, QString* Error = nullptr);
// The same into an open text file, the header line included; false when no
// object was written. SymbolsLeftOut counts the symbols not written for
// their codes, FirstLeftOut is the first of those codes (after recoding).
bool WriteGeoMap(TTextFile& F, long& SymbolsLeftOut, QString& FirstLeftOut);
bool WriteGeoMap(TTextFile& F);
// The attribute lines of one object: its attribute texts named A1 to A5,
// MP, DT, KR and TX (names as written, letter case included), then the
// layer line ":A6[layer;colour(;line code)]".
void GeoMapWriteAttributes(T_Node& Node, TTextFile& F);
