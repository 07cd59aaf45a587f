#pragma once
// The transverse Mercator planes of the 1992 and 2000 systems on the GRS-80
// ellipsoid, by the Krueger series in the third flattening. X is the
// northing, Y the easting (metres); B, L are radians.

// 1992: central meridian 19 deg, scale 0.9993, false northing -5300000,
// false easting 500000. False, with X and Y unchanged, for a longitude more
// than 6 deg from the central meridian.
bool System1992Forward(double B, double L, double& X, double& Y);
// The inverses are false when (X, Y) is no point of the plane: not finite,
// or so far out that the series no longer lead back to it (B and L are
// then meaningless; the series hold to a millimetre over thousands of
// kilometres, far beyond any use of these systems).
bool System1992Inverse(double X, double Y, double& B, double& L);

// 2000: scale 0.999923, zones 5 to 8 on the meridians 15, 18, 21 and 24 deg
// with the false easting zone * 1000000 + 500000. CentralMeridianDeg 0
// chooses the zone from the longitude (a longitude half-way between two
// meridians goes to the eastern zone).
void System2000Forward(double B, double L, double CentralMeridianDeg, double& X, double& Y);
// The zone is the millions digit of the easting.
bool System2000Inverse(double X, double Y, double& B, double& L);
