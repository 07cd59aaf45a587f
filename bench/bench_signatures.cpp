// Redrawing a map of K-1 signature lines on a 1920 x 1080 canvas: 50,000
// lines of 6 vertices (segments of about 15 m) of mixed signature codes
// over 4 km x 2.25 km. At 1:5000 shown whole, and at 1:500 zoomed in 20
// times at the centre. One full draw is clearing the canvas and drawing the
// object list.
#include "BenchMain.h"
#include "LineScene.h"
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

TLineScene& TheScene()
{
    static TLineScene scene(Lines, Vertices, 2026, [] {}, [](int i, int& code, double& width) {
        code = Codes[i % int(sizeof Codes / sizeof Codes[0])];
        width = 0;
    });
    return scene;
}

void BM_SignaturesAt5000ZoomAll(benchmark::State& state)
{
    TheScene().DrawRepeatedly(state, 5000);
}
BENCHMARK(BM_SignaturesAt5000ZoomAll)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_SignaturesAt500Zoomed20x(benchmark::State& state)
{
    TheScene().DrawRepeatedly(state, 500, 20);
}
BENCHMARK(BM_SignaturesAt500Zoomed20x)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
