#include "formats/pointfiles/P89Reader.h"

#include "document/Globals.h"
#include "document/io/ExchangeFile.h"
#include "document/objects/Tfreept.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "platform/Cp1250.h"
#include "platform/UserPrompt.h"

#include <QFile>
#include <QtEndian>
#include <cmath>
#include <algorithm>
#include <cstring>

namespace {

// A point keeps no height this large: T_Free_Point takes it for the
// no-height mark of point sources and stores 0.
constexpr double UnstorableHeight = 1e15;

double DoubleAt(const char* P)
{
    const quint64 bits = qFromLittleEndian<quint64>(P);
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The records passed over, said by their numbers and where they begin: a
// binary file has no lines to name. Consecutive ones are one place.
class TPassedOverRecords {
public:
    // Record N (from 1) is passed over.
    void Add(long N)
    {
        if (first_ && N == last_ + 1) {
            last_ = N;
            return;
        }
        Flush();
        first_ = last_ = N;
    }
    void Flush()
    {
        if (!first_)
            return;
        const long long offset = (first_ - 1) * (long long)P89RecordSize;
        ImportDamaged(first_ == last_
                          ? QStringLiteral("pominięto rekord %1 (od bajtu %2)").arg(first_).arg(offset)
                          : QStringLiteral("pominięto rekordy %1–%2 (od bajtu %3)").arg(first_).arg(last_).arg(offset));
        first_ = last_ = 0;
    }

private:
    long first_ = 0, last_ = 0;
};

} // namespace

int ReadP89Points(QIODevice& Device)
{
    TUndoStep undo;
    int count = 0;
    long record = 0;
    TPassedOverRecords passedOver;
    char r[P89RecordSize];
    while (Device.read(r, P89RecordSize) == P89RecordSize) {
        ++record;
        const int length = std::min<int>(static_cast<unsigned char>(r[0]), 10);
        const double x = DoubleAt(r + 11), y = DoubleAt(r + 19);
        double h = DoubleAt(r + 27);
        const QString number = cp1250::decode(r + 1, length);
        // Coordinates of no coordinate system, a height no point keeps (not
        // finite, or 1e15 or more: no height a writer means, however large
        // its no-height mark), a number of bytes that are no Windows-1250
        // text, or nothing but zero bytes (what a zeroed block leaves, no
        // point at 0, 0): not a point record.
        const bool zeroed = std::all_of(r, r + P89RecordSize, [](char c) { return c == 0; });
        if (zeroed || WildPoint(x, y) || !std::isfinite(h) || std::fabs(h) >= UnstorableHeight
            || HasControlCharacters(number)) {
            passedOver.Add(record);
            continue;
        }
        if (h > 100000)
            h = 0;
        MapObjects->Add(new T_Free_Point(number, x, y, h, QString(), ActiveLayer, ActiveColor));
        ++count;
    }
    passedOver.Flush();
    return count;
}

int ImportP89Points(const QString& FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(QStringLiteral("Nie można otworzyć pliku %1: %2").arg(FileName, file.errorString()));
        return -1;
    }
    TImportScope scope(FileName);
    const int count = ReadP89Points(file);
    if (count == 0) {
        NothingRead(FileName);
        return -1;
    }
    scope.TellPassedOver();
    return count;
}
