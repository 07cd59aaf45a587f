#pragma once
// A real of an exchange file written as "%0.Nf" writes it, '.' whatever the
// locale; a value that rounds to zero has no minus sign, and one that is
// not finite is written as 0.
#include <QString>

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

inline void AppendFixed(std::string& Out, double Value, int Decimals)
{
    char buf[400];
    if (!std::isfinite(Value))
        Value = 0;
    auto r = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::fixed, Decimals);
    std::string_view s(buf, std::size_t(r.ptr - buf));
    if (!s.empty() && s[0] == '-' && s.find_first_not_of("-0.") == std::string_view::npos)
        s.remove_prefix(1);
    Out.append(s);
}

// The same as text, for the exchange files written a line at a time.
inline QString FixedText(double Value, int Decimals)
{
    std::string s;
    AppendFixed(s, Value, Decimals);
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}
