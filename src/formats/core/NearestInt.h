#pragma once
// The integer nearest to a number of an exchange file; 0 for one that no
// int holds (and for one that is no number).
#include <climits>
#include <cmath>

inline int NearestInt(double V)
{
    const double r = std::nearbyint(V);
    if (!(r > INT_MIN && r < INT_MAX))
        return 0;
    return int(r);
}
