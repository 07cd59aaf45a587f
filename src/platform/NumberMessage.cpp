/*
 * Turns typed text into a finite number and builds the Polish message for text that is none.
 */
#include "platform/NumberMessage.h"

#include <QLocale>
#include <cmath>

bool ReadTypedReal(const QString& Text, double& Value)
{
    QString t = Text.trimmed();
    // Otherwise the C locale would take the comma as grouping digits and read "1,234" as 1234.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    Value = v;
    return true;
}

QString SeparatorHint()
{
    return QStringLiteral("(może wprowadziłeś . zamiast ,)");
}

QString BadRealNumberMessage()
{
    return QStringLiteral("Nieprawidłowa liczba rzeczywista ") + SeparatorHint();
}
