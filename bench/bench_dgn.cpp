// The DGN exchange. Export: the synthetic map of 100,000 lines (tvdtool gen
// N OUT --lines) written as a design file through the atomic writer.
// Import: a design file of 100,000 line strings of 2 to 20 vertices on ten
// levels (about 12 MB, written once by our writer), into an empty map,
// beside GDAL converting the same file into memory (`ogr2ogr -f Memory`,
// timed once as a whole process, best of two).
//
// Targets on one core: the export under 150 ms (counter target_ms); the
// import at least five times as fast as GDAL (counter gdal_ratio, printed
// with both times).
#include "BenchMain.h"
#include "ImportBench.h"

#include "document/Globals.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "formats/dgn/DgnExport.h"
#include "formats/dgn/DgnImport.h"
#include "formats/dgn/DgnWriter.h"
#include "platform/AtomicFile.h"
#include "platform/UserPrompt.h"
#include "support/SyntheticMap.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <random>

namespace {

struct Files {
    std::unique_ptr<QTemporaryDir> dir;
    QString seed, drawing;
    qint64 size = 0;
    double gdalMs = -1;
};

Files& TheFiles()
{
    static Files f;
    if (f.dir)
        return f;
    f.dir = std::make_unique<QTemporaryDir>();
    qputenv("TERVANDA_HOME", f.dir->path().toLocal8Bit());
    f.seed = f.dir->filePath(QStringLiteral("Template.dgn"));
    WriteFileAtomically(f.seed, MakeSeedDgn());
    f.drawing = f.dir->filePath(QStringLiteral("bench.dgn"));
    CreateDgnFromSeed(f.seed, f.drawing, 100, 0, 0, 0, 1, "m", "cm");
    TDgnWriterState& w = *DgnWriter();
    std::mt19937 rng(20261213);
    std::uniform_int_distribution<int> vertices(2, 20);
    std::uniform_real_distribution<double> start(0, 2000), step(-15, 15);
    for (int i = 0; i < 100000; ++i) {
        const int n = vertices(rng);
        double x = 7400000 + start(rng), y = 5500000 + start(rng);
        for (int k = 0; k < n; ++k) {
            w.DgnPoints[std::size_t(k)] = {x, y, 0};
            x += step(rng);
            y += step(rng);
        }
        w.lineString->num_vertices = n;
        SetElementLevel(*w.lineString, 1 + i % 10);
        SetElementSymbology(*w.lineString, 0, i % 4, i % 16);
        WriteDgnLineString();
    }
    CloseDgn();
    f.size = QFile(f.drawing).size();
    for (int run = 0; run < 2; ++run) {
        QProcess p;
        QElapsedTimer t;
        t.start();
        p.start(QStringLiteral("ogr2ogr"), {QStringLiteral("-f"), QStringLiteral("Memory"), QStringLiteral("mem"), f.drawing});
        if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            break;
        const double ms = double(t.nsecsElapsed()) / 1e6;
        f.gdalMs = f.gdalMs < 0 ? ms : std::min(f.gdalMs, ms);
    }
    return f;
}

void BM_ExportDgn(benchmark::State& state)
{
    Files& f = TheFiles();
    InitGlobalState();
    GenerateSyntheticMap(100000);
    const QString out = f.dir->filePath(QStringLiteral("export.dgn"));
    for (auto _ : state) {
        if (!ExportDgn(out, 0, 0))
            state.SkipWithError("export failed");
    }
    state.counters["objects"] = double(MapObjects->Count());
    state.counters["file_MB"] = double(QFile(out).size()) / 1e6;
    state.counters["target_ms"] = 150;
    FreeGlobalObjects();
}
BENCHMARK(BM_ExportDgn)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportDgn(benchmark::State& state)
{
    Files& f = TheFiles();
    HeadlessPrompt quiet;
    ScopedPrompt scope(quiet);
    const double bestMs = TimeImportIntoFreshMaps(state, f.drawing, f.size, [](const QString& In) { ImportDgn(In); });
    state.counters["ours_ms"] = bestMs;
    state.counters["gdal_ms"] = f.gdalMs;
    if (f.gdalMs > 0 && bestMs > 0) {
        state.counters["gdal_ratio"] = f.gdalMs / bestMs;
        std::printf("DGN import of %.1f MB: GDAL %.0f ms, ours %.0f ms, ratio %.2f (target 5)\n", double(f.size) / 1e6,
                    f.gdalMs, bestMs, f.gdalMs / bestMs);
    }
}
BENCHMARK(BM_ImportDgn)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
