#pragma once
// The TANGO import: "A" records with their "B" points become symbols
// (kind 1), lines with numbered free points (kinds 2 and 3) and, with
// their "D" records, texts and multi-line texts (kind 4), on layers named
// by the codes through the layer-name recode table; "C" records become
// attribute texts of the object they follow.
//
// An object keeps the identifier of its "A" record as its NodeID only when
// it is not 0 and no object of the map (nor an earlier one of the import)
// has it; else it gets a fresh one, so attributes never mix. "B" numbers
// naming an identifier refer to the symbols of this import.
#include <QString>

class TTextFile;

// Reads the file into the open map as one undo step. False, after telling
// the user, when the file cannot be opened or is no TANGO file (nothing
// is imported then) or when it has more lines than the limit (what was
// read stays). The format holds no counts: the file's last line without a
// line end is where it was cut, said (ImportEndedEarly) and not read, nor
// the object whose point record it is; a file of nothing whole answers
// false. An object with a point record of numbers no number was written as
// (control bytes, "nan") or a damaged line (control bytes) among its
// records is passed over whole, as is a text of such numbers, and counted
// in the one message of lines passed over (TImportScope); a zeroed run of
// bytes also counts the objects of the file's smallest size it may have
// held. The caller refreshes the layer list and redraws.
bool ImportTango(const QString& FileName);
// The same from an open text file.
bool ReadTango(TTextFile& F);
