// The DGN import of arbitrary bytes into an empty map. Besides the
// sanitizers' findings it checks that the import is one undo step: undoing
// it leaves no object behind.
#include "FuzzSupport.h"
#include "formats/dgn/DgnImport.h"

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
    return ImportThenUndo({{"fuzz.dgn", data, size}}, [](const QString& path) { ImportDgn(path); });
}
