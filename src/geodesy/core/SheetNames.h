#pragma once
// Map sheet designations (godla) of the reference systems: the name of the
// sheet that holds a point, the rectangle of a name (1965 and 2000), and the
// sheet sizes by map scale. System is the map's reference setting
// (Cfg.Strefa65): 1 to 5 the 1965 zones, 6 the 1992 system, 7 the 2000
// system, 8 Warsaw local, 9 Krakow local. X is the northing, Y the easting.
// A quarter digit numbers the quarters of a sheet 1 = north-west, 2 =
// north-east, 3 = south-west, 4 = south-east.
#include <QString>

// Sheet extent in metres along X and Y of the 1965 scheme (also the levels
// of the 2000 and Krakow schemes): 1:500 250 x 400 up to 1:25000
// 10000 x 16000, any other scale 20000 x 32000.
void Sheet65Size(int Scale, double& XSize, double& YSize);
// The Warsaw local scheme: 1:500 300 x 400 ... 1:5000 3000 x 4000, any
// other scale 300 x 400.
void SheetWarsawSize(int Scale, double& XSize, double& YSize);
// The north-west corner of row 1, column 1 of a 1965 zone; false, with X
// and Y unchanged, for a zone outside 1 to 5.
bool Sheet65ZoneOrigin(int Zone, double& X, double& Y);

// The name of the sheet holding (X, Y) at the scale; empty for a setting
// without a scheme, a 1965 zone outside 1 to 5, a 2000 easting outside the
// zones 5 to 8, or a coordinate that is not a number.
QString PointSheetName(int System, int Scale, double X, double Y);

// The rectangle of a 1965 (settings 1 to 5; the zone is the name's first
// digit) or 2000 (setting 7) name. False, with the outputs unchanged, for
// any other setting and for a name that is not one of the scheme's.
bool SheetNameToRect(int System, const QString& Name, double& MinX, double& MinY, double& MaxX, double& MaxY);

// The schemes one by one.
QString SheetName65(int Zone, int Scale, double X, double Y);
QString SheetName1992(double X, double Y);
QString SheetName2000(int Scale, double X, double Y);
QString SheetNameWarsaw(int Scale, double X, double Y);
QString SheetNameKrakow(int Scale, double X, double Y);
bool Sheet65NameToRect(const QString& Name, double& MinX, double& MinY, double& MaxX, double& MaxY);
bool Sheet2000NameToRect(const QString& Name, double& MinX, double& MinY, double& MaxX, double& MaxY);
