#pragma once
// An import timed as the user meets it: into a fresh, empty map at every
// iteration, the map freed between runs and the best run kept. The counters
// say the objects made and the file's size; the caller adds its target or
// its peer's figure from the best time it gets back.
#include "document/Globals.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"

#include <QElapsedTimer>
#include <QString>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

template <class Import>
double TimeImportIntoFreshMaps(benchmark::State& state, const QString& path, std::int64_t size, Import&& import)
{
    double bestMs = -1;
    long long objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        InitGlobalState();
        UndoList->Clear();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        import(path);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        bestMs = bestMs < 0 ? ms : std::min(bestMs, ms);
        objects = MapObjects->Count();
        FreeGlobalObjects();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * size);
    state.counters["objects"] = double(objects);
    state.counters["file_MB"] = double(size) / 1e6;
    return bestMs;
}
