#include "geodesy/core/GaussKruger.h"

#include "geodesy/core/GeoAngle.h"

#include <cmath>

namespace {

constexpr double A = 6378245.0;

double FalseEasting(double L0Deg)
{
    return (L0Deg + 3) * 1000000 / 6 + 500000;
}

} // namespace

void GaussKrugerForward(double L0Deg, double B, double L, double& X, double& Y)
{
    // The forward series takes e'2 from this rounded minor axis, the
    // inverse from its own constant; both are kept as the system has them.
    constexpr double e2 = 0.006693421623;
    constexpr double b = 6356863.0;
    const double ep2 = (A * A - b * b) / (b * b);
    const double e4 = e2 * e2, e6 = e4 * e2, e8 = e6 * e2;
    const double fe = FalseEasting(L0Deg);
    const double l = L - L0Deg / GeoDegPerRad();
    const double phi = B;

    const double cA = 1 + 3.0 / 4 * e2 + 45.0 / 64 * e4 + 175.0 / 256 * e6 + 11025.0 / 16384 * e8;
    const double cB = 3.0 / 4 * e2 + 15.0 / 16 * e4 + 525.0 / 512 * e6 + 2205.0 / 2048 * e8;
    const double cC = 15.0 / 64 * e4 + 105.0 / 256 * e6 + 2205.0 / 4096 * e8;
    const double cD = 35.0 / 512 * e6 + 315.0 / 2048 * e8;
    const double cE = 315.0 / 16384 * e8;
    const double s = A * (1 - e2)
        * (cA * phi - cB / 2 * std::sin(2 * phi) + cC / 4 * std::sin(4 * phi)
           - cD / 6 * std::sin(6 * phi) + cE / 8 * std::sin(8 * phi));

    const double sinP = std::sin(phi), cosP = std::cos(phi);
    const double n = A / std::sqrt(1 - e2 * sinP * sinP);
    const double eta2 = ep2 * cosP * cosP;
    const double t = sinP / cosP;
    const double t2 = t * t, t4 = t2 * t2;
    const double l2 = l * l, l4 = l2 * l2, l6 = l4 * l2;
    const double c2 = cosP * cosP, c3 = c2 * cosP, c4 = c2 * c2, c5 = c4 * cosP;

    X = s
        + n * sinP
            * (l2 * cosP / 2 + l4 * c3 * (5 - t2 + 9 * eta2 + 4 * eta2 * eta2) / 24
               + l6 * c5 * (61 - 58 * t2 + t4 + 270 * eta2 - 330 * t2 * eta2) / 720);
    const double lnc = l * n * cosP;
    Y = fe + lnc + lnc * l2 * c2 * (1 - t2 + eta2) / 6
        + lnc * l4 * c4 * (5 - 18 * t2 + t4 + 14 * eta2 - 58 * eta2 * t2) / 120;
}

bool GaussKrugerInverse(double L0Deg, double X, double Y, double& B, double& L)
{
    constexpr double e2 = 0.00669342162;
    constexpr double ep2 = 0.00673852541;
    // A thousandth of an arc second.
    constexpr double Tolerance = 4.848136816903219e-9;
    constexpr int MaxSteps = 900000;
    if (!std::isfinite(X) || !std::isfinite(Y) || !std::isfinite(L0Deg))
        return false;
    const double fe = FalseEasting(L0Deg);
    const double l0 = L0Deg / GeoDegPerRad();

    // The start value is far off on purpose: the first step lands near the
    // answer from any northing of the strip.
    double phi = 520000;
    double n = 0, m = 0, t = 0, eta2 = 0;
    bool settled = false;
    for (int step = 0; step < MaxSteps; ++step) {
        const double s = 6367558.49686 * phi - 16036.48027 * std::sin(2 * phi)
            + 16.82806 * std::sin(4 * phi) - 0.02197 * std::sin(6 * phi)
            + 0.00003 * std::sin(8 * phi);
        const double sinP = std::sin(phi), cosP = std::cos(phi);
        n = A / std::sqrt(1 - e2 * sinP * sinP);
        eta2 = ep2 * cosP * cosP;
        const double v2 = 1 + eta2;
        m = A * std::sqrt(1 + ep2) / v2 / std::sqrt(v2);
        t = sinP / cosP;
        const double delta = (X - s) / m;
        phi += delta;
        if (std::fabs(delta) <= Tolerance) {
            settled = true;
            break;
        }
    }
    if (!settled)
        return false;
    // The series below use the quantities of the last step, as the
    // latitude has moved by no more than the tolerance since.
    const double y = Y - fe;
    const double u = y / n;
    const double u3 = u * u * u, u5 = u3 * u * u;
    const double t2 = t * t, t4 = t2 * t2;
    const double ym = y / m;
    B = phi - t * (u / 2) * ym + t * ym * u3 * (5 + 3 * t2 + eta2 - 9 * eta2 * t2 - 4 * eta2 * eta2) / 24
        - t * ym * u5 * (61 + 90 * t2 + 45 * t4) / 720;
    L = l0 + (u - (1 + 2 * t2 + eta2) * u3 / 6 + (5 + 28 * t2 + 24 * t4 + 6 * eta2 + 8 * eta2 * t2) * u5 / 120)
            / std::cos(phi);
    return true;
}
