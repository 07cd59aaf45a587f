#pragma once
// Colours are kept as the 32-bit values stored in map and settings files:
// red in the low byte, then green, then blue (16777215 is white).
#include <QColor>
#include <cstdint>

using TColor = std::uint32_t;

constexpr TColor RGBColor(int r, int g, int b)
{
    return TColor(r & 0xFF) | (TColor(g & 0xFF) << 8) | (TColor(b & 0xFF) << 16);
}
constexpr int ColorRed(TColor c) { return int(c & 0xFF); }
constexpr int ColorGreen(TColor c) { return int((c >> 8) & 0xFF); }
constexpr int ColorBlue(TColor c) { return int((c >> 16) & 0xFF); }

constexpr TColor clBlack = RGBColor(0, 0, 0);
constexpr TColor clWhite = RGBColor(255, 255, 255);

inline QColor ToQColor(TColor c) { return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c)); }
inline TColor FromQColor(const QColor& q) { return RGBColor(q.red(), q.green(), q.blue()); }
