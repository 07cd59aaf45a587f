/*
 * Keeps the current separator and one saved value in globals; restoring leaves the saved value in
 * place, so repeating it changes nothing.
 */
#include "platform/DecimalSeparator.h"

namespace {
QChar g_current = QLatin1Char('.');
QChar g_saved = QLatin1Char('.');
} // namespace

QChar GetDecimalSeparator()
{
    return g_current;
}

void SetDecimalSeparator(QChar ch)
{
    if (!ch.isNull())
        g_current = ch;
}

void SwitchDecimalSeparator(QChar ch)
{
    if (ch.isNull()) {
        g_current = g_saved;
    } else {
        g_saved = g_current;
        g_current = ch;
    }
}
