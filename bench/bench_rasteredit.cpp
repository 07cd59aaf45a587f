// Raster editing on one core: white over the whole of an A0 1-bit scan
// (20,000 x 28,000) with raster undo copies on, the merge of two 10,000 x
// 10,000 24-bit rasters lying half over each other, and the cut of such a
// raster to a closed line of 10,000 vertices. Targets (counter
// target_ms): 1000, 2000 and 1000 ms. Each run starts from a fresh map
// whose rasters share the prepared pictures, as rasters read from a map
// file hold theirs.
#include "BenchMain.h"
#include "RasterBench.h"
#include "document/Globals.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "platform/UserPrompt.h"
#include "raster/Bitmap.h"
#include "raster/TBmap.h"
#include "raster/edit/RasterEdit.h"

#include <cmath>
#include <cstring>

namespace {

const TBitmap& Scan()
{
    static TBitmap* scan = rasterbench::NewLinedScan();
    return *scan;
}

const TBitmap& Colour(int which)
{
    static TBitmap* colour[2] = {};
    if (!colour[which])
        colour[which] = rasterbench::NewNoisyColour(88172645463325252ull + std::uint64_t(which));
    return *colour[which];
}

// A fresh map holding the rasters given (corner X, Y; 0.1 m a pixel).
void FreshMap(std::initializer_list<std::pair<const TBitmap*, std::pair<double, double>>> Rasters)
{
    MapObjects->RemoveList();
    UndoList->Clear();
    for (const auto& r : Rasters)
        MapObjects->Add(new T_BitMap(r.second.first, r.second.second, r.first->Height() / 10.0, r.first->Width() / 10.0,
                                     new TBitmap(*r.first), 0, clWhite));
    UndoList->Clear();
}

struct Session {
    Session()
    {
        InitGlobalState();
        RegisterRasterMaker();
        SetPrompt(&quiet);
    }
    ~Session()
    {
        MapObjects->RemoveList();
        SetPrompt(nullptr);
        FreeGlobalObjects();
    }
    HeadlessPrompt quiet;
};

void BM_EraseWholeScanWithUndoCopies(benchmark::State& state)
{
    Session s;
    Cfg.UndoBitmaps = true;
    const TBitmap& scan = Scan();
    for (auto _ : state) {
        state.PauseTiming();
        FreshMap({{&scan, {10000, 0}}});
        state.ResumeTiming();
        if (EraseRasterRect(10000 - 2800, 0, 10000, 2000) != TRasterEditResult::Changed)
            state.SkipWithError("nothing erased");
    }
    state.counters["target_ms"] = 1000;
}

void BM_MergeTwoColourRasters(benchmark::State& state)
{
    Session s;
    const TBitmap& a = Colour(0);
    const TBitmap& b = Colour(1);
    for (auto _ : state) {
        state.PauseTiming();
        FreshMap({{&a, {10000, 0}}, {&b, {10000, 500}}});
        state.ResumeTiming();
        if (MergeRasters() != TRasterEditResult::Changed)
            state.SkipWithError("merge refused");
        state.PauseTiming();
        const TBitmap* m = static_cast<T_BitMap*>(MapObjects->GetItems(0))->IBitmap;
        state.counters["merged_Mpx"] = double(m->Width()) * m->Height() / 1e6;
        state.ResumeTiming();
    }
    state.counters["target_ms"] = 2000;
}

void BM_CutToTenThousandVertexLine(benchmark::State& state)
{
    Session s;
    const TBitmap& a = Colour(0);
    for (auto _ : state) {
        state.PauseTiming();
        FreshMap({{&a, {10000, 0}}});
        // A closed wavy ring around the raster's centre, 10,000 vertices.
        auto* line = new T_Line(9500, 500, 0, clBlack, 0, 0);
        for (int i = 0; i < 10000; ++i) {
            const double t = i * 2 * M_PI / 10000, r = 420 + 60 * std::sin(37 * t);
            line->AddPoint(9500 + r * std::cos(t), 500 + r * std::sin(t));
        }
        line->AddPoint(9500 + 420, 500);
        line->Selected = true;
        MapObjects->Add(line);
        UndoList->Clear();
        state.ResumeTiming();
        if (CropRasterToLine() != TRasterEditResult::Changed)
            state.SkipWithError("nothing cut");
    }
    state.counters["target_ms"] = 1000;
}

} // namespace

BENCHMARK(BM_EraseWholeScanWithUndoCopies)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MergeTwoColourRasters)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CutToTenThousandVertexLine)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
