// Drawing and picking on a mixed map like a surveyor's: parcels, filled and
// hatched buildings, texts with Polish letters (some justified, some turned),
// numbered free points with heights, and symbols, on ten layers, at about
// 400 objects a hectare. The main window's full redraw on a 1600 x 1200
// surface of a window of 1 % of the map's area and of the whole map, and
// the first click hit test after a redraw in which an object moved.
#include "document/Globals.h"
#include "document/TBlocks.h"
#include "document/Tfreept.h"
#include "document/Tlayer.h"
#include "document/Tline.h"
#include "document/Tltlist.h"
#include "document/Tobjlist.h"
#include "document/Tsymbol.h"
#include "document/Ttext.h"
#include "document/Tundo.h"
#include "document/render/Hersh.h"
#include "document/render/View.h"
#include "ui/Main.h"
#include "ui/Pointer.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <random>

namespace {

constexpr double kX0 = 5790000, kY0 = 7500000;

double Side(int n)
{
    return std::sqrt(n / 400.0) * 100;
}

const QString kWords[] = {
    QStringLiteral("ul. Źródlana"), QStringLiteral("Łąka"),    QStringLiteral("dz. 124/7"), QStringLiteral("bud. mieszk."),
    QStringLiteral("Ś"),            QStringLiteral("żwirownia"), QStringLiteral("123.45"),    QStringLiteral("ogród"),
};

void FillMixedMap(int n)
{
    std::mt19937 rnd(4242);
    const double side = Side(n);
    std::uniform_real_distribution<double> pos(0, side);
    std::uniform_real_distribution<double> step(-12, 12);
    std::uniform_int_distribution<int> pick(0, 999);
    for (unsigned l = 1; l <= 10; ++l)
        MapLayers->Add(new T_Layer(l, QStringLiteral("warstwa %1").arg(l), PaletteColors[l % PaletteCount], 0, 1.3, 0, false));
    auto* tick = new T_Line(0, 0, 0, clBlack, 0, 1.3);
    tick->AddPoint(-0.5, -0.5);
    tick->AddPoint(0.5, 0.5);
    tick->AddPoint(0.5, -0.5);
    MapBlocks->Add(new T_Block(QStringLiteral("drzewo"), 0, 0, {tick}));
    TFont screen;
    screen.Name = QStringLiteral("DejaVu Sans");
    TFont vector;
    vector.Name = QStringLiteral("#Wektorowy");
    UndoList->UndoOff();
    for (int i = 0; i < n; ++i) {
        const double x = kX0 + pos(rnd), y = kY0 + pos(rnd);
        const unsigned layer = unsigned(1 + (i / 5000) % 10);
        const TColor color = PaletteColors[layer % PaletteCount];
        const int kind = pick(rnd);
        T_Node* node = nullptr;
        if (kind < 400 || kind >= 900) {
            // Parcels and, beyond 900, buildings, half of them filled.
            auto* line = new T_Line(0, 0, layer, color, layer == 4 ? 1 : 0, kind < 400 ? 1.3 : 2.5);
            double px = x, py = y;
            const int k = 3 + pick(rnd) % 4;
            for (int v = 0; v < k; ++v) {
                line->AddPoint(px, py);
                px += step(rnd);
                py += step(rnd);
            }
            if (kind >= 900 || i % 2 == 0)
                line->AddPoint(x, y);
            if (kind >= 900) {
                line->BrushStyle = kind % 2 ? lfSolid : lfBDiagonal;
                line->BrushColor = PaletteColors[(layer + 3) % PaletteCount];
            }
            line->SetExtends();
            node = line;
        } else if (kind < 600) {
            TFont f = kind % 3 ? screen : vector;
            f.Size = 6 + kind % 14;
            auto* t = new T_Text(x, y, kind % 5 == 0 ? double(kind % 360) : 0, HideBackgroundOff, f,
                                 kWords[std::size_t(kind) % 8], layer, color);
            t->HorizJust = std::int8_t(kind % 3);
            node = t;
        } else if (kind < 800) {
            node = new T_Free_Point(QString::number(10000 + i), x, y, kind % 2 ? 123.45 + kind / 100.0 : 0, QString(),
                                    layer, color);
        } else {
            node = new T_Symbol(QString(), x, y, 0, 0, QStringLiteral("drzewo"), layer, color);
        }
        MapObjects->Add(node);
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
        LoadVectFont();
        Cfg.FreeNumber = true;
        Cfg.FreeH = true;
        Cfg.FreeCircle = true;
        form = std::make_unique<TMainForm>();
        form->Paper->NewBitmap(1600, 1200);
        MapViewport->Canvas = &form->Paper->Canvas;
        MapViewport->Resize();
        FillMixedMap(n);
        objects = n;
    }

    // Fraction: the window's side over the map's side (0: the whole map).
    void Show(double fraction)
    {
        MapViewport->SetAllObjects(false);
        if (fraction > 0) {
            const double s = Side(objects);
            const double lo = 0.5 - fraction / 2, hi = 0.5 + fraction / 2;
            MapViewport->SetNewWindow(kX0 + lo * s, kY0 + lo * s, kX0 + hi * s, kY0 + hi * s);
        }
    }
};

Fixture& Shared()
{
    static Fixture f;
    return f;
}

void Redraw(benchmark::State& state, double fraction)
{
    Fixture& f = Shared();
    f.Make(int(state.range(0)));
    f.Show(fraction);
    f.form->ValidateObjects();
    for (auto _ : state)
        f.form->ValidateObjects();
    state.counters["objects"] = double(f.objects);
}

void BM_MixedMapZoomAll(benchmark::State& state)
{
    Redraw(state, 0);
}

void BM_MixedMapArea1Percent(benchmark::State& state)
{
    Redraw(state, 0.1);
}

// The first click after a redraw (not timed) in which one object moved.
void BM_MixedMapFirstHitAfterRedraw(benchmark::State& state)
{
    Fixture& f = Shared();
    f.Make(int(state.range(0)));
    f.Show(0.1);
    int i = 0, hits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        T_Node* moved = MapObjects->GetItems((i * 7919) % MapObjects->Count());
        T_Object_List::Reshaped(*moved);
        moved->X += (i % 2) ? 0.5 : -0.5;
        if (auto* line = dynamic_cast<T_Line*>(moved))
            line->SetExtends();
        f.form->ValidateObjects();
        state.ResumeTiming();
        hits += FindClickedObject(37 + (i * 211) % 1500, 29 + (i * 157) % 1100) >= 0;
        ++i;
    }
    state.counters["hit"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_MixedMapArea1Percent)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedMapZoomAll)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedMapFirstHitAfterRedraw)->Arg(100000)->Iterations(60)->Unit(benchmark::kMillisecond);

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
