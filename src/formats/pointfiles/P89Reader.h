#pragma once
// P89 point files: 35-byte records without a header, each a number length,
// ten bytes of number, and X, Y and the height as little-endian doubles (a
// height above 100000 means none). Bytes after the last whole record are
// not read.
#include <QByteArray>
#include <QString>

class QIODevice;

constexpr int P89RecordSize = 35;

// Reads the records into the open map as free points, one undo step. A
// number length above 10 is taken as 10; a record whose X or Y is not
// finite or beyond every coordinate system (WildPoint), whose height is not
// finite or 1e15 or more, or whose number holds control characters, makes
// no point, and how many were passed over
// is told in one message naming the file (TImportScope). The count of
// points added; -1 when the file cannot be opened or holds no point (the
// user is told either).
int ImportP89Points(const QString& FileName);
int ReadP89Points(QIODevice& Device);
