// Table points onto the map: "Pobranie punktów z bazy" inserting 100,000
// table points as free points, and refreshing 20,000 chosen points of a map
// of 100,000 free points and 50,000 lines whose vertices sit on them. Each
// figure is what the user waits for: the table read into its index on
// showing, the lists built, and OK.
#include "document/Globals.h"
#include "document/tables/PointTable.h"
#include "document/objects/Tfreept.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "geodesy/points/TablePoints.h"
#include "geodesy/points/ZentrixTable.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

constexpr int TablePoints = 100000;

// Milliseconds since Start, for the share of each step.
double Since(std::chrono::steady_clock::time_point& Start)
{
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - Start).count();
    Start = now;
    return ms;
}

double PointX(int i)
{
    return 5000000.0 + (i % 400) * 2.5;
}

double PointY(int i)
{
    return 6000000.0 + (i / 400) * 2.5;
}

// A table of 100,000 points numbered 1..100,000 in Dir, each moved by
// Shift from its place on the map.
bool MakeTable(const QString& Dir, double Shift, std::string& Error)
{
    QString error;
    if (!CreatePointTable(Dir, error)) {
        Error = error.toStdString();
        return false;
    }
    T_Point_Table t;
    t.DatabaseName = Dir;
    if (!t.Open()) {
        Error = t.ErrorText().toStdString();
        return false;
    }
    t.Table().BeginBatch();
    for (int i = 1; i <= TablePoints; ++i)
        t.Append({{QStringLiteral("NR"), QString::number(i)}, {QStringLiteral("X"), PointX(i) + Shift},
                  {QStringLiteral("Y"), PointY(i) + Shift}, {QStringLiteral("H"), 100.5},
                  {QStringLiteral("CODE"), QStringLiteral("K1")}});
    if (!t.Table().EndBatch()) {
        Error = t.ErrorText().toStdString();
        return false;
    }
    return true;
}

void BM_GetPkt(benchmark::State& state)
{
    InitGlobalState();
    QTemporaryDir dir;
    std::string error;
    if (!MakeTable(dir.path(), 0, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    T_Point_Table tb;
    tb.DatabaseName = dir.path();
    tb.Open();
    int added = 0;
    double read = 0, fill = 0, insert = 0;
    for (auto _ : state) {
        auto t = std::chrono::steady_clock::now();
        TTablePoints table;
        table.Read(tb);
        read = Since(t);
        TPointEntries src, dst;
        FillTableLists(table, src, dst);
        dst = std::move(src); // ">>"
        fill = Since(t);
        added = GetPkt(table, dst);
        insert = Since(t);
        state.PauseTiming();
        UndoList->Undo();
        UndoList->Clear();
        state.ResumeTiming();
    }
    state.counters["added"] = added;
    state.counters["read_ms"] = read;
    state.counters["lists_ms"] = fill;
    state.counters["ok_ms"] = insert;
    state.counters["target_ms"] = 1000;
    tb.Close();
    FreeGlobalObjects();
}
BENCHMARK(BM_GetPkt)->Unit(benchmark::kMillisecond);

void BM_RefreshPkt(benchmark::State& state)
{
    InitGlobalState();
    QTemporaryDir dir;
    std::string error;
    if (!MakeTable(dir.path(), 0.25, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 1; i <= TablePoints; ++i)
        MapObjects->Add(new T_Free_Point(QString::number(i), PointX(i), PointY(i), 0, QString(), 0, clBlack));
    // Lines of four vertices on consecutive points, each point on two lines.
    for (int l = 0; l < TablePoints / 2; ++l) {
        const int first = 1 + (l * 2) % (TablePoints - 3);
        auto* line = new T_Line(PointX(first), PointY(first), 0, clBlack, 1, 1);
        for (int k = 0; k < 4; ++k)
            line->AddPoint(PointX(first + k), PointY(first + k));
        MapObjects->Add(line);
    }
    UndoList->Clear();
    T_Point_Table tb;
    tb.DatabaseName = dir.path();
    tb.Open();
    TRefreshCount count;
    double read = 0, fill = 0, refresh = 0;
    for (auto _ : state) {
        auto t = std::chrono::steady_clock::now();
        TTablePoints table;
        table.Read(tb);
        read = Since(t);
        TPointEntries src, dst;
        FillTableLists(table, src, dst);
        // Every fifth point chosen.
        TPointEntries chosen;
        for (std::size_t i = 0; i < dst.size(); i += 5)
            chosen.push_back(dst[i]);
        fill = Since(t);
        count = RefreshPkt(table, chosen, TRefreshWhat());
        refresh = Since(t);
        state.PauseTiming();
        UndoList->Undo();
        UndoList->Clear();
        state.ResumeTiming();
    }
    state.counters["points"] = count.Points;
    state.counters["read_ms"] = read;
    state.counters["lists_ms"] = fill;
    state.counters["ok_ms"] = refresh;
    state.counters["lines"] = count.Lines;
    state.counters["target_ms"] = 1000;
    tb.Close();
    FreeGlobalObjects();
}
BENCHMARK(BM_RefreshPkt)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
