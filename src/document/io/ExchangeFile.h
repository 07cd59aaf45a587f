#pragma once
// The text exchange files on disk. Exports (GEO-MAP, TANGO, SWING, SWDE)
// are written with '.' as the decimal separator through the atomic writer,
// so a failed export leaves the old file as it was and says why; imports
// (GEO-MAP, TANGO) are read with '.' as the separator.
#include <QIODevice>
#include <QString>
#include <functional>

class TTextFile;

// Write fills the file; an exception thrown from it fails the export. A
// failure shows "Nie można zapisać pliku <Format> <file>: <why>" and gives
// the reason in Error too.
bool WriteExchangeFile(const QString& FileName, const QString& Format, const std::function<void(TTextFile&)>& Write,
                       QString* Error = nullptr);

// What a read must have done to count as one: added objects to the map
// (a file of objects that gave none was not what it claims to be), or
// anything at all (files that may hold only settings, layer definitions or
// rows of a table).
enum class TReadResult { Objects, AnyContent };

// Opens FileName and hands it to Read, lines ended by CR alone read as
// those ended by LF or CR LF; a file that cannot be opened shows
// "Nie można otworzyć pliku <file>: <why>" and gives false. Where Result
// asks for objects, a read that went through but added none tells so
// (NothingRead) and gives false as well.
bool ReadExchangeFile(const QString& FileName, const std::function<bool(TTextFile&)>& Read,
                      TReadResult Result = TReadResult::AnyContent);

// The import of FileName found nothing it could read: says so, naming the
// file. Gives false, for the import to answer.
bool NothingRead(const QString& FileName);
// True when the map holds more objects than CountBefore; else NothingRead.
bool ReadSomething(const QString& FileName, int CountBefore);

// Reads Source as it is, except that a CR with no LF after it comes out as
// an LF: a text reader that ends lines at LF (dropping a CR before it)
// then reads files of any of the three line ends. Sequential; Restart()
// begins again from the source's start.
class TLineEndReader : public QIODevice {
public:
    explicit TLineEndReader(QIODevice* Source);
    bool isSequential() const override { return true; }
    bool Restart();

protected:
    qint64 readData(char* data, qint64 maxlen) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice* source_;
};
