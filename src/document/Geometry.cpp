#include "document/Geometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;
// The unit constants of the program's angle conversions, as its stored
// angles were computed with them.
constexpr double DegreesPerRadian = 57.29577951308;
constexpr double GradsPerRadian = 63.66197723;

// Tolerance of the segment crossing, metres.
constexpr double CrossingTolerance = 0.002;

bool Between(double v, double a, double b, double tol)
{
    return v >= std::min(a, b) - tol && v <= std::max(a, b) + tol;
}

} // namespace

double SignOf(double x)
{
    return x < 0 ? -1.0 : 1.0;
}

double VectorAngle(double A, double B)
{
    if (B > 0)
        return std::atan(A / B);
    if (B < 0)
        return std::atan(A / B) + Pi;
    return SignOf(A) * Pi / 2;
}

double AzimuthOfSegment(double X1, double Y1, double X2, double Y2)
{
    const double dx = X2 - X1, dy = Y2 - Y1;
    if (dx == 0 && dy == 0)
        return 0;
    double a = VectorAngle(dy, dx);
    if (a < 0)
        a += 2 * Pi;
    return a;
}

double PointsAzimuth(QPoint P1, QPoint P2)
{
    return AzimuthOfSegment(P1.x(), P1.y(), P2.x(), P2.y());
}

double AngleToRadians(int Mode, double Value)
{
    if (Mode == 1)
        return Value / GradsPerRadian;
    if (Mode != 0)
        return Value;
    const double v = std::fabs(Value);
    const double d = std::trunc(v);
    const double mmss = (v - d) * 100;
    // 90.3 is stored as 90.29999999999999716: without the allowance it would
    // read as 29 minutes and 99.99 seconds, 40 seconds too much.
    double m = std::trunc(mmss + 1e-9);
    double s = (mmss - m) * 100;
    if (s < 0)
        s = 0;
    const double r = (d + m / 60 + s / 3600) / DegreesPerRadian;
    return Value < 0 ? -r : r;
}

double RadiansToAngle(int Mode, double Value)
{
    if (Mode == 1)
        return Value * GradsPerRadian;
    const double r = std::fabs(Value);
    // Hundredths of a second, raised by one step so that a value that is
    // a whole minute never shows as 59.99 seconds of the minute before.
    const double e = (std::trunc(r * DegreesPerRadian * 360000) + 1) / 360000;
    const double d = std::trunc(e);
    const double f = (e - d) * 60;
    const double m = std::trunc(f);
    const double s = (f - m) * 60;
    const double result = d + m / 100 + s / 10000;
    return Value < 0 ? -result : result;
}

double ScreenAngleDegrees(QPoint P1, QPoint P2)
{
    constexpr double deg = 57.295779513082320877;
    const double dx = P2.x() - P1.x();
    const double dy = P1.y() - P2.y(); // rows grow downwards
    if (dx == 0)
        return dy > 0 ? 90 : (dy < 0 ? -90 : 0);
    if (dx > 0)
        return std::atan(dy / dx) * deg;
    if (dy > 0)
        return std::atan(-dx / dy) * deg + 90;
    if (dy == 0)
        return 180;
    return std::atan(-dx / dy) * deg - 90;
}

void SortFourIntegers(int& A, int& B, int& C, int& D)
{
    std::array<int, 4> v{A, B, C, D};
    std::sort(v.begin(), v.end());
    A = v[0];
    B = v[1];
    C = v[2];
    D = v[3];
}

void WidenRectByPoint(QRect& R, QPoint P)
{
    R.setLeft(std::min(R.left(), P.x()));
    R.setRight(std::max(R.right(), P.x()));
    R.setBottom(std::min(R.bottom(), P.y()));
    R.setTop(std::max(R.top(), P.y()));
}

double PointDistance(double X1, double Y1, double X2, double Y2)
{
    return std::sqrt((X2 - X1) * (X2 - X1) + (Y2 - Y1) * (Y2 - Y1));
}

double PointsDistance(QPoint P1, QPoint P2)
{
    return PointDistance(P1.x(), P1.y(), P2.x(), P2.y());
}

double AngleAtPoint(double X1, double Y1, double X2, double Y2, double X3, double Y3)
{
    const double dot = (X2 - X1) * (X3 - X1) + (Y3 - Y1) * (Y2 - Y1);
    const double cross = (X2 - X1) * (Y3 - Y1) - (X3 - X1) * (Y2 - Y1);
    if (dot == 0)
        return cross < 0 ? 3 * Pi / 2 : Pi / 2;
    double a = VectorAngle(cross, dot);
    if (a < 0)
        a += 2 * Pi;
    return a;
}

double PointsAngleAtPoint(QPoint P1, QPoint P2, QPoint P3)
{
    return AngleAtPoint(P1.x(), P1.y(), P2.x(), P2.y(), P3.x(), P3.y());
}

double Cotangent(double x)
{
    return std::cos(x) / std::sin(x);
}

bool ForwardIntersection(double& X, double& Y, double XA, double YA, double Alpha, double XB, double YB,
                         double Beta)
{
    if (Alpha == 0 || Beta == 0)
        return false;
    const double ca = Cotangent(Alpha), cb = Cotangent(Beta);
    const double s = ca + cb;
    if (s == 0 || !std::isfinite(s))
        return false;
    X = (XA * cb + XB * ca + YB - YA) / s;
    Y = (YA * cb + YB * ca - XB + XA) / s;
    return true;
}

bool LinearIntersection(double& X, double& Y, double XA, double YA, double DA, double XB, double YB,
                        double DB)
{
    const double c = PointDistance(XA, YA, XB, YB);
    if (!(c > 0) || c > DA + DB || DB > c + DA || DA > c + DB)
        return false;
    const double c2 = c * c, a2 = DA * DA, b2 = DB * DB;
    const double m = b2 + c2 - a2;
    const double o = c2 + a2 - b2;
    const double l = b2 + a2 - c2;
    // Circles that just touch can leave a tiny negative under the root.
    const double r = std::sqrt(std::max(0.0, m * o + o * l + m * l));
    const double t = m + o;
    if (t == 0)
        return false;
    X = (XB * o + XA * m + (YB - YA) * r) / t;
    Y = (YB * o + YA * m + (XA - XB) * r) / t;
    return true;
}

bool IntersectLinesByAngles(double& X, double& Y, double X1, double Y1, double A1, double X2, double Y2,
                            double A2)
{
    // Parallel by slope, or by direction: two lines close to the Y axis have
    // huge tangents of either sign although they are parallel.
    const double s = std::sin(A2 - A1);
    if (std::fabs(std::tan(A1) - std::tan(A2)) < 1e-6 || std::fabs(s) < 1e-12)
        return false;
    // Point-and-direction form: exact for lines along either axis.
    const double t = ((X2 - X1) * std::sin(A2) - (Y2 - Y1) * std::cos(A2)) / s;
    X = X1 + t * std::cos(A1);
    Y = Y1 + t * std::sin(A1);
    return true;
}

bool PointOnSegment(double& X, double& Y, double X1, double Y1, double X2, double Y2, double Tolerance)
{
    if (!Between(X, X1, X2, Tolerance) || !Between(Y, Y1, Y2, Tolerance))
        return false;
    const double len = PointDistance(X1, Y1, X2, Y2);
    if (len < Tolerance)
        return PointDistance(X, Y, X1, Y1) < Tolerance;
    const double ux = (X2 - X1) / len, uy = (Y2 - Y1) / len;
    const double d = (Y - Y1) * ux - (X - X1) * uy;
    if (std::fabs(d) > Tolerance)
        return false;
    const double t = (X - X1) * ux + (Y - Y1) * uy;
    X = X1 + t * ux;
    Y = Y1 + t * uy;
    return true;
}

void FootOfPerpendicular(double& X, double& Y, double X1, double Y1, double X2, double Y2)
{
    const double len = PointDistance(X1, Y1, X2, Y2);
    if (len < 0.01) {
        X = X1;
        Y = Y1;
        return;
    }
    const double ux = (X2 - X1) / len, uy = (Y2 - Y1) / len;
    const double t = (X - X1) * ux + (Y - Y1) * uy;
    X = X1 + t * ux;
    Y = Y1 + t * uy;
}

bool SegmentIntersection(double& X, double& Y, double X1, double Y1, double X2, double Y2, double X3, double Y3,
                         double X4, double Y4)
{
    const double tol = CrossingTolerance;
    X = X1;
    Y = Y1;
    // A segment too short to have a direction: does its start lie on the
    // other one?
    if (std::fabs(X2 - X1) < tol && std::fabs(Y2 - Y1) < tol && PointOnSegment(X, Y, X3, Y3, X4, Y4, tol))
        return true;
    if (std::fabs(X4 - X3) < tol && std::fabs(Y4 - Y3) < tol) {
        X = X3;
        Y = Y3;
        if (PointOnSegment(X, Y, X1, Y1, X2, Y2, tol))
            return true;
        X = X1;
        Y = Y1;
    }
    const long double d = static_cast<long double>(X2 - X1) * (Y4 - Y3)
        - static_cast<long double>(X4 - X3) * (Y2 - Y1);
    if (d == 0)
        return false;
    const long double t = (static_cast<long double>(X3 - X1) * (Y4 - Y3)
                           - static_cast<long double>(X4 - X3) * (Y3 - Y1)) / d;
    X = static_cast<double>(X1 + t * (X2 - X1));
    Y = static_cast<double>(Y1 + t * (Y2 - Y1));
    return Between(X, X1, X2, tol) && Between(Y, Y1, Y2, tol) && Between(X, X3, X4, tol) && Between(Y, Y3, Y4, tol);
}

bool PointInRect(double X, double Y, double MinX, double MaxX, double MinY, double MaxY)
{
    return MinX <= X && X <= MaxX && MinY <= Y && Y <= MaxY;
}

bool RectsOverlap(double MinX1, double MinY1, double MaxX1, double MaxY1, double MinX2, double MinY2, double MaxX2,
                  double MaxY2)
{
    if (PointInRect(MinX1, MinY1, MinX2, MaxX2, MinY2, MaxY2) || PointInRect(MinX1, MaxY1, MinX2, MaxX2, MinY2, MaxY2)
        || PointInRect(MaxX1, MinY1, MinX2, MaxX2, MinY2, MaxY2) || PointInRect(MaxX1, MaxY1, MinX2, MaxX2, MinY2, MaxY2))
        return true;
    if (PointInRect(MinX2, MinY2, MinX1, MaxX1, MinY1, MaxY1) || PointInRect(MinX2, MaxY2, MinX1, MaxX1, MinY1, MaxY1)
        || PointInRect(MaxX2, MinY2, MinX1, MaxX1, MinY1, MaxY1) || PointInRect(MaxX2, MaxY2, MinX1, MaxX1, MinY1, MaxY1))
        return true;
    // A cross: each spans the other along one axis.
    const bool spans1X = MinX1 <= MinX2 && MaxX1 >= MaxX2;
    const bool spans1Y = MinY1 <= MinY2 && MaxY1 >= MaxY2;
    const bool spans2X = MinX2 <= MinX1 && MaxX2 >= MaxX1;
    const bool spans2Y = MinY2 <= MinY1 && MaxY2 >= MaxY1;
    return (spans1X && spans2Y) || (spans2X && spans1Y);
}

void AddRotatedOffset(double& X, double& Y, double DX, double DY, double Angle)
{
    const double a = -Angle / DegreesPerRadian;
    const double c = std::cos(a), s = std::sin(a);
    X = X + DX * c - DY * s;
    Y = Y + DX * s + DY * c;
}
