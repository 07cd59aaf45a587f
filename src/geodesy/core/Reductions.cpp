/*
 * Works out the relative difference between plane and terrain measures and applies it to lengths
 * and areas. The public distance and area routines branch on System, and settings without a branch
 * of their own reach ZoneScaleCorrection, whose zero leaves the value unchanged. Lengths in the
 * 2000 system need the latitude of the mid-point, which comes from ConvertCoordinates; if that
 * conversion fails, the correction is zero.
 */
#include "geodesy/core/Reductions.h"

#include "geodesy/core/ConvertCoordinates.h"
#include "geodesy/core/GeoAngle.h"

#include <cmath>

namespace {

// The correction is k * r * r + c in mm per km, with r the distance in km from (x0Km, y0Km). In
// the first zone it is -199.566 at the centre, so 1000 m on the plane become about 1000.1996 m on
// the terrain, and it passes zero near r = 180 km.
struct Zone65 {
    double x0Km, y0Km, k, c;
};

constexpr Zone65 Zones65[4] = {
    {5467, 4637, 0.00613184972, -199.566},
    {5806, 4603, 0.00613513728, -201.35},
    {5999, 3501, 0.00613433918, -200.698},
    {5627, 3703, 0.00613699001, -201.512},
};

constexpr double M0_1992 = 0.9993;
constexpr double M0_2000 = 0.999923;

// The 1992 scale at an easting (the mean of a segment's eastings).
double Scale1992(double Y)
{
    // Kilometres from the central meridian: an easting of 600000 gives e = 100 and a scale of
    // 0.9994227.
    const double e = Y / 1000 - 500;
    return M0_1992 + 1.227e-8 * e * e;
}

// The false easting of the 2000 zone of an easting, 0 outside the zones.
double FalseEasting2000(double Y)
{
    // An easting of 7428523 gives 7500000.
    if (Y >= 5000000 && Y < 9000000)
        return std::floor(Y / 1000000) * 1000000 + 500000;
    return 0;
}

} // namespace

double ZoneScaleCorrection(int System, double X, double Y)
{
    const double x = X / 1000, y = Y / 1000;
    double d = 0;
    if (System >= 1 && System <= 4) {
        const Zone65& z = Zones65[System - 1];
        d = ((x - z.x0Km) * (x - z.x0Km) + (y - z.y0Km) * (y - z.y0Km)) * z.k + z.c;
    } else if (System == 5) {
        d = (y - 237) * (y - 237) * 0.012271 - 14.24;
    }
    // The negated comparison also turns a NaN into 0.
    if (!(std::fabs(d) <= 300))
        d = 0;
    return d;
}

double TerrainDistance(int System, double X1, double Y1, double X2, double Y2)
{
    const double d = std::sqrt((X2 - X1) * (X2 - X1) + (Y2 - Y1) * (Y2 - Y1));
    if (d == 0)
        return 0;
    if (System == 6) {
        const double r = d / Scale1992((Y1 + Y2) / 2);
        // The limit is passed about 372 km from the central meridian.
        return std::fabs(d - r) > std::fabs(d) / 1000 ? d : r;
    }
    if (System == 7)
        return d - Correction2000ForSegment(X1, Y1, X2, Y2) * d;
    const double delta = ZoneScaleCorrection(System, (X1 + X2) / 2, (Y1 + Y2) / 2);
    return d - (d / 1000) * (delta / 1000);
}

double TerrainToPlaneDistance(int System, double D, double X, double Y)
{
    if (System == 6) {
        const double r = D * Scale1992(Y);
        return std::fabs(D - r) > std::fabs(D) / 1000 ? D : r;
    }
    // Passing the same point twice makes v and w zero in the series, which leaves the scale at the
    // point.
    if (System == 7)
        return D + Correction2000ForSegment(X, Y, X, Y) * D;
    return D + (D / 1000) * (ZoneScaleCorrection(System, X, Y) / 1000);
}

double PlaneToTerrainDistance(int System, double D, double X, double Y)
{
    if (System == 6) {
        const double r = D / Scale1992(Y);
        return std::fabs(D - r) > std::fabs(D) / 1000 ? D : r;
    }
    if (System == 7)
        return D - Correction2000ForSegment(X, Y, X, Y) * D;
    return D - (D / 1000) * (ZoneScaleCorrection(System, X, Y) / 1000);
}

double PlaneToTerrainArea(int System, double Area, double X, double Y)
{
    if (System == 7)
        return Area - AreaCorrection2000(Area, X, Y);
    // The correction is in millionths, doubled because an area scales with the square of a length.
    return Area - (Area / 1000000) * (2 * ZoneScaleCorrection(System, X, Y));
}

double Correction2000ForSegment(double X1, double Y1, double X2, double Y2)
{
    constexpr double a = 6378137;
    constexpr double e2 = 0.0066943800229;
    constexpr double ep2 = 0.00673949677548;
    const double fe = FalseEasting2000(Y1);
    if (fe == 0)
        return 0;
    double b, l, h;
    // Format 0 returns the latitude packed as D.MMSS, so it has to be read back with format 0
    // below. Messages are off because a failure simply means no correction.
    if (ConvertCoordinates(6, 0, 0, (X1 + X2) / 2, (Y1 + Y2) / 2, 0, 0, 0, 0, 0, b, l, h, true, false)
        != ConvertStatus::Ok)
        return 0;
    const double B = GeoAngleToRadians(0, b);
    const double y1 = Y1 - fe, y2 = Y2 - fe;
    const double sinB = std::sin(B), cosB = std::cos(B);
    const double T = std::tan(B);
    const double eta2 = ep2 * cosB * cosB;
    const double k = (1 - e2 * sinB * sinB) / (std::sqrt(1 - e2) * a * M0_2000);
    // Easting from the central meridian and the segment's two differences, made dimensionless by
    // the ellipsoid's curvature.
    const double u = k * y1, v = k * (y2 - y1), w = k * (X2 - X1);
    const double u2 = u * u, u3 = u2 * u, u4 = u2 * u2, u6 = u4 * u2;
    const double S = 1 - u2 / 2 + 5.0 / 24 * u4 - 61.0 / 720 * u6 + u2 * w * T * eta2 - u * v / 2
        + 5.0 / 12 * u3 * v - 1.0 / 24 * u2 * w * w + 4.0 / 3 * u * v * w * T * eta2 - v * v / 6
        + 5.0 / 12 * u2 * v * v;
    // r + r * r stands for 1 / (1 - r) - 1 to second order. On the central meridian S is 1 for a
    // single point and the result is -0.000077, so 1000 m on the plane become 1000.077 m.
    const double r = 1 - S / M0_2000;
    return r + r * r;
}

double AreaCorrection2000(double Area, double X, double Y)
{
    const double fe = FalseEasting2000(Y);
    if (fe == 0)
        return 0;
    const double xg = X / M0_2000;
    const double yg = (Y - fe) / M0_2000;
    const double p = (xg - 5800000) * 2 * 1e-6;
    const double q = yg * 2 * 1e-6;
    // s counts hundred-thousandths of length. With q = 0 it is -7.7, m is 0.999923, and an area of
    // 10000 gets a correction of about -1.54.
    const double s = (306.752873 - 0.312616 * p + 0.006382 * p * p + 0.158591 * q * q) * M0_2000 * q * q - 7.7;
    const double m = 1 + 1e-5 * s;
    return (m * m - 1) * Area;
}
