#include "document/io/EmbeddedData.h"

#include "platform/UserPrompt.h"

#include <cstring>

namespace {
const char Run[EmbeddedEscapeLength] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
}

const char* EmbeddedEscapeRun()
{
    return Run;
}

QByteArray EscapeEmbeddedBytes(const QByteArray& Data)
{
    const qsizetype n26 = Data.count(char(26));
    if (n26 == 0)
        return Data;
    QByteArray out;
    out.reserve(Data.size() + n26 * (EmbeddedEscapeLength - 1));
    for (const char c : Data) {
        if (c == char(26))
            out.append(Run, EmbeddedEscapeLength);
        else
            out.append(c);
    }
    return out;
}

bool UnescapeEmbeddedBytes(const QByteArray& Stream, qint64 Count, QByteArray& Out)
{
    Out.clear();
    qsizetype pos = 0;
    while (Out.size() < Count) {
        if (pos >= Stream.size())
            return false;
        if (Stream.size() - pos >= EmbeddedEscapeLength
            && std::memcmp(Stream.constData() + pos, Run, EmbeddedEscapeLength) == 0) {
            Out.append(char(26));
            pos += EmbeddedEscapeLength;
        } else {
            Out.append(Stream[pos]);
            ++pos;
        }
    }
    return true;
}

bool EmbeddedDataReadsBack(const QByteArray& Data)
{
    // Escaping never makes a run that was not in the data: the run's first
    // byte occurs in it only at its start, so a run cannot straddle an
    // escape and the data around it.
    return !Data.contains(QByteArrayView(Run, EmbeddedEscapeLength));
}

bool RefuseEmbeddedData(const QString& ObjectName)
{
    ShowError(QStringLiteral("Obiekt %1 zawiera dane, których nie da się zapisać w pliku mapy bez zmiany "
                             "ich treści. Mapa nie została zapisana.")
                  .arg(ObjectName));
    return false;
}
