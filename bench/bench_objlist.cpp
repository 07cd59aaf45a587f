// The open map's list with undo recording: adding a million objects,
// deleting half of 200,000 selected objects, and undoing that deletion.
#include "document/Globals.h"
#include "document/objects/Tnode.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"

#include <benchmark/benchmark.h>
#include <algorithm>

namespace {

// Times bulk edits of the global map list while the undo list records them. FillMap adds bare
// BenchNode points as one undo step, and SelectEveryOther marks half of them for deletion. Each
// round builds its map anew between InitGlobalState and FreeGlobalObjects, with the timer paused
// around the steps that are not measured. The counts are checked after the timed step, since a
// time means nothing if the edit did not do its full work.
class BenchNode : public T_Node {
public:
    BenchNode(double x, double y)
        : T_Node(x, y, 0, clBlack)
    {
    }
    int TypeTag() const override { return otFreePoint; }
    void Draw(T_Viewport&, bool) override {}
    void DrawShape(T_Viewport&) override {}
    bool VisibleCut(double minxc, double minyc, double maxxc, double maxyc) override
    {
        return X >= minxc && X <= maxxc && Y >= minyc && Y <= maxyc;
    }
    void GetMax(double& minx, double& miny, double& maxx, double& maxy) override
    {
        minx = std::min(minx, X);
        miny = std::min(miny, Y);
        maxx = std::max(maxx, X);
        maxy = std::max(maxy, Y);
    }
    T_Node* Duplicate() override { return new BenchNode(X, Y); }
};

void FillMap(int count)
{
    // The pair around the loop makes all the adds one undo step; BM_AddMillionWithUndo checks this
    // through UndoLevel.
    UndoList->BeginUndo();
    // The division i / 1000 is between integers, so the nodes fill rows of 1,000: i = 2345 lands
    // at (345, 2).
    for (int i = 0; i < count; ++i)
        MapObjects->Add(new BenchNode(i % 1000, i / 1000));
    UndoList->EndUndo();
}

void SelectEveryOther()
{
    // Starting with false skips the first node and takes the second, the fourth and so on, which
    // gives exactly 100,000 of 200,000.
    bool on = false;
    for (T_Node* n : *MapObjects) {
        n->Selected = on;
        on = !on;
    }
}

void BM_AddMillionWithUndo(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        InitGlobalState();
        state.ResumeTiming();
        FillMap(1000000);
        state.PauseTiming();
        if (MapObjects->Count() != 1000000 || UndoList->UndoLevel != 2)
            state.SkipWithError("the map was not filled as one step");
        FreeGlobalObjects();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddMillionWithUndo)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DeleteHalfOf200kSelected(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        InitGlobalState();
        FillMap(200000);
        SelectEveryOther();
        state.ResumeTiming();
        MapObjects->RemoveSelectedNode();
        state.PauseTiming();
        // List must hold the deleted objects alone; the 200,000 adds of FillMap do not count in
        // it.
        if (MapObjects->Count() != 100000 || UndoList->List.size() != 100000)
            state.SkipWithError("the deletion did not record 100,000 objects");
        FreeGlobalObjects();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteHalfOf200kSelected)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_UndoThatDelete(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        InitGlobalState();
        FillMap(200000);
        SelectEveryOther();
        MapObjects->RemoveSelectedNode();
        state.ResumeTiming();
        // Takes back the deletion only. FillMap's step stays, so the count must return to 200,000
        // and not fall to 0.
        UndoList->Undo();
        state.PauseTiming();
        if (MapObjects->Count() != 200000 || !UndoList->List.empty())
            state.SkipWithError("the undo did not bring the objects back");
        FreeGlobalObjects();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoThatDelete)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
