#pragma once
// The SWING export: the open map as a SWING text file (Windows-1250, CR LF,
// '.' decimals, X the northing written first). Free points and symbols
// become point objects, lines and arcs line objects, texts and multi-line
// texts text objects; other objects write nothing. There is no import.
#include "platform/Color.h"

#include <QString>

class TTextFile;

// Writes the whole file through the atomic writer: a write that fails
// leaves an earlier file as it was, tells the user and answers false
// (Error, when given, says why).
bool ExportSwing(const QString& FileName, QString* Error = nullptr);
// The same into an open text file; false when no object was written (the
// file then holds the header and the end alone).
bool WriteMapSwing(TTextFile& F);

// The code of a line or arc as the line record's code field.
QString SwingLineCode(int Code);
// The colour field of the symbol and text records: always empty, the
// receiving programs colour by code.
QString SwingColor(TColor Color);
