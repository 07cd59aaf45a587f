#pragma once
// The one place where text crosses between the Windows-1250 bytes of map,
// settings, table and exchange files and the UTF-8 QString used inside.
#include <QByteArray>
#include <QString>

namespace cp1250 {

// Every byte decodes to exactly one character. The five bytes that have no
// Windows-1250 character (0x81, 0x83, 0x88, 0x90, 0x98) decode to the C1
// control of the same value, so they survive a decode/encode round trip.
QString decode(const QByteArray& bytes);
QString decode(const char* data, qsizetype size);

// Characters with no Windows-1250 byte become '?'.
QByteArray encode(const QString& text);
// The same bytes appended to Out, for writers that build a file line by
// line without a buffer per line.
void encodeAppend(const QString& text, QByteArray& Out);

// Single-character forms used by byte-oriented parsers (fonts, tables).
QChar toUnicode(unsigned char byte);
// Returns false (and '?') when the character has no Windows-1250 byte.
bool fromUnicode(QChar ch, unsigned char& byte);

} // namespace cp1250
