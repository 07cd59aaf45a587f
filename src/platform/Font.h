#pragma once
// A font as the program stores it (settings, layers, texts): face, size in
// points, colour, style and character set. QFont has no colour and needs a
// running application for some queries, so the record is kept apart.
#include "platform/Color.h"

#include <QFont>
#include <QString>

constexpr int DefaultCharsetValue = 238; // Central European

struct TFont {
    QString Name = QStringLiteral("Arial");
    int Size = 8;
    TColor Color = clBlack;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    int Charset = DefaultCharsetValue;

    QFont ToQFont() const
    {
        QFont f(Name);
        f.setPointSize(Size > 0 ? Size : 1);
        f.setBold(Bold);
        f.setItalic(Italic);
        f.setUnderline(Underline);
        f.setStrikeOut(StrikeOut);
        return f;
    }
    bool operator==(const TFont&) const = default;
};
