// The EWMAPA drawing and parcel readers and the text-point and P89 readers
// on the same arbitrary bytes, one after the other into an empty map; the
// map they leave is written out as a drawing and a parcel file. Each import
// is one undo step: undoing four steps leaves no object behind.
#include "FuzzTextExchange.h"
#include "document/objects/Tline.h"
#include "formats/ewmapa/EwmapaParcelWriter.h"
#include "formats/ewmapa/EwmapaPointReader.h"
#include "formats/ewmapa/EwmapaReader.h"
#include "formats/ewmapa/EwmapaWriter.h"
#include "formats/pointfiles/P89Reader.h"
#include "formats/pointfiles/TextPointReader.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    PrepareTextExchangeFuzzing(argc, argv);
    return 0;
}

namespace {

void ReadText(QByteArray& Bytes, bool (*Read)(TTextFile&))
{
    QBuffer in(&Bytes);
    in.open(QIODevice::ReadOnly);
    TTextFile F(&in);
    Read(F);
}

bool TextPoints(TTextFile& F)
{
    return ReadTextPoints(F, QStringLiteral("nxyhk"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EmptyMap();
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        DotSeparatorScope dot;
        ReadText(bytes, &ReadEwmapa);
        ReadText(bytes, &ReadEwmapaParcels);
        ReadText(bytes, &TextPoints);
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        ReadP89Points(in);

        std::vector<const T_Line*> lines;
        for (T_Node* n : *MapObjects)
            if (n && n->TypeTag() == otLine)
                lines.push_back(static_cast<const T_Line*>(n));
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        TTextFile W(&out);
        WriteEwmapa(W, QStringLiteral("LINIE"), QStringLiteral("TEKSTY"), true, 0);
        WriteEwmapaParcels(W, QStringLiteral("P"), QStringLiteral("%s%n"), lines);
    }
    UndoImports(4);
    EmptyMap();
    return 0;
}
