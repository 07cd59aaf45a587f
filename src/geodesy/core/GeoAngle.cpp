/*
 * Converts between radians and typed angles by cutting the magnitude into degrees, minutes and
 * seconds with truncation and putting the sign back last, so negative angles split like positive
 * ones.
 */
#include "geodesy/core/GeoAngle.h"

#include <cmath>
#include <numbers>

double GeoArcTan2(double Y, double X)
{
    if (X > 0)
        return std::atan(Y / X);
    if (X < 0)
        return std::atan(Y / X) + std::numbers::pi;
    return Y >= 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
}

double GeoAngleToRadians(int Fmt, double Value)
{
    if (Fmt != 0)
        return Value / PackDegPerRad;
    const double s = Value < 0 ? -1.0 : 1.0;
    const double v = std::fabs(Value);
    const double d = std::trunc(v);
    // The factor a hair above 100 keeps 45.30 from truncating to 29 minutes.
    const double m = (v - d) * 100.000001;
    const double mm = std::trunc(m);
    const double sec = (m - mm) * 100.000001;
    return s * (d + mm / 60 + sec / 3600) / PackDegPerRad;
}

double RadiansToGeoAngle(int Fmt, double Value)
{
    if (Fmt == 1)
        return Value * PackDegPerRad;
    const double s = Value < 0 ? -1.0 : 1.0;
    // The unit is added even to an exact value, so 0 comes out as 0.0000001, a thousandth of a
    // second; negative angles grow in magnitude.
    const double t = (std::trunc(std::fabs(Value) * PackDegPerRad * 3600000) + 1) / 3600000;
    const double d = std::trunc(t);
    const double m = (t - d) * 60;
    const double mm = std::trunc(m);
    const double sec = (m - mm) * 60;
    return s * (d + mm / 100 + sec / 10000);
}
