#pragma once
// Uniform cubic B-splines in the plane, drawn near their points or, when
// interpolated, through them; line smoothing samples them. Points and
// control vertices are counted from 1; vertex 0 and vertex n + 1 are the
// phantom ends that let the curve start and end where it should.
//
// Misuse is reported by throwing ESplineError with the texts below. There
// is no fixed limit of 1000 points: the lists grow as needed up to
// T2DSpline::MaxVertices, beyond which adding throws instead of dropping.
#include <QString>

#include <stdexcept>
#include <vector>

struct TPoint2D {
    double X = 0;
    double Y = 0;
};

class ESplineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TBaseEntity {
public:
    virtual ~TBaseEntity() = default;
    // Thickness 0.1, vertices not shown, 150 output segments.
    virtual void Clear();

    double ThickNess() const { return FThickNess; }
    void SetThickNess(double v) { FThickNess = v; }
    bool ShowVertices() const { return FShowVertices; }
    void SetShowVertices(bool v) { FShowVertices = v; }
    // Number of output segments; at most 3000.
    int Fragments() const { return FFragments; }
    void SetFragments(int v);

protected:
    double FThickNess = 0;
    bool FShowVertices = false;
    int FFragments = 0;
};

class T2DSpline : public TBaseEntity {
public:
    // Bound of the point and vertex lists, so that no input can make them
    // grow without limit.
    static constexpr int MaxVertices = 200000;

    // VCount is a hint of the vertex count to come. Leaves the base fields
    // zero: it does not call Clear.
    T2DSpline(int VCount, bool Interpolated0);
    ~T2DSpline() override = default;

    // Base fields as TBaseEntity::Clear, no points, no vertices, not
    // interpolated, not built; Closed stays.
    void Clear() override;

    bool Closed() const { return FClosed; }
    void SetClosed(bool v);
    bool Interpolated() const { return FInterpolated; }
    void SetInterpolated(bool v);
    int NumberOfPoints() const { return int(FPointList.size()); }
    // Control vertices, building first when needed.
    int NumberOfVertices();

    // Control vertex Index (0..n), building first; (0, 0) while fewer than
    // 2 points are held.
    TPoint2D FGetVertex(int Index);
    void FSetVertex(int Index, TPoint2D Value);
    TPoint2D FGetPoint(int Index) const;
    void FSetPoint(int Index, TPoint2D Value);
    // A knuckle is a sharp corner: its point is taken three times.
    bool FGetKnuckle(int Index) const;
    void FSetKnuckle(int Index, bool Value);

    void AddVertex(TPoint2D Vertex);
    // Control vertices from the points (through them when interpolated).
    virtual void Build();
    // Solves the interpolation system set up by SetUpInterpolation; its
    // solution replaces the vertices.
    void SolveVertices();
    virtual void SetUpInterpolation() = 0;

    // Copies the settings (interpolated, closed, vertices shown,
    // fragments, thickness), not the points.
    void Assign(const T2DSpline& Spline);
    void AssignPoints(const T2DSpline& Spline);
    void InsertPoint(int Index, TPoint2D Vertex);
    void DeletePoint(int Index);
    void AddPoint(TPoint2D Vertex);
    // The curve point at Parameter in 0..1.
    virtual TPoint2D Value(double Parameter) = 0;
    // Widens Min and Max by the points (not the curve).
    void Extents(TPoint2D& Min, TPoint2D& Max) const;
    bool Edit() { return true; }
    // The class name in upper case without its "T2D".
    QString EntityType() const { return ClassName().mid(3).toUpper(); }

protected:
    virtual QString ClassName() const { return QStringLiteral("T2DSpline"); }
    void CheckPointIndex(int Index, const char* Where) const;

    std::vector<TPoint2D> FPointList;  // point i at index i - 1
    std::vector<bool> FKnuckleList;    // beside FPointList
    std::vector<TPoint2D> FVertexList; // 0 .. FNoVertices + 1
    int FNoVertices = 0;
    bool FClosed = false;
    bool FInterpolated = false;
    bool FBuild = false;
    // The tridiagonal interpolation system, equation k at index k.
    std::vector<double> Lower, Diagonal, Upper;
};

class T2DBSpline : public T2DSpline {
public:
    using T2DSpline::T2DSpline;
    // Build, then the phantom end vertices: mirrored on an open curve, the
    // neighbours across the join on a closed one.
    void Build() override;
    // Equations for a curve through every vertex, its ends fixed to the
    // first and last vertex; a tripled vertex (a knuckle) stays put.
    void SetUpInterpolation() override;
    TPoint2D Value(double Parameter) override;

protected:
    QString ClassName() const override { return QStringLiteral("T2DBSpline"); }
};

// Evens out the spacing of the points (the first and last stay): drops
// points that repeat their neighbour and halves segments until no
// segment is more than 4 times as long as the one before or after it (as
// far as the precision of the coordinates allows). Throws ESplineError
// when that would take more than T2DSpline::MaxVertices points.
void EvenOutSpacing(std::vector<TPoint2D>& Points);
