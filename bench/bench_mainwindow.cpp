// The main window's full redraw (TMainForm::ValidateObjects) on a 1600 x 1200
// drawing surface, for synthetic maps of 100,000 and 1,000,000 lines spread
// over a square: the whole map in view, zoomed in to a window of 1 % of the
// map's side, and to one of 1 % of its area (a tenth of its side).
#include "document/Globals.h"
#include "document/Tline.h"
#include "document/Tltlist.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "ui/Main.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <random>

namespace {

constexpr double kX0 = 5790000, kY0 = 7500000;

// Side of the square holding n lines: about 400 lines a hectare, as in a
// dense built-up area.
double Side(int n)
{
    return std::sqrt(n / 400.0) * 100;
}

// Parcel-like closed lines and polylines of 3 to 6 vertices on five layers,
// one of them dashed. As in maps read from exchange files, the objects of a
// layer come in runs (of 5,000 here), each in its layer's colour.
void FillMap(int n)
{
    std::mt19937 rnd(12345);
    std::uniform_real_distribution<double> pos(0, Side(n));
    std::uniform_real_distribution<double> step(-12, 12);
    std::uniform_int_distribution<int> vertices(3, 6);
    UndoList->UndoOff();
    for (int i = 0; i < n; ++i) {
        const double x = kX0 + pos(rnd), y = kY0 + pos(rnd);
        const int layer = (i / 5000) % 5;
        auto* line = new T_Line(x, y, unsigned(1 + layer), PaletteColors[std::size_t(layer)], layer == 4 ? 1 : 0, 1.3);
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
    int objects = 0;

    void Make(int n)
    {
        if (objects == n && form)
            return;
        form.reset();
        InitGlobalState();
        LineTypes->Add(new T_Line_Type(0, QStringLiteral("Linia ciągła"), QString()));
        LineTypes->Add(new T_Line_Type(1, QStringLiteral("Linia przerywana"), QStringLiteral("20 -10")));
        form = std::make_unique<TMainForm>();
        form->Paper->NewBitmap(1600, 1200);
        MapViewport->Canvas = &form->Paper->Canvas;
        MapViewport->Resize();
        FillMap(n);
        objects = n;
    }
};

Fixture& Shared()
{
    static Fixture f;
    return f;
}

// Fraction: the window's side over the map's side (0: the whole map).
void Redraw(benchmark::State& state, double fraction)
{
    const int n = int(state.range(0));
    Fixture& f = Shared();
    f.Make(n);
    MapViewport->SetAllObjects(false);
    if (fraction > 0) {
        const double s = Side(n);
        const double lo = 0.5 - fraction / 2, hi = 0.5 + fraction / 2;
        MapViewport->SetNewWindow(kX0 + lo * s, kY0 + lo * s, kX0 + hi * s, kY0 + hi * s);
    }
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Shared().form.reset();
    FreeGlobalObjects();
    benchmark::Shutdown();
    return 0;
}
