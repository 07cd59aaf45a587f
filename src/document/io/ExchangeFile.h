#pragma once
// The text exchange files on disk. Exports (GEO-MAP, TANGO, SWING, SWDE)
// are written with '.' as the decimal separator through the atomic writer,
// so a failed export leaves the old file as it was and says why; imports
// (GEO-MAP, TANGO) are read with '.' as the separator.
#include <QString>
#include <functional>

class TTextFile;

// Write fills the file; an exception thrown from it fails the export. A
// failure shows "Nie można zapisać pliku <Format> <file>: <why>" and gives
// the reason in Error too.
bool WriteExchangeFile(const QString& FileName, const QString& Format, const std::function<void(TTextFile&)>& Write,
                       QString* Error = nullptr);

// Opens FileName and hands it to Read; a file that cannot be opened shows
// "Nie można otworzyć pliku <file>: <why>" and gives false.
bool ReadExchangeFile(const QString& FileName, const std::function<bool(TTextFile&)>& Read);
