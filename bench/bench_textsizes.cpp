// The text size change (ChangeTextSizes) on a map of 1,000,000 objects:
// 900,000 lines and 100,000 texts of 2.5 mm spread over the same square,
// the window zoomed in to 1 % of the map's area. Each run changes every
// text (2.5 -> 3.5 mm, then back); the undo list is emptied untimed.
#include "MapWindowBench.h"

#include "document/objects/Ttext.h"
#include "ui/dialogs/Vart_dlg.h"

namespace {

using namespace mapbench;

constexpr int kObjects = 1000000;
constexpr int kTexts = 100000;

void FillTexts()
{
    FillLines(kObjects - kTexts, false);
    std::mt19937 rnd(777);
    std::uniform_real_distribution<double> pos(0, Side(kObjects));
    TFont font;
    font.Size = 10;
    UndoList->UndoOff();
    for (int i = 0; i < kTexts; ++i)
        MapObjects->Add(new T_Text(kX0 + pos(rnd), kY0 + pos(rnd), 0, HideBackgroundOff, font,
                                   QString::number(i % 997), 0, clBlack));
    UndoList->UndoOn();
}

void BM_ChangeTextSizes(benchmark::State& state)
{
    WindowFixture& f = Shared();
    f.Make("texts", FillTexts);
    WindowFixture::Show(0.1, kX0, kY0, Side(kObjects));
    f.form->ValidateObjects();
    bool up = true;
    int changed = 0;
    for (auto _ : state) {
        changed = up ? ChangeTextSizes(QStringLiteral("2.5"), QStringLiteral("3.5"))
                     : ChangeTextSizes(QStringLiteral("3.5"), QStringLiteral("2.5"));
        up = !up;
        // What the next change meets: the map redrawn, the undo list empty.
        state.PauseTiming();
        UndoList->Clear();
        f.form->ValidateObjects();
        state.ResumeTiming();
    }
    state.counters["objects"] = kObjects;
    state.counters["changed"] = changed;
    state.counters["target_ms"] = 300;
}

} // namespace

BENCHMARK(BM_ChangeTextSizes)->Unit(benchmark::kMillisecond)->Iterations(6);

int main(int argc, char** argv)
{
    return mapbench::RunWindowBenchmarks(argc, argv);
}
