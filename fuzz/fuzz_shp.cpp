// The SHP import of an arbitrary shapefile into an empty map. The input is
// the index and the shapes in one: a 16-bit little-endian length, that
// many bytes of .shx, the rest the .shp. Besides the sanitizers' findings
// it checks that the import is one undo step.
#include "FuzzSupport.h"
#include "formats/shp/ShpReader.h"

#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static SilentPrompt prompt;
    StartImportTarget(argc, argv, prompt);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t shx = std::size_t(data[0]) | (std::size_t(data[1]) << 8);
    if (shx > size - 2)
        return 0;
    // The index first: the shapes are imported.
    return ImportThenUndo({{"fuzz.shx", data + 2, shx}, {"fuzz.shp", data + 2 + shx, size - 2 - shx}},
                          [](const QString& path) { ImportShp(path); });
}
