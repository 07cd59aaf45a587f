#pragma once
// Plane geometry and surveying formulas. Terrain coordinates are metres with
// X the northing and Y the easting; angles are radians unless a name says
// otherwise. Screen points are canvas pixels (x column, y row).
#include <QPoint>
#include <QRect>

#include <utility>

// -1 for x < 0, else 1.
double SignOf(double x);
// The angle whose tangent is A / B, from the B axis towards the A axis, in
// -pi/2 .. 3 pi/2 (pi/2 when both are 0).
double VectorAngle(double A, double B);
// Direction from point 1 to point 2, from north (X) clockwise to east (Y),
// in [0, 2 pi); 0 for coincident points.
double AzimuthOfSegment(double X1, double Y1, double X2, double Y2);
// AzimuthOfSegment of two screen points taken as (x, y).
double PointsAzimuth(QPoint P1, QPoint P2);

// Angle units of Cfg.jk: Mode 1 grads, Mode 0 degrees written D.MMSS
// (degrees, two digits of minutes, then seconds); another Mode leaves the
// value as it is (AngleToRadians) or gives D.MMSS (RadiansToAngle).
double AngleToRadians(int Mode, double Value);
double RadiansToAngle(int Mode, double Value);

inline void ExchangeDoubles(double& A, double& B) { std::swap(A, B); }
inline void ExchangeIntegers(int& A, int& B) { std::swap(A, B); }

// Direction from P1 to P2 on the screen in degrees, anticlockwise from the
// positive x axis, in (-180, 180].
double ScreenAngleDegrees(QPoint P1, QPoint P2);

// The four variables end in ascending order.
void SortFourIntegers(int& A, int& B, int& C, int& D);
// Widens R to hold P. R.top() holds the larger y and R.bottom() the smaller
// (map-style rectangle), so the rectangle is kept as four plain values.
void WidenRectByPoint(QRect& R, QPoint P);

double PointDistance(double X1, double Y1, double X2, double Y2);
double PointsDistance(QPoint P1, QPoint P2);

// The angle at point 1 from the direction to point 2 clockwise (from X
// towards Y) to the direction to point 3, in [0, 2 pi).
double AngleAtPoint(double X1, double Y1, double X2, double Y2, double X3, double Y3);
double PointsAngleAtPoint(QPoint P1, QPoint P2, QPoint P3);
// The same for any records with fields X and Y (vertices, terrain points).
template <class P>
double AngleAtPointRecords(const P& P1, const P& P2, const P& P3)
{
    return AngleAtPoint(P1.X, P1.Y, P2.X, P2.Y, P3.X, P3.Y);
}

// cos x / sin x.
double Cotangent(double x);

// Forward intersection: the point seen from A at the angle Alpha and from B
// at Beta (the angles inside the triangle at A and B). False when an angle
// is 0 or the cotangents cancel.
bool ForwardIntersection(double& X, double& Y, double XA, double YA, double Alpha, double XB, double YB,
                         double Beta);
// Linear intersection: the point at distance DA from A and DB from B, on the
// left of the direction A -> B. False (X, Y untouched) when the circles do
// not meet or A and B coincide.
bool LinearIntersection(double& X, double& Y, double XA, double YA, double DA, double XB, double YB,
                        double DB);
// Crossing of two straight lines, each through a point in the direction of
// its azimuth. False (X, Y untouched) for parallel lines.
bool IntersectLinesByAngles(double& X, double& Y, double X1, double Y1, double A1, double X2, double Y2,
                            double A2);

// Whether (X, Y) lies within Tolerance of the segment; when it does and the
// segment is not shorter than Tolerance, the point moves to its foot on the
// segment's line.
bool PointOnSegment(double& X, double& Y, double X1, double Y1, double X2, double Y2, double Tolerance);
// (X, Y) moves to its foot on the infinite line through P1 and P2 (to P1
// when they are closer than 0.01).
void FootOfPerpendicular(double& X, double& Y, double X1, double Y1, double X2, double Y2);
// Crossing of segments P1-P2 and P3-P4 with a tolerance of 0.002 at the
// ends. On False, (X, Y) is the crossing of the two lines, or P1 when they
// are parallel.
bool SegmentIntersection(double& X, double& Y, double X1, double Y1, double X2, double Y2, double X3, double Y3,
                         double X4, double Y4);

// Bounds inclusive.
bool PointInRect(double X, double Y, double MinX, double MaxX, double MinY, double MaxY);
// Whether the rectangles overlap, touching included.
bool RectsOverlap(double MinX1, double MinY1, double MaxX1, double MaxY1, double MinX2, double MinY2, double MaxX2,
                  double MaxY2);

// Adds the offset (DX, DY) turned by Angle degrees (the angle of a text)
// to (X, Y).
void AddRotatedOffset(double& X, double& Y, double DX, double DY, double Angle);
