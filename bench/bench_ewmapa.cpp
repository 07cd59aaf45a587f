// The EWMAPA exchange at size: the import of a drawing of 1,000,000
// segment records in 50 layer groups (texts none: segments are what such
// files are made of), and the parcel export of 10,000 lines of ten
// vertices against 100,000 free points (every vertex on a point), whose
// vertex numbers come from one place index per run.
//
// Targets (counter target_ms, scripts/bench.sh reports it) on one core:
// the import within 1.5 s, the parcel export within 0.5 s.
#include "document/Globals.h"
#include "document/objects/Tfreept.h"
#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "formats/ewmapa/EwmapaParcelWriter.h"
#include "formats/ewmapa/EwmapaReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

struct Lcg {
    std::uint64_t s = 11;
    double Next()
    {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return double(s >> 11) / double(1ull << 53);
    }
};

void Setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    InitGlobalState();
    MapViewport->Scale = 500;
}

QString FileOf(const char* name)
{
    static QTemporaryDir dir;
    return dir.filePath(QLatin1String(name));
}

void EmptyMap()
{
    MapObjects->RemoveList();
    ClearLayerList();
    UndoList->Clear();
}

// 50 groups of 20,000 segment records each, as the layered export writes
// them under export type 2.
bool WriteDrawing(const QString& Path)
{
    QFile f(Path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    Lcg r;
    std::string out = "mtTypExportu=2\r\n****\r\n";
    char line[160];
    for (int layer = 0; layer < 50; ++layer) {
        if (layer > 0)
            out += "**\r\n";
        out += "WARSTWA" + std::to_string(layer) + " 151\r\n";
        for (int i = 0; i < 20000; ++i) {
            const double x = 5790000 + r.Next() * 5000, y = 7500000 + r.Next() * 5000;
            const int n = std::snprintf(line, sizeof line, "%d %d %d %.8f %.8f %.8f %.8f 0 0.50\r\n", i & 1,
                                        layer % 3, i % 3 == 0 ? 24 : 16, x, y, x + r.Next() * 20,
                                        y + r.Next() * 20);
            out.append(line, std::size_t(n));
        }
        if (out.size() > (1u << 24)) {
            f.write(out.data(), qint64(out.size()));
            out.clear();
        }
    }
    f.write(out.data(), qint64(out.size()));
    return f.error() == QFileDevice::NoError;
}

void BM_ImportEwmapa(benchmark::State& state)
{
    Setup();
    const QString path = FileOf("drawing.ewm");
    if (!WriteDrawing(path)) {
        state.SkipWithError("cannot write the drawing");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        EmptyMap();
        state.ResumeTiming();
        if (!ImportEwmapa(path))
            state.SkipWithError("import failed");
    }
    state.counters["objects"] = MapObjects->Count();
    state.counters["layers"] = MapLayers->Count();
    state.counters["file_MB"] = double(QFile(path).size()) / 1e6;
    state.counters["target_ms"] = 1500;
    EmptyMap();
}

void BM_ExportEwmapaParcels(benchmark::State& state)
{
    Setup();
    EmptyMap();
    UndoList->UndoOff();
    Lcg r;
    std::vector<T_Free_Point*> points;
    for (int i = 0; i < 100000; ++i) {
        auto* p = new T_Free_Point(QString::number(i + 1), 5790000 + r.Next() * 5000, 7500000 + r.Next() * 5000, 0,
                                   QString(), 0, clBlack);
        MapObjects->Add(p);
        points.push_back(p);
    }
    std::vector<const T_Line*> parcels;
    for (int i = 0; i < 10000; ++i) {
        auto* l = new T_Line(0, 0, 0, clBlack, 0, 1.3);
        l->Name = QString::number(i + 1);
        for (int v = 0; v < 10; ++v) {
            const T_Free_Point* p = points[std::size_t(i * 10 + v)];
            l->AddPoint(p->X, p->Y);
        }
        MapObjects->Add(l);
        parcels.push_back(l);
    }
    UndoList->UndoOn();
    const QString path = FileOf("parcels.txt");
    for (auto _ : state) {
        if (!ExportEwmapaParcels(path, QStringLiteral("D"), QStringLiteral("P"), parcels))
            state.SkipWithError("export failed");
    }
    state.counters["file_MB"] = double(QFile(path).size()) / 1e6;
    state.counters["target_ms"] = 500;
    EmptyMap();
}

} // namespace

BENCHMARK(BM_ImportEwmapa)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ExportEwmapaParcels)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
