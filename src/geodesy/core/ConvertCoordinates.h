#pragma once
// Conversion of one point between the coordinate systems the program knows.
// Every conversion is a chain of the datum, projection, 1965 and local
// routines that meets at latitude and longitude of the 1942 datum; the 1992
// and 2000 systems hang on WGS-84 latitude and longitude instead, and pairs
// that share a side take the short way.
//
// Conversion codes (Source, Target), with the layout of (X1, X2, H):
//   0 WGS-84 latitude, longitude, ellipsoidal height
//   1 WGS-84 geocentric X, Y, Z
//   2 1942 (Krasowski) latitude, longitude, ellipsoidal height
//   3 1942 Gauss-Krueger X, Y, height (strip meridian GkMeridianDeg)
//   4 1965, zone SourceZone or TargetZone (1 to 5), X, Y, height
//   5 1992 X, Y, height
//   6 2000 X, Y, height (target zone from Meridian2000Deg, 0 = by longitude)
//   7 Krakow local, 8 Warsaw local, 9 Warsaw local (second variant)
// Plane X is the northing, Y the easting. Geographic angles are read with
// GeoAngleToRadians(AngleFmt) and written with RadiansToGeoAngle(AngleFmt)
// (0 packed D.MMSS, 1 decimal degrees; 2 reads decimal and writes packed).
//
// Heights: the given H is carried through the chain as it is; a height of
// exactly 0 means none was given: the 1942-to-WGS-84 step takes its usual
// 150 m for it, and the height put out is 0 again (a geocentric point has
// no such default on either side).

enum class ConvertStatus {
    Ok,
    UnknownCode,   // a code outside 0 to 9: nothing is converted
    BadZone,       // a 1965 zone outside 1 to 5 where the chain needs one
    OutsideArea,   // a 1992 target more than 6 deg from its meridian
    NoConvergence, // an iteration did not settle (a point far off the area)
};

// Corr applies the correction polynomials in every 1965 step of the chain
// (not between two 1965 zones, which compare the plain polynomials). On any
// status other than Ok the outputs are left as they were; with ShowMessages
// the failures that the user can cause show their message first.
ConvertStatus ConvertCoordinates(int Source, int Target, int SourceZone, double X1, double X2, double H,
                                 double GkMeridianDeg, double Meridian2000Deg, int TargetZone,
                                 int AngleFmt, double& oX1, double& oX2, double& oH, bool Corr,
                                 bool ShowMessages = true);

// The conversion code whose result the point information shows for a map
// reference setting (Cfg.Strefa65), with the 1965 zone; -1 for the
// settings without one (none, Krakow local).
int ConversionCodeOfSetting(int Setting, int& Zone);
