// The DXF import of a drawing of 100,000 LWPOLYLINEs of 2 to 20 vertices
// on ten layers (about 45 MB, generated once), into an empty map, beside
// GDAL reading the same file (`ogrinfo -ro -so -al`, timed once as a whole
// process). TVD_BENCH_DXF_LINES sets another count.
//
// Target: the import at least three times as fast as GDAL (counter
// gdal_ratio, printed with both times). Memory beyond the objects made
// stays flat: the same drawing with every entity in paper space (read in
// full, nothing kept) runs first, and its counter peak_growth_MB is how far
// the process's peak memory rose while it was read.
#include "BenchMain.h"
#include "ImportBench.h"

#include "document/Globals.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "formats/dxf/DxfReader.h"
#include "platform/UserPrompt.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sys/resource.h>

namespace {

long long PolylineCount()
{
    bool ok = false;
    const long long n = qgetenv("TVD_BENCH_DXF_LINES").toLongLong(&ok);
    return ok && n > 0 ? n : 100000;
}

struct Drawing {
    std::unique_ptr<QTemporaryDir> dir;
    QString path;
    qint64 size = 0;
    double gdalMs = -1;
};

void WriteDrawing(const QString& path, long long count, bool paperSpace)
{
    std::ofstream out(path.toStdString(), std::ios::binary);
    std::mt19937 rng(20261212);
    std::uniform_int_distribution<int> vertices(2, 20);
    std::uniform_real_distribution<double> start(0, 2000), step(-15, 15);
    out << "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1015\r\n  0\r\nENDSEC\r\n";
    out << "  0\r\nSECTION\r\n  2\r\nTABLES\r\n  0\r\nTABLE\r\n  2\r\nLAYER\r\n 70\r\n10\r\n";
    for (int l = 0; l < 10; ++l)
        out << "  0\r\nLAYER\r\n  2\r\nWarstwa" << l << "\r\n 70\r\n0\r\n 62\r\n" << (l + 1)
            << "\r\n  6\r\nCONTINUOUS\r\n370\r\n-3\r\n";
    out << "  0\r\nENDTAB\r\n  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
    char buf[64];
    for (long long i = 0; i < count; ++i) {
        const int n = vertices(rng);
        out << "  0\r\nLWPOLYLINE\r\n  5\r\n" << std::hex << (i + 256) << std::dec
            << "\r\n100\r\nAcDbEntity\r\n" << (paperSpace ? " 67\r\n1\r\n" : "") << "  8\r\nWarstwa" << (i % 10)
            << "\r\n100\r\nAcDbPolyline\r\n 90\r\n" << n
            << "\r\n 70\r\n0\r\n";
        double x = 5500000 + start(rng), y = 7400000 + start(rng);
        for (int k = 0; k < n; ++k) {
            std::snprintf(buf, sizeof buf, " 10\r\n%.3f\r\n 20\r\n%.3f\r\n", x, y);
            out << buf;
            x += step(rng);
            y += step(rng);
        }
    }
    out << "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
}

Drawing& TheDrawing()
{
    static Drawing d;
    if (!d.dir) {
        d.dir = std::make_unique<QTemporaryDir>();
        d.path = d.dir->filePath(QStringLiteral("bench.dxf"));
        WriteDrawing(d.path, PolylineCount(), false);
        d.size = QFile(d.path).size();
        // GDAL as a whole process, the best of two runs.
        for (int run = 0; run < 2; ++run) {
            QProcess p;
            QElapsedTimer t;
            t.start();
            p.start(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-so"), QStringLiteral("-al"), d.path});
            if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
                break;
            const double ms = double(t.nsecsElapsed()) / 1e6;
            d.gdalMs = d.gdalMs < 0 ? ms : std::min(d.gdalMs, ms);
        }
    }
    return d;
}

double RssMB()
{
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}


class Quiet : public HeadlessPrompt {
public:
    void Message(const QString&, Kind) override {}
    bool AskYesNo(const QString&) override { return false; }
    bool AskOkCancel(const QString&) override { return true; }
    bool AskOkAbort(const QString&) override { return true; }
};

// The drawing read in full with nothing kept: what the reader itself needs.
void BM_ReadDxfNothingKept(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("paper.dxf"));
    WriteDrawing(path, PolylineCount(), true);
    Quiet quiet;
    ScopedPrompt scope(quiet);
    InitGlobalState();
    const double before = RssMB();
    for (auto _ : state)
        ImportDxf(path);
    state.counters["objects"] = double(MapObjects->Count());
    state.counters["peak_growth_MB"] = RssMB() - before;
    state.SetBytesProcessed(int64_t(state.iterations()) * QFile(path).size());
    FreeGlobalObjects();
}
BENCHMARK(BM_ReadDxfNothingKept)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ImportDxf(benchmark::State& state)
{
    Drawing& d = TheDrawing();
    Quiet quiet;
    ScopedPrompt scope(quiet);
    const double bestMs = TimeImportIntoFreshMaps(state, d.path, d.size, [](const QString& In) { ImportDxf(In); });
    state.counters["ours_ms"] = bestMs;
    state.counters["gdal_ms"] = d.gdalMs;
    if (d.gdalMs > 0 && bestMs > 0) {
        state.counters["gdal_ratio"] = d.gdalMs / bestMs;
        std::printf("DXF import of %.1f MB: GDAL %.0f ms, ours %.0f ms, ratio %.2f (target 3)\n", double(d.size) / 1e6,
                    d.gdalMs, bestMs, d.gdalMs / bestMs);
    }
}
BENCHMARK(BM_ImportDxf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
