#pragma once
// What the canvas reads of a font's own tables.
#include <QByteArray>

// Whether a font's positioning of Latin text, given its positioning table
// (GPOS, empty when it has none), moves glyphs pair by pair only: the pair
// adjustments its Latin and default scripts' features use (in any
// language) move the first glyph of a pair alone, so that the text layout
// goes on with the second glyph and every pair is kerned wherever it
// stands, and none of them depends on a longer context. Adjustments of
// single glyphs and of marks are the same in every text. A font without
// positioning table kerns pair by pair from its kerning table. False too
// for a table that cannot be read.
bool KernsPairByPair(const QByteArray& Gpos);
