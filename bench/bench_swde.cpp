// The SWDE import of a file of 100,000 point objects and 50,000 line
// objects whose points are all references to them (by id and by idr, four
// to a line, on ten object classes), into an empty map.
//
// Target: under 1 s (counter target_ms).
#include "BenchMain.h"
#include "ImportBench.h"

#include "document/Globals.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "formats/swde/SwdeReader.h"
#include "platform/UserPrompt.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <memory>

namespace {

// Each line starts two points after the one before it, so 50,000 lines step through the 100,000
// points exactly once; changing one count alone alters how often a point is referred to.
constexpr int Points = 100000;
constexpr int Lines = 50000;

struct SwdeFile {
    std::unique_ptr<QTemporaryDir> dir;
    QString path;
    qint64 size = 0;
};

// Writes the file on the first call and returns the same one afterwards; a set dir marks it as
// made. Being static, the temporary directory lasts until the process ends, so the path stays
// valid between runs.
const SwdeFile& TheFile()
{
    static SwdeFile f;
    if (f.dir)
        return f;
    f.dir = std::make_unique<QTemporaryDir>();
    f.path = f.dir->filePath(QStringLiteral("bench.swd"));
    std::ofstream out(f.path.toStdString(), std::ios::binary);
    out << "SWDE.w.2.00.(C) GUGiK 2000;\r\nSP;\r\nSX;\r\nST;\r\nSX;\r\nSO;\r\n";
    char buf[128];
    for (int i = 0; i < Points; ++i) {
        // Point 2345 gets 5790252.195, 7500002.740 and the number 2346. The longest record takes
        // 90 characters, so check buf when extending the format.
        std::snprintf(buf, sizeof buf, "RP,,G5PZG,p%d,r%d,11;\r\nP,G,%.3f,%.3f,%.3f;\r\nD,G5NRP,D,%d;\r\nX;\r\n", i, i,
                      5790000 + (i % 1000) * 0.731, 7500000 + (i / 1000) * 1.37, 100 + (i % 50) * 0.1, i + 1);
        out << buf;
    }
    for (int l = 0; l < Lines; ++l) {
        std::snprintf(buf, sizeof buf, "RL,,G5KL%d,l%d,l%d,11;\r\nGL;\r\nK,+;\r\n", l % 10, l, l);
        out << buf;
        for (int k = 0; k < 4; ++k) {
            const int p = (l * 2 + k) % Points;
            if (k % 2 == 0)
                std::snprintf(buf, sizeof buf, "P,P,,p%d;\r\n", p);
            else
                std::snprintf(buf, sizeof buf, "P,K,r%d;\r\n", p);
            out << buf;
        }
        out << "GX;\r\nX;\r\n";
    }
    out << "SX;\r\nSWDEX;\r\n";
    // Closing flushes the stream; the size read next would otherwise miss what is still buffered.
    out.close();
    f.size = QFile(f.path).size();
    return f;
}

void BM_ImportSwde(benchmark::State& state)
{
    const SwdeFile& f = TheFile();
    HeadlessPrompt quiet;
    ScopedPrompt scope(quiet);
    const double bestMs = TimeImportIntoFreshMaps(state, f.path, f.size, [](const QString& In) { ImportSwde(In); });
    state.counters["target_ms"] = 1000;
    std::printf("SWDE import of %d points and %d lines: %.0f ms (target under 1000)\n", Points, Lines, bestMs);
}
BENCHMARK(BM_ImportSwde)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
