// The SWDE import of arbitrary bytes into an empty map, under the recode
// tables left empty. Besides the sanitizers' findings it checks that the
// import is one undo step: undoing it leaves no object behind.
#include "FuzzSupport.h"
#include "formats/swde/SwdeReader.h"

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
    return ImportThenUndo({{"fuzz.swd", data, size}}, [](const QString& path) { ImportSwde(path); });
}
