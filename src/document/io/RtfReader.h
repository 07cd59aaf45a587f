#pragma once
// A small reader of rich text (RTF) into a QTextDocument, enough for the
// notes of a map: paragraphs and line breaks, bold, italic, underline,
// font size, the colour table with text colours, paragraph alignment,
// 8-bit characters (\'hh) in Windows-1250 and Unicode characters (\u).
// Destinations it does not show (font and style tables, pictures, objects,
// headers, document information, "\*" groups) are skipped.
#include <QByteArray>
#include <QString>

class QTextDocument;

// Replaces the document's content with the note. Malformed input gives
// what could be read; nothing in it can make the reader loop or allocate
// beyond the size of the input.
void RtfToTextDocument(const QByteArray& Rtf, QTextDocument& Doc);
// The note's text: paragraphs and line breaks as line feeds.
QString RtfPlainText(const QByteArray& Rtf);
