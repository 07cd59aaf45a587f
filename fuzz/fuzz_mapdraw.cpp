// A whole map read from arbitrary bytes and drawn as the window draws it:
// everything, a tenth of it and a hundredth of it. Finds the maps of a few
// kilobytes whose drawing never ends or eats the memory (libFuzzer's
// time-out and memory limit count as findings).
#include "FuzzSupport.h"
#include "document/Globals.h"
#include "document/io/Storage.h"
#include "document/Tobjlist.h"
#include "document/render/Canvas.h"
#include "document/render/View.h"
#include "platform/UserPrompt.h"
#include "raster/TBmap.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenGui(argc, argv);
    PrepareMapReading();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const FreshStateForRun state;
    if (!OpenMapBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))))
        return 0;

    // A small window: what the drawing does is the same at any size, its
    // cost is not.
    QImage image(160, 120, QImage::Format_RGB32);
    TCanvas canvas(&image);
    T_Viewport& v = *MapViewport;
    v.Canvas = &canvas;
    v.SetWindow(v.minx, v.miny, 1);
    v.SetAllObjects(false);
    const double cx = (v.minx + v.maxx) / 2, cy = (v.miny + v.maxy) / 2;
    const double w = v.maxx - v.minx, h = v.maxy - v.miny;
    for (const double part : {1.0, 0.1, 0.01}) {
        if (part < 1)
            v.SetNewWindow(cx - w * part / 2, cy - h * part / 2, cx + w * part / 2, cy + h * part / 2);
        image.fill(Qt::white);
        v.Clear();
        MapObjects->DrawObjects(v, false);
    }
    v.Canvas = nullptr;
    return 0;
}
