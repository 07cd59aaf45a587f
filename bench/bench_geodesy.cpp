// Conversion speed of whole point sets: a map of 100,000 points taken from
// WGS-84 into the 2000 system, and from the 1965 system into the 1992 one
// (the longest everyday chain: 1965 inverse, both datum steps, 1992).
#include "geodesy/core/ConvertCoordinates.h"
#include "geodesy/core/System65.h"
#include "geodesy/core/System65Correction.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int PointCount = 100000;

struct Pt {
    double a, b;
};

std::vector<Pt> WgsPoints()
{
    std::mt19937 gen(2000);
    std::uniform_real_distribution<double> lat(49.0, 54.8), lon(14.2, 24.1);
    std::vector<Pt> pts(PointCount);
    for (Pt& p : pts)
        p = {lat(gen), lon(gen)};
    return pts;
}

std::vector<Pt> Zone2Points()
{
    std::mt19937 gen(1965);
    std::uniform_real_distribution<double> dx(-60000, 60000), dy(-80000, 80000);
    std::vector<Pt> pts(PointCount);
    for (Pt& p : pts)
        p = {5806000 + dx(gen), 4603000 + dy(gen)};
    return pts;
}

void Run(benchmark::State& state, const std::vector<Pt>& pts, int source, int target, int zone)
{
    for (auto _ : state) {
        double sum = 0;
        for (const Pt& p : pts) {
            double x, y, h;
            ConvertCoordinates(source, target, zone, p.a, p.b, 150, 0, 0, 0, 1, x, y, h, true, false);
            sum += x + y;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(pts.size()));
}

void BM_Wgs84To2000(benchmark::State& state)
{
    static const std::vector<Pt> pts = WgsPoints();
    Run(state, pts, 0, 6, 0);
}
BENCHMARK(BM_Wgs84To2000)->Unit(benchmark::kMillisecond);

void BM_System65To1992(benchmark::State& state)
{
    static const std::vector<Pt> pts = Zone2Points();
    SetSystem65Correction(nullptr);
    Run(state, pts, 4, 5, 2);
}
BENCHMARK(BM_System65To1992)->Unit(benchmark::kMillisecond);

// The same with a degree-16 correction set in place, to show what the
// correction costs once its coefficients are loaded. The set here is the
// identity written out in full: a stand-in for timing, not coefficients.
void BM_System65To1992WithCorrection(benchmark::State& state)
{
    static const std::vector<Pt> pts = Zone2Points();
    auto table = std::make_unique<System65CorrectionTable>();
    System65CorrectionSet& s = table->Sets[1][1];
    s.Defined = true;
    s.Degree = 16;
    s.K = 1e-5L;
    s.Xc = s.X0 = 5806000;
    s.Yc = s.Y0 = 4603000;
    for (int i = 0; i <= 16; ++i)
        for (int j = 0; i + j <= 16; ++j)
            s.GivenA[i][j] = s.GivenB[i][j] = true;
    s.A[1][0] = s.B[0][1] = 1e5L;
    SetSystem65Correction(table.get());
    Run(state, pts, 4, 5, 2);
    SetSystem65Correction(nullptr);
}
BENCHMARK(BM_System65To1992WithCorrection)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
