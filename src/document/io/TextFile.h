#pragma once
// A line-oriented text file in Windows-1250 with CR LF line ends, as the map
// file and the other text files of the program are written. Lines are
// QStrings inside; bytes are encoded and decoded only here.
//
// Reading goes through a buffer of its own, so the device's position runs
// ahead of what has been read: a device is read through one TTextFile only.
// A line ends at LF (a CR before it is dropped); the last line needs no line
// end. Every byte is data: a byte 26 is no end of file.
//
// No line of the program's files needs more than a few kilobytes, and a
// file is outside data: a line longer than MaxLineLength is not read. The
// read fails, and so does every read after it (LineTooLong() tells why),
// so the section being read fails with its message instead of the reader
// holding a line as long as the file.
//
// The readers of large files (the map file) use the byte-level calls
// (ReadRawLine, ReadIntLine, ReadRealLine), which parse numbers straight from
// the buffer; the QString calls give the same results.
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

class QIODevice;

class TTextFile {
public:
    // The device is opened (and later closed) by the caller; not owned.
    // With a WriteBuffer of 0 every line goes to the device at once;
    // otherwise lines collect until that many bytes wait, and Flush() or
    // the destructor hands over the rest.
    explicit TTextFile(QIODevice* device, qsizetype WriteBuffer = 0);
    static constexpr qsizetype MaxLineLength = qsizetype(1) << 20;
    ~TTextFile();
    TTextFile(const TTextFile&) = delete;
    TTextFile& operator=(const TTextFile&) = delete;

    QIODevice* Device() const { return device_; }

    // Writes the text and a CR LF; false (and Failed()) when the device
    // refuses the bytes. With a write buffer the refusal shows at the
    // flush that hands them over. The control characters a reader passes
    // over as damage (IsPassedOverControl) are left out.
    bool WriteLine(const QString& line);
    // Writes a text field of a record: a line feed inside would split the
    // record, so it is left out. A CR stays: the reader drops only the one
    // CR that ends a line.
    bool WriteTextLine(const QString& text);
    // Writes bytes that are already Windows-1250 and a CR LF.
    bool WriteBytesLine(std::string_view bytes);
    // Writes a decimal integer line.
    bool WriteInt(long long value);
    // Writes a real with four decimals and '.' whatever the user's
    // separator is (as "%.4f" in C).
    bool WriteRealLine(double value);
    // Writes bytes without a line end.
    bool WriteRaw(std::string_view bytes);
    // Writes embedded binary data without a line end, every byte 26 as the
    // ten bytes 10, 20, ..., 100 (see EmbeddedData.h).
    bool WriteEscaped(const QByteArray& data);
    // Hands the buffered bytes to the device.
    bool Flush();
    // Bytes written through this file so far, buffered ones included.
    qint64 BytesWritten() const { return written_; }

    // Reads one line without its line end; false at the end of the file.
    bool ReadLine(QString& line);
    // With PassOverControls on, the text lines (ReadLine, ReadText,
    // ReadSharedLine, DecodeField) lose the control characters that no
    // text of a map holds (IsPassedOverControl); ControlsPassedOver()
    // counts them. Number lines are not touched: one such byte makes them
    // no number.
    void PassOverControls(bool on) { passOver_ = on; }
    long long ControlsPassedOver() const { return controls_; }
    // A line's bytes decoded as a text field is (the raw line of a record's
    // text, read with ReadRawLine).
    QString DecodeField(std::string_view raw);
    // Bytes below 32 but tab, CR and 26 (which stored texts have held).
    static bool IsPassedOverControl(char16_t c)
    {
        return c < 0x20 && c != 0x09 && c != 0x0D && c != 0x1A && c != 0x0A;
    }
    // ReadLine for the short texts that repeat from record to record (font
    // names, codes): a line equal to one of the last few read this way
    // shares its text, so a map of a million texts holds one "Arial".
    bool ReadSharedLine(QString& line);
    // Reads a text line; past the end of the file the text is empty, as a
    // text-file read past the end gives it.
    void ReadText(QString& line);
    // Reads a number line for conversion with the current decimal
    // separator: its first '.' becomes the current separator, and a line
    // without '.' that holds "1E20" becomes exactly "1E20".
    bool ReadNumberLine(QString& line);
    // The next line's bytes, valid until the next read; false at the end.
    bool ReadRawLine(std::string_view& line);
    // The line read last ran to the end of the file without a line end: in
    // a file written line by line, where the file was cut.
    bool LineUnended() const { return unended_; }
    // That line's bytes (empty while LineUnended() is false).
    std::string_view UnendedLine() const { return unended_ ? std::string_view(unendedLine_) : std::string_view(); }
    // Steps back over the line that ReadRawLine (or ReadLine) gave last, so
    // that the next read gives it again: a reader that met a line another
    // one reads leaves it to that one. Only right after that read (no other
    // read or AtEnd() between); false, with nothing changed, otherwise.
    bool UnreadLine();
    // The number of the line read last (1 for the first): the line ends
    // passed, and the last line when it has none.
    long long LinesRead() const { return lines_ + (unended_ ? 1 : 0); }
    // A line converted as ToInt; false at the end of the file or when the
    // line (which is consumed) is no integer or one beyond 32 bits (signed
    // or not), which no field of a map holds.
    bool ReadIntLine(long long& value);
    // A number line (ReadNumberLine) converted as ToReal.
    bool ReadRealLine(double& value);
    // The next line when it is a plain integer (a sign or none, then at
    // most 18 digits) within 32 bits, converted as ToInt; false, with
    // nothing read, for any other line (or none), which the calls above
    // then read.
    bool ReadPlainIntLine(long long& value);
    // The vertex records of a line as the map file writes them, a line "1"
    // and two number lines each, taken where they lie in the read buffer:
    // up to Max records of the usual shape (plain decimals of at most 15
    // digits, '.' the current separator) go into Out, the two numbers of
    // each in turn, and their count is returned. The first record not taken
    // here (another shape, or not all in the buffer yet) is left unread for
    // SkipPastLine("1") and ReadRealLine, which read every record taken
    // here exactly as it was taken.
    qsizetype ReadMarkedPairs(double* Out, qsizetype Max);
    // An integer read as a token: blanks and line ends are skipped, the
    // token runs to the next blank or line end, the rest of its line is
    // skipped. False at the end of the file or for a token that is no
    // integer.
    bool ReadIntToken(long long& value);
    // Skips lines up to and including one equal to Tag; false when the file
    // ends first (or, inside a record, its end comes first: BeginRecord).
    bool SkipPastLine(std::string_view Tag);
    // Reads Count bytes of embedded data written by WriteEscaped (no line
    // end); false when the file ends first. A count beyond what is left of
    // a file (the escaped form is never shorter) fails before anything is
    // read; on a stream memory grows with the bytes actually read.
    bool ReadEscaped(qint64 Count, QByteArray& out);
    // The bytes not read yet; -1 when the device cannot tell (a stream).
    qint64 BytesLeft() const;
    // The bytes read so far.
    qint64 Position() const { return dropped_ + rpos_; }

    // A map's object records end with a line "~". Between BeginRecord and
    // EndRecord a skip to any other line stops at such a line instead of
    // running on into the next records: it fails, RecordEndMet() tells so,
    // and every read fails (AtEnd() is true) until EndRecord.
    void BeginRecord()
    {
        guarded_ = true;
        recordSkipped_ = 0;
    }
    void EndRecord()
    {
        guarded_ = false;
        recordEndMet_ = false;
        halted_ = tooLong_;
    }
    bool RecordEndMet() const { return recordEndMet_; }
    // What the reads have met so far (the damage a record reader is asked
    // about): lines "~" and "`", and the NUL bytes of runs of at least
    // ZeroedRunLength of them (a zeroed block of a file lies in one line;
    // a stray NUL or two is no zeroed block).
    static constexpr qsizetype ZeroedRunLength = 16;
    long long TildeLines() const { return tildes_; }
    long long BackquoteLines() const { return backquotes_; }
    // The position after the last line "`" read.
    qint64 BackquoteLineEnd() const { return backquoteEnd_; }
    qint64 NulBytes() const { return nulBytes_; }
    // The number of the first line holding such a run; 0 while none was met.
    long long FirstZeroedLine() const { return firstZeroedLine_; }
    // The lines the last SkipPastLine passed over before its tag, and all
    // that its skips passed over since BeginRecord.
    long long LinesSkipped() const { return skipped_; }
    long long RecordLinesSkipped() const { return recordSkipped_; }
    bool AtEnd() const;
    bool Failed() const { return failed_; }
    // A line longer than MaxLineLength was met: every read fails since.
    bool LineTooLong() const { return tooLong_; }

    // Conversions of one line: the whole text, blanks around it aside, must
    // be the number. Integers are decimal with an optional sign. Reals use
    // the current decimal separator ('.' is refused when another separator
    // is current) and must be finite.
    static bool ToInt(const QString& text, long long& value);
    static bool ToReal(const QString& text, double& value);
    static bool ToInt(std::string_view text, long long& value);
    static bool ToReal(std::string_view text, double& value);
    // ToReal after the replacement that ReadNumberLine makes.
    static bool NumberLineToReal(std::string_view text, double& value);

    // "%.4f" and "%.15f" of C (fixed point, '.'), exactly as printf rounds.
    // Out must hold 400 bytes; returns the length.
    static int FormatFixed(double value, int decimals, char* out);

private:
    bool fillMore() const;
    // Counts what ReadRawLine gave: a compare for the usual line.
    void noteLine(std::string_view line)
    {
        const std::size_t n = line.size();
        if (n == 1) {
            tildes_ += line.front() == '~';
            if (line.front() == '`') {
                ++backquotes_;
                backquoteEnd_ = Position();
            }
        } else if (n >= std::size_t(ZeroedRunLength)) [[unlikely]] {
            noteZeroedRuns(line);
        }
    }
    void noteZeroedRuns(std::string_view line);
    void decode(std::string_view raw, QString& line);
    bool ensure(qsizetype bytes) const;
    // Room for n more bytes at the end of the write buffer.
    char* room(qsizetype n);
    bool commit(qsizetype n);

    QIODevice* device_;
    qsizetype writeLimit_;
    bool failed_ = false;
    bool checkedWritable_ = false;
    qint64 written_ = 0;
    std::unique_ptr<char[]> wbuf_;
    qsizetype wcap_ = 0;
    qsizetype wlen_ = 0;

    struct SharedLine {
        std::string bytes;
        QString text;
        // Control characters its decoding passed over.
        long long passed = 0;
    };
    static constexpr int SharedLines = 16;
    static constexpr std::size_t SharedLineMax = 40;
    std::unique_ptr<SharedLine[]> shared_;
    int sharedNext_ = 0;

    mutable QByteArray rbuf_;
    mutable qsizetype rpos_ = 0;
    mutable qsizetype rlen_ = 0;
    mutable bool deviceEnd_ = false;
    // Bytes the buffer no longer holds.
    mutable qint64 dropped_ = 0;
    bool tooLong_ = false;
    bool unended_ = false;
    // Reads fail: a line too long, or a record's end met by a skip.
    bool halted_ = false;
    bool guarded_ = false;
    bool recordEndMet_ = false;
    long long tildes_ = 0;
    long long backquotes_ = 0;
    qint64 backquoteEnd_ = 0;
    qint64 nulBytes_ = 0;
    long long firstZeroedLine_ = 0;
    std::string unendedLine_;
    // The line ReadRawLine gave last (UnreadLine): where it began in the
    // whole file, its length, and whether a line end followed it.
    qint64 lastLineStart_ = -1;
    qsizetype lastLineLength_ = 0;
    bool lastLineEnded_ = false;
    long long skipped_ = 0;
    long long recordSkipped_ = 0;
    // Line ends passed.
    long long lines_ = 0;
    bool passOver_ = false;
    long long controls_ = 0;
};

// The text without its CR and LF: for a field that the file holds as one
// line.
QString WithoutLineBreaks(QString s);
