#pragma once
// Windows ini files as the surveying programs we exchange files with write
// them: case-insensitive sections and keys, the first match wins, values
// taken as they stand (no quoting, no escapes), Windows-1250 with CR LF.
// Lines the program does not understand (comments, blank lines, text
// before the first section) are kept and written back unchanged.
#include "platform/AtomicFile.h"

#include <QString>
#include <QStringList>
#include <vector>

class IniFile {
public:
    IniFile() = default;
    // Loads the file when it exists; a missing or unreadable file is an
    // empty ini (the callers fall back to their defaults).
    explicit IniFile(const QString& fileName);

    const QString& FileName() const { return fileName_; }
    bool Loaded() const { return loaded_; }

    // Parses ini text (already decoded).
    void LoadFromText(const QString& text);
    QString ToText() const; // lines joined with CR LF

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList Sections() const;
    QStringList Keys(const QString& section) const;

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // Decimal text, optionally signed; "$FF" and "0xFF" as hexadecimal. Text
    // that is not an integer or does not fit 32 bits gives the default.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // Read as an integer; non-zero is true.
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    // Line breaks in the value are written as blanks.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value); // "1"/"0"
    void DeleteKey(const QString& section, const QString& key);
    void EraseSection(const QString& section);

    // Writes to FileName() through a temporary file and a rename, so the old
    // file survives a failed write. Returns false on failure.
    bool UpdateFile() const;
    bool SaveAs(const QString& fileName) const;

private:
    struct Entry {
        QString raw;   // the line as read (for comments and unparsed lines)
        QString key;   // empty when the line is not key=value
        QString value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
    };
    Section* findSection(const QString& name);
    const Section* findSection(const QString& name) const;
    static const Entry* findEntry(const Section& s, const QString& key);

    QString fileName_;
    bool loaded_ = false;
    std::vector<Entry> preamble_;
    std::vector<Section> sections_;
};

// Reads a whole text file in Windows-1250; returns false when it cannot be
// read. Line ends are left as they are.
bool ReadCp1250File(const QString& fileName, QString& text);
// Writes text as Windows-1250 through AtomicFile.
bool WriteCp1250File(const QString& fileName, const QString& text);
