#pragma once
// A terrain point with height: X northing, Y easting, Z height, metres.
struct T_Real_Point {
    double X = 0;
    double Y = 0;
    double Z = 0;
};
