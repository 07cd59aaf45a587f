// A symbol definition from a table or a map's [SYMBOLS] section on
// arbitrary text, drawn on a canvas at a map zoom, a close zoom and a turn,
// with its extent and orientation worked out as the catalogue does.
#include "FuzzSupport.h"
#include "document/render/Canvas.h"
#include "document/render/SymbolDef.h"
#include "platform/Cp1250.h"
#include "platform/UserPrompt.h"

#include <QGuiApplication>
#include <QImage>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenGui(argc, argv);
    InstallSilentPrompt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString desc = cp1250::decode(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)SymbolDescOrientation(desc);
    for (const QString& command : desc.split(QLatin1Char(';'))) {
        TRect extent{0, 0, 0, 0};
        (void)SymbolCommandExtent(extent, command);
    }
    QImage image(160, 160, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    const struct {
        double pixelSize, angle, enlargement, width;
    } passes[] = {{0.05, 0, 1, 1}, {0.005, 1.2, 2.5, 3}, {2.0, -0.7, 1, 0}};
    for (const auto& p : passes) {
        TRect rect{0, 0, 0, 0};
        ForgetReportedSymbolDefs();
        DrawSymbolDef(80, 80, desc, p.angle, p.pixelSize, p.pixelSize, p.enlargement, p.width, canvas, clWhite, rect);
    }
    // Forgotten at the end too: a list kept for the next run looks to
    // libFuzzer like a leak, and each suspected leak costs a search of the
    // whole heap.
    ForgetReportedSymbolDefs();
    return 0;
}
