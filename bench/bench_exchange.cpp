// The GEO-MAP and TANGO exchange of a map of 20,000 lines of ten vertices
// and 50,000 symbols carrying 150,000 attribute texts (A1, A2, A3 each):
// each format exported to a file through the atomic writer, and that file
// imported into an empty map (the emptying is not timed). The TANGO file
// has about 470,000 lines, below the import's limit of 600,000.
//
// Target (counter target_ms, scripts/bench.sh reports it): each of the four
// steps within 1 s on one core.
#include "document/Globals.h"
#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/objects/Tsymbol.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "formats/attributes/Attributes.h"
#include "formats/geomap/GeoMapReader.h"
#include "formats/geomap/GeoMapWriter.h"
#include "formats/tango/TangoReader.h"
#include "formats/tango/TangoWriter.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>

namespace {

struct Lcg {
    std::uint64_t s = 7;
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
    InstallAttributeTexts();
    MapViewport->Scale = 500;
}

void BuildMap()
{
    MapObjects->RemoveList();
    ClearLayerList();
    UndoList->Clear();
    for (unsigned n = 1; n <= 10; ++n)
        MapLayers->Add(new T_Layer(n, QStringLiteral("Warstwa %1").arg(n), clBlack, 0, 1.3, 0, false));
    Lcg r;
    const double x0 = 5790000, y0 = 7500000;
    UndoList->UndoOff();
    for (int i = 0; i < 20000; ++i) {
        auto* l = new T_Line(0, 0, 1 + unsigned(i % 10), clBlack, i % 15, 1.3);
        double x = x0 + r.Next() * 5000, y = y0 + r.Next() * 5000;
        for (int v = 0; v < 10; ++v) {
            l->AddPoint(x, y);
            x += (r.Next() - 0.5) * 40;
            y += (r.Next() - 0.5) * 40;
        }
        MapObjects->Add(l);
    }
    for (int i = 0; i < 50000; ++i) {
        auto* s = new T_Symbol(QString::number(i), x0 + r.Next() * 5000, y0 + r.Next() * 5000, r.Next(),
                               100 + r.Next() * 50, QStringLiteral("1101"), 1 + unsigned(i % 10), clBlack);
        MapObjects->Add(s);
        SetAttribute(s, QStringLiteral("A1"), QStringLiteral("Obiekt %1").arg(i), false);
        SetAttribute(s, QStringLiteral("A2"), QStringLiteral("Właściciel"), false);
        SetAttribute(s, QStringLiteral("A3"), QStringLiteral("2024-05-01"), false);
    }
    UndoList->UndoOn();
}

QString FileOf(const char* name)
{
    static QTemporaryDir dir;
    return dir.filePath(QLatin1String(name));
}

template <bool (*Export)(const QString&, QString*)>
void BM_Export(benchmark::State& state, const char* name)
{
    Setup();
    BuildMap();
    const QString path = FileOf(name);
    for (auto _ : state) {
        if (!Export(path, nullptr))
            state.SkipWithError("export failed");
    }
    state.counters["file_MB"] = double(QFile(path).size()) / 1e6;
    state.counters["objects"] = MapObjects->Count();
    state.counters["target_ms"] = 1000;
}

template <bool (*Export)(const QString&, QString*), bool (*Import)(const QString&)>
void BM_Import(benchmark::State& state, const char* name)
{
    Setup();
    BuildMap();
    const QString path = FileOf(name);
    if (!Export(path, nullptr)) {
        state.SkipWithError("export failed");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        MapObjects->RemoveList();
        ClearLayerList();
        UndoList->Clear();
        state.ResumeTiming();
        if (!Import(path))
            state.SkipWithError("import failed");
    }
    state.counters["objects"] = MapObjects->Count();
    state.counters["target_ms"] = 1000;
}

void BM_ExportGeoMap(benchmark::State& state) { BM_Export<&ExportGeoMap>(state, "map.gmp"); }
void BM_ImportGeoMap(benchmark::State& state) { BM_Import<&ExportGeoMap, &ImportGeoMap>(state, "map.gmp"); }
void BM_ExportTango(benchmark::State& state) { BM_Export<&ExportTango>(state, "map.tng"); }
void BM_ImportTango(benchmark::State& state) { BM_Import<&ExportTango, &ImportTango>(state, "map.tng"); }

} // namespace

BENCHMARK(BM_ExportGeoMap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ImportGeoMap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ExportTango)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ImportTango)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
