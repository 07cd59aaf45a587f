#pragma once
// The AutoCAD colour index (ACI) palette as this program uses it: DXF input
// turns an index (group 62) into a map colour, DXF output turns a map colour
// into the nearest index. The table is our own fixed palette; it follows the
// layout of the AutoCAD colour wheel but not its exact published values.
#include "platform/Color.h"

#include <array>
#include <cstdint>

constexpr int AciColorCount = 256;

struct AciRgb {
    std::uint8_t R, G, B;
};

// Red, green, blue of every index, in index order.
extern const std::array<AciRgb, AciColorCount> AciRgbTable;

// The palette as map colours; entry 7 (white on the AutoCAD screen) is black
// so that it shows on the white map. Filled by InitAciColors().
extern std::array<TColor, AciColorCount> AciColors;

// Fills AciColors from AciRgbTable. Start-up calls it once; calling it
// again restores the table.
void InitAciColors();

// The map colour of a DXF colour index: a negative index (a layer switched
// off) counts by its absolute value, an index above 255 is black, and white
// becomes black (indices 7, 249, 255).
TColor DxfIndexToColor(int Index);

// The index whose AciRgbTable entry is nearest to the colour by squared RGB
// distance; an exact match wins at once and the lower index wins a tie, so
// black gives 0 and white 7.
int ColorToDxfIndex(TColor Color);
