// The DXF export of a synthetic map at 1:1000 with heights on: 100,000
// lines of 2 to 50 vertices, 20,000 lines of the codes drawn out as
// geometry (double lines, dot chains, half-circle chains) and 100,000 free
// points, some at line vertices so the vertex heights are looked up.
// Measured into a device that drops the bytes (the writer alone) and into a
// file through the atomic writer.
//
// Target (counter target_MBps, scripts/bench.sh reports it): at least
// 150 MB/s of DXF.
#include "document/Globals.h"
#include "document/io/TextFile.h"
#include "document/objects/Tfreept.h"
#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/render/View.h"
#include "formats/dxf/DxfWriter.h"

#include <QFileInfo>
#include <QIODevice>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdint>

namespace {

class CountingSink : public QIODevice {
public:
    qint64 bytes = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 len) override
    {
        bytes += len;
        return len;
    }
};

struct Lcg {
    std::uint64_t s = 42;
    double Next() // in [0, 1)
    {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return double(s >> 11) / double(1ull << 53);
    }
};

void BuildMap()
{
    static bool built = false;
    if (built)
        return;
    built = true;
    InitGlobalState();
    MapViewport->Scale = 1000;
    Cfg.DXF3D = true;
    Cfg.DXFNormalLine = false;
    for (unsigned n = 1; n <= 10; ++n)
        MapLayers->Add(new T_Layer(n, QStringLiteral("Warstwa %1").arg(n), clBlack, 0, 1.3, 0, false));
    Lcg r;
    const double x0 = 5790000, y0 = 7500000;
    auto addLine = [&](int code, int vertices) {
        const double x = x0 + r.Next() * 5000, y = y0 + r.Next() * 5000;
        auto* l = new T_Line(x, y, 1 + unsigned(r.Next() * 10), clBlack, code, 1.3);
        double px = x, py = y;
        for (int v = 0; v < vertices; ++v) {
            l->AddPoint(px, py);
            px += (r.Next() - 0.5) * 40;
            py += (r.Next() - 0.5) * 40;
        }
        MapObjects->Add(l);
        return l;
    };
    for (int i = 0; i < 100000; ++i) {
        T_Line* l = addLine(i % 7 == 0 ? 5 : 0, 2 + int(r.Next() * 49));
        if (i % 4 == 0) {
            const T_Real_Point p = l->GetPoint(0);
            MapObjects->Add(new T_Free_Point(QString::number(i), p.X, p.Y, 100 + r.Next() * 50, QString(), 1, clBlack));
        }
    }
    const int codes[] = {850, 901, 903};
    for (int i = 0; i < 20000; ++i)
        addLine(codes[i % 3], 2 + int(r.Next() * 10));
    for (int i = 0; i < 75000; ++i) {
        MapObjects->Add(new T_Free_Point(QString::number(i), x0 + r.Next() * 5000, y0 + r.Next() * 5000,
                                         100 + r.Next() * 50, QStringLiteral("1"), 1, clBlack));
    }
}

void BM_ExportDxfFormatting(benchmark::State& state)
{
    BuildMap();
    qint64 bytes = 0;
    for (auto _ : state) {
        CountingSink sink;
        sink.open(QIODevice::WriteOnly);
        {
            TTextFile F(&sink, 1 << 18);
            WriteMapDxf(F, dxfAll);
            F.Flush();
        }
        bytes = sink.bytes;
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["file_MB"] = double(bytes) / 1e6;
    state.counters["target_MBps"] = 150;
}

void BM_ExportDxfFile(benchmark::State& state)
{
    BuildMap();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("map.dxf"));
    for (auto _ : state) {
        if (!ExportMapToDxf(path, dxfAll))
            state.SkipWithError("export failed");
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
    state.counters["target_MBps"] = 150;
}

} // namespace

BENCHMARK(BM_ExportDxfFormatting)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportDxfFile)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
