// The main window's full redraw (TMainForm::ValidateObjects) on a 1600 x 1200
// drawing surface, for synthetic maps of 100,000 and 1,000,000 lines spread
// over a square: the whole map in view, zoomed in to a window of 1 % of the
// map's side, and to one of 1 % of its area (a tenth of its side).
#include "MapWindowBench.h"

namespace {

using namespace mapbench;

// Fraction: the window's side over the map's side (0: the whole map).
void Redraw(benchmark::State& state, double fraction)
{
    const int n = int(state.range(0));
    WindowFixture& f = Shared();
    f.Make("lines " + std::to_string(n), [n] { FillLines(n, true); });
    WindowFixture::Show(fraction, kX0, kY0, Side(n));
    // The first drawing at a new scale builds the spatial index: untimed,
    // as the redraws measured here come after it.
    f.form->ValidateObjects();
    for (auto _ : state)
        f.form->ValidateObjects();
    state.counters["objects"] = n;
}

void BM_ValidateObjectsZoomAll(benchmark::State& state)
{
    Redraw(state, 0);
}

void BM_ValidateObjectsZoomedSide1Percent(benchmark::State& state)
{
    Redraw(state, 0.01);
}

void BM_ValidateObjectsZoomedArea1Percent(benchmark::State& state)
{
    Redraw(state, 0.1);
}

BENCHMARK(BM_ValidateObjectsZoomAll)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidateObjectsZoomedSide1Percent)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidateObjectsZoomedArea1Percent)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv);
}
