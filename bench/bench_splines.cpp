// Smoothing a contour line of 999 vertices (the longest that is smoothed)
// with 3 samples a vertex, the most segments allowed (3000), through the
// vertices and near them. One iteration copies the line and smooths the
// copy; the copy alone is timed separately for reference.
#include "BenchMain.h"
#include "document/Globals.h"
#include "document/objects/Tline.h"
#include "document/Tundo.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

namespace {

struct Contour {
    std::unique_ptr<T_Line> line;

    Contour()
    {
        InitGlobalState();
        // Smoothing records a copy for undo; the benchmark measures the
        // smoothing, not a growing history.
        UndoList->UndoOff();
        line = std::make_unique<T_Line>(5600000, 4500000, 0, 0, 0, 1.3);
        line->SetHeight(212.5);
        std::mt19937 gen(99);
        std::uniform_real_distribution<double> step(1, 8), turn(-0.6, 0.6);
        double x = line->X, y = line->Y, dir = 0;
        for (int i = 0; i < 999; ++i) {
            line->AddPoint(x, y);
            dir += turn(gen);
            const double s = step(gen);
            x += s * std::cos(dir);
            y += s * std::sin(dir);
        }
    }
};

Contour& Scene()
{
    static Contour c;
    return c;
}

void BM_CopyLine(benchmark::State& state)
{
    T_Line& line = *Scene().line;
    for (auto _ : state) {
        std::unique_ptr<T_Node> copy(line.Duplicate());
        benchmark::DoNotOptimize(copy.get());
    }
}

void BM_SmoothLine(benchmark::State& state)
{
    T_Line& line = *Scene().line;
    const bool interpolated = state.range(0) != 0;
    for (auto _ : state) {
        std::unique_ptr<T_Line> copy(static_cast<T_Line*>(line.Duplicate()));
        copy->Smooth(3, interpolated);
        benchmark::DoNotOptimize(copy->Count());
    }
}

} // namespace

BENCHMARK(BM_CopyLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SmoothLine)->Arg(1)->Arg(0)->ArgName("interpolated")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
