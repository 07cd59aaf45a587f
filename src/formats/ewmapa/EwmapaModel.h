#pragma once
// The EWMAPA drawing exchange file as both directions see it: CR LF text in
// the system code page, '.' decimals, fields separated by blanks, a text
// value last on its line between double quotes. Layer definitions ("***"
// each, "****" after them), then groups: "**", a header line "name code",
// and the group's records. The group code says which records follow and
// which fields they carry; X is the northing.
#include <QString>
#include <string>
#include <string_view>

// Marker lines.
inline constexpr std::string_view EwmapaExportType2 = "mtTypExportu=2";
inline constexpr std::string_view EwmapaDrawingStart = "****";
inline constexpr std::string_view EwmapaLayerStart = "***";
inline constexpr std::string_view EwmapaGroupStart = "**";

// What the records of a group carry.
struct TEwmapaGroup {
    bool Lines = false;   // lines, arcs and circles (else texts and symbols)
    bool Flag = false;    // a change flag first
    bool SubLayer = false;
    bool Z = false;       // a Z after X, Y (line groups)
};
// False for a code that names no group (its records are passed over).
bool EwmapaGroupOf(int Code, TEwmapaGroup& Group);

// The line style number written into bits 4-7 of a line record's type:
// 15 when the record's code field names the style.
int EwmapaLineType(int LineCode);
// Bit 3 of the type: a thick line.
int EwmapaWidthFlag(double Width);
// The text flags: the justification as a keypad digit (7 8 9 top row),
// plus 16 underlined, plus 32 with a leader point.
int EwmapaJustification(int HorizJust, int VertJust, bool Underline, bool Leader);
// Text height in millimetres of a font size.
double EwmapaTextHeight(int FontSize);
// The line code of an EWMAPA line type number.
int EwmapaLineCode(int TypeNumber);
// The text after the first "=", empty when there is none.
QString ValueAfterEquals(const QString& Line);

// The symbol mark and the mark of a text that is read but not kept.
inline constexpr QChar EwmapaSymbolMark = QChar(0x0163);   // byte 0xFE
inline constexpr QChar EwmapaHiddenMark = QChar(0x0171);   // byte 0xFB

