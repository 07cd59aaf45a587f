#pragma once
// The 1965 system: five zones, each a plane tied to latitude and longitude
// on the Krasowski ellipsoid (the 1942 datum) by fixed polynomials of degree
// 5 in both directions, with an optional second correction of high degree
// on the plane coordinates (System65Correction.h). B, L are radians; X is
// the northing, Y the easting in metres of the zone.

// False, with X and Y unchanged, for a zone outside 1 to 5.
bool System65Forward(int Zone, double B, double L, bool Corr, double& X, double& Y);
bool System65Inverse(int Zone, double X, double Y, bool Corr, double& B, double& L);

// The expansion point of a zone (radians) and the plane origin of its
// inverse expansion; false for a zone outside 1 to 5.
bool System65ZoneCentre(int Zone, double& B0, double& L0, double& X0, double& Y0);
