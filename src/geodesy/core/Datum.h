#pragma once
// The two datums in use, WGS-84 and the Polish 1942 datum on the Krasowski
// ellipsoid: the seven-parameter shift between them and the conversion of
// geocentric coordinates to latitude, longitude and height. Latitude B and
// longitude L are radians; heights and geocentric X, Y, Z are metres.
//
// The constants are the ones the program has always used, each with its own
// rounding; results are reproduced only with exactly these values.

// WGS-84 geodetic coordinates (H above the WGS-84 ellipsoid) to geocentric
// coordinates of the 1942 datum.
void WgsBLHToKrasowskiXYZ(double B, double L, double H, double& X, double& Y, double& Z);
// 1942 geodetic coordinates to WGS-84 geocentric coordinates. A height of
// exactly 0 stands for a missing height and is taken as 150 m, a typical
// terrain height of the country.
void KrasowskiBLHToWgsXYZ(double B, double L, double H, double& X, double& Y, double& Z);

// Geocentric to geodetic coordinates on the Krasowski and on the WGS-84
// ellipsoid. L lies in [0, 2pi); H is negative below the ellipsoid. False
// when the iteration does not settle (a point on the axis, far off the
// ellipsoid, or not a number); the outputs are then unchanged.
bool KrasowskiXYZToBLH(double X, double Y, double Z, double& B, double& L, double& H);
bool WgsXYZToBLH(double X, double Y, double Z, double& B, double& L, double& H);
