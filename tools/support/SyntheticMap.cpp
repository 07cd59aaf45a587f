/*
 * Replaces the open map with random objects spread over a square of 3000 by 3000. StartMap empties
 * the object, layer and undo lists and adds ten layers, a generator function adds its objects to
 * MapObjects, and FinishMap sets the view and clears the modified mark. StartMap turns undo off
 * and FinishMap turns it on again, so the two must stay paired. The draws of a call come from one
 * seeded generator, so a draw added or dropped changes the objects that follow.
 */
#include "support/SyntheticMap.h"

#include "document/Globals.h"
#include "document/objects/Tfreept.h"
#include "document/Tlayer.h"
#include "document/objects/Tline.h"
#include "document/objects/Tmemo.h"
#include "document/objects/Tsymbol.h"
#include "document/objects/Ttext.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "document/render/View.h"

#include <cmath>
#include <iterator>
#include <random>

namespace {

constexpr double MapX0 = 5600000, MapY0 = 7400000, MapSize = 3000;

// Indexed by layer number minus one. StartMap and both generators count on exactly ten entries, as
// layers run from n % 10 + 1.
const TColor LayerColors[10] = {RGBColor(0, 0, 0),     RGBColor(255, 0, 0),   RGBColor(0, 0, 255),
                                RGBColor(0, 128, 0),   RGBColor(128, 0, 0),   RGBColor(128, 128, 128),
                                RGBColor(210, 0, 210), RGBColor(255, 145, 0), RGBColor(128, 51, 0),
                                RGBColor(0, 0, 128)};

void StartMap()
{
    MapObjects->RemoveList();
    ClearLayerList();
    UndoList->Clear();
    for (unsigned i = 1; i <= 10; ++i)
        MapLayers->Add(new T_Layer(i, QStringLiteral("Warstwa %1").arg(i), LayerColors[i - 1], 0, 1.3, 0, false));
    UndoList->UndoOff();
}

// The view and the terrain get the same square. A line that starts near its edge may run past it,
// as only starting points are kept inside.
void FinishMap()
{
    UndoList->UndoOn();
    MapViewport->Scale = 1000;
    MapViewport->minxv = MapX0;
    MapViewport->minyv = MapY0;
    MapViewport->maxxv = MapX0 + MapSize;
    MapViewport->maxyv = MapY0 + MapSize;
    MapViewport->SetTerrain(MapX0, MapY0, MapX0 + MapSize, MapY0 + MapSize);
    MapModified = false;
}

} // namespace

void GenerateMixedMap(long long Count, unsigned Seed)
{
    std::mt19937_64 gen(Seed);
    std::uniform_real_distribution<double> unit(0, 1);
    const auto pick = [&](auto const& list) { return list[gen() % std::size(list)]; };
    static const char* const words[] = {"Łąka", "ul. Źródlana", "bud. mieszk.", "Żółw", "dz. %1/%2", "Ściana",
                                        "Wąwóz", "ogród", "Gęś", "Pszczyńska", "ćma", "Nowy Świat", "zbiornik"};
    static const char* const symbols[] = {"101", "102", "103", "105", "201", "202", "203",
                                          "301", "302", "303", "305", "307"};
    static const char* const codes[] = {"", "", "201", "202", "301"};
    static const double backgrounds[] = {181, 182};

    StartMap();
    long long pointNumber = 1000;
    for (long long n = 0; n < Count; ++n) {
        const unsigned layer = unsigned(n % 10) + 1;
        const TColor color = LayerColors[layer - 1];
        const double x = MapX0 + unit(gen) * MapSize, y = MapY0 + unit(gen) * MapSize;
        // One draw of 0 to 99 picks the class: below 55 a line, to 69 a text, 70 and 71 a memo, to
        // 89 a free point, the rest symbols.
        const unsigned kind = unsigned(gen() % 100);
        T_Node* node = nullptr;
        if (kind < 55) {
            // Open lines 0..39, polygons 40..49, filled ones 50..54.
            auto* line = new T_Line(x, y, layer, color, int(gen() % 4) * 10, 1.3 + double(gen() % 3));
            const bool closed = kind >= 40;
            const int count = closed ? 3 + int(gen() % 10) : 2 + int(gen() % 30);
            double px = x, py = y;
            for (int v = 0; v < count; ++v) {
                line->AddPoint(px, py);
                if (closed) {
                    // The vertices go round a circle through (x, y), pulled in by a factor of 0.7
                    // to 1. With count 4 the first step is a quarter turn, giving x + 15f and y +
                    // 15g. The last step comes back to the start and is not added.
                    const double a = 6.283185307179586 * (v + 1) / count;
                    px = x + 15 * (1 - std::cos(a)) * (0.7 + 0.3 * unit(gen));
                    py = y + 15 * std::sin(a) * (0.7 + 0.3 * unit(gen));
                } else {
                    px += (unit(gen) - 0.5) * 40;
                    py += (unit(gen) - 0.5) * 40;
                }
            }
            // Repeating the start closes the polygon, so a count of 3 makes 4 vertices.
            if (closed)
                line->AddPoint(x, y);
            if (kind >= 50) {
                line->BrushStyle = int(gen() % 2) ? lfSolid : lfBDiagonal;
                // The fill lies four places after the layer's own colour and so differs from it:
                // layer 8 has index 7 and fills with index 1.
                line->BrushColor = LayerColors[(layer + 3) % 10];
            }
            // About one line in eight gets a height, from 150.00 to 550.00 in steps of 0.01.
            if (gen() % 8 == 0)
                line->SetHeight(std::round(unit(gen) * 40000) / 100 + 150);
            node = line;
        } else if (kind < 70) {
            QString text = QString::fromUtf8(pick(words));
            if (text.contains(QLatin1Char('%')))
                text = text.arg(gen() % 900 + 1).arg(gen() % 20 + 1);
            TFont font;
            font.Size = 4 * int(2 + gen() % 3);
            font.Italic = gen() % 4 == 0;
            auto* t = new T_Text(x, y, double(gen() % 360), pick(backgrounds), font, text, layer, color);
            t->HorizJust = std::int8_t(gen() % 3);
            t->VertJust = std::int8_t(gen() % 3);
            node = t;
        } else if (kind < 72) {
            QStringList lines;
            const int count = 2 + int(gen() % 3);
            for (int i = 0; i < count; ++i)
                lines << QString::fromUtf8(pick(words)).replace(QStringLiteral("%1/%2"), QString::number(i + 1));
            TFont font;
            font.Size = 8;
            node = new T_Memo(lines, x, y, double(gen() % 4) * 90, pick(backgrounds), font, layer, color);
        } else if (kind < 90) {
            const double height = std::round(unit(gen) * 25000) / 100 + 150;
            // The counter is shared with the numbered symbols below, so no number comes twice; the
            // first is 1001.
            node = new T_Free_Point(QString::number(++pointNumber), x, y, height, QString::fromLatin1(pick(codes)),
                                    layer, color);
        } else {
            node = new T_Symbol(gen() % 3 == 0 ? QString::number(++pointNumber) : QString(), x, y,
                                unit(gen) * 6.283185307179586, std::round(unit(gen) * 25000) / 100,
                                QString::fromLatin1(pick(symbols)), layer, color);
        }
        node->GroupIndex = std::uint16_t(gen() % 6 == 0 ? gen() % 500 + 1 : 0);
        MapObjects->Add(node);
    }
    FinishMap();
}

// Makes open lines only, each a random walk from a point in the square. A step moves at most 20
// along either axis, and the position worked out after the last vertex is dropped.
void GenerateSyntheticMap(long long Count, unsigned Seed)
{
    std::mt19937_64 gen(Seed);
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_int_distribution<int> vertices(2, 50);

    const double x0 = MapX0, y0 = MapY0, size = MapSize;
    const TColor* colors = LayerColors;
    StartMap();
    for (long long n = 0; n < Count; ++n) {
        const unsigned layer = unsigned(n % 10) + 1;
        const double x = x0 + unit(gen) * size, y = y0 + unit(gen) * size;
        auto* line = new T_Line(x, y, layer, colors[layer - 1], int(gen() % 4) * 10, 1.3 + double(gen() % 3));
        double px = x, py = y;
        const int count = vertices(gen);
        for (int v = 0; v < count; ++v) {
            line->AddPoint(px, py);
            px += (unit(gen) - 0.5) * 40;
            py += (unit(gen) - 0.5) * 40;
        }
        if (gen() % 8 == 0)
            line->SetHeight(std::round(unit(gen) * 40000) / 100 + 150);
        line->GroupIndex = std::uint16_t(gen() % 4 == 0 ? gen() % 500 + 1 : 0);
        MapObjects->Add(line);
    }
    FinishMap();
}
