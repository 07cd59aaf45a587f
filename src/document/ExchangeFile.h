#pragma once
// The one way the text exchange exports (GEO-MAP, TANGO, SWING, SWDE) reach
// the disk: with '.' as the decimal separator, through the atomic writer, so
// a failed export leaves the old file as it was and says why.
#include <QString>
#include <functional>

class TTextFile;

// Write fills the file; an exception thrown from it fails the export. A
// failure shows "Nie można zapisać pliku <Format> <file>: <why>" and gives
// the reason in Error too.
bool WriteExchangeFile(const QString& FileName, const QString& Format, const std::function<void(TTextFile&)>& Write,
                       QString* Error = nullptr);
