// One drag step of the vertex editing tool on a closed line of 50,000
// vertices in a map of 1,000,000 objects: the outline taken off and drawn
// again, the vertex moved, the extents and the spatial index told, and the
// area and perimeter readout of the closed line. Nothing may walk the
// object list per mouse event.
#include "MapWindowBench.h"
#include "ui/picking/PickServices.h"
#include "ui/tools/VertexEdit.h"
#include "ui/WindowHelpers.h"

namespace {

using namespace mapbench;

constexpr int kObjects = 1000000;
constexpr int kVertices = 50000;
double toolTime = 1000;

// A closed line round a circle of 60 m through the middle of the map.
T_Line* bigLine = nullptr;

WindowFixture& Ready()
{
    WindowFixture& f = Shared();
    if (!f.form) {
        f.Make("vertexedit", [] {
            FillLines(kObjects - 1, false);
            const double s = Side(kObjects - 1);
            const double cx = kX0 + 0.5 * s, cy = kY0 + 0.5 * s;
            auto* line = new T_Line(cx, cy, 0, clBlack, 0, 1.3);
            for (int i = 0; i < kVertices; ++i) {
                const double a = 2 * M_PI * i / kVertices;
                line->AddPoint(cx + 60 * std::cos(a), cy + 60 * std::sin(a));
            }
            line->AddPoint(cx + 60, cy);
            UndoList->UndoOff();
            MapObjects->Add(line);
            UndoList->UndoOn();
            // Selected, so that the hover takes its vertex before any other.
            line->Selected = true;
            bigLine = line;
        });
        const double s = Side(kObjects - 1);
        const double cx = kX0 + 0.5 * s, cy = kY0 + 0.5 * s;
        MapViewport->SetNewWindow(cx - 100, cy - 100, cx + 100, cy + 100);
        f.form->ValidateObjects();
        ToolClock() = [] { return toolTime; };
    }
    return f;
}

void BM_VertexDragStep(benchmark::State& state)
{
    Ready();
    StartVertexEdit(false);
    const TToolRoutines& r = ToolRoutines()[tmVertexEdit];
    // The vertex at angle 0 (north), on the screen.
    const T_Real_Point v = bigLine->GetPoint(0);
    const QPoint at(MapViewport->t2vy(v.Y), MapViewport->t2vx(v.X));
    toolTime += 1;
    r.MouseMove(at.x(), at.y(), TShiftState{});
    if (VertexEditLine() != bigLine || VertexEditVertex() != 0) {
        state.SkipWithError("the hover did not mark the line's first vertex");
        return;
    }
    r.MouseDown(at.x(), at.y(), Qt::LeftButton, TShiftState{});
    int i = 0;
    for (auto _ : state) {
        const QPoint p = at + QPoint((i % 7) - 3, (i % 5) - 2);
        ++i;
        toolTime += 0.0000001;
        r.MouseMove(p.x(), p.y(), TShiftState{Qt::NoModifier, Qt::LeftButton});
    }
    toolTime += 1;
    r.MouseUp(at.x(), at.y(), Qt::LeftButton);
    state.counters["target_ms"] = 10;
    SelectArrowTool();
}

BENCHMARK(BM_VertexDragStep)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv, [] { ToolClock() = nullptr; });
}
