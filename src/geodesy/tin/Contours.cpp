/*
 * Cuts the triangles of the terrain model with horizontal levels and turns the cuts into map
 * lines. A triangle gives one short piece per level that passes through it; the pieces collect in
 * a plain list, and JoinSelectedLines links those marked by the Selected flag, so one level at a
 * time is marked before a join. The Generate functions fill the caller's list and leave the map
 * alone; the Make functions run them on the program's model and hand the lines to the map inside
 * undo steps.
 */
#include "geodesy/tin/Contours.h"

#include "document/Globals.h"
#include "document/LineGeometry.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"

#include <cmath>
#include <memory>
#include <new>

namespace {

double Frac(double v)
{
    return v - std::trunc(v);
}

// Pieces after which the working list is joined early to keep it short.
constexpr size_t EarlyJoinCount = 16360;

// Collects the points where level h meets the three edges; the caller owns the line. Corner
// heights 12, 10, 14 at h = 12 give the first corner twice and then a point on the far edge, hence
// the removal of duplicates before the count. A level that touches one corner, or a flat triangle,
// leaves fewer than two points and gives nullptr.
T_Line* PieceOf(const TTriangulation& Model, const TTriangle& tr, double h, int code, double width)
{
    auto line = std::make_unique<T_Line>(0, 0, ActiveLayer, ActiveColor, code, width);
    const TTrianPoint& p0 = Model.Punkty[size_t(tr[0])];
    const TTrianPoint& p1 = Model.Punkty[size_t(tr[1])];
    const TTrianPoint& p2 = Model.Punkty[size_t(tr[2])];
    double x, y;
    if (ContourCrossing(p0, p1, x, y, h))
        line->AddPoint(x, y);
    if (ContourCrossing(p0, p2, x, y, h))
        line->AddPoint(x, y);
    if (ContourCrossing(p1, p2, x, y, h))
        line->AddPoint(x, y);
    RemoveDuplicateVertices(*line);
    if (line->Count() < 2)
        return nullptr;
    line->SetHeight(h);
    return line.release();
}

void FreeAll(std::vector<T_Line*>& Lines)
{
    for (T_Line* l : Lines)
        delete l;
    Lines.clear();
}

void AddToMap(T_Line* line)
{
    line->Selected = false;
    line->SetExtends();
    MapObjects->Add(line);
    if (MapViewport)
        line->Draw(*MapViewport, false);
}

} // namespace

TContourStyle ContourStyle(double m, double Ciecie, bool Pogrub, int TabelaSymboli)
{
    double v = std::fabs(Frac(m / Ciecie));
    // A level a hair under a multiple, such as m / Ciecie = 2.9999999, has a fraction near 1;
    // folding it to about 1e-7 makes it a main level. The quarter level 0.75 stays below the limit
    // and keeps its own code.
    if (v > 0.8)
        v = std::fabs(v - 1);
    TContourStyle s;
    if (std::fabs(v - 0.25) < 1e-4 || std::fabs(v - 0.75) < 1e-4)
        s.Code = 4;
    else if (std::fabs(v - 0.5) < 1e-4)
        s.Code = 14;
    if (TabelaSymboli == 1) {
        if (s.Code == 4)
            s.Code = 1;
        else if (s.Code == 14)
            s.Code = 1097;
    }
    // Thick lines fall on every fifth main level: with Ciecie = 2, m = 10 gives 5 / 5 and width
    // 3.5, while m = 12 gives 6 / 5, a fraction of 0.2, and width 1.3.
    s.Width = Pogrub && std::fabs(v) < 1e-4 && std::fabs(Frac(std::trunc(m / Ciecie) / 5)) < 1e-4 ? 3.5 : 1.3;
    return s;
}

QString ContourResultText(TContourResult r)
{
    switch (r) {
    case TContourResult::NoModel:
        return QStringLiteral("Najpierw utwórz model terenu");
    case TContourResult::BadInterval:
        return QStringLiteral("Cięcie warstwicowe musi być dodatnią liczbą metrów");
    case TContourResult::NoMemory:
        return QStringLiteral("Brak pamięci - zmień cięcie lub obszar obliczeń");
    case TContourResult::Done:
        break;
    }
    return QString();
}

bool ContourCrossing(const TTrianPoint& A, const TTrianPoint& B, double& x, double& y, double h)
{
    const double zA = A.z, zB = B.z;
    if (std::fabs(zB - zA) < 1e-7)
        return false;
    // Written as negated range tests so that a NaN height counts as no crossing; x and y are then
    // left as they were.
    if (zA < zB ? !(zA <= h && h <= zB) : !(zB <= h && h <= zA))
        return false;
    // Both differences have the same sign here, so t runs from 0 at A to 1 at B on rising and
    // falling edges alike: heights 14 and 10 with h = 11 give -3 / -4 = 0.75.
    const double t = std::fabs((h - zA) / (zB - zA));
    x = A.x + (B.x - A.x) * t;
    y = A.y + (B.y - A.y) * t;
    return true;
}

void JoinContours(std::vector<T_Line*>& List, double step)
{
    if (List.empty() || !(step > 0))
        return;
    double lo = 99999, hi = -99999;
    bool first = true;
    for (T_Line* l : List) {
        const double h = l->Height();
        if (first) {
            lo = hi = h;
            first = false;
        }
        lo = std::min(lo, h);
        hi = std::max(hi, h);
    }
    for (double b = lo; b <= hi; b += step) {
        // Sets the flag on each line, not just the matching ones, so that the marks of the
        // previous level are gone before the join.
        for (T_Line* l : List)
            l->Selected = std::fabs(l->Height() - b) < 1e-4;
        JoinSelectedLines(List);
    }
    for (T_Line* l : List)
        l->Selected = false;
}

TContourResult GenerateContours(const TTriangulation& Model, bool Pogrub, bool MakePol, bool MakeCwierc,
                                double Ciecie, std::vector<T_Line*>& Lines)
{
    FreeAll(Lines);
    if (Model.Trojkaty.empty())
        return TContourResult::NoModel;
    if (!(Ciecie > 0) || !std::isfinite(Ciecie))
        return TContourResult::BadInterval;
    const double step = MakeCwierc ? Ciecie / 4 : MakePol ? Ciecie / 2 : Ciecie;
    try {
        for (const TTriangle& tr : Model.Trojkaty) {
            const double z0 = Model.Punkty[size_t(tr[0])].z;
            const double z1 = Model.Punkty[size_t(tr[1])].z;
            const double z2 = Model.Punkty[size_t(tr[2])].z;
            const double zmin = std::min({z0, z1, z2}), zmax = std::max({z0, z1, z2});
            // Finds the first level to try. trunc rounds towards zero, so with step 1 a lowest
            // corner at 10.3 gives 10 and needs one more step to 11, while -2.5 gives -2, which
            // already lies above the corner. A lowest corner at exactly 10 also starts at 11.
            double m = std::trunc(zmin / step) * step;
            if (zmin >= 0)
                m += step;
            for (; m <= zmax; m += step) {
                const TContourStyle style = ContourStyle(m, Ciecie, Pogrub, Cfg.TabelaSymboli);
                T_Line* piece = PieceOf(Model, tr, m, style.Code, style.Width);
                if (!piece)
                    continue;
                // Keeps the piece owned while the join or push_back may run out of memory; it is
                // released once the list holds it.
                std::unique_ptr<T_Line> owned(piece);
                // Tested for equality, so a join that shortens nothing is not repeated for each
                // later piece.
                if (Lines.size() == EarlyJoinCount)
                    JoinContours(Lines, step);
                Lines.push_back(owned.get());
                owned.release();
            }
        }
        JoinContours(Lines, step);
    } catch (const std::bad_alloc&) {
        FreeAll(Lines);
        return TContourResult::NoMemory;
    }
    return TContourResult::Done;
}

TContourResult MakeContours(bool Pogrub, bool MakePol, bool MakeCwierc, double Ciecie)
{
    std::vector<T_Line*> lines;
    const TContourResult r = GenerateContours(*Triangulation, Pogrub, MakePol, MakeCwierc, Ciecie, lines);
    if (r != TContourResult::Done)
        return r;
    // The undo step opens only after the lines are ready, so a refused or failed run leaves
    // neither a changed map nor an empty step.
    UndoList->BeginUndo();
    for (T_Line* l : lines)
        AddToMap(l);
    UndoList->EndUndo();
    return r;
}

void GenerateSingleContour(const TTriangulation& Model, double h, std::vector<T_Line*>& Lines)
{
    FreeAll(Lines);
    for (const TTriangle& tr : Model.Trojkaty) {
        if (T_Line* piece = PieceOf(Model, tr, h, 0, 1.3)) {
            piece->Selected = true;
            Lines.push_back(piece);
        }
    }
    // All pieces share one height and are already marked, so a single join does without the pass
    // over levels.
    JoinSelectedLines(Lines);
    for (T_Line* l : Lines)
        l->Selected = false;
}

TContourResult MakeSingleContour(double h)
{
    if (!Triangulation || Triangulation->Trojkaty.empty())
        return TContourResult::NoModel;
    std::vector<T_Line*> lines;
    GenerateSingleContour(*Triangulation, h, lines);
    // Each line is an undo step of its own.
    for (T_Line* l : lines) {
        UndoList->BeginUndo();
        AddToMap(l);
        UndoList->EndUndo();
    }
    return TContourResult::Done;
}
