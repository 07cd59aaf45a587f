// Rasters: redrawing a map that holds a 10,000 x 10,000 24-bit picture and
// an A0 1-bit scan (20,000 x 28,000) on a 1920 x 1080 canvas at zoom-all,
// at one picture pixel per canvas pixel and at eight canvas pixels per
// picture pixel (zoom-all also with the reduced copies); and writing and
// reading that map (the picture bytes per second). The pictures are made in
// memory.
#include "BenchMain.h"
#include "document/Globals.h"
#include "document/io/Storage.h"
#include "document/io/TextFile.h"
#include "document/Tobjlist.h"
#include "document/render/Canvas.h"
#include "document/render/View.h"
#include "raster/Bitmap.h"
#include "raster/TBmap.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>

namespace {

constexpr int ColourSide = 10000;
constexpr int ScanWidth = 20000;
constexpr int ScanHeight = 28000;
// Terrain: the colour picture at 0.1 m a pixel over X 0..1000, Y 0..1000;
// the scan at 0.05 m a pixel beside it, over X -400..1000, Y 1100..2100.
constexpr double ColourPixel = 0.1;
constexpr double ScanPixel = 0.05;

std::uint64_t Next(std::uint64_t& s)
{
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
}

struct Scene {
    QImage image{1920, 1080, QImage::Format_RGB32};
    std::unique_ptr<TCanvas> canvas;
    qint64 pictureBytes = 0;
    std::unique_ptr<QTemporaryDir> dir;
};

Scene& TheScene()
{
    static Scene* scene = [] {
        auto* s = new Scene;
        InitGlobalState();
        RegisterRasterMaker();
        auto* colour = new TBitmap;
        colour->Create(ColourSide, ColourSide, 24);
        std::uint64_t seed = 88172645463325252ull;
        for (int r = 0; r < ColourSide; ++r) {
            std::uint8_t* row = colour->ScanLineForWrite(r);
            // Smooth colours with noise, so some bytes are 26 and escaped.
            for (int c = 0; c < ColourSide * 3; c += 8) {
                const std::uint64_t v = Next(seed);
                std::memcpy(row + c, &v, std::min(8, ColourSide * 3 - c));
            }
        }
        auto* scan = new TBitmap;
        scan->Create(ScanWidth, ScanHeight, 1, {qRgb(0, 0, 0), qRgb(255, 255, 255)});
        for (int r = 0; r < ScanHeight; ++r) {
            std::uint8_t* row = scan->ScanLineForWrite(r);
            // Mostly white paper with a line now and then.
            std::memset(row, 0xff, ScanWidth / 8);
            if (r % 97 == 0)
                std::memset(row, 0, ScanWidth / 8);
            row[(r * 7) % (ScanWidth / 8)] = 0;
        }
        s->pictureBytes = colour->SaveToBytes().size() + scan->SaveToBytes().size();
        MapObjects->Add(new T_BitMap(1000, 0, ColourSide * ColourPixel, ColourSide * ColourPixel, colour, 0, clWhite));
        MapObjects->Add(new T_BitMap(1000, 1100, ScanHeight * ScanPixel, ScanWidth * ScanPixel, scan, 0, clWhite));
        s->canvas = std::make_unique<TCanvas>(&s->image);
        MapViewport->Canvas = s->canvas.get();
        MapViewport->SetWindow(MapViewport->minx, MapViewport->miny, 1);
        s->dir = std::make_unique<QTemporaryDir>();
        return s;
    }();
    return *scene;
}

void Redraw(benchmark::State& state, double minx, double miny, double maxx, double maxy, bool all)
{
    Scene& s = TheScene();
    T_Viewport& v = *MapViewport;
    if (all)
        v.SetAllObjects(false);
    else
        v.SetNewWindow(minx, miny, maxx, maxy);
    for (auto _ : state) {
        v.Clear();
        MapObjects->DrawObjects(v, false);
        benchmark::DoNotOptimize(s.image.constBits());
    }
    state.counters["m_per_px"] = v.v2t(1);
}

// One canvas pixel per picture pixel: the window is as many picture
// pixels as the canvas has pixels, centred in the picture.
void Window(double cx, double cy, double pixel, double zoom, double& minx, double& miny, double& maxx, double& maxy)
{
    const double h = 1080 * pixel / zoom, w = 1920 * pixel / zoom;
    minx = cx - h / 2;
    maxx = cx + h / 2;
    miny = cy - w / 2;
    maxy = cy + w / 2;
}

void BM_RedrawZoomAll(benchmark::State& state)
{
    Redraw(state, 0, 0, 0, 0, true);
}

// With the reduced copies ("Stosuj piramidę rastrów"); the first redraw
// makes them.
void BM_RedrawZoomAllPyramid(benchmark::State& state)
{
    Cfg.BitmapPyramid = true;
    Redraw(state, 0, 0, 0, 0, true);
    Cfg.BitmapPyramid = false;
}

void BM_RedrawColourOneToOne(benchmark::State& state)
{
    double a, b, c, d;
    Window(500, 500, ColourPixel, 1, a, b, c, d);
    Redraw(state, a, b, c, d, false);
}

void BM_RedrawColourEightTimes(benchmark::State& state)
{
    double a, b, c, d;
    Window(500, 500, ColourPixel, 8, a, b, c, d);
    Redraw(state, a, b, c, d, false);
}

void BM_RedrawScanOneToOne(benchmark::State& state)
{
    double a, b, c, d;
    Window(300, 1600, ScanPixel, 1, a, b, c, d);
    Redraw(state, a, b, c, d, false);
}

void BM_RedrawScanEightTimes(benchmark::State& state)
{
    double a, b, c, d;
    Window(300, 1600, ScanPixel, 8, a, b, c, d);
    Redraw(state, a, b, c, d, false);
}

QString MapPath()
{
    return TheScene().dir->filePath(QStringLiteral("rasters.tvd"));
}

bool WriteMap(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return false;
    MapWriteVersion = MapFileVersion;
    TTextFile F(&file, 1 << 18);
    return WriteMapSections(F, 1, 1, 1) && F.Flush();
}

void BM_WriteRasterMap(benchmark::State& state)
{
    Scene& s = TheScene();
    for (auto _ : state) {
        if (!WriteMap(MapPath()))
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * s.pictureBytes);
}

void BM_ReadRasterMap(benchmark::State& state)
{
    Scene& s = TheScene();
    if (!QFile::exists(MapPath()) && !WriteMap(MapPath())) {
        state.SkipWithError("write failed");
        return;
    }
    for (auto _ : state) {
        T_Map_Document doc;
        if (!ReadMapFile(MapPath(), doc) || doc.Objects->Count() != 2)
            state.SkipWithError("read failed");
    }
    state.SetBytesProcessed(state.iterations() * s.pictureBytes);
}

} // namespace

BENCHMARK(BM_RedrawZoomAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawZoomAllPyramid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawColourOneToOne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawColourEightTimes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawScanOneToOne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawScanEightTimes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRasterMap)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadRasterMap)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
