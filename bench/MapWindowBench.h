#pragma once
// What the benchmarks of the main window share: synthetic maps spread over
// a square, the main window drawing on a 1600 x 1200 surface over one of
// them, views of a fraction of the map, the untimed move and redraw before
// a first hover or click, and the main that frees it all at the end.
#include "document/Globals.h"
#include "document/objects/Tline.h"
#include "document/Tltlist.h"
#include "document/Tobjlist.h"
#include "document/Tundo.h"
#include "document/render/View.h"
#include "ui/Main.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>

namespace mapbench {

constexpr double kX0 = 5790000, kY0 = 7500000;

// Side of the square holding n objects: about 400 a hectare, as in a dense
// built-up area.
inline double Side(int n)
{
    return std::sqrt(n / 400.0) * 100;
}

// Parcel-like closed lines and polylines of 3 to 6 vertices. Layered: on
// five layers, one of them dashed, in runs of 5,000 (as in maps read from
// exchange files), each in its layer's colour; otherwise all black on
// layer 0.
inline void FillLines(int n, bool Layered)
{
    std::mt19937 rnd(12345);
    std::uniform_real_distribution<double> pos(0, Side(n));
    std::uniform_real_distribution<double> step(-12, 12);
    std::uniform_int_distribution<int> vertices(3, 6);
    UndoList->UndoOff();
    for (int i = 0; i < n; ++i) {
        const double x = kX0 + pos(rnd), y = kY0 + pos(rnd);
        const int layer = (i / 5000) % 5;
        auto* line = Layered ? new T_Line(x, y, unsigned(1 + layer), PaletteColors[std::size_t(layer)],
                                          layer == 4 ? 1 : 0, 1.3)
                             : new T_Line(x, y, 0, clBlack, 0, 1.3);
        double px = x, py = y;
        const int k = vertices(rnd);
        for (int v = 0; v < k; ++v) {
            line->AddPoint(px, py);
            px += step(rnd);
            py += step(rnd);
        }
        if (i % 2 == 0)
            line->AddPoint(x, y);
        line->SetExtends();
        MapObjects->Add(line);
    }
    UndoList->UndoOn();
}

// The main window over a map, made again only when another map is asked
// for.
struct WindowFixture {
    std::unique_ptr<TMainForm> form;
    std::string map;

    // Fill makes the map on an empty document with the solid and the
    // dashed line type.
    void Make(const std::string& Map, const std::function<void()>& Fill)
    {
        if (form && map == Map)
            return;
        form.reset();
        InitGlobalState();
        LineTypes->Add(new T_Line_Type(0, QStringLiteral("Linia ciągła"), QString()));
        LineTypes->Add(new T_Line_Type(1, QStringLiteral("Linia przerywana"), QStringLiteral("20 -10")));
        form = std::make_unique<TMainForm>();
        form->Paper->NewBitmap(1600, 1200);
        MapViewport->Canvas = &form->Paper->Canvas;
        MapViewport->Resize();
        Fill();
        map = Map;
    }

    // A centred window whose side is Fraction of the square from (X0, Y0)
    // of side S; 0: the whole map.
    static void Show(double Fraction, double X0, double Y0, double S)
    {
        MapViewport->SetAllObjects(false);
        if (Fraction > 0) {
            const double lo = 0.5 - Fraction / 2, hi = 0.5 + Fraction / 2;
            MapViewport->SetNewWindow(X0 + lo * S, Y0 + lo * S, X0 + hi * S, Y0 + hi * S);
        }
    }
};

inline WindowFixture& Shared()
{
    static WindowFixture f;
    return f;
}

// The object at list position I moves by half a metre and the map is
// redrawn, untimed: what a first hover or click after a redraw meets.
inline void MoveOneAndRedraw(benchmark::State& State, int I)
{
    State.PauseTiming();
    T_Node* moved = MapObjects->GetItems(I % MapObjects->Count());
    T_Object_List::Reshaped(*moved);
    moved->X += (I % 2) ? 0.5 : -0.5;
    if (auto* line = dynamic_cast<T_Line*>(moved))
        line->SetExtends();
    Shared().form->ValidateObjects();
    State.ResumeTiming();
}

// Pixels spread over the 1600 x 1200 view.
inline QPoint Pixel(int I)
{
    return QPoint(37 + (I * 211) % 1500, 29 + (I * 157) % 1100);
}

// The main of these benchmarks; AtEnd runs before the window and the map
// are freed.
inline int RunWindowBenchmarks(int argc, char** argv, const std::function<void()>& AtEnd = {})
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (AtEnd)
        AtEnd();
    Shared().form.reset();
    FreeGlobalObjects();
    benchmark::Shutdown();
    return 0;
}

} // namespace mapbench
