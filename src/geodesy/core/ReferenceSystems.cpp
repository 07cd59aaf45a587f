/*
 * Maps a reference setting number to its Polish name through one list, built on first use and
 * shared by both functions.
 */
#include "geodesy/core/ReferenceSystems.h"

const QStringList& ReferenceSystemNames()
{
    // The position is the setting number, so the order is fixed: 6 must stay 1992 and 7 must stay
    // 2000.
    static const QStringList names = {
        QStringLiteral("Brak"),
        QStringLiteral("układ 65 - strefa 1"),
        QStringLiteral("układ 65 - strefa 2"),
        QStringLiteral("układ 65 - strefa 3"),
        QStringLiteral("układ 65 - strefa 4"),
        QStringLiteral("układ 65 - strefa 5"),
        QStringLiteral("układ 92"),
        QStringLiteral("układ 2000"),
        QStringLiteral("lokalny Warszawa"),
        QStringLiteral("lokalny Kraków"),
    };
    return names;
}

QString ReferenceSystemName(int Number)
{
    const QStringList& names = ReferenceSystemNames();
    if (Number < 0 || Number >= names.size())
        return QStringLiteral("Nieznany");
    return names.at(Number);
}
