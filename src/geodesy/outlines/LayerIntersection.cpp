#include "geodesy/outlines/LayerIntersection.h"

#include "document/Globals.h"
#include "document/LineGeometry.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "document/render/View.h"

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace {

// One GEOS context per operation: the reentrant API keeps no state between
// calls, and its messages are dropped (a failed call answers null or 2,
// which the callers count).
class GeosContext {
public:
    GeosContext()
        : h_(GEOS_init_r())
    {
        GEOSContext_setErrorMessageHandler_r(h_, [](const char*, void*) {}, nullptr);
        GEOSContext_setNoticeMessageHandler_r(h_, [](const char*, void*) {}, nullptr);
    }
    ~GeosContext() { GEOS_finish_r(h_); }
    GeosContext(const GeosContext&) = delete;
    GeosContext& operator=(const GeosContext&) = delete;
    GEOSContextHandle_t operator*() const { return h_; }

private:
    GEOSContextHandle_t h_;
};

struct GeomDeleter {
    GEOSContextHandle_t h;
    void operator()(GEOSGeometry* g) const
    {
        if (g)
            GEOSGeom_destroy_r(h, g);
    }
};
using Geom = std::unique_ptr<GEOSGeometry, GeomDeleter>;

// An outline as GEOS sees it: its own ring (whose meeting with the other
// ring decides whether the pair gives anything) and the area it encloses,
// made valid where the ring crosses itself.
struct Outline {
    Geom ring{nullptr, GeomDeleter{nullptr}};
    Geom area{nullptr, GeomDeleter{nullptr}};
    bool ok = false;
};

Outline MakeOutline(GEOSContextHandle_t h, const T_Line& L)
{
    Outline o;
    o.ring = Geom(nullptr, GeomDeleter{h});
    o.area = Geom(nullptr, GeomDeleter{h});
    const int n = L.Count();
    if (n < 4 || !L.Closed())
        return o;
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, unsigned(n), 2);
    if (!seq)
        return o;
    for (int i = 0; i < n; ++i) {
        // The closing vertex may differ from the first by a hair; GEOS
        // wants the ring closed exactly.
        const T_Real_Point p = L.GetPoint(i == n - 1 ? 0 : i);
        GEOSCoordSeq_setXY_r(h, seq, unsigned(i), p.X, p.Y);
    }
    GEOSCoordSequence* seq2 = GEOSCoordSeq_clone_r(h, seq);
    GEOSGeometry* ring = GEOSGeom_createLinearRing_r(h, seq);
    if (!ring) {
        if (seq2)
            GEOSCoordSeq_destroy_r(h, seq2);
        return o;
    }
    o.ring.reset(ring);
    GEOSGeometry* shell = seq2 ? GEOSGeom_createLinearRing_r(h, seq2) : nullptr;
    GEOSGeometry* poly = shell ? GEOSGeom_createPolygon_r(h, shell, nullptr, 0) : nullptr;
    if (!poly)
        return o;
    o.area.reset(poly);
    const char valid = GEOSisValid_r(h, poly);
    if (valid == 2)
        return o;
    if (!valid) {
        GEOSGeometry* fixed = GEOSMakeValid_r(h, poly);
        if (!fixed)
            return o;
        o.area.reset(fixed);
    }
    o.ok = true;
    return o;
}

T_Line* LineFromRing(GEOSContextHandle_t h, const GEOSGeometry* Ring, const T_Line& Model)
{
    const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(h, Ring);
    unsigned n = 0;
    if (!seq || !GEOSCoordSeq_getSize_r(h, seq, &n) || n < 4)
        return nullptr;
    std::unique_ptr<T_Line> line(static_cast<T_Line*>(const_cast<T_Line&>(Model).Duplicate()));
    std::vector<T_Line_Point> v;
    v.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
        double x = 0, y = 0;
        GEOSCoordSeq_getXY_r(h, seq, i, &x, &y);
        v.emplace_back(x - line->X, y - line->Y);
    }
    line->SetVertices(std::move(v));
    line->SetExtends();
    line->Selected = false;
    return line.release();
}

// The rings of every polygon of the overlay (a collection may also hold
// the lines and points where the outlines only touch: they bound nothing).
void CollectRings(GEOSContextHandle_t h, const GEOSGeometry* G, const T_Line& Model, std::vector<T_Line*>& Out)
{
    const int type = GEOSGeomTypeId_r(h, G);
    if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION) {
        const int k = GEOSGetNumGeometries_r(h, G);
        for (int i = 0; i < k; ++i)
            CollectRings(h, GEOSGetGeometryN_r(h, G, i), Model, Out);
        return;
    }
    if (type != GEOS_POLYGON || GEOSisEmpty_r(h, G) == 1)
        return;
    double area = 0;
    if (!GEOSArea_r(h, G, &area) || !(area > 0))
        return;
    if (T_Line* l = LineFromRing(h, GEOSGetExteriorRing_r(h, G), Model))
        Out.push_back(l);
    // Two simple outlines share no part with a hole; an outline crossing
    // itself can, and the hole's ring bounds the common part too.
    const int holes = GEOSGetNumInteriorRings_r(h, G);
    for (int i = 0; i < holes; ++i)
        if (T_Line* l = LineFromRing(h, GEOSGetInteriorRingN_r(h, G, i), Model))
            Out.push_back(l);
}

// False: the boundaries do not meet. Failed: GEOS could not answer.
bool IntersectOutlines(GEOSContextHandle_t h, const Outline& A, const Outline& B, const T_Line& ModelB,
                       std::vector<T_Line*>& Results, bool& Failed)
{
    Failed = false;
    if (!A.ring || !B.ring)
        return false;
    const char meet = GEOSIntersects_r(h, A.ring.get(), B.ring.get());
    if (meet == 2)
        Failed = true;
    if (meet != 1)
        return false;
    if (!A.ok || !B.ok) {
        Failed = true;
        return true;
    }
    Geom common(GEOSIntersection_r(h, A.area.get(), B.area.get()), GeomDeleter{h});
    if (!common) {
        Failed = true;
        return true;
    }
    CollectRings(h, common.get(), ModelB, Results);
    return true;
}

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
    return a.maxx < b.minx || b.maxx < a.minx || a.maxy < b.miny || b.maxy < a.miny;
}

// The extents of one layer in square cells, so that each outline of the
// other layer meets only the outlines near it. Cells are the mean size of
// an outline; an outline over very many cells is kept apart and met by
// every query.
class ExtentGrid {
public:
    explicit ExtentGrid(const std::vector<Extent>& E)
        : ext_(E)
    {
        double total = 0;
        ox_ = oy_ = 1e300;
        for (const Extent& e : E) {
            total += std::max(e.maxx - e.minx, e.maxy - e.miny);
            ox_ = std::min(ox_, e.minx);
            oy_ = std::min(oy_, e.miny);
        }
        cell_ = std::max(E.empty() ? 1.0 : total / double(E.size()), 1e-3);
        for (std::size_t i = 0; i < E.size(); ++i) {
            const std::int64_t x0 = CellOf(E[i].minx, ox_), x1 = CellOf(E[i].maxx, ox_);
            const std::int64_t y0 = CellOf(E[i].miny, oy_), y1 = CellOf(E[i].maxy, oy_);
            if ((x1 - x0 + 1) * (y1 - y0 + 1) > 64) {
                large_.push_back(int(i));
                continue;
            }
            for (std::int64_t x = x0; x <= x1; ++x)
                for (std::int64_t y = y0; y <= y1; ++y)
                    cells_[Key(x, y)].push_back(int(i));
        }
        stamp_.assign(E.size(), -1);
    }

    // The outlines whose extents meet Q, in list order.
    void Query(const Extent& Q, int Stamp, std::vector<int>& Out)
    {
        Out.clear();
        const auto take = [&](int i) {
            if (stamp_[std::size_t(i)] != Stamp && !Apart(Q, ext_[std::size_t(i)])) {
                stamp_[std::size_t(i)] = Stamp;
                Out.push_back(i);
            }
        };
        for (int i : large_)
            take(i);
        const std::int64_t x0 = CellOf(Q.minx, ox_), x1 = CellOf(Q.maxx, ox_);
        const std::int64_t y0 = CellOf(Q.miny, oy_), y1 = CellOf(Q.maxy, oy_);
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > std::int64_t(cells_.size())) {
            for (const auto& c : cells_)
                for (int i : c.second)
                    take(i);
        } else {
            for (std::int64_t x = x0; x <= x1; ++x)
                for (std::int64_t y = y0; y <= y1; ++y)
                    if (const auto it = cells_.find(Key(x, y)); it != cells_.end())
                        for (int i : it->second)
                            take(i);
        }
        std::sort(Out.begin(), Out.end());
    }

private:
    std::int64_t CellOf(double v, double o) const
    {
        return std::int64_t(std::floor(std::clamp((v - o) / cell_, -1e9, 1e9)));
    }
    static std::uint64_t Key(std::int64_t x, std::int64_t y)
    {
        return std::uint64_t(std::uint32_t(x)) | (std::uint64_t(std::uint32_t(y)) << 32);
    }
    const std::vector<Extent>& ext_;
    double ox_, oy_, cell_;
    std::unordered_map<std::uint64_t, std::vector<int>> cells_;
    std::vector<int> large_;
    std::vector<int> stamp_;
};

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

bool IntersectTwoOutlines(const T_Line& A, const T_Line& B, std::vector<T_Line*>& Results, bool* Failed)
{
    if (Failed)
        *Failed = false;
    if (&A == &B)
        return false;
    GeosContext h;
    const Outline a = MakeOutline(*h, A), b = MakeOutline(*h, B);
    bool failed = false;
    const bool met = IntersectOutlines(*h, a, b, B, Results, failed);
    if (Failed)
        *Failed = failed;
    return met;
}

int IntersectLayers(unsigned LayerA, unsigned LayerB, unsigned TargetLayer, int* Failed)
{
    if (Failed)
        *Failed = 0;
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
    ExtentGrid gridB(extB);
    GeosContext h;
    // Each outline is turned into GEOS geometry once, when a pair first
    // needs it.
    std::vector<Outline> geomA(listA.size()), geomB(listB.size());
    std::vector<char> madeA(listA.size(), 0), madeB(listB.size(), 0);
    const auto outlineA = [&](std::size_t i) -> const Outline& {
        if (!madeA[i]) {
            geomA[i] = MakeOutline(*h, *listA[i]);
            madeA[i] = 1;
        }
        return geomA[i];
    };
    const auto outlineB = [&](std::size_t j) -> const Outline& {
        if (!madeB[j]) {
            geomB[j] = MakeOutline(*h, *listB[j]);
            madeB[j] = 1;
        }
        return geomB[j];
    };
    const bool sameLayer = LayerA == LayerB;
    int added = 0;
    std::vector<T_Line*> results;
    std::vector<int> near;
    UndoList->BeginUndo();
    for (std::size_t i = 0; i < listA.size(); ++i) {
        gridB.Query(extA[i], int(i), near);
        for (int jj : near) {
            const std::size_t j = std::size_t(jj);
            // The same layer twice: each pair once, and never a line with itself.
            if (sameLayer && j <= i)
                continue;
            results.clear();
            bool failed = false;
            IntersectOutlines(*h, outlineA(i), outlineB(j), *listB[j], results, failed);
            if (failed && Failed)
                ++*Failed;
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
