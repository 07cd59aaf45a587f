#pragma once
// Plane points of a test's figures, and the closed square the figures are
// most often built of.

#include <vector>

struct XY {
    double x, y;
};

// A square of side s from its corner (x, y), closed (five vertices).
inline std::vector<XY> Square(double x, double y, double s)
{
    return {{x, y}, {x, y + s}, {x + s, y + s}, {x + s, y}, {x, y}};
}
