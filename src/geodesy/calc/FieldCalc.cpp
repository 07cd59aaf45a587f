#include "geodesy/calc/FieldCalc.h"

#include "document/Geometry.h"

#include <cmath>
#include <numbers>

bool OffsetPoint(double X1, double Y1, double X2, double Y2, double B, double C, double& X, double& Y)
{
    const double d = PointDistance(X1, Y1, X2, Y2);
    if (!(d > 0))
        return false;
    const double cs = (X2 - X1) / d, sn = (Y2 - Y1) / d;
    X = X1 + B * cs - C * sn;
    Y = Y1 + B * sn + C * cs;
    return true;
}

double PolarOrientation(double XS, double YS, double XR, double YR, double R0)
{
    return AzimuthOfSegment(XS, YS, XR, YR) - R0;
}

void PolarPoint(double XS, double YS, double Orientation, double Reading, double D, double& X, double& Y)
{
    const double az = Reading + Orientation;
    X = XS + D * std::cos(az);
    Y = YS + D * std::sin(az);
}

void TraverseStep(double& Azimuth, double& X, double& Y, double Beta, double D)
{
    Azimuth = Azimuth + Beta - std::numbers::pi;
    X += D * std::cos(Azimuth);
    Y += D * std::sin(Azimuth);
}

bool StraightLinesCrossing(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4, double Y4,
                           double& X, double& Y)
{
    const double den = (X2 - X1) * (Y4 - Y3) - (X4 - X3) * (Y2 - Y1);
    if (den == 0)
        return false;
    const double w = ((X3 - X1) * (Y4 - Y3) - (X4 - X3) * (Y3 - Y1)) / den;
    X = X1 + w * (X2 - X1);
    Y = Y1 + w * (Y2 - Y1);
    return true;
}
