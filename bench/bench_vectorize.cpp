// Vectorisation of a whole A0 sheet scanned at 300 dpi: the synthetic map
// of 20,000 objects (tvdtool gen 20000) drawn in bands into a two-colour
// picture of 9,933 x 14,043 pixels, attached as a raster, then traced by
// our engine and every line accepted into the map, as "Wektoryzuj całość"
// does with the default options. Target: under 10 s on one core, peak
// memory of the process under 600 MB (printed as peak_MB).
#include "BenchMain.h"
#include "document/Globals.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "document/render/Canvas.h"
#include "document/render/View.h"
#include "raster/Bitmap.h"
#include "raster/TBmap.h"
#include "raster/vectorize/RouterLibrary.h"
#include "raster/vectorize/Vectorize.h"
#include "support/SyntheticMap.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

constexpr int SheetWidth = 9933;  // 841 mm at 300 dpi
constexpr int SheetHeight = 14043; // 1189 mm
constexpr int Band = 512;

struct Sheet {
    T_BitMap* Raster = nullptr;
    double Ink = 0;
};

Sheet& TheSheet()
{
    static Sheet* sheet = [] {
        auto* s = new Sheet;
        InitGlobalState();
        RegisterRasterMaker();
        GenerateMixedMap(20000);
        double minx0, miny0, maxx0, maxy0;
        MapViewport->GetMaxViewport(minx0, miny0, maxx0, maxy0, false);
        // A 300 dpi print of the middle of the map at 1:500: pens as thick
        // as on paper.
        MapViewport->PixelSizeX = MapViewport->PixelSizeY = 0.0254 / 300;
        MapViewport->Scale = 500;
        const double px = 500 * 0.0254 / 300;
        const double top = (minx0 + maxx0) / 2 + SheetHeight * px / 2;
        const double miny = (miny0 + maxy0) / 2 - SheetWidth * px / 2;
        auto* picture = new TBitmap;
        picture->Create(SheetWidth, SheetHeight, 1, {qRgb(255, 255, 255), qRgb(0, 0, 0)});
        QImage band(SheetWidth, Band, QImage::Format_RGB32);
        long long ink = 0;
        for (int r0 = 0; r0 < SheetHeight; r0 += Band) {
            band.fill(Qt::white);
            {
                TCanvas canvas(&band);
                T_Viewport& v = *MapViewport;
                v.Canvas = &canvas;
                v.SetWindow(v.minx, v.miny, 1);
                v.SetNewWindow(top - (r0 + Band) * px, miny, top - r0 * px, miny + SheetWidth * px);
                MapObjects->DrawObjects(v, true);
                v.Canvas = nullptr;
            }
            for (int r = 0; r < Band && r0 + r < SheetHeight; ++r) {
                const QRgb* in = reinterpret_cast<const QRgb*>(band.constScanLine(r));
                std::uint8_t* out = picture->ScanLineForWrite(r0 + r);
                for (int c = 0; c < SheetWidth; ++c)
                    if (qGray(in[c]) < 128) {
                        out[c >> 3] |= std::uint8_t(0x80 >> (c & 7));
                        ++ink;
                    }
            }
        }
        s->Ink = double(ink) / (double(SheetWidth) * SheetHeight);
        // Only the raster stays: the lines traced are what is measured.
        MapObjects->RemoveList();
        s->Raster = new T_BitMap(top, miny, SheetHeight * px, SheetWidth * px, picture, 0, clWhite);
        MapObjects->Add(s->Raster);
        UndoList->Clear();
        return s;
    }();
    return *sheet;
}

void BM_VectorizeA0Sheet(benchmark::State& state)
{
    Sheet& s = TheSheet();
    QString reason;
    if (!LoadRouterLibrary(&reason)) {
        state.SkipWithError(qPrintable(reason));
        return;
    }
    int lines = 0;
    for (auto _ : state) {
        lines = TraceRaster(*s.Raster, TVectOptions{});
        state.PauseTiming();
        UndoList->Undo();
        UndoList->Clear();
        state.ResumeTiming();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["lines"] = lines;
    state.counters["ink_pct"] = s.Ink * 100;
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024;
    state.counters["target_ms"] = 10000;
}
BENCHMARK(BM_VectorizeA0Sheet)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
