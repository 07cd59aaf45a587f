/*
 * Corrects map lines by hand: removes and inserts vertices, cuts lines, joins two of them, closes,
 * squares or simplifies one. A tool typically opens an undo step, erases the line from the screen,
 * records it, changes it, then refreshes its extents and draws it again. The two joining tools
 * need two clicks, so the first pick waits in pending and each callback arms the other. Joining
 * adjacent lines takes both out of the map, cuts them where needed, and puts the pieces back or
 * frees them.
 */
#include "raster/vectorize/window/VectTools.h"

#include "document/Geometry.h"
#include "document/Globals.h"
#include "document/LineGeometry.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "geodesy/outlines/SquareLine.h"
#include "geodesy/parcels/Boundary.h"
#include "platform/UserPrompt.h"
#include "ui/picking/PickServices.h"
#include "ui/tools/VertexEdit.h"
#include "ui/WindowHelpers.h"

#include <algorithm>
#include <cmath>

double VectTolerance = 1.0;

namespace {

// The first click of a two-click tool, kept until the second. A null line pointer means nothing is
// pending; the index and pixel fields mean something only beside a non-null one.
struct PendingPicks {
    T_Line* EndLine = nullptr;
    int EndVertex = -1;
    T_Line* AdjacentLine = nullptr;
    int AdjacentX = 0;
    int AdjacentY = 0;
};

PendingPicks pending;

// Compares addresses and never dereferences Node, so it can be asked about a line that was deleted
// between two clicks.
bool InMap(const T_Node* Node)
{
    if (!Node || !MapObjects)
        return false;
    for (int i = 0; i < MapObjects->Count(); ++i)
        if (MapObjects->GetItems(i) == Node)
            return true;
    return false;
}

// Has to run while the line still has the geometry that is on the screen; after a change it would
// draw over the wrong pixels.
void Erase(T_Line& Line)
{
    if (MapViewport)
        Line.Draw(*MapViewport, true);
}

void Show(T_Line& Line)
{
    if (MapViewport)
        Line.Draw(*MapViewport, false);
}

// Call it before the change the undo should take back. The map counts as modified even when there
// is no undo list.
void Record(T_Line& Line)
{
    if (UndoList)
        UndoList->Add(&Line, udModify);
    MapModified = true;
}

// The line leaves the list before it is deleted, so the map keeps no dangling pointer. The
// caller's reference is dead afterwards.
void RemoveAndFree(T_Line* Line)
{
    MapObjects->Remove(Line);
    delete Line;
}

void AddToMap(T_Line* Line)
{
    Line->SetExtends();
    MapObjects->Add(Line);
    Show(*Line);
}

// Screen pixel of a terrain point (column, row).
int ScreenCol(double Y)
{
    return MapViewport ? MapViewport->t2vy(Y) : 0;
}

// Terrain X gives the row and terrain Y the column, so the axes swap on the way to the screen.
// SplitLineAtClick swaps them back the same way.
int ScreenRow(double X)
{
    return MapViewport ? MapViewport->t2vx(X) : 0;
}

double FivePixels()
{
    return MapViewport ? MapViewport->v2t(5) : 0;
}

// The editable lines of the map the screen point hits, in list order: the
// selected ones only, or all.
std::vector<T_Line*> LinesHit(int Col, int Row, bool SelectedOnly)
{
    // The result is a separate list, so a caller can add lines to the map or remove them while
    // walking it.
    std::vector<T_Line*> out;
    if (!MapViewport)
        return out;
    for (int i = 0; i < MapObjects->Count(); ++i) {
        T_Node* node = MapObjects->GetItems(i);
        if (node->TypeTag() != otLine || !node->Editable() || (SelectedOnly && !node->Selected))
            continue;
        if (node->Selection(*MapViewport, Col, Row))
            out.push_back(static_cast<T_Line*>(node));
    }
    return out;
}

// The first side of the line within five pixels of the point; -1 when none.
// The point moves onto the side.
int SideAt(const T_Line& Line, double& X, double& Y)
{
    const double t = FivePixels();
    for (int i = 0; i + 1 < Line.Count(); ++i) {
        const T_Real_Point a = Line.GetPoint(i), b = Line.GetPoint(i + 1);
        // Works on copies, because PointOnSegment moves the point it is given and a miss must not
        // shift the point for the next side.
        double px = X, py = Y;
        if (PointOnSegment(px, py, a.X, a.Y, b.X, b.Y, t)) {
            X = px;
            Y = py;
            return i;
        }
    }
    return -1;
}

T_Line* PieceAtPixel(std::vector<T_Line*>& List, int X, int Y)
{
    if (!MapViewport)
        return nullptr;
    for (T_Line* piece : List) {
        // Pieces fresh from a cut need their extents computed before they are hit-tested.
        piece->SetExtends();
        if (piece->Selection(*MapViewport, X, Y))
            return piece;
    }
    return nullptr;
}

// Pieces longer than the tolerance, and the joined pair while it has
// vertices, go into the map; the rest (stubs, a piece emptied by the join)
// are freed. KeepAll keeps every piece that still makes a line.
void KeepPieces(std::vector<T_Line*>& List, const T_Line* J1, const T_Line* J2, bool KeepAll)
{
    for (T_Line* piece : List) {
        // A join leaves the absorbed piece without vertices. The count test therefore exempts only
        // the surviving piece from the length limit, and the emptied one is freed below.
        const bool joined = (piece == J1 || piece == J2) && piece->Count() > 0;
        if (piece->Count() >= 2 && (KeepAll || joined || PolylineLength(*piece) > VectTolerance))
            AddToMap(piece);
        else
            delete piece;
    }
    List.clear();
}

// Cuts Line at its point nearest to vertex K of Other, and Other at K, so that ends of the pieces
// face each other across the gap. I1 and I2 come from NearestOnLine: equal for a vertex, different
// for a side. All pieces, including the two lines themselves, go to List, which then answers for
// them.
void SplitForConnection(T_Line& Line, int I1, int I2, T_Line& Other, int K, std::vector<T_Line*>& List)
{
    const T_Real_Point p = Other.GetPoint(K);
    if (I1 != I2) {
        const T_Real_Point a = Line.GetPoint(I1), b = Line.GetPoint(I2);
        const double dx = b.X - a.X, dy = b.Y - a.Y;
        const double l2 = dx * dx + dy * dy;
        // The foot of the perpendicular as a fraction of the side. For a side from (0,0) to (10,0)
        // and p at (4,3), t = 40 / 100 = 0.4 and the foot is (4,0). Vertices are stored relative
        // to Line.X and Line.Y, hence the subtraction on insertion.
        const double t = l2 > 0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / l2 : 0;
        Line.InsertVertex(I2, T_Line_Point(a.X + t * dx - Line.X, a.Y + t * dy - Line.Y));
    }
    T_Line* tail = nullptr;
    SplitLineAtVertex(Line, I2, tail);
    List.push_back(&Line);
    if (tail)
        List.push_back(tail);
    tail = nullptr;
    SplitLineAtVertex(Other, K, tail);
    List.push_back(&Other);
    if (tail)
        List.push_back(tail);
}

// Joins the two pieces end to end across a gap of at most Gap: the nearer
// end of P2 first gets a copy of P1's end, so the gap becomes a side of the
// joined line rather than disappearing with one of its ends.
bool JoinAcross(T_Line* P1, T_Line* P2, double Gap)
{
    if (!P1 || !P2 || P1 == P2 || P1->Count() < 1 || P2->Count() < 2)
        return false;
    const T_Real_Point a[2] = {P1->GetPoint(0), P1->GetPoint(P1->Count() - 1)};
    const T_Real_Point b[2] = {P2->GetPoint(0), P2->GetPoint(P2->Count() - 1)};
    double best = 1e300;
    int ea = 0, eb = 0;
    // Compares the four pairs of ends. With P1 from (0,0) to (10,0) and P2 from (12,0) to (20,0)
    // the distances are 12, 20, 2 and 10, so P1's last end pairs with P2's first and P2 gets
    // (10,0) in front.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            const double d = PointDistance(a[i].X, a[i].Y, b[j].X, b[j].Y);
            if (d < best) {
                best = d;
                ea = i;
                eb = j;
            }
        }
    if (best >= Gap)
        return false;
    // Ends that already coincide need no copy; it would only add a side of no length.
    if (best > 0.0001) {
        if (eb == 0)
            InsertFirstVertex(*P2, a[ea].X, a[ea].Y);
        else
            P2->AddPoint(a[ea].X, a[ea].Y);
    }
    return JoinLines(P1, P2, 0.0001);
}

} // namespace

void ResetVectTools()
{
    pending = PendingPicks{};
}

namespace {

// The vertex deletion inside a step of the caller.
void DeleteVertexOf(T_Line& Line, int Vertex)
{
    Erase(Line);
    // Two vertices less one is no longer a line, so the whole line goes and is freed. A caller
    // that continues must check the count beforehand, as DeleteVertexAllLines does.
    if (Line.Count() < 3) {
        RemoveAndFree(&Line);
        return;
    }
    Record(Line);
    Line.DeleteVertex(Vertex);
    Show(Line);
    Line.SetExtends();
}

} // namespace

void DeleteLineVertex(T_Line& Line, int Vertex)
{
    TUndoStep step;
    DeleteVertexOf(Line, Vertex);
}

void DeleteVertexAllLines(T_Line& Line, int Vertex)
{
    TUndoStep step;
    // Taken by value, since the vertex it comes from is among those deleted below.
    const T_Real_Point p = Line.GetPoint(Vertex);
    // A snapshot: deleting a vertex may remove a line from the map.
    std::vector<T_Line*> lines;
    for (int i = 0; i < MapObjects->Count(); ++i) {
        T_Node* node = MapObjects->GetItems(i);
        if (node->TypeTag() == otLine && node->Editable())
            lines.push_back(static_cast<T_Line*>(node));
    }
    for (T_Line* line : lines) {
        for (int j = 0; j + 1 < line->Count();) {
            const T_Real_Point q = line->GetPoint(j);
            if (PointDistance(p.X, p.Y, q.X, q.Y) >= 0.0001) {
                ++j;
                continue;
            }
            const bool removes = line->Count() < 3;
            // j stays where it is, because the following vertex moves into the freed slot and has
            // to be tested too.
            DeleteVertexOf(*line, j);
            // The line is gone: nothing more of it to look at.
            if (removes)
                break;
        }
    }
}

// Removes the side under the point and leaves a gap there. Selected lines are tried before all
// lines, and the first side found ends the search, so one click changes one line.
void DeleteSideSplit(double X, double Y)
{
    const int col = ScreenCol(Y), row = ScreenRow(X);
    for (bool selectedOnly : {true, false}) {
        for (T_Line* line : LinesHit(col, row, selectedOnly)) {
            double px = X, py = Y;
            const int i = SideAt(*line, px, py);
            if (i < 0)
                continue;
            TUndoStep step;
            Erase(*line);
            if (line->Count() < 3) {
                RemoveAndFree(line);
                return;
            }
            Record(*line);
            if (i == 0) {
                line->DeleteVertex(0);
            } else if (i == line->Count() - 2) {
                // The last side: its far end alone would make a one-vertex
                // line, so the vertex goes instead.
                line->DeleteVertex(line->Count() - 1);
            } else {
                T_Line* tail = nullptr;
                // Both pieces have vertex i after the cut, so dropping the tail's first vertex
                // opens the gap. With vertices 0 to 4 and side 2, the line keeps 0, 1, 2 and the
                // tail becomes 3, 4.
                SplitLineAtVertex(*line, i, tail);
                if (tail) {
                    tail->DeleteVertex(0);
                    if (tail->Count() >= 2)
                        AddToMap(tail);
                    else
                        delete tail;
                }
            }
            line->SetExtends();
            Show(*line);
            return;
        }
    }
}

// Takes out the side under the point but keeps the line in one piece, so no tail arises. Selected
// lines get no preference here: the first hit in list order is used.
void DeleteSideJoin(double X, double Y)
{
    for (T_Line* line : LinesHit(ScreenCol(Y), ScreenRow(X), false)) {
        double px = X, py = Y;
        const int i = SideAt(*line, px, py);
        if (i < 0)
            continue;
        TUndoStep step;
        Erase(*line);
        if (line->Count() < 3) {
            RemoveAndFree(line);
            return;
        }
        Record(*line);
        RemoveShortSegment(*line, i);
        Show(*line);
        line->SetExtends();
        return;
    }
}

void DeleteVectLine(T_Line& Line, int, int)
{
    TUndoStep step;
    Erase(Line);
    RemoveAndFree(&Line);
}

void SquareBuilding(T_Line& Line, int, int)
{
    TUndoStep step;
    Erase(Line);
    // Recorded before the solver runs, so undo has the earlier shape even if squaring throws
    // halfway. Extents and drawing are refreshed in both cases.
    Record(Line);
    try {
        RemoveShortSegments(Line, VectTolerance / 2);
        SquareLine(Line, 0.17, VectTolerance * 2);
    } catch (...) {
        // The solver's failure leaves the line as far as it got.
    }
    Line.SetExtends();
    Show(Line);
}

void ConnectEndsFirst(T_Line& Line, int Vertex)
{
    pending.EndLine = &Line;
    pending.EndVertex = Vertex;
    SetHintPanelText(QStringLiteral("Kliknij w początek drugiej linii"));
    StartPickVertex(ConnectEndsSecond, true);
}

void ConnectEndsSecond(T_Line& Line2, int Vertex2)
{
    T_Line* first = pending.EndLine;
    const int firstVertex = pending.EndVertex;
    pending.EndLine = nullptr;
    // The map may have changed since the first click, so both the line and the stored vertex index
    // are checked again before use.
    if (first && InMap(first) && firstVertex >= 0 && firstVertex < first->Count()) {
        Erase(*first);
        TUndoStep step;
        Record(*first);
        Record(Line2);
        const T_Real_Point p1 = first->GetPoint(firstVertex);
        const T_Real_Point p2 = Line2.GetPoint(Vertex2);
        // Line2 is extended to the first line's picked point, at its start or its end depending on
        // where it was picked. The two lines then share a point, which is why JoinLines gets by
        // with a tolerance of 0.0001, and the gap becomes a side.
        if (LineEndAt(Line2, p2.X, p2.Y) == 1)
            InsertFirstVertex(Line2, p1.X, p1.Y);
        else
            Line2.AddPoint(p1.X, p1.Y);
        Line2.SetExtends();
        // When both clicks chose opposite ends of one line, the added vertex has already closed it
        // and there is nothing to join or free.
        if (&Line2 != first && JoinLines(first, &Line2, 0.0001)) {
            Erase(Line2);
            RemoveAndFree(&Line2);
        }
        Show(*first);
        first->SetExtends();
    }
    SetHintPanelText(QStringLiteral("Kliknij w koniec pierwszej linii"));
    StartPickVertex(ConnectEndsFirst, true);
}

void SplitLineAtClick(T_Line& Line, int X, int Y)
{
    if (!MapViewport)
        return;
    T_Real_Point p{MapViewport->v2tx(Y), MapViewport->v2ty(X), 0};
    if (!CheckSnap(p))
        return;
    TUndoStep step;
    const int v = FindOrInsertVertex(Line, p.X, p.Y);
    // An end cuts nothing off.
    if (v <= 0 || v >= Line.Count() - 1)
        return;
    // Recorded before the cut, so that undo brings the tail back.
    Record(Line);
    T_Line* tail = nullptr;
    SplitLineAtVertex(Line, v, tail);
    Line.SetExtends();
    if (tail)
        AddToMap(tail);
}

void ConnectAdjacentFirst(T_Line& Line, int X, int Y)
{
    pending.AdjacentLine = &Line;
    pending.AdjacentX = X;
    pending.AdjacentY = Y;
    SetHintPanelText(QStringLiteral("Kliknij w drugą linię do łączenia"));
    StartPickLine(ConnectAdjacentSecond);
}

void ConnectAdjacentSecond(T_Line& Line2, int X2, int Y2)
{
    T_Line* first = pending.AdjacentLine;
    pending.AdjacentLine = nullptr;
    if (first && InMap(first))
        ConnectAdjacentLines(first, pending.AdjacentX, pending.AdjacentY, &Line2, X2, Y2);
    SetHintPanelText(QStringLiteral("Kliknij w pierwszą linię do łączenia"));
    StartPickLine(ConnectAdjacentFirst);
}

// Vertices are measured first and the inside of a side only wins when strictly nearer. For the
// line (0,0), (10,0) and P at (4,3), vertex 0 gives 5, then the side gives 3, so the result is 3
// with J1 = 0 and J2 = 1. A line without vertices returns 1e37 and both indexes -1.
double NearestOnLine(const T_Line& Line, double PX, double PY, int& J1, int& J2)
{
    double best = 1e37;
    J1 = J2 = -1;
    for (int k = 0; k < Line.Count(); ++k) {
        const T_Real_Point v = Line.GetPoint(k);
        const double d = PointDistance(v.X, v.Y, PX, PY);
        if (d < best) {
            best = d;
            J1 = J2 = k;
        }
        if (k == 0)
            continue;
        const T_Real_Point w = Line.GetPoint(k - 1);
        const double L = PointDistance(v.X, v.Y, w.X, w.Y);
        // Repeated vertices make a side of no length, which has no direction to divide out.
        if (L == 0)
            continue;
        const double ex = (w.X - v.X) / L, ey = (w.Y - v.Y) / L;
        const double t = (PX - v.X) * ex + (PY - v.Y) * ey;
        const double h = std::fabs((PX - v.X) * ey - (PY - v.Y) * ex);
        if (t > 0 && t < L && h < best) {
            J1 = k;
            J2 = k - 1;
            best = h;
        }
    }
    if (J1 > J2)
        std::swap(J1, J2);
    return best;
}

// Tries three ways in turn: joining pieces at a crossing, joining ends within VectTolerance, and
// bridging the closest approach. The clicks decide which pieces are joined where the lines are
// cut.
void ConnectAdjacentLines(T_Line* L1, int x1, int y1, T_Line* L2, int x2, int y2)
{
    if (!L1 || !L2 || L1 == L2)
        return;
    TUndoStep step;
    Erase(*L1);
    Erase(*L2);
    // From here the lines belong to this function, and every path below has to put them or their
    // pieces back into the map, or free them.
    MapObjects->Remove(L1);
    MapObjects->Remove(L2);

    std::vector<T_Line*> a;
    // The second argument is the one cut: a receives the pieces of L2, while L1 stays whole for
    // the opposite call. If that call finds no cut, L1 itself goes into b.
    if (SplitLineAtCrossings(*L1, *L2, a)) {
        // Through the crossing: the pieces under the clicks join there.
        T_Line* p2 = PieceAtPixel(a, x2, y2);
        std::vector<T_Line*> b;
        if (SplitLineAtCrossings(*L2, *L1, b))
            delete L1;
        else
            b.push_back(L1);
        T_Line* p1 = PieceAtPixel(b, x1, y1);
        delete L2;
        // A click beside every piece joins nothing and loses nothing.
        const bool joined = p1 && p2 && JoinLines(p2, p1, 0.0001);
        KeepPieces(a, joined ? p2 : nullptr, joined ? p1 : nullptr, !joined);
        KeepPieces(b, joined ? p2 : nullptr, joined ? p1 : nullptr, !joined);
        return;
    }
    if (JoinLines(L1, L2, VectTolerance)) {
        delete L2;
        AddToMap(L1);
        return;
    }
    // The closest approach: a vertex of one line and a vertex or the
    // inside of a side of the other.
    double best = 1e37;
    bool onL2 = true;
    int bj1 = -1, bj2 = -1, bk = -1;
    for (int k = 0; k < L1->Count(); ++k) {
        const T_Real_Point v = L1->GetPoint(k);
        int j1, j2;
        const double d = NearestOnLine(*L2, v.X, v.Y, j1, j2);
        if (d < best) {
            best = d;
            onL2 = true;
            bj1 = j1;
            bj2 = j2;
            bk = k;
        }
    }
    // The nearest vertex can lie on either line, so the search runs both ways. onL2 tells which
    // line is met by the other's vertex bk; on a tie the first search stands.
    for (int k = 0; k < L2->Count(); ++k) {
        const T_Real_Point v = L2->GetPoint(k);
        int j1, j2;
        const double d = NearestOnLine(*L1, v.X, v.Y, j1, j2);
        if (d < best) {
            best = d;
            onL2 = false;
            bj1 = j1;
            bj2 = j2;
            bk = k;
        }
    }
    std::vector<T_Line*> c;
    // Happens when one of the lines has no vertices. KeepAll then returns whatever still makes a
    // line, regardless of length.
    if (bk < 0 || bj1 < 0) {
        c = {L1, L2};
        KeepPieces(c, nullptr, nullptr, true);
        return;
    }
    if (onL2)
        SplitForConnection(*L2, bj1, bj2, *L1, bk, c);
    else
        SplitForConnection(*L1, bj1, bj2, *L2, bk, c);
    T_Line* p1 = PieceAtPixel(c, x1, y1);
    T_Line* p2 = PieceAtPixel(c, x2, y2);
    // JoinAcross wants a distance strictly below its limit, so the measured gap gets a little
    // slack. Clicks on pieces whose ends lie further apart join nothing, and then all pieces that
    // make lines are kept.
    const bool joined = JoinAcross(p1, p2, best + 0.0001);
    KeepPieces(c, joined ? p1 : nullptr, joined ? p2 : nullptr, !joined);
}

void CloseVectLine(T_Line& Line, int, int)
{
    if (Line.Closed() || Line.Count() < 2)
        return;
    TUndoStep step;
    Erase(Line);
    Record(Line);
    const T_Real_Point p = Line.GetPoint(0);
    Line.AddPoint(p.X, p.Y);
    Line.SetExtends();
    Show(Line);
}

void GeneralizeVectLine(T_Line& Line, int, int)
{
    TUndoStep step;
    Erase(Line);
    Record(Line);
    Line.GeneralizacjaDP(VectTolerance);
    Line.SetExtends();
    Show(Line);
}

void RemoveShortSides(T_Line& Line, int, int)
{
    TUndoStep step;
    Erase(Line);
    Record(Line);
    RemoveShortSegments(Line, VectTolerance * 2);
    Line.SetExtends();
    Show(Line);
}

void MakeBoundaryAtPoint(double X, double Y)
{
    SetHintPanelText(QString());
    T_Line* line = BuildBoundaryAroundPoint(X, Y, VectTolerance);
    if (!line) {
        Prompt().Message(QStringLiteral("Nie mogę utworzyć działki wokół tego punktu"), UserPrompt::Kind::Info);
        return;
    }
    // Opened only once a boundary exists, so a failed click starts no undo step.
    TUndoStep step;
    line->Selected = true;
    AddToMap(line);
    SetHintPanelText(QStringLiteral("Kliknij wewnątrz działki"));
}

void SplitAtPickedVertex(T_Line& Line, int Vertex)
{
    TUndoStep step;
    Erase(Line);
    if (Line.Count() < 3) {
        RemoveAndFree(&Line);
        return;
    }
    Record(Line);
    T_Line* tail = nullptr;
    SplitLineAtVertex(Line, Vertex, tail);
    Show(Line);
    Line.SetExtends();
    if (tail)
        AddToMap(tail);
}

void InsertVertexManyLines(double X, double Y)
{
    TUndoStep step;
    const int col = ScreenCol(Y), row = ScreenRow(X);
    for (bool selectedOnly : {true, false}) {
        for (T_Line* line : LinesHit(col, row, selectedOnly)) {
            // Counted before any insertion, so the vertices added here do not lengthen the walk.
            const int sides = line->Count() - 1;
            const double t = FivePixels();
            for (int i = 0; i < sides && i + 1 < line->Count(); ++i) {
                const T_Real_Point a = line->GetPoint(i), b = line->GetPoint(i + 1);
                double px = X, py = Y;
                if (!PointOnSegment(px, py, a.X, a.Y, b.X, b.Y, t))
                    continue;
                Erase(*line);
                Record(*line);
                // px and py now lie on the side itself, moved there by PointOnSegment, so the new
                // vertex does not bend the line.
                FindOrInsertVertex(*line, px, py);
                Show(*line);
            }
        }
    }
}
