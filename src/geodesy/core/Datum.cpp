#include "geodesy/core/Datum.h"

#include "geodesy/core/GeoAngle.h"

#include <cmath>
#include <numbers>

namespace {

struct Shift {
    double dX, dY, dZ, m, rxSec, rySec, rzSec;
};

// The published parameters of the two directions are rounded separately;
// they are not exact inverses of each other (0.4 mm apart).
constexpr Shift WgsTo1942 = {-33.4297, 146.5747, 76.2869, 0.840752e-6, -0.358672, -0.052836, 0.843544};
constexpr Shift From1942ToWgs = {33.4297, -146.5746, -76.2865, -0.840767e-6, 0.358671, 0.052834, -0.843542};

constexpr double WgsA = 6378137.0;
constexpr double WgsF = 0.003352810664331551;
constexpr double KrasA = 6378245.0;
constexpr double KrasE2Shift = 0.006693421623;
constexpr double KrasF = 1.0 / 298.3;

// Geodetic to geocentric on the source ellipsoid, then the shift. The
// rotations are small angles and are not scaled by (1 + m).
void ShiftBLH(double a, double e2, const Shift& s, double B, double L, double H,
              double& X, double& Y, double& Z)
{
    const double sinB = std::sin(B);
    const double n = a / std::sqrt(1 - e2 * sinB * sinB);
    const double x0 = (n + H) * std::cos(B) * std::cos(L);
    const double y0 = (n + H) * std::cos(B) * std::sin(L);
    const double z0 = (n * (1 - e2) + H) * sinB;
    const double toRad = 1.0 / 3600 / GeoDegPerRad();
    const double rx = s.rxSec * toRad, ry = s.rySec * toRad, rz = s.rzSec * toRad;
    X = s.dX + (1 + s.m) * x0 + rz * y0 - ry * z0;
    Y = s.dY + (1 + s.m) * y0 - rz * x0 + rx * z0;
    Z = s.dZ + (1 + s.m) * z0 + ry * x0 - rx * y0;
}

constexpr int MaxSteps = 900000;

// Walks a foot point on the ellipsoid until the point lies on its normal
// within a centimetre; the final update after that test leaves the foot
// point far closer than the test itself says. The height is signed.
bool XYZToBLH(double a, double f, double X, double Y, double Z, double& B, double& L, double& H)
{
    if (!std::isfinite(X) || !std::isfinite(Y) || !std::isfinite(Z))
        return false;
    const double b = (1 - f) * a;
    const double e2 = 2 * f - f * f;
    const double scale0 = (X * X + Y * Y) / (a * a) + Z * Z / (b * b);
    if (!(scale0 > 0))
        return false;
    double s = 1 / std::sqrt(scale0);
    double ex = X * s, ey = Y * s, ez = Z * s;
    double h = 0;
    bool settled = false;
    for (int step = 0; step < MaxSteps; ++step) {
        const double px = X - ex, py = Y - ey, pz = Z - ez;
        double nx = ex / a, ny = ey / a, nz = (a / b) * ez / b;
        const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
        nx /= len;
        ny /= len;
        nz /= len;
        // A point below the ellipsoid has a negative height: with the bare
        // distance the walk would step away from the surface and never
        // settle, which low or missing heights of the country reach once
        // they cross from one datum to the other.
        h = std::sqrt(px * px + py * py + pz * pz);
        if (px * nx + py * ny + pz * nz < 0)
            h = -h;
        const double qx = X - h * nx, qy = Y - h * ny, qz = Z - h * nz;
        const double dx = px - h * nx, dy = py - h * ny, dz = pz - h * nz;
        const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
        s = 1 / std::sqrt((ex * ex + ey * ey) / (a * a) + ez * ez / (b * b));
        ex = s * qx;
        ey = s * qy;
        ez = s * qz;
        if (d <= 0.01) {
            settled = true;
            break;
        }
    }
    const double p = std::sqrt(ex * ex + ey * ey);
    if (!settled || !(p > 0))
        return false;
    double lon = GeoArcTan2(ey, ex);
    if (lon < 0)
        lon += 2 * std::numbers::pi;
    B = std::atan(ez / ((1 - e2) * p));
    L = lon;
    H = h;
    return true;
}

} // namespace

void WgsBLHToKrasowskiXYZ(double B, double L, double H, double& X, double& Y, double& Z)
{
    ShiftBLH(WgsA, 2 * WgsF - WgsF * WgsF, WgsTo1942, B, L, H, X, Y, Z);
}

void KrasowskiBLHToWgsXYZ(double B, double L, double H, double& X, double& Y, double& Z)
{
    ShiftBLH(KrasA, KrasE2Shift, From1942ToWgs, B, L, H == 0 ? 150.0 : H, X, Y, Z);
}

bool KrasowskiXYZToBLH(double X, double Y, double Z, double& B, double& L, double& H)
{
    return XYZToBLH(KrasA, KrasF, X, Y, Z, B, L, H);
}

bool WgsXYZToBLH(double X, double Y, double Z, double& B, double& L, double& H)
{
    return XYZToBLH(WgsA, WgsF, X, Y, Z, B, L, H);
}
