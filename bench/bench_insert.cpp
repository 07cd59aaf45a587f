// Inserting a map: a synthetic map of 10,000 lines (2 to 50 vertices, a
// quarter of them in groups 1..500) merged into an open map of 1,000,000
// such lines whose groups clash with all of them, as Insert map does it:
// one undo step, layers matched by name, groups renumbered. The inserted
// objects are taken out again (undo) outside the measurement.
// TVD_BENCH_LINES sets another size of the open map.
#include "document/Globals.h"
#include "document/io/MapInsert.h"
#include "document/io/Storage.h"
#include "document/io/TextFile.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "support/SyntheticMap.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

long long OpenMapLines()
{
    const QByteArray env = qgetenv("TVD_BENCH_LINES");
    bool ok = false;
    const long long n = env.toLongLong(&ok);
    return ok && n > 0 ? n : 1000000;
}

struct InsertBench {
    std::unique_ptr<QTemporaryDir> dir;
    QString path;
};

InsertBench& Setup()
{
    static InsertBench b;
    if (b.dir)
        return b;
    b.dir = std::make_unique<QTemporaryDir>();
    b.path = b.dir->filePath(QStringLiteral("insert.tvd"));
    InitGlobalState();
    GenerateSyntheticMap(10000, 7);
    {
        QFile file(b.path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            MapWriteVersion = MapFileVersion;
            TTextFile F(&file, 1 << 18);
            WriteMapSections(F, 1, 1, 1);
            F.Flush();
        }
    }
    GenerateSyntheticMap(OpenMapLines(), 1);
    return b;
}

void BM_InsertMap(benchmark::State& state)
{
    InsertBench& b = Setup();
    const int before = MapObjects->Count();
    for (auto _ : state) {
        UndoList->BeginUndo();
        const bool ok = InsertMapFile(b.path, false, QString());
        UndoList->EndUndo();
        state.PauseTiming();
        if (!ok || MapObjects->Count() != before + 10000)
            state.SkipWithError("insert failed");
        UndoList->Undo();
        UndoList->Clear();
        state.ResumeTiming();
    }
    state.counters["objects"] = double(MapObjects->Count());
}
BENCHMARK(BM_InsertMap)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
