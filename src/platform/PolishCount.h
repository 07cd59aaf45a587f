#pragma once
// A count said in Polish: the noun takes one of three forms by the number.
// One: n == 1; few: the last digit 2-4, except 12-14; many: the rest. The
// caller gives the forms the sentence's case needs: after "wczytano" the
// accusative ("1 obiekt", "2 obiekty", "5 obiektów"), after "nie udało się
// odczytać" the genitive ("1 obiektu", "2 obiektów", "5 obiektów").
#include <QString>

inline const QString& PolishForm(long long N, const QString& One, const QString& Few, const QString& Many)
{
    if (N == 1)
        return One;
    const long long n = N < 0 ? -N : N;
    const long long last = n % 10, lastTwo = n % 100;
    if (last >= 2 && last <= 4 && !(lastTwo >= 12 && lastTwo <= 14))
        return Few;
    return Many;
}

// "N form", the form chosen by PolishForm.
inline QString PolishCount(long long N, const QString& One, const QString& Few, const QString& Many)
{
    return QString::number(N) + QLatin1Char(' ') + PolishForm(N, One, Few, Many);
}
