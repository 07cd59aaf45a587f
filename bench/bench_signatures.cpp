// Redrawing a map of K-1 signature lines on a 1920 x 1080 canvas: 50,000
// lines of 6 vertices (segments of about 15 m) of mixed signature codes
// over 4 km x 2.25 km. At 1:5000 shown whole, and at 1:500 zoomed in 20
// times at the centre. One full draw is clearing the canvas and drawing the
// object list.
#include "BenchMain.h"
#include "document/Globals.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "document/render/Canvas.h"
#include "document/render/View.h"

#include <QGuiApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

namespace {

constexpr int Lines = 50000;
constexpr int Vertices = 6;
// Signatures of every kind: double lines, circles, ticks, teeth, tracks,
// zigzags, arrows, semicircle rows and the shifted drawings.
const int Codes[] = {425, 850, 952, 901, 6251, 6253, 428, 6257, 7955, 956, 3100, 5155, 2005,
                     903, 1008, 354, 2205, 6250, 3037, 6255, 9013, 2001, 3067, 7601};

struct Scene {
    QImage image{1920, 1080, QImage::Format_RGB32};
    std::unique_ptr<TCanvas> canvas;

    Scene()
    {
        InitGlobalState();
        canvas = std::make_unique<TCanvas>(&image);
        MapViewport->Canvas = canvas.get();
        MapViewport->Resize();
        std::mt19937 gen(2026);
        std::uniform_real_distribution<double> north(0, 2250), east(0, 4000), turn(-1.2, 1.2), length(8, 22);
        std::uniform_real_distribution<double> heading(0, 6.283185307179586);
        UndoList->UndoOff();
        const int kinds = int(sizeof Codes / sizeof Codes[0]);
        for (int i = 0; i < Lines; ++i) {
            double x = north(gen), y = east(gen), a = heading(gen);
            auto* line = new T_Line(x, y, 0, clBlack, Codes[i % kinds], 0);
            for (int k = 0; k < Vertices; ++k) {
                line->AddPoint(x, y);
                const double l = length(gen);
                x += l * std::cos(a);
                y += l * std::sin(a);
                a += turn(gen);
            }
            MapObjects->Add(line);
        }
        UndoList->UndoOn();
    }
    ~Scene()
    {
        MapViewport->Canvas = nullptr;
        canvas.reset();
        FreeGlobalObjects();
    }
    void Draw()
    {
        MapViewport->Clear();
        MapObjects->DrawObjects(*MapViewport, false);
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BM_SignaturesAt5000ZoomAll(benchmark::State& state)
{
    Scene& s = TheScene();
    MapViewport->Scale = 5000;
    MapViewport->SetAllObjects(false);
    for (auto _ : state)
        s.Draw();
    state.counters["zoom"] = MapViewport->EnlargeFactor;
}
BENCHMARK(BM_SignaturesAt5000ZoomAll)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_SignaturesAt500Zoomed20x(benchmark::State& state)
{
    Scene& s = TheScene();
    MapViewport->Scale = 500;
    MapViewport->SetAllObjects(false);
    MapViewport->Zoom(1.0 / 20);
    for (auto _ : state)
        s.Draw();
    state.counters["zoom"] = MapViewport->EnlargeFactor;
}
BENCHMARK(BM_SignaturesAt500Zoomed20x)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
