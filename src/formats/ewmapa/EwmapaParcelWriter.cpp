#include "formats/ewmapa/EwmapaParcelWriter.h"

#include "document/io/ExchangeFile.h"
#include "document/io/TextFile.h"
#include "document/objects/Tline.h"
#include "formats/core/AppendFixed.h"
#include "formats/ewmapa/EwmapaModel.h"
#include "formats/ewmapa/FreePointIndex.h"

#include "document/Globals.h"
#include "document/Tobjlist.h"
#include "document/objects/Tfreept.h"

#include <QSet>

#include <cmath>
#include <map>
#include <string>
#include <utility>

namespace {

QString Fixed2(double V)
{
    std::string s;
    AppendFixed(s, V, 2);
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

namespace {

// The number each vertex is written with: the free point's there, else one
// of "W1", "W2", ... that no free point of the map bears. A vertex line
// without a number would be read one field early (its X taken for the
// number), and the same place keeps one number, so that parcels sharing a
// vertex come back sharing one point.
class TVertexNumbers {
public:
    TVertexNumbers()
    {
        for (T_Node* n : *MapObjects)
            if (n->TypeTag() == otFreePoint)
                taken_.insert(static_cast<const T_Free_Point*>(n)->Number);
    }
    QString At(double X, double Y)
    {
        QString number = points_.NumberAt(X, Y);
        if (!number.isEmpty())
            return number;
        // The place as written, in centimetres.
        const std::pair<long long, long long> key{std::llround(X * 100), std::llround(Y * 100)};
        auto it = made_.find(key);
        if (it != made_.end())
            return it->second;
        do
            number = QStringLiteral("W%1").arg(++last_);
        while (taken_.contains(number));
        made_.emplace(key, number);
        return number;
    }

private:
    const TFreePointIndex points_;
    QSet<QString> taken_;
    std::map<std::pair<long long, long long>, QString> made_;
    int last_ = 0;
};

// Whether the map holds a line with a name: what tells a map without
// parcels from a choice of none.
bool MapHoldsParcels()
{
    if (MapObjects)
        for (T_Node* n : *MapObjects)
            if (n->TypeTag() == otLine && !static_cast<const T_Line*>(n)->Name.isEmpty())
                return true;
    return false;
}

} // namespace

bool WriteEwmapaParcels(TTextFile& F, const QString& ParcelPrefix, const QString& PointPrefix,
                        const std::vector<const T_Line*>& Parcels)
{
    TVertexNumbers numbers;
    bool wrote = false;
    for (const T_Line* line : Parcels) {
        if (!line)
            continue;
        wrote = true;
        F.WriteTextLine(line->Name.startsWith(ParcelPrefix) ? line->Name : ParcelPrefix + line->Name);
        F.WriteBytesLine("0 0");
        F.WriteInt(line->Count());
        for (int i = 0; i < line->Count(); ++i) {
            const T_Real_Point p = line->GetPoint(i);
            F.WriteLine(EwmapaVertexLine(PointPrefix, numbers.At(p.X, p.Y), p.X, p.Y));
        }
        F.WriteBytesLine("");
    }
    return wrote;
}

bool ExportEwmapaParcels(const QString& FileName, const QString& ParcelPrefix, const QString& PointPrefix,
                         const std::vector<const T_Line*>& Parcels, QString* Error)
{
    return WriteExchangeFile(
        FileName, QStringLiteral("EWMAPA"),
        [&](TTextFile& F) { return WriteEwmapaParcels(F, ParcelPrefix, PointPrefix, Parcels); },
        MapHoldsParcels() ? QStringLiteral("nie wybrano żadnej działki")
                          : QStringLiteral("mapa nie zawiera działek (linii z nazwą)"),
        Error);
}
