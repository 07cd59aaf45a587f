/*
 * Narrows a search over MapObjects to the objects that may lie at a point or in a rectangle, using
 * a uniform grid over the bounding boxes of lines. Both queries go through Collect, which rebuilds
 * the one shared grid when the object list no longer matches it. Results are ascending,
 * duplicate-free indices into MapObjects; they are candidates only, so exact geometry is still the
 * caller's job.
 */
#include "ui/ObjectIndex.h"

#include "document/Globals.h"
#include "document/Tline.h"
#include "document/Tnode.h"
#include "document/Tobjlist.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// A line spanning more cells than this is kept with the unindexed objects.
constexpr long long kMaxSpan = 64;
constexpr int kMaxSide = 1024;

struct TIndex {
    bool Valid = false;
    const T_Object_List* List = nullptr;
    std::uint64_t Changes = 0;
    std::vector<T_Node*> Snapshot;
    double MinX = 0, MinY = 0, CellX = 1, CellY = 1;
    int Side = 0;
    // Cell (x, y) has number c = x * Side + y and owns Items[Offsets[c]] up to, but not including,
    // Items[Offsets[c + 1]].
    std::vector<int> Offsets; // Side * Side + 1
    std::vector<int> Items;
    // Indices that every query returns: objects that are not lines, lines with fewer than two
    // points or an unusable box, and lines spanning too many cells.
    std::vector<int> Always;
};

TIndex grid;

// Dereferences MapObjects once the first two tests pass, so Collect rules out null beforehand.
bool SameObjects()
{
    return grid.Valid && grid.List == MapObjects && grid.Changes == T_Object_List::Changes()
           && int(grid.Snapshot.size()) == MapObjects->Count();
}

// Clamps to the edge cells, so boxes and queries beyond the grid still meet there. The negated
// test also sends NaN to cell 0, and comparing as double avoids an overflowing conversion to int.
int Cell(double v, double min, double size)
{
    const double c = std::floor((v - min) / size);
    if (!(c >= 0))
        return 0;
    return c >= grid.Side ? grid.Side - 1 : int(c);
}

void Build()
{
    grid = TIndex{};
    const int n = MapObjects->Count();
    grid.List = MapObjects;
    grid.Changes = T_Object_List::Changes();
    grid.Snapshot.assign(MapObjects->begin(), MapObjects->end());
    struct Box {
        double a, b, c, d;
    };
    std::vector<Box> boxes(static_cast<std::size_t>(n));
    std::vector<char> indexed(static_cast<std::size_t>(n), 0);
    double minx = 1e300, miny = 1e300, maxx = -1e300, maxy = -1e300;
    for (int i = 0; i < n; ++i) {
        T_Node* node = grid.Snapshot[std::size_t(i)];
        if (node->TypeTag() != otLine)
            continue;
        const auto* line = static_cast<const T_Line*>(node);
        if (line->Count() < 2)
            continue;
        Box& b = boxes[std::size_t(i)];
        line->GetExtends(b.a, b.b, b.c, b.d);
        if (!std::isfinite(b.a) || !std::isfinite(b.b) || !std::isfinite(b.c) || !std::isfinite(b.d) || b.a > b.c
            || b.b > b.d)
            continue;
        indexed[std::size_t(i)] = 1;
        minx = std::min(minx, b.a);
        miny = std::min(miny, b.b);
        maxx = std::max(maxx, b.c);
        maxy = std::max(maxy, b.d);
    }
    const int lines = int(std::count(indexed.begin(), indexed.end(), 1));
    // Aims at about four lines per cell: 400 lines give sqrt(100) = 10, a 10 by 10 grid. Cell
    // reads Side, so it is set before any span is computed.
    grid.Side = std::clamp(int(std::sqrt(lines / 4.0)), 1, kMaxSide);
    grid.MinX = minx;
    grid.MinY = miny;
    // The lower bound avoids dividing by zero when all boxes share one x, as with a single
    // vertical line.
    grid.CellX = lines ? std::max((maxx - minx) / grid.Side, 1e-9) : 1;
    grid.CellY = lines ? std::max((maxy - miny) / grid.Side, 1e-9) : 1;
    const std::size_t cells = std::size_t(grid.Side) * std::size_t(grid.Side);
    std::vector<int> counts(cells + 1, 0);
    const auto span = [](const Box& b, int& i0, int& i1, int& j0, int& j1) {
        i0 = Cell(b.a, grid.MinX, grid.CellX);
        i1 = Cell(b.c, grid.MinX, grid.CellX);
        j0 = Cell(b.b, grid.MinY, grid.CellY);
        j1 = Cell(b.d, grid.MinY, grid.CellY);
        return (long long)(i1 - i0 + 1) * (j1 - j0 + 1);
    };
    for (int i = 0; i < n; ++i) {
        int i0, i1, j0, j1;
        // A box over 8 by 8 cells (64) stays in the grid; 9 by 8 (72) goes to Always.
        if (!indexed[std::size_t(i)] || span(boxes[std::size_t(i)], i0, i1, j0, j1) > kMaxSpan) {
            indexed[std::size_t(i)] = 0;
            grid.Always.push_back(i);
            continue;
        }
        for (int x = i0; x <= i1; ++x)
            for (int y = j0; y <= j1; ++y)
                ++counts[std::size_t(x) * std::size_t(grid.Side) + std::size_t(y)];
    }
    // Running sums turn counts into start positions: counts 2, 0, 3 give offsets 0, 2, 2, 5.
    grid.Offsets.assign(cells + 1, 0);
    for (std::size_t c = 0; c < cells; ++c)
        grid.Offsets[c + 1] = grid.Offsets[c] + counts[c];
    grid.Items.assign(std::size_t(grid.Offsets[cells]), 0);
    // Next free slot per cell; the second pass must visit exactly the cells counted in the first.
    std::vector<int> fill(grid.Offsets.begin(), grid.Offsets.end() - 1);
    for (int i = 0; i < n; ++i) {
        if (!indexed[std::size_t(i)])
            continue;
        int i0, i1, j0, j1;
        span(boxes[std::size_t(i)], i0, i1, j0, j1);
        for (int x = i0; x <= i1; ++x)
            for (int y = j0; y <= j1; ++y)
                grid.Items[std::size_t(fill[std::size_t(x) * std::size_t(grid.Side) + std::size_t(y)]++)] = i;
    }
    grid.Valid = true;
}

void Ensure()
{
    if (!SameObjects())
        Build();
}

void Collect(double MinX, double MinY, double MaxX, double MaxY, std::vector<int>& Out)
{
    Out.clear();
    if (!MapObjects)
        return;
    Ensure();
    Out = grid.Always;
    if (grid.Offsets.empty())
        return;
    const int i0 = Cell(MinX, grid.MinX, grid.CellX), i1 = Cell(MaxX, grid.MinX, grid.CellX);
    const int j0 = Cell(MinY, grid.MinY, grid.CellY), j1 = Cell(MaxY, grid.MinY, grid.CellY);
    for (int x = i0; x <= i1; ++x) {
        for (int y = j0; y <= j1; ++y) {
            const std::size_t c = std::size_t(x) * std::size_t(grid.Side) + std::size_t(y);
            Out.insert(Out.end(), grid.Items.begin() + grid.Offsets[c], grid.Items.begin() + grid.Offsets[c + 1]);
        }
    }
    // A line is listed in each cell it spans, so it can be collected repeatedly; unique removes
    // only neighbouring duplicates and needs the sort.
    std::sort(Out.begin(), Out.end());
    Out.erase(std::unique(Out.begin(), Out.end()), Out.end());
}

} // namespace

void IndexCandidatesAt(double X, double Y, double Tolerance, std::vector<int>& Out)
{
    Collect(X - Tolerance, Y - Tolerance, X + Tolerance, Y + Tolerance, Out);
}

void IndexCandidatesIn(double MinX, double MinY, double MaxX, double MaxY, std::vector<int>& Out)
{
    Collect(MinX, MinY, MaxX, MaxY, Out);
}

// Only clears the flag; the next query does the rebuilding.
void InvalidateObjectIndex()
{
    grid.Valid = false;
}
