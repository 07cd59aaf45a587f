#pragma once
// The SWDE export: the open map's free points as point objects and its
// lines as line or polygon objects of a SWDE 2.00 text file (Windows-1250,
// CR LF, '.' decimals, X the northing written first). Other objects write
// nothing.
#include <QString>

class TTextFile;

// Writes the whole file through the atomic writer: a write that fails
// leaves an earlier file as it was, tells the user and answers false
// (Error, when given, says why).
bool ExportSwde(const QString& FileName, QString* Error = nullptr);
// The same into an open text file; false when no object was written.
bool WriteMapSwde(TTextFile& F);
