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
#include <algorithm>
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

// The line of a writing that starts at Start, without its line end, cut
// short for the log.
QByteArray LineAt(const QByteArray& Text, qsizetype Start)
{
    qsizetype end = Text.indexOf('\n', Start);
    if (end < 0)
        end = Text.size();
    QByteArray line = Text.mid(Start, end - Start);
    if (line.endsWith('\r'))
        line.chop(1);
    return line.left(200);
}

// Where two writings part, for the log: an input that failed so among the
// others of a long run need not fail again when it runs alone, and then
// the log is all that tells what changed.
void ReportFirstDifference(const QByteArray& First, const QByteArray& Second)
{
    const qsizetype common = std::min(First.size(), Second.size());
    qsizetype i = 0;
    while (i < common && First[i] == Second[i])
        ++i;
    const qsizetype start = i == 0 ? 0 : First.lastIndexOf('\n', i - 1) + 1;
    const long long line = First.left(start).count('\n') + 1;
    std::fprintf(stderr, "line %lld of the first writing: \"%s\", of the second: \"%s\"\n", line,
                 LineAt(First, start).constData(), LineAt(Second, start).constData());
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
        ReportFirstDifference(first, second);
        std::abort();
    }
    return 0;
}
