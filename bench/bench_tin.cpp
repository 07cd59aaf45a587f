// The terrain model: the build itself (random points), the build beside
// qhull's `qdelaunay Qt i` on the same points (a levelling grid of 41 x 41
// and of 200 x 200 points 50 m apart, 100,000 random points; target: no
// slower than qdelaunay, whose time is the benchmark's target_ms), contour
// lines at 1 m over a model of 100,000 points, the mesh of 200,000
// triangles drawn at 1920 x 1080, and the three-dimensional picture of
// 200,000 triangles at 1000 x 800.
#include "BenchMain.h"
#include "document/Globals.h"
#include "document/objects/Tline.h"
#include "document/render/Canvas.h"
#include "document/render/View.h"
#include "geodesy/tin/Contours.h"
#include "geodesy/tin/TerrainMap.h"
#include "geodesy/tin/Trian.h"
#include "geodesy/tin/View3D.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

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

// A levelling grid of side x side points 50 m apart at map coordinates.
std::vector<TTrianPoint> LevellingGrid(int side)
{
    std::vector<TTrianPoint> pts;
    pts.reserve(size_t(side) * size_t(side));
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            pts.push_back({5800000 + 50.0 * i, 7500000 + 50.0 * j, 120 + 0.01 * i * j});
    return pts;
}

// qdelaunay's best time of three whole runs on the points, in milliseconds
// (negative when it is not installed or fails). It is given the points
// relative to the first one: lifted to the paraboloid at map coordinates its
// own arithmetic loses the digits that decide near-cocircular quadruples.
double QdelaunayMs(const std::vector<TTrianPoint>& pts)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("qdelaunay"));
    QTemporaryDir dir;
    if (program.isEmpty() || !dir.isValid() || pts.empty())
        return -1;
    QByteArray input = "2\n" + QByteArray::number(qsizetype(pts.size())) + "\n";
    char buf[64];
    for (const TTrianPoint& p : pts) {
        const int n = std::snprintf(buf, sizeof buf, "%.3f %.3f\n", p.x - pts[0].x, p.y - pts[0].y);
        input.append(buf, n);
    }
    const QString in = dir.filePath(QStringLiteral("points.q")), out = dir.filePath(QStringLiteral("triangles"));
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly) || f.write(input) != input.size())
        return -1;
    f.close();
    double best = -1;
    for (int run = 0; run < 3; ++run) {
        QProcess q;
        q.setStandardInputFile(in);
        q.setStandardOutputFile(out);
        QElapsedTimer timer;
        timer.start();
        q.start(program, {QStringLiteral("Qt"), QStringLiteral("i")});
        if (!q.waitForFinished(-1) || q.exitStatus() != QProcess::NormalExit || q.exitCode() != 0)
            return -1;
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

// 0: grid 41 x 41, 1: grid 200 x 200, 2: 100,000 random points.
void BM_TriangulateAgainstQdelaunay(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const auto pts = kind == 0 ? LevellingGrid(41) : kind == 1 ? LevellingGrid(200) : Terrain(100000);
    const char* label = kind == 0 ? "levelling grid 41 x 41" : kind == 1 ? "levelling grid 200 x 200" : "100000 random points";
    const double qhullMs = QdelaunayMs(pts);
    double bestMs = -1;
    size_t triangles = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        std::vector<TTriangle> tr;
        TTriangulation::Make2(pts, tr);
        benchmark::DoNotOptimize(tr.data());
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        bestMs = bestMs < 0 ? ms : std::min(bestMs, ms);
        triangles = tr.size();
    }
    state.counters["triangles"] = double(triangles);
    if (qhullMs > 0) {
        state.counters["qdelaunay_ms"] = qhullMs;
        state.counters["target_ms"] = qhullMs;
        std::printf("Triangulation of the %s: qdelaunay %.1f ms, ours %.1f ms (best), ratio %.2f (target <= 1)\n",
                    label, qhullMs, bestMs, bestMs / qhullMs);
    } else {
        std::printf("Triangulation of the %s: ours %.1f ms; qdelaunay (qhull-bin) is not installed, no ratio\n", label,
                    bestMs);
    }
}
BENCHMARK(BM_TriangulateAgainstQdelaunay)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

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
