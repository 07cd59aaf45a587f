#pragma once
// The text exchange files on disk. Exports (GEO-MAP, TANGO, SWING, SWDE)
// are written with '.' as the decimal separator through the atomic writer,
// so a failed export leaves the old file as it was and says why; imports
// (GEO-MAP, TANGO) are read with '.' as the separator.
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <functional>
#include <string_view>

class TTextFile;
class T_Node;

// An export with nothing to write says so and writes no file: an empty
// one (or one of a header alone) would read as an export that went
// through, and the imports refuse it. NothingToWrite shows
// "Nie zapisano pliku <file>: <Why>" in the hint panel, gives it in Error
// too and answers false; the file (an earlier one) stays as it was. Why
// says what the map lacks ("mapa nie zawiera linii").
bool NothingToWrite(const QString& FileName, const QString& Why, QString* Error = nullptr);
QString NothingToWriteText(const QString& FileName, const QString& Why);
// True when Text is one that NothingToWriteText made.
bool IsNothingToWriteText(const QString& Text);

// Write fills the file and answers whether it wrote any object of the map;
// when it wrote none, nothing is written and NothingToWrite tells Nothing.
// An exception thrown from Write fails the export. A failure shows
// "Nie można zapisać pliku <Format> <file>: <why>" and gives the reason in
// Error too.
bool WriteExchangeFile(const QString& FileName, const QString& Format, const std::function<bool(TTextFile&)>& Write,
                       const QString& Nothing, QString* Error = nullptr);

// What a read must have done to count as one: added objects to the map
// (a file of objects that gave none was not what it claims to be), or
// anything at all (files that may hold only settings, layer definitions or
// rows of a table), or objects or layer definitions (drawings that may
// bring their layers alone).
enum class TReadResult { Objects, ObjectsOrLayers, AnyContent };

// Opens FileName and hands it to Read, lines ended by CR alone read as
// those ended by LF or CR LF; a file that cannot be opened shows
// "Nie można otworzyć pliku <file>: <why>" and gives false. Where Result
// asks for objects, a read that went through but added none tells so
// (NothingRead) and gives false as well; so does one of a file that ended
// early (ImportEndedEarly) and gave neither objects nor layers.
bool ReadExchangeFile(const QString& FileName, const std::function<bool(TTextFile&)>& Read,
                      TReadResult Result = TReadResult::AnyContent);

// The import of FileName found nothing it could read: says so, naming the
// file (and how many lines it passed over, see TImportScope). Gives false,
// for the import to answer.
bool NothingRead(const QString& FileName);
// The text NothingRead shows.
QString NothingReadText(const QString& FileName);
// True when the map holds more objects than CountBefore; else NothingRead.
bool ReadSomething(const QString& FileName, int CountBefore);

// The file an import is reading, while it reads it. Its readers pass over
// the lines that would put garbage into the map (PassOverLine) and go on;
// the scope counts them, and TellPassedOver says how many in one message
// naming the file, so that a damaged file never reads as a whole one.
// Scopes nest; the innermost counts.
class TImportScope {
public:
    explicit TImportScope(const QString& FileName);
    ~TImportScope();
    TImportScope(const TImportScope&) = delete;
    TImportScope& operator=(const TImportScope&) = delete;
    long PassedOver() const { return passedOver_; }
    // Where the file ended early (ImportEndedEarly); empty when it did not.
    const QString& EndedEarly() const { return endedEarly_; }
    // Shows how many lines were passed over and where the file ended
    // early, when it did (once).
    void TellPassedOver();

private:
    friend void PassOverLine();
    friend void PassOverLine(long Line);
    friend void ImportDamaged(const QString& What);
    friend void ImportEndedEarly(const QString& Where);
    friend QString ImportFileName();
    friend QString NothingReadText(const QString& FileName);
    // What the scope has to tell: the lines passed over, the early end.
    QString Told() const;
    QString file_;
    long passedOver_ = 0;
    long firstPassedOver_ = 0; // its line; 0: not known
    QStringList damaged_;
    QString endedEarly_;
    int objectsBefore_ = 0;
    bool told_ = false;
    TImportScope* outer_;
};
// Counts one line passed over in the innermost import scope (none: not
// counted).
void PassOverLine();
// The same for line Line of the file (a number from 1): the message names
// the first line passed over, for the user to find the damage.
void PassOverLine(long Line);
// Damage of the innermost import scope's file that the reader went past:
// What says what it passed over and where ("pominięto linie 12–40
// (1 obiekt)"). The scope says every such place in one sentence naming the
// file, beside the lines passed over.
void ImportDamaged(const QString& What);
// The file of the innermost import scope ended before its format says it
// must, or a record of it was cut short: Where says what and where ("w
// rekordzie 12 brakuje 72 z 251 punktów", "brak sekcji EOF"). The reader
// keeps what is whole and drops the record cut short (a cut closed line
// never comes back as a shorter closed one); the scope then says, naming
// the file, where it ended and how many objects were kept. The first call
// of a scope is the one told.
void ImportEndedEarly(const QString& Where);
// The message of a file that ended early: the file, where, what was kept.
QString EndedEarlyText(const QString& FileName, const QString& Where, long long Kept);
// Where a file broke off in the middle of line Line (a number from 1), as
// ImportEndedEarly takes it.
QString BrokenOffAt(long Line);
// True when Line, just read from F, is the file's last and has no line end
// while holding more than the DOS end-of-file byte: a file written line by
// line was cut there, and the line may be cut anywhere (7500 of
// 7500123.45, or among the blanks that begin a line), so it is not read as
// whole.
bool LineCutAtEnd(const TTextFile& F, std::string_view Line);
bool LineCutAtEnd(const TTextFile& F, const QString& Line);
// The file of the innermost import scope, as the user writes it; empty
// outside an import.
QString ImportFileName();
// The message of the lines passed over in FileName, the first of them
// FirstLine (0: not known).
QString PassedOverText(const QString& FileName, long Count, long FirstLine = 0);
// The message of the damaged places of FileName the reader went past.
QString DamagedText(const QString& FileName, const QStringList& Places);

// Coordinates no coordinate system of the program reaches: not finite,
// 1e8 m or more from the origin, or nearer to 0 than 1e-20 m without being
// 0 (the bytes of a binary file that hold no coordinate). A record holding
// one is passed over.
bool WildCoordinate(double V);
inline bool WildPoint(double X, double Y) { return WildCoordinate(X) || WildCoordinate(Y); }
// True when the object reaches beyond every coordinate system (an object
// of no extent does not).
bool WildExtent(T_Node& Node);
// True when S is written as a number that is not finite: "nan", "inf",
// or one too large for a double ("1e400"). Readers pass its line over
// where they would end at a field that is no number.
bool NonFiniteNumber(std::string_view S);
// A control character: C0, DEL or C1 (the bytes Windows-1250 has no letter
// for decode to C1 controls).
inline bool IsControlCharacter(QChar C)
{
    const char16_t u = C.unicode();
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}
// True when Text holds a control character.
bool HasControlCharacters(const QString& Text);
// The same of a line's bytes as read, the TAB that separates fields aside:
// a C0 byte or DEL, what damage (a zeroed block's NULs) leaves in a text
// file.
inline bool IsControlByte(char C)
{
    const auto u = static_cast<unsigned char>(C);
    return (u < 0x20 && u != '\t') || u == 0x7F;
}
bool HasControlBytes(std::string_view Bytes);
// A line of a text exchange file holding control bytes: what damage (a
// zeroed block's NULs) leaves. The DOS end-of-file byte alone on the last
// line is no damage.
bool DamagedLine(std::string_view Line);
// A number field that no number was written as: it holds control bytes, or
// it is written as a number that is not finite (NonFiniteNumber). Where a
// reader would take it for 0, its record is passed over and counted.
inline bool WildNumber(std::string_view Field)
{
    return HasControlBytes(Field) || NonFiniteNumber(Field);
}
// True when Line holds a run of NUL bytes as a zeroed block of a file
// leaves: it may have swallowed whole lines, so what it cost is at least
// its own line.
bool ZeroedBlockIn(std::string_view Line);
// A C0 control character or DEL: what damage leaves in a drawing's text
// (DXF, DGN). The C1 range does not count there: it comes of letters of
// another code page (a DOS one, UTF-8 in an old drawing), which the text
// still holds.
inline bool IsC0Control(QChar C)
{
    return C.unicode() < 0x20 || C.unicode() == 0x7F;
}
// True when Text holds one (IsC0Control).
bool HasC0ControlCharacters(const QString& Text);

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
