#include "document/io/Format.h"

#include "document/Globals.h"
#include "platform/AtomicFile.h"
#include "platform/DecimalSeparator.h"
#include "platform/UserPrompt.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The relative error allowed when deciding that a value lies on a midpoint:
// a few units in the last place of a double, so that 0.135, stored as
// 0.13500000000000000888, rounds like the decimal 0.135 it was typed as.
constexpr long double MidpointTolerance = 5.481726184209375e-16L;

QString WithSeparator(QString text)
{
    const QChar sep = GetDecimalSeparator();
    if (sep != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), sep);
    return text;
}

} // namespace

QString FormatDecimals(int Digits, double Value)
{
    Digits = std::clamp(Digits, 0, 18);
    if (!std::isfinite(Value))
        return WithSeparator(QString::number(Value, 'f', Digits));
    // In extended precision the error of value * 10^Digits stays far below
    // the tolerance.
    long double p = 1;
    for (int i = 0; i < Digits; ++i)
        p *= 10; // exact up to 10^18
    const long double g = static_cast<long double>(Value) * p;
    const long double t = std::fabs(static_cast<long double>(Value)) * MidpointTolerance * p;
    // From half a unit on, the tolerance would span whole digits (1e17 would
    // print as 100000000000000048); the double holds no such digits anyway,
    // so print it as it is.
    if (!std::isfinite(g) || !(t < 0.5L))
        return WithSeparator(QString::number(Value, 'f', Digits));
    // rint rounds halves to even in the default rounding mode (nearbyint
    // would too, at the price of saving the floating-point state on every
    // call). Below half a unit of tolerance the value is under 10^15, so
    // its parity fits a long long.
    long double a = std::rint(g - t);
    if ((static_cast<long long>(a) & 1) != 0)
        a = std::rint(g + t);
    if (a == 0)
        a = 0; // no "-0.00"
    const double rounded = static_cast<double>(a / p);
    return WithSeparator(QString::number(rounded, 'f', Digits));
}

QString FormatCoord(double Value)
{
    return FormatDecimals(Cfg.ndigXY, Value);
}

QString FormatHeight(double Value)
{
    return FormatDecimals(Cfg.ndigH, Value);
}

QString FormatArea(double A)
{
    const double a = std::fabs(A);
    switch (Cfg.jedn_pol) {
    case 1:
        return FormatDecimals(2, a / 100) + QStringLiteral(" a");
    case 2:
        return FormatDecimals(4, a / 10000) + QStringLiteral(" ha");
    default:
        return FormatDecimals(Cfg.ndigXY, a) + QStringLiteral(" m^2");
    }
}

int LeadingNumber(const QString& S)
{
    qsizetype n = 0;
    while (n < S.size() && n < 10 && S[n] >= QLatin1Char('0') && S[n] <= QLatin1Char('9'))
        ++n;
    if (n == 0)
        return 0;
    long long v = 0;
    for (qsizetype i = 0; i < n; ++i)
        v = v * 10 + (S[i].unicode() - '0');
    if (v > std::numeric_limits<int>::max()) {
        v = 0;
        for (qsizetype i = 0; i < 9; ++i)
            v = v * 10 + (S[i].unicode() - '0');
    }
    return static_cast<int>(v);
}

void SplitFilePath(const QString& Path, QString& Dir, QString& Name, QString& Scratch)
{
    const qsizetype cut = std::max(Path.lastIndexOf(QLatin1Char('\\')), Path.lastIndexOf(QLatin1Char('/')));
    Dir = Path.left(cut + 1);
    Name = Path.mid(cut + 1);
    Scratch = Dir;
}

bool CopyFileOverwrite(const QString& Source, const QString& Target)
{
    return CopyFileAtomically(Source, Target);
}

bool AskYesNo(const QString& Text)
{
    return Prompt().AskYesNo(Text);
}
