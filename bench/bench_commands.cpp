// The Points and Edit menus' commands on large maps: point numbers taken
// from texts for 100,000 unnumbered points among 100,000 texts, and the
// selection by colour over 1,000,000 objects of which half match.
#include "BenchMain.h"

#include "document/Globals.h"
#include "document/ObjectSelection.h"
#include "document/PointNumbers.h"
#include "document/SpatialIndex.h"
#include "document/objects/Tfreept.h"
#include "document/Tobjlist.h"
#include "document/objects/Ttext.h"
#include "document/Tundo.h"
#include "support/SyntheticMap.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int Points = 100000;
constexpr int Texts = 100000;
constexpr int Objects = 1000000;

std::vector<T_Free_Point*> g_points;

// Points scattered over a square kilometre of the 2000 system, each with
// its number written 0.2 to 1.4 m away (a fifth of them too far for the
// radius of 1 m), texts and points in a shuffled order.
void SetupPointsMap()
{
    if (!g_points.empty())
        return;
    InitGlobalState();
    std::mt19937 rng(34);
    std::uniform_real_distribution<double> place(0, 1000), offset(0.2, 1.4), turn(0, 6.283185307179586);
    std::vector<T_Node*> nodes;
    for (int i = 0; i < Points; ++i) {
        const double x = 5550000 + place(rng), y = 6540000 + place(rng);
        auto* p = new T_Free_Point(QString(), x, y, 0, QString(), 0, clBlack);
        g_points.push_back(p);
        nodes.push_back(p);
        const double r = offset(rng), a = turn(rng);
        nodes.push_back(new T_Text(x + r * std::cos(a), y + r * std::sin(a), 0, HideBackgroundOff, TFont{},
                                   QString::number(i + 1), 0, clBlack));
    }
    std::shuffle(nodes.begin(), nodes.end(), rng);
    UndoList->UndoOff();
    for (T_Node* n : nodes)
        MapObjects->Add(n);
    UndoList->UndoOn();
    UndoList->Clear();
}

void RefreshIndex()
{
    std::vector<int> positions;
    TIndexQuery q;
    q.MinX = q.MaxX = 5550000;
    q.MinY = q.MaxY = 6540000;
    MapObjects->Candidates(q, positions);
}

void BM_PointNumbersFromTexts(benchmark::State& state)
{
    SetupPointsMap();
    RefreshIndex();
    int numbered = 0;
    for (auto _ : state) {
        numbered = NumbersFromTexts(1.0);
        state.PauseTiming();
        for (T_Free_Point* p : g_points)
            p->Number.clear();
        UndoList->Clear();
        // The map on the screen has been drawn, and its index built, before
        // the command runs.
        RefreshIndex();
        state.ResumeTiming();
    }
    state.counters["numbered"] = numbered;
    state.counters["target_ms"] = 500;
}
BENCHMARK(BM_PointNumbersFromTexts)->Unit(benchmark::kMillisecond);

void BM_SelectByColour(benchmark::State& state)
{
    g_points.clear();
    InitGlobalState();
    GenerateMixedMap(Objects);
    const TColor wanted = RGBColor(200, 10, 10);
    int i = 0;
    for (T_Node* n : *MapObjects)
        n->PColor = i++ % 2 ? wanted : clBlack;
    ActiveColor = wanted;
    int selected = 0;
    for (auto _ : state)
        selected = SelectObjectsBy(*MapObjects, ActiveSelectRule(TSelectBy::Color), true).Selected;
    state.counters["selected"] = selected;
    state.counters["target_ms"] = 1000;
}
BENCHMARK(BM_SelectByColour)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
