#pragma once
// A line-oriented text file in Windows-1250 with CR LF line ends, as the map
// file and the other text files of the program are written. Lines are
// QStrings inside; bytes are encoded and decoded only here.
#include <QString>

class QIODevice;

class TTextFile {
public:
    // The device is opened (and later closed) by the caller; not owned.
    explicit TTextFile(QIODevice* device);

    QIODevice* Device() const { return device_; }

    // Writes the text and a CR LF; false (and Failed()) when the device
    // refuses the bytes.
    bool WriteLine(const QString& line);
    // Writes a decimal integer line.
    bool WriteInt(long long value);
    // Writes a real with four decimals and '.' whatever the user's
    // separator is.
    bool WriteRealLine(double value);

    // Reads one line without its line end; false at the end of the file.
    bool ReadLine(QString& line);
    // Reads a number line for conversion with the current decimal
    // separator: its first '.' becomes the current separator, and a line
    // without '.' that holds "1E20" becomes exactly "1E20".
    bool ReadNumberLine(QString& line);
    bool AtEnd() const;
    bool Failed() const { return failed_; }

    // Conversions of one line: the whole text must be the number. Reals
    // use the current decimal separator.
    static bool ToInt(const QString& text, long long& value);
    static bool ToReal(const QString& text, double& value);

private:
    QIODevice* device_;
    bool failed_ = false;
};
