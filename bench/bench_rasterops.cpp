// The raster image operations on one core: the turn by 90 degrees and the
// negative of a 10,000 x 10,000 24-bit picture and of an A0 1-bit scan
// (20,000 x 28,000). Targets (counter target_ms): 1500 ms each. Memory:
// peak_MB is the process's peak resident memory during the operation, less
// what it held before apart from the source picture; it must stay under
// target_peak_MB, three times the picture's bytes.
#include "BenchMain.h"
#include "RasterBench.h"
#include "raster/Bitmap.h"
#include "raster/ImageOps.h"

#include <cstring>
#include <fstream>
#include <string>

namespace {

using rasterbench::Next;

TBitmap& Scan()
{
    static TBitmap* scan = [] {
        auto* b = new TBitmap;
        b->Create(20000, 28000, 1, {qRgb(255, 255, 255), qRgb(0, 0, 0)});
        std::uint64_t seed = 88172645463325252ull;
        for (int r = 0; r < b->Height(); ++r) {
            std::uint8_t* row = b->ScanLineForWrite(r);
            // Mostly paper, a line every 97 rows and dust here and there.
            if (r % 97 == 0)
                std::memset(row, 0xff, 2500);
            for (int k = 0; k < 40; ++k)
                row[Next(seed) % 2500] |= std::uint8_t(Next(seed));
        }
        return b;
    }();
    return *scan;
}

TBitmap& Colour()
{
    static TBitmap* colour = rasterbench::NewNoisyColour(88172645463325252ull);
    return *colour;
}

// Resident and peak resident memory of the process, in bytes.
qint64 StatusBytes(const char* Key)
{
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(Key, 0) == 0)
            return std::stoll(line.substr(std::strlen(Key))) * 1024;
    return 0;
}

void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void Run(benchmark::State& state, TBitmap& source, TImageOp op, double value)
{
    const double bytes = double(source.RowBytes()) * source.Height();
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetPeak();
        const qint64 before = StatusBytes("VmRSS:");
        state.ResumeTiming();
        TImageOpTransform t(op, value);
        std::unique_ptr<TBitmap> out = t.Apply(source);
        benchmark::DoNotOptimize(out.get());
        state.PauseTiming();
        if (!out)
            state.SkipWithError("the operation refused the picture");
        const qint64 peak = StatusBytes("VmHWM:");
        worst = std::max(worst, (double(peak - before) + bytes) / bytes);
        out.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = worst * bytes / 1e6;
    state.counters["target_peak_MB"] = 3 * bytes / 1e6;
    state.counters["target_ms"] = 1500;
}

void BM_Rotate90Colour(benchmark::State& state)
{
    Run(state, Colour(), TImageOp::Rotate, 90);
}

void BM_NegativeColour(benchmark::State& state)
{
    Run(state, Colour(), TImageOp::Negative, 0);
}

void BM_Rotate90Scan(benchmark::State& state)
{
    Run(state, Scan(), TImageOp::Rotate, 90);
}

void BM_NegativeScan(benchmark::State& state)
{
    Run(state, Scan(), TImageOp::Negative, 0);
}

} // namespace

BENCHMARK(BM_Rotate90Colour)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NegativeColour)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Rotate90Scan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NegativeScan)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
