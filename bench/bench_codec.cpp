// Decoding and encoding speed of the Windows-1250 boundary: every map byte
// passes through it.
#include "platform/Cp1250.h"

#include <benchmark/benchmark.h>

static void BM_DecodeEncode(benchmark::State& state)
{
    QByteArray bytes;
    for (int i = 0; i < 1 << 20; ++i)
        bytes.append(char(i * 37));
    for (auto _ : state) {
        const QString s = cp1250::decode(bytes);
        benchmark::DoNotOptimize(cp1250::encode(s));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_DecodeEncode);

BENCHMARK_MAIN();
