// Drawing and picking on mixed maps like a surveyor's. The map of this
// file: parcels, filled and hatched buildings, texts with Polish letters
// (some justified, some turned), numbered free points with heights, and
// symbols, on ten layers, at about 400 objects a hectare. The map of
// `tvdtool gen` (lines, polygons, filled and hatched ones, texts, memos,
// free points and K-1 symbols on ten layers over 3 km by 3 km; the symbol
// catalogue is not loaded, so symbols cost their lookup only). The main
// window's full redraw on a 1600 x 1200 surface of a window of 1 % of the
// map's area and of the whole map, and the first click hit test after a
// redraw in which an object moved.
#include "MapWindowBench.h"
#include "document/objects/TBlocks.h"
#include "document/objects/Tfreept.h"
#include "document/Tlayer.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"
#include "document/render/Hersh.h"
#include "support/SyntheticMap.h"
#include "ui/tools/Pointer.h"

namespace {

using namespace mapbench;

// The square of the map of `tvdtool gen`.
constexpr double kGenX0 = 5600000, kGenY0 = 7400000, kGenSide = 3000;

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

// Free points show their numbers, heights and circles.
void LabelledFreePoints()
{
    LoadVectFont();
    Cfg.FreeNumber = true;
    Cfg.FreeH = true;
    Cfg.FreeCircle = true;
}

void MakeMixed(int n)
{
    Shared().Make("mixed " + std::to_string(n), [n] {
        LabelledFreePoints();
        FillMixedMap(n);
    });
}

void MakeGen(int n)
{
    Shared().Make("gen " + std::to_string(n), [n] {
        LabelledFreePoints();
        GenerateMixedMap(n);
        MapViewport->Resize();
    });
}

// Fraction: the window's side over the map's side (0: the whole map).
void Redraw(benchmark::State& state, bool gen, double fraction)
{
    const int n = int(state.range(0));
    if (gen) {
        MakeGen(n);
        WindowFixture::Show(fraction, kGenX0, kGenY0, kGenSide);
    } else {
        MakeMixed(n);
        WindowFixture::Show(fraction, kX0, kY0, Side(n));
    }
    TMainForm& form = *Shared().form;
    form.ValidateObjects();
    for (auto _ : state)
        form.ValidateObjects();
    state.counters["objects"] = double(n);
}

void BM_MixedMapZoomAll(benchmark::State& state)
{
    Redraw(state, false, 0);
}

void BM_MixedMapArea1Percent(benchmark::State& state)
{
    Redraw(state, false, 0.1);
}

void BM_GenMapZoomAll(benchmark::State& state)
{
    Redraw(state, true, 0);
    state.counters["target_ms"] = 1000;
}

void BM_GenMapArea1Percent(benchmark::State& state)
{
    Redraw(state, true, 0.1);
    state.counters["target_ms"] = 30;
}

// The same window drawn afresh each time, with nothing the canvas keeps of
// earlier drawings (shaped texts, text pixels): what the first drawing at a
// new zoom costs, and the first drawing of the whole map (a map's open)
// beside its redraw. No target of their own.
void DrawCold(benchmark::State& state, double fraction)
{
    const int n = int(state.range(0));
    MakeGen(n);
    WindowFixture::Show(fraction, kGenX0, kGenY0, kGenSide);
    TMainForm& form = *Shared().form;
    form.ValidateObjects();
    for (auto _ : state) {
        form.Paper->Canvas.KeepShapedText(true);
        form.ValidateObjects();
    }
    state.counters["objects"] = double(n);
}

void BM_GenMapArea1PercentCold(benchmark::State& state)
{
    DrawCold(state, 0.1);
}

void BM_GenMapZoomAllCold(benchmark::State& state)
{
    DrawCold(state, 0);
}

// The first click after a redraw (not timed) in which one object moved.
void BM_MixedMapFirstHitAfterRedraw(benchmark::State& state)
{
    MakeMixed(int(state.range(0)));
    WindowFixture::Show(0.1, kX0, kY0, Side(int(state.range(0))));
    int i = 0, hits = 0;
    for (auto _ : state) {
        MoveOneAndRedraw(state, i * 7919);
        const QPoint p = Pixel(i++);
        hits += FindClickedObject(p.x(), p.y()) >= 0;
    }
    state.counters["hit"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
    state.counters["target_ms"] = 2;
}

BENCHMARK(BM_MixedMapArea1Percent)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedMapZoomAll)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedMapFirstHitAfterRedraw)->Arg(100000)->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenMapArea1Percent)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenMapArea1PercentCold)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenMapZoomAll)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenMapZoomAllCold)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv);
}
