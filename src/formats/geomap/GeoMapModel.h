#pragma once
// The GEO-MAP exchange file as both directions see it: a CR LF text file
// in the system code page, '.' decimals, X the northing. Every object is an
// object line ("*code colour unused value ..."), attribute lines
// (":NN[value]"), placement lines of attribute texts ("Ln dX dY angle ...")
// and point lines (" number(12 columns) X Y H", or "P unused X Y H,number").
#include <QString>
#include <string>
#include <string_view>

// Angles of the file are in degrees, written from the radians of the map
// with this factor and read back with it.
inline constexpr double DegreesPerRadian = 57.29577951308;

// The header line of an export.
inline constexpr std::string_view GeoMapHeader = ";# Eksport z Tervanda do GEO-MAP ver=[ 4.11]";

// One attribute line of the object being read, with its placement when a
// placement line names it (Placed: the value is also shown as a text).
// The value keeps the file's bytes: shown texts decode them through
// MazoviaToPolish, attribute values through the code page.
struct GeoMapAttribute {
    QString Name;
    std::string Value;
    double dX = 0, dY = 0, Angle = 0, LeaderDX = 0, LeaderDY = 0;
    bool Placed = false;
};

// What an object's code makes of it: by its first character.
enum class GeoMapObjectKind { Point, Line, Text, Other };
inline GeoMapObjectKind GeoMapKindOfCode(std::string_view Code)
{
    if (Code.empty())
        return GeoMapObjectKind::Other;
    switch (Code[0]) {
    case '1': return GeoMapObjectKind::Point;
    case '2': case '4': case '5': return GeoMapObjectKind::Line;
    case '6': case '7': case '8': return GeoMapObjectKind::Text;
    default: return GeoMapObjectKind::Other;
    }
}

// Colour numbers of the file: 1 to 16 name colours, anything else is the
// colour value itself.
unsigned GeoMapColor(int Number);

// The text of a shown value: the bytes of the old DOS Polish letters
// (134 "ą", 155 "zł", ...) become those letters, every other byte is read
// in the code page. The bytes 163, 165, 156 and 143 are also the code
// page's "Ł", "Ą", "ś" and "Ź": such letters come back as "Ó", "Ń", "Ł"
// and "Ą".
QString MazoviaToPolish(std::string_view Bytes);
// The bytes a shown value is written in: the Polish letters in the DOS
// code MazoviaToPolish reads, every other character in the code page.
std::string PolishToMazovia(const QString& Text);
