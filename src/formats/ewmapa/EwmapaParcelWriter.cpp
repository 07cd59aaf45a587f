#include "formats/ewmapa/EwmapaParcelWriter.h"

#include "document/io/ExchangeFile.h"
#include "document/io/TextFile.h"
#include "document/objects/Tline.h"
#include "formats/ewmapa/EwmapaModel.h"
#include "formats/ewmapa/FreePointIndex.h"

#include <string>

namespace {

QString Fixed2(double V)
{
    std::string s;
    EwmapaAppendFixed(s, V, 2);
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

} // namespace

QString EwmapaVertexLine(const QString& PointPrefix, const QString& Number, double X, double Y)
{
    QString l;
    l.reserve(64);
    l += PointPrefix.rightJustified(10, QLatin1Char(' '));
    l += Number.leftJustified(10, QLatin1Char(' '));
    l += QLatin1Char(' ');
    l += Fixed2(X).rightJustified(10, QLatin1Char(' '));
    l += QLatin1Char(' ');
    l += Fixed2(Y).rightJustified(10, QLatin1Char(' '));
    l += QLatin1String("       80  T");
    return l;
}

void WriteEwmapaParcels(TTextFile& F, const QString& ParcelPrefix, const QString& PointPrefix,
                        const std::vector<const T_Line*>& Parcels)
{
    const TFreePointIndex points;
    for (const T_Line* line : Parcels) {
        if (!line)
            continue;
        F.WriteTextLine(line->Name.startsWith(ParcelPrefix) ? line->Name : ParcelPrefix + line->Name);
        F.WriteBytesLine("0 0");
        F.WriteInt(line->Count());
        for (int i = 0; i < line->Count(); ++i) {
            const T_Real_Point p = line->GetPoint(i);
            F.WriteLine(EwmapaVertexLine(PointPrefix, points.NumberAt(p.X, p.Y), p.X, p.Y));
        }
        F.WriteBytesLine("");
    }
}

bool ExportEwmapaParcels(const QString& FileName, const QString& ParcelPrefix, const QString& PointPrefix,
                         const std::vector<const T_Line*>& Parcels, QString* Error)
{
    return WriteExchangeFile(
        FileName, QStringLiteral("EWMAPA"),
        [&](TTextFile& F) { WriteEwmapaParcels(F, ParcelPrefix, PointPrefix, Parcels); }, Error);
}
