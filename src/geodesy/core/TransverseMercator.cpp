/*
 * Converts between latitude and longitude in radians and the plane coordinates of the 1992 and
 * 2000 systems with Krueger's series for the transverse Mercator projection. The public functions
 * choose a Plane (central meridian, scale, false northing and easting) and pass it to the shared
 * Forward or Inverse. Both directions use one set of series coefficients, computed on first use,
 * and Inverse runs Forward again to check its own result.
 */
#include "geodesy/core/TransverseMercator.h"

#include "geodesy/core/GeoAngle.h"

#include <cmath>
#include <numbers>

namespace {

struct Series {
    double e;
    double r;
    double alpha[4];
    double beta[4];
    double delta[4];
};

// Expands the coefficients in powers of n = (a - b) / (a + b): alpha leads from the sphere to the
// plane, beta back, and delta from conformal to geodetic latitude. e is a separate constant and
// has to be changed along with a and b.
Series MakeSeries()
{
    constexpr double a = 6378137.0;
    constexpr double b = 6356752.31414;
    Series s{};
    s.e = 0.0818191910428;
    const double n = (a - b) / (a + b);
    const double n2 = n * n, n3 = n2 * n, n4 = n3 * n;
    s.r = a / (1 + n) * (1 + n2 / 4 + n4 / 64 + n4 * n2 / 256 + 25 * n4 * n4 / 16384);
    s.alpha[0] = n / 2 - 2 * n2 / 3 + 5 * n3 / 16 + 41 * n4 / 180;
    s.alpha[1] = 13 * n2 / 48 - 3 * n3 / 5 + 557 * n4 / 1440;
    s.alpha[2] = 61 * n3 / 240 - 103 * n4 / 140;
    s.alpha[3] = 49561 * n4 / 161280;
    s.beta[0] = -n / 2 + 2 * n2 / 3 - 37 * n3 / 96 + n4 / 360;
    s.beta[1] = -n2 / 48 - n3 / 15 + 437 * n4 / 1440;
    s.beta[2] = -17 * n3 / 480 + 37 * n4 / 840;
    s.beta[3] = -4397 * n4 / 161280;
    s.delta[0] = 2 * n - 2 * n2 / 3 - 2 * n3 + 116 * n4 / 45;
    s.delta[1] = 7 * n2 / 3 - 8 * n3 / 5 - 227 * n4 / 45;
    s.delta[2] = 56 * n3 / 15 - 136 * n4 / 35;
    s.delta[3] = 4279 * n4 / 630;
    return s;
}

const Series& Krueger()
{
    static const Series s = MakeSeries();
    return s;
}

struct Plane {
    double l0;  // radians
    double m0;
    double fn;
    double fe;
};

void Forward(const Plane& p, double B, double L, double& X, double& Y)
{
    const Series& s = Krueger();
    const double l = L - p.l0;
    const double esin = s.e * std::sin(B);
    const double chi = 2 * std::atan(std::tan(std::numbers::pi / 4 + B / 2)
                                     * std::pow((1 - esin) / (1 + esin), s.e / 2))
        - std::numbers::pi / 2;
    const double cosChiSinL = std::cos(chi) * std::sin(l);
    const double xi = s.r * GeoArcTan2(std::tan(chi), std::cos(l));
    const double eta = s.r / 2 * std::log((1 + cosChiSinL) / (1 - cosChiSinL));
    double xg = xi, yg = eta;
    // Each term uses the uncorrected xi and eta; feeding the growing xg and yg back in would give
    // another series.
    for (int j = 1; j <= 4; ++j) {
        const double a = 2 * j * xi / s.r, h = 2 * j * eta / s.r;
        xg += s.r * s.alpha[j - 1] * std::sin(a) * std::cosh(h);
        yg += s.r * s.alpha[j - 1] * std::cos(a) * std::sinh(h);
    }
    X = p.m0 * xg + p.fn;
    Y = p.m0 * yg + p.fe;
}

void InverseSeries(const Plane& p, double X, double Y, double& B, double& L)
{
    const Series& s = Krueger();
    const double xi = (X - p.fn) / p.m0;
    const double eta = (Y - p.fe) / p.m0;
    double xi1 = xi, eta1 = eta;
    for (int j = 1; j <= 4; ++j) {
        const double a = 2 * j * xi / s.r, h = 2 * j * eta / s.r;
        xi1 += s.r * s.beta[j - 1] * std::sin(a) * std::cosh(h);
        eta1 += s.r * s.beta[j - 1] * std::cos(a) * std::sinh(h);
    }
    const double u = xi1 / s.r;
    const double v = eta1 / s.r;
    // g and u are angles on the sphere turned to the central meridian; they yield the conformal
    // latitude chi, which the delta series turns into B.
    const double g = 2 * std::atan(std::exp(v)) - std::numbers::pi / 2;
    const double x = std::cos(g) * std::sin(u);
    const double chi = GeoArcTan2(x, std::sqrt(1 - x * x));
    double b = chi;
    for (int j = 1; j <= 4; ++j)
        b += s.delta[j - 1] * std::sin(2 * j * chi);
    B = b;
    L = p.l0 + GeoArcTan2(std::tan(g), std::cos(u));
}

// A plane point far out (say 1e12 m) saturates the hyperbolic terms and
// lands on a pole: the way back tells such a point from a real one.
bool Inverse(const Plane& p, double X, double Y, double& B, double& L)
{
    if (!std::isfinite(X) || !std::isfinite(Y))
        return false;
    InverseSeries(p, X, Y, B, L);
    if (!std::isfinite(B) || !std::isfinite(L))
        return false;
    // A result counts only if it projects back to within 1 m on both axes. B and L are already
    // written by then, so the return value decides whether they may be used.
    double x = 0, y = 0;
    Forward(p, B, L, x, y);
    return std::abs(x - X) <= 1 && std::abs(y - Y) <= 1;
}

Plane Plane1992()
{
    return {19 / GeoDegPerRad(), 0.9993, -5300000, 500000};
}

Plane Plane2000(double zone)
{
    // Zone 7 has its central meridian at 21 degrees and a false easting of 7500000.
    return {3 * zone / GeoDegPerRad(), 0.999923, 0, zone * 1000000 + 500000};
}

double ZoneOfLongitude(double L)
{
    // Picks the nearest multiple of 3 degrees for eastern longitudes: 20 / 3 = 6.67 gives zone 7,
    // 22 / 3 = 7.33 gives zone 7 as well.
    const double r = L * GeoDegPerRad() / 3;
    const double whole = std::trunc(r);
    return r - whole >= 0.5 ? whole + 1 : whole;
}

} // namespace

bool System1992Forward(double B, double L, double& X, double& Y)
{
    // A hair of tolerance lets a longitude of exactly 25 deg, typed in the
    // rounded degrees of the packing routines, through.
    const double dl = L * GeoDegPerRad() - 19;
    // Allows 13 to 25 degrees. The negated form also refuses NaN, and X and Y stay untouched on
    // refusal.
    if (!(dl <= 6 + 1e-9 && dl >= -6 - 1e-9))
        return false;
    Forward(Plane1992(), B, L, X, Y);
    return true;
}

bool System1992Inverse(double X, double Y, double& B, double& L)
{
    return Inverse(Plane1992(), X, Y, B, L);
}

void System2000Forward(double B, double L, double CentralMeridianDeg, double& X, double& Y)
{
    Plane p;
    if (CentralMeridianDeg != 0) {
        // Zone 0 supplies only the scale and the zero northing; meridian and easting are replaced.
        // 18 degrees gives 6500000, whatever the longitude of the point, whereas a meridian of 0
        // means choosing the zone from L.
        p = Plane2000(0);
        p.l0 = CentralMeridianDeg / GeoDegPerRad();
        p.fe = std::trunc(CentralMeridianDeg / 3) * 1000000 + 500000;
    } else {
        p = Plane2000(ZoneOfLongitude(L));
    }
    Forward(p, B, L, X, Y);
}

bool System2000Inverse(double X, double Y, double& B, double& L)
{
    // The millions of the easting name the zone, so 7500000 is read in zone 7. A Y that is not
    // finite makes a meaningless plane here, but Inverse rejects it before using it.
    return Inverse(Plane2000(std::trunc(Y / 1000000)), X, Y, B, L);
}
