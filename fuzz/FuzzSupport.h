#pragma once
// What the fuzz targets share: questions answered "no" and messages
// swallowed (a reader's message is no finding), the offscreen toolkit that
// fonts and text documents need, and a map read from the input as File >
// Open reads it.
#include "document/Globals.h"
#include "document/io/Storage.h"
#include "platform/UserPrompt.h"
#include "raster/Bitmap.h"
#include "raster/TBmap.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>

class SilentPrompt : public HeadlessPrompt {
public:
    void Message(const QString&, Kind) override {}
    bool AskYesNo(const QString&) override { return false; }
};

inline void InstallSilentPrompt()
{
    static SilentPrompt prompt;
    SetPrompt(&prompt);
}

// Pictures share a small budget: a header of a few bytes may claim a
// picture of gigabytes, which the program's own budget admits up to its
// size but which would only spend a run's time on decoding.
inline void LimitRasterMemory()
{
    SetRasterMemoryBudget(qint64(64) << 20);
}

// What reading a map needs: the prompt above, rasters made as the program
// makes them, under the small budget.
inline void PrepareMapReading()
{
    InstallSilentPrompt();
    RegisterRasterMaker();
    LimitRasterMemory();
}

inline void StartOffscreenGui(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
}

// Reads the bytes as a map file into fresh lists and makes it the open
// map; false when the reader refuses them.
inline bool OpenMapBytes(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    T_Map_Document doc;
    if (!ReadMapStream(buffer, doc))
        return false;
    InstallMapDocument(doc);
    return true;
}
