// The map file: writing and reading a synthetic map mixed as a surveyor's
// map (as `tvdtool gen` makes it: lines, polygons, texts, multi-line
// texts, free points and symbols on ten layers), freeing it, and the peak
// memory of the loaded map against its file size. One million objects by
// default; TVD_BENCH_LINES sets another count. Writing is measured into a
// file (through the system's file cache) and into a device that drops the
// bytes (the writer alone); reading from a file in the cache.
//
// Targets (counters target_MBps, target_ms; scripts/bench.sh reports
// them): write at least 300 MB/s, read at least 250 MB/s, free the map of
// a million objects in 100 ms at most.
#include "document/Globals.h"
#include "document/io/Storage.h"
#include "document/io/TextFile.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "support/SyntheticMap.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>

namespace {

struct BenchMap {
    std::unique_ptr<QTemporaryDir> dir;
    QString path;
    qint64 size = 0;
    bool inMemory = false;
};

BenchMap& Map()
{
    static BenchMap map;
    return map;
}

long long LineCount()
{
    const QByteArray env = qgetenv("TVD_BENCH_LINES");
    bool ok = false;
    const long long n = env.toLongLong(&ok);
    return ok && n > 0 ? n : 1000000;
}

bool WriteOpenMap(QIODevice& device)
{
    MapWriteVersion = MapFileVersion;
    TTextFile F(&device, 1 << 18);
    return WriteMapSections(F, 1, 1, 1) && F.Flush();
}

bool WriteOpenMap(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) && WriteOpenMap(file);
}

// Takes the bytes and forgets them: the writer's own work without the
// system's file cache.
class NullDevice : public QIODevice {
protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 len) override { return len; }
};

// Generates the map (kept open) and its file once.
BenchMap& EnsureMap(bool inMemory)
{
    BenchMap& m = Map();
    if (!m.dir) {
        m.dir = std::make_unique<QTemporaryDir>();
        m.path = m.dir->filePath(QStringLiteral("synthetic.tvd"));
    }
    if (inMemory && !m.inMemory) {
        InitGlobalState();
        GenerateMixedMap(LineCount());
        m.inMemory = true;
    }
    if (m.size == 0) {
        if (!m.inMemory) {
            InitGlobalState();
            GenerateMixedMap(LineCount());
            m.inMemory = true;
        }
        WriteOpenMap(m.path);
        m.size = QFileInfo(m.path).size();
    }
    return m;
}

void FreeOpenMap()
{
    InitGlobalState();
    Map().inMemory = false;
    malloc_trim(0);
}

long long StatusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stoll(line.substr(prefix.size()));
    }
    return -1;
}

void BM_WriteMap(benchmark::State& state)
{
    BenchMap& m = EnsureMap(true);
    const QString out = m.dir->filePath(QStringLiteral("written.tvd"));
    for (auto _ : state) {
        if (!WriteOpenMap(out))
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * m.size);
    state.counters["file_MB"] = double(m.size) / 1e6;
    state.counters["target_MBps"] = 300;
    QFile::remove(out);
}

void BM_WriteMapFormatting(benchmark::State& state)
{
    BenchMap& m = EnsureMap(true);
    NullDevice sink;
    sink.open(QIODevice::WriteOnly);
    for (auto _ : state) {
        if (!WriteOpenMap(sink))
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * m.size);
}

void BM_ReadMap(benchmark::State& state)
{
    BenchMap& m = EnsureMap(false);
    FreeOpenMap();
    for (auto _ : state) {
        auto doc = std::make_unique<T_Map_Document>();
        if (!ReadMapFile(m.path, *doc))
            state.SkipWithError("read failed");
        state.PauseTiming();
        benchmark::DoNotOptimize(doc->Objects->Count());
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * m.size);
    state.counters["file_MB"] = double(m.size) / 1e6;
    state.counters["target_MBps"] = 250;
}

// Closing or replacing a large map: the map read from its file, then freed
// as File > Open frees the map it replaces.
void BM_FreeMap(benchmark::State& state)
{
    BenchMap& m = EnsureMap(false);
    FreeOpenMap();
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<T_Map_Document>();
        if (!ReadMapFile(m.path, *doc))
            state.SkipWithError("read failed");
        state.counters["objects"] = double(doc->Objects->Count());
        state.ResumeTiming();
        doc.reset();
    }
    state.counters["target_ms"] = 100;
}

// The growth of the process's peak resident memory while a map is loaded
// as the open map, in multiples of the file size.
void BM_LoadedMapMemory(benchmark::State& state)
{
    BenchMap& m = EnsureMap(false);
    for (auto _ : state) {
        state.PauseTiming();
        FreeOpenMap();
        std::ofstream("/proc/self/clear_refs") << "5";
        const long long before = StatusKb("VmRSS");
        state.ResumeTiming();
        if (!LoadMapFile(m.path))
            state.SkipWithError("load failed");
        state.PauseTiming();
        const long long peak = StatusKb("VmHWM");
        state.counters["peak_over_file"] = double(peak - before) * 1024.0 / double(m.size);
        state.counters["loaded_over_file"] = double(StatusKb("VmRSS") - before) * 1024.0 / double(m.size);
        state.ResumeTiming();
    }
    state.counters["sizeof_T_Node"] = double(sizeof(T_Node));
    state.counters["sizeof_T_Line"] = double(sizeof(T_Line));
    state.counters["sizeof_vertex"] = double(sizeof(T_Line_Point));
    FreeOpenMap();
}

} // namespace

BENCHMARK(BM_WriteMap)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteMapFormatting)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadMap)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FreeMap)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadedMapMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
