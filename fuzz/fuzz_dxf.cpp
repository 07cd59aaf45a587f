// The DXF import of arbitrary bytes into an empty map. Error boxes are
// answered OK, so the reading goes on past every error it meets. Besides
// the sanitizers' findings it checks that the import is one undo step:
// undoing it leaves no object behind, block entities included.
#include "FuzzSupport.h"
#include "formats/dxf/DxfReader.h"

#include <QString>
#include <cstddef>
#include <cstdint>

namespace {

class GoOnPrompt : public SilentPrompt {
public:
    bool AskOkCancel(const QString&) override { return true; }
    bool AskOkAbort(const QString&) override { return true; }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static GoOnPrompt prompt;
    StartImportTarget(argc, argv, prompt);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return ImportThenUndo({{"fuzz.dxf", data, size}}, [](const QString& path) { ImportDxf(path); });
}
