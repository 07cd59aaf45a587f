#pragma once
// The TANGO exchange file as both directions see it: CR LF text in the
// system code page, '.' decimals, fields separated by ",", X the northing,
// angles in grads. An options section "[OPCJE]" (the map scale among
// them), then "[OBIEKTY]" with one "A" record per object (code, kind,
// identifier, angle, width) followed by its point records "B", attribute
// records "C" and, for texts, a text record "D".
#include <string>
#include <string_view>

// Kinds of "A" records.
enum TangoKind : int { tkSymbol = 1, tkLine = 2, tkLine3 = 3, tkText = 4 };

// More handled lines than this end an import with a message.
constexpr long TangoLineLimit = 600000;

// The number written for a symbol without one, and read back as none.
inline constexpr char TangoNoNumber[] = "@Nr";

constexpr double TangoGradsPerRadian = 63.66197723;
constexpr double TangoDegreesPerRadian = 57.29577951308;

// The text of a line before its first ",".
inline std::string_view TangoRecordLetter(std::string_view Line)
{
    return Line.substr(0, Line.find(','));
}

// The justification digit of a text laid out like a numeric keypad: 7 8 9
// for the top row (VertJust 0), 4 5 6 the middle, 1 2 3 the bottom; left
// to right by HorizJust.
inline int TangoJustDigit(int HorizJust, int VertJust)
{
    const int h = HorizJust < 0 || HorizJust > 2 ? 0 : HorizJust;
    const int v = VertJust < 0 || VertJust > 2 ? 0 : VertJust;
    return (2 - v) * 3 + 1 + h;
}
inline void TangoJustOfDigit(int Digit, int& HorizJust, int& VertJust)
{
    VertJust = (Digit >= 1 && Digit <= 3) ? 2 : (Digit >= 4 && Digit <= 6) ? 1 : 0;
    HorizJust = (Digit == 2 || Digit == 5 || Digit == 8) ? 1 : (Digit == 3 || Digit == 6 || Digit == 9) ? 2 : 0;
}
