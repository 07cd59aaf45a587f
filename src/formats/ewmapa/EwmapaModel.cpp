/*
 * Holds the fixed correspondences between EWMAPA codes and the program's own values for groups,
 * lines and texts, plus a helper that cuts a value out of a "key=value" line. The functions keep
 * no state and do not call one another. EwmapaLineType and EwmapaLineCode are not inverses: line
 * code 1 gives style 3, while type number 3 gives line code 2.
 */
#include "formats/ewmapa/EwmapaModel.h"

// The braces follow the field order Lines, Flag, SubLayer, Z, so reordering the struct would
// change every row. Group is left as it was when the code is unknown.
bool EwmapaGroupOf(int Code, TEwmapaGroup& Group)
{
    switch (Code) {
    case 12: Group = {true, false, false, true}; return true;
    case 13: Group = {true, false, false, false}; return true;
    case 22: Group = {true, false, true, true}; return true;
    case 23: Group = {true, false, true, false}; return true;
    case 140: Group = {true, true, false, true}; return true;
    case 141: Group = {true, true, false, false}; return true;
    case 150: Group = {true, true, true, true}; return true;
    case 151: Group = {true, true, true, false}; return true;
    case 111: Group = {false, false, false, false}; return true;
    case 121: Group = {false, false, true, false}; return true;
    case 239:
    case 249: Group = {false, true, true, false}; return true;
    default: return false;
    }
}

int EwmapaLineType(int LineCode)
{
    switch (LineCode) {
    case 0: return 1;
    case 1:
    case 2: return 3;
    case 4: return 2;
    case 10: return 4;
    default: return 15;
    }
}

int EwmapaWidthFlag(double Width)
{
    return Width >= 5.0 ? 8 : 0;
}

int EwmapaJustification(int HorizJust, int VertJust, bool Underline, bool Leader)
{
    int digit = 7;
    // Rows count down the keypad: 0, 0 gives 7 and 2, 2 gives 3. A value out of range falls back
    // to 7. The digit stays below 16, so the flags add without overlap: 7 underlined with a leader
    // is 55.
    if (HorizJust >= 0 && HorizJust <= 2 && VertJust >= 0 && VertJust <= 2)
        digit = (2 - VertJust) * 3 + 1 + HorizJust;
    return digit + (Underline ? 16 : 0) + (Leader ? 32 : 0);
}

double EwmapaTextHeight(int FontSize)
{
    // Only size 9 departs from the quarter rule of the default, 1.8 instead of 2.25.
    switch (FontSize) {
    case 4: return 1.0;
    case 9: return 1.8;
    case 10: return 2.5;
    case 14: return 3.5;
    case 20: return 5.0;
    case 28: return 7.0;
    default: return FontSize / 4.0;
    }
}

int EwmapaLineCode(int TypeNumber)
{
    switch (TypeNumber) {
    case 2: case 4: case 5: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 14: return 1;
    case 3: return 2;
    case 6: return 8;
    case 420: return 1053;
    case 902: return 3901;
    case 2004: return 1102;
    case 2005: return 10201;
    case 2006: return 10202;
    case 2007: return 10203;
    case 2008: return 10204;
    case 2009: return 1103;
    case 2011: return 1104;
    case 2016: return 10205;
    case 2052: return 1174;
    case 2077: return 1186;
    case 2132: return 10301;
    // Unlisted numbers, 1 among them, give line code 0.
    default: return 0;
    }
}

QString ValueAfterEquals(const QString& Line)
{
    const qsizetype eq = Line.indexOf(QLatin1Char('='));
    // Later "=" signs and blanks stay in the value: "a=b=c" gives "b=c".
    return eq < 0 ? QString() : Line.mid(eq + 1);
}
