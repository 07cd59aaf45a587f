// Moving raster pixels on one core: the fast turn by 1.3 degrees of an A0
// 1-bit scan (20,000 x 28,000) and of a 10,000 x 10,000 24-bit picture, and
// the affine mapping of that picture. Targets (counter target_ms): 2000,
// 1500 and 2500 ms. The turn works on a copy that shares the picture until
// it writes, so at most the source and one copy are held; the counter
// held_MB is the raster memory in use at the end beside the source's.
#include "BenchMain.h"
#include "RasterBench.h"
#include "raster/Bitmap.h"
#include "raster/calib/Resample.h"

#include <cstring>

namespace {

constexpr double Angle = 1.3 * 3.14159265358979323846 / 180;

TBitmap& Scan()
{
    static TBitmap* scan = rasterbench::NewLinedScan();
    return *scan;
}

TBitmap& Colour()
{
    static TBitmap* colour = rasterbench::NewNoisyColour(88172645463325252ull);
    return *colour;
}

void Turn(benchmark::State& state, TBitmap& source, double target)
{
    const qint64 before = RasterMemoryInUse();
    for (auto _ : state) {
        TBitmap b = source;
        const bool ok = RotateBitmapFast(b, b.Height() / 2.0, b.Width() / 2.0, b.Width(), b.Height(), Angle);
        benchmark::DoNotOptimize(ok);
        if (!ok)
            state.SkipWithError("the turn refused the picture");
        state.counters["held_MB"] = double(RasterMemoryInUse() - before) / 1e6;
    }
    state.counters["target_ms"] = target;
}

void BM_FastTurnScan(benchmark::State& state)
{
    Turn(state, Scan(), 2000);
}

void BM_FastTurnColour(benchmark::State& state)
{
    Turn(state, Colour(), 1500);
}

void BM_AffineColour(benchmark::State& state)
{
    TTransformRec r;
    const double c = std::cos(Angle), s = std::sin(Angle);
    r.a1 = c * 1.002;
    r.a2 = -s;
    r.b1 = c;
    r.b2 = s;
    r.a0 = 500 - r.a1 * 500 - r.a2 * 500;
    r.b0 = 500 - r.b1 * 500 - r.b2 * 500;
    for (auto _ : state) {
        TBitmap b = Colour();
        const bool ok = TransformBitmapAffine(r, b, 1000, 0, 1000, 1000);
        benchmark::DoNotOptimize(ok);
    }
    state.counters["target_ms"] = 2500;
}

} // namespace

BENCHMARK(BM_FastTurnScan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FastTurnColour)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AffineColour)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
