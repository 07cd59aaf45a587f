#pragma once
// The terrain model: surveyed points with heights and the Delaunay
// triangles over them in the plane of the map (X northing, Y easting).
#include "document/RealPoint.h"

#include <QString>

#include <array>
#include <vector>

struct TTrianPoint {
    double x = 0;
    double y = 0;
    double z = 0;
};

using TTriangle = std::array<int, 3>;

class TTriangulation {
public:
    // How a build ended.
    enum class MakeResult {
        Done,
        // The points span no area in X or in Y: no triangle can be formed.
        NoExtent,
        // A coordinate or the points' spread is beyond any survey (see
        // trian_detail::MaxCoordinate and the spread limits): nothing is built.
        OutOfRange,
    };
    // The user's message for OutOfRange.
    static QString OutOfRangeText();

    int dim = 2;
    bool chl = false;
    std::vector<TTriangle> Trojkaty;
    std::vector<TTrianPoint> Punkty;

    // The file CreateFromFile read the points from, and the line of its
    // first point beyond every survey (0: none): what OutOfRangeSourceText
    // names.
    QString Source;
    int FarLine = 0;

    TTriangulation() = default;
    // Reads "x y z" per line (the rest of a line is skipped); throws
    // std::runtime_error with a Polish message when the file cannot be read,
    // a line does not start with three numbers or no line holds a point. A
    // line whose number is written as no finite one ("nan", "1e400") is
    // passed over and counted (TImportScope), as the point imports do.
    static TTriangulation CreateFromFile(const QString& Name);
    // OutOfRangeText naming Source and, when a point lies beyond every
    // survey, its line.
    QString OutOfRangeSourceText() const;

    void Clear();
    static void AddPoint(std::vector<TTrianPoint>& punkty, double xx, double yy, double hh);
    // Drops every point whose x, y and z equal those of an earlier point.
    void RemoveDuplicates();
    // Drops every point whose x and y equal those of an earlier point (the
    // earlier one keeps its height); returns how many went. Two points in
    // one place would give overlapping triangles.
    int MergeSameXY();

    MakeResult Make() { return Make2(Punkty, Trojkaty); }
    // Appends the Delaunay triangles of the points (it does not empty the
    // list first); appends nothing unless the result is Done.
    static MakeResult Make2(const std::vector<TTrianPoint>& Punkty, std::vector<TTriangle>& Trojkaty);

    // One line "i j k" per triangle, CR LF; throws std::runtime_error with a
    // Polish message when the file cannot be written.
    void MakeOutFile(const QString& Name) const;
    // "%10.2f %10.2f %10.2f" per point on the standard output.
    void TestPunkty() const;

    void Enclose(const std::vector<T_Real_Point>& ogr);
    double CountVolume(const std::vector<T_Real_Point>& ogr) const;
    double TrianVolume(double x1, double y1, double x2, double y2, double x3, double y3) const;
};

// The program's terrain model; created at start-up by InitTriangulation,
// freed by FreeTriangulation.
extern TTriangulation* Triangulation;
// Draw the mesh after the map.
extern bool ShowTriangles;
// Contour labels go only on lines of line code 0.
extern const bool LabelMainContoursOnly;

void InitTriangulation();
void FreeTriangulation();

namespace trian_detail {
// Far enough out that no circle of a triangle of the convex hull reaches a
// vertex of the enclosing triangle (the construction's own 50 and 10 left
// triangles along the hull unbuilt, and 1e5 still did on a band a hundred
// kilometres long and centimetres wide); in units of the larger extent.
// With the exact predicates the distance costs no precision.
constexpr double EncloseFar = 1e9;

// The point sets a model is built on, in metres. Every plane system in use
// here (the Polish ones stay below 9e6 with their zone prefix) and every local
// one fits well inside the coordinate limit, and a survey spans at most some
// hundreds of kilometres. Within them the exact predicates do not overflow.
// Below a millimetre no triangle could reach the smallest area kept.
constexpr double MaxCoordinate = 1e8;
constexpr double MaxSpread = 1e6;
constexpr double MinSpread = 1e-3;

// Exact signs (-1, 0, 1), whatever the rounding of the determinants: the
// orientation of a, b, c (positive as the stored triangles, that is
// (ax - cx)(by - cy) - (ay - cy)(bx - cx) > 0), and whether d lies inside
// (positive), on (0) or outside the circle through a, b, c when a, b, c
// have positive orientation (the sign flips with the orientation).
int Orientation(double ax, double ay, double bx, double by, double cx, double cy);
int InCircle(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);
} // namespace trian_detail
