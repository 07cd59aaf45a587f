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
#include "document/Utils.h"

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

class QFile;
class TTextFile;

// One point of the index, or the point a line has just read.
struct PktSwdeT {
    QString nr;  // the point number (its G5NRP description)
    QString id;  // the fourth field of the point's record
    QString idr; // the fifth field
    double x = 0, y = 0, h = 0;
};

// The text after the last "." among all but the last character of S; S
// itself when there is none.
QString TextAfterLastDot(const QString& S);

// The state of one import of one file.
class TSwdeReader {
public:
    // Opens the file; false when it cannot be read.
    bool Open(const QString& FileName);
    ~TSwdeReader();
    // Back to the file's first line.
    bool Rewind();
    // The next line; false at the end of the file (or at a line too long to
    // be read, which LineTooLong() then tells).
    bool ReadLine(QString& Line);
    bool LineTooLong() const;

    // Reads lines up to the next point line and delivers its point: its
    // coordinates, the point of the index it refers to ("P" by id, "K" by
    // idr; Ref receives the reference), or the ring's first point for a
    // "PZ;". False at the record's end ("X;" anywhere in a line), at the end
    // of the file, for a reference that finds nothing and for a point line
    // of another kind.
    bool ReadSwdePoint(QString& Ref, PktSwdeT& Entry);
    // The first point of the index with that id (idr), letter case
    // counting; its coordinates go to Entry.
    bool FindSwdePointById(const QString& Ref, PktSwdeT& Entry) const;
    bool FindSwdePointByIdr(const QString& Ref, PktSwdeT& Entry) const;
    // Appends to the index; an id or idr already there keeps its first
    // point.
    void AddToIndex(const PktSwdeT& Entry);
    int IndexCount() const { return int(index_.size()); }

    // The fields of the line most recently split: Field(Line) restarts on
    // a line, Field() continues it.
    QString Field(const QString& Line, const TCharSet& Delimiters);
    QString Field(const TCharSet& Delimiters);

private:
    std::unique_ptr<QFile> device_;
    std::unique_ptr<TTextFile> file_;
    std::vector<PktSwdeT> index_;
    QHash<QString, qsizetype> byId_, byIdr_;
    TTokenizer tokens_;
    // The first point of the ring being read: a "GL;" starts a ring and its
    // next point is kept for the "PZ;" that closes it. Fresh for every
    // import, so a "PZ;" before any ring gives (0, 0).
    bool RingStartPending = false;
    double RingStartX = 0, RingStartY = 0;
};

// Reads the file into the open map as one undo step. False, after telling
// the user, when the file cannot be opened.
bool ImportSwde(const QString& FileName);
