// The open of a large map as the user meets it in the main window: the map
// of `tvdtool gen N` (N from TVD_BENCH_OBJECTS, else 1,000,000), stored with
// its window over the whole map, opened by the window's own open on a
// 1600 x 1200 surface: the reading, the steps after it and the first
// drawing of the whole map, with the progress bar following them.
// scripts/bench.sh sets this time beside the whole `tvdtool dump` process
// on the same map plus BM_GenMapZoomAll (bench_index), and prints the
// ratio with its target (at most 1.3).
#include "MapWindowBench.h"
#include "document/io/Storage.h"
#include "document/render/Hersh.h"
#include "support/SyntheticMap.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using namespace mapbench;

long long Objects()
{
    bool ok = false;
    const long long n = qEnvironmentVariable("TVD_BENCH_OBJECTS").toLongLong(&ok);
    return ok && n > 0 ? n : 1000000;
}

void BM_OpenGenMapInWindow(benchmark::State& state)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gen.tvd"));
    const long long n = Objects();
    bool saved = false;
    Shared().Make("open gen " + std::to_string(n), [&] {
        // Free points show their numbers, heights and circles, as in the
        // redraw benchmarks of the same map.
        LoadVectFont();
        Cfg.FreeNumber = true;
        Cfg.FreeH = true;
        Cfg.FreeCircle = true;
        GenerateMixedMap(n);
        MapViewport->Resize();
        MapViewport->SetAllObjects(false);
        saved = SaveMapFile(path, MapFileVersion);
        MapObjects->RemoveList();
        UndoList->Clear();
        MapModified = false;
    });
    if (!saved && !QFileInfo::exists(path)) {
        state.SkipWithError("the map could not be written");
        return;
    }
    TMainForm& form = *Shared().form;
    for (auto _ : state) {
        // A window with an empty map, as after the start of the program.
        state.PauseTiming();
        MapObjects->RemoveList();
        UndoList->Clear();
        MapModified = false;
        state.ResumeTiming();
        if (!form.OpenMap(path, false)) {
            state.SkipWithError("open failed");
            return;
        }
    }
    state.counters["objects"] = double(MapObjects->Count());
}

} // namespace

BENCHMARK(BM_OpenGenMapInWindow)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv);
}
