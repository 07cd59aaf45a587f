#pragma once
// The SWDE import: the point objects of a SWDE text file become free
// points, its line and polygon objects lines on layers named after their
// object classes, and the identifiers and descriptions of those objects
// texts at the mean of each object's points. Symbol and line codes pass
// through the recode tables in force (formats/recode/RecodeTable.h).
//
// The file is read twice: first the point objects, which also fill the
// index that later line objects refer to by identifier; then the line and
// polygon objects.
#include <QString>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QFile;
class TLineEndReader;
class TTextFile;

// One point of the index, or the point a line has just read.
struct PktSwdeT {
    QString nr;      // the point number (its G5NRP description)
    std::string id;  // the fourth field of the point's record, as the file's bytes
    std::string idr; // the fifth field
    // A coordinate or height no number was written as (WildNumber) is NaN
    // here, as is a height no point keeps (1e15 or more).
    double x = 0, y = 0, h = 0;
};

// The text after the last "." among all but the last character of S; S
// itself when there is none.
QString TextAfterLastDot(const QString& S);

// The state of one import of one file. Lines are taken as the file's
// bytes: every marker and delimiter of the format is ASCII, and only the
// values kept (identifiers, classes, descriptions) are decoded.
class TSwdeReader {
public:
    // Opens the file; false when it cannot be read.
    bool Open(const QString& FileName);
    ~TSwdeReader();
    // Back to the file's first line.
    bool Rewind();
    // The next line's bytes without its end, valid until the next read;
    // false at the end of the file (or at a line too long to be read, which
    // LineTooLong() then tells).
    bool ReadLine(std::string_view& Line);
    bool LineTooLong() const;
    // The number of the line read last (1 the first, 0 none yet).
    long LineNumber() const { return lineNo_; }
    // What the lines read so far tell of the file's end: whether the
    // closing record "SWDEX;" came, the last line that ends a record ("X;",
    // "XC,") and the last that starts one ("R..."). A file without its
    // closing record ends early; a record that starts after the last end
    // of one is cut short.
    //
    // The first reading of the file (until Rewind) also finds its damage:
    // a line holding control bytes (a zeroed block's NULs among them).
    // Such a line in a description ("D,...") costs that description alone;
    // anywhere else in a record the record is damaged and passed over
    // whole; outside any record it may hold records a zeroed block took.
    // MarkRecordDamaged adds the record being read for what the caller
    // finds wild in it.
    bool SawClosingRecord() const { return sawClosing_; }
    // The first line is the file's header ("SWDE...").
    bool SawHeader() const { return sawHeader_; }
    long LastRecordEnd() const { return lastRecordEnd_; }
    long LastRecordStart() const { return lastRecordStart_; }
    bool RecordDamaged(long StartLine) const;
    // Ends the first reading's search for damage (Rewind does too).
    void EndScan();
    void MarkRecordDamaged();
    // Passes over, at their lines, the damage found before line UpTo (0: in
    // the whole file): a damaged record once, a damaged line outside the
    // records or in a description once, and for a zeroed run of bytes as
    // many more as the smallest whole record of the file fits in it.
    void PassOverDamage(long UpTo) const;

    // Reads lines up to the next point line and delivers its point: its
    // coordinates, the point of the index it refers to ("P" by id, "K" by
    // idr; Ref receives the reference), or the ring's first point for a
    // "PZ;" (passed over when the point delivered before it is that very
    // point). False at an end record (IsSwdeEndRecord: "GX;", "X;"; never a
    // value that ends in "X;"), at the end of the file, for a reference
    // that finds nothing and for a point line of another kind.
    // Ref is the reference's bytes, valid until the next read.
    // LostReference() tells whether the last reference that found nothing
    // named a point whose record was passed over as wild.
    bool ReadSwdePoint(std::string_view& Ref, PktSwdeT& Entry);
    bool LostReference() const { return lostReference_; }
    // The first point of the index whose id ("P" references) or idr ("K")
    // is Ref, letter case counting; its coordinates go to Entry.
    enum class TSwdeKey { Id, Idr };
    bool FindSwdePoint(TSwdeKey Key, std::string_view Ref, PktSwdeT& Entry) const;
    // Appends to the index; an id or idr already there keeps its first
    // point.
    void AddToIndex(const PktSwdeT& Entry);
    // The id and idr of a point record passed over as wild: a reference to
    // it is no reference that merely finds nothing.
    void AddLost(const PktSwdeT& Entry);
    int IndexCount() const { return int(index_.size()); }

    // The line without its blanks and tabs (the line itself when it has
    // none), valid until the next call or read.
    std::string_view Stripped(std::string_view Line);
    // The fields of a line: Field(Line, ...) starts on it, Field(...) goes
    // on; a field runs up to the next ',' (or ';' too with Semicolon), and
    // an exhausted line gives empty fields.
    std::string_view Field(std::string_view Line, bool Semicolon = false);
    std::string_view Field(bool Semicolon = false);

private:
    std::unique_ptr<QFile> device_;
    std::unique_ptr<TLineEndReader> lines_;
    std::unique_ptr<TTextFile> file_;
    // The entries stay where they are made: the look-ups hold views of
    // their identifiers.
    std::deque<PktSwdeT> index_;
    std::unordered_map<std::string_view, std::size_t> byId_, byIdr_;
    std::string stripped_;
    std::string_view rest_;
    long lineNo_ = 0;
    bool sawClosing_ = false, sawHeader_ = false;
    long lastRecordEnd_ = 0, lastRecordStart_ = 0;
    // The damage found by the first reading: the record being read (its
    // first line, 0 outside any), whether it is damaged and the
    // descriptions of it that are, and what was found so far.
    void FindDamage(std::string_view Line);
    void EndRecord();
    struct TDamage {
        long line;         // the line, or the damaged record's first
        std::size_t zeros; // its longest run of NUL bytes
    };
    bool scanning_ = true;
    long recordStart_ = 0;
    bool recordDamaged_ = false;
    std::size_t recordBytes_ = 0, recordZeros_ = 0, smallestRecord_ = 0;
    std::vector<TDamage> damagedDescriptions_, damage_;
    std::vector<long> damagedRecords_;
    std::unordered_set<std::string> lostIds_, lostIdrs_;
    bool lostReference_ = false;
    // The first point of the ring being read: a "GL;" starts a ring and its
    // next point is kept for the "PZ;" that closes it. Fresh for every
    // import, so a "PZ;" before any ring gives (0, 0).
    bool RingStartPending = false;
    double RingStartX = 0, RingStartY = 0;
    // The point delivered last in the record being read, which a "PZ;"
    // equal to it does not repeat.
    bool HaveLast = false;
    double LastX = 0, LastY = 0;

public:
    // Set when the points of a record stopped at "K,-;": an inner ring
    // follows, even inside the outer ring's "GL;" ... "GX;".
    bool InnerRingNext = false;
};

// True when Stripped (a line without its blanks and tabs) is an end record:
// a record code ending in "X" without fields ("X;", "GX;", "SX;"). A value
// that ends in "X;" ("D,G5NRP,D,201X;") is none.
bool IsSwdeEndRecord(std::string_view Stripped);

// Reads the file into the open map as one undo step. False, after telling
// the user, when the file cannot be opened or gives nothing. A file without
// its closing record keeps its whole records and says where it ended; the
// record it cuts comes back not at all. Point numbers and descriptions
// holding control characters are passed over and counted; so is a record
// with a line of control bytes outside its descriptions, with a coordinate
// no number was written as, or with a vertex that refers to such a record,
// and a point record whose height is not finite or 1e15 or more: each
// record once, whole, with none of its objects.
bool ImportSwde(const QString& FileName);
