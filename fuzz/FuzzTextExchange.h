#pragma once
// What the fuzz targets of the text exchange imports share: arbitrary
// bytes imported into an empty map, and the map they leave written out
// again in the same format. Besides the sanitizers' findings it checks
// that the import is one undo step: undoing it leaves no object behind.
#include "FuzzSupport.h"
#include "document/Globals.h"
#include "document/io/TextFile.h"
#include "document/Tlayer.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "formats/attributes/Attributes.h"
#include "platform/DecimalSeparator.h"

#include <QBuffer>
#include <cstdint>

inline void PrepareTextExchangeFuzzing(int* argc, char*** argv)
{
    UseEmptyDataFolder();
    StartOffscreenGui(argc, argv);
    InstallSilentPrompt();
    InitGlobalState();
    InstallAttributeTexts();
}

inline int FuzzTextExchange(const std::uint8_t* data, std::size_t size, bool (*Read)(TTextFile&),
                            bool (*Write)(TTextFile&))
{
    EmptyMap();
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        DotSeparatorScope dot;
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        TTextFile F(&in);
        Read(F);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        TTextFile W(&out);
        Write(W);
    }
    UndoImports(1);
    EmptyMap();
    return 0;
}
