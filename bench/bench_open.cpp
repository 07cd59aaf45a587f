// Opening the maps that once hung the viewer or took gigabytes, as the
// viewer opens them: read, installed and drawn whole on a 1600 x 1200
// canvas.
//   - six rasters whose few bytes of run-length code claim 26,000 x 27,000
//     8-bit pixels each (tests/raster/make_claiming_rasters.py): the budget
//     admits some, which are drawn, and refuses the rest;
//   - the twelve-kilobyte map of blocks nested eight deep, twenty symbols
//     each (tests/document/fixtures/nested-blocks.tvd).
// Target: a second each. The fixtures are found under TERVANDA_SOURCE_DIR,
// else the working folder (scripts/bench.sh runs from the source tree).
#include "BenchMain.h"
#include "document/Globals.h"
#include "document/io/Storage.h"
#include "document/Tobjlist.h"
#include "document/render/Canvas.h"
#include "document/render/View.h"
#include "platform/UserPrompt.h"
#include "raster/Bitmap.h"
#include "raster/TBmap.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

class QuietPrompt : public HeadlessPrompt {
public:
    void Message(const QString&, Kind) override {}
};

QString SourceFile(const QString& rel)
{
    const QString root = qEnvironmentVariableIsEmpty("TERVANDA_SOURCE_DIR") ? QDir::currentPath()
                                                                           : qEnvironmentVariable("TERVANDA_SOURCE_DIR");
    return QDir(root).filePath(rel);
}

struct Scene {
    QImage image{1600, 1200, QImage::Format_RGB32};
    std::unique_ptr<TCanvas> canvas;
    QTemporaryDir dir;
    QuietPrompt prompt;
};

Scene& TheScene()
{
    static Scene* scene = [] {
        auto* s = new Scene;
        InitGlobalState();
        RegisterRasterMaker();
        SetPrompt(&s->prompt);
        s->canvas = std::make_unique<TCanvas>(&s->image);
        MapViewport->Canvas = s->canvas.get();
        MapViewport->SetWindow(MapViewport->minx, MapViewport->miny, 1);
        return s;
    }();
    return *scene;
}

void OpenAndDraw(benchmark::State& state, const QString& path)
{
    Scene& s = TheScene();
    if (!QFileInfo::exists(path)) {
        state.SkipWithError("map missing");
        return;
    }
    for (auto _ : state) {
        if (!LoadMapFile(path)) {
            state.SkipWithError("open failed");
            return;
        }
        MapViewport->SetAllObjects(false);
        MapViewport->Clear();
        MapObjects->DrawObjects(*MapViewport, false);
        benchmark::DoNotOptimize(s.image.constBits());
    }
    state.counters["objects"] = MapObjects->Count();
    state.counters["target_ms"] = 1000;
}

void BM_OpenClaimingRasters(benchmark::State& state)
{
    Scene& s = TheScene();
    const QString map = s.dir.filePath(QStringLiteral("claiming.tvd"));
    if (!QFileInfo::exists(map)) {
        const int rc = QProcess::execute(QStringLiteral("python3"),
                                         {SourceFile(QStringLiteral("tests/raster/make_claiming_rasters.py")),
                                          QStringLiteral("6"), QStringLiteral("26000"), QStringLiteral("27000"), map});
        if (rc != 0) {
            state.SkipWithError("make_claiming_rasters.py failed");
            return;
        }
    }
    OpenAndDraw(state, map);
    state.counters["raster_MB"] = double(RasterMemoryInUse()) / 1e6;
}

void BM_OpenNestedBlocks(benchmark::State& state)
{
    OpenAndDraw(state, SourceFile(QStringLiteral("tests/document/fixtures/nested-blocks.tvd")));
}

} // namespace

BENCHMARK(BM_OpenClaimingRasters)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenNestedBlocks)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
