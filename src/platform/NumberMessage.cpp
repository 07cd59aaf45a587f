#include "platform/NumberMessage.h"

#include "platform/DecimalSeparator.h"

QString SeparatorHint()
{
    const QChar expected = GetDecimalSeparator();
    const QChar typed = expected == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
    return QStringLiteral("(może wprowadziłeś %1 zamiast %2)").arg(typed, expected);
}

QString BadRealNumberMessage()
{
    return QStringLiteral("Nieprawidłowa liczba rzeczywista ") + SeparatorHint();
}
