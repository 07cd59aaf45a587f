#pragma once
// Text point lists: a point per line, fields separated by tabs, blanks,
// ",", ";" or "|", their meaning given by a template of one letter per
// field: n number, x X, y Y, h height, k code, any other letter a field
// passed over. The menu commands use "nxyhk".
#include <QString>

class TTextFile;

// Reads the file into the open map as one undo step. Once a line has made
// a point, a number field that does not convert asks "Linia %d Błędny
// format liczby [%s]" with OK (the line makes no point) and Abort (the
// import ends; the points before it stay); before, such a line is passed
// over unasked. Lines with control characters, with such numbers, with
// coordinates beyond every coordinate system or with a height no point
// keeps (1e15 or more) are passed over and counted (TImportScope). A last
// line without its line end is where the file was cut (its last number may
// be cut short): it is said (ImportEndedEarly) and makes no point. False when the file cannot be opened, holds no point, a
// line is too long or the user aborts.
bool ImportTextPoints(const QString& FileName, const QString& Template);
bool ReadTextPoints(TTextFile& F, const QString& Template);
