#include "support/SyntheticMap.h"

#include "document/Globals.h"
#include "document/Tlayer.h"
#include "document/Tline.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "document/render/View.h"

#include <cmath>
#include <random>

void GenerateSyntheticMap(long long Count, unsigned Seed)
{
    std::mt19937_64 gen(Seed);
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_int_distribution<int> vertices(2, 50);

    MapObjects->RemoveList();
    ClearLayerList();
    UndoList->Clear();
    const double x0 = 5600000, y0 = 7400000, size = 3000;
    const TColor colors[10] = {RGBColor(0, 0, 0),     RGBColor(255, 0, 0),   RGBColor(0, 0, 255),
                               RGBColor(0, 128, 0),   RGBColor(128, 0, 0),   RGBColor(128, 128, 128),
                               RGBColor(210, 0, 210), RGBColor(255, 145, 0), RGBColor(128, 51, 0),
                               RGBColor(0, 0, 128)};
    for (unsigned i = 1; i <= 10; ++i)
        MapLayers->Add(new T_Layer(i, QStringLiteral("Warstwa %1").arg(i), colors[i - 1], 0, 1.3, 0, false));

    UndoList->UndoOff();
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
    UndoList->UndoOn();

    MapViewport->Scale = 1000;
    MapViewport->minxv = x0;
    MapViewport->minyv = y0;
    MapViewport->maxxv = x0 + size;
    MapViewport->maxyv = y0 + size;
    MapViewport->SetTerrain(x0, y0, x0 + size, y0 + size);
    MapModified = false;
}
