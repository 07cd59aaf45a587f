// Drawing a dense map of dashed lines on a 1920 x 1080 canvas: 100,000
// lines of 10 vertices (segments of about 15 m, like building and parcel
// outlines) over 4 km x 2.25 km at 1:500, with dash patterns of the K-1
// line table, shown whole (zoom all) and zoomed in 20 times at the centre.
// One full draw is clearing the canvas and drawing the object list. The
// third figure draws the same map at 1:5000, where the dashes of the
// zoom-all view are several pixels long.
#include "BenchMain.h"
#include "document/Globals.h"
#include "document/objects/Tline.h"
#include "document/Tltlist.h"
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

constexpr int Lines = 100000;
constexpr int Vertices = 10;

struct Scene {
    QImage image{1920, 1080, QImage::Format_RGB32};
    std::unique_ptr<TCanvas> canvas;

    Scene()
    {
        InitGlobalState();
        canvas = std::make_unique<TCanvas>(&image);
        MapViewport->Canvas = canvas.get();
        MapViewport->Scale = 500;
        MapViewport->Resize();
        // Patterns as in the K-1 table: dashed, short dashed, dash-dot,
        // boundary and building lines.
        const struct {
            int code;
            const char* desc;
        } types[] = {{1, "20 -10"}, {2, "10 -5"}, {6, "25 -5 3 -5"}, {106, "10 -10"}, {201, "20 -10"}};
        for (const auto& t : types)
            LineTypes->Add(new T_Line_Type(t.code, QString(), QString::fromLatin1(t.desc)));

        std::mt19937 gen(2024);
        std::uniform_real_distribution<double> north(0, 2250), east(0, 4000), turn(-1.2, 1.2), length(8, 22);
        std::uniform_real_distribution<double> heading(0, 6.283185307179586);
        UndoList->UndoOff();
        for (int i = 0; i < Lines; ++i) {
            double x = north(gen), y = east(gen), a = heading(gen);
            auto* line = new T_Line(x, y, 0, clBlack, types[i % 5].code, LineWidths[i % 3]);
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
        MapViewport->SetAllObjects(false);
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

void BM_DrawZoomAll(benchmark::State& state)
{
    Scene& s = TheScene();
    MapViewport->SetAllObjects(false);
    for (auto _ : state)
        s.Draw();
    state.counters["zoom"] = MapViewport->EnlargeFactor;
}
BENCHMARK(BM_DrawZoomAll)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_DrawZoomed20x(benchmark::State& state)
{
    Scene& s = TheScene();
    MapViewport->SetAllObjects(false);
    MapViewport->Zoom(1.0 / 20);
    for (auto _ : state)
        s.Draw();
    state.counters["zoom"] = MapViewport->EnlargeFactor;
}
BENCHMARK(BM_DrawZoomed20x)->Unit(benchmark::kMillisecond)->MinTime(2);

// The same map at 1:5000, where a dash repetition of the zoom-all view is
// several pixels long, so every segment is cut into real dashes.
void BM_DrawZoomAllAt5000(benchmark::State& state)
{
    Scene& s = TheScene();
    MapViewport->Scale = 5000;
    MapViewport->SetAllObjects(false);
    for (auto _ : state)
        s.Draw();
    state.counters["zoom"] = MapViewport->EnlargeFactor;
    MapViewport->Scale = 500;
}
BENCHMARK(BM_DrawZoomAllAt5000)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
