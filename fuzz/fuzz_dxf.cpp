// The DXF import of arbitrary bytes into an empty map. Error boxes are
// answered OK, so the reading goes on past every error it meets. Besides
// the sanitizers' findings it checks that the import is one undo step:
// undoing it leaves no object behind, block entities included.
#include "FuzzSupport.h"
#include "document/Globals.h"
#include "document/objects/TBlocks.h"
#include "document/Tlayer.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "formats/dxf/DxfReader.h"

#include <QFile>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

class GoOnPrompt : public SilentPrompt {
public:
    bool AskOkCancel(const QString&) override { return true; }
    bool AskOkAbort(const QString&) override { return true; }
};

QString InputPath()
{
    return FuzzFilePath("fuzz.dxf");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    UseEmptyDataFolder();
    StartOffscreenGui(argc, argv);
    static GoOnPrompt prompt;
    SetPrompt(&prompt);
    InitGlobalState();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The map emptied rather than made anew: the whole state takes longer
    // to make than most inputs take to read.
    EmptyMap();
    {
        QFile f(InputPath());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    ImportDxf(InputPath());
    UndoList->Undo();
    if (MapObjects->Count() != 0) {
        std::fprintf(stderr, "undo left %d objects of the import\n", MapObjects->Count());
        std::abort();
    }
    EmptyMap();
    return 0;
}
