#include "geodesy/outlines/LayerIntersection.h"

#include "document/Globals.h"
#include "document/LineGeometry.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "document/render/View.h"

#include <memory>

namespace {

// The tolerance the line cutting allows at segment ends.
constexpr double CrossingTolerance = 0.002;

struct Extent {
    double minx, miny, maxx, maxy;
};

Extent ExtentOf(const T_Line& L)
{
    Extent e{};
    L.GetExtends(e.minx, e.miny, e.maxx, e.maxy);
    return e;
}

bool Apart(const Extent& a, const Extent& b)
{
    return a.maxx + CrossingTolerance < b.minx || b.maxx + CrossingTolerance < a.minx
           || a.maxy + CrossingTolerance < b.miny || b.maxy + CrossingTolerance < a.miny;
}

void KeepInside(const T_Line& Outline, std::vector<T_Line*>& Pieces, std::vector<T_Line*>& Kept)
{
    for (T_Line* p : Pieces) {
        if (PieceInsideOutline(Outline, *p))
            Kept.push_back(p);
        else
            delete p;
    }
    Pieces.clear();
}

} // namespace

bool PieceInsideOutline(const T_Line& Outline, T_Line& Piece)
{
    if (&Piece == &Outline || !Outline.Closed())
        return false;
    RemoveDuplicateVertices(Piece);
    if (!Piece.inLineExtends(Outline))
        return false;
    if (Piece.Count() < 2)
        return true;
    for (int i = 0; i + 1 < Piece.Count(); ++i) {
        const T_Real_Point a = Piece.GetPoint(i), b = Piece.GetPoint(i + 1);
        if (!Outline.Inside((a.X + b.X) / 2, (a.Y + b.Y) / 2, true))
            return false;
    }
    return true;
}

bool IntersectTwoOutlines(const T_Line& A, const T_Line& B, std::vector<T_Line*>& Results)
{
    std::vector<T_Line*> pieces, kept;
    if (!SplitLineAtCrossings(A, B, pieces))
        return false;
    KeepInside(A, pieces, kept);
    if (SplitLineAtCrossings(B, A, pieces))
        KeepInside(B, pieces, kept);
    for (T_Line* p : kept)
        p->Selected = true;
    JoinSelectedLines(kept);
    for (T_Line* p : kept) {
        p->Selected = false;
        if (p->Closed())
            Results.push_back(p);
        else
            delete p;
    }
    return true;
}

int IntersectLayers(unsigned LayerA, unsigned LayerB, unsigned TargetLayer)
{
    std::vector<T_Line*> listA, listB;
    for (int i = 0; i < MapObjects->Count(); ++i) {
        T_Node* n = MapObjects->GetItems(i);
        if (n->TypeTag() != otLine)
            continue;
        auto* line = static_cast<T_Line*>(n);
        if (!line->Closed())
            continue;
        if (line->LayerNumber == LayerA)
            listA.push_back(line);
        if (line->LayerNumber == LayerB)
            listB.push_back(line);
    }
    if (listA.empty() || listB.empty())
        return 0;
    std::vector<Extent> extA, extB;
    extA.reserve(listA.size());
    extB.reserve(listB.size());
    for (T_Line* l : listA)
        extA.push_back(ExtentOf(*l));
    for (T_Line* l : listB)
        extB.push_back(ExtentOf(*l));
    const bool sameLayer = LayerA == LayerB;
    int added = 0;
    std::vector<T_Line*> results;
    UndoList->BeginUndo();
    for (std::size_t i = 0; i < listA.size(); ++i) {
        // The same layer twice: each pair once, and never a line with itself.
        for (std::size_t j = sameLayer ? i + 1 : 0; j < listB.size(); ++j) {
            if (Apart(extA[i], extB[j]))
                continue;
            results.clear();
            IntersectTwoOutlines(*listA[i], *listB[j], results);
            for (T_Line* r : results) {
                r->LayerNumber = TargetLayer;
                if (MapViewport)
                    r->Draw(*MapViewport, false);
                MapObjects->Add(r);
                ++added;
            }
        }
    }
    UndoList->EndUndo();
    return added;
}
