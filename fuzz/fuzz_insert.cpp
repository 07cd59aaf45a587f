// Merging arbitrary bytes into an open map (Insert map, paste, the
// companion program's cut-out). Besides the sanitizers' findings it checks
// that the merge is one undo step: undoing it gives back exactly the
// objects the map had, and no layer keeps a paste number.
#include "FuzzSupport.h"
#include "document/Globals.h"
#include "document/io/MapInsert.h"
#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "platform/UserPrompt.h"
#include "raster/TBmap.h"

#include <QBuffer>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Rasters of the inserted map are read like those of an opened one.
    PrepareMapReading();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const FreshStateForRun state;
    MapLayers->Add(new T_Layer(1, QStringLiteral("Budynki"), 0, 0, 1.3, 0, false, nullptr));
    for (int i = 0; i < 3; ++i) {
        auto* line = new T_Line(i, 0, unsigned(i % 2), 0, 0, 1.3);
        line->AddPoint(i, 0);
        line->AddPoint(i + 1, 1);
        line->GroupIndex = std::uint16_t(i + 1);
        MapObjects->Add(line);
    }
    UndoList->Clear();

    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    UndoList->BeginUndo();
    InsertMapStream(buffer, size % 2 == 1, size % 3 == 1 ? QStringLiteral("#") : QString());
    UndoList->EndUndo();
    for (const T_Layer* layer : *MapLayers) {
        if (layer->PasteNumber != 0)
            Fail("a layer kept its paste number");
    }
    UndoList->Undo();
    if (MapObjects->Count() != 3)
        Fail("undo did not take the merge back");
    return 0;
}
