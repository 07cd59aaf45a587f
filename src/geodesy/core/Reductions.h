#pragma once
// Reductions of lengths and areas between the plane of the map's reference
// system and the terrain. System is the reference setting (Cfg.Strefa65):
// the 1965 zones (1 to 5) by a quadratic correction per zone, the 1992
// system (6) by its scale formula, the 2000 system (7) by a series at the
// segment's mid-point; any other setting leaves lengths and areas as they
// are. Points are (X northing, Y easting) in metres. None of these fails.

// The 1965 correction in mm per km at a point; 0 for other settings and for
// points so far out of their zone that it would exceed 300 mm/km.
double ZoneScaleCorrection(int System, double X, double Y);

// The plane distance of two map points reduced to the terrain.
double TerrainDistance(int System, double X1, double Y1, double X2, double Y2);
// A distance D near (X, Y), terrain to plane and plane to terrain. In the
// 1992 system D is left as it is where the scale would change it by more
// than a thousandth (far outside the country).
double TerrainToPlaneDistance(int System, double D, double X, double Y);
double PlaneToTerrainDistance(int System, double D, double X, double Y);
// A plane area reduced to the terrain near the representative point (X, Y);
// the sign of Area is kept. The 1992 system leaves areas unreduced.
double PlaneToTerrainArea(int System, double Area, double X, double Y);

// The relative length correction of a 2000-system segment (0 when the
// first point's easting lies outside the zones 5 to 8).
double Correction2000ForSegment(double X1, double Y1, double X2, double Y2);
// The area correction of the 2000 system near (X, Y).
double AreaCorrection2000(double Area, double X, double Y);
