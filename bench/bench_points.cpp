// The point chooser and the point exports on large maps: the chooser's
// activation with 200,000 free points of which 50,000 are chosen, a range
// selection and a sort over them, the text export of 200,000 points, and
// "Wszystkie !" of a 100,000-point table onto a map of 100,000 points.
#include "document/Globals.h"
#include "document/tables/PointTable.h"
#include "document/objects/Tfreept.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "geodesy/points/PointChooser.h"
#include "geodesy/points/PointExport.h"
#include "geodesy/points/ZentrixTable.h"
#include "geodesy/points/window/PntExportDlg.h"
#include "platform/DecimalSeparator.h"

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>

namespace {

// Times the point chooser, the text export and the insertion of a whole point table on large maps.
// The chooser and export benchmarks share one map, which SetupMap builds on first use, and change
// only what is chosen from it. BM_AllTablePoints sets up its own global state and frees it at the
// end, so it has to stay registered after the others. The export dialog also lives across
// benchmarks, until main frees it.
constexpr int MapPoints = 200000;

// 200,000 numbered free points in a shuffled order.
void SetupMap()
{
    // Stays true for the rest of the process, so a later call does not rebuild the map even if the
    // global objects have been freed since.
    static bool done = false;
    if (done)
        return;
    done = true;
    InitGlobalState();
    std::vector<int> numbers(MapPoints);
    for (int i = 0; i < MapPoints; ++i)
        numbers[std::size_t(i)] = i + 1;
    std::shuffle(numbers.begin(), numbers.end(), std::mt19937(7));
    // For example n = 21 gives number "21a", X 5000007.77, Y 6000011.13, height 121 and an empty
    // code, as 21 divides by both 7 and 3.
    for (int n : numbers)
        MapObjects->Add(new T_Free_Point(QString::number(n) + (n % 7 == 0 ? "a" : ""), 5000000 + n * 0.37,
                                         6000000 + n * 0.53, 100 + n % 50, n % 3 ? "K" : "", 0, clBlack));
    UndoList->Clear();
}

void BM_ChooserActivation(benchmark::State& state)
{
    SetupMap();
    TPntExportDlg& dlg = PntExportDlg();
    // The dialog keeps its choice between calls of this function, so the choice is emptied first;
    // otherwise the row numbers below would refer to a shorter list.
    dlg.Chooser.ExcludeAll();
    dlg.FormActivate();
    std::vector<int> rows;
    // Every fourth row, 0 to 199996, makes the 50,000 chosen points.
    for (int i = 0; i < MapPoints; i += 4)
        rows.push_back(i);
    dlg.Chooser.Include(rows);
    for (auto _ : state)
        dlg.FormActivate();
    state.counters["chosen"] = double(dlg.Chooser.DstList.size());
    state.counters["target_ms"] = 300;
}
BENCHMARK(BM_ChooserActivation)->Unit(benchmark::kMillisecond);

void BM_RangeSelection(benchmark::State& state)
{
    SetupMap();
    TPointChooser c;
    c.Fill();
    int taken = 0;
    for (auto _ : state) {
        taken = c.SelectRange(QStringLiteral("150000 160000,1 100000,170000,A1 A9"));
        state.PauseTiming();
        // Puts the taken points back untimed, so each round selects from the full list.
        c.ExcludeAll();
        state.ResumeTiming();
    }
    state.counters["taken"] = taken;
    state.counters["target_ms"] = 300;
}
BENCHMARK(BM_RangeSelection)->Unit(benchmark::kMillisecond);

void BM_Sort(benchmark::State& state)
{
    SetupMap();
    TPointChooser c;
    c.Fill();
    const TPointEntries shuffled = c.SrcList;
    for (auto _ : state) {
        state.PauseTiming();
        // Restores the shuffled order; without it, every round after the first would sort a sorted
        // list.
        c.SrcList = shuffled;
        state.ResumeTiming();
        TPointChooser::Sort(c.SrcList);
    }
    state.counters["target_ms"] = 300;
}
BENCHMARK(BM_Sort)->Unit(benchmark::kMillisecond);

// What `tvdtool export-points` does once the map is read: every point
// chosen, the lines laid out and the file written.
void BM_ExportPoints(benchmark::State& state)
{
    SetupMap();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("punkty.txt"));
    Cfg.ndigXY = 2;
    Cfg.ndigH = 2;
    // Held until the function returns, so it covers every export in the loop.
    const DotSeparatorScope dot;
    int lines = 0;
    for (auto _ : state) {
        // Filling the chooser and choosing all the points are part of the measured time, and each
        // round starts with a new chooser.
        TPointChooser c;
        c.Fill();
        c.IncludeAll();
        // The pattern has five fields, one for each letter of "nxyhk"; the two must be changed
        // together.
        lines = ExpGenericFile(c.Chosen(), file, QStringLiteral("%12s %12s %12s %12s %12s"), QStringLiteral("nxyhk"),
                               QString(), QString())
                    .PointLines;
    }
    state.counters["lines"] = lines;
    state.counters["target_ms"] = 300;
}
BENCHMARK(BM_ExportPoints)->Unit(benchmark::kMillisecond);

// A table of 100,000 points onto a map of 100,000 others, half of them the
// table's own points already there.
void BM_AllTablePoints(benchmark::State& state)
{
    InitGlobalState();
    constexpr int n = 100000;
    QTemporaryDir dir;
    QString error;
    if (!CreatePointTable(dir.path(), error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    {
        // The inner block ends this table object's life before tb opens the same folder for the
        // measurement.
        T_Point_Table t;
        t.DatabaseName = dir.path();
        t.Open();
        t.Table().BeginBatch();
        for (int i = 1; i <= n; ++i)
            t.Append({{QStringLiteral("NR"), QString::number(i)}, {QStringLiteral("X"), 1000.0 + i},
                      {QStringLiteral("Y"), 2000.0 + i}, {QStringLiteral("H"), 100.5}});
        // The appends are made as one batch, and its failure is reported here, before any timing
        // starts.
        if (!t.Table().EndBatch()) {
            state.SkipWithError(t.ErrorText().toStdString().c_str());
            return;
        }
    }
    // Map numbers are even, 2 to 200000, so those up to 100000 also occur in the table. Odd i
    // gives the table's own position, i = 1 being number 2 at (1002, 2002); even i is 5 m off in
    // X, i = 2 being number 4 at (1009, 2004) where the table has (1004, 2004).
    for (int i = 1; i <= n; ++i)
        MapObjects->Add(new T_Free_Point(QString::number(i * 2), 1000.0 + i * 2 + (i % 2 ? 0 : 5), 2000.0 + i * 2, 0,
                                         QString(), 0, clBlack));
    UndoList->Clear();
    T_Point_Table tb;
    tb.DatabaseName = dir.path();
    tb.Open();
    int added = 0;
    for (auto _ : state) {
        added = InsertAllTablePoints(tb);
        state.PauseTiming();
        // Takes the inserted points out again, so each round meets the same 100,000 map points.
        UndoList->Undo();
        UndoList->Clear();
        state.ResumeTiming();
    }
    state.counters["added"] = added;
    state.counters["target_ms"] = 1000;
    tb.Close();
    FreeGlobalObjects();
}
BENCHMARK(BM_AllTablePoints)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Lets the benchmark run without a display, while a platform already set by the caller is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created before the benchmarks because the export dialog needs it. It also removes Qt's own
    // options from argv before the benchmark library reads the rest.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The dialog must go while app still exists, so it is freed here and not left to the end of
    // the process.
    FreePntExportDlg();
    return 0;
}
