// The map-file reader on arbitrary bytes. Besides the sanitizers' findings
// it checks the writer: a map that was read is written, read again and
// written again, and both writings must be the same bytes (whatever the
// writer puts out reads back as it was), and the second reading must find
// no damage (the writer never writes what its reader passes over).
#include "FuzzSupport.h"
#include "document/Globals.h"
#include "document/io/Storage.h"
#include "document/io/TextFile.h"
#include "platform/UserPrompt.h"
#include "raster/TBmap.h"

#include <QBuffer>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QByteArray Write()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    MapWriteVersion = MapFileVersion;
    TTextFile F(&buffer, 1 << 16);
    if (!WriteMapSections(F, 1, 1, 1) || !F.Flush()) {
        std::fprintf(stderr, "writing to memory failed\n");
        std::abort();
    }
    return buffer.data();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PrepareMapReading();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const FreshStateForRun state;
    if (!OpenMapBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))))
        return 0;
    const QByteArray first = Write();
    InitGlobalState();
    {
        QByteArray copy = first;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        T_Map_Document doc;
        if (!ReadMapStream(buffer, doc)) {
            std::fprintf(stderr, "the written map does not read back\n");
            std::abort();
        }
        T_Map_Damage damage = doc.Damage;
        damage.UnreadObjects = doc.UnreadObjects;
        if (damage.Any()) {
            std::fprintf(stderr, "the written map reads back with damage: %s\n",
                         MapDamageMessage(damage).toUtf8().constData());
            std::abort();
        }
        InstallMapDocument(doc);
    }
    const QByteArray second = Write();
    if (second != first) {
        std::fprintf(stderr, "the written map reads back differently\n");
        std::abort();
    }
    return 0;
}
