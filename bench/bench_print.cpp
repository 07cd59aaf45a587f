// Printing: one A4 page at 600 dpi written as PDF, of the whole of a map of
// 100,000 objects and of a hundredth of a map of a million objects; and a
// redraw of the print preview of the 100,000 objects, which must keep up
// with the main window's 100 ms.
#include "BenchMain.h"
#include "document/Globals.h"
#include "document/Tobjlist.h"
#include "document/render/View.h"
#include "platform/UserPrompt.h"
#include "print/PrintPage.h"
#include "print/PrintPreview.h"
#include "print/Printer.h"
#include "support/SyntheticMap.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace {

// The print dialog answers OK at once.
class OkPrompt : public HeadlessPrompt {
public:
    bool PrintDialog(TPrintRequest&) override { return true; }
};

OkPrompt g_prompt;
long long g_objects = -1;
QTemporaryDir* g_dir = nullptr;

void Map(long long Objects)
{
    if (g_objects == Objects)
        return;
    if (g_objects < 0) {
        InitGlobalState();
        InstallPrinting();
        SetPrompt(&g_prompt);
        g_dir = new QTemporaryDir;
    }
    MapObjects->RemoveList();
    GenerateMixedMap(Objects);
    g_objects = Objects;
    QPrinter& p = Printer();
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(g_dir->filePath(QStringLiteral("bench.pdf")));
    p.setResolution(600);
    p.setPageSize(QPageSize(QPageSize::A4));
    p.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

// The page covers Fraction of the map's extent (by area), centred on it;
// the scale is the one that makes it so.
TPrintOptions PageOn(double Fraction)
{
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    MapViewport->GetMaxViewport(x1, y1, x2, y2, false);
    const double pageH = Printer().height() / 600.0 * 0.0254, pageW = Printer().width() / 600.0 * 0.0254;
    const double side = std::sqrt(Fraction);
    const double h = (x2 - x1) * side, w = (y2 - y1) * side;
    const int scale = int(std::ceil(std::max(h / pageH, w / pageW)));
    TPrintOptions o;
    o.CustomScale = true;
    o.CustomScaleText = QString::number(scale);
    PrintOriginX = (x1 + x2) / 2 - h / 2;
    PrintOriginY = (y1 + y2) / 2 - w / 2;
    return o;
}

void PrintPdf(benchmark::State& state, long long Objects, double Fraction, double TargetMs)
{
    Map(Objects);
    const TPrintOptions o = PageOn(Fraction);
    for (auto _ : state) {
        if (PrintPage(o) != TPrintResult::Printed)
            state.SkipWithError("not printed");
    }
    state.counters["pdf_kB"] = QFile(Printer().outputFileName()).size() / 1000.0;
    state.counters["target_ms"] = TargetMs;
}

void BM_PrintWholeMap100k(benchmark::State& state)
{
    PrintPdf(state, 100000, 1.0, 4000);
}

void BM_PrintHundredthOfMap1M(benchmark::State& state)
{
    PrintPdf(state, 1000000, 0.01, 500);
}

void BM_PreviewRedraw100k(benchmark::State& state)
{
    Map(100000);
    TPrintOptions o = PageOn(0.25);
    o.XText = QString::number(PrintOriginX, 'f', 2);
    o.YText = QString::number(PrintOriginY, 'f', 2);
    TPrintPreview preview(o);
    preview.SetSize(1600, 1000);
    preview.PreviewViewport().Scale = o.CustomScaleText.toInt();
    preview.PreviewViewport().SetAllObjects(false);
    for (auto _ : state) {
        if (!preview.RedrawPreview())
            state.SkipWithError("not drawn");
        benchmark::DoNotOptimize(preview.Image().constBits());
    }
    state.counters["target_ms"] = 100;
}

} // namespace

BENCHMARK(BM_PrintWholeMap100k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PrintHundredthOfMap1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PreviewRedraw100k)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
