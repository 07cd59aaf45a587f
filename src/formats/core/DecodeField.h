#pragma once
// A field of an exchange file's line as text: the exchange files are in the
// system code page, Windows-1250.
#include "platform/Cp1250.h"

#include <QString>
#include <string_view>

inline QString DecodeField(std::string_view S)
{
    return cp1250::decode(S.data(), qsizetype(S.size()));
}

// A field as a message quotes it: without its control characters (a NUL
// would end the message where it stands, before the line and the file are
// named) and, past Longest characters, cut with "…" (a damaged file's
// "number" may run to the end of its line).
inline QString QuotedField(std::string_view S, qsizetype Longest = 40)
{
    QString v = DecodeField(S);
    v.removeIf([](QChar C) { return C.unicode() < 0x20 || (C.unicode() >= 0x7F && C.unicode() <= 0x9F); });
    if (v.size() > Longest)
        v = v.left(Longest) + QStringLiteral("…");
    return v;
}
