#pragma once
// The GEO-MAP import: object lines with their attribute, placement and
// point lines become symbols with free points (codes 1...), lines (2...,
// 4..., 5...) and texts (6..., 7..., 8...) of the open map, on layers named
// by the object codes through the layer-name recode table; symbol and line
// codes go through their recode tables. Attribute lines become attribute
// texts of their object (all of them), placed ones also visible texts.
#include <QString>

class TTextFile;

// Reads the file into the open map as one undo step. False, after telling
// the user, when the file cannot be opened or a colour, line code or text
// height is no integer (what was added before stays). A record is read
// whole or not at all: one holding fewer point lines than its object line
// announces, or the one the file was cut in (its last line has no line
// end), is left out and said (ImportEndedEarly); a file of nothing whole
// answers false. The caller refreshes the layer list and redraws.
bool ImportGeoMap(const QString& FileName);
// The same from an open text file.
bool ReadGeoMap(TTextFile& F);
