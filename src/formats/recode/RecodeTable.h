#pragma once
// Recoding tables (.tkd): every exchange format names symbols, line styles
// and layers in its own words, and these tables translate one vocabulary
// into the other. A table file is plain Windows-1250 text, one entry a line:
//
//   source=target      source kept as written (blanks and case), may be empty
//   source target      (or TAB, comma, " , " between) source upper-cased
//
// and the target is the first word after that, upper-cased, TABs dropped.
// There is no header and no comment syntax; an empty line is an entry with
// an empty source, which never matches.
//
// The look-up is by source without regard to letter case, the first of
// equal sources winning. Each table keeps an index built as entries are
// added, so a converter asking for every symbol of a big map does not walk
// the table each time.
#include <QHash>
#include <QList>
#include <QString>

// The longest source or target kept, in characters; longer texts are cut
// when an entry is made.
constexpr int RecodeFieldLength = 150;

struct RecodeEntry {
    QString Source;
    QString Target;
};

class TRecodeTable {
public:
    // Appends an entry, both texts cut to RecodeFieldLength, as given (no
    // upper-casing here: the file reader and the editor decide).
    void Append(const QString& Source, const QString& Target);
    void Clear();

    const QList<RecodeEntry>& Entries() const { return entries_; }
    int Count() const { return int(entries_.size()); }
    bool IsEmpty() const { return entries_.isEmpty(); }

    // The target of the first entry whose source equals Code without regard
    // to letter case; nullptr when none (an empty Code finds nothing).
    const QString* Find(const QString& Code) const;

private:
    QList<RecodeEntry> entries_;
    QHash<QString, int> index_; // upper-cased source -> first entry
};

// Upper-casing as the tables do it: letter by letter, Polish letters
// included, but a letter whose capital has no Windows-1250 byte (µ, ß, ÿ)
// stays as it is, so a table read and written again keeps its bytes.
QString RecodeUpper(const QString& Text);

// One line of a table file (decoded, without its line end) as an entry.
RecodeEntry ParseRecodeLine(const QString& Line);

// Empties List, then appends one entry per line of the file. False, with
// the reason in *Error, when the file cannot be read; List is then empty.
bool LoadRecodeTable(TRecodeTable& List, const QString& FileName, QString* Error = nullptr);
// The same from the bytes of a file (what LoadRecodeTable reads).
void LoadRecodeTableBytes(TRecodeTable& List, const QByteArray& Bytes);
void ClearRecodeTable(TRecodeTable& List);
// Code itself when it is empty or no entry matches; else the entry's target.
QString LookupRecodeTable(const TRecodeTable& List, const QString& Code);

// Writing. A row is written "source target" unless that would not read back
// as the same entry (a source that is empty or holds a blank, TAB, comma or
// "="), or AlwaysEquals is set: then "source=target". A row with both texts
// empty is a line of one blank. Windows-1250, CR LF.
QByteArray RecodeTableBytes(const QList<RecodeEntry>& Rows, bool AlwaysEquals);
// The bytes through the atomic writer: a failed write says why in *Error
// and leaves the old file whole.
bool SaveRecodeTable(const QString& FileName, const QList<RecodeEntry>& Rows, bool AlwaysEquals,
                     QString* Error = nullptr);
// Where a save of FileName goes: FileName itself, except for a shipped
// table of the read-only data folder, whose user copy goes into the
// writable data folder (where the table look-ups find it first).
QString RecodeTableWritePath(const QString& FileName);
// The same with the two data folders given.
QString RecodeTableWritePath(const QString& FileName, const QString& DataDir, const QString& WritableDir);

// The three tables the converters use, replaced by the recode parameters
// dialog's OK and by the editor's "Zastosuj", kept otherwise.
TRecodeTable& SymbolList();
TRecodeTable& LineList();
TRecodeTable& LayerList();
// Empties the three tables.
void ClearTables();

// The only way the converters read the tables: the translation, or the
// input unchanged (an empty table, an empty input, no entry).
QString RecodeSymbolCode(const QString& Code);
// Line codes as decimal text, or line-type names.
QString RecodeLineCode(const QString& Code);
QString RecodeLayerName(const QString& Name);
