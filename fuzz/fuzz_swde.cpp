// The SWDE import of arbitrary bytes into an empty map, under the recode
// tables left empty. Besides the sanitizers' findings it checks that the
// import is one undo step: undoing it leaves no object behind.
#include "FuzzSupport.h"
#include "document/Globals.h"
#include "document/Tlayer.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "formats/swde/SwdeReader.h"

#include <QFile>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QString InputPath()
{
    return FuzzFilePath("fuzz.swd");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    UseEmptyDataFolder();
    StartOffscreenGui(argc, argv);
    InstallSilentPrompt();
    InitGlobalState();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EmptyMap();
    {
        QFile f(InputPath());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    ImportSwde(InputPath());
    UndoList->Undo();
    if (MapObjects->Count() != 0) {
        std::fprintf(stderr, "undo left %d objects of the import\n", MapObjects->Count());
        std::abort();
    }
    EmptyMap();
    return 0;
}
