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
