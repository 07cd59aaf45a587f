// Redrawing a full-screen map of texts: 50,000 vector-font texts and 20,000
// screen-font texts on a 1920 x 1080 canvas at 1:500, all inside the
// window, 2 to 3 mm high (10 to 16 pixels), a tenth of them turned.
#include "BenchMain.h"
#include "document/Globals.h"
#include "document/Tobjlist.h"
#include "document/objects/Ttext.h"
#include "document/render/Canvas.h"
#include "document/render/Hersh.h"
#include "document/render/View.h"

#include <QGuiApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>

namespace {

// Fills the global map with random texts and redraws it on an off-screen image. The constructor
// returns early when the vector font does not load and leaves canvas null; Ready tells the caller,
// who must ask before calling Redraw, since that uses canvas without a test. The destructor
// handles both outcomes, detaching the canvas from the viewport before freeing it.
struct Map {
    QImage image{1920, 1080, QImage::Format_RGB32};
    std::unique_ptr<TCanvas> canvas;

    Map(int vectorTexts, int screenTexts)
    {
        InitGlobalState();
        if (!LoadVectFont())
            return;
        canvas = std::make_unique<TCanvas>(&image);
        MapViewport->Canvas = canvas.get();
        MapViewport->Scale = 500;
        // Fixes the window whose bounds the two distributions below read, so it has to come first.
        MapViewport->SetWindow(0, 0, 1);
        std::mt19937 rng(1234);
        std::uniform_real_distribution<double> x(MapViewport->minx + 2, MapViewport->maxx - 2);
        // The wider margin at the far end of y leaves room for the length of a text.
        std::uniform_real_distribution<double> y(MapViewport->miny + 2, MapViewport->maxy - 12);
        std::uniform_int_distribution<int> number(1, 9999), size(8, 12), turn(0, 9);
        const QString names[] = {QStringLiteral("ul. Polna"), QString::fromUtf8("Łąkowa"), QStringLiteral("dz. 12/3"),
                                 QString::fromUtf8("bud. mieszk."), QStringLiteral("Ps-IV"), QStringLiteral("m^2")};
        const auto text = [&](int i) {
            // Every third text is a name: i = 0 gives names[0], 3 gives names[1] and 18 starts
            // over; the rest are random numbers. HorizJust is i % 3 as well, so names get 0 and
            // numbers 1 or 2.
            return i % 3 == 0 ? names[std::size_t(i / 3) % std::size(names)] : QString::number(number(rng));
        };
        TFont vector;
        // The two fonts are set apart by name alone, so a changed name can change which kind of
        // text is measured.
        vector.Name = QStringLiteral("#Wektorowy");
        TFont screen;
        screen.Name = QStringLiteral("Arial");
        for (int i = 0; i < vectorTexts; ++i) {
            vector.Size = size(rng);
            auto* t = new T_Text(x(rng), y(rng), turn(rng) == 0 ? 30 : 0, HideBackgroundOff, vector, text(i), 0, 0);
            t->HorizJust = std::int8_t(i % 3);
            MapObjects->Add(t);
        }
        for (int i = 0; i < screenTexts; ++i) {
            screen.Size = size(rng);
            auto* t = new T_Text(x(rng), y(rng), turn(rng) == 0 ? 30 : 0, HideBackgroundOff, screen, text(i), 0, 0);
            t->HorizJust = std::int8_t(i % 3);
            MapObjects->Add(t);
        }
    }
    ~Map()
    {
        if (MapViewport)
            MapViewport->Canvas = nullptr;
        canvas.reset();
        FreeGlobalObjects();
    }
    bool Ready() const { return canvas != nullptr; }
    void Redraw()
    {
        MapViewport->Clear();
        MapObjects->DrawObjects(*MapViewport, false);
        // The picture is complete only when the painter hands it over.
        canvas->SetDevice(nullptr);
        // The canvas goes back on the image, or the next pass would have nothing to paint on.
        canvas->SetDevice(&image);
    }
};

void Redraw(benchmark::State& state, int vectorTexts, int screenTexts)
{
    Map map(vectorTexts, screenTexts);
    // Returning here still runs the destructor of map, which frees the globals.
    if (!map.Ready()) {
        state.SkipWithError("SYMBOLE/standard.shp not found beside the benchmark");
        return;
    }
    for (auto _ : state)
        map.Redraw();
    // Adds a rate in texts per second; one pass of the mixed run counts as 70,000.
    state.SetItemsProcessed(state.iterations() * (vectorTexts + screenTexts));
}

void BM_RedrawVectorAndScreenTexts(benchmark::State& state)
{
    Redraw(state, 50000, 20000);
}
// Measured by wall clock, so time spent waiting or in other threads during a redraw counts too.
BENCHMARK(BM_RedrawVectorAndScreenTexts)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RedrawVectorTexts(benchmark::State& state)
{
    Redraw(state, 50000, 0);
}
BENCHMARK(BM_RedrawVectorTexts)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RedrawScreenTexts(benchmark::State& state)
{
    Redraw(state, 0, 20000);
}
BENCHMARK(BM_RedrawScreenTexts)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
