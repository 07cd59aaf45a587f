#pragma once
// The TANGO export: free points, symbols, lines, arcs, texts and
// multi-line texts in list order, each followed by its attributes as "C"
// records; attribute texts are not written as texts. Symbol codes and line
// codes go through their recode tables.
#include <QString>

class TTextFile;

// Writes the whole file through the atomic writer: a failed write leaves an
// earlier file as it was, tells the user and answers false (Error, when
// given, says why). The user's decimal separator is back afterwards.
bool ExportTango(const QString& FileName, QString* Error = nullptr);
// The same into an open text file; false when no object was written.
bool WriteTango(TTextFile& F);
