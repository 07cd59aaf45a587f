// Raster printing: an A4 page at 600 dpi turned by 50 grads, in "Wszystkie
// kolory" (16 bits), of a map of 100,000 objects, printed into a PDF, and
// the turned picture alone. Besides the time, the process's peak resident
// memory during the print (the map included) is a target.
#include "BenchMain.h"
#include "document/Globals.h"
#include "document/Tobjlist.h"
#include "document/render/View.h"
#include "platform/UserPrompt.h"
#include "print/MapBitmap.h"
#include "print/PrintPage.h"
#include "print/Printer.h"
#include "print/RasterPrint.h"
#include "raster/Bitmap.h"
#include "support/SyntheticMap.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace {

class OkPrompt : public HeadlessPrompt {
public:
    bool PrintDialog(TPrintRequest&) override { return true; }
};

OkPrompt g_prompt;
QTemporaryDir* g_dir = nullptr;

// Resident memory high-water mark of the process in MB (VmHWM), and its
// reset to what is resident now.
double PeakMB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

void ResetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The map of `tvdtool gen 100000` and the page over its middle at 1:500.
TPrintOptions Setup()
{
    if (!g_dir) {
        InitGlobalState();
        InstallPrinting();
        SetPrompt(&g_prompt);
        g_dir = new QTemporaryDir;
        GenerateMixedMap(100000);
        QPrinter& p = Printer();
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(g_dir->filePath(QStringLiteral("raster.pdf")));
        p.setResolution(600);
        p.setPageSize(QPageSize(QPageSize::A4));
        p.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        SetBitmapOptionsAsker([](bool, double&, double&) { return true; });
    }
    BitmapPixelFormat = TPixelFormat::pf16bit;
    BitmapMirror = false;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    MapViewport->GetMaxViewport(x1, y1, x2, y2, false);
    PrintOriginX = (x1 + x2) / 2 - 60;
    PrintOriginY = (y1 + y2) / 2 - 45;
    TPrintOptions o;
    o.CustomScale = true;
    o.CustomScaleText = QStringLiteral("500");
    o.RotationText = QStringLiteral("50");
    return o;
}

void BM_RasterPageRotated600dpi16bit(benchmark::State& state)
{
    const TPrintOptions o = Setup();
    double peak = 0;
    for (auto _ : state) {
        ResetPeak();
        if (PrintPage(o, ptRaster) != TPrintResult::Printed)
            state.SkipWithError("not printed");
        peak = std::max(peak, PeakMB());
    }
    state.counters["peak_MB"] = peak;
    state.counters["target_peak_MB"] = 800;
    state.counters["pdf_kB"] = QFile(Printer().outputFileName()).size() / 1000.0;
    state.counters["target_ms"] = 6000;
}

// The turned picture alone, without the printer.
void BM_RenderRotatedMapBitmap600dpi16bit(benchmark::State& state)
{
    Setup();
    const double pixel = 0.0254 / 600 * 500;
    double peak = 0;
    for (auto _ : state) {
        ResetPeak();
        double minx = PrintOriginX, miny = PrintOriginY;
        double maxx = minx + 6551 * pixel, maxy = miny + 4492 * pixel;
        std::unique_ptr<TBitmap> b = RenderRotatedMapBitmap(minx, miny, maxx, maxy, 500, 600, false, false,
                                                            M_PI / 4, PrintOriginX, PrintOriginY);
        if (!b)
            state.SkipWithError("no picture");
        peak = std::max(peak, PeakMB());
    }
    state.counters["peak_MB"] = peak;
}

} // namespace

BENCHMARK(BM_RasterPageRotated600dpi16bit)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RenderRotatedMapBitmap600dpi16bit)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
