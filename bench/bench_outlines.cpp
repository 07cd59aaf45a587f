// Outline operations on whole maps: the common parts of a parcel layer
// (10,000 parcels) with a land-use layer (1,000 outlines), and the squaring
// of one long building outline.
#include "document/Globals.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "geodesy/outlines/LayerIntersection.h"
#include "geodesy/outlines/SquareLine.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <random>

namespace {

// Builds synthetic outlines and times two geometry operations on them. SetupLayers fills the
// global map once with closed rectangles, parcels on layer 1 and land use on layer 2, and
// BM_IntersectLayers undoes its result after each round so that the next one meets the same map.
// BM_SquareLine leaves that map alone and works on copies of its own staircase line.
T_Line* Rectangle(double x, double y, double w, double h, unsigned layer)
{
    auto* l = new T_Line(x, y, layer, 0, 0, 1.3);
    l->AddPoint(x, y);
    l->AddPoint(x, y + h);
    l->AddPoint(x + w, y + h);
    l->AddPoint(x + w, y);
    // Repeats the first corner to close the outline, so a rectangle has five points.
    l->AddPoint(x, y);
    return l;
}

void SetupLayers()
{
    static bool done = false;
    // The library may call a benchmark function several times; the flag keeps the layers from
    // being added twice.
    if (done)
        return;
    done = true;
    InitGlobalState();
    // 100 x 100 parcels of 20 m.
    for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 100; ++j)
            MapObjects->Add(Rectangle(5000000 + i * 20.0, 6000000 + j * 20.0, 20, 20, 1));
    // 1,000 land-use outlines, each across a few parcels.
    std::mt19937 gen(1000);
    // An outline starts below 1950.71 and is under 50 m long, so it ends less than 0.71 m past the
    // 2,000 m of parcels.
    std::uniform_real_distribution<double> pos(0, 1950), size(15, 50);
    for (int k = 0; k < 1000; ++k)
        MapObjects->Add(Rectangle(5000000 + pos(gen) + 0.37, 6000000 + pos(gen) + 0.71, size(gen), size(gen), 2));
    // Forgets the adding, so the Undo in BM_IntersectLayers has only the intersection to take
    // back.
    UndoList->Clear();
}

void BM_IntersectLayers(benchmark::State& state)
{
    SetupLayers();
    int added = 0;
    for (auto _ : state) {
        added = IntersectLayers(1, 2, 3);
        state.PauseTiming();
        UndoList->Undo();
        UndoList->Clear();
        state.ResumeTiming();
    }
    state.counters["parts"] = added;
    state.counters["target_ms"] = 1000;
}
BENCHMARK(BM_IntersectLayers)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SquareLine(benchmark::State& state)
{
    // A 2,000-vertex staircase outline, every corner a little off.
    std::mt19937 gen(115);
    std::uniform_real_distribution<double> jitter(-0.03, 0.03);
    T_Line proto(0, 0, 1, 0, 0, 1.3);
    // Each round adds two corners, for i = 1 near (2, 2) and (2, 4). With the two corners below
    // that makes 2,000; the closing point is the one the vertices counter subtracts.
    for (int i = 0; i < 999; ++i) {
        proto.AddPoint(i * 2.0 + jitter(gen), i * 2.0 + jitter(gen));
        proto.AddPoint(i * 2.0 + jitter(gen), i * 2.0 + 2 + jitter(gen));
    }
    proto.AddPoint(1998, -3);
    proto.AddPoint(-1, -3);
    proto.AddPoint(proto.GetPoint(0).X, proto.GetPoint(0).Y);
    for (auto _ : state) {
        state.PauseTiming();
        // Each round squares a fresh copy, since a squared line would leave less to do. The
        // copying is untimed, but the copy is freed inside the timed part.
        std::unique_ptr<T_Line> line(static_cast<T_Line*>(proto.Duplicate()));
        state.ResumeTiming();
        if (!SquareLine(*line, 0.17, 0.2))
            state.SkipWithError("nothing squared");
    }
    state.counters["vertices"] = proto.Count() - 1;
    state.counters["target_ms"] = 5;
}
BENCHMARK(BM_SquareLine)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
