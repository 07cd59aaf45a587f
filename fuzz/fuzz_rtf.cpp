// The rich-text reader of the map's notes on arbitrary bytes.
#include "FuzzSupport.h"
#include "document/io/RtfReader.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QTextDocument>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Text documents need the font machinery of a GUI application.
    StartOffscreenGui(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QTextDocument doc;
    RtfToTextDocument(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), doc);
    (void)doc.toPlainText();
    return 0;
}
