// The SHP import of an arbitrary shapefile into an empty map. The input is
// the index and the shapes in one: a 16-bit little-endian length, that
// many bytes of .shx, the rest the .shp. Besides the sanitizers' findings
// it checks that the import is one undo step.
#include "FuzzSupport.h"
#include "document/Globals.h"
#include "document/Tlayer.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "formats/shp/ShpReader.h"

#include <QFile>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {


bool WriteBytes(const QString& path, const std::uint8_t* data, std::size_t size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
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
    if (size < 2)
        return 0;
    const std::size_t shx = std::size_t(data[0]) | (std::size_t(data[1]) << 8);
    if (shx > size - 2)
        return 0;
    EmptyMap();
    if (!WriteBytes(FuzzFilePath("fuzz.shx"), data + 2, shx)
        || !WriteBytes(FuzzFilePath("fuzz.shp"), data + 2 + shx, size - 2 - shx))
        return 0;
    ImportShp(FuzzFilePath("fuzz.shp"));
    UndoList->Undo();
    if (MapObjects->Count() != 0) {
        std::fprintf(stderr, "undo left %d objects of the import\n", MapObjects->Count());
        std::abort();
    }
    EmptyMap();
    return 0;
}
