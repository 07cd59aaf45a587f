// The searches of the mouse tools on a synthetic map of 100,000 lines (as
// in bench_mainwindow): the hover search of the line pick (also the first
// one after a full redraw in which a line moved), the hit
// test of a press of the pointer tool, and a rubber-rectangle selection of
// a quarter of the view with the drawing of what it selects. The view shows
// a window of 1 % of the map's area, as when working on a map.
#include "MapWindowBench.h"
#include "document/objects/Tnode.h"
#include "ui/picking/ObjectIndex.h"
#include "ui/tools/Pointer.h"
#include "ui/picking/PickServices.h"
#include "ui/WindowHelpers.h"

namespace {

using namespace mapbench;

constexpr int kObjects = 100000;
double toolTime = 1000;

// The lines at a window of 1 % of the map's area, drawn once.
WindowFixture& Ready()
{
    WindowFixture& f = Shared();
    if (!f.form) {
        f.Make("tools", [] { FillLines(kObjects, false); });
        const double s = Side(kObjects);
        MapViewport->SetNewWindow(kX0 + 0.45 * s, kY0 + 0.45 * s, kX0 + 0.55 * s, kY0 + 0.55 * s);
        f.form->ValidateObjects();
        ToolClock() = [] { return toolTime; };
    }
    return f;
}

void BM_LinePickHover(benchmark::State& state)
{
    Ready();
    StartPickLine([](T_Line&, int, int) {});
    const TToolRoutines& r = ToolRoutines()[tmPickLine];
    int i = 0;
    for (auto _ : state) {
        toolTime += 1; // past the hover throttle
        const QPoint p = Pixel(i++);
        r.MouseMove(p.x(), p.y(), TShiftState{});
    }
    SelectArrowTool();
}

// The first hover after a full redraw (not timed) in which a line moved:
// the index reads that line again, nothing more.
void BM_LinePickHoverAfterRedraw(benchmark::State& state)
{
    Ready();
    StartPickLine([](T_Line&, int, int) {});
    const TToolRoutines& r = ToolRoutines()[tmPickLine];
    int i = 0;
    for (auto _ : state) {
        MoveOneAndRedraw(state, i);
        toolTime += 1;
        const QPoint p = Pixel(i++);
        r.MouseMove(p.x(), p.y(), TShiftState{});
    }
    SelectArrowTool();
}

void BM_PointerPressHitTest(benchmark::State& state)
{
    Ready();
    int i = 0, hits = 0;
    for (auto _ : state) {
        const QPoint p = Pixel(i++);
        hits += FindClickedObject(p.x(), p.y()) >= 0;
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hit"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}

void BM_RectangleSelection(benchmark::State& state)
{
    WindowFixture& f = Ready();
    T_Viewport& v = *MapViewport;
    // A quarter of the view.
    const double x0 = v.minx + (v.maxx - v.minx) * 0.25, x1 = v.minx + (v.maxx - v.minx) * 0.75;
    const double y0 = v.miny + (v.maxy - v.miny) * 0.25, y1 = v.miny + (v.maxy - v.miny) * 0.75;
    long selected = 0;
    for (auto _ : state) {
        SelectObjectsInRect(x0, y0, x1, y1);
        state.PauseTiming();
        for (T_Node* n : *MapObjects) {
            selected += n->Selected;
            n->Selected = false;
        }
        f.form->SthSelected(false);
        state.ResumeTiming();
    }
    state.counters["selected"] = benchmark::Counter(double(selected), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_LinePickHover)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinePickHoverAfterRedraw)->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointerPressHitTest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RectangleSelection)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv, [] { ToolClock() = nullptr; });
}
