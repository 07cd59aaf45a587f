#pragma once
// What the fuzz targets share: questions answered "no" and messages
// swallowed (a reader's message is no finding), the offscreen toolkit that
// fonts and text documents need, and a map read from the input as File >
// Open reads it.
#include "document/Globals.h"
#include "document/io/Storage.h"
#include "document/objects/TBlocks.h"
#include "document/Tlayer.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "platform/UserPrompt.h"
#include "raster/Bitmap.h"
#include "raster/TBmap.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

// A finding: what broke, on the error stream, and the run's end.
[[noreturn]] inline void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

class SilentPrompt : public HeadlessPrompt {
public:
    void Message(const QString&, Kind) override {}
    bool AskYesNo(const QString&) override { return false; }
};

inline void InstallSilentPrompt()
{
    static SilentPrompt prompt;
    SetPrompt(&prompt);
}

// Pictures share a small budget: a header of a few bytes may claim a
// picture of gigabytes, which the program's own budget admits up to its
// size but which would only spend a run's time on decoding. Four
// megabytes hold a picture of a million pixels, enough for every path of
// the readers, the refusal of a larger one included.
inline void LimitRasterMemory()
{
    SetRasterMemoryBudget(qint64(4) << 20);
}

// An empty folder as the program's data and settings folder: every fresh
// state looks its data files up there, and an empty folder is read at once
// where the folder of the fuzz executables is listed name by name.
inline void UseEmptyDataFolder()
{
    static QTemporaryDir home;
    qputenv("TERVANDA_HOME", home.path().toLocal8Bit());
}

// A folder of the run's files, in memory where the system offers one: the
// input goes to a file at every run, and the program's writer flushes what
// it writes to the disk.
inline QString FuzzFileFolder()
{
    static QTemporaryDir inMemory(QStringLiteral("/dev/shm/tervanda-fuzz-XXXXXX"));
    if (inMemory.isValid())
        return inMemory.path();
    static QTemporaryDir onDisk;
    return onDisk.path();
}

// The path of a file NAME in that folder, made once (a copy shares it).
inline QString FuzzFilePath(const char* name)
{
    static QHash<QByteArray, QString> paths;
    auto it = paths.constFind(name);
    if (it == paths.constEnd())
        it = paths.insert(name, FuzzFileFolder() + QLatin1Char('/') + QLatin1String(name));
    return *it;
}

// What reading a map needs: the prompt above, rasters made as the program
// makes them, under the small budget.
inline void PrepareMapReading()
{
    UseEmptyDataFolder();
    InstallSilentPrompt();
    RegisterRasterMaker();
    LimitRasterMemory();
}

// Empties the open map: objects, blocks, layers and undo steps. A run
// calls it at its end as well as at its start: what a run leaves for the
// next one to free looks to libFuzzer like a leak, and each suspected leak
// costs a search of the whole heap.
inline void EmptyMap()
{
    MapObjects->RemoveList();
    MapBlocks->RemoveList();
    ClearLayerList();
    UndoList->Clear();
    ActiveLayer = 0;
}

inline void StartOffscreenGui(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
}

// The program's state made fresh for one run and freed when the run ends,
// for the reason EmptyMap gives.
class FreshStateForRun {
public:
    FreshStateForRun() { InitGlobalState(); }
    ~FreshStateForRun() { FreeGlobalObjects(); }
    FreshStateForRun(const FreshStateForRun&) = delete;
    FreshStateForRun& operator=(const FreshStateForRun&) = delete;
};

// Reads the bytes as a map file into fresh lists and makes it the open
// map; false when the reader refuses them.
inline bool OpenMapBytes(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    T_Map_Document doc;
    if (!ReadMapStream(buffer, doc))
        return false;
    InstallMapDocument(doc);
    return true;
}

// The start of a target that imports into the open map: the empty data
// folder, the offscreen toolkit, Prompt for the whole run and the
// program's state.
inline void StartImportTarget(int* argc, char*** argv, UserPrompt& Prompt)
{
    UseEmptyDataFolder();
    StartOffscreenGui(argc, argv);
    SetPrompt(&Prompt);
    InitGlobalState();
}

// A file of the run's folder (FuzzFilePath) and the bytes it gets.
struct FuzzFile {
    const char* Name;
    const std::uint8_t* Data;
    std::size_t Size;
};

// Undoes the last Steps undo steps, those of as many imports: an import is
// one undo step, so what undo leaves behind is a finding.
inline void UndoImports(int Steps)
{
    for (int i = 0; i < Steps; ++i)
        UndoList->Undo();
    if (MapObjects->Count() != 0) {
        std::fprintf(stderr, "undo left %d objects of the %s\n", MapObjects->Count(),
                     Steps == 1 ? "import" : "imports");
        std::abort();
    }
}

// One run of an import target: the map emptied (rather than made anew: the
// whole state takes longer to make than most inputs take to read), the
// files written, Import given the path of the last of them, and its undo
// step undone (UndoImports).
template <class ImportFn>
int ImportThenUndo(std::initializer_list<FuzzFile> Files, ImportFn&& Import)
{
    EmptyMap();
    QString path;
    for (const FuzzFile& file : Files) {
        path = FuzzFilePath(file.Name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || f.write(reinterpret_cast<const char*>(file.Data), qint64(file.Size)) != qint64(file.Size))
            return 0;
    }
    Import(path);
    UndoImports(1);
    EmptyMap();
    return 0;
}
