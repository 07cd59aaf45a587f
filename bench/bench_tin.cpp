// The terrain model: the build itself (random points), contour lines at
// 1 m over a model of 100,000 points, the mesh of 200,000 triangles drawn
// at 1920 x 1080, and the three-dimensional picture of 200,000 triangles at
// 1000 x 800.
#include "BenchMain.h"
#include "document/Globals.h"
#include "document/objects/Tline.h"
#include "document/render/Canvas.h"
#include "document/render/View.h"
#include "geodesy/tin/Contours.h"
#include "geodesy/tin/TerrainMap.h"
#include "geodesy/tin/Trian.h"
#include "geodesy/tin/View3D.h"

#include <QImage>

#include <cmath>
#include <random>

namespace {

std::vector<TTrianPoint> Terrain(int n)
{
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> u(0, 1000);
    std::vector<TTrianPoint> pts;
    pts.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const double x = 5800000 + u(gen), y = 7400000 + u(gen);
        pts.push_back({x, y, 150 + 20 * std::sin((x - 5800000) / 97) * std::cos((y - 7400000) / 131)});
    }
    return pts;
}

// The model of n points, built once per size.
TTriangulation& Model(int n)
{
    static int built = -1;
    static TTriangulation model;
    if (built != n) {
        model.Clear();
        model.Punkty = Terrain(n);
        model.Make();
        built = n;
    }
    return model;
}

void BM_Triangulate(benchmark::State& state)
{
    const auto pts = Terrain(int(state.range(0)));
    for (auto _ : state) {
        std::vector<TTriangle> tr;
        TTriangulation::Make2(pts, tr);
        benchmark::DoNotOptimize(tr.data());
    }
}
BENCHMARK(BM_Triangulate)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Contours1m100k(benchmark::State& state)
{
    static bool init = (InitGlobalState(), true);
    (void)init;
    TTriangulation& m = Model(100000);
    size_t lines = 0;
    for (auto _ : state) {
        std::vector<T_Line*> out;
        GenerateContours(m, false, false, false, 1, out);
        lines = out.size();
        for (T_Line* l : out)
            delete l;
    }
    state.counters["lines"] = double(lines);
    state.counters["target_ms"] = 2000;
}
BENCHMARK(BM_Contours1m100k)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_MeshRedraw200k(benchmark::State& state)
{
    static bool init = (InitGlobalState(), true);
    (void)init;
    InitTriangulation();
    *Triangulation = Model(100000);
    QImage image(1920, 1080, QImage::Format_RGB32);
    TCanvas canvas(&image);
    T_Viewport& v = *MapViewport;
    v.Canvas = &canvas;
    v.SetWindow(5800000, 7400000, 1);
    v.Resize();
    v.SetNewWindow(5800000, 7400000, 5801000, 7401000);
    for (auto _ : state) {
        DrawTriangulation(false);
        benchmark::DoNotOptimize(image.constBits());
    }
    v.Canvas = nullptr;
    state.counters["triangles"] = double(Triangulation->Trojkaty.size());
    state.counters["target_ms"] = 150;
    FreeTriangulation();
}
BENCHMARK(BM_MeshRedraw200k)->Unit(benchmark::kMillisecond);

void BM_Redraw3D200k(benchmark::State& state)
{
    TTriangulation m = Model(100000);
    QImage image(1000, 800, QImage::Format_RGB32);
    TView3DAngles a;
    for (auto _ : state) {
        Render3D(image, m, a.alfa_horiz, a.alfa_vert, 10, 500);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["triangles"] = double(m.Trojkaty.size());
    state.counters["target_ms"] = 300;
}
BENCHMARK(BM_Redraw3D200k)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
