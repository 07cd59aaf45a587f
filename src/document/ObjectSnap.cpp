// Snapping of clicked points to the objects of a list. The tools ask here
// with the terrain point under the mouse; whether a candidate is near is
// judged in pixels of the screen viewport, so the snap feels the same at
// every zoom.
#include "document/DocumentHooks.h"
#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/SpatialIndex.h"
#include "document/Tobjlist.h"
#include "document/objects/Tsymbol.h"
#include "document/render/View.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int PointPixels = 4;
constexpr int SegmentPixels = 5;
// Pixel rounding of both ends of a comparison, asked of the index beyond
// the tolerances.
constexpr int RoundingPixels = 2;

// Whether (x, y) lies within n pixels of the point, along both screen axes.
bool NearOnScreen(const T_Viewport& v, double x, double y, const T_Real_Point& P, int n)
{
    const long long dr = (long long)v.t2vx(x) - v.t2vx(P.X);
    const long long dc = (long long)v.t2vy(y) - v.t2vy(P.Y);
    return std::llabs(dr) < n && std::llabs(dc) < n;
}

// The scan shared by the line and crossing snaps. Vertices are tried
// unless SnapToLine is 2; segments when SnapToLine is above 0. The answer
// tells what was found; Point moves only in the cases the callers name.
enum class LineHit { None, Vertex, Crossing, Segment };

LineHit ScanLines(T_Object_List& List, T_Real_Point& Point, int SnapToLine)
{
    const T_Viewport& v = *MapViewport;
    const double vertexTol = v.v2t(PointPixels);
    const double segmentTol = v.v2t(SegmentPixels);
    // A line can hold a point only as close as its segments reach.
    const double extentTol = SnapToLine > 0 ? std::max(vertexTol, segmentTol) : vertexTol;

    // The segment last found near the point, and the point's foot on it.
    const T_Line* lastLine = nullptr;
    T_Real_Point lastA, lastB, lastFoot;

    static std::vector<int> near;
    List.Candidates(IndexQueryAround(v, Point.X - extentTol, Point.Y - extentTol, Point.X + extentTol,
                                     Point.Y + extentTol, RoundingPixels),
                    near);
    for (int index : near) {
        T_Node* node = List.GetItems(index);
        if (node->TypeTag() != otLine || !node->Showed())
            continue;
        const auto* line = static_cast<const T_Line*>(node);
        if (!line->inExtends(Point.X, Point.Y, extentTol))
            continue;
        const int n = line->Count();
        const TSnapExclusion& out = SnapExclusion();
        for (int i = 0; i < n; ++i) {
            const T_Real_Point a = line->GetPoint(i);
            const bool excluded = out.Excludes(line, i);
            if (!excluded && SnapToLine != 2 && NearOnScreen(v, a.X, a.Y, Point, PointPixels)) {
                Point.X = a.X;
                Point.Y = a.Y;
                return LineHit::Vertex;
            }
            if (SnapToLine <= 0 || i + 1 >= n || excluded || out.Excludes(line, i + 1))
                continue;
            const T_Real_Point b = line->GetPoint(i + 1);
            double fx = Point.X, fy = Point.Y;
            if (!PointOnSegment(fx, fy, a.X, a.Y, b.X, b.Y, segmentTol))
                continue;
            if (lastLine && lastLine != line) {
                double cx, cy;
                if (SegmentIntersection(cx, cy, lastA.X, lastA.Y, lastB.X, lastB.Y, a.X, a.Y, b.X, b.Y)
                    && PointDistance(cx, cy, Point.X, Point.Y) <= segmentTol) {
                    Point.X = cx;
                    Point.Y = cy;
                    Point.Z = 0;
                    return LineHit::Crossing;
                }
            }
            lastLine = line;
            lastA = a;
            lastB = b;
            lastFoot = {fx, fy, 0};
        }
    }
    if (!lastLine)
        return LineHit::None;
    Point.X = lastFoot.X;
    Point.Y = lastFoot.Y;
    return LineHit::Segment;
}

} // namespace

TSnapExclusion& SnapExclusion()
{
    static TSnapExclusion exclusion;
    return exclusion;
}

bool T_Object_List::SnapToPoint(T_Real_Point& Point, T_Free_Point*& aux)
{
    aux = nullptr;
    if (!MapViewport)
        return false;
    const T_Viewport& v = *MapViewport;
    bool result = false;
    static std::vector<int> near;
    Candidates(IndexQueryAround(v, Point.X, Point.Y, Point.X, Point.Y, PointPixels + RoundingPixels), near);
    for (int index : near) {
        T_Node* node = List[std::size_t(index)];
        const int tag = node->TypeTag();
        if (tag != otFreePoint && tag != otSymbol)
            continue;
        if (!node->Showed() || !NearOnScreen(v, node->X, node->Y, Point, PointPixels))
            continue;
        Point.X = node->X;
        Point.Y = node->Y;
        if (tag == otFreePoint) {
            aux = static_cast<T_Free_Point*>(node);
            Point.Z = aux->Height;
            return true;
        }
        const auto* symbol = dynamic_cast<const T_Symbol*>(node);
        Point.Z = symbol ? symbol->Height : 0;
        result = true;
    }
    return result;
}

bool T_Object_List::Snap_Line_Point(T_Real_Point& Point, int SnapToLine, bool Przedluzenie)
{
    (void)Przedluzenie;
    Point.Z = 0;
    if (!MapViewport)
        return false;
    return ScanLines(*this, Point, SnapToLine) != LineHit::None;
}

bool T_Object_List::Snap_Intersection(T_Real_Point& Point, bool Przedluzenie)
{
    (void)Przedluzenie;
    Point.Z = 0;
    if (!MapViewport)
        return false;
    return ScanLines(*this, Point, 2) == LineHit::Crossing;
}

bool T_Object_List::CheckSnap(T_Real_Point& Point, T_Free_Point*& aux)
{
    aux = nullptr;
    HookHintPanelText(QString());
    HookZoomPanelText(QString());
    const TSnapButtons b = HookSnapButtons();
    bool result = true;
    if (b.Snap) {
        if (SnapToPoint(Point, aux) || Snap_Line_Point(Point, 0, false)) {
            HookBeep();
            if (aux && !aux->Number.isEmpty())
                HookZoomPanelText((QStringLiteral("Nr: ") + aux->Number).left(24));
            return true;
        }
        result = false;
    }
    if (b.Intersection) {
        result = Snap_Intersection(Point, false);
        if (result)
            return true;
    }
    if (b.Line) {
        result = b.LineCaptionX ? Snap_Line_Point(Point, 2, false) : Snap_Intersection(Point, false);
        if (result)
            return true;
    }
    if (b.Grid)
        result = SnapToGrid(Point);
    return result;
}

bool T_Object_List::CalcSnapPoint(T_Real_Point& Point)
{
    HookZoomPanelText(QString());
    const TSnapButtons b = HookSnapButtons();
    bool result = false;
    if (b.Snap) {
        T_Free_Point* aux = nullptr;
        if (SnapToPoint(Point, aux) || Snap_Line_Point(Point, 0, false))
            return true;
    }
    if (b.Line) {
        result = b.LineCaptionX ? Snap_Line_Point(Point, 2, false) : Snap_Intersection(Point, false);
        if (result)
            return true;
    }
    if (b.Intersection) {
        result = Snap_Intersection(Point, false);
        if (result)
            return true;
    }
    if (b.Grid)
        result = SnapToGrid(Point);
    return result;
}
