#pragma once
// Angles as surveyors type and read them, and the few elementary functions
// whose conventions the projection formulas depend on. Inside the geodesy
// routines latitude and longitude are radians; users see either decimal
// degrees or degrees, minutes and seconds packed as D.MMSS.
#include <numbers>

// The degrees per radian of the packing routines: this rounded value, not
// 180/pi, so that packed angles read back as they always have.
constexpr double PackDegPerRad = 57.29577951308;

// An angle as typed: Fmt 0 = packed D.MMSS, any other value = decimal
// degrees. The result is radians.
double GeoAngleToRadians(int Fmt, double Value);
// Radians to decimal degrees for Fmt 1, to packed D.MMSS for any other Fmt.
// The packed form rounds up to the next thousandth of an arc second, so a
// value never comes back as ...59.9999.
double RadiansToGeoAngle(int Fmt, double Value);

// Degrees per radian inside the projection and datum routines: full
// precision (the same double as 45 / atan(1)).
constexpr double GeoDegPerRad()
{
    return 180 / std::numbers::pi;
}

// Two-argument arc tangent with results in [-pi/2, 3pi/2): the longitude
// conventions of the formulas rest on this range.
double GeoArcTan2(double Y, double X);
