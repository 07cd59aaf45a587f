// Redrawing symbols at 1920 x 1080: 20,000 symbols of a catalogue of 1,000
// types and 20,000 symbols of 100 blocks of 20 entities each, all in the
// window (zoom all), and the same map zoomed in four times.
#include "BenchMain.h"
#include "document/Globals.h"
#include "document/objects/TBlocks.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tstlist.h"
#include "document/objects/Tsymbol.h"
#include "document/Tundo.h"
#include "document/render/Canvas.h"
#include "document/render/View.h"

#include <benchmark/benchmark.h>
#include <QGuiApplication>
#include <QImage>
#include <cmath>
#include <memory>
#include <random>

namespace {

// Symbols pick their type or block by the remainder of their index, so each of the 1,000 types is
// used 20 times and each of the 100 blocks 200 times.
constexpr int Types = 1000;
constexpr int CatalogueSymbols = 20000;
constexpr int Blocks = 100;
constexpr int Entities = 20;
constexpr int BlockSymbols = 20000;

// Definitions as the shipped tables draw them: circles, discs, polygons,
// lines and points of a few millimetres.
QString Definition(int i)
{
    // The reach r runs from 5 to 15. Shapes repeat every 5 types and sizes every 11, which makes
    // 55 different drawings. Type 7 has r = 12 and shape 2, the triangle 12,0 -6,-12 -6,12 closed
    // on its first corner.
    const int r = 5 + i % 11;
    switch (i % 5) {
    case 0:
        return QStringLiteral("łuk -%1,-%1 %1,%1 0,%1 0,%1;punkt 0,0").arg(r);
    case 1:
        return QStringLiteral("włuk -%1,-%1 %1,%1 0,%1 0,%1").arg(r);
    case 2:
        return QStringLiteral("poly 4 %1,0 -%2,-%1 -%2,%1 %1,0;punkt 0,0").arg(r).arg(r / 2);
    case 3:
        return QStringLiteral("wpoly 5 %1,-%1 %1,%1 -%1,%1 -%1,-%1 %1,-%1").arg(r);
    default:
        return QStringLiteral("linia -%1,0 %1,0;linia 0,-%1 0,%1").arg(r);
    }
}

// Builds the global map for one benchmark call and ties the viewport to an off-screen image. The
// viewport holds a bare pointer to the canvas, and the canvas paints on image, so image is
// declared first and outlives it. Types and blocks are added whatever the flags say; the flags
// choose only which symbols are placed.
struct Scene {
    QImage image{1920, 1080, QImage::Format_RGB32};
    std::unique_ptr<TCanvas> canvas;

    explicit Scene(bool catalogue, bool blocks)
    {
        InitGlobalState();
        canvas = std::make_unique<TCanvas>(&image);
        MapViewport->Canvas = canvas.get();
        MapViewport->Scale = 500;
        MapViewport->Resize();
        // The seed is fixed, and the blocks use up the same random numbers in every scene, so the
        // catalogue symbols lie in the same places with or without block symbols.
        std::mt19937 gen(2026);
        std::uniform_real_distribution<double> north(0, 560), east(0, 1000), unit(-1, 1),
            heading(0, 6.283185307179586);
        for (int i = 0; i < Types; ++i)
            SymbolTypes->Add(new T_Symbol_Type(QStringLiteral("S%1").arg(i), QString(), Definition(i), true, 1.3));
        for (int b = 0; b < Blocks; ++b) {
            std::vector<T_Node*> entities;
            for (int e = 0; e < Entities; ++e) {
                auto* l = new T_Line(0, 0, 0, clBlack, 0, 1.3);
                // The first point lies within 2 of the block's origin along each axis and the
                // other two within 1 of the first, so no block reaches beyond 3.
                const double x = 2 * unit(gen), y = 2 * unit(gen);
                l->AddPoint(x, y);
                l->AddPoint(x + unit(gen), y + unit(gen));
                l->AddPoint(x + unit(gen), y + unit(gen));
                entities.push_back(l);
            }
            MapBlocks->Add(new T_Block(QStringLiteral("BLK%1").arg(b), 0, 0, std::move(entities)));
        }
        UndoList->UndoOff();
        if (catalogue) {
            for (int i = 0; i < CatalogueSymbols; ++i)
                MapObjects->Add(new T_Symbol(QString(), north(gen), east(gen), heading(gen), 0,
                                             QStringLiteral("s%1").arg(i % Types), 0, clBlack));
        }
        if (blocks) {
            for (int i = 0; i < BlockSymbols; ++i)
                MapObjects->Add(new T_Symbol(QString(), north(gen), east(gen), heading(gen), 0,
                                             QStringLiteral("blk%1").arg(i % Blocks), 0, clBlack));
        }
        UndoList->UndoOn();
        // The links are made once, as closing the block list does.
        RelinkSymbolBlocks();
    }
    ~Scene()
    {
        // The viewport has to let go of the canvas before it is destroyed, and the globals go last
        // because this line still needs MapViewport.
        MapViewport->Canvas = nullptr;
        canvas.reset();
        FreeGlobalObjects();
    }
    void Draw()
    {
        MapViewport->Clear();
        MapObjects->DrawObjects(*MapViewport, false);
    }
};

void Run(benchmark::State& state, bool catalogue, bool blocks, double zoom)
{
    // The constructor sets up the globals, so it must run before MapViewport is used. Each call
    // builds its own scene, outside the timed loop.
    Scene s(catalogue, blocks);
    // These are the ranges of north and east in Scene, so every symbol's position falls inside the
    // window.
    MapViewport->SetNewWindow(0, 0, 560, 1000);
    if (zoom != 1)
        MapViewport->Zoom(zoom);
    for (auto _ : state)
        s.Draw();
    state.counters["zoom"] = MapViewport->EnlargeFactor;
}

void BM_CatalogueSymbols(benchmark::State& state)
{
    Run(state, true, false, 1);
}
BENCHMARK(BM_CatalogueSymbols)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_BlockSymbols(benchmark::State& state)
{
    Run(state, false, true, 1);
}
BENCHMARK(BM_BlockSymbols)->Unit(benchmark::kMillisecond)->MinTime(2);

// The target: both kinds on one map.
void BM_BothZoomAll(benchmark::State& state)
{
    Run(state, true, true, 1);
}
BENCHMARK(BM_BothZoomAll)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_BothZoomed4x(benchmark::State& state)
{
    // A factor below 1 enlarges the map: 0.25 is the fourfold zoom.
    Run(state, true, true, 0.25);
}
BENCHMARK(BM_BothZoomed4x)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
