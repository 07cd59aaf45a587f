// The searches of the mouse tools on a synthetic map of 100,000 lines (as
// in bench_mainwindow): the hover search of the line pick (also the first
// one after a full redraw in which a line moved), the hit
// test of a press of the pointer tool, and a rubber-rectangle selection of
// a quarter of the view with the drawing of what it selects. The view shows
// a window of 1 % of the map's area, as when working on a map.
#include "document/Globals.h"
#include "document/Tline.h"
#include "document/Tltlist.h"
#include "document/Tnode.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "ui/Main.h"
#include "ui/ObjectIndex.h"
#include "ui/Pointer.h"
#include "ui/Tools.h"
#include "ui/WindowHelpers.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <random>

namespace {

constexpr double kX0 = 5790000, kY0 = 7500000;
constexpr int kObjects = 100000;

double Side(int n)
{
    return std::sqrt(n / 400.0) * 100;
}

void FillMap(int n)
{
    std::mt19937 rnd(12345);
    std::uniform_real_distribution<double> pos(0, Side(n));
    std::uniform_real_distribution<double> step(-12, 12);
    std::uniform_int_distribution<int> vertices(3, 6);
    UndoList->UndoOff();
    for (int i = 0; i < n; ++i) {
        const double x = kX0 + pos(rnd), y = kY0 + pos(rnd);
        auto* line = new T_Line(x, y, 0, clBlack, 0, 1.3);
        double px = x, py = y;
        const int k = vertices(rnd);
        for (int v = 0; v < k; ++v) {
            line->AddPoint(px, py);
            px += step(rnd);
            py += step(rnd);
        }
        if (i % 2 == 0)
            line->AddPoint(x, y);
        line->SetExtends();
        MapObjects->Add(line);
    }
    UndoList->UndoOn();
}

struct Fixture {
    std::unique_ptr<TMainForm> form;
    double clock = 1000;

    Fixture()
    {
        InitGlobalState();
        LineTypes->Add(new T_Line_Type(0, QStringLiteral("Linia ciągła"), QString()));
        form = std::make_unique<TMainForm>();
        form->Paper->NewBitmap(1600, 1200);
        MapViewport->Canvas = &form->Paper->Canvas;
        MapViewport->Resize();
        FillMap(kObjects);
        const double s = Side(kObjects);
        MapViewport->SetNewWindow(kX0 + 0.45 * s, kY0 + 0.45 * s, kX0 + 0.55 * s, kY0 + 0.55 * s);
        form->ValidateObjects();
        ToolClock() = [this] { return clock; };
    }
};

Fixture& Shared()
{
    static Fixture f;
    return f;
}

// Pixels spread over the view.
QPoint Pixel(int i)
{
    return QPoint(37 + (i * 211) % 1500, 29 + (i * 157) % 1100);
}

void BM_LinePickHover(benchmark::State& state)
{
    Fixture& f = Shared();
    StartPickLine([](T_Line&, int, int) {});
    const TToolRoutines& r = ToolRoutines()[tmPickLine];
    int i = 0;
    for (auto _ : state) {
        f.clock += 1; // past the hover throttle
        const QPoint p = Pixel(i++);
        r.MouseMove(p.x(), p.y(), TShiftState{});
    }
    SelectArrowTool();
}

// The first hover after a full redraw (not timed) in which a line moved:
// the index reads that line again, nothing more.
void BM_LinePickHoverAfterRedraw(benchmark::State& state)
{
    Fixture& f = Shared();
    StartPickLine([](T_Line&, int, int) {});
    const TToolRoutines& r = ToolRoutines()[tmPickLine];
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        T_Node* moved = MapObjects->GetItems(i % MapObjects->Count());
        T_Object_List::Reshaped(*moved);
        moved->X += (i % 2) ? 0.5 : -0.5;
        f.form->ValidateObjects();
        state.ResumeTiming();
        f.clock += 1;
        const QPoint p = Pixel(i++);
        r.MouseMove(p.x(), p.y(), TShiftState{});
    }
    SelectArrowTool();
}

void BM_PointerPressHitTest(benchmark::State& state)
{
    Shared();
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
    Fixture& f = Shared();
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    ToolClock() = nullptr;
    Shared().form.reset();
    FreeGlobalObjects();
    benchmark::Shutdown();
    return 0;
}
