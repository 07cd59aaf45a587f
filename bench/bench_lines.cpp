// Drawing a dense map of dashed lines on a 1920 x 1080 canvas: 100,000
// lines of 10 vertices (segments of about 15 m, like building and parcel
// outlines) over 4 km x 2.25 km at 1:500, with dash patterns of the K-1
// line table, shown whole (zoom all) and zoomed in 20 times at the centre.
// One full draw is clearing the canvas and drawing the object list. The
// third figure draws the same map at 1:5000, where the dashes of the
// zoom-all view are several pixels long.
#include "BenchMain.h"
#include "LineScene.h"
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
const struct {
    int code;
    const char* desc;
} Types[] = {{1, "20 -10"}, {2, "10 -5"}, {6, "25 -5 3 -5"}, {106, "10 -10"}, {201, "20 -10"}};

TLineScene& TheScene()
{
    static TLineScene scene(
        Lines, Vertices, 2024,
        [] {
            MapViewport->Scale = 500;
            // Patterns as in the K-1 table: dashed, short dashed, dash-dot,
            // boundary and building lines.
            for (const auto& t : Types)
                LineTypes->Add(new T_Line_Type(t.code, QString(), QString::fromLatin1(t.desc)));
        },
        [](int i, int& code, double& width) {
            code = Types[i % 5].code;
            width = LineWidths[i % 3];
        });
    return scene;
}

void BM_DrawZoomAll(benchmark::State& state)
{
    TheScene().DrawRepeatedly(state, 500);
}
BENCHMARK(BM_DrawZoomAll)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_DrawZoomed20x(benchmark::State& state)
{
    TheScene().DrawRepeatedly(state, 500, 20);
}
BENCHMARK(BM_DrawZoomed20x)->Unit(benchmark::kMillisecond)->MinTime(2);

// The same map at 1:5000, where a dash repetition of the zoom-all view is
// several pixels long, so every segment is cut into real dashes.
void BM_DrawZoomAllAt5000(benchmark::State& state)
{
    TheScene().DrawRepeatedly(state, 5000);
    MapViewport->Scale = 500;
}
BENCHMARK(BM_DrawZoomAllAt5000)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
