#pragma once
// The local plane systems of Warsaw (two variants, tied to zone 2 of the
// 1965 system) and of Krakow (tied to zone 1; both its axes point about
// 180 deg away from the national ones), by fixed complex polynomials of
// degree 4, and the direct second-order pair between Krakow and zone 7 of
// the 2000 system. X is the northing, Y the easting, metres.

void Warsaw8To65(double X, double Y, double& oX, double& oY);
void Warsaw9To65(double X, double Y, double& oX, double& oY);
void System65ToWarsaw8(double X, double Y, double& oX, double& oY);
void System65ToWarsaw9(double X, double Y, double& oX, double& oY);
void System65ToKrakow(double X, double Y, double& oX, double& oY);
void KrakowTo65(double X, double Y, double& oX, double& oY);

void System2000ToKrakow(double X2000, double Y2000, double& X, double& Y);
void KrakowLocalTo2000(double X, double Y, double& X2000, double& Y2000);
