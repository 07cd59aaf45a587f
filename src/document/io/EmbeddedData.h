#pragma once
// Binary data inside a map-file record (raster pictures, OLE documents,
// rich text): every byte 26 is written as the ten bytes 10, 20, ..., 100,
// and the reader turns every such run back into a byte 26. Data that holds
// the run itself would therefore read back shorter and shift the rest of
// the file; the writers check with EmbeddedDataReadsBack and store such data
// in another form (a re-encoded picture, for instance) or refuse the save
// with RefuseEmbeddedData.
#include <QByteArray>
#include <QString>

constexpr int EmbeddedEscapeLength = 10;
// The ten bytes that stand for a byte 26.
const char* EmbeddedEscapeRun();

QByteArray EscapeEmbeddedBytes(const QByteArray& Data);
// Reads Count bytes back from an escaped stream; false when the stream ends
// first (Out then holds what was read). Used on data held in memory; the
// map reader reads from the file with TTextFile::ReadEscaped.
bool UnescapeEmbeddedBytes(const QByteArray& Stream, qint64 Count, QByteArray& Out);
// True when the escaped data reads back exactly as Data.
bool EmbeddedDataReadsBack(const QByteArray& Data);
// Shows the error that the object (named for the user, e.g. "raster
// obraz.bmp") cannot be saved, and returns false for the writer to pass on.
bool RefuseEmbeddedData(const QString& ObjectName);
