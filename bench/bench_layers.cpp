// The layer manager on a map of a million objects over a thousand layers
// (and a thousand empty layers beside them): deleting the empty layers,
// clearing a layer of 100,000 objects and undoing it, and putting the map's
// objects in the list's layer order.
#include "document/Globals.h"
#include "document/LayerObjects.h"
#include "document/Tlayer.h"
#include "document/objects/Tnode.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "platform/UserPrompt.h"
#include "ui/dialogs/Lay_dlg.h"
#include "ui/commands/MapCommands.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <random>

namespace {

constexpr int kObjects = 1000000;
constexpr int kLayers = 1000;
constexpr int kBigLayer = 1; // 100,000 objects
constexpr int kBigCount = 100000;

// Every question answered Yes.
class YesPrompt : public HeadlessPrompt {
public:
    void Message(const QString&, Kind) override {}
    bool AskYesNo(const QString&) override { return true; }
};

YesPrompt g_yes;

void FillMap()
{
    InitGlobalState();
    for (int i = 1; i <= 2 * kLayers; ++i)
        MapLayers->Add(new T_Layer(unsigned(i), QStringLiteral("Warstwa %1").arg(i), clBlack, 0, 1.3, 0, false));
    std::mt19937 rnd(7);
    std::uniform_int_distribution<int> layer(2, kLayers);
    std::uniform_real_distribution<double> pos(0, 10000);
    UndoList->UndoOff();
    for (int i = 0; i < kObjects; ++i) {
        const unsigned nr = i % (kObjects / kBigCount) == 0 ? kBigLayer : unsigned(layer(rnd));
        const double x = pos(rnd), y = pos(rnd);
        auto* line = new T_Line(x, y, nr, clBlack, 0, 1.3);
        line->AddPoint(x, y);
        line->AddPoint(x + 3, y + 2);
        line->SetExtends();
        MapObjects->Add(line);
    }
    UndoList->UndoOn();
    UndoList->Clear();
}

struct Shared {
    Shared()
    {
        SetPrompt(&g_yes);
        FillMap();
    }
};

Shared& Map()
{
    static Shared s;
    return s;
}

void BM_DeleteEmptyLayers(benchmark::State& state)
{
    Map();
    TLayerDlg& d = LayerDlg();
    for (auto _ : state) {
        state.PauseTiming();
        d.FormShow();
        state.ResumeTiming();
        d.DeleteEmptyLayers();
        state.PauseTiming();
        if (d.Count() != kLayers + 1) {
            state.SkipWithError("the empty layers were not the ones deleted");
            break;
        }
        state.ResumeTiming();
    }
    d.FormClose();
    state.counters["target_ms"] = 100;
}
BENCHMARK(BM_DeleteEmptyLayers)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ClearLayer100k(benchmark::State& state)
{
    Map();
    TLayerDlg& d = LayerDlg();
    d.FormShow();
    for (auto _ : state) {
        d.SetCurrent(kBigLayer);
        d.ClearLayer();
        state.PauseTiming();
        if (MapObjects->Count() != kObjects - kBigCount) {
            state.SkipWithError("the layer was not cleared");
            break;
        }
        UndoList->Undo();
        UndoList->Clear();
        state.ResumeTiming();
    }
    d.FormClose();
    state.counters["target_ms"] = 200;
}
BENCHMARK(BM_ClearLayer100k)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_UndoClearLayer100k(benchmark::State& state)
{
    Map();
    TLayerDlg& d = LayerDlg();
    d.FormShow();
    for (auto _ : state) {
        state.PauseTiming();
        d.SetCurrent(kBigLayer);
        d.ClearLayer();
        state.ResumeTiming();
        UndoList->Undo();
        state.PauseTiming();
        if (MapObjects->Count() != kObjects || CountLayerObjects(kBigLayer) != kBigCount) {
            state.SkipWithError("the undo did not bring the layer back");
            break;
        }
        UndoList->Clear();
        state.ResumeTiming();
    }
    d.FormClose();
    state.counters["target_ms"] = 200;
}
BENCHMARK(BM_UndoClearLayer100k)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SortObjectsByLayerOrder(benchmark::State& state)
{
    Map();
    TLayerDlg& d = LayerDlg();
    d.FormShow();
    bool reversed = false;
    for (auto _ : state) {
        state.PauseTiming();
        // Each round turns the list over, so that every round reorders.
        reversed = !reversed;
        d.SetCurrent(d.Count() - 1);
        for (int i = 1; i < d.Count() - 1; ++i) {
            d.SetCurrent(d.Count() - 1);
            d.LayerListLbDragDrop(d.Count() - 1, i);
        }
        state.ResumeTiming();
        d.SortObjects();
        state.PauseTiming();
        // Every object's layer comes no earlier in the list than the one
        // before it.
        std::vector<int> place(2 * kLayers + 1, 0);
        for (int r = 0; r < d.Count(); ++r)
            place[d.ItemLayer(r)->Number] = r;
        bool ordered = MapObjects->Count() == kObjects;
        int last = 0;
        for (const T_Node* node : *MapObjects) {
            const int p = place[node->LayerNumber];
            ordered = ordered && p >= last;
            last = p;
        }
        if (!ordered) {
            state.SkipWithError("the objects are not in layer order");
            break;
        }
        state.ResumeTiming();
    }
    d.FormClose();
    state.counters["target_ms"] = 300;
}
BENCHMARK(BM_SortObjectsByLayerOrder)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    FreeMapDialogs();
    FreeGlobalObjects();
    SetPrompt(nullptr);
    benchmark::Shutdown();
    return 0;
}
