#pragma once
// The map object for polylines and polygons: boundaries, building outlines,
// contour lines and every other linear feature. Vertices are kept relative
// to the line's origin (X, Y); the extents of the vertices are cached and
// kept true through every change made with the vertex operations below.
#include "document/RealPoint.h"
#include "document/objects/Tnode.h"

#include <QPoint>
#include <QString>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

class T_Viewport;
class TTextFile;

// One vertex, relative to the line's origin.
class T_Line_Point {
public:
    T_Line_Point() = default;
    T_Line_Point(double x0, double y0)
        : x(x0)
        , y(y0)
    {
    }

    double x = 0; // northing minus the line's X
    double y = 0; // easting minus the line's Y

    // Whether the vertex lies within 4 pixels of the canvas point (column
    // X0, row Y0); a and b are the line's origin.
    bool Selection(const T_Viewport& Viewport, int X0, int Y0, double a, double b) const;
    // The vertex lines of the map-file record: the marker "1", x and y.
    // Reading skips to the marker first; a coordinate that does not convert
    // ends the vertex with what it has. False at the end of the file.
    bool Serialize(TTextFile& F, bool Write);

    bool operator==(const T_Line_Point&) const = default;
};

// Vertex lists live in the pooled object heap beside the objects (a map
// holds more vertex lists than any other block). The list keeps its type,
// std::vector<T_Line_Point>: only where its memory comes from changes.
template <>
struct std::allocator<T_Line_Point> {
    using value_type = T_Line_Point;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using propagate_on_container_move_assignment = std::true_type;
    using is_always_equal = std::true_type;

    constexpr allocator() noexcept = default;
    template <class U>
    constexpr allocator(const std::allocator<U>&) noexcept
    {
    }

    [[nodiscard]] T_Line_Point* allocate(std::size_t n)
    {
        if (n > std::size_t(PTRDIFF_MAX) / sizeof(T_Line_Point))
            throw std::bad_array_new_length();
        return static_cast<T_Line_Point*>(ObjectHeap::Allocate(n * sizeof(T_Line_Point)));
    }
    void deallocate(T_Line_Point* p, std::size_t n) noexcept { ObjectHeap::Release(p, n * sizeof(T_Line_Point)); }

    friend constexpr bool operator==(const allocator&, const allocator&) noexcept { return true; }
};

// Fill kinds of BrushStyle.
enum T_Line_Fill : int {
    lfNone = -1,
    lfSolid = 0,
    lfClear = 1,
    lfBDiagonal = 2,  // "/"
    lfFDiagonal = 3,  // "\"
    lfCross = 4,
    lfDiagCross = 5,
    lfHorizontal = 6,
    lfVertical = 7,
    lfDots = 8,
};

class T_Line : public T_Node {
public:
    // The height of a line without one.
    static constexpr float NoHeight = -999999.0f;
    // Characters of Name kept in the map file.
    static constexpr int NameLength = 30;

    // Width0 is taken without its sign; a width above 1000 becomes 1.3.
    T_Line(double X0, double Y0, unsigned LayerNumber, TColor Color, int LineCode0, double Width0);
    ~T_Line() override;

    // Fields widest first, as in T_Node (the first one fills its last
    // bytes).
    int LineCode;
    double Width; // tenths of a millimetre on paper
    QString Name; // at most NameLength characters are stored
    float ContourHeight = NoHeight;
    TColor BrushColor;
    int BrushStyle = lfNone;
    std::int8_t Typ = 0; // line type of the EWMAPA exchange format
    // How DrawShape draws the rubber band: true inverts the picture, false
    // draws plain black.
    bool XorMode = true;

    int TypeTag() const override { return otLine; }

    double Height() const { return ContourHeight; }
    void SetHeight(double h);

    // Vertices.
    int Count() const { return int(VertexList.size()); }
    const std::vector<T_Line_Point>& Vertices() const { return VertexList; }
    // Vertex Index relative to the origin; throws std::out_of_range outside
    // 0..Count-1.
    const T_Line_Point& Vertex(int Index) const { return VertexList.at(std::size_t(Index)); }
    // Vertex Index in terrain coordinates with Z = Height.
    T_Real_Point GetPoint(int Index) const
    {
        const T_Line_Point& p = Vertex(Index);
        return T_Real_Point{X + p.x, Y + p.y, ContourHeight};
    }
    // Appends the terrain point (xp, yp).
    void AddPoint(double xp, double yp);
    // Relative vertex operations; indexes outside the list throw
    // std::out_of_range (InsertVertex accepts Count).
    void InsertVertex(int Index, const T_Line_Point& P);
    void SetVertex(int Index, const T_Line_Point& P);
    void DeleteVertex(int Index);
    void ClearVertices();
    // Replaces the whole vertex list.
    void SetVertices(std::vector<T_Line_Point> List);
    // Puts Part after the last vertex (AtEnd) or before the first, in place.
    void JoinVertices(const std::vector<T_Line_Point>& Part, bool AtEnd);

    // Extents.
    void SetExtends() override;
    // In terrain coordinates; an empty line reports -1e37, -1e37, +1e37,
    // +1e37 (it passes every extents test and has nothing to draw or hit).
    void GetExtends(double& minx2, double& miny2, double& maxx2, double& maxy2) const;
    bool inExtends(double x0, double y0, double tolerance) const;
    // Whether this line can lie inside or across Line2, judged by the
    // extents alone.
    bool inLineExtends(const T_Line& Line2) const;

    // Clips the segment P1-P2 in place to the viewport's window or to a
    // rectangle (bounds inclusive); false when nothing of it is inside.
    static bool Visible(const T_Viewport& Viewport, T_Real_Point& P1, T_Real_Point& P2);
    static bool VisibleCutOne(double minxc, double minyc, double maxxc, double maxyc, T_Real_Point& P1,
                              T_Real_Point& P2);

    void SetDrawShapeMode(bool XorMode0) { XorMode = XorMode0; }

    void Draw(T_Viewport& Viewport, bool Erase) override;
    void DrawNodes(T_Viewport& Viewport) override;
    void DrawShape(T_Viewport& Viewport) override;
    bool VisibleCut(double minxc, double minyc, double maxxc, double maxyc) override;
    bool Selection(T_Viewport& Viewport, int X0, int Y0) override;
    // Writes the type code, the line's part of the record and the common
    // trailer; a line with fewer than two vertices writes nothing and
    // succeeds. Reading starts after the type code.
    bool Serialize(TTextFile& F, bool Write) override;
    void GetMax(double& minx, double& miny, double& maxx, double& maxy) override;
    void PasteScale(double Scal, double A, double B) override;
    // The line's DXF entities (LineDxf.cpp): a POLYLINE, or LINEs with
    // Cfg.DXFNormalLine; the codes whose signature no DXF line type shows
    // are drawn out as geometry at the K-1 sizes for the map scale. Chains
    // continue within the export in progress (DxfContext.h).
    void ExportDxf(TTextFile& F) override;
    T_Node* Duplicate() override;
    bool Equals(T_Node* Node) override;
    // Writes the parts of the line inside the rectangle as separate line
    // records. Throws EAbort when a record cannot be written.
    void SerializeCut(TTextFile& F, double minxc, double minyc, double maxxc, double maxyc) override;

    TColor* FilledBrushColor() override { return BrushStyle != lfNone ? &BrushColor : nullptr; }

    // At least 3 vertices and the last equal to the first within 1e-5.
    bool Closed() const
    {
        if (VertexList.size() < 3)
            return false;
        const T_Line_Point& f = VertexList.front();
        const T_Line_Point& l = VertexList.back();
        return std::fabs(f.x - l.x) < 1e-5 && std::fabs(f.y - l.y) < 1e-5;
    }

    // Geometry of the line (LineGeometry.cpp); terrain coordinates.
    // Whether the terrain point lies inside the closed line; a point on the
    // outline (within 0.004) answers CoGdyNaBoku. An open line holds nothing.
    bool Inside(double xx, double yy, bool CoGdyNaBoku) const;
    // Whether the point lies on some segment within 0.004.
    bool NaLinii(double xx, double yy) const;
    // Douglas-Peucker: drops the vertices that lie within MaxVector of the
    // chord that replaces them; the first and the last vertex stay.
    void GeneralizacjaDP(double MaxVector);
    // The same look and exactly the same shape, wherever it lies.
    bool isLike(const T_Node* Node) const;
    // Whether every vertex lies within 1 % of the same distance from the
    // mean of the vertices (xs, ys); r is the last distance measured.
    bool isArc(double& xs, double& ys, double& r) const;
    // A point for a label: the mean of the vertices when it is inside the
    // line, else the vertex nearest to that mean.
    void CalcPointInside(double& xs, double& ys) const;

    // Replaces the vertices by points sampled on a cubic B-spline through
    // (Interpolated) or near the vertices, SmoothFactor samples per vertex,
    // at most 3000 segments; records the change for undo. Lines of fewer
    // than 3 or of 1000 or more vertices and a factor below 1 are left
    // alone (false). Spacings too uneven to even out within the spline's
    // vertex bound throw ESplineError, the line unchanged. Splines.cpp.
    bool Smooth(int SmoothFactor, bool Interpolated);

private:
    void MarkChanged() { extentsValid_ = false; }
    void EnsureExtents() const;
    // A piece of this line for SerializeCut, starting at P.
    T_Line* NewPiece(const T_Real_Point& P) const;

    std::vector<T_Line_Point> VertexList;
    // Cached extents relative to the origin, recomputed on demand after a
    // vertex changes.
    mutable double minx_ = -1e37, miny_ = -1e37, maxx_ = 1e37, maxy_ = 1e37;
    mutable bool extentsValid_ = false;
};

// Registers the line with the object factory under its type tag; the maker
// gives what the map reader starts from (origin 0 and the active layer,
// colour, line code and width).
void RegisterLineMaker();
