#pragma once
// The blank-separated fields of an EWMAPA record or point line, read from
// the line's bytes: a run of blanks separates like one, leading blanks are
// passed over, a missing field is empty. Numbers convert as the runtime's
// string conversions do with '.' as the separator: an optional sign,
// nothing else in the field, finite.
#include "formats/core/DecodeField.h"

#include <QString>
#include <charconv>
#include <cmath>
#include <string_view>

class TEwmapaFields {
public:
    explicit TEwmapaFields(std::string_view Line) : s_(Line) {}
    std::string_view Next()
    {
        while (pos_ < s_.size() && s_[pos_] == ' ')
            ++pos_;
        const std::size_t start = pos_;
        while (pos_ < s_.size() && s_[pos_] != ' ')
            ++pos_;
        return s_.substr(start, pos_ - start);
    }
    // What the fields taken so far leave.
    std::string_view Rest() const { return s_.substr(pos_); }

private:
    std::string_view s_;
    std::size_t pos_ = 0;
};

inline bool EwmapaToInt(std::string_view S, long long& Value)
{
    if (!S.empty() && S.front() == '+')
        S.remove_prefix(1);
    if (S.empty() || S.front() == '+')
        return false;
    const auto r = std::from_chars(S.data(), S.data() + S.size(), Value);
    return r.ec == std::errc() && r.ptr == S.data() + S.size();
}

inline bool EwmapaToReal(std::string_view S, double& Value)
{
    if (!S.empty() && S.front() == '+')
        S.remove_prefix(1);
    if (S.empty() || S.front() == '+')
        return false;
    const char c = S.front() == '-' && S.size() > 1 ? S[1] : S.front();
    if (!((c >= '0' && c <= '9') || c == '.'))
        return false; // no "inf", no "nan"
    double v = 0;
    const auto r = std::from_chars(S.data(), S.data() + S.size(), v);
    if (r.ec != std::errc() || r.ptr != S.data() + S.size() || !std::isfinite(v))
        return false;
    Value = v;
    return true;
}
