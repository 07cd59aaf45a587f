/*
 * Classifies lines of a map file's header sections and tells a section's reader whether to take an
 * entry, pass the line over or stop. The step decision rests on the classification and on whether
 * the file holds NUL bytes.
 */
#include "document/io/Storage.h"

#include "document/io/TextFile.h"

#include <QString>

#include <string_view>
#include <utility>

T_Header_Line HeaderLineKind(std::string_view Line)
{
    if (Line.size() == 1)
        return Line.front() == '~' ? T_Header_Line::RecordEnd : T_Header_Line::Other;
    // Six is the length of the shortest tags, "[Line]" for one; an empty line also leaves here.
    if (Line.size() < 6 || Line.front() != '[' || Line.back() != ']')
        return T_Header_Line::Other;
    static constexpr std::pair<std::string_view, T_Header_Line> Tags[] = {
        {"[LAYERS]", T_Header_Line::Layers},   {"[Layer]", T_Header_Line::Layer},
        {"[BLOCKS]", T_Header_Line::Blocks},   {"[Block]", T_Header_Line::Block},
        {"[SYMBOLS]", T_Header_Line::Symbols}, {"[Symbol]", T_Header_Line::Symbol},
        {"[LINES]", T_Header_Line::Lines},     {"[Line]", T_Header_Line::Line},
        {"[OBJECTS]", T_Header_Line::Objects},
    };
    // Case counts: "[LINES]" opens the section, "[Line]" an entry, and "[Lines]" is Other.
    for (const auto& [tag, kind] : Tags) {
        if (Line == tag)
            return kind;
    }
    return T_Header_Line::Other;
}

T_Header_Line HeaderLineKind(const QString& Line)
{
    // Every such line is ASCII and short.
    if (Line.size() > 9)
        return T_Header_Line::Other;
    // Holds the longest tags, "[SYMBOLS]" and "[OBJECTS]"; a longer tag needs this size and the
    // check above raised together.
    char bytes[9];
    for (qsizetype i = 0; i < Line.size(); ++i) {
        const char16_t c = Line[i].unicode();
        if (c >= 0x80)
            return T_Header_Line::Other;
        bytes[i] = char(c);
    }
    return HeaderLineKind(std::string_view(bytes, std::size_t(Line.size())));
}

T_Header_Step HeaderReaderStep(TTextFile& F, std::string_view Line, T_Header_Line Entry, T_Header_Line End)
{
    const T_Header_Line kind = HeaderLineKind(Line);
    if (kind == Entry)
        return T_Header_Step::Entry;
    // A valid file has no zeroed part: its sections end as they always
    // have, at their end tag, whatever else stands between their entries.
    if (F.NulBytes() == 0)
        return kind == End ? T_Header_Step::Out : T_Header_Step::Past;
    // The end tag may be lost in the zeroed part, so any later kind ends the section; this relies
    // on the order of T_Header_Line's enumerators. A "~" among blocks is passed over.
    if (kind > Entry && !(kind == T_Header_Line::RecordEnd && Entry == T_Header_Line::Block)) {
        // Given back for the next reader, whereas the undamaged path leaves the end tag consumed.
        F.UnreadLine();
        return T_Header_Step::Out;
    }
    return T_Header_Step::Past;
}
