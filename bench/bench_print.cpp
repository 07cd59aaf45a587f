// Printing: one A4 page at 600 dpi written as PDF, of the whole of a map of
// 100,000 objects and of a hundredth of a map of a million objects; and a
// redraw of the print preview of 100,000 objects, which must keep up with
// the main window's 100 ms.
#include "BenchMain.h"
#include "document/Globals.h"
#include "document/Tobjlist.h"
#include "document/render/Canvas.h"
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
bool g_lines = false;
QTemporaryDir* g_dir = nullptr;

// The map of `tvdtool gen Objects` (mixed as on a surveyor's map), or of
// `tvdtool gen Objects --lines` (the main window's redraw benchmark's kind).
void Map(long long Objects, bool Lines = false)
{
    if (g_objects == Objects && g_lines == Lines)
        return;
    if (g_objects < 0) {
        InitGlobalState();
        InstallPrinting();
        SetPrompt(&g_prompt);
        g_dir = new QTemporaryDir;
    }
    MapObjects->RemoveList();
    if (Lines)
        GenerateSyntheticMap(Objects);
    else
        GenerateMixedMap(Objects);
    g_objects = Objects;
    g_lines = Lines;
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
    // The open map has its spatial index from the screen's first drawing;
    // the first print builds it here, untimed.
    PrintPage(o);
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
    Map(100000, state.range(0) != 0);
    // At the map's scale (DefaultScaleRB), the page a quarter of the map.
    PageOn(0.25);
    TPrintOptions o;
    o.XText = QString::number(PrintOriginX, 'f', 2);
    o.YText = QString::number(PrintOriginY, 'f', 2);
    TPrintPreview preview(o);
    preview.SetSize(1600, 1000);
    preview.PreviewViewport().Scale = MapViewport->Scale;
    preview.PreviewViewport().SetAllObjects(false);
    preview.RedrawPreview();
    for (auto _ : state) {
        if (!preview.RedrawPreview())
            state.SkipWithError("not drawn");
        benchmark::DoNotOptimize(preview.Image().constBits());
    }
    state.counters["target_ms"] = 100;
}

// The same map drawn by the screen's viewport on a surface of the preview's
// size, as the main window redraws it: the preview's own cost is what it
// adds to this.
void BM_ScreenRedraw100k(benchmark::State& state)
{
    Map(100000, state.range(0) != 0);
    QImage image(1600, 1000, QImage::Format_RGB32);
    TCanvas canvas(&image);
    T_Viewport& v = *MapViewport;
    v.Canvas = &canvas;
    v.SetAllObjects(false);
    MapObjects->DrawObjects(v, false);
    for (auto _ : state) {
        v.Clear();
        MapObjects->DrawObjects(v, false);
        benchmark::DoNotOptimize(image.constBits());
    }
    v.Canvas = nullptr;
}

} // namespace

BENCHMARK(BM_ScreenRedraw100k)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintWholeMap100k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PrintHundredthOfMap1M)->Unit(benchmark::kMillisecond)->Iterations(10);
// Arg 1: lines only, as the main window's redraw benchmark; 0: the mixed
// map.
BENCHMARK(BM_PreviewRedraw100k)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
