// Topology and parcels on large maps: the adjacency check over a million
// sides, the crossing check of one line of 200,000 vertices, and a parcel
// traced around a click on a map of 60,000 sides.
#include "document/Globals.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "geodesy/parcels/Boundary.h"
#include "geodesy/topology/LineChecks.h"
#include "geodesy/topology/Sides.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <random>

namespace {

T_Line* Square(double x, double y, double s)
{
    auto* l = new T_Line(x, y, 1, 0, 0, 1.3);
    l->AddPoint(x, y);
    l->AddPoint(x, y + s);
    l->AddPoint(x + s, y + s);
    l->AddPoint(x + s, y);
    l->AddPoint(x, y);
    return l;
}

// n x n parcels of 20 m, each drawn as its own closed line (shared sides
// drawn twice, as on a real parcel map).
void ParcelMap(int n)
{
    InitGlobalState();
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            MapObjects->Add(Square(5000000 + i * 20.0, 6000000 + j * 20.0, 20));
    UndoList->Clear();
}

void BM_AdjacencyMillionSides(benchmark::State& state)
{
    ParcelMap(500); // 250,000 parcels, 1,000,000 sides
    std::size_t left = 0;
    for (auto _ : state) {
        const std::vector<TSide> sides = SidesOfShownLines();
        left = UnpairedSides(sides, 0.001).size();
        benchmark::DoNotOptimize(left);
    }
    state.counters["unpaired"] = double(left);
    state.counters["target_ms"] = 1000;
    FreeGlobalObjects();
}
BENCHMARK(BM_AdjacencyMillionSides)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CrossingCheckLongLine(benchmark::State& state)
{
    // A staircase of 200,000 vertices that never crosses itself: every
    // pair of sides has to be ruled out.
    std::mt19937 gen(4113);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    T_Line line(0, 0, 1, 0, 0, 1.3);
    for (int i = 0; i < 100000; ++i) {
        line.AddPoint(i * 2.0 + jitter(gen), i * 2.0);
        line.AddPoint(i * 2.0 + jitter(gen), i * 2.0 + 1.5);
    }
    bool crossing = true;
    for (auto _ : state) {
        crossing = HasCrossingSides(line);
        benchmark::DoNotOptimize(crossing);
    }
    state.counters["crossing"] = crossing;
    state.counters["target_ms"] = 200;
}
BENCHMARK(BM_CrossingCheckLongLine)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BuildParcelOnSixtyThousandSides(benchmark::State& state)
{
    ParcelMap(122); // 14,884 parcels, 59,536 sides
    int vertices = 0;
    for (auto _ : state) {
        std::unique_ptr<T_Line> l(BuildBoundaryAroundPoint(5000000 + 61 * 20 + 7, 6000000 + 61 * 20 + 11, 0.001));
        vertices = l ? l->Count() : 0;
    }
    state.counters["vertices"] = vertices;
    state.counters["target_ms"] = 50;
    FreeGlobalObjects();
}
BENCHMARK(BM_BuildParcelOnSixtyThousandSides)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
