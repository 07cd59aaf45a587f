#pragma once
// The Gauss-Krueger plane of the 1942 system: a transverse Mercator strip on
// the Krasowski ellipsoid with scale 1 on its central meridian L0Deg
// (degrees) and the false easting (L0Deg + 3) * 1000000 / 6 + 500000.
// X is the northing, Y the easting (metres); B, L are radians.

void GaussKrugerForward(double L0Deg, double B, double L, double& X, double& Y);
// False when the foot-point latitude does not settle (a northing far
// outside the strip, or not a number); B and L are then unchanged.
bool GaussKrugerInverse(double L0Deg, double X, double Y, double& B, double& L);
